// The pass header and its wait, the model line, the answer entry with its
// end keys and limits, the timing, and the drill of a small lesson built
// here, all on the fake console.
#include "chart/chart.h"
#include "support/text.h"
#include "drill/drill.h"
#include "base/base.h"
#include "support/cstrings.h"
#include "support/fakeconsole.h"
#include "support/keys.h"
#include "table/table.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Stroke pairs named by key position, so that the lessons read the same
// in both layouts: 日 on (20, 21), 本 on (22, 23), 語 on (24, 25).
const std::string hi = keys(20, 21), hon = keys(22, 23), go = keys(24, 25);
const std::string hisjis = "\x93\xfa", honsjis = "\x96\x7b", gosjis = "\x8c\xea";

// What showmodel writes before the line and what getanswer leaves.
const std::string modelstart = "<17,0><dl><dl><21,0>";
const std::string answerat = "<22,0>";

// 一行は  ... ストロークまでです.
const std::string overflowtext = "<n>\n\x88\xea\x8d\x73\x82\xcd <yellow>126 <n>"
                                 "\x83\x58\x83\x67\x83\x8d\x81\x5b\x83\x4e\x82\xdc\x82\xc5\x82\xc5\x82\xb7.\n";
// What Ctrl-] shows for a character of the model: the character, then its
// keys in colour.
std::string hint(const std::string &sjis, const std::string &pair)
{
    return " " + sjis + " <cyan>" + pair + "<n>";
}
const std::string hinthi = hint(hisjis, hi), hinthon = hint(honsjis, hon);

// The next key that nobody read yet, to see where a routine stopped.
int nextkey()
{
    return getkey();
}

class drilltest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tokenterm();
        initkeypos();
        setcell(20, 21, hisjis);
        setcell(22, 23, honsjis);
        setcell(24, 25, gosjis);
        endkey = noendkey;
        blankecho = 0;
        passkeys = passerrors = passseconds = 0;
        fakeclock(1000, 0);
        fakeoutput();
    }
    void TearDown() override
    {
        endkey = noendkey;
        blankecho = 0;
    }
};

// The header: the total comes first, then the number of this pass.
struct headrow {
    std::int16_t remaining, total;
    const char *shown;
};
const headrow headrows[] = {
    {3, 3, "Lesson <cyan>a<n> ( 3 / 1 )Press [return] key."},  // first of three
    {1, 3, "Lesson <cyan>a<n> ( 3 / 3 )Press [return] key."},  // last of three
    {1, 2, "Lesson <cyan>a<n> ( 2 / 2 )Press [return] key."},
    {1, 1, "Lesson <cyan>a<n> Press [return] key."},           // once, or shuffled
    {0, 0, "Lesson <cyan>a<n> Press [return] key."},
};

TEST_F(drilltest, headerforms)
{
    for (const headrow &r : headrows) {
        passkeys = passerrors = passseconds = 7;
        fakekeys("\r");
        lessonhead("a", r.remaining, r.total);
        EXPECT_EQ(fakeoutput(), std::string("<17,0><dl><dl><21,0>") + r.shown + "<21,0><dl>")
            << r.remaining << "/" << r.total;
        EXPECT_EQ(passkeys, 0);
        EXPECT_EQ(passerrors, 0);
        EXPECT_EQ(passseconds, 0);
    }
}

// Which keys end the wait at the header; the key after them is left.
struct waitrow {
    unsigned char endkey;
    const char *keys;
    const char *why;
};
const waitrow waitrows[] = {
    {0xFF, "x", "without -s any key starts the pass"},
    {0xFF, "\x03", "without -s Ctrl-C starts the pass too"},
    {0xFF, " ", "the blank as any key"},
    {0x20, "\x03xq\n ", "with -s only the blank or Return; Ctrl-C is ignored"},
    {0x20, "ab\r", "with -s Return"},
};

TEST_F(drilltest, headerwait)
{
    for (const waitrow &r : waitrows) {
        endkey = r.endkey;
        fakekeys(std::string(r.keys) + "Z");
        lessonhead("a", 1, 1);
        EXPECT_EQ(nextkey(), 'Z') << r.why;
    }
}

TEST_F(drilltest, skiplines)
{
    struct {
        const char *line;
        int skipped;
    } rows[] = {
        {"%RL", 1}, {" ab", 1}, {"\tab", 1}, {"\n", 1}, {"", 1},
        {"ab", 0}, {"a%", 0}, {"#ab", 0},  // only the first byte matters
    };
    for (const auto &r : rows)
        EXPECT_EQ(skipline(r.line), r.skipped) << r.line;
}

// The model line: kanji for key pairs, other pairs as they are, a lone
// last character as itself, and never a NUL.
TEST_F(drilltest, modelline)
{
    struct {
        std::string line, shown;
    } rows[] = {
        {hi + hon + go, hisjis + honsjis + gosjis},
        {hi + "AB" + hon, hisjis + "AB" + honsjis},       // not keys
        {hi + keylayout[0] + "X", hisjis + keylayout[0] + "X"},  // one of two a key
        {hi + "X", hisjis + "X"},                          // odd length
        {"X", "X"},
        {"", ""},
    };
    for (const auto &r : rows) {
        showmodel(r.line.c_str());
        std::string out = fakeoutput();
        EXPECT_EQ(out, modelstart + r.shown + "\n") << r.line;
        EXPECT_EQ(out.find('\0'), std::string::npos);
    }
}

// Answers: what ends them, what is stored and what is counted.
struct answerrow {
    unsigned char endkey;
    int echo;
    std::string keys;
    int result;
    std::string answer;
    std::string shown;  // output before the cursor goes to the answer row
    int wiped = 0;      // blanks written over it there, for a character shown
};
const answerrow answerrows[] = {
    {0xFF, 0, "ab\r", 2, "ab", ""},
    {0xFF, 0, "ab\n", 2, "ab", ""},                  // line feed ends too
    {0xFF, 0, "a b\r", 3, "a b", ""},                // without -s the blank is a key
    {0x20, 0, "ab ", 2, "ab", ""},               // with -s it ends the answer
    {0xFF, 0, "a\x08\x1b[Db\r", 6, "a\x08\x1b[Db", ""},  // no editing
    // Ctrl-] stores nothing and shows the character the keys have reached
    {0xFF, 0, "a\x1d" "b\r", 2, "ab", hinthi, 6},
    {0xFF, 0, "ab\x1d" "c\r", 3, "abc", hinthon, 6},
    {0xFF, 0, "abc\x1d\r", 3, "abc", hinthon, 6},           // counted in whole pairs
    {0xFF, 0, "\x1d\x1d\x1d" "a\x1d\r", 1, "a", hinthi + hinthon + hinthi, 18},  // then the next; none past the end
    {0xFF, 0, "abcd\x1d\r", 4, "abcd", ""},              // past the line
    {0xFF, 1, "ab\x1d" "c\r", 3, "abc", "  " + hinthon + " ", 9},  // -c: a blank per stored key
    {0xFF, 0, std::string("a\0b\r", 4), 1, "a", ""},  // a NUL key ends the string
    {0xFF, 0, std::string("\0ab\r", 4), 0, "", ""},
    {0xFF, 0, "\r", 0, "", ""},
    {0xFF, 0, "\x1d\x1d\r", 0, "", hinthi + hinthon, 12},
    {0xFF, 0, std::string(126, 'a') + "\r", 126, std::string(126, 'a'), ""},
    {0xFF, 0, std::string(125, 'a') + "\x1d\r", 125, std::string(125, 'a'), ""},
};

TEST_F(drilltest, answers)
{
    static const std::string model = hi + hon;
    showmodel(model.c_str());
    fakeoutput();
    for (const answerrow &r : answerrows) {
        endkey = r.endkey;
        blankecho = r.echo;
        passkeys = 10;
        char answer[answersize];
        std::memset(answer, 'x', sizeof answer);
        fakekeys(r.keys + "Z");
        EXPECT_EQ(getanswer(answer), r.result) << r.keys;
        EXPECT_EQ(std::string(answer), r.answer) << r.keys;
        EXPECT_EQ(passkeys, 10 + r.result) << r.keys;
        std::string wipe = r.wiped > 0 ? answerat + std::string(static_cast<std::size_t>(r.wiped), ' ') : "";
        EXPECT_EQ(fakeoutput(), r.shown + wipe + answerat) << r.keys;
        EXPECT_EQ(nextkey(), 'Z') << r.keys;
    }
}

// Ctrl-C ends the answer; its keys are not counted.
TEST_F(drilltest, interruptedanswer)
{
    for (unsigned char e : {noendkey, static_cast<unsigned char>(0x20)}) {
        endkey = e;
        passkeys = 4;
        char answer[answersize] = {};
        fakekeys("ab\x03Z");
        EXPECT_EQ(getanswer(answer), -1);
        EXPECT_EQ(passkeys, 4);
        EXPECT_STREQ(answer, "ab");
        EXPECT_EQ(nextkey(), 'Z');
    }
}

// The 127th key that is not an end key ends the program, whatever it is.
TEST_F(drilltest, overflow)
{
    struct {
        std::string keys, keyline;
    } rows[] = {
        {std::string(127, 'a'), std::string(126, 'a')},
        {std::string(126, 'a') + "\x1d", std::string(126, 'a')},
        {std::string(127, '\x1d'), ""},           // Ctrl-] counts, stores nothing
        {"ab" + std::string(125, '\x1d'), "ab"},
        // Backspace and Escape as in the marked answer, not raw
        {"a\x08\x1b" + std::string(124, 'b'), "a^H^[" + std::string(123, 'b')},
    };
    for (const auto &r : rows) {
        char answer[answersize] = {};
        fakekeys(r.keys + "\r");
        EXPECT_EQ(fatalstatus([&] { getanswer(answer); }), 1);
        std::string out = fakeoutput();
        std::string tail = "<21,0><yellow>" + r.keyline + "\n" + overflowtext;
        ASSERT_GE(out.size(), tail.size());
        EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
        EXPECT_EQ(nextkey(), '\r');  // the end key was never read
    }
}

TEST_F(drilltest, timer)
{
    fakeclock(500, 0);
    starttimer();
    fakeclock(503, 0);
    stoptimer();
    fakeclock(503, 0);
    starttimer();
    stoptimer();
    EXPECT_EQ(passseconds, 3);
}

// The calendar clock is 64 bits wide: an answer across 2038's wrap of a
// 32-bit time, and one long after it, take their true seconds.
TEST_F(drilltest, timerpast2038)
{
    const std::int64_t starts[] = {INT32_MAX - 1, 2208988800, 253402300000};
    for (std::int64_t start : starts) {
        passseconds = 0;
        fakeclock(start, 0);
        starttimer();
        fakeclock(start + 3, 0);
        stoptimer();
        EXPECT_EQ(passseconds, 3) << start;
    }
}

// Lines that are not drilled are neither shown, timed nor counted.
TEST_F(drilltest, drillskips)
{
    cstrings l({"%RL", " " + hi, "", "\t" + hi, "\n", hi + hon, "%LR"});
    fakeclock(0, 1);
    fakekeys(hi + hon + "\rZ");
    drill(l.get());
    std::string out = fakeoutput();
    EXPECT_EQ(count(out, modelstart), 1u);
    EXPECT_EQ(out.find(modelstart), 0u);
    EXPECT_EQ(out.substr(0, modelstart.size() + 5), modelstart + hisjis + honsjis + "\n");
    EXPECT_EQ(passkeys, 4);
    EXPECT_EQ(passseconds, 5);
    EXPECT_EQ(passinterrupted, 0);
    EXPECT_EQ(nextkey(), 'Z');
}

TEST_F(drilltest, drillallskipped)
{
    cstrings l({"%RL", " x"});
    fakekeys("Z");
    drill(l.get());
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(nextkey(), 'Z');
}

// An empty answer shows "?" and the line again; its time is dropped.
TEST_F(drilltest, emptyanswer)
{
    cstrings l({hi});
    fakeclock(100, 1);
    fakekeys("\r\x1d\r" + hi + "\r");
    drill(l.get());
    std::string out = fakeoutput();
    std::string model = modelstart + hisjis + "\n";
    EXPECT_EQ(out.substr(0, model.size() + 8 + model.size()),
              model + answerat + "?\n" + model);
    EXPECT_EQ(count(out, model), 3u);
    EXPECT_EQ(passkeys, 2);
    EXPECT_EQ(passseconds, 3);  // only the answer that counted
}

// Ctrl-C in the third of five lines: its time counts, its keys do not,
// and the lines after it are not shown.
TEST_F(drilltest, interruptedpass)
{
    cstrings l({hi, hon, go, hi + hon, hon + go});
    fakeclock(0, 1);
    fakekeys(hi + "\r" + hon + "\r" + "ab\x03" + "Z");
    drill(l.get());
    std::string out = fakeoutput();
    EXPECT_EQ(count(out, modelstart), 3u);
    EXPECT_NE(out.find(modelstart + gosjis + "\n"), std::string::npos);
    EXPECT_EQ(passkeys, 4);
    EXPECT_EQ(passseconds, 9);
    EXPECT_EQ(passinterrupted, 1);
    EXPECT_EQ(nextkey(), 'Z');
}

// The screen lost in the middle of an answer, after a stop of 30 seconds:
// drawn again, the model line comes back with the blanks of the keys so
// far, the answer goes on whole, and the time stopped is not charged.
TEST_F(drilltest, screenlostinananswer)
{
    cstrings l({hi + hon});
    chartshown(nullptr);
    blankecho = 1;
    fakeclock(100, 1);
    fakeheld(0, 0);
    fakekeys(hi + hon + "\r");
    fakelost(2, 30);
    drill(l.get());
    std::string out = fakeoutput();
    std::string model = modelstart + hisjis + honsjis + "\n";
    std::size_t again = out.find("<cl>");
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, again), model + "  ");
    EXPECT_NE(out.find(model + "  ", again), std::string::npos) << out;
    EXPECT_EQ(count(out, model), 2u);
    EXPECT_EQ(passkeys, 4);
    EXPECT_EQ(passerrors, 0);
    EXPECT_EQ(passseconds, 5);
    fakeheld(0, 0);
}

// What Ctrl-] showed comes back, in its place among the blanks of -c,
// when the screen is drawn again.
TEST_F(drilltest, hintsshownagainafteraredraw)
{
    cstrings l({hi + hon});
    chartshown(nullptr);
    blankecho = 1;
    fakekeys(hi.substr(0, 1) + "\x1d" + hi.substr(1) + hon + "\r");
    fakelost(2);
    drill(l.get());
    std::string out = fakeoutput();
    std::string model = modelstart + hisjis + honsjis + "\n";
    std::size_t again = out.find("<cl>");
    ASSERT_NE(again, std::string::npos) << out;
    EXPECT_EQ(out.substr(0, again), model + " " + hinthi);
    EXPECT_NE(out.find(model + " " + hinthi + "   ", again), std::string::npos) << out;
    EXPECT_EQ(passkeys, 4);
    EXPECT_EQ(passerrors, 0);
}

// Characters shown by Ctrl-] never run past the answer row, whose next row
// is the screen's last: one that would starts the row afresh.
TEST_F(drilltest, hintsstaywithintheanswerrow)
{
    static const std::string model = hi + hon + go + hi;
    showmodel(model.c_str());
    fakeoutput();
    fakewindow(24, 20);
    char answer[answersize] = {};
    fakekeys("\x1d\x1d\x1d\x1d" "a\r");
    EXPECT_EQ(getanswer(answer), 1);
    fakewindow(0, 0);
    const std::string hintgo = hint(gosjis, go);
    EXPECT_EQ(fakeoutput(), hinthi + hinthon + hintgo + answerat + std::string(18, ' ') + answerat + hinthi +
                                answerat + std::string(6, ' ') + answerat);
}

}  // namespace
