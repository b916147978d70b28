// varku on a pseudo-terminal, ended every way it can end, with bad input
// of every kind: each run must end by itself, with its status, and leave
// the terminal's settings as they were before it started and the whole
// screen given back where a scroll region was set.
#include "support/text.h"
#include "e2e/fixture.h"
#include "e2e/pty.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A scratch directory holding the table, the lessons and a library of its
// own; removed with everything in it.
struct workdir : e2e::trainerdir {
    workdir() : trainerdir("varku-reliable")
    {
        // 表 (0x95 0x5C) is no cell of the table.
        write("l1", "%RL\n" + e2e::kanji(0, 0) + e2e::kanji(1, 2) + "\n");
        write("untypable", "\x95\x5c\n");
    }
};

// The answer that types lesson l1's line exactly.
const std::string l1answer = keysin(e2e::qwerty, {0, 0, 1, 2}) + "\r";

ptystep endinput()
{
    ptystep s;
    s.closeinput = true;
    return s;
}

const std::string header = "Press [return] key.";
const std::string helppause = "(press [return] key)";
const std::string banner = " varku : Zekin Trainer";

// The settings are those the program found, and a scroll region that was
// set is given back: the last region written spans the whole screen.
void expectrestored(const ptyresult &out, const std::string &what, int rows = 24)
{
    ASSERT_TRUE(out.haveafter) << what;
    EXPECT_TRUE(sameterm(out.before, out.after)) << what << ": " << describe(out);
    std::size_t set = out.output.rfind("\x1b[18;");
    if (set != std::string::npos && out.output.find('r', set) != std::string::npos) {
        std::string whole = "\x1b[1;" + std::to_string(rows) + "r";
        std::size_t back = out.output.rfind(whole);
        EXPECT_TRUE(back != std::string::npos && back > set) << what << ": " << describe(out);
    }
}

struct endcase {
    const char *what;
    std::vector<std::string> args;
    std::vector<ptystep> steps;
    int status;          // -1: ended by a signal
    int signal;
    const char *shown;   // a text the run must have written, Shift_JIS
    bool notable = false;   // run where no zekin.tbl is found
    bool inputpipe = false;
    const char *varkulog = nullptr;
};

class reliability : public ::testing::Test {
protected:
    workdir dir;
    ptyrun base(std::vector<std::string> args, std::vector<ptystep> steps) const
    {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = std::move(args);
        r.dir = dir.path.string();
        r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", (dir.path / "lib").string()},
                 {"HOME", dir.path.string()}};
        r.steps = std::move(steps);
        return r;
    }
};

// Every way out: the run ends by itself with its status, and the
// terminal comes back. (The usage exit and the signals on their own are
// term_test's.)
TEST_F(reliability, terminalcomesbackoneveryexit)
{
    std::vector<std::string> many;
    for (int i = 0; i < 21; i++)
        many.push_back("l1");
    std::string thousand;
    for (int i = 0; i < 1000; i++)
        thousand += e2e::kanji(0, 0) + "\n";
    dir.write("thousand", thousand);
    const endcase cases[] = {
        {"normal end", {"l1"}, {waitfor(header, " " + l1answer)}, 0, 0, nullptr},
        {"table missing", {"l1"}, {}, 1, 0, "zekin.tbl", true},
        {"lesson missing", {"nosuch"}, {}, 1, 0, "nosuch"},
        {"untypable kanji", {"untypable"}, {}, 1, 0, "\x95\x5c"},
        {"answer overflow", {"l1"}, {waitfor(header, " " + std::string(127, 'q'))}, 1, 0, "126"},
        {"21 lessons", many, {}, 1, 0, "20"},
        {"line table full", {"thousand"}, {}, 1, 0, "999"},
        {"Ctrl-C at a help pause", {"-h"}, {waitfor(helppause, "\x03")}, 1, 0, nullptr},
        {"SIGTERM at a help pause", {"-h"}, {waitfor(helppause), sendsignal(SIGTERM)}, -1, SIGTERM, nullptr},
        {"SIGHUP at a help pause", {"-h"}, {waitfor(helppause), sendsignal(SIGHUP)}, -1, SIGHUP, nullptr},
        {"SIGTERM in an answer", {"l1"}, {keysread(header, " q"), sendsignal(SIGTERM)}, -1, SIGTERM, nullptr},
        {"SIGHUP at the lesson header", {"l1"}, {waitfor(header), sendsignal(SIGHUP)}, -1, SIGHUP, nullptr},
        {"end of input at a help pause", {"-h"}, {waitfor(helppause), endinput()}, 1, 0, nullptr,
         false, true},
        {"end of input in an answer", {"l1"}, {waitfor(header, " q"), endinput()}, 1, 0, nullptr,
         false, true},
        {"a practice log that cannot be opened", {"l1"}, {}, 1, 0, "practice log", false, false, "/"},
    };
    for (const endcase &c : cases) {
        ptyrun r = base(c.args, c.steps);
        if (c.notable) {
            r.dir = (dir.path / "lib").string();
            r.env["VARKU"] = "/nonexistent";
        }
        r.inputpipe = c.inputpipe;
        if (c.varkulog != nullptr)
            r.env["VARKULOG"] = c.varkulog;
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << describe(out);
        EXPECT_EQ(out.signal, c.signal) << c.what;
        if (c.shown != nullptr) {
            EXPECT_NE(out.output.find(c.shown), std::string::npos) << c.what << ": " << describe(out);
        }
        expectrestored(out, c.what);
    }
}

} // namespace

namespace {

// Terminal descriptions with absurd values and missing strings, compiled
// for these tests alone. On a terminal the window's size stands over the
// entry's lines.
const char entries[] =
    "varku-e2e-li0|no lines,\n\tlines#0, use=xterm,\n"
    "varku-e2e-huge|100000 lines,\n\tlines#100000, use=xterm,\n"
    "varku-e2e-bare|no strings at all,\n\tam,\n"
    "varku-e2e-long|strings of kilobytes,\n\tuse=xterm,\n";

std::string longentry()
{
    // The library holds 4096 bytes of strings; these go well past it.
    return "varku-e2e-longer|strings past any buffer,\n\tclear=" + std::string(3000, 'c') +
           ", dl1=" + std::string(3000, 'd') + ", XG=" + std::string(5000, 'g') + ", use=xterm,\n";
}

struct termcase {
    const char *what;
    const char *term;
    int rows, cols;
    const char *linesvar;   // LINES, or nullptr
    bool refused;           // the window is too small
};

} // namespace

TEST_F(reliability, oddterminalsandwindows)
{
    std::string info = (dir.path / "terminfo").string();
    fs::create_directory(info);
    std::ofstream(info + "/entries.src") << entries << longentry();
    std::string cmd = "tic -x -o " + info + " " + info + "/entries.src 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string longname(5120, 't');
    const termcase cases[] = {
        {"a window of one line", "xterm", 1, 80, nullptr, true},
        {"a window of one column", "xterm", 24, 1, nullptr, true},
        {"a window of 20 lines", "xterm", 20, 80, nullptr, true},
        // The pass report's four lines stand between the chart and the
        // header only from 24 lines on.
        {"a window of 23 lines", "xterm", 23, 80, nullptr, true},
        {"a window of 21 lines", "xterm", 21, 80, nullptr, true},
        {"a window of 23 lines, TERM not set", nullptr, 23, 80, nullptr, true},
        {"a window of 24 lines, TERM not set", nullptr, 24, 80, nullptr, false},
        {"a window of 1000 lines", "xterm", 1000, 200, nullptr, false},
        {"LINES of 1 in a common window", "xterm", 24, 80, "1", true},
        {"an entry of no lines", "varku-e2e-li0", 24, 80, nullptr, false},
        {"an entry of 100000 lines", "varku-e2e-huge", 24, 80, nullptr, false},
        {"an entry without strings", "varku-e2e-bare", 24, 80, nullptr, false},
        {"an entry with strings of kilobytes", "varku-e2e-longer", 24, 80, nullptr, false},
        {"no entry of that name", "varku-e2e-none", 24, 80, nullptr, false},
        {"TERM not set", nullptr, 24, 80, nullptr, false},
        {"a TERM of 5 KB", longname.c_str(), 24, 80, nullptr, false},
    };
    for (const termcase &c : cases) {
        ptyrun r = base({"l1"}, {waitfor(header, " " + l1answer)});
        if (c.refused)
            r.steps.clear();
        r.rows = c.rows;
        r.cols = c.cols;
        r.env["TERMINFO"] = info;
        if (c.term != nullptr)
            r.env["TERM"] = c.term;
        else
            r.env.erase("TERM");
        if (c.linesvar != nullptr)
            r.env["LINES"] = c.linesvar;
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, c.refused ? 1 : 0) << c.what << ": " << describe(out);
        bool said = fromsjis(out.output).find("画面が小さすぎます") != std::string::npos;
        EXPECT_EQ(said, c.refused) << c.what << ": " << describe(out);
        expectrestored(out, c.what, c.rows);
    }
}

// A stroke table that is binary, holds NUL bytes, is a directory or a
// FIFO, and a lesson of 100 MB: the program's message, status 1, the
// terminal back.
TEST_F(reliability, badfiles)
{
    std::string binary;
    for (int i = 0; i < 65536; i++)
        binary += static_cast<char>(i * 7919 % 251);
    std::string nuls(4096, '\0');
    std::string big;
    for (int i = 0; i < (1 << 20) / 3; i++)
        big += e2e::kanji(0, 0) + "\n";
    struct filecase {
        const char *what;
        std::string table;     // empty: a directory named zekin.tbl; "fifo": a FIFO
        std::vector<std::string> args;
        const char *shown;
    };
    const filecase cases[] = {
        {"a binary table", binary, {"l1"}, "\"zekin.tbl\", 2"},
        {"a table of NUL bytes", nuls, {"l1"}, "\"zekin.tbl\", 2"},
        {"a directory for a table", "", {"l1"}, "zekin.tbl"},
        {"a FIFO that nobody writes for a table", "fifo", {"l1"}, "\"zekin.tbl\", 2"},
        {"a lesson of 100 MB", "keep", {"big"}, "999"},
    };
    for (const filecase &c : cases) {
        workdir w;
        if (c.table.empty()) {
            fs::remove(w.path / "zekin.tbl");
            fs::create_directory(w.path / "zekin.tbl");
        } else if (c.table == "fifo") {
            fs::remove(w.path / "zekin.tbl");
            ASSERT_EQ(mkfifo((w.path / "zekin.tbl").c_str(), 0600), 0);
        } else if (c.table != "keep") {
            w.write("zekin.tbl", c.table);
        }
        if (c.args[0] == "big") {
            std::ofstream f(w.path / "big", std::ios::binary);
            for (int i = 0; i < 100; i++)
                f << big;
        }
        ptyrun r = base(c.args, {});
        r.dir = w.path.string();
        r.env["VARKU"] = (w.path / "lib").string();
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, 1) << c.what << ": " << describe(out);
        EXPECT_NE(out.output.find(c.shown), std::string::npos) << c.what << ": " << describe(out);
        expectrestored(out, c.what);
    }
}
