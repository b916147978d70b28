#!/bin/sh
# The end of ./check on made-up results: a pass, a failure, a GoogleTest
# skip and a script's skip, in two suites, two single-command checks of
# which one failed, and a fuzz log with one target that crashed. Every skip is named with its reason, the failures with
# their output, and the totals count all of them; a suite without results,
# or with no test in them, fails. A long output shows its failed
# assertions before its last lines.
set -eu
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/a.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="4">
	<testcase name="qwerty.ok" status="run"><system-out>fine</system-out></testcase>
	<testcase name="qwerty.broken" status="fail"><failure message="Failed"/><system-out>x.cpp:3: Failure
the reason it broke</system-out></testcase>
	<testcase name="e2e.clock" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/><system-out>[ RUN      ] clock
x.cpp:9: Skipped
no stopped clock here
[  SKIPPED ] clock (0 ms)
</system-out></testcase>
	<testcase name="install.deb" status="notrun"><skipped message="SKIP_RETURN_CODE=77"/><system-out>skipped: lintian is not installed
</system-out></testcase>
</testsuite>
XML
cat >"$work/b.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="(empty)" tests="2">
	<testcase name="qwerty.ok" status="run"/>
	<testcase name="e2e.clock" status="notrun"><skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/><system-out>x.cpp:9: Skipped
no stopped clock here
[  SKIPPED ] clock (0 ms)
</system-out></testcase>
</testsuite>
XML
printf 'fuzz_table: 1000 runs in 5s, no crash\nfuzz_pass: FAILED (see log)\n==1==ERROR: AddressSanitizer\n' >"$work/fuzz.log"
printf 'a sentence without a verb\n' >"$work/course.log"
printf 'sentences pass %s\ncourse fail %s\n' "$work/none" "$work/course.log" >"$work/steps.txt"

status=0
out=$(python3 "$src/tools/testsummary" --fuzz "$work/fuzz.log" --steps "$work/steps.txt" \
    one="$work/a.xml" two="$work/b.xml") || status=$?
want="skipped e2e.clock (one, two): no stopped clock here
skipped install.deb (one): lintian is not installed
FAILED qwerty.broken (one):
    x.cpp:3: Failure
    the reason it broke
FAILED course (build):
    a sentence without a verb
FAILED fuzz_pass (build-fuzz):
    fuzz_table: 1000 runs in 5s, no crash
    fuzz_pass: FAILED (see log)
    ==1==ERROR: AddressSanitizer
4 passed, 3 failed, 3 skipped"
[ "$out" = "$want" ] || { printf 'got:\n%s\nwanted:\n%s\n' "$out" "$want"; exit 1; }
[ "$status" -eq 1 ] || { echo "exit status $status after failures"; exit 1; }

out=$(python3 "$src/tools/testsummary" --fuzz-skipped "FUZZ_SECONDS is 0" one="$work/missing.xml") && status=0 || status=$?
case "$out" in
    *"FAILED (the whole suite) (one):"*"0 passed, 1 failed, 1 skipped") ;;
    *) printf 'a suite without results must fail:\n%s\n' "$out"; exit 1 ;;
esac
[ "$status" -eq 1 ]

printf '<?xml version="1.0"?>\n<testsuite name="(empty)" tests="0">\n</testsuite>\n' >"$work/none.xml"
out=$(python3 "$src/tools/testsummary" one="$work/none.xml") && status=0 || status=$?
case "$out" in
    *"the suite ran no test"*"0 passed, 1 failed, 0 skipped") ;;
    *) printf 'a suite that ran nothing must fail:\n%s\n' "$out"; exit 1 ;;
esac
[ "$status" -eq 1 ]

# A failure whose message comes before 60 lines of the screen printed with
# it, and more output after: the message is shown, then the last lines.
{
    printf '<?xml version="1.0"?>\n<testsuite name="(empty)" tests="1">\n'
    printf '<testcase name="e2e.long" status="fail"><failure message="Failed"/><system-out>'
    printf '[ RUN      ] long\nx.cpp:7: Failure\nExpected equality of these values:\n  count(out.output, text)\n    Which is: 0\n  3u\n'
    for i in $(seq 60); do printf 'screen row %s\n' "$i"; done
    printf 'x.cpp:9: Failure\nValue of: out.haveafter\n'
    for i in $(seq 10); do printf 'after %s\n' "$i"; done
    printf '[  FAILED  ] long (5 ms)\n</system-out></testcase>\n</testsuite>\n'
} >"$work/long.xml"
out=$(python3 "$src/tools/testsummary" one="$work/long.xml") && status=0 || status=$?
first=$(printf '%s\n' "$out" | sed -n '2,7p')
want="    x.cpp:7: Failure
    Expected equality of these values:
      count(out.output, text)
        Which is: 0
      3u
    screen row 1"
[ "$first" = "$want" ] || { printf 'the failed assertion must come first:\n%s\n' "$out"; exit 1; }
case "$out" in
    *"screen row 10
    ... (50 lines more)
    x.cpp:9: Failure
    Value of: out.haveafter"*"--- the last 40 lines of 79:"*"after 10
    [  FAILED  ] long (5 ms)
0 passed, 1 failed, 0 skipped") ;;
    *) printf 'a long failure shows each assertion, then the tail:\n%s\n' "$out"; exit 1 ;;
esac
