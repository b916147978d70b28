// The console seam: the only calls into the platform. console.cpp is the
// Linux terminal; tests and fuzz targets link a fake one that feeds keys
// from a string, captures the output and throws on fatal().
#pragma once

#include <cstddef>
#include <cstdint>

// Takes the terminal when standard input is one, with its undo registered
// for every way out (exit, fatal, signals). Until the first key is read
// the keyboard's signal keys still work, so that a start-up that never
// ends can be interrupted; keys typed meanwhile wait, unechoed.
void conopen();
// Bytes of the program's Shift_JIS output, in order. The real console
// converts them to the locale's charset and holds them until conflush or
// the next key read. A write that fails (other than a wait for a slow
// terminal) ends the program with a message and status 1.
void conwrite(const char *s, std::size_t n);
void conflush();
// What conread returns when the screen has to be drawn again: the window
// changed size, or the program went on after a stop.
constexpr int conscreenlost = -2;
// One input byte 0..255; -1 at end of input or on a read error; or
// conscreenlost. Ctrl-Z from the terminal stops the program and is no
// byte; started with stops ignored, or from input that is no terminal,
// it is dropped.
int conread();
// Makes the next conread report conscreenlost at once.
void conlost();
// Calendar clock in whole seconds, in 64 bits: past 2038 too.
std::int64_t conclock();
// Monotonic clock in milliseconds.
std::int64_t conmillis();
// Time the program spent held, from its start: stopped, or waiting while
// conhold is on, on both clocks. An answer's time leaves it out.
struct heldtime {
    std::int64_t seconds;
    std::int64_t millis;
};
void conhold(bool on);
heldtime conheld();
// Bytes written to the terminal at every way out, after the raw mode is
// undone (the scroll region given back, the cursor on the last row).
void conundo(const char *bytes);
// Size of the terminal window, 0 when unknown.
int conlines();
int concolumns();

// Flushes the output, restores the terminal and ends the program with
// status 1. Every message that ends the program is written before it.
[[noreturn]] void fatal();
