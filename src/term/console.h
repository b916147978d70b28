// The console seam: the only calls into the platform. console.cpp is the
// Linux terminal; tests and fuzz targets link a fake one that feeds keys
// from a string, captures the output and throws on fatal().
#pragma once

#include <cstddef>
#include <cstdint>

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
