// The key layout of this build and the keypos map: how the 40 keys are
// named and numbered, and which hand, row and finger column each one is.
#include "table/table.h"

// Both strings name the same physical keys, digit row first, then the
// upper, home and lower letter rows.
#ifdef VARKU_DVORAK
const char keylayout[nkeys + 1] = "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz";
#else
const char keylayout[nkeys + 1] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
#endif

static std::array<unsigned char, 128> keypos;

void initkeypos()
{
    keypos.fill(nokey);
    for (int p = 0; p < nkeys; p++)
        keypos[static_cast<unsigned char>(keylayout[p])] = static_cast<unsigned char>(p);
}

// Bytes of 0x80 and above have no entry: they are never keys. NUL is not
// in the layout, so its entry says so.
int keyof(unsigned char c)
{
    return c < keypos.size() ? keypos[c] : nokey;
}

void splitkey(unsigned char c, std::int16_t &hand, std::int16_t &row, std::int16_t &finger)
{
    int p = keyof(c);
    if (p == nokey) {
        hand = row = finger = -1;
        return;
    }
    row = static_cast<std::int16_t>(p / 10);
    hand = static_cast<std::int16_t>(p % 10 >= 5 ? 1 : 0);
    finger = static_cast<std::int16_t>(p % 10 - 5 * hand);
}
