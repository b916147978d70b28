// The screen model that every screen expectation of the end-to-end tests
// goes through: each sequence the program or a common entry writes, on a
// small screen of 4 rows of 6 columns, with the screen it must leave.
#include "e2e/pty.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Replays terminal output through screenof and compares the screen it leaves with the one written
// beside it. Each row of the table starts from a fresh call on a screen of 4 by 6, so no cursor
// position, scroll region or mode carries over from one row to the next. A cursor move cannot be
// seen in the result by itself; rows that test one print a letter afterwards and look at where it
// lands.
struct screenrow {
    const char *what;
    std::string output;
    std::vector<std::string> screen;
};

// Six spaces, the width handed to screenof. Rows are compared as whole strings, so trailing blanks
// count.
const std::string B = "      ";    // a blank row

// Parameters count from 1, strings from 0. In the row for the four moves, the cursor is set to row
// 3, column 3; A lifts it to row 2, where x is printed and moves it to column 4. 2B lowers it to
// row 4 for y, 9C is held at column 6 for z, and 9D at column 1 for w. Literals such as "\x7f" "b"
// are split because a hex escape would take in the letter that follows.
const screenrow screenrows[] = {
    {"text, carriage return and line feed", "ab\r\ncd", {"ab    ", "cd    ", B, B}},
    {"a line feed keeps the column", "ab\ncd", {"ab    ", "  cd  ", B, B}},
    {"a full row wraps at the next character", "abcdefg", {"abcdef", "g     ", B, B}},
    {"a line feed on the last row scrolls the screen", "1\r\n2\r\n3\r\n4\r\n5", {"2     ", "3     ", "4     ", "5     "}},
    {"cursor position, 1-based, row first", "\x1b[2;3Hx", {B, "  x   ", B, B}},
    {"cursor position without parameters is home", "ab\x1b[Hx", {"xb    ", B, B, B}},
    {"cursor position is clamped to the screen", "\x1b[9;9Hx", {B, B, B, "     x"}},
    {"up, down, forward, back, clamped", "\x1b[3;3H\x1b[Ax\x1b[2By\x1b[9Cz\x1b[9Dw",
     {B, "  x   ", B, "w  y z"}},
    {"backspace, stopping at the first column", "ab\b\bx\b\b\by", {"yb    ", B, B, B}},
    {"tab to the next multiple of eight, at most the last column", "a\tb", {"a    b", B, B, B}},
    {"clear the whole screen leaves the cursor", "abc\r\ndef\x1b[2Jx", {B, "   x  ", B, B}},
    {"clear from the cursor down", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[J", {"abc   ", "d     ", B, B}},
    {"clear from the top to the cursor", "abc\r\ndef\r\nghi\x1b[2;2H\x1b[1J", {B, "  f   ", "ghi   ", B}},
    {"clear to the end of the line", "abcdef\x1b[1;3H\x1b[K", {"ab    ", B, B, B}},
    {"clear to the start of the line", "abcdef\x1b[1;3H\x1b[1K", {"   def", B, B, B}},
    {"clear the line", "abcdef\x1b[1;3H\x1b[2K", {B, B, B, B}},
    {"delete a line: the rows below move up, a blank comes in", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[M",
     {"1     ", "3     ", "4     ", B}},
    {"delete two lines", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[2M", {"1     ", "4     ", B, B}},
    {"insert a line: the rows below move down", "1\r\n2\r\n3\r\n4\x1b[2;1H\x1b[L", {"1     ", B, "2     ", "3     "}},
    {"a scroll region homes the cursor", "ab\x1b[2;3rx", {"xb    ", B, B, B}},
    {"a line feed on the region's last row scrolls the region alone",
     "1\r\n2\r\n3\r\n4\x1b[2;3r\x1b[3;1H\n5", {"1     ", "3     ", "5     ", "4     "}},
    {"a line feed below the region moves down, then stays", "\x1b[1;2r\x1b[3;1H\n\nx", {B, B, B, "x     "}},
    {"line deletion inside the region stops at its last row",
     "1\r\n2\r\n3\r\n4\x1b[1;3r\x1b[1;1H\x1b[M", {"2     ", "3     ", B, "4     "}},
    {"line deletion outside the region does nothing", "1\r\n2\r\n3\r\n4\x1b[1;2r\x1b[4;1H\x1b[M",
     {"1     ", "2     ", "3     ", "4     "}},
    {"a region whose top is not above its bottom is refused", "ab\x1b[3;3rx", {"abx   ", B, B, B}},
    {"colours and other modes are read and dropped", "\x1b[1;33ma\x1b[0mb\x1b[mc", {"abc   ", B, B, B}},
    {"private sequences are read and dropped", "\x1b[?1049ha\x1b[?25lb\x1b[>c", {"ab    ", B, B, B}},
    {"charset selection is read and dropped", "\x1b(Ba\x1b)0b", {"ab    ", B, B, B}},
    {"control bytes and DEL take no cell", "a\x07\x01\x7f" "b", {"ab    ", B, B, B}},
    {"two-byte characters take a cell per byte", "\x88\x9f" "a", {"\x88\x9f" "a   ", B, B, B}},
};

TEST(screenof, drawseverysequencethetestsrelyon)
{
    // A failed row is reported by its text and the loop goes on, so one run shows all the rows
    // that differ.
    for (const screenrow &r : screenrows)
        EXPECT_EQ(screenof(r.output, 4, 6), r.screen) << r.what;
}

}  // namespace
