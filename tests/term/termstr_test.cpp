// The terminal strings from terminal descriptions. Each description is a
// small terminfo source compiled for this test alone; the library keeps a
// loaded entry by name for the life of the process, so every case has a
// terminal name of its own.
#include "support/scratch.h"
#include "support/fakeconsole.h"
#include "term/console.h"
#include "term/term.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

static const char entries[] =
    "varku-li30|lines only,\n\tlines#30,\n"
    "varku-xg|green only,\n\tXG=\\E[92m,\n"
    "varku-all|every string,\n\tlines#40, clear=<cl>, rmso=<se>, sgr0=<me>, XG=<g>, XY=<y>, XB=<b>,\n"
    "\tXP=<p>, XS=<s>, dl1=<dl>, cup=<%p1%d;%p2%d>,\n"
    "varku-colfirst|column first,\n\tcup=\\E[%i%p2%d;%p1%dH,\n"
    "varku-se|standout end only,\n\trmso=\\E[27m,\n"
    "varku-pad|padded,\n\tclear=\\E[H\\E[2J$<50>, dl1=\\E[M$<5*/>, sgr0=\\E[m$<2>,\n"
    "varku-cs|scroll region,\n\tlines#30, csr=\\E[%i%p1%d;%p2%dr, cup=\\E[%i%p1%d;%p2%dH,\n"
    "varku-cs-short|scroll region on a short terminal,\n\tlines#19, csr=\\E[%i%p1%d;%p2%dr,\n"
    "varku-huge|too many lines,\n\tlines#100000,\n"
    "kterm|stand-in for the kterm entry,\n\tlines#40,\n";

class termstrings : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        made().emplace("varku-terminfo");
        dir() = made()->str();
        std::string src = dir() + "/entries.src";
        std::ofstream(src) << entries << longentry();
        std::string cmd = "tic -x -o " + dir() + " " + src + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        setenv("TERMINFO", dir().c_str(), 1);
        unsetenv("TERMINFO_DIRS");
        unsetenv("LINES");
        unsetenv("COLUMNS");
    }

    static void TearDownTestSuite()
    {
        made().reset();
        unsetenv("TERMINFO");
    }

    void SetUp() override
    {
        // The library takes a window's height over the entry's lines.
        if (isatty(STDOUT_FILENO))
            GTEST_SKIP() << "standard output is a terminal; run through ctest or a pipe";
        fakeoutput();
    }

    // Leaves the defaults and no scroll region for the tests that follow.
    void TearDown() override
    {
        unsetenv("TERM");
        initterm(17);
        tokenterm();
        fakeoutput();
        conundo("");
    }

    static std::string &dir()
    {
        static std::string d;
        return d;
    }
    static std::optional<scratch> &made()
    {
        static std::optional<scratch> m;
        return m;
    }

    // Strings that together overrun a 4096-byte area.
    static std::string longentry()
    {
        return "varku-long|long strings,\n\tclear=" + std::string(3000, 'c') + ",\n\tXG=" +
               std::string(3000, 'g') + ", XY=<y>,\n";
    }

    static void load(const char *term)
    {
        setenv("TERM", term, 1);
        initterm(17);
    }
};

static std::string movedto(int col, int row)
{
    moveto(static_cast<std::int16_t>(col), static_cast<std::int16_t>(row));
    return fakeoutput();
}

static void expectdefaults(const char *except = "")
{
    std::string e = except;
    if (e != "NORMAL") {
        EXPECT_STREQ(NORMAL, "\x1b[0m");
    }
    if (e != "GREEN") {
        EXPECT_STREQ(GREEN, "\x1b[32m");
    }
    EXPECT_STREQ(YELLOW, "\x1b[33m");
    EXPECT_STREQ(BLUE, "\x1b[34m");
    EXPECT_STREQ(MAGENTA, "\x1b[35m");
    EXPECT_STREQ(CYAN, "\x1b[36m");
    if (e != "CLEAR") {
        EXPECT_STREQ(CLEAR, "\x1b[2J");
    }
    EXPECT_STREQ(DL, "\x1b[1M");
    if (e != "CM") {
        EXPECT_EQ(movedto(56, 0), "\x1b[01;57H");
    }
}

TEST_F(termstrings, noterm)
{
    unsetenv("TERM");
    initterm(17);
    EXPECT_EQ(fakeoutput(), "");
    expectdefaults();
    EXPECT_EQ(scrolltop, 17);
    EXPECT_EQ(workrow, 21);
}

// Without TERM, or without an entry, the rows follow the window where it
// reports its size.
TEST_F(termstrings, notermtakesthewindow)
{
    fakewindow(30, 80);
    for (const char *t : {static_cast<const char *>(nullptr), "varku-no-such-terminal"}) {
        if (t != nullptr)
            setenv("TERM", t, 1);
        else
            unsetenv("TERM");
        initterm(17);
        EXPECT_EQ(scrolltop, 17);
        EXPECT_EQ(workrow, 27) << (t != nullptr ? t : "no TERM");
    }
    fakewindow(0, 0);
}

TEST_F(termstrings, missingentry)
{
    load("varku-no-such-terminal");
    EXPECT_EQ(fakeoutput(), "can't find termcap entry for \"varku-no-such-terminal\".\n"
                            "use control sequence for pc98.\n");
    expectdefaults();
    EXPECT_EQ(workrow, 21);
}

// "unknown" is looked up as kterm (here the stand-in with 40 lines).
TEST_F(termstrings, unknownmeanskterm)
{
    load("unknown");
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(workrow, 37);
}

TEST_F(termstrings, linesonly)
{
    load("varku-li30");
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(scrolltop, 17);
    EXPECT_EQ(workrow, 27);
    expectdefaults();
}

TEST_F(termstrings, greenonly)
{
    load("varku-xg");
    EXPECT_STREQ(GREEN, "\x1b[92m");
    expectdefaults("GREEN");
    EXPECT_EQ(workrow, 21);
}

TEST_F(termstrings, everystring)
{
    load("varku-all");
    EXPECT_EQ(workrow, 37);
    EXPECT_STREQ(CLEAR, "<cl>");
    EXPECT_STREQ(NORMAL, "<me>");   // me, not se
    EXPECT_STREQ(GREEN, "<g>");
    EXPECT_STREQ(YELLOW, "<y>");
    EXPECT_STREQ(BLUE, "<b>");
    EXPECT_STREQ(MAGENTA, "<p>");
    EXPECT_STREQ(CYAN, "<s>");
    EXPECT_STREQ(DL, "<dl>");
    EXPECT_EQ(movedto(56, 3), "<3;56>");
}

TEST_F(termstrings, standoutendwithoutme)
{
    load("varku-se");
    EXPECT_STREQ(NORMAL, "\x1b[27m");
}

// moveto always hands over the column first; the string puts it first.
TEST_F(termstrings, columnfirst)
{
    load("varku-colfirst");
    EXPECT_EQ(movedto(56, 0), "\x1b[57;1H");
    EXPECT_EQ(movedto(0, 21), "\x1b[1;22H");
}

TEST_F(termstrings, paddingstripped)
{
    load("varku-pad");
    EXPECT_STREQ(CLEAR, "\x1b[H\x1b[2J");
    EXPECT_STREQ(DL, "\x1b[M");
    EXPECT_STREQ(NORMAL, "\x1b[m");
}

// Strings that do not fit in what is left of the area keep their defaults;
// the ones after them still load.
TEST_F(termstrings, longstrings)
{
    load("varku-long");
    EXPECT_EQ(std::string(CLEAR), std::string(3000, 'c'));
    EXPECT_STREQ(GREEN, "\x1b[32m");
    EXPECT_STREQ(YELLOW, "<y>");
}

TEST_F(termstrings, hugelinecount)
{
    load("varku-huge");
    EXPECT_EQ(workrow, INT16_MAX - 3);
}

// The region runs from the first row below the chart to the last row; the
// way out gives the whole screen back and puts the cursor on the last row.
TEST_F(termstrings, scrollregion)
{
    load("varku-cs");
    fakeoutput();
    chartregion();
    EXPECT_EQ(fakeoutput(), "\x1b[18;30r");
    EXPECT_EQ(fakeundo(), "\x1b[1;30r\x1b[30;1H");
}

// The rows that stay in place are the caller's: the work area and its
// region begin where initterm was told, and a window too short for the
// work area's three rows below them gets no region.
TEST_F(termstrings, regiontopfromthecaller)
{
    setenv("TERM", "varku-cs", 1);
    initterm(5);
    EXPECT_EQ(scrolltop, 5);
    fakeoutput();
    chartregion();
    EXPECT_EQ(fakeoutput(), "\x1b[6;30r");
    conundo("");
    initterm(28);
    fakeoutput();
    chartregion();
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(fakeundo(), "");
}

// A size taken again moves the rows and the bytes that give the screen
// back, and writes nothing; a window that reports no size changes nothing.
TEST_F(termstrings, takesize)
{
    load("varku-cs");
    chartregion();
    fakeoutput();
    fakewindow(40, 100);
    takesize();
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(workrow, 37);
    EXPECT_EQ(fakeundo(), "\x1b[1;40r\x1b[40;1H");
    fakewindow(0, 0);
    takesize();
    EXPECT_EQ(workrow, 37);
    chartregion();
    EXPECT_EQ(fakeoutput(), "\x1b[18;40r");
}

// Without cs, or with fewer than 20 lines, nothing is written.
TEST_F(termstrings, noscrollregion)
{
    for (const char *t : {"varku-cs-short", "varku-li30"}) {
        load(t);
        conundo("");
        fakeoutput();
        chartregion();
        EXPECT_EQ(fakeoutput(), "") << t;
        EXPECT_EQ(fakeundo(), "") << t;
    }
}
