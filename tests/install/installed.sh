#!/bin/sh
# Builds varku with a prefix of its own, as the README's install steps do
# on a machine without the test libraries (GoogleTest hidden from the
# build), and only the target that ./play builds; installs it, and runs
# the installed program from another directory with VARKU unset: it must
# find the table and the course where the install put them.
set -eu
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work/elsewhere"
prefix="$work/prefix"
cmake -S "$src" -B "$work/build" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
cmake --build "$work/build" -j"$(nproc)" --target programs >/dev/null
cmake --install "$work/build" >/dev/null
for f in bin/varku bin/varku-dvorak bin/varku-mkbook bin/varku-stats bin/varku-next \
         share/varku/zekin.tbl share/varku/OKKRATXT share/man/man1/varku.1.gz \
         share/varku/words.txt share/varku/sentences.txt share/varku/chars.tsv share/varku/blocklist.txt \
         share/varku/everyday.tsv share/varku/levels.tsv \
         share/man/man1/varku-dvorak.1.gz share/man/man1/varku-mkbook.1.gz \
         share/man/man1/varku-stats.1.gz share/man/man1/varku-next.1.gz \
         share/doc/varku/copyright share/doc/varku/changelog.gz; do
    [ -e "$prefix/$f" ] || { echo "missing after install: $f"; exit 1; }
done
# The data is the same on every architecture: nothing of it under lib/.
[ ! -e "$prefix/lib/varku" ] || { echo "data installed under lib/varku"; exit 1; }
cd "$work/elsewhere"
# No keys: the program shows lesson 1's chart and header, then ends at the
# end of its input.
out=$(env -u VARKU -u TERM LC_ALL=C "$prefix/bin/varku" 1 </dev/null 2>&1 || true)
case "$out" in
    *"Press [return] key."*) ;;
    *) echo "the installed varku did not reach lesson 1:"; printf '%s\n' "$out" | head -20; exit 1 ;;
esac
# varku-next reads the same course from the same place.
out=$(env -u VARKU -u VARKULOG -u XDG_STATE_HOME HOME="$work/elsewhere" "$prefix/bin/varku-next" --plan 2>&1 || true)
case "$out" in
    *"next: lesson 1") ;;
    *) echo "the installed varku-next did not plan lesson 1:"; printf '%s\n' "$out"; exit 1 ;;
esac
# The installed varku-mkbook finds the table, words, sentences, counts and
# blocklist where the install put them, and makes the bundled course.
env -u VARKU LC_ALL=C "$prefix/bin/varku-mkbook" -o book
cmp -s book "$src/data/OKKRATXT" || { echo "the installed varku-mkbook does not remake the bundled course"; exit 1; }
