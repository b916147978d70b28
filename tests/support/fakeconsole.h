// The console the unit tests run on: keys come from a string, output is
// captured, the clock is the test's, and fatal() throws so that a test can
// see the program end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct fatalexit {
    int status;
};

// Keys that conread hands out in order; after the last one, end of input.
void fakekeys(const std::string &keys);
// Before the key at index before (into the keys of the last fakekeys),
// conread reports the screen lost once, after a stop of that many seconds
// (the clocks and the time held move on by it).
void fakelost(std::size_t before, std::int32_t stopped = 0);
// What conheld reports.
void fakeheld(std::int64_t seconds, std::int64_t millis);
// Everything written since the last call (flushed first), then cleared.
std::string fakeoutput();
// The clock: conclock returns the time, which advances by step seconds at
// every key read.
void fakeclock(std::int64_t now, std::int32_t step = 0);
// Runs f and returns the status it ended the program with, or -1 when it
// returned normally.
int fatalstatus(const std::function<void()> &f);
// Readable terminal strings: <n> <green> <yellow> <blue> <magenta> <cyan>
// <cl> <dl>, and CM as <row,col> (both from 0), scrolltop 17, workrow 21.
void tokenterm();
// What the console was last told to write at the way out.
std::string fakeundo();
// Window size that conlines / concolumns report (0: unknown).
void fakewindow(int lines, int columns);
