// The conversion tables that tools/mkcharset writes at build time from the
// system's iconv, for charset.cpp alone (and the generator and the tests
// that hold them against iconv). Shift_JIS here is iconv's CP932.
#pragma once

#include <cstddef>
#include <cstdint>

// One byte alone: n bytes of b, none (n 0: no character), or a lead byte
// whose character needs the next byte.
struct charsetbyte {
    unsigned char n;
    unsigned char b[3];
};
constexpr unsigned char charsetlead = 0xff;

// Lead bytes 0x81..0x9f and 0xe0..0xfc, each with the trail bytes
// 0x40..0xfc; no other byte follows a lead byte in a character.
constexpr int charsetleads = 60;
constexpr int charsetfirsttrail = 0x40;
constexpr int charsettrails = 0xfd - charsetfirsttrail;

constexpr int charsetleadindex(unsigned char lead)
{
    return lead <= 0x9f ? lead - 0x81 : lead - 0xe0 + (0x9f - 0x81 + 1);
}

extern const charsetbyte sjisbyteutf8[256];
extern const charsetbyte sjisbyteeuc[256];
// A pair to UTF-8 holds its bytes, as many as the first of them says
// (none, a first byte 0, where the pair is no character); to EUC-JP, the
// two bytes as they are, or for the three-byte form 0x8f b1 b2 the value
// of b1 b2 with the top bit of b1 cleared, 0 where the pair is none.
extern const unsigned char sjispairutf8[charsetleads][charsettrails][3];
extern const std::uint16_t sjispaireuc[charsetleads][charsettrails];

// The length of the UTF-8 sequence that begins with c, of at most three.
constexpr std::size_t charsetutf8len(unsigned char c)
{
    return c < 0x80 ? 1 : c < 0xe0 ? 2 : 3;
}

// Code points in increasing order with the two-byte character of a table's
// cell that iconv gives them, in CP932 and in EUC-JP-MS.
struct charsetcell {
    std::uint16_t cp;
    std::uint16_t code;
};
extern const std::size_t cellcp932size;
extern const charsetcell cellcp932[];
extern const std::size_t celleucmssize;
extern const charsetcell celleucms[];
