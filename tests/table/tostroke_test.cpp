// The conversion of lesson text into stroke pairs, on a table filled in
// code (tests/lesson/strokefixture.h).
#include "lesson/strokefixture.h"
#include "support/fakeconsole.h"
#include "table/table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string converted(std::string s)
{
    tostroke(s.data());
    return s;
}

class tostroketest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fillstroketable();
        tokenterm();
        fakeoutput();
    }
    void TearDown() override { dropstrokeindex(); }
};

struct walkrow {
    std::string line, strokes;
    const char *why;
};

TEST_F(tostroketest, walksthelineintwobytesteps)
{
    const std::vector<walkrow> rows = {
        {"", "", "an empty line stays empty"},
        {"abc", "abc", "ASCII only, odd length: the walk stops at the NUL"},
        {"%RL", "%RL", "the hand-order marker of a lesson file"},
        {go + ren, keys(0, 39) + keys(39, 0), "two kanji, first stroke first"},
        {"ab" + kan, "ab" + keys(1, 2), "an even ASCII run keeps the kanji aligned"},
        {kan + "z", keys(1, 2) + "z", "an odd trailing ASCII byte is kept"},
        {"a" + kan + "x", "a\x8a" + keys(9, 9),
         "after one ASCII byte the walk pairs the kanji's second byte with the next"},
        {"a" + hon + "b", "a" + hon + "b", "a straddling pair below 0x81 is left as it is"},
        {"\x80\x93", "\x80\x93", "0x80 does not start a character"},
        {"\x81\x40", keys(38, 38), "0x81 does"},
        {hon, keys(5, 20), "of three cells, the lowest first and then second stroke"},
        {nichi + nichi, keys(12, 3) + keys(12, 3), "the same kanji twice, the same pair"},
    };
    for (const walkrow &r : rows)
        EXPECT_EQ(converted(r.line), r.strokes) << r.why;
    // and again once the index exists
    EXPECT_EQ(converted(nichi), keys(12, 3));
    EXPECT_EQ(fakeoutput(), "");
}

struct untypablerow {
    std::string line, shown;
    const char *why;
};

TEST_F(tostroketest, untypablecharacterendstheprogram)
{
    const std::vector<untypablerow> rows = {
        {nichi + hyo, hyo, "a kanji in no cell is named"},
        {nichi + "\x93", "\x93", "a lone first byte at the end is shown alone, never with a NUL"},
        {"ab\x93", "\x93", "also after ASCII"},
        {"a" + kan + ji, "\xbf\x8e", "a straddling pair that no cell holds"},
    };
    for (const untypablerow &r : rows) {
        std::string line = r.line;
        EXPECT_EQ(fatalstatus([&] { tostroke(line.data()); }), 1) << r.why;
        // in the work area, the line ended, no colour
        EXPECT_EQ(fakeoutput(), untypablehead + r.shown + untypabletail) << r.why;
    }
}

// A line without a byte of 0x81 or above leaves the index unbuilt, so a
// table changed before the first kanji is the one the index copies.
TEST_F(tostroketest, indexisbuiltonfirstkanji)
{
    EXPECT_EQ(converted("%RL ab"), "%RL ab");
    putcell(12, 3, hyo);
    EXPECT_EQ(converted(nichi + hyo), keys(30, 1) + keys(12, 3));
    // built now: later changes to the table are not seen
    putcell(7, 7, "\x8e\x9a");
    EXPECT_EQ(converted(ji), keys(2, 1));
}

// Lessons are matched in the table's own encoding and the message shows
// the character in Shift_JIS.
TEST_F(tostroketest, eucmessageshowsshiftjis)
{
    tableeuc = true;
    std::string line = "\xc9\xbd";  // 表 in EUC-JP, in no cell
    EXPECT_EQ(fatalstatus([&] { tostroke(line.data()); }), 1);
    EXPECT_EQ(fakeoutput(), untypablehead + hyo + untypabletail);
    line = "\xb4";
    EXPECT_EQ(fatalstatus([&] { tostroke(line.data()); }), 1);
    EXPECT_EQ(fakeoutput(), untypablehead + "\xb4" + untypabletail);
}

} // namespace
