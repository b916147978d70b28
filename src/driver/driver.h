// Start-up, the command line, the shared file search and allocation, the
// lesson runs and the typing statistics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern const char version[];          // "3.99999"
extern const char *libdir;            // VARKU, else the install location

// Option flags, set only while the command line is read.
extern int blankecho;                 // -c
extern unsigned char endkey;          // 0xFF, or the blank after -s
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

// The file search: "~" expanded, then the plain name, then the library
// directory. A directory is not a file.
FILE *findfile(const char *name, const char *mode);
// Allocation that ends the program when memory is exhausted.
void *getmem(std::size_t size);

// Text-mode reading in large blocks: carriage returns are dropped and a
// Ctrl-Z ends the file. readtext cuts the same pieces fgets would: at
// most size - 1 bytes, up to and including a newline.
struct textfile {
    FILE *fp;
    std::size_t pos, len;
    bool end;
    char block[65536];
};
void textopen(textfile &tf, FILE *fp);
// 1 with a NUL-terminated piece in buf, 0 at the end of the file.
int readtext(textfile &tf, char *buf, int size);

// Typing counters. Wider than the keystroke counts of old so that a long
// run cannot wrap.
extern std::int32_t passkeys, passerrors, passseconds;
extern std::int32_t totalkeys, totalerrors, totalseconds;
const char *tenths(std::int64_t value);
void showstat();
void showtotal();

// The line table: 999 entries and the end mark.
constexpr int linetabsize = 1000;
extern char **linetab;
void runlessons();
// The shuffle's generator: next draw 0..32767.
extern std::uint32_t randstate;
int nextrand();

// Start-up to exit; main() calls it.
int varkumain(int argc, char **argv);
