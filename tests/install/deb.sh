#!/bin/sh
# Builds the Debian package from a build configured for /usr, unpacks it,
# and checks its files, the library directory compiled into varku and
# the libraries it depends on.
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
for f in usr/bin/varku usr/bin/varku-dvorak usr/bin/varku-mkbook usr/bin/varku-stats usr/bin/varku-next \
         usr/lib/varku/zekin.tbl usr/lib/varku/OKKRATXT \
         usr/share/man/man1/varku.1 usr/share/man/man1/varku-dvorak.1 \
         usr/share/man/man1/varku-mkbook.1 usr/share/man/man1/varku-stats.1 \
         usr/share/man/man1/varku-next.1; do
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
