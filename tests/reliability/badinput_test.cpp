// Input of sizes nobody writes by hand: lesson files of 100 MB, a line of
// 1 MB, 10,000 lines, 10,000 arguments, a lesson name of 10 KB, HOME and
// VARKU of 5 KB. Each ends in the program's own message or its documented
// result, reading no more than it must and keeping at most a line table's
// worth of lines.
#include "base/base.h"
#include "drill/drill.h"
#include "driver/driver.h"
#include "log/practicelog.h"
#include "lesson/lesson.h"
#include "lesson/strokefixture.h"
#include "support/cstrings.h"
#include "support/fakeconsole.h"
#include "support/text.h"
#include "table/table.h"
#include "table/tablefile.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The messages as UTF-8, which the output is read as.
const std::string toomany = "レッスンの行が多すぎます. 行は全部で <yellow>999<n> 行までです.\n";

// The output from the move to the work row on: the message itself, after
// whatever the lesson search deleted below the chart.
std::string message()
{
    std::string out = fakeoutput();
    std::size_t at = out.find("<21,0>");
    return fromsjis(at == std::string::npos ? out : out.substr(at + 6));
}

std::string missing(const std::string &lib, const std::string &name)
{
    return "`" + lib + "'を検索しましたが, \nテキスト \"" + name + "\"を見つけることができませんでした.\n";
}

// A file of size bytes made of chunk over and over, written a block at a
// time; the end of the last chunk may be cut.
void bigfile(const std::string &name, const std::string &chunk, std::size_t size)
{
    std::string block;
    while (block.size() < (1u << 20))
        block += chunk;
    block.resize((1u << 20) - (1u << 20) % chunk.size());
    FILE *fp = std::fopen(name.c_str(), "wb");
    ASSERT_NE(fp, nullptr);
    for (std::size_t n = 0; n < size; n += block.size())
        std::fwrite(block.data(), 1, std::min(block.size(), size - n), fp);
    std::fclose(fp);
}

class badinputtest : public withlibrary {
protected:
    std::vector<char *> slots = std::vector<char *>(linetabsize, nullptr);
    void SetUp() override
    {
        withlibrary::SetUp();
        fillstroketable();
        tokenterm();
        fakeoutput();
    }
    void TearDown() override
    {
        freelesson(slots.data());
        dropstrokeindex();
        withlibrary::TearDown();
    }
    int read(const std::string &name)
    {
        return fatalstatus([&] { readlesson(slots.data(), linetabsize, name.c_str()); });
    }
    std::size_t stored() const
    {
        std::size_t n = 0;
        while (slots[n] != nullptr)
            n++;
        return n;
    }
};

struct bigcase {
    const char *what;
    std::string chunk;
    std::size_t size;
    int status;            // -1: read to the end
    std::size_t lines;     // lines stored
};

constexpr std::size_t mb = 1u << 20;

// The line table bound stops a large lesson after 999 lines, whatever
// follows; only what is never stored (comments) is read to the end.
TEST_F(badinputtest, largelessonfiles)
{
    const bigcase cases[] = {
        {"100 MB of kanji lines", nichi + hon + "\n", 100 * mb, 1, 999},
        {"100 MB of one line without a newline", "a", 100 * mb, 1, 999},
        {"100 MB of NUL bytes: empty pieces", std::string(1, '\0'), 100 * mb, 1, 999},
        {"100 MB of comments: a lesson of no lines", "# note\n", 100 * mb, -1, 0},
        {"10,000 lines", "ab\n", 30000, 1, 999},
        {"999 lines and the end", "ab\n", 2997, -1, 999},
    };
    for (const bigcase &c : cases) {
        SCOPED_TRACE(c.what);
        bigfile("big", c.chunk, c.size);
        EXPECT_EQ(read("big"), c.status);
        EXPECT_EQ(message(), c.status == 1 ? toomany : "");
        EXPECT_EQ(stored(), c.lines);
        freelesson(slots.data());
        std::remove("big");
    }
}

// A 1 MB line of kanji has a piece boundary in every 126 bytes, each an
// even count, so every piece converts: only the bound stops it.
TEST_F(badinputtest, everypieceofalonglineconverts)
{
    bigfile("long", nichi, mb);
    EXPECT_EQ(read("long"), 1);
    fakeoutput();
    ASSERT_EQ(stored(), 999u);
    EXPECT_EQ(std::string(slots[0]).size(), 126u);
    EXPECT_EQ(std::string(slots[0]), repeat(keys(12, 3), 63));
}

// A lesson name of 10 KB is no file and no header; the message carries
// it whole.
TEST_F(badinputtest, lessonnameoftenkilobytes)
{
    std::string name(10240, 'n');
    writefile("lib/OKKRATXT", "Lesson " + name.substr(0, 100) + ":RL\n-\n" + nichi + "\n");
    EXPECT_EQ(read(name), 1);
    EXPECT_EQ(message(), missing(lib, name));
    std::string tildes(10240, '~');
    envvar home("HOME", "/");
    EXPECT_EQ(read(tildes), 1);
    EXPECT_EQ(message(), missing(lib, tildes));
}

// HOME of 5 KB: "~" names are built whole, not found, and said so.
TEST_F(badinputtest, homeoffivekilobytes)
{
    std::string home(5120, 'h');
    envvar h("HOME", ("/" + home).c_str());
    EXPECT_EQ(read("~/l1"), 1);
    EXPECT_EQ(message(), missing(lib, "~/l1"));
    EXPECT_EQ(findfile("~", "r"), nullptr);
}

// VARKU of 5 KB names a library that cannot exist; the table's message
// names it whole, and so does the lesson search's.
TEST_F(badinputtest, varkuoffivekilobytes)
{
    std::string big = "/" + std::string(5120, 'v');
    envvar v("VARKU", big.c_str());
    envvar term("TERM", nullptr);
    char name[] = "varku";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(fatalstatus([&] { varkumain(1, argv, layoutinuse->name); }), 1);
    std::string out = fromsjis(fakeoutput());
    EXPECT_NE(out.find("Zekinテーブルが見つかりません. \n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"" + big + "\""), std::string::npos);
    tokenterm();
    libdir = big.c_str();
    EXPECT_EQ(read("l1"), 1);
    EXPECT_EQ(message(), missing(big, "l1"));
}

// VARKULOG of 5 KB names no file that can be made: the log's message,
// before any lesson.
TEST_F(badinputtest, varkulogoffivekilobytes)
{
    std::string big = "/tmp/" + std::string(5120, 'l');
    envvar v("VARKULOG", big.c_str());
    EXPECT_EQ(fatalstatus([] { logopen(); }), 1);
    std::string out = fakeoutput();
    EXPECT_NE(out.find("varku: cannot open the practice log /tmp/lll"), std::string::npos) << out;
}

// 10,000 arguments: lesson names stop at the 21st with the limit message;
// options alone are read to the end.
TEST_F(badinputtest, tenthousandarguments)
{
    struct argrow {
        const char *what;
        std::string word;
        std::string out;
    };
    const argrow rows[] = {
        {"names", "a", "テキストは最大<yellow>20<n>個までです."},
        {"counts and names", "-3", "テキストは最大<yellow>20<n>個までです."},
        {"options", "-c", ""},
    };
    for (const argrow &r : rows) {
        SCOPED_TRACE(r.what);
        cstrings argv(std::vector<std::string>(10001, r.word));
        EXPECT_EQ(fatalstatus([&] { readargs(argv.count(), argv.get()); }), 1);
        EXPECT_EQ(fromsjis(fakeoutput()), r.out);
    }
    blankecho = 0;
    lessonlist.fill(lessonspec{nullptr, 0});
}

} // namespace
