// The stroke chart drawn on the fake console: the help's example chart
// byte for byte, the title box, the hand order, empty cells and the
// colour memo, from small lessons built here.
#include "chart/chart.h"
#include "chartfixture.h"
#include "support/cstrings.h"
#include "support/keys.h"
#include "support/fakeconsole.h"
#include "support/text.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

static std::string drawn(std::vector<std::string> lines)
{
    cstrings lesson(std::move(lines));
    fakeoutput();
    showchart(lesson.get());
    return fakeoutput();
}

// The lines of a chart, each without its "\n".
static std::vector<std::string> chartlines(const std::string &out)
{
    std::vector<std::string> lines;
    std::string chart = chartpart(out);
    std::size_t at = 0, nl;
    while ((nl = chart.find('\n', at)) != std::string::npos) {
        lines.push_back(chart.substr(at, nl - at));
        at = nl + 1;
    }
    return lines;
}

class chart : public ::testing::Test {
protected:
    void SetUp() override { filltable(); }
};

// Four pairs with the left home-row ring finger as second stroke, first
// strokes on the right home row: ー し た が in one block, marker %RL.
static std::vector<std::string> examplelesson()
{
    return {"%RL", keys(25, 21) + " " + keys(26, 21) + " " + keys(27, 21) + " " + keys(29, 21)};
}

TEST_F(chart, examplechartbyteforbyte)
{
    eachlayout([] {
    std::string out = drawn(examplelesson());
    const std::string plus = "+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>"
                             "+<blue>  ・・・・<n>+\n";
    const std::string bar = "|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>"
                            "|<magenta>  ・・・・<n>|\n";
    const std::string home = "|<cyan>  ・・・・<n>|ーした<cyan>・<n>が|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>"
                             "|<magenta>  ・・・・<n>|\n";
    std::string expect = "<0,0>";
    for (int br = 0; br < 4; br++)
        expect += plus + bar + (br == 2 ? home : bar) + bar;
    expect += "1st (<cyan>R<n>), 2nd (<cyan>L<n>)\n";
    EXPECT_EQ(fromsjis(chartpart(out)), expect);
    });
}

// The middle dot may be a table character: the chart draws it in the
// normal colour, while the dot of an empty cell beside it keeps its
// colour, so a learner tells the two apart. Here ・ stands at [28][22],
// next to the block of the example, and [28][21] is left empty.
TEST_F(chart, tabledotdrawnnormal)
{
    std::memcpy(showtab[28][22], sjis("・").data(), 2);
    std::string out = drawn({"%RL", keys(25, 21) + " " + keys(28, 22)});
    std::vector<std::string> lines = chartlines(out);
    ASSERT_EQ(lines.size(), 17u);
    EXPECT_EQ(fromsjis(lines[10]), std::string("|<cyan>  ・・・・<n>|ー<cyan>・・・・<n>|<cyan>  ・・<n>・<cyan>・<n>"
                                               "|<cyan>  ・・・・<n>|<magenta>  ・・・・<n>|"));
}

// The box stands at column 56 of rows 0 to 10: rows 0 and 1 in the colour
// in force, the rest green, normal again after the last row. Its last row
// names the program's own help, cut to fit where the name is long.
TEST_F(chart, titlebox)
{
    eachlayout([] {
    std::string out = drawn({"%RL"});
    std::string box = out.substr(chartpart(out).size());
    EXPECT_EQ(box.rfind(std::string("<0,56>                        <1,56> varku : Zekin Trainer  <green>"
                                    "<2,56>         version ") + version + "<3,56>                        <4,56>",
                        0),
              0u)
        << box;
    ASSERT_GE(box.size(), 3u);
    EXPECT_EQ(box.substr(box.size() - 3), "<n>");
    // Every row fits between column 56 and column 79, in plain text.
    for (int r = 0; r <= 10; r++) {
        std::string at = "<" + std::to_string(r) + ",56>";
        std::size_t from = box.find(at);
        ASSERT_NE(from, std::string::npos) << at;
        from += at.size();
        std::size_t to = box.find('<', from);
        std::string text = box.substr(from, to - from);
        EXPECT_LE(text.size(), 24u) << "row " << r << ": " << text;
        for (char c : text)
            EXPECT_TRUE(c >= ' ' && c <= '~') << "row " << r;
    }
    EXPECT_EQ(box.find("<11,56>"), std::string::npos);
    const std::string last = box.substr(box.find("<10,56>"));
    const std::string name = layoutinuse->name;
    if (name == "qwerty") {
        EXPECT_EQ(last, "<10,56>  varku -h for the help <n>");
    } else if (name == "dvorak") {
        EXPECT_EQ(last, "<10,56>  varku-dvorak -h: help <n>");
    }
    });
}

// Digit pairs name the same keys in both builds: "1".."5" left, "6".."0"
// right, so "12" is LL, "16" LR, "61" RL, "67" RR.
static std::string times(const char *pair, int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += pair;
    return s;
}

struct orderrow {
    const char *what;
    std::vector<std::string> lesson;
    int first, second;
};

TEST_F(chart, handorder)
{
    const orderrow rows[] = {
        {"the marker wins over the counts", {"%LR", times("61", 9)}, 0, 1},
        {"a later marker drops the counts before it", {times("67", 9), "%RL", "12"}, 1, 0},
        {"%LL", {"%LL", times("67", 3)}, 0, 0},
        {"%RR", {"%RR"}, 1, 1},
        {"a marker without letters is left, left", {times("67", 3), "%"}, 0, 0},
        {"a marker with one letter", {"%R", times("16", 3)}, 1, 0},
        {"LL 3, LR 5, RL 5, RR 5: the first of the largest",
         {times("12", 3), times("16", 5), times("61", 5) + " " + times("67", 5)}, 0, 1},
        {"no pairs at all", {}, 0, 0},
        {"no keys at all", {"ABCD", "  \n"}, 0, 0},
        {"LL 4, LR 4, RL 4, RR 5", {times("12", 4) + times("16", 4), times("61", 4), times("67", 5)}, 1, 1},
        {"RL 2 against LR 1", {"61 16 61"}, 1, 0},
        {"a pair with a non-key counts for nothing", {"6A6A6A", "16"}, 0, 1},
    };
    for (const orderrow &r : rows) {
        cstrings lesson(r.lesson);
        std::int16_t first = -5, second = -5;
        handorder(lesson.get(), first, second);
        EXPECT_EQ(first, r.first) << r.what;
        EXPECT_EQ(second, r.second) << r.what;
    }
}

// The blank column is the first hand's inner one, the magenta block column
// the second hand's; the "+" lines are blue throughout.
struct emptyrow {
    const char *marker;
    const char *topline;
    const char *otherline;
};

TEST_F(chart, emptycells)
{
    const emptyrow rows[] = {
        {"%LL", "+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+",
         "|<cyan>・・・・  <n>|<cyan>・・・・  <n>|<cyan>・・・・  <n>|<cyan>・・・・  <n>|<magenta>・・・・  <n>|"},
        {"%LR", "+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+<blue>・・・・  <n>+",
         "|<magenta>・・・・  <n>|<cyan>・・・・  <n>|<cyan>・・・・  <n>|<cyan>・・・・  <n>|<cyan>・・・・  <n>|"},
        {"%RL", "+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+",
         "|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<magenta>  ・・・・<n>|"},
        {"%RR", "+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+",
         "|<magenta>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|<cyan>  ・・・・<n>|"},
    };
    const char *names[2] = {"L", "R"};
    for (const emptyrow &r : rows) {
        std::vector<std::string> lines = chartlines(drawn({r.marker}));
        ASSERT_EQ(lines.size(), 17u) << r.marker;
        EXPECT_EQ(fromsjis(lines[0]), std::string("<0,0>") + r.topline) << r.marker;
        for (int row = 1; row < 16; row++)
            EXPECT_EQ(fromsjis(lines[row]), row % 4 == 0 ? r.topline : r.otherline) << r.marker << " row " << row;
        std::string hands = std::string("1st (<cyan>") + names[r.marker[1] == 'R'] + "<n>), 2nd (<cyan>" +
                            names[r.marker[2] == 'R'] + "<n>)";
        EXPECT_EQ(lines[16], hands) << r.marker;
    }
}

// "61" is the right digit-row index finger, then the left little finger's
// digit key: cell [0][0][0][0], on the top "+" line of the chart.
struct fillrow {
    const char *what;
    std::vector<std::string> lesson;
    bool filled;
};

TEST_F(chart, walkfillsthetopleftcell)
{
    const std::string filledline = sjis("<0,0>+＊<blue>・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>"
                                        "+<blue>  ・・・・<n>+<blue>  ・・・・<n>+");
    const std::string emptyline = sjis("<0,0>+<blue>  ・・・・<n>+<blue>  ・・・・<n>+<blue>  ・・・・<n>"
                                       "+<blue>  ・・・・<n>+<blue>  ・・・・<n>+");
    const fillrow rows[] = {
        {"one pair", {"%RL", "61"}, true},
        {"a pair twice fills its cell once", {"%RL", "61 61"}, true},
        {"the same pair in two lines", {"%RL", "61", "\n61"}, true},
        {"an odd last character is ignored", {"%RL", "616"}, true},
        {"pairs are taken from the start, not from every byte", {"%RL", "1616"}, false},
        {"a blank after a lone character is that pair's second stroke", {"%RL", "1 61"}, true},
        {"a character left alone after a blank", {"%RL", "16 6"}, false},
        {"the counts choose RL", {"61"}, true},
    };
    for (const fillrow &r : rows) {
        std::vector<std::string> lines = chartlines(drawn(r.lesson));
        ASSERT_EQ(lines.size(), 17u) << r.what;
        EXPECT_EQ(lines[0], r.filled ? filledline : emptyline) << r.what;
    }
    // Pairs of another hand combination leave the grid alone.
    EXPECT_EQ(drawn({"%LR", "61 12 67"}), drawn({"%LR"}));
}

// Nothing of one chart survives into the next.
TEST_F(chart, gridemptiedeverycall)
{
    std::string empty = drawn({"%RL"});
    drawn({"%RL", "61"});
    EXPECT_EQ(drawn({"%RL"}), empty);
}

// The chart assumes normal attributes at its start, whatever colour was
// written last.
TEST_F(chart, colourmemoresetatstart)
{
    std::string first = drawn({"%RL", "61"});
    setcolor(CYAN);
    fakeoutput();
    EXPECT_EQ(drawn({"%RL", "61"}), first);
}

// A table is a file like any other: a cell whose second byte is a
// control byte or DEL is no character, and is drawn as "??" in its two
// columns, so that the byte never reaches the terminal and the rest of
// the row stays where it was.
TEST_F(chart, controlsecondbytedrawnasquestionmarks)
{
    std::string expect = chartpart(drawn(examplelesson()));
    const std::string bar = sjis("ー");
    ASSERT_EQ(count(expect, bar), 1u);
    expect.replace(expect.find(bar), bar.size(), "??");
    for (int c : {0x01, 0x07, 0x08, 0x09, 0x0b, 0x0e, 0x1b, 0x1f, 0x7f}) {
        showtab[25][21][0] = 0x81;
        showtab[25][21][1] = static_cast<unsigned char>(c);
        EXPECT_EQ(chartpart(drawn(examplelesson())), expect) << "second byte " << c;
    }
}

// A cell cut short at the end of zekin.tbl has a NUL second byte; its
// first byte is shown alone and no NUL reaches the terminal.
TEST_F(chart, shortcellwritesnonul)
{
    showtab[5][0][1] = '\0';
    std::string out = drawn({"%RL", "61"});
    EXPECT_EQ(out.find('\0'), std::string::npos);
    EXPECT_EQ(chartlines(out)[0].rfind("<0,0>+\x81<blue>", 0), 0u);
}
