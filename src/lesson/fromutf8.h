// Lessons written in UTF-8, as every editor here writes them, read in the
// stroke table's encoding: CP932 for a Shift_JIS table, EUC-JP-MS for an
// EUC-JP one (plain EUC-JP turns the full-width tilde into three bytes and
// has no full-width minus). Both take the wave dash U+301C and the
// full-width tilde U+FF5E alike.
#pragma once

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
