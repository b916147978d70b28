// The screen must hold the chart (80 columns, rows 0 to 16) and the work
// area below it. A smaller window, or a line count from the environment or
// the terminal description that leaves no work area, ends the run with a
// plain message before the help pages or a lesson draw anything; the
// banner, the table and the usage banner come first, since they need no
// work area.
#include "base/base.h"
#include "drill/drill.h"
#include "driver/driver.h"
#include "table/table.h"
#include "support/cstrings.h"
#include "support/fakeconsole.h"
#include "term/term.h"
#include "table/tablefile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Each name is loaded once: the library keeps a loaded entry for the life
// of the process.
const char entries[] =
    "varku-rel-li0|no lines,\n\tlines#0,\n"
    "varku-rel-li10|ten lines,\n\tlines#10,\n"
    "varku-rel-li21|too short for the pass report,\n\tlines#21,\n"
    "varku-rel-li20|short of the work area,\n\tlines#20,\n"
    "varku-rel-li23|one line short,\n\tlines#23,\n"
    "varku-rel-li24|the smallest screen,\n\tlines#24,\n"
    "varku-rel-huge|more lines than a row can count,\n\tlines#100000,\n"
    "varku-rel-li30|thirty lines,\n\tlines#30,\n"
    "varku-rel-neg|patched to a negative count below,\n\tlines#24,\n"
    "varku-rel-bare|no strings and no numbers,\n\tam,\n";

// tic refuses a negative count, so the compiled entry is patched: lines is
// the third number, after the header, the names and the booleans.
void patchlines(const std::string &file, std::int16_t value)
{
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char h[12];
    f.read(reinterpret_cast<char *>(h), sizeof h);
    auto word = [&](int i) { return h[i] | h[i + 1] << 8; };
    long at = 12 + word(2) + word(4);
    at += at & 1;
    f.seekp(at + 2 * 2);
    char v[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
    f.write(v, 2);
}

class windowtest : public ::testing::Test {
protected:
    static std::string &terminfo()
    {
        static std::string d;
        return d;
    }
    static std::optional<scratch> &made()
    {
        static std::optional<scratch> m;
        return m;
    }
    static void SetUpTestSuite()
    {
        made().emplace("varku-reliability");
        terminfo() = made()->str();
        std::ofstream(terminfo() + "/entries.src") << entries;
        std::string cmd = "tic -x -o " + terminfo() + " " + terminfo() + "/entries.src 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        patchlines(terminfo() + "/v/varku-rel-neg", -5);
    }
    static void TearDownTestSuite()
    {
        made().reset();
    }

    scratchdir dir;
    envvar term{"TERM", nullptr};
    envvar info{"TERMINFO", terminfo().c_str()};
    envvar infodirs{"TERMINFO_DIRS", nullptr};
    envvar lines{"LINES", nullptr};
    envvar columns{"COLUMNS", nullptr};
    envvar varku{"VARKU", nullptr};
    const char *oldlibdir = libdir;

    void SetUp() override
    {
        writefile("zekin.tbl", tabletext());
        fakeoutput();
    }
    void TearDown() override
    {
        fakewindow(0, 0);
        fakekeys("");
        unsetenv("TERM");
        initterm(17);
        tokenterm();
        fakeoutput();
        libdir = oldlibdir;
        blankecho = 0;
        endkey = noendkey;
        shuffleflag = 0;
        lessonlist.fill(lessonspec{nullptr, 0});
    }

    // varku -h: the help pages are the first thing laid out by rows.
    static std::string run()
    {
        cstrings argv({"varku", "-h"});
        fakekeys("");
        int status = fatalstatus([&] { varkumain(argv.count(), argv.get(), layoutinuse->name); });
        EXPECT_EQ(status, 1);
        return fakeoutput();
    }
    static std::string refusal()
    {
        return std::string(GREEN) + " varku : Zekin Trainer  version " + version + "\n\n" + NORMAL +
               "画面が小さすぎます. " + YELLOW + "80" + NORMAL + "桁, " + YELLOW + "24" + NORMAL +
               "行以上の画面で起動して下さい.\n";
    }
};

struct windowcase {
    const char *what;
    int lines, columns;        // the window; 0: not known
    const char *term;          // nullptr: TERM not set
    const char *linesvar;      // LINES, or nullptr
    bool refused;
};

const windowcase windowcases[] = {
    {"a common terminal", 24, 80, nullptr, nullptr, false},
    {"the smallest window", 24, 80, nullptr, nullptr, false},
    {"one line short", 23, 80, nullptr, nullptr, true},
    {"a window of 21 lines, which loses the pass report", 21, 80, nullptr, nullptr, true},
    {"a window of 20 lines", 20, 80, nullptr, nullptr, true},
    {"one column short", 24, 79, nullptr, nullptr, true},
    {"a window of one line", 1, 80, nullptr, nullptr, true},
    {"a window of one column", 24, 1, nullptr, nullptr, true},
    {"a window of 1000 lines", 1000, 1000, nullptr, nullptr, false},
    {"no size known and no entry: 24 lines", 0, 0, nullptr, nullptr, false},
    {"lines known, columns not", 30, 0, nullptr, nullptr, false},
    {"columns known, lines not", 0, 60, nullptr, nullptr, true},
    // The rows are set from the entry where the output is no terminal.
    // The library itself takes 24 for a count of 0.
    {"an entry of no lines", 0, 0, "varku-rel-li0", nullptr, false},
    {"an entry of ten lines", 0, 0, "varku-rel-li10", nullptr, true},
    {"an entry of 20 lines", 0, 0, "varku-rel-li20", nullptr, true},
    {"an entry of 21 lines", 0, 0, "varku-rel-li21", nullptr, true},
    {"an entry one line short", 0, 0, "varku-rel-li23", nullptr, true},
    {"an entry of 24 lines", 0, 0, "varku-rel-li24", nullptr, false},
    {"an entry of 100000 lines", 0, 0, "varku-rel-huge", nullptr, false},
    {"an entry with a negative count: 24", 0, 0, "varku-rel-neg", nullptr, false},
    {"an entry with no strings: the defaults", 24, 80, "varku-rel-bare", nullptr, false},
    // LINES is taken over the entry and the window alike.
    {"LINES smaller than the window", 30, 80, "varku-rel-li30", "10", true},
    {"a window smaller than the entry", 12, 80, "varku-rel-li30", nullptr, true},
};

TEST_F(windowtest, toosmallisrefusedbeforeanythingisdrawn)
{
    if (isatty(STDOUT_FILENO))
        GTEST_SKIP() << "the library takes the height of the test's own terminal";
    for (const windowcase &c : windowcases) {
        SCOPED_TRACE(c.what);
        if (c.term != nullptr)
            setenv("TERM", c.term, 1);
        else
            unsetenv("TERM");
        if (c.linesvar != nullptr)
            setenv("LINES", c.linesvar, 1);
        else
            unsetenv("LINES");
        fakewindow(c.lines, c.columns);
        std::string out = run();
        if (c.refused) {
            EXPECT_EQ(fromsjis(out), refusal());
        } else {
            // The help's first page: the example chart and its text.
            EXPECT_GT(out.size(), 2000u);
            EXPECT_EQ(fromsjis(out).find("画面が小さすぎます"), std::string::npos) << fromsjis(out);
        }
    }
}

// No arguments: the usage banner, whatever the window.
TEST_F(windowtest, usagebannerinanywindow)
{
    fakewindow(5, 20);
    char name[] = "varku";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(fatalstatus([&] { varkumain(1, argv, layoutinuse->name); }), 1);
    std::string out = fakeoutput();
    EXPECT_NE(out.find(std::string("varku Version ") + version), std::string::npos) << out;
    EXPECT_EQ(fromsjis(out).find("画面が小さすぎます"), std::string::npos) << fromsjis(out);
}

} // namespace
