// The output charset: the program writes Shift_JIS, and a terminal whose
// locale names UTF-8 or EUC-JP gets it converted. The conversion is a
// table built into the program from the system's iconv (CP932, so the
// vendor characters common in Japanese text files convert too), so that
// no converter is loaded at run time and the mapping is iconv's exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The codeset to convert the Shift_JIS output to, from the values of
// LC_ALL, LC_CTYPE and LANG (the first that is not empty counts): "UTF-8",
// "EUC-JP", or null when the bytes go out unchanged.
const char *outcodeset(const char *lcall, const char *lctype, const char *lang);
// The same for this process's environment.
const char *envcodeset();
// Starts converting to codeset (null: no conversion), dropping any held
// byte; a codeset other than the two above converts nothing.
void charsetopen(const char *codeset);
// Appends the converted s[0..n) to out. A lead byte at the end of s is held
// until the next call; a byte that does not convert becomes "?", and a
// whole two-byte character that the target lacks "??", so that the columns
// after it stay where the program put them.
void charsetconv(const char *s, std::size_t n, std::string &out);
// Appends a "?" for a lead byte still held at the end of the output.
void charsetflush(std::string &out);

// One Shift_JIS character (second 0 for a single byte) in UTF-8, as the
// output conversion writes it: its length, at most 3, or 0 when it has
// none (a pair that is no character, a lead byte alone).
std::size_t sjisutf8(unsigned char first, unsigned char second, char out[3]);
// A code point as the two-byte character of a stroke table's cell, in
// CP932 (euc false) or EUC-JP-MS, first byte high; 0 when that encoding
// holds it in no two-byte cell character.
std::uint16_t cellcharof(std::uint32_t cp, bool euc);
