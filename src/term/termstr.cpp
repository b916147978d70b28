// The escape strings for colours, clearing, line deletion and cursor
// motion: ANSI defaults, each of which a termcap entry may override, the
// two rows that every screen is laid out by, and the scroll region that
// keeps the rows above the work area in place (whatever the layer above
// draws there; it names their count to initterm). Raw key input and the way out live in
// console.cpp.
//
// The library here is ncurses: its tgoto reads terminfo notation only, it
// reports the window's height as li when there is a window, and it keeps
// a loaded entry by name for the life of the process.
#include "term/term.h"
#include "term/console.h"
#include "term/termmsg.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <termcap.h>

static const char defnormal[] = "\x1b[0m";
static const char defgreen[] = "\x1b[32m";
static const char defyellow[] = "\x1b[33m";
static const char defblue[] = "\x1b[34m";
static const char defmagenta[] = "\x1b[35m";
static const char defcyan[] = "\x1b[36m";
static const char defclear[] = "\x1b[2J";
static const char defdl[] = "\x1b[1M";
// Terminfo notation: the two-digit ANSI cursor motion, row first, both
// counted from 1, as tgoto(CM, 56, 0) gives ESC [01;57H.
static const char defcm[] = "\x1b[%i%p1%02d;%p2%02dH";

const char *NORMAL = defnormal;
const char *GREEN = defgreen;
const char *YELLOW = defyellow;
const char *BLUE = defblue;
const char *MAGENTA = defmagenta;
const char *CYAN = defcyan;
const char *CLEAR = defclear;
const char *DL = defdl;
const char *CM = defcm;

// The rows above scrolltop are the layer above's, which names them to
// initterm; until then nothing stays in place.
std::int16_t scrolltop = 0;
std::int16_t workrow = 21;

// Change scroll region; null unless the entry has it.
static const char *CS;
static std::int16_t termlines = 24;

static void setdefaults()
{
    NORMAL = defnormal;
    GREEN = defgreen;
    YELLOW = defyellow;
    BLUE = defblue;
    MAGENTA = defmagenta;
    CYAN = defcyan;
    CLEAR = defclear;
    DL = defdl;
    CM = defcm;
    CS = nullptr;
    termlines = 24;
    workrow = 21;
}

// The library copies strings into the caller's area without knowing its
// size, so it is asked for its own copy and this file copies into the area
// with the bound in hand. A string that no longer fits keeps its default.
constexpr std::size_t capareasize = 4096;
static std::array<char, capareasize> caparea;
static std::size_t capused;

// Padding ("$<5>") is for tputs; the program writes the strings itself.
static std::string unpadded(const char *s)
{
    std::string out;
    for (const char *p = s; *p != '\0'; p++) {
        if (p[0] == '$' && p[1] == '<') {
            if (const char *end = std::strchr(p, '>')) {
                p = end;
                continue;
            }
        }
        out.push_back(*p);
    }
    return out;
}

static const char *getcap(const char *name)
{
    char *s = tgetstr(const_cast<char *>(name), nullptr);
    if (s == nullptr || s == reinterpret_cast<char *>(-1))
        return nullptr;
    std::string u = unpadded(s);
    if (u.size() + 1 > caparea.size() - capused)
        return nullptr;
    char *at = caparea.data() + capused;
    std::memcpy(at, u.c_str(), u.size() + 1);
    capused += u.size() + 1;
    return at;
}

struct capname {
    const char *cap;
    const char **str;
};

// Asked in this order; one that is absent keeps its default. "me" comes
// after "se" because today's "se" ends standout only and leaves colours
// on; "me" ends every attribute.
static const std::array<capname, 11> captab = {{
    {"cl", &CLEAR}, {"se", &NORMAL}, {"me", &NORMAL}, {"XG", &GREEN}, {"XY", &YELLOW},
    {"XB", &BLUE}, {"XP", &MAGENTA}, {"XS", &CYAN}, {"dl", &DL}, {"cm", &CM}, {"cs", &CS},
}};

static void loadcaps()
{
    capused = 0;
    for (const capname &c : captab)
        if (const char *s = getcap(c.cap))
            *c.str = s;
}

// A count beyond what a row can hold is cut to the largest row, not
// wrapped.
static void setlines(int li)
{
    if (li > INT16_MAX)
        li = INT16_MAX;
    termlines = static_cast<std::int16_t>(li);
    workrow = static_cast<std::int16_t>(li - 3);
}

// Stays at the default where the entry has no line count.
static void loadlines()
{
    int li = tgetnum(const_cast<char *>("li"));
    setlines(li < 0 ? 24 : li);
}

// Without an entry the window still tells its height where it can.
static void windowlines()
{
    int li = conlines();
    if (li > 0)
        setlines(li);
}

void initterm(std::int16_t top)
{
    conopen();
    scrolltop = top;
    const char *name = std::getenv("TERM");
    if (name != nullptr && std::strcmp(name, "unknown") == 0)
        name = "kterm";
    setdefaults();
    if (name == nullptr) {
        windowlines();
        return;
    }
    // The library keeps the entry itself; the buffer is only its argument.
    char entry[1024];
    if (tgetent(entry, name) != 1) {
        putfmt(msgnoentry, caretform(name).c_str());
        putstr(msgdefaults);
        windowlines();
        return;
    }
    loadlines();
    loadcaps();
}

// The bytes that give the whole screen back while a region is set.
static std::string regionundo;

static std::int16_t lastrow()
{
    return static_cast<std::int16_t>(termlines - 1);
}

// tgoto answers in one buffer of its own, so each answer is copied before
// the next question. The library takes the bottom row as its column
// argument.
static std::string wholeregion()
{
    std::string undo;
    if (const char *whole = tgoto(CS, lastrow(), 0))
        undo = whole;
    if (const char *bottom = tgoto(CM, 0, lastrow()))
        undo += bottom;
    return undo;
}

void chartregion()
{
    // Below scrolltop the work area needs its three rows from workrow on.
    if (CS == nullptr || termlines < scrolltop + 3)
        return;
    const char *set = tgoto(CS, lastrow(), scrolltop);
    if (set == nullptr)
        return;
    std::string region = set;
    std::string undo = wholeregion();
    putstr(region.c_str());
    conundo(undo.c_str());
    regionundo = undo;
}

// The region set for the old size is still in force until the screen is
// drawn again; giving it back must already cover the new one.
void takesize()
{
    windowlines();
    if (regionundo.empty())
        return;
    regionundo = wholeregion();
    conundo(regionundo.c_str());
}

// What follows the last pass (the run summary) is not laid out in the
// work area: taller than its rows, it scrolls the whole screen, so
// that it stays whole when the shell's prompt comes below it.
void wholescreen()
{
    if (regionundo.empty())
        return;
    putstr(regionundo.c_str());
    regionundo.clear();
    conundo("");
}
