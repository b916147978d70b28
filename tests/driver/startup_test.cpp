// The command line read into the flags and the lesson list, its limits
// and exit statuses, the usage banner, and the start-up order up to the
// first lesson.
#include "driver/driver.h"
#include "drill/drill.h"
#include "support/cstrings.h"
#include "support/fakeconsole.h"
#include "term/term.h"
#include "table/table.h"
#include "table/tablefile.h"

#include <gtest/gtest.h>

#include <new>

#include <string>
#include <vector>

namespace {

// argv for a command line; argv[0] is the program.
struct cmdline : cstrings {
    explicit cmdline(std::vector<std::string> args) : cstrings(withprogram(std::move(args))) {}
    static std::vector<std::string> withprogram(std::vector<std::string> args)
    {
        args.insert(args.begin(), "varku");
        return args;
    }
};

struct spec {
    std::string name;
    int repeat;
    bool operator==(const spec &) const = default;
};

std::vector<spec> listed()
{
    std::vector<spec> out;
    for (const lessonspec &l : lessonlist) {
        if (l.name == nullptr)
            break;
        out.push_back({l.name, l.repeat});
    }
    return out;
}

void PrintTo(const spec &s, std::ostream *os)
{
    *os << s.name << "/" << s.repeat;
}

std::string usagetext()
{
    tokenterm();
    fakeoutput();
    usage();
    return fakeoutput();
}

struct argcase {
    const char *what;
    std::vector<std::string> args;
    std::vector<spec> specs; // empty: the program ends with status 1
    int blankecho = 0;
    unsigned char endkey = noendkey;
    int shuffleflag = 0;
    bool showsusage = false;
};

const argcase argcases[] = {
    {"a count and its name, then a plain name", {"-3", "a", "b"}, {{"a", 3}, {"b", 1}}},
    {"a count with no name after it", {"a", "-2"}, {}, 0, noendkey, 0, true},
    {"a count of 0", {"-0", "a"}, {{"a", 0}}},
    {"no digits count 0", {"-x", "a"}, {{"a", 0}}},
    {"a lone dash counts 0", {"-", "a"}, {{"a", 0}}},
    {"options are exact and case-sensitive", {"-C", "a", "-shuffleX", "b"}, {{"a", 0}, {"b", 0}}},
    {"the name after a count is taken whatever it is", {"-3", "-c", "-2", "-h"}, {{"-c", 3}, {"-h", 2}}},
    {"options after the names act on all", {"a", "b", "-c"}, {{"a", 1}, {"b", 1}}, 1},
    {"every option, each more than once",
     {"-s", "-c", "-shuffle", "a", "-s", "-c", "-shuffle"}, {{"a", 1}}, 1, ' ', 1},
    {"only options", {"-c", "-s"}, {}},
    {"an empty argument is a name", {""}, {{"", 1}}},
    {"blanks, tabs and a plus before the digits", {"- \t+12x5", "a"}, {{"a", 12}}},
    {"a negative count", {"--5", "a"}, {{"a", -5}}},
    {"a newline is no blank", {"-\n5", "a"}, {{"a", 0}}},
    {"a sign alone counts 0", {"-+", "a"}, {{"a", 0}}},
    // Past the 16-bit range the count stops at its ends.
    {"a huge count", {"-99999", "a"}, {{"a", 32767}}},
    {"a count of many digits", {"-123456789012345678901234567890", "a"}, {{"a", 32767}}},
    {"a huge negative count", {"--99999999999", "a"}, {{"a", -32768}}},
    {"the edges of the range", {"-32767", "a", "--32768", "b"}, {{"a", 32767}, {"b", -32768}}},
};

// Other folders' tests read the flags and the list too: leave them as a
// run without options would.
void defaults()
{
    blankecho = 0;
    endkey = noendkey;
    shuffleflag = 0;
    lessonlist.fill(lessonspec{nullptr, 0});
}

class readargstest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tokenterm();
        fakeoutput();
    }
    void TearDown() override { defaults(); }
};

TEST_F(readargstest, commandlines)
{
    const std::string usageout = usagetext();
    for (const argcase &c : argcases) {
        SCOPED_TRACE(c.what);
        cmdline cl(c.args);
        int status = fatalstatus([&] { readargs(cl.count(), cl.get()); });
        std::string out = fakeoutput();
        if (c.specs.empty()) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(out, c.showsusage ? usageout : "");
            continue;
        }
        EXPECT_EQ(status, -1);
        EXPECT_EQ(out, "");
        EXPECT_EQ(listed(), c.specs);
        EXPECT_EQ(blankecho, c.blankecho);
        EXPECT_EQ(endkey, c.endkey);
        EXPECT_EQ(shuffleflag, c.shuffleflag);
    }
}

// The list keeps the argument's own text, not a copy of it.
TEST_F(readargstest, namespointintothearguments)
{
    cmdline cl({"-2", "x", "y"});
    readargs(cl.count(), cl.get());
    EXPECT_EQ(lessonlist[0].name, cl.ptrs[2]);
    EXPECT_EQ(lessonlist[1].name, cl.ptrs[3]);
    EXPECT_EQ(lessonlist[2].name, nullptr);
}

std::string toomany()
{
    return "テキストは最大<yellow>20<n>個までです.";
}

TEST_F(readargstest, twentyspecsfit)
{
    std::vector<std::string> args;
    for (int i = 0; i < 10; i++) {
        args.push_back("-2");
        args.push_back("n" + std::to_string(i));
        args.push_back("m" + std::to_string(i));
    }
    cmdline cl(args);
    ASSERT_EQ(fatalstatus([&] { readargs(cl.count(), cl.get()); }), -1);
    EXPECT_EQ(listed().size(), 20u);
    EXPECT_EQ(lessonlist[20].name, nullptr);
    EXPECT_EQ(fakeoutput(), "");
}

// The twenty-first spec ends the program before anything after it is
// read, even a count that would show the usage banner.
TEST_F(readargstest, twentyfirstspecistoomany)
{
    std::vector<std::string> names;
    for (int i = 0; i < 21; i++)
        names.push_back("n" + std::to_string(i));
    struct {
        const char *what;
        std::vector<std::string> tail;
    } tails[] = {
        {"a plain name", {}},
        {"more after it", {"-c", "-3"}},
    };
    for (const auto &t : tails) {
        SCOPED_TRACE(t.what);
        std::vector<std::string> args = names;
        args.insert(args.end(), t.tail.begin(), t.tail.end());
        cmdline cl(args);
        EXPECT_EQ(fatalstatus([&] { readargs(cl.count(), cl.get()); }), 1);
        EXPECT_EQ(fromsjis(fakeoutput()), toomany());
        EXPECT_EQ(blankecho, 0);
    }
    // As a count with its name, too.
    std::vector<std::string> args(names.begin(), names.end() - 1);
    args.push_back("-4");
    args.push_back("last");
    cmdline cl(args);
    EXPECT_EQ(fatalstatus([&] { readargs(cl.count(), cl.get()); }), 1);
    EXPECT_EQ(fromsjis(fakeoutput()), toomany());
}

// The banner's first line in green, the credits: two lines, an empty one
// and a third; then the date line.
TEST_F(readargstest, usagebanner)
{
    std::string out = usagetext();
    const std::string head = std::string("<cl><green> Zekin trainer varku Version ") + version + "\n\n<n>";
    const std::string tail = "        Last modify on 90-12-29\n\n";
    ASSERT_EQ(out.substr(0, head.size()), head);
    ASSERT_GE(out.size(), head.size() + tail.size());
    ASSERT_EQ(out.substr(out.size() - tail.size()), tail);
    std::string credits = out.substr(head.size(), out.size() - head.size() - tail.size());
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t nl; (nl = credits.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(credits.substr(at, nl - at));
    EXPECT_EQ(at, credits.size());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0], "");
    EXPECT_NE(lines[1], "");
    EXPECT_EQ(lines[2], "");
    EXPECT_NE(lines[3], "");
}

// varkumain up to the lesson runs, in a directory of its own and with no
// terminal entry, so that the terminal strings are the built-in ones.
class varkumaintest : public ::testing::Test {
protected:
    scratchdir dir;
    envvar term{"TERM", nullptr};
    envvar varku{"VARKU", nullptr};
    const char *oldlibdir = libdir;
    void SetUp() override { fakeoutput(); }
    void TearDown() override
    {
        libdir = oldlibdir;
        tableeuc = false;
        defaults();
    }

    int run(std::vector<std::string> args, std::string &out)
    {
        cmdline cl(std::move(args));
        int status = fatalstatus([&] { varkumain(cl.count(), cl.get(), layoutinuse->name); });
        out = fakeoutput();
        return status;
    }
    // Built after the run: by then the terminal strings are the run's.
    static std::string banner()
    {
        return std::string(GREEN) + " varku : Zekin Trainer  version " + version + "\n\n" + NORMAL;
    }
    static std::string usageafter()
    {
        fakeoutput();
        usage();
        return fakeoutput();
    }
};

TEST_F(varkumaintest, alonegivesbannertableandusage)
{
    writefile("zekin.tbl", tabletext());
    std::string out;
    EXPECT_EQ(run({}, out), 1);
    EXPECT_EQ(out, banner() + usageafter());
    // The table was loaded on the way.
    EXPECT_EQ(stroketab[0][0][0], 0x81);
}

// Memory the standard library cannot get ends the program as getmem
// does: the message on the standard error stream and status 1.
TEST_F(varkumaintest, libraryallocationsrunoutasgetmemdoes)
{
    writefile("zekin.tbl", tabletext());
    std::string out;
    run({}, out);
    std::new_handler handler = std::get_new_handler();
    ASSERT_NE(handler, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(fatalstatus([&] { handler(); }), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "heap exhausted");
}

TEST_F(varkumaintest, missingtablefailsfirst)
{
    envvar lib("VARKU", (dir.path / "nothere").c_str());
    std::string out;
    EXPECT_EQ(run({}, out), 1);
    std::string want = banner() + "Zekinテーブルが見つかりません. \n";
    EXPECT_EQ(fromsjis(out).substr(0, want.size()), want);
    EXPECT_EQ(out.find(" Zekin trainer "), std::string::npos);
    EXPECT_NE(out.find((dir.path / "nothere").string()), std::string::npos);
}

TEST_F(varkumaintest, optionsalonegiveonlythebanner)
{
    writefile("zekin.tbl", tabletext());
    std::string out;
    EXPECT_EQ(run({"-c"}, out), 1);
    EXPECT_EQ(out, banner());
    EXPECT_EQ(run({"a", "-5"}, out), 1);
    EXPECT_EQ(out, banner() + usageafter());
}

// VARKU names the library; an empty value is a setting too, and without
// it the built-in place stands.
TEST_F(varkumaintest, libraryfromvarku)
{
    writefile("lib/zekin.tbl", tabletext(euccell));
    std::string lib = (dir.path / "lib").string();
    std::string out;
    {
        envvar v("VARKU", lib.c_str());
        EXPECT_EQ(run({}, out), 1);
        EXPECT_EQ(std::string(libdir), lib);
        EXPECT_TRUE(tableeuc);
    }
    {
        envvar v("VARKU", "");
        EXPECT_EQ(run({}, out), 1);
        EXPECT_EQ(std::string(libdir), "");
    }
    EXPECT_EQ(run({}, out), 1);
    EXPECT_EQ(std::string(libdir), installlibdir);
}

} // namespace
