// The cells that a lesson may use. varku reads a lesson character by
// character and types each with the first cell that holds it, so a cell
// belongs in a lesson only if varku gives that very cell back from its
// character: its first byte starts a two-byte character for varku (0x81
// and up; 0x80 passes as a single byte), its second byte is part of the
// character (a NUL or a byte below 0x40 would end or break the line), and
// no earlier cell, in varku's order of first stroke then second stroke,
// holds the same character.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
#include "table/table.h"
#include "term/term.h"

#include <cstring>

static kchar code(int cell)
{
    const unsigned char *b = stroketab[cell / nkeys][cell % nkeys];
    return static_cast<kchar>(b[0] << 8 | b[1]);
}

// Why varku cannot give the cell back, or null when it can. A duplicate
// names the cell that varku types instead in first.
static const char *leftout(int cell, int &first)
{
    const unsigned char *b = stroketab[cell / nkeys][cell % nkeys];
    if (b[0] < 0x81)
        return msgnolead;
    if (b[1] == 0)
        return msgnultrail;
    if (b[1] < 0x40)
        return msgnotrail;
    // The conversion itself says which cell varku types the character
    // with, through its index, rather than a search of all earlier cells
    // for each cell (a table's worth of cells is asked for at a time).
    char line[3] = {static_cast<char>(b[0]), static_cast<char>(b[1]), '\0'};
    if (strokeline(line) != nullptr)
        return msgnotrail;
    if (line[0] == keylayout[cell / nkeys] && line[1] == keylayout[cell % nkeys])
        return nullptr;
    first = static_cast<int>((std::strchr(keylayout, line[0]) - keylayout) * nkeys +
                             (std::strchr(keylayout, line[1]) - keylayout));
    return msgtypedearlier;
}

kchar cellchar(int cell)
{
    int first = 0;
    return leftout(cell, first) == nullptr ? code(cell) : 0;
}

void reportcells()
{
    for (int cell = 0; cell < nkeys * nkeys; cell++) {
        int first = -1;
        const char *why = leftout(cell, first);
        if (why == nullptr)
            continue;
        const unsigned char *b = stroketab[cell / nkeys][cell % nkeys];
        putfmt(msgleftcell, keylayout[cell / nkeys],
               keylayout[cell % nkeys], b[0], b[1], why);
        if (first >= 0)
            putfmt(msgleftfirst, keylayout[first / nkeys], keylayout[first % nkeys]);
        putstr("\n");
    }
    flushout();
}
