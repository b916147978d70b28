// The UTF-8 decoder: what it takes as one character, and every form it
// must refuse, at each boundary of the encoding.
#include "base/utf8.h"

#include <gtest/gtest.h>
#include <string>

// Checks utf8decode on a table of byte strings, each with the length and code point it must give,
// and then on prefixes of one three-byte character. Both tests pass the byte count explicitly, and
// a result of 0 means the bytes were refused.
struct utf8row {
    const char *what;
    // A std::string keeps its own size, so the NUL row is passed as one byte and the last row as
    // none.
    std::string bytes;
    std::size_t len;      // 0: no character
    std::uint32_t cp;
};

TEST(utf8, decodesorrefuses)
{
    // The rows sit in pairs around each limit: E0 A0 80 gives 0x20 << 6 = 0x800, while E0 9F BF
    // would give 0x7FF, which fits in two bytes and is refused.
    const utf8row rows[] = {
        {"NUL", std::string(1, '\0'), 1, 0},
        {"ASCII", "A", 1, 0x41},
        {"DEL", "\x7f", 1, 0x7f},
        {"smallest two-byte", "\xc2\x80", 2, 0x80},
        {"largest two-byte", "\xdf\xbf", 2, 0x7ff},
        {"smallest three-byte", "\xe0\xa0\x80", 3, 0x800},
        {"kanji", "\xe6\xbc\xa2", 3, 0x6f22},
        {"last before the surrogates", "\xed\x9f\xbf", 3, 0xd7ff},
        {"first after the surrogates", "\xee\x80\x80", 3, 0xe000},
        {"largest three-byte", "\xef\xbf\xbf", 3, 0xffff},
        {"smallest four-byte", "\xf0\x90\x80\x80", 4, 0x10000},
        {"largest code point", "\xf4\x8f\xbf\xbf", 4, 0x10ffff},
        {"only the first character counts", "\xe6\xbc\xa2" "A", 3, 0x6f22},
        {"overlong NUL", "\xc0\x80", 0, 0},
        {"overlong two-byte", "\xc1\xbf", 0, 0},
        {"overlong three-byte", "\xe0\x9f\xbf", 0, 0},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", 0, 0},
        {"first surrogate", "\xed\xa0\x80", 0, 0},
        {"last surrogate", "\xed\xbf\xbf", 0, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", 0, 0},
        {"lead byte past F4", "\xf5\x80\x80\x80", 0, 0},
        {"FF", "\xff", 0, 0},
        {"stray continuation byte", "\x80", 0, 0},
        {"continuation byte missing", "\xe6\x41\xa2", 0, 0},
        {"last continuation byte not one", "\xf0\x90\x80\x41", 0, 0},
        {"cut short", "\xe6\xbc", 0, 0},
        {"lead byte alone", "\xc2", 0, 0},
        {"nothing", "", 0, 0},
    };
    for (const utf8row &r : rows) {
        // No row expects this value, so a decoder that returns the right length without storing cp
        // fails, even on the NUL row, where a zero start would hide it.
        std::uint32_t cp = 0xdeadbeef;
        std::size_t len = utf8decode(reinterpret_cast<const unsigned char *>(r.bytes.data()), r.bytes.size(), cp);
        EXPECT_EQ(len, r.len) << r.what;
        if (r.len != 0) {
            EXPECT_EQ(cp, r.cp) << r.what;
        }
    }
}

// The length given bounds the read: a character that the bytes after the
// bound would complete is cut short.
TEST(utf8, readsnopasttheend)
{
    const std::string s = "\xe6\xbc\xa2";
    std::uint32_t cp;
    // Stops at n = 2, since all three bytes would make a whole character.
    for (std::size_t n = 0; n < s.size(); n++)
        EXPECT_EQ(utf8decode(reinterpret_cast<const unsigned char *>(s.data()), n, cp), 0u) << n;
}
