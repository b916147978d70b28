# Installation and the Debian package. The data goes where the programs
# look for it: <prefix>/lib/varku, the directory compiled into them.
install(TARGETS varku varku-dvorak varku-mkbook varku-stats varku-next RUNTIME DESTINATION bin)
install(FILES data/zekin.tbl data/OKKRATXT DESTINATION lib/varku)
install(FILES man/varku.1 man/varku-mkbook.1 man/varku-stats.1 man/varku-next.1
  DESTINATION share/man/man1)
# varku-dvorak is the same program on the other layout, and its page is
# varku's own, so that "man varku-dvorak" finds it.
install(FILES ${PROJECT_SOURCE_DIR}/man/varku.1 DESTINATION share/man/man1
  RENAME varku-dvorak.1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varku)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "varku developers <varku@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console typing trainer for the Zekin kanji input method")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)

if(VARKU_TESTS AND NOT VARKU_SANITIZE)
  # Each test configures a build of its own, so it runs apart from the
  # rest of the suite's build tree.
  add_test(NAME install.prefix
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/installed.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/installtest)
  add_test(NAME install.deb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/deb.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/debtest)
  add_test(NAME install.manpages
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/manpages.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(install.prefix install.deb PROPERTIES TIMEOUT 600)
endif()
