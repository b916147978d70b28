// A stroke table filled in code for the lesson and conversion tests: a
// background of codes no lesson uses, a few kanji at cells of their own,
// and one kanji in three cells.
#pragma once

#include "support/keys.h"
#include "table/table.h"

#include <string>

// Kanji in Shift_JIS, the encoding of the test table and its lessons.
inline const std::string nichi = "\x93\xfa";  // 日 [12][3] and [30][1]
inline const std::string hon = "\x96\x7b";    // 本 [25][7], [5][30], [5][20]
inline const std::string go = "\x8c\xea";     // 語 [0][39]
inline const std::string ren = "\x97\xfb";    // 練 [39][0]
inline const std::string shu = "\x8f\x4b";    // 習 [20][21]
inline const std::string kan = "\x8a\xbf";    // 漢 [1][2]
inline const std::string ji = "\x8e\x9a";     // 字 [2][1]
inline const std::string hyo = "\x95\x5c";    // 表: in no cell

// The conversion's message for an untypable character, which stands
// between quotes: written in the work area on a line of its own (with the
// token terminal: one line deleted at row 17, then row 21), and the line
// ended, so that the cursor is left below it.
inline const std::string untypablehead = "<17,0><dl><21,0>'";
// ' はZekinで直接入力可能な文字ではないようです.
inline const std::string untypabletail =
    "' \x82\xcdZekin\x82\xc5\x92\xbc\x90\xda\x93\xfc\x97\xcd\x89\xc2\x94\x5c"
    "\x82\xc8\x95\xb6\x8e\x9a\x82\xc5\x82\xcd\x82\xc8\x82\xa2\x82\xe6\x82\xa4"
    "\x82\xc5\x82\xb7.\n";

inline void putcell(int a, int b, const std::string &c)
{
    stroketab[a][b][0] = static_cast<unsigned char>(c[0]);
    stroketab[a][b][1] = static_cast<unsigned char>(c[1]);
}

// The background codes 0x90..0xB7 / 0x80..0xA7 are apart from every kanji
// above. The index is dropped so that it is built from this table.
inline void fillstroketable()
{
    tableeuc = false;
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++) {
            stroketab[a][b][0] = static_cast<unsigned char>(0x90 + a);
            stroketab[a][b][1] = static_cast<unsigned char>(0x80 + b);
        }
    putcell(12, 3, nichi);
    putcell(30, 1, nichi);
    putcell(25, 7, hon);
    putcell(5, 30, hon);
    putcell(5, 20, hon);
    putcell(0, 39, go);
    putcell(39, 0, ren);
    putcell(20, 21, shu);
    putcell(1, 2, kan);
    putcell(2, 1, ji);
    putcell(9, 9, "\xbf\x78");       // the pair 漢's second byte makes with "x"
    putcell(38, 38, "\x81\x40");     // the lowest first byte of a pair
    initkeypos();
    dropstrokeindex();
}
