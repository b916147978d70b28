/*
 * Range-checks an EUC-JP pair, then computes its Shift_JIS bytes without a table.
 */
#include "base/base.h"

static bool eucbyte(unsigned char b)
{
    return b >= 0xA1 && b <= 0xFE;
}

bool euctosjis(unsigned char b1, unsigned char b2, unsigned char out[2])
{
    if (!eucbyte(b1) || !eucbyte(b2))
        return false;
    int j1 = b1 - 0x80;
    int j2 = b2 - 0x80;
    // Lead 0x9F (j1 0x5E) is followed by 0xE0 (j1 0x5F), skipping the half-width katakana bytes.
    int s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
    int s2 = j2 + (j1 & 1 ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
    out[0] = static_cast<unsigned char>(s1);
    out[1] = static_cast<unsigned char>(s2);
    return true;
}
