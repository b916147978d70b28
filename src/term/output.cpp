// Output helpers and key input. Everything written is held by the console
// until every key read, a pause and exit, so a screen arrives in one write
// while every prompt is still seen before the key that answers it.
#include "term/term.h"
#include "term/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <termcap.h>

static const char *colormemo;

void flushout()
{
    conflush();
}

void putbytes(const char *s, std::size_t n)
{
    conwrite(s, n);
}

void putstr(const char *s)
{
    conwrite(s, std::strlen(s));
}

static bool controlbyte(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

static bool caretbyte(unsigned char c)
{
    return controlbyte(c) && c != '\t';
}

static void appendshown(std::string &out, const char *s, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++) {
        auto c = static_cast<unsigned char>(s[i]);
        if (caretbyte(c)) {
            out.push_back('^');
            out.push_back(static_cast<char>(c ^ 0x40));
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

void putshown(const char *s, std::size_t n)
{
    std::string shown;
    appendshown(shown, s, n);
    conwrite(shown.data(), shown.size());
}

std::string caretform(const char *s)
{
    std::string out;
    appendshown(out, s, std::strlen(s));
    return out;
}

// A table is a file like any other, and a cell's second byte may be a
// control byte (a tab or an ESC among them). Such a pair is no character:
// it is drawn as "??", the two columns a character takes, as the charset
// conversion draws a character that the terminal lacks, so that nothing
// of it reaches the terminal as a command and the chart and the lines
// keep their columns.
void putkanji(unsigned char first, unsigned char second)
{
    if (second != 0 && controlbyte(second)) {
        conwrite("??", 2);
        return;
    }
    const char pair[2] = {static_cast<char>(first), static_cast<char>(second)};
    // A cell cut short by the end of its file has a NUL second byte; no
    // NUL ever goes to the terminal.
    conwrite(pair, second != 0 ? 2 : 1);
}

// Formats into a buffer that grows with the text: a lesson name of any
// length fits in the lesson search's messages.
void putfmt(const char *fmt, ...)
{
    char small[200];
    va_list ap;
    va_start(ap, fmt);
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        conwrite(small, static_cast<std::size_t>(n));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, again);
        conwrite(big.data(), static_cast<std::size_t>(n));
    }
    va_end(again);
}

void moveto(std::int16_t col, std::int16_t row)
{
    // tgoto takes the column first and the row second; the string itself
    // says which goes first on the wire. A string the library cannot
    // expand moves nothing.
    if (const char *s = tgoto(CM, col, row))
        putstr(s);
}

void dellines(std::int16_t n)
{
    for (std::int16_t i = 0; i < n; i++)
        putstr(DL);
}

void scrollwork(std::int16_t n)
{
    moveto(0, scrolltop);
    dellines(n);
    moveto(0, workrow);
}

void setcolor(const char *s)
{
    if (s == colormemo)
        return;
    colormemo = s;
    putstr(s);
}

void resetcolor(const char *s)
{
    colormemo = s;
}

// The console flushes the output before it waits. A screen that was lost
// is reported once the new size is in force, so the caller draws for it.
int getkey()
{
    int c = conread();
    if (c == conscreenlost) {
        takesize();
        return keyredraw;
    }
    if (c < 0)
        fatal();
    return c == 3 ? -1 : c;
}
