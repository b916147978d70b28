// varku on a pseudo-terminal with lessons, names and settings that hold
// terminal commands: an OSC that retitles the window, BEL, BS, VT, DEL.
// Lessons are files people share; none of their bytes, nor those of a
// name from the command line or the environment, may reach the terminal
// as a command. They show in caret form, as the marked answer shows keys.
#include "e2e/fixture.h"
#include "e2e/pty.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string osc = "\x1b]2;OWNED\x07";
const std::string oscshown = "^[]2;OWNED^G";

struct hostiledir : e2e::trainerdir {
    hostiledir() : trainerdir("varku-hostile") {}
};

// No byte that the program did not mean as a command: no OSC at all, and
// none of BEL, BS, VT and DEL, which the program itself never writes.
void expectinert(const ptyresult &out, const std::string &what)
{
    EXPECT_EQ(out.output.find("\x1b]"), std::string::npos) << what << ": " << describe(out);
    EXPECT_EQ(out.output.find_first_of(std::string("\x07\x08\x0b\x7f", 4)), std::string::npos)
        << what << ": " << describe(out);
}

struct hostilecase {
    const char *what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;   // over the base environment
    std::vector<ptystep> steps;
    int status;
    std::string shown;
    bool notable = false;      // no zekin.tbl in the working directory
};

}  // namespace

TEST(hostile, controlbytesshowincaretform)
{
    hostiledir dir;
    // The model line: an OSC between two letters (so that no two of its
    // bytes make a pair of keys), a kanji, BS and VT, then DEL alone.
    const std::string model = "A" + osc + "Z" + e2e::kanji(0, 0) + "\x08\x0b\x7f";
    const std::string lessonname = "l" + osc;
    dir.write(lessonname, model + "\n");
    // 0x81 and ESC make one character, which no cell holds.
    dir.write("untypable", "\x81" + osc + "\n");
    const std::string header = "Press [return] key.";
    const hostilecase cases[] = {
        {"the lesson name in the header", {lessonname}, {}, {waitfor(header, " "), waitfor("\n", "\x03")}, 0,
         "Lesson \x1b[36ml" + oscshown + "\x1b[0m Press"},
        {"the model line", {lessonname}, {}, {waitfor(header, " "), waitfor("\n", "\x03")}, 0,
         "A" + oscshown + "Z" + e2e::kanji(0, 0) + "^H^K^?\r\n"},
        {"the untypable character", {"untypable"}, {}, {}, 1, "'\x81^[' "},
        {"the lesson name not found", {"no" + osc}, {}, {}, 1, "\"no" + oscshown + "\""},
        {"VARKU in the lesson search", {"nosuch"}, {{"VARKU", "lib" + osc}}, {}, 1, "`lib" + oscshown + "'"},
        {"VARKU where the table is looked for", {"l1"}, {{"VARKU", "lib" + osc}}, {}, 1,
         "\"lib" + oscshown + "\"", true},
        {"TERM without an entry", {"nosuch"}, {{"TERM", "x" + osc}}, {}, 1,
         "can't find termcap entry for \"x" + oscshown + "\".\r\n"},
    };
    for (const hostilecase &c : cases) {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = c.args;
        r.dir = c.notable ? (dir.path / "lib").string() : dir.path.string();
        r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", (dir.path / "lib").string()},
                 {"HOME", dir.path.string()}};
        for (const auto &[k, v] : c.env)
            r.env[k] = v;
        r.steps = c.steps;
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << describe(out);
        EXPECT_NE(out.output.find(c.shown), std::string::npos) << c.what << ": " << describe(out);
        expectinert(out, c.what);
    }
}

namespace {

// Nothing but the program's own commands: with the ANSI defaults (TERM
// unset) every ESC starts a CSI, and no other control byte than CR, LF
// and the tab of the help's pause is written.
void expectcsionly(const ptyresult &out, const std::string &what)
{
    for (std::size_t i = 0; i < out.output.size(); i++) {
        auto c = static_cast<unsigned char>(out.output[i]);
        if (c == 0x1b) {
            EXPECT_EQ(out.output.substr(i + 1, 1), "[") << what << ": an ESC at " << i << describe(out);
        } else if ((c < 0x20 && c != '\r' && c != '\n' && c != '\t') || c == 0x7f) {
            ADD_FAILURE() << what << ": byte " << int(c) << " at " << i << describe(out);
        }
    }
}

}  // namespace

// A stroke table is a file people share too. A cell whose second byte is
// a control byte (ESC, BEL, TAB, SO, BS, VT, DEL here) shows as "??"
// wherever cells are drawn: the chart, the model line, the marked answer
// and the help's chart. None of its bytes reaches the terminal, and every
// block of the chart keeps its columns.
TEST(hostile, tablecellswithcontrolbytesshowasquestionmarks)
{
    hostiledir dir;
    // Right hand first, left hand second: all of them in the lesson's
    // chart; [25][21] and [26][21] in the help's example too.
    const struct {
        int first, second;
        char byte;
    } crafted[] = {{25, 20, '\x1b'}, {26, 21, '\x07'}, {27, 22, '\t'}, {28, 23, '\x0e'},
                   {25, 21, '\x08'}, {26, 22, '\x0b'}, {27, 23, '\x7f'}};
    const std::string title = "a crafted table";
    std::string table = e2e::tabletext(title), keys, shown;
    for (const auto &c : crafted) {
        std::size_t at = title.size() + 1 + static_cast<std::size_t>(c.second * 81 + 2 * c.first);
        table[at + 1] = c.byte;
        keys += keysin(e2e::qwerty, {c.first, c.second});
        shown += "??";
    }
    keys += keysin(e2e::qwerty, {29, 24});
    shown += e2e::kanji(29, 24);
    dir.write("zekin.tbl", table);
    dir.write("cells", "%RL\n" + keys + "\n");
    const std::string header = "Press [return] key.";
    const struct {
        const char *what;
        std::vector<std::string> args;
        std::vector<ptystep> steps;
        std::string chartend;   // what follows the chart
        std::vector<std::string> shown;
        int status;
        std::size_t cells;      // crafted cells in the chart
    } cases[] = {
        {"a lesson of those cells", {"cells"},
         {waitfor(header, "\r"), waitfor(shown + "\r\n", keys + "\r")},
         "\x1b[01;57H", {"\x1b[22;01H" + shown + "\r\n", "\x1b[36m" + shown + "\x1b[0m"}, 0, 7},
        {"the help", {"-h"}, {waitfor("(press [return] key)", "\x03")}, "\x1b[01;57H", {}, 1, 4},
    };
    for (const auto &c : cases) {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = c.args;
        r.dir = dir.path.string();
        r.env = {{"LC_ALL", "C"}, {"VARKU", (dir.path / "lib").string()}, {"HOME", dir.path.string()}};
        r.steps = c.steps;
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << describe(out);
        for (const std::string &s : c.shown)
            EXPECT_NE(out.output.find(s), std::string::npos) << c.what << ": " << describe(out);
        expectcsionly(out, c.what);
        std::vector<std::string> screen = screenof(out.output.substr(0, out.output.find(c.chartend)));
        std::size_t marks = 0;
        for (std::size_t row = 0; row < 16; row++) {
            const std::string &line = screen[row];
            for (std::size_t col = 0; col <= 55; col += 11)
                EXPECT_NE(std::string("+|").find(line[col]), std::string::npos)
                    << c.what << ": row " << row << ", column " << col << "\n" << line;
            for (std::size_t at = line.find("??"); at != std::string::npos; at = line.find("??", at + 2))
                marks++;
        }
        EXPECT_EQ(marks, c.cells) << c.what;
    }
}

namespace {

// The program started by the shell with the redirections given, in dir.
ptyresult runredirected(const std::string &bin, const std::string &redirect, const std::vector<std::string> &args,
                        const hostiledir &dir)
{
    ptyrun r;
    r.path = "/bin/sh";
    r.args = {"-c", "exec \"$@\" " + redirect, "sh", bin};
    r.args.insert(r.args.end(), args.begin(), args.end());
    r.dir = dir.path.string();
    r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", (dir.path / "lib").string()},
             {"HOME", dir.path.string()}, {"VARKULOG", (dir.path / "log").string()}};
    return runpty(r);
}

}  // namespace

// A file opened by a program started with fd 0, 1 or 2 closed does not
// take that number: the screen and the reports stay out of the files.
TEST(hostile, closedstandarddescriptorsarenotreused)
{
    hostiledir dir;
    dir.write("l1", "%RL\n" + e2e::kanji(0, 0) + "\n");
    for (const char *redirect : {"</dev/null >&-", "<&- >&- 2>&-"}) {
        fs::remove(dir.path / "log");
        ptyresult out = runredirected(VARKU_BIN, redirect, {"l1"}, dir);
        EXPECT_EQ(out.status, 1) << redirect << ": " << describe(out);
        std::string log = slurp(dir.path / "log");
        std::size_t start = 0;
        for (std::size_t nl; (nl = log.find('\n', start)) != std::string::npos; start = nl + 1) {
            std::string tag = log.substr(start, log.find('\t', start) - start);
            EXPECT_TRUE(tag == "varku-log" || tag == "R" || tag == "L" || tag == "P")
                << redirect << ": a line of the log reads " << log.substr(start, nl - start);
        }
        EXPECT_EQ(start, log.size()) << redirect << ": " << log;
    }

    const std::string statsbin = VARKU_STATS_BIN;
    dir.write("log", "varku-log\t1\tqwerty\n"
                     "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
                     "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n");
    // The report cannot be written, which is a failure; the picture, which
    // can, is still made.
    ptyresult out = runredirected(statsbin, ">&-", {"--svg", "pic.svg", "log"}, dir);
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_NE(out.output.find("varku-stats: cannot write the report: Bad file descriptor"), std::string::npos)
        << describe(out);
    std::string svg = slurp(dir.path / "pic.svg");
    EXPECT_EQ(svg.find("Progress by day"), std::string::npos) << svg;
    EXPECT_NE(svg.find("</svg>"), std::string::npos) << svg;
}

// A table, lesson or book that is a device is refused by name at once:
// a link to /dev/zero would otherwise have the book searched for ever.
TEST(hostile, devicesarenolessons)
{
    hostiledir dir;
    fs::create_symlink("/dev/zero", dir.path / "zero");
    fs::create_symlink("/dev/zero", dir.path / "lib" / "OKKRATXT");
    fs::create_directory(dir.path / "devtable");
    fs::create_symlink("/dev/zero", dir.path / "devtable" / "zekin.tbl");
    const struct {
        const char *what;
        const char *name;
        const char *cwd;
        std::string shown;
    } cases[] = {
        {"a lesson file", "zero", "", "varku: neither a regular file nor a FIFO: zero\r\n"},
        {"the lesson book", "1", "", "varku: neither a regular file nor a FIFO: " + (dir.path / "lib").string() +
                                         "/OKKRATXT\r\n"},
        {"the stroke table", "1", "devtable", "varku: neither a regular file nor a FIFO: zekin.tbl\r\n"},
    };
    for (const auto &c : cases) {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = {c.name};
        r.dir = (dir.path / c.cwd).string();
        r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", (dir.path / "lib").string()},
                 {"HOME", dir.path.string()}};
        r.timeoutms = 3000;
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << c.what << ": " << describe(out);
        EXPECT_EQ(out.status, 1) << c.what << ": " << describe(out);
        EXPECT_NE(out.output.find(c.shown), std::string::npos) << c.what << ": " << describe(out);
    }
}

// A lesson written in UTF-8, as editors write it today, is drilled; one
// character that Shift_JIS lacks is named by its code point, not shown
// as the mojibake of its bytes.
TEST(hostile, utf8lessonsaredrilled)
{
    hostiledir dir;
    dir.write("u8", "\xef\xbb\xbf%RL\n\xe9\x99\xa2\n");            // 院, cell [0][0]
    dir.write("smile", "\xe9\x99\xa2\xf0\x9f\x98\x80\n");          // 院 U+1F600
    const struct {
        const char *what;
        const char *name;
        std::vector<ptystep> steps;
        int status;
        std::string shown;
    } cases[] = {
        {"the model line", "u8", {waitfor("Press [return] key.", " "), waitfor("\n", "\x03")}, 0,
         "\x1b[22;1H" + e2e::kanji(0, 0) + "\r\n"},
        {"a character beyond Shift_JIS", "smile", {}, 1, "'U+1F600' "},
    };
    for (const auto &c : cases) {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = {c.name};
        r.dir = dir.path.string();
        r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", (dir.path / "lib").string()},
                 {"HOME", dir.path.string()}};
        r.steps = c.steps;
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, c.status) << c.what << ": " << describe(out);
        EXPECT_NE(out.output.find(c.shown), std::string::npos) << c.what << ": " << describe(out);
    }
}
