// Start-up, the command line, the lesson runs and the run's totals: the
// top of the program, which calls every layer below.
#pragma once

#include <array>
#include <cstdint>

// Set only while the command line is read; the drill's options (-c, -s)
// are drill/drill.h's.
extern int shuffleflag;               // -shuffle

struct lessonspec {
    const char *name;                 // the argument's text, unchanged
    std::int16_t repeat;
};
constexpr int maxlessons = 20;
// Lesson specs in command-line order, ended by a null name.
extern std::array<lessonspec, maxlessons + 1> lessonlist;

// Reads the whole command line (argv[1] on) into the flags and the list;
// every failure ends the program.
void readargs(int argc, char **argv);
void usage();

// The run's totals, the sums of the drill's pass counters. 32 bits wide,
// so that a long run cannot wrap.
extern std::int32_t totalkeys, totalerrors, totalseconds;
const char *tenths(std::int64_t value);
void showstat();
void showtotal();

// The line table: 999 entries and the end mark (linetabsize, lesson.h).
extern char **linetab;
void runlessons();
// The shuffle's generator: next draw 0..32767.
extern std::uint32_t randstate;
int nextrand();

// Start-up to exit on the key layout of that name (a row of keylayouts);
// each program's main() calls it.
int varkumain(int argc, char **argv, const char *layoutname);
