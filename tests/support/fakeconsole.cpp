// The fake console the unit tests link in place of term/console.cpp:
// keys from a string, output captured, a clock the test sets, and a
// fatal() that throws instead of ending the process.
#include "support/fakeconsole.h"
#include "term/console.h"
#include "term/term.h"

#include <vector>

// The setters that tests call and the con* functions that the program calls meet in these
// variables, which keep their values from one test to the next until something overwrites them.
// Output collects in captured through conwrite, while conread moves both clocks on as it hands out
// keys.
static std::string keys;
static std::size_t keyat;
static std::string captured;
static std::string undo;
static std::int64_t clocknow;
static std::int32_t clockstep;
static std::int64_t millisnow;
static int winlines, wincolumns;
struct lostevent {
    std::size_t before;
    std::int32_t stopped;
};
static std::vector<lostevent> lostat;
static bool lostnow;
static std::int64_t heldsec;
static std::int64_t heldms;

void fakekeys(const std::string &k)
{
    keys = k;
    keyat = 0;
    // Marks from an earlier script go too, so fakelost has to be called after fakekeys; clocks and
    // held time stay as they are.
    lostat.clear();
    lostnow = false;
}

void fakelost(std::size_t before, std::int32_t stopped)
{
    lostat.push_back({before, stopped});
}

void fakeheld(std::int64_t seconds, std::int64_t millis)
{
    heldsec = seconds;
    heldms = millis;
}

std::string fakeoutput()
{
    flushout();
    std::string out;
    out.swap(captured);
    return out;
}

void fakeclock(std::int64_t now, std::int32_t step)
{
    // Only the seconds are set: millisnow runs on from its old value, so just its differences mean
    // anything.
    clocknow = now;
    clockstep = step;
}

int fatalstatus(const std::function<void()> &f)
{
    try {
        f();
    } catch (const fatalexit &e) {
        return e.status;
    }
    return -1;
}

void tokenterm()
{
    NORMAL = "<n>";
    GREEN = "<green>";
    YELLOW = "<yellow>";
    BLUE = "<blue>";
    MAGENTA = "<magenta>";
    CYAN = "<cyan>";
    CLEAR = "<cl>";
    DL = "<dl>";
    CM = "<%p1%d,%p2%d>";
    scrolltop = 17;
    workrow = 21;
}

std::string fakeundo()
{
    return undo;
}

void fakewindow(int lines, int columns)
{
    winlines = lines;
    wincolumns = columns;
}

void conopen() {}

void conwrite(const char *s, std::size_t n)
{
    captured.append(s, n);
}

void conflush() {}

int conread()
{
    if (lostnow) {
        lostnow = false;
        return conscreenlost;
    }
    // Looked at before the end of input, so a mark just past the last key still counts: keys "ab"
    // with before 2 give a, b, conscreenlost, then -1. Erasing the mark lets the next call go on
    // to the key.
    for (auto it = lostat.begin(); it != lostat.end(); ++it)
        if (it->before == keyat) {
            clocknow += it->stopped;
            millisnow += it->stopped * 1000;
            heldsec += it->stopped;
            heldms += it->stopped * 1000;
            lostat.erase(it);
            return conscreenlost;
        }
    if (keyat >= keys.size())
        return -1;
    clocknow += clockstep;
    millisnow += clockstep * 1000;
    // Unsigned, so that byte 0xFF arrives as 255 and not as the -1 that ends input.
    return static_cast<unsigned char>(keys[keyat++]);
}

std::int64_t conclock()
{
    return clocknow;
}

std::int64_t conmillis()
{
    return millisnow;
}

void conlost()
{
    lostnow = true;
}

void conhold(bool) {}

heldtime conheld()
{
    return {heldsec, heldms};
}

void conundo(const char *bytes)
{
    undo = bytes;
}

int conlines()
{
    return winlines;
}

int concolumns()
{
    return wincolumns;
}

void fatal()
{
    // Flushed before the throw, so fakeoutput still finds the last message.
    flushout();
    throw fatalexit{1};
}
