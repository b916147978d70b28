// The characters that type key positions 0..39, as a converted line and
// an answer hold them.
#pragma once

#include "table/table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// In a layout given as its 40 characters: for the tests that run the
// program apart and know which build they run.
inline std::string keysin(const char *layout, std::initializer_list<int> positions)
{
    std::string s;
    for (int p : positions)
        s += layout[p];
    return s;
}

// In the layout of the build under test.
inline std::string keys(std::initializer_list<int> positions)
{
    return keysin(keylayout, positions);
}

inline std::string keys(int first, int second)
{
    return keys({first, second});
}

// Shows the two bytes of sjis for the key pair at positions first, second
// (showtab: what the marked answer and the practice log write for it).
inline void setcell(int first, int second, const std::string &sjis)
{
    showtab[first][second][0] = static_cast<unsigned char>(sjis[0]);
    showtab[first][second][1] = static_cast<unsigned char>(sjis.size() > 1 ? sjis[1] : '\0');
}

// Runs a test body once on every key layout, the layout's name in every
// failure, and leaves the first layout in use afterwards.
template <typename F> void eachlayout(F body)
{
    for (std::size_t i = 0; i < nkeylayouts; i++) {
        SCOPED_TRACE(keylayouts[i].name);
        uselayout(keylayouts[i]);
        body();
    }
    uselayout(keylayouts[0]);
}
