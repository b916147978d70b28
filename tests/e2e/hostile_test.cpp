// varku on a pseudo-terminal with lessons, names and settings that hold
// terminal commands: an OSC that retitles the window, BEL, BS, VT, DEL.
// Lessons are files people share; none of their bytes, nor those of a
// name from the command line or the environment, may reach the terminal
// as a command. They show in caret form, as the marked answer shows keys.
#include "e2e/fixture.h"
#include "e2e/pty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string osc = "\x1b]2;OWNED\x07";
const std::string oscshown = "^[]2;OWNED^G";

struct scratch {
    fs::path path;
    scratch()
    {
        char tmpl[] = "/tmp/varku-hostile-XXXXXX";
        if (mkdtemp(tmpl) != nullptr)
            path = tmpl;
        fs::create_directory(path / "lib");
        write("zekin.tbl", e2e::tabletext("stroke table"));
    }
    ~scratch()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    void write(const std::string &name, const std::string &text) const
    {
        std::ofstream(path / name, std::ios::binary) << text;
    }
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
    scratch dir;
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
