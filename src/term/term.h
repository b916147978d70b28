// The terminal layer: the escape strings for colours, clearing, line
// deletion and cursor motion, the two rows the screen is laid out by, the
// output helpers and raw key input. Only this folder knows escape bytes;
// everyone else writes through the names below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Set once by initterm; other folders only read them. Tests may point them
// at readable tokens.
extern const char *NORMAL;
extern const char *GREEN;
extern const char *YELLOW;
extern const char *BLUE;
extern const char *MAGENTA;
extern const char *CYAN;
extern const char *CLEAR;
extern const char *DL;
extern const char *CM;

// scrolltop: first row of the work area, below the rows that stay in
// place; workrow: lines - 3.
extern std::int16_t scrolltop;
extern std::int16_t workrow;

// top: how many rows at the top of the screen stay in place while the
// work area below them scrolls (the caller's, such as a chart's), which
// becomes scrolltop.
void initterm(std::int16_t top);

void moveto(std::int16_t col, std::int16_t row);
void dellines(std::int16_t n);
// Makes room for something new in the work area: n lines deleted at
// scrolltop, so that the rows below move up and those above stay, and the
// cursor at column 0 of workrow.
void scrollwork(std::int16_t n);
// Writes s unless it is the colour written last (compared as pointers).
void setcolor(const char *s);
// Sets the colour memo without writing anything, for a caller that
// assumes normal attributes from there on.
void resetcolor(const char *s);
void putstr(const char *s);
void putbytes(const char *s, std::size_t n);
// One two-byte character; a NUL second byte is not written, and a pair
// whose second byte is another control byte, or DEL, shows as "??".
void putkanji(unsigned char first, unsigned char second);
void putfmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Text from outside the program (a lesson, a name from the command line or
// the environment) as the screen shows it: every byte below 0x20 but the
// tab, and 0x7F, in caret form (^[ for ESC, ^? for DEL), so that no such
// byte reaches the terminal as a command. Other bytes are unchanged.
void putshown(const char *s, std::size_t n);
std::string caretform(const char *s);

// Flushes the output, then reads one key: 0..255, Ctrl-C as -1, or
// keyredraw when the screen was lost (the window changed size, or the
// program went on after a stop): the new size is in force, and the caller
// draws what it showed again. End of input is not a key: it ends the
// program through fatal().
constexpr int keyredraw = -2;
int getkey();

// Hands everything written so far to the console.
void flushout();

// Confines scrolling to the work area, from scrolltop down, where the
// terminal can,
// and gives the whole screen back at every way out (see termstr.cpp).
void chartregion();
// Gives the whole screen back before the run summary.
void wholescreen();
// Takes the window's size again, after a change: the rows, and the bytes
// that give the screen back at exit.
void takesize();
