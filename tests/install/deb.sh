#!/bin/sh
# Builds the Debian package as the README says (a build of its own for
# /usr without the tests, the programs, then cpack), unpacks it,
# and checks its files, the library directory compiled into varku and
# the libraries it depends on; then lintian, which must find no error and
# no warning.
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/root"
cmake -S "$src" -B "$work/build" -DCMAKE_INSTALL_PREFIX=/usr -DVARKU_TESTS=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target programs >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/varku_*.deb)
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/varku usr/bin/varku-dvorak usr/bin/varku-mkbook usr/bin/varku-stats usr/bin/varku-next \
         usr/share/varku/zekin.tbl usr/share/varku/OKKRATXT \
         usr/share/man/man1/varku.1.gz usr/share/man/man1/varku-dvorak.1.gz \
         usr/share/man/man1/varku-mkbook.1.gz usr/share/man/man1/varku-stats.1.gz usr/share/man/man1/varku-next.1.gz \
         usr/share/doc/varku/copyright usr/share/doc/varku/changelog.gz; do
    [ -e "$work/root/$f" ] || { echo "missing in package: $f"; exit 1; }
done
grep -q -a '/usr/share/varku' "$work/root/usr/bin/varku" || { echo "varku does not look in /usr/share/varku"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libtinfo6; do
    case "$depends" in *"$lib"*) ;; *) echo "Depends lacks $lib: $depends"; exit 1 ;; esac
done
# The C++ runtime is linked in by default.
for lib in libstdc++6 libgcc-s1; do
    case "$depends" in *"$lib"*) echo "Depends has $lib though the runtime is linked in: $depends"; exit 1 ;; esac
done
# The copyright file parses as the machine-readable format, every licence
# it names is given in full, and the bundled data has stanzas of its own.
/usr/bin/python3 - "$work/root/usr/share/doc/varku/copyright" <<'PY'
import sys
import warnings
from debian import copyright
warnings.simplefilter("error")
with open(sys.argv[1], encoding="utf-8") as f:
    c = copyright.Copyright(f, strict=True)
given = {p.license.synopsis for p in c.all_license_paragraphs()}
for p in c.all_files_paragraphs():
    if p.license.synopsis not in given and not p.license.text:
        sys.exit("no text for the licence %s of %s" % (p.license.synopsis, " ".join(p.files)))
for f in ("data/zekin.tbl", "data/OKKRATXT"):
    if c.find_files_paragraph(f).files == ("*",):
        sys.exit("no copyright stanza for " + f)
PY

if ! command -v lintian >/dev/null; then
    echo "skipped: lintian is not installed (tools/deps --check installs it)"
    exit 77
fi
# Every tag that is an error or a warning fails; informational ones pass.
tags=$(lintian --no-cfg "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
[ -z "$tags" ] || { echo "lintian:"; echo "$tags"; exit 1; }
