// Key positions, hands, rows and finger columns in this build's layout,
// and the characters that are no keys.
#include "table/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

struct keyrow {
    const char *layoutname;
    char key;
    int pos, hand, row, finger;
};

const keyrow keyrows[] = {
    {"qwerty", '1', 0, 0, 0, 0},   // the outermost left key of the digit row
    {"qwerty", '5', 4, 0, 0, 4},   // the innermost left key
    {"qwerty", '6', 5, 1, 0, 0},   // the innermost right key
    {"qwerty", '0', 9, 1, 0, 4},   // the outermost right key
    {"qwerty", 'h', 25, 1, 2, 0},  // home row, the innermost right key
    {"qwerty", 'j', 26, 1, 2, 1},
    {"qwerty", 'q', 10, 0, 1, 0},
    {"qwerty", '/', 39, 1, 3, 4},
    {"qwerty", ';', 29, 1, 2, 4},
    {"dvorak", '1', 0, 0, 0, 0},
    {"dvorak", '0', 9, 1, 0, 4},
    {"dvorak", 'h', 26, 1, 2, 1},  // home row, right hand, one in from the middle
    {"dvorak", 'd', 25, 1, 2, 0},
    {"dvorak", '\'', 10, 0, 1, 0}, // the upper row starts with the apostrophe
    {"dvorak", 'z', 39, 1, 3, 4},
    {"dvorak", ';', 30, 0, 3, 0},
};

class keys : public ::testing::Test {
protected:
    void SetUp() override { initkeypos(); }
    void TearDown() override { uselayout(keylayouts[0]); }
};

TEST_F(keys, positionshandsrowsandfingers)
{
    for (const keyrow &r : keyrows) {
        SCOPED_TRACE(std::string(r.layoutname) + " " + r.key);
        const keylayoutrow *lr = findlayout(r.layoutname);
        ASSERT_NE(lr, nullptr);
        uselayout(*lr);
        EXPECT_EQ(keyof(static_cast<unsigned char>(r.key)), r.pos);
        std::int16_t hand = 9, row = 9, finger = 9;
        splitkey(static_cast<unsigned char>(r.key), hand, row, finger);
        EXPECT_EQ(hand, r.hand);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(finger, r.finger);
        EXPECT_EQ(handof(r.pos), r.hand);
    }
}

// Every row is a layout a learner can type on: 40 distinct keys, each a
// printable character other than the blank (which -s makes an end key),
// so that none is Return, line feed, Ctrl-C or Ctrl-], which the drill
// reads as commands. Its name is unique, and so is its program.
TEST_F(keys, everylayoutrowisfortydistincttypablekeys)
{
    std::set<std::string> names, programs;
    ASSERT_GT(nkeylayouts, 0u);
    for (std::size_t i = 0; i < nkeylayouts; i++) {
        const keylayoutrow &r = keylayouts[i];
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(names.insert(r.name).second) << "a name given twice";
        EXPECT_TRUE(programs.insert(r.program).second) << "a program given twice";
        EXPECT_EQ(findlayout(r.name), &r);
        ASSERT_EQ(std::strlen(r.keys), static_cast<std::size_t>(nkeys));
        std::set<char> seen(r.keys, r.keys + nkeys);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(nkeys));
        for (int p = 0; p < nkeys; p++) {
            auto c = static_cast<unsigned char>(r.keys[p]);
            EXPECT_TRUE(c > ' ' && c < 0x7F) << "position " << p << " is byte " << int(c);
        }
        uselayout(r);
        EXPECT_EQ(keylayout, r.keys);
        for (int p = 0; p < nkeys; p++)
            EXPECT_EQ(keyof(static_cast<unsigned char>(r.keys[p])), p);
        // Every other character is no key of the layout.
        for (int c = 0; c < 256; c++)
            if (seen.count(static_cast<char>(c)) == 0) {
                EXPECT_EQ(keyof(static_cast<unsigned char>(c)), nokey) << c;
            }
    }
    EXPECT_EQ(findlayout("colemak"), nullptr);
    EXPECT_EQ(findlayout(""), nullptr);
}

// Bytes of 0x80 and above index nothing, whether char is signed or not.
TEST_F(keys, nonkeysgiveminusoneandnocharacter)
{
    const unsigned char nonkeys[] = {' ', '\n', '\0', 'A', 'Q', 0x7F, 0x80, 0x88, 0xFF};
    for (unsigned char c : nonkeys) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_EQ(keyof(c), nokey);
        std::int16_t hand = 9, row = 9, finger = 9;
        splitkey(c, hand, row, finger);
        EXPECT_EQ(hand, -1);
        EXPECT_EQ(row, -1);
        EXPECT_EQ(finger, -1);
        EXPECT_EQ(pairchar(c, '1'), nullptr);
        EXPECT_EQ(pairchar('1', c), nullptr);
    }
}

// The first character of a pair is the first stroke: its position is the
// table's first index.
TEST_F(keys, paircharindexesfirstthensecond)
{
    unsigned char a = static_cast<unsigned char>(keylayout[3]);
    unsigned char b = static_cast<unsigned char>(keylayout[37]);
    EXPECT_EQ(pairchar(a, b), showtab[3][37]);
    EXPECT_EQ(pairchar(b, a), showtab[37][3]);
}

} // namespace
