// The conversion of lesson text into stroke pairs: every two-byte
// character of a line is replaced, in place, by the two layout characters
// that type it. The reverse of the stroke table is answered by the stroke
// index, a copy of the table sorted by character code, built on the first
// two-byte character met and kept to the end of the run.
// Reading the lesson lines is lesson/'s business; this file only converts.
#include "table/table.h"
#include "table/tablemsg.h"
#include "base/base.h"
#include "term/term.h"
#include "term/console.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

struct strokerec {
    std::uint16_t code;         // first byte * 256 + second byte
    std::uint8_t first, second; // key positions of the two strokes
};

constexpr int nrecs = nkeys * nkeys;

static strokerec *strokeindex;

// A character may stand in several cells. The records are ordered by code,
// then first-stroke, then second-stroke position, and the search takes the
// first record of a code, so a duplicate always types as its cell with the
// lowest first stroke, and among those the lowest second stroke: the same
// keys for the whole run, and the ones the chart lists first.
// The records are made in stroke order, so a stable sort by code alone
// gives that order. The index is built at every start, before the first
// lesson shows, where a comparison sort of the table took a third of the
// start-up's work: it is a radix sort, a byte of the code at a time, each
// pass counting the records out into place.
static void sortbycode(const strokerec *from, strokerec *to, int shift)
{
    std::uint16_t start[257] = {};
    for (int i = 0; i < nrecs; i++)
        start[(from[i].code >> shift & 0xff) + 1]++;
    for (int k = 1; k < 257; k++)
        start[k] = static_cast<std::uint16_t>(start[k] + start[k - 1]);
    for (int i = 0; i < nrecs; i++)
        to[start[from[i].code >> shift & 0xff]++] = from[i];
}

static void buildindex()
{
    strokeindex = static_cast<strokerec *>(getmem(nrecs * sizeof(strokerec)));
    auto *made = static_cast<strokerec *>(getmem(nrecs * sizeof(strokerec)));
    strokerec *r = made;
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++) {
            r->code = static_cast<std::uint16_t>(stroketab[a][b][0] << 8 | stroketab[a][b][1]);
            r->first = static_cast<std::uint8_t>(a);
            r->second = static_cast<std::uint8_t>(b);
            r++;
        }
    sortbycode(made, strokeindex, 0);
    sortbycode(strokeindex, made, 8);
    std::free(strokeindex);
    strokeindex = made;
}

void dropstrokeindex()
{
    std::free(strokeindex);
    strokeindex = nullptr;
}

static const strokerec *findcode(std::uint16_t code)
{
    const strokerec *end = strokeindex + nrecs;
    const strokerec *r = std::lower_bound(static_cast<const strokerec *>(strokeindex), end, code,
        [](const strokerec &x, std::uint16_t c) { return x.code < c; });
    return r != end && r->code == code ? r : nullptr;
}

// The message goes in the work area like any other, on a line of its
// own that it ends: the way out leaves the cursor on the last row, below
// it, where the shell's next line does not scroll it away at once (at the
// first lesson the screen has just been cleared, and the cursor stood at
// its top).
static void untypablebegin()
{
    scrollwork(1);
    putstr(msguntypablehead);
}

// The character is shown as the user wrote it, in Shift_JIS. A first byte
// cut off by the end of the line is written alone: its second byte would
// be the line's NUL.
[[noreturn]] static void untypable(unsigned char b1, unsigned char b2)
{
    unsigned char shown[2] = {b1, b2};
    if (b2 != 0 && tableeuc)
        tosjis(b1, b2, shown);
    untypablebegin();
    putshown(reinterpret_cast<const char *>(shown), b2 != 0 ? 2 : 1);
    putstr(msguntypabletail);
    fatal();
}

// A character that the table's encoding cannot hold at all (read from a
// UTF-8 lesson) is named by its code point.
[[noreturn]] void untypablecode(std::uint32_t code)
{
    untypablebegin();
    putfmt("U+%04X", static_cast<unsigned>(code));
    putstr(msguntypabletail);
    fatal();
}

// The walk goes in steps of two bytes. Single-byte characters pass through
// in pairs, so after an odd run of them the walk straddles the next
// two-byte character, as lessons written for it expect.
char *strokeline(char *line)
{
    for (unsigned char *p = reinterpret_cast<unsigned char *>(line); p[0] != 0; p += 2) {
        if (p[0] <= 0x80) {
            if (p[1] == 0)
                return nullptr;
            continue;
        }
        if (p[1] == 0)
            return reinterpret_cast<char *>(p);
        if (strokeindex == nullptr)
            buildindex();
        const strokerec *r = findcode(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
        if (r == nullptr)
            return reinterpret_cast<char *>(p);
        p[0] = static_cast<unsigned char>(keylayout[r->first]);
        p[1] = static_cast<unsigned char>(keylayout[r->second]);
    }
    return nullptr;
}

void untypableat(const char *at)
{
    auto b1 = static_cast<unsigned char>(at[0]);
    untypable(b1, b1 != 0 ? static_cast<unsigned char>(at[1]) : 0);
}

void tostroke(char *line)
{
    if (const char *bad = strokeline(line))
        untypableat(bad);
}
