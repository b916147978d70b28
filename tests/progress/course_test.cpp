// The course as varku drills it: the book's lessons, their hand letters,
// and the cells of every line, read the way varku reads a lesson.
#include "progress/progress.h"
#include "base/base.h"
#include "e2e/fixture.h"
#include "support/text.h"

#include <cstdlib>
#include <iconv.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using e2e::kanji;

// Keys count from 0 and nkeys is 40, so the first key picks a row of forty: cellof(25, 20) is 25 *
// 40 + 20 = 1020. The largest, cellof(39, 39), is 1599 and fits in 16 bits.
std::int16_t cellof(int first, int second)
{
    return static_cast<std::int16_t>(first * nkeys + second);
}

class coursetest : public ::testing::Test {
protected:
    // Declared before dir, which is initialised from it; members are built in this order.
    scratch made{"varkucourse"};
    std::string dir = made.str();

    void SetUp() override
    {
        writefile(dir + "/zekin.tbl", e2e::tabletext("the table of the course tests"));
        // libdir only points into dir's buffer, so a test must not change dir after this.
        libdir = dir.c_str();
    }
};

TEST_F(coursetest, thebookisreadasvarkureadsit)
{
    std::string a = kanji(25, 20), b = kanji(26, 21), c = kanji(27, 22), d = kanji(28, 23);
    std::string longline;
    // 70 characters of two bytes are 140 bytes, more than one piece of 126 holds.
    for (int i = 0; i < 70; i++)
        longline += a;
    // Each lesson tries a rule or two of the reader. The last header ends the file without a
    // newline, so it has neither title nor lines.
    writefile(dir + "/OKKRATXT",
              "# before the first header: never a lesson line\n" + a + "\n"
              "Lesson 1:RL\n" + d + " the line under the header is skipped\n"
              "# a comment\n" + a + "  " + b + "\n\n"
              "Lesson 10:LR\r\n-- title\r\n" + c + "\r\n"
              "\f\n" + d + "\n"                                  // after a form feed: between lessons
              "Lesson 1:LL\n-- a second header of the name\n" + d + "\n"
              "Lesson 2:RR\n-- title\n" + a + "\x81\x40\n"       // a character the table lacks
              "Lesson long:RL\n-- title\n" + longline + "\n"
              "Lesson 3:");
    course crs;
    std::string err;
    ASSERT_TRUE(readcourse(crs, "", err)) << err;
    std::vector<std::string> names;
    for (const courselesson &cl : crs.lessons)
        names.push_back(cl.name);
    // The names come in the order of the book, not sorted: 10 stands before 2.
    EXPECT_EQ(names, (std::vector<std::string>{"1", "10", "2", "long", "3"}))
        << "of two headers of one name the first counts";

    const courselesson &one = crs.lessons[0];
    EXPECT_EQ(std::string(one.hands, 2), "RL");
    // The blank line stays as an empty line, while the # line is gone. The two blanks fill the two
    // bytes of one character but give no cell, so the line has two cells.
    EXPECT_EQ(one.lines, (std::vector<std::string>{a + "  " + b, ""})) << "two blanks keep the pairs in step";
    EXPECT_EQ(one.linecells[0], (std::vector<std::int16_t>{cellof(25, 20), cellof(26, 21)}));
    EXPECT_EQ(one.cells, (std::vector<std::int16_t>{cellof(25, 20), cellof(26, 21)}));

    const courselesson &ten = crs.lessons[1];
    EXPECT_EQ(std::string(ten.hands, 2), "LR");
    EXPECT_EQ(ten.lines, (std::vector<std::string>{c})) << "carriage returns dropped, the form feed ends it";

    // The first character of this line is in the table, yet one that is not costs the line all its
    // cells.
    EXPECT_TRUE(crs.lessons[2].linecells[0].empty()) << "a line varku cannot type offers no cells";
    EXPECT_TRUE(crs.lessons[2].cells.empty());

    // 126 bytes a piece, as varku reads: 63 characters, then the other 7.
    const courselesson &lng = crs.lessons[3];
    ASSERT_EQ(lng.lines.size(), 2u);
    EXPECT_EQ(lng.linecells[0].size(), 63u);
    EXPECT_EQ(lng.linecells[1].size(), 7u);

    EXPECT_EQ(crs.lessons[4].hands[0], '\0') << "a header that ends at its colon";
    EXPECT_TRUE(crs.lessons[4].lines.empty());

    // The log names characters by code point; every cell has its own.
    EXPECT_EQ(crs.code[static_cast<std::size_t>(cellof(0, 0))], 0x9662u) << "Shift_JIS 0x8940";
}

std::string toutf8(const std::string &sjis)
{
    // Three bytes of output for each byte of input are enough: a one-byte katakana grows to three,
    // a two-byte kanji too.
    iconv_t cd = iconv_open("UTF-8", "CP932");
    std::string out(sjis.size() * 3, '\0');
    char *in = const_cast<char *>(sjis.data()), *to = out.data();
    std::size_t inleft = sjis.size(), outleft = out.size();
    EXPECT_NE(iconv(cd, &in, &inleft, &to, &outleft), static_cast<std::size_t>(-1));
    iconv_close(cd);
    // outleft is what iconv left unused; without the cut, zero bytes would end the text.
    out.resize(out.size() - outleft);
    return out;
}

// An editor of today saves the book in UTF-8: it reads as the same course,
// cut into the same pieces as varku cuts what it converts.
TEST_F(coursetest, abookinutf8isthesamecourse)
{
    // In UTF-8 these 70 kanji are 210 bytes. Cut at 126 bytes before converting, they would make
    // pieces of 42 and 28, also two, so it is the comparison of the lines that tells the cuts
    // apart.
    std::string a = kanji(25, 20), b = kanji(26, 21), c = kanji(27, 22), d = kanji(28, 23), longline;
    for (int i = 0; i < 70; i++)
        longline += i % 2 == 0 ? a : c;
    const std::string book = "# the course\nLesson 1:RL\n-- title\n" + a + b + "\n" + c + "  " + d +
                             "\nLesson 2:LR\n-- title\n" + longline + "\nLesson 3:LL\n-- title\n";
    course sjis, utf8;
    std::string err;
    writefile(dir + "/OKKRATXT", book);
    ASSERT_TRUE(readcourse(sjis, "", err)) << err;
    writefile(dir + "/OKKRATXT", "\xef\xbb\xbf" + toutf8(book));
    ASSERT_TRUE(readcourse(utf8, "", err)) << err;
    ASSERT_EQ(utf8.lessons.size(), 3u);
    for (std::size_t i = 0; i < 3; i++) {
        const courselesson &x = sjis.lessons[i], &y = utf8.lessons[i];
        EXPECT_EQ(y.name, x.name);
        EXPECT_EQ(std::string(y.hands, 2), std::string(x.hands, 2));
        EXPECT_EQ(y.lines, x.lines) << x.name;
        EXPECT_EQ(y.linecells, x.linecells) << x.name;
        EXPECT_EQ(y.cells, x.cells) << x.name;
    }
    // Two courses read as empty would also be equal; the counts rule that out.
    EXPECT_EQ(utf8.lessons[0].cells.size(), 4u);
    EXPECT_EQ(utf8.lessons[1].lines.size(), 2u) << "63 characters a piece";
}

TEST_F(coursetest, themissingpiecesaresaid)
{
    course crs;
    std::string err;
    // The table is there and the book is not, so the message is about the course. With both gone,
    // below, it is about the table, which shows that the table is looked for first.
    EXPECT_FALSE(readcourse(crs, "", err));
    EXPECT_EQ(err.substr(0, 25), "cannot open the course " + dir.substr(0, 2));
    unlink((dir + "/zekin.tbl").c_str());
    EXPECT_FALSE(readcourse(crs, "", err));
    EXPECT_EQ(err, "cannot find the stroke table zekin.tbl in " + dir);
    // The folder varku runs in comes before the library directory.
    std::string state = dir + "/state";
    writefile(state + "/zekin.tbl", e2e::tabletext("the state folder's table"));
    writefile(dir + "/OKKRATXT", "Lesson 1:RL\n--\n" + kanji(1, 2) + "\n");
    // The library directory has lost its table and holds the only book, so this course takes its
    // table from state and its book from libdir.
    EXPECT_TRUE(readcourse(crs, state, err)) << err;
}

}  // namespace
