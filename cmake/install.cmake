# Installation and the Debian package. The data goes where the programs
# look for it: <prefix>/share/varku, the directory compiled into them.
#
# The programs, and the manual pages beside them: each program name in
# varku_programs that is a target of the build is installed, with its
# page man/<name>.1 if there is one. An alias NAME=PAGE installs NAME's
# page as a link to PAGE's: every trainer but varku is varku on another
# layout.
set(varku_programs ${varku_trainers} varku-mkbook varku-stats varku-next)
set(varku_page_aliases)
foreach(trainer ${varku_trainers})
  if(NOT trainer STREQUAL "varku")
    list(APPEND varku_page_aliases ${trainer}=varku)
  endif()
endforeach()

set(varku_installed)
foreach(program ${varku_programs})
  if(TARGET ${program})
    list(APPEND varku_installed ${program})
  endif()
endforeach()
install(TARGETS ${varku_installed} RUNTIME DESTINATION bin)
# All programs sit at the top of the build tree, where ./play and the
# README find them, whichever folder builds them.
set_target_properties(${varku_installed} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
# Every program and page, and nothing of the tests: what ./play builds.
add_custom_target(programs)
add_dependencies(programs ${varku_installed})
# The table and the course, and what varku-mkbook makes a course of,
# where it looks by default.
set(varku_data data/zekin.tbl data/OKKRATXT
  data/words.txt data/sentences.txt data/blocklist.txt data/sources/chars.tsv
  data/everyday.tsv data/levels.tsv)
install(FILES ${varku_data} DESTINATION ${VARKU_DATADIR} OPTIONAL)
# The same folder in the build tree, of links to the sources, so that the
# programs of the build run on the bundled data as installed ones do, with
# VARKU naming it (./play does).
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/${VARKU_DATADIR})
foreach(file ${varku_data})
  get_filename_component(name ${file} NAME)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${PROJECT_BINARY_DIR}/${VARKU_DATADIR}/${name} SYMBOLIC)
endforeach()

# Pages are installed compressed, as Debian's policy asks; -n keeps the
# name and time out of the file, so that a rebuild gives the same bytes.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(varku_mandir ${PROJECT_BINARY_DIR}/man)
set(varku_pages)
foreach(program ${varku_installed})
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  if(EXISTS ${page})
    add_custom_command(OUTPUT ${varku_mandir}/${program}.1.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${varku_mandir}
      COMMAND ${GZIP_PROGRAM} -9nc ${page} > ${varku_mandir}/${program}.1.gz
      DEPENDS ${page} VERBATIM)
    list(APPEND varku_pages ${varku_mandir}/${program}.1.gz)
  endif()
endforeach()
foreach(alias ${varku_page_aliases})
  string(REPLACE "=" ";" pair ${alias})
  list(GET pair 0 name)
  list(GET pair 1 page)
  if(TARGET ${name} AND ${varku_mandir}/${page}.1.gz IN_LIST varku_pages)
    file(MAKE_DIRECTORY ${varku_mandir})
    file(CREATE_LINK ${page}.1.gz ${varku_mandir}/${name}.1.gz SYMBOLIC)
    install(FILES ${varku_mandir}/${name}.1.gz DESTINATION share/man/man1)
  endif()
endforeach()
add_custom_target(manpages ALL DEPENDS ${varku_pages})
add_dependencies(programs manpages)
install(FILES ${varku_pages} DESTINATION share/man/man1)

# The licences and the history travel with the programs.
set(varku_docdir share/doc/varku)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
add_dependencies(programs changelog)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
  DESTINATION ${varku_docdir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varku)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(VARKU_MAINTAINER "varku developers <devel@varku.example.org>" CACHE STRING
  "the Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT ${VARKU_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console typing trainer for the Zekin kanji input method")
file(READ ${PROJECT_SOURCE_DIR}/packaging/description CPACK_PACKAGE_DESCRIPTION)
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
  set_tests_properties(install.deb PROPERTIES SKIP_RETURN_CODE 77)
endif()
