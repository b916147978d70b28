// The escape strings for colours, clearing, line deletion and cursor
// motion: ANSI defaults, each of which a termcap entry may override, and
// the two rows that every screen is laid out by.
#include "term/term.h"
#include "term/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <term.h>
#include <termcap.h>

const char *NORMAL = "\x1b[0m";
const char *GREEN = "\x1b[32m";
const char *YELLOW = "\x1b[33m";
const char *BLUE = "\x1b[34m";
const char *MAGENTA = "\x1b[35m";
const char *CYAN = "\x1b[36m";
const char *CLEAR = "\x1b[2J";
const char *DL = "\x1b[1M";
// The library's tgoto reads terminfo notation only; this is the two-digit
// ANSI cursor motion, row first, both counted from 1.
const char *CM = "\x1b[%i%p1%02d;%p2%02dH";

std::int16_t scrolltop = 17;
std::int16_t workrow = 21;

void initterm()
{
    // Filled in with the termcap overrides.
}

void chartregion()
{
}
