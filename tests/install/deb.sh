#!/bin/sh
# Builds the Debian package from a build configured for /usr, unpacks it,
# and checks its files, the library directory compiled into varku and
# the libraries it depends on; then lintian, which must find no error and
# no warning.
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/root"
cmake -S "$src" -B "$work/build" -DCMAKE_INSTALL_PREFIX=/usr -DVARKU_TESTS=OFF >/dev/null
cmake --build "$work/build" -j"$(nproc)" >/dev/null
(cd "$work/build" && cpack -G DEB >/dev/null)
deb=$(ls "$work"/build/varku_*.deb)
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/varku usr/bin/varku-dvorak usr/bin/varku-mkbook usr/bin/varku-stats \
         usr/lib/varku/zekin.tbl usr/lib/varku/OKKRATXT \
         usr/share/man/man1/varku.1.gz usr/share/man/man1/varku-dvorak.1.gz \
         usr/share/man/man1/varku-mkbook.1.gz usr/share/man/man1/varku-stats.1.gz \
         usr/share/doc/varku/copyright usr/share/doc/varku/changelog.gz; do
    [ -e "$work/root/$f" ] || { echo "missing in package: $f"; exit 1; }
done
grep -q -a '/usr/lib/varku' "$work/root/usr/bin/varku" || { echo "varku does not look in /usr/lib/varku"; exit 1; }
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libtinfo6; do
    case "$depends" in *"$lib"*) ;; *) echo "Depends lacks $lib: $depends"; exit 1 ;; esac
done
# The C++ runtime is linked in by default.
for lib in libstdc++6 libgcc-s1; do
    case "$depends" in *"$lib"*) echo "Depends has $lib though the runtime is linked in: $depends"; exit 1 ;; esac
done
head -1 "$work/root/usr/share/doc/varku/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "the copyright file is not in the machine-readable format"; exit 1; }
for f in data/zekin.tbl data/OKKRATXT; do
    grep -q "^Files: .*$f" "$work/root/usr/share/doc/varku/copyright" || { echo "no copyright stanza for $f"; exit 1; }
done

if ! command -v lintian >/dev/null; then
    echo "skipped: lintian is not installed (tools/deps --check installs it)"
    exit 77
fi
# Every tag that is an error or a warning fails; informational ones pass.
tags=$(lintian --no-cfg "$deb" 2>/dev/null | grep -E '^[EW]: ' || true)
[ -z "$tags" ] || { echo "lintian:"; echo "$tags"; exit 1; }
