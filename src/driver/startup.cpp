// The program's entry: start-up in its fixed order, the command line read
// whole into the option flags and the lesson list, and the usage banner.
// The lessons themselves are run by runs.cpp; the file search and the
// allocation are base/'s.
#include "driver/driver.h"
#include "driver/drivermsg.h"
#include "base/base.h"
#include "base/basemsg.h"
#include "chart/chart.h"
#include "drill/drill.h"
#include "log/practicelog.h"
#include "table/table.h"
#include "term/console.h"
#include "term/sys.h"
#include "term/term.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

int shuffleflag;
std::array<lessonspec, maxlessons + 1> lessonlist;

// The text after the '-' of a repeat count: blanks and tabs, an optional
// sign, then digits up to the first other character; 0 without digits.
// Counts past the 16-bit range stop at its ends instead of wrapping, so a
// huge count still means "many passes" and a huge negative one "none".
static std::int16_t repeatcount(const char *s)
{
    while (*s == ' ' || *s == '\t')
        s++;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    std::int32_t n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        // Below 100000 before each step, so the product stays in 32 bits.
        if (n < 100000)
            n = n * 10 + (*s - '0');
    }
    if (negative)
        n = -n;
    if (n > INT16_MAX)
        n = INT16_MAX;
    if (n < INT16_MIN)
        n = INT16_MIN;
    return static_cast<std::int16_t>(n);
}

// Options act on the whole run wherever they stand, so nothing is started
// before the last argument has been read.
void readargs(int argc, char **argv)
{
    blankecho = 0;
    endkey = noendkey;
    shuffleflag = 0;
    int count = 0;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        lessonspec spec{arg, 1};
        if (std::strcmp(arg, "-h") == 0) {
            showhelp();
            continue;
        } else if (std::strcmp(arg, "-c") == 0) {
            blankecho = 1;
            continue;
        } else if (std::strcmp(arg, "-s") == 0) {
            endkey = ' ';
            continue;
        } else if (std::strcmp(arg, "-shuffle") == 0) {
            shuffleflag = 1;
            continue;
        } else if (arg[0] == '-') {
            // The next argument is the name whatever it looks like, even
            // an option.
            if (i + 1 >= argc) {
                usage();
                fatal();
            }
            spec = {argv[++i], repeatcount(arg + 1)};
        }
        if (count == maxlessons) {
            putfmt(msgtoomanylessons, YELLOW, maxlessons, NORMAL);
            fatal();
        }
        lessonlist[static_cast<std::size_t>(count++)] = spec;
    }
    lessonlist[static_cast<std::size_t>(count)] = {nullptr, 0};
    if (count == 0)
        fatal();
}

void usage()
{
    putstr(CLEAR);
    putstr(GREEN);
    putstr(msgusagename);
    putfmt(msgusageversion, version);
    putstr(NORMAL);
    putstr(msgusagecredit);
    putfmt(msgusagedate, usagedate);
}

// A window too small for the chart and the work area below it stops the
// run before anything is laid out.
static void checkwindow()
{
    if (screenfits())
        return;
    screentoosmall();
    fatal();
}

// What the standard library allocates (expanded names, messages, the
// index sort) runs out the way getmem does, with its message and the
// terminal restored, not in an exception that would end the program raw.
static void heapexhausted()
{
    std::set_new_handler(nullptr);
    flushout();
    std::fputs(msgheapexhausted, stderr);
    fatal();
}

// The order matters: the terminal strings colour the banner, and the
// stroke table is checked even when the command line is empty. The banner,
// the table's messages and the usage banner are plain lines that any
// window shows; the screen size matters from the help pages, read with
// the command line, and the lesson runs on.
int varkumain(int argc, char **argv, const char *layoutname)
{
    openstdfds();
    // The character type alone: figures keep their point under any locale.
    std::setlocale(LC_CTYPE, "");
    std::set_new_handler(heapexhausted);
    uselibdir();
    uselayout(*findlayout(layoutname));
    initterm(chartrows);
    putstr(GREEN);
    putfmt(msgbanner, version);
    putstr(NORMAL);
    loadtable();
    if (argc < 2) {
        usage();
        fatal();
    }
    checkwindow();
    readargs(argc, argv);
    logopen();
    runlessons();
    // No flush here: the way out writes what is left together with the
    // bytes that give the terminal back, in one write.
    return 0;
}
