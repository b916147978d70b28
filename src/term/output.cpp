// Output helpers and key input. Everything written collects in one buffer
// that reaches the console before every key read, before a pause and at
// exit, so a screen arrives in one write while every prompt is still seen
// before the key that answers it.
#include "term/term.h"
#include "term/console.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <termcap.h>

static std::string outbuf;
static const char *colormemo;

void flushout()
{
    if (outbuf.empty())
        return;
    conwrite(outbuf.data(), outbuf.size());
    outbuf.clear();
}

void putbytes(const char *s, std::size_t n)
{
    outbuf.append(s, n);
}

void putstr(const char *s)
{
    outbuf.append(s);
}

static bool caretbyte(unsigned char c)
{
    return (c < 0x20 && c != '\t') || c == 0x7f;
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
    appendshown(outbuf, s, n);
}

std::string caretform(const char *s)
{
    std::string out;
    appendshown(out, s, std::strlen(s));
    return out;
}

void putkanji(unsigned char first, unsigned char second)
{
    outbuf.push_back(static_cast<char>(first));
    // A cell cut short by the end of its file has a NUL second byte; no
    // NUL ever goes to the terminal.
    if (second != 0)
        outbuf.push_back(static_cast<char>(second));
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
        outbuf.append(small, static_cast<std::size_t>(n));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, again);
        outbuf.append(big.data(), static_cast<std::size_t>(n));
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

int getkey()
{
    flushout();
    int c = conread();
    if (c < 0)
        fatal();
    return c == 3 ? -1 : c;
}
