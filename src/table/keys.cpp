// The key layouts, the one in use and the keypos map: how the 40 keys are
// named and numbered, and which hand, row and finger column each one is.
// A layout is a row of keylayouts; the program's main picks its row by
// name before anything asks for a key.
#include "table/table.h"

#include <cstring>

// Every row names the same physical keys, digit row first, then the upper,
// home and lower letter rows. The first row is the one in use until a
// program names another.
const keylayoutrow keylayouts[] = {
    {"qwerty", "1234567890qwertyuiopasdfghjkl;zxcvbnm,./", "varku"},
    {"dvorak", "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz", "varku-dvorak"},
};
const std::size_t nkeylayouts = sizeof keylayouts / sizeof keylayouts[0];

const keylayoutrow *layoutinuse = &keylayouts[0];
const char *keylayout = keylayouts[0].keys;

static std::array<unsigned char, 128> keypos;

const keylayoutrow *findlayout(std::string_view name)
{
    for (const keylayoutrow &r : keylayouts)
        if (name == r.name)
            return &r;
    return nullptr;
}

void uselayout(const keylayoutrow &row)
{
    layoutinuse = &row;
    keylayout = row.keys;
    initkeypos();
}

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

int handof(int p)
{
    return p % 10 >= 5 ? 1 : 0;
}

void splitkey(unsigned char c, std::int16_t &hand, std::int16_t &row, std::int16_t &finger)
{
    int p = keyof(c);
    if (p == nokey) {
        hand = row = finger = -1;
        return;
    }
    row = static_cast<std::int16_t>(p / 10);
    hand = static_cast<std::int16_t>(handof(p));
    finger = static_cast<std::int16_t>(p % 10 - 5 * hand);
}
