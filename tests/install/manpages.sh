#!/bin/sh
# Every manual page renders without a single warning. groff exits 0 on
# warnings, so the test is that nothing reaches the standard error stream.
set -u
src=$1
status=0
for page in "$src"/man/*.1; do
    err=$(groff -man -ww -z "$page" 2>&1 >/dev/null)
    if [ -n "$err" ]; then
        echo "$page:"; echo "$err"; status=1
    fi
done
ls "$src"/man/varku.1 "$src"/man/varku-mkbook.1 "$src"/man/varku-stats.1 "$src"/man/varku-next.1 >/dev/null || status=1
# Each page's SEE ALSO names the pages of all the other programs.
for page in "$src"/man/*.1; do
    seealso=$(sed -n '/^\.SH "SEE ALSO"/,$p' "$page" | sed 's/\\-/-/g')
    for other in "$src"/man/*.1; do
        [ "$other" = "$page" ] && continue
        name=$(basename "$other" .1)
        case "$seealso" in
            *".BR $name (1)"*) ;;
            *) echo "$page: SEE ALSO lacks $name(1)"; status=1 ;;
        esac
    done
done
# No section is opened twice: a second heading of the same name renders
# as an empty section above the real one.
for page in "$src"/man/*.1; do
    twice=$(grep '^\.SH ' "$page" | sort | uniq -d)
    [ -z "$twice" ] || { echo "$page: more than one $twice"; status=1; }
done
# Each page that takes VARKU says where the data is without it.
for page in "$src"/man/*.1; do
    grep -q '^\.B VARKU$' "$page" || continue
    grep -q '^\.I /usr/local/share/varku$' "$page" || { echo "$page: VARKU without its default"; status=1; }
done
# Each page's title line names the version that CMakeLists.txt sets.
version=$(sed -n 's/^project(varku VERSION \([^ ]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "no version in CMakeLists.txt"; status=1; }
for page in "$src"/man/*.1; do
    head -1 "$page" | grep -q "\"varku $version\"" || { echo "$page: not the version $version"; status=1; }
done
exit $status
