// Key positions, hands, rows and finger columns in this build's layout,
// and the characters that are no keys.
#include "table/table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

struct keyrow {
    char key;
    int pos, hand, row, finger;
};

const keyrow keyrows[] = {
    {'1', 0, 0, 0, 0},   // the outermost left key of the digit row
    {'5', 4, 0, 0, 4},   // the innermost left key
    {'6', 5, 1, 0, 0},   // the innermost right key
    {'0', 9, 1, 0, 4},   // the outermost right key
#ifdef VARKU_DVORAK
    {'h', 26, 1, 2, 1},  // home row, right hand, one in from the middle
    {'d', 25, 1, 2, 0},
    {'\'', 10, 0, 1, 0}, // the upper row starts with the apostrophe
    {'z', 39, 1, 3, 4},
    {';', 30, 0, 3, 0},
#else
    {'h', 25, 1, 2, 0},  // home row, the innermost right key
    {'j', 26, 1, 2, 1},
    {'q', 10, 0, 1, 0},
    {'/', 39, 1, 3, 4},
    {';', 29, 1, 2, 4},
#endif
};

class keys : public ::testing::Test {
protected:
    void SetUp() override { initkeypos(); }
};

TEST_F(keys, positionshandsrowsandfingers)
{
    for (const keyrow &r : keyrows) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(keyof(static_cast<unsigned char>(r.key)), r.pos);
        std::int16_t hand = 9, row = 9, finger = 9;
        splitkey(static_cast<unsigned char>(r.key), hand, row, finger);
        EXPECT_EQ(hand, r.hand);
        EXPECT_EQ(row, r.row);
        EXPECT_EQ(finger, r.finger);
    }
}

// Every layout character finds its own position, so none is given twice.
TEST_F(keys, layoutisfortydistinctkeys)
{
    ASSERT_EQ(std::strlen(keylayout), static_cast<std::size_t>(nkeys));
    std::set<char> seen(keylayout, keylayout + nkeys);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(nkeys));
    for (int p = 0; p < nkeys; p++)
        EXPECT_EQ(keyof(static_cast<unsigned char>(keylayout[p])), p);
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
