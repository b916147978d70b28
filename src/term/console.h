// The console seam: the only calls into the platform. console.cpp is the
// Linux terminal; tests and fuzz targets link a fake one that feeds keys
// from a string, captures the output and throws on fatal().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Raw mode when standard input is a terminal, with its undo registered
// for every way out (exit, fatal, signals).
void conopen();
// Bytes of the program's Shift_JIS output, in order; the real console
// converts them to the locale's charset.
void conwrite(const char *s, std::size_t n);
// One input byte 0..255, or -1 at end of input or on a read error.
int conread();
// Calendar clock in whole seconds.
std::int32_t conclock();
// Monotonic clock in milliseconds.
std::int64_t conmillis();
// Bytes written to the terminal at every way out, after the raw mode is
// undone (the scroll region given back, the cursor on the last row).
void conundo(const char *bytes);
// Size of the terminal window, 0 when unknown.
int conlines();
int concolumns();

// Flushes the output, restores the terminal and ends the program with
// status 1. Every message that ends the program is written before it.
[[noreturn]] void fatal();

// The output charset (charset.cpp), which the console applies to every
// write. outcodeset names the codeset to convert the Shift_JIS output to,
// from the values of LC_ALL, LC_CTYPE and LANG (the first that is not
// empty counts), or null when the bytes go out unchanged.
const char *outcodeset(const char *lcall, const char *lctype, const char *lang);
// Starts converting to codeset (null: no conversion), dropping any held byte.
void charsetopen(const char *codeset);
// Appends the converted s[0..n) to out. A lead byte at the end of s is held
// until the next call; a byte that does not convert becomes "?".
void charsetconv(const char *s, std::size_t n, std::string &out);
// Appends a "?" for a lead byte still held at the end of the output.
void charsetflush(std::string &out);
