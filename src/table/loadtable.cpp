// The stroke table: zekin.tbl found, read and checked, its cells kept in
// the file's encoding for matching lessons and in Shift_JIS for showing
// them, and the lookup of a stroke pair. The reverse lookup, from a
// character to its pair, is tostroke.cpp's.
#include "table/table.h"
#include "table/tablemsg.h"

#include "base/base.h"
#include "term/console.h"
#include "term/term.h"

#include <cstdio>
#include <cstring>

unsigned char stroketab[nkeys][nkeys][2];
unsigned char showtab[nkeys][nkeys][2];
bool tableeuc;

static const char tablename[] = "zekin.tbl";

// Lines are read in pieces of at most 99 bytes: room for the 80 bytes of
// cells and a short comment. A longer line spills into the next data line,
// which then fails its check, so that a table with an over-long line is
// refused rather than read some other way; the line numbers in the
// message count these pieces.
constexpr int linesize = 100;

static bool eucbyte(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

// An EUC-JP table has both bytes of every cell in 0xA1..0xFE. A Shift_JIS
// table in real use has cells that lead with 0x81..0x9F or trail below
// 0xA1, so one such cell settles it.
static bool iseuc()
{
    for (const auto &row : stroketab)
        for (const auto &cell : row)
            if (!eucbyte(cell[0]) || !eucbyte(cell[1]))
                return false;
    return true;
}

// Anything that is not an EUC pair (a lone byte, a NUL second byte) is
// passed on unchanged.
void tosjis(unsigned char b1, unsigned char b2, unsigned char out[2])
{
    if (tableeuc && euctosjis(b1, b2, out))
        return;
    out[0] = b1;
    out[1] = b2;
}

const unsigned char *pairchar(unsigned char c1, unsigned char c2)
{
    int a = keyof(c1), b = keyof(c2);
    if (a == nokey || b == nokey)
        return nullptr;
    return showtab[a][b];
}

static FILE *opentable()
{
    FILE *fp = findfile(tablename, "r");
    if (fp == nullptr) {
        putstr(msgnotable);
        putfmt(msgputhere, tablename);
        putfmt(msgputthere, caretform(libdir).c_str());
        fatal();
    }
    return fp;
}

[[noreturn]] static void badline(FILE *fp, const char *name, int lineno)
{
    std::fclose(fp);
    putfmt(msgbadline, name, lineno);
    putstr(msgcheckcode);
    putstr(msgencodings);
    fatal();
}

// Data line k holds the characters whose second stroke is key k, in the
// order of their first strokes; bytes after the 80th are the user's
// comments. A read past the end of the file leaves an empty line, so a
// missing line fails like a short one, at its own number.
void readstrokes(FILE *fp, const char *name)
{
    static textfile tf;
    textopen(tf, fp);
    char line[linesize];
    readtext(tf, line, linesize);
    int lineno = 1;
    for (int k = 0; k < nkeys; k++) {
        // A piece shorter than the one before leaves that one's bytes
        // behind its NUL, where a short line's characters are looked for.
        std::memset(line, 0, sizeof line);
        readtext(tf, line, linesize);
        lineno++;
        for (int j = 0; j < nkeys; j++) {
            // The first byte is no NUL here, so the second is still
            // inside the piece: at worst its terminating NUL, which a
            // short last line without its newline leaves in the cell.
            auto first = static_cast<unsigned char>(line[2 * j]);
            if (first < 0x80)
                badline(fp, name, lineno);
            stroketab[j][k][0] = first;
            stroketab[j][k][1] = static_cast<unsigned char>(line[2 * j + 1]);
        }
    }
    std::fclose(fp);

    tableeuc = iseuc();
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++)
            tosjis(stroketab[j][k][0], stroketab[j][k][1], showtab[j][k]);
    // An index sorted from an earlier table would answer for that one.
    dropstrokeindex();
}

// The message names the plain file name even when the table came from
// the library directory.
void loadtable()
{
    readstrokes(opentable(), tablename);
}
