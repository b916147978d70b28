// The one UTF-8 decoder of the program, for every layer that reads UTF-8
// (lessons, the log, the readers). It lives in a header because the log
// readers call it once for each character of a large log.
#pragma once

#include <cstddef>
#include <cstdint>

// The length of the UTF-8 sequence at s[0..n) and its code point, or 0
// for bytes that are no character: a stray continuation byte, an overlong
// form, a surrogate, a code point past U+10FFFF, or a sequence cut short
// by n.
inline std::size_t utf8decode(const unsigned char *s, std::size_t n, std::uint32_t &cp)
{
    if (n == 0)
        return 0;
    unsigned char c = s[0];
    std::size_t len;
    std::uint32_t least;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    // Kana and kanji: three bytes led by E1..EC or EE..EF, which can be
    // neither overlong nor a surrogate, so the continuation bytes are all
    // there is to check.
    if (c >= 0xe1 && c <= 0xef && c != 0xed && n >= 3 && (s[1] & 0xc0) == 0x80 && (s[2] & 0xc0) == 0x80) {
        cp = (c & 0x0fu) << 12 | (s[1] & 0x3fu) << 6 | (s[2] & 0x3fu);
        return 3;
    }
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
        least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    std::uint32_t v = c & (0x7fu >> len);
    for (std::size_t i = 1; i < len; i++) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
        v = v << 6 | (s[i] & 0x3fu);
    }
    if (v < least || (v >= 0xd800 && v <= 0xdfff) || v > 0x10ffff)
        return 0;
    cp = v;
    return len;
}
