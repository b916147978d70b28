// Lessons written in UTF-8, as every editor here writes them, read in the
// stroke table's encoding: CP932 for a Shift_JIS table, EUC-JP-MS for an
// EUC-JP one (plain EUC-JP turns the full-width tilde into three bytes and
// has no full-width minus). Both take the wave dash U+301C and the
// full-width tilde U+FF5E alike.
#pragma once

#include "base/base.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Whether the bytes from fp's place to its end are UTF-8 throughout: no
// stray continuation byte, overlong form, surrogate or code point past
// U+10FFFF, and no sequence cut short at the end.
bool validutf8(FILE *fp);

// Two bytes that stand in a converted line for a character the table's
// encoding cannot hold in a cell; no cell holds them (0xFF leads no
// character of either encoding), so the conversion into strokes stops
// there, and the code point is named instead.
inline constexpr unsigned char unheldbyte = 0xFF;

// Appends the UTF-8 line in the table's encoding (euc: EUC-JP-MS, else
// CP932) to out, and the code points of the characters written as the
// two unheld bytes to unheld, in order.
void fromutf8(const std::string &in, bool euc, std::string &out, std::vector<std::uint32_t> &unheld);

// Where the pieces of a lesson source come from: the file as it is, or,
// once it proved to be UTF-8, its lines converted into the table's
// encoding. A converted line is cut into pieces as a line of the file
// would be, so the limits on a line hold for what the table's encoding
// makes of it.
struct converted {
    bool on = false;
    bool start = true;                 // a byte-order mark may stand first
    std::string line;                  // the converted line being handed out
    std::size_t at = 0;
    std::vector<std::uint32_t> unheld; // its characters that no cell can hold
};

// What readtext gives (at most size - 1 bytes, up to and including a
// newline; 0 at the end of the file), converted once conv is on.
int readpiece(textfile &tf, converted &conv, char *buf, int size);
// Starts tf again from its start, converted, when it is a regular file
// (only that can be read twice) that is UTF-8 throughout and is not
// converted already; false otherwise, and tf is then read no further.
bool readasutf8(textfile &tf, converted &conv);
