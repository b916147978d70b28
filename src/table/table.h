// The key block, the key layout of this build, the key positions, the
// stroke table read from zekin.tbl and the conversion of text into
// stroke pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

constexpr int nkeys = 40;       // ten keys in each of four rows
constexpr unsigned char nokey = 255;

// A key layout: the name the log records it under, the 40 characters
// that the key positions produce in position order, and the program that
// drills on it.
struct keylayoutrow {
    const char *name;
    const char *keys;
    const char *program;
};
extern const keylayoutrow keylayouts[];
extern const std::size_t nkeylayouts;
// The row of that name, or null.
const keylayoutrow *findlayout(std::string_view name);

// The layout in use and its keys; the first row until uselayout.
extern const keylayoutrow *layoutinuse;
extern const char *keylayout;
// Takes that layout and builds its keypos map.
void uselayout(const keylayoutrow &row);

void initkeypos();
// Key position 0..39 of a character, or nokey.
int keyof(unsigned char c);
// 0 for the left hand's columns 0..4 of a key position, 1 for the right's.
int handof(int p);
// hand, row and finger column of a key; all -1 for a character that is no key.
void splitkey(unsigned char c, std::int16_t &hand, std::int16_t &row, std::int16_t &finger);

// Cells in the encoding of zekin.tbl, [first stroke][second stroke]; the
// lessons are matched against these bytes.
extern unsigned char stroketab[nkeys][nkeys][2];
// The same cells in Shift_JIS, the encoding of everything written.
extern unsigned char showtab[nkeys][nkeys][2];
// Set by loadtable when every cell lies in 0xA1..0xFE: an EUC-JP table.
extern bool tableeuc;

void loadtable();
// Reads and checks a table from fp, which it closes; a bad line is
// reported under name.
void readstrokes(FILE *fp, const char *name);
// The Shift_JIS form of a cell's character, or nullptr when either
// character is not a key. The second byte may be NUL (a short last line).
const unsigned char *pairchar(unsigned char c1, unsigned char c2);
// A two-byte character in the table's encoding, turned into Shift_JIS.
void tosjis(unsigned char b1, unsigned char b2, unsigned char out[2]);

// Converts a line in place from two-byte characters into stroke pairs;
// an untypable character ends the program.
void tostroke(char *line);
// The same, but an untypable character ends the conversion there: the
// place of its first byte, or null when the whole line converted.
char *strokeline(char *line);
// The untypable message for the character at the place strokeline gave,
// or for a code point the table's encoding has no character for; both
// end the program.
[[noreturn]] void untypableat(const char *at);
[[noreturn]] void untypablecode(std::uint32_t code);
// Forgets the stroke index, so that the next conversion builds it afresh
// from the table as it stands; for a table filled anew, as tests do.
void dropstrokeindex();
