// The built-in conversion against the system's iconv, cell by cell, both
// ways: every byte and every lead byte with every byte after it, to UTF-8
// and to EUC-JP, and every code point back to a cell's character.
#include "term/charset.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <string>

namespace {

bool leadbyte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

bool trailbyte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfc);
}

// What the output went through before the table: iconv from CP932, a byte
// that does not convert shown as "?", a pair as "??", a lead byte left at
// the end as "?".
std::string byiconv(iconv_t cd, const std::string &in)
{
    std::string out;
    char *src = const_cast<char *>(in.data());
    std::size_t n = in.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    while (n > 0) {
        char buf[64];
        char *dst = buf;
        std::size_t room = sizeof buf;
        std::size_t r = iconv(cd, &src, &n, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        if (r != static_cast<std::size_t>(-1) || errno == E2BIG)
            continue;
        if (errno == EINVAL) {
            out.append(n, '?');
            break;
        }
        auto c = static_cast<unsigned char>(src[0]);
        std::size_t skip = n >= 2 && leadbyte(c) && trailbyte(static_cast<unsigned char>(src[1])) ? 2 : 1;
        out.append(skip, '?');
        src += skip;
        n -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string bytable(const char *codeset, const std::string &in)
{
    charsetopen(codeset);
    std::string out;
    charsetconv(in.data(), in.size(), out);
    charsetflush(out);
    charsetopen(nullptr);
    return out;
}

std::string hex(const std::string &s)
{
    std::string h;
    for (unsigned char c : s) {
        char b[4];
        std::snprintf(b, sizeof b, "%02x ", c);
        h += b;
    }
    return h;
}

} // namespace

TEST(charsettable, everybyteandpairasiconv)
{
    for (const char *codeset : {"UTF-8", "EUC-JP"}) {
        iconv_t cd = iconv_open(codeset, "CP932");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codeset;
        int differ = 0;
        for (int a = 0; a < 256 && differ < 10; a++) {
            std::string one(1, static_cast<char>(a));
            std::vector<std::string> inputs = {one, "x" + one + "y"};
            if (leadbyte(static_cast<unsigned char>(a)))
                for (int b = 0; b < 256; b++)
                    inputs.push_back(one + static_cast<char>(b) + "z");
            for (const std::string &in : inputs) {
                std::string want = byiconv(cd, in), got = bytable(codeset, in);
                if (want != got && ++differ <= 10)
                    ADD_FAILURE() << codeset << ": " << hex(in) << "gives " << hex(got) << "where iconv gives "
                                  << hex(want);
            }
        }
        iconv_close(cd);
    }
}

// A character cut between two writes converts as it would whole.
TEST(charsettable, pairacrosswrites)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int a : {0x81, 0x88, 0x9f, 0xe0, 0xea, 0xfc})
        for (int b = 0; b < 256; b++) {
            std::string l(1, static_cast<char>(a)), t(1, static_cast<char>(b));
            charsetopen("UTF-8");
            std::string out;
            charsetconv(l.data(), 1, out);
            charsetconv(t.data(), 1, out);
            charsetflush(out);
            charsetopen(nullptr);
            EXPECT_EQ(hex(out), hex(byiconv(cd, l + t))) << hex(l + t);
        }
    iconv_close(cd);
}

// One character in UTF-8, for the log and the course, as iconv gives it.
TEST(charsettable, onecharacterasiconv)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    for (int a = 0; a < 256; a++)
        for (int b = 0; b < (leadbyte(static_cast<unsigned char>(a)) ? 256 : 1); b++) {
            char in[2] = {static_cast<char>(a), static_cast<char>(b)};
            char out[8];
            char *ip = in, *op = out;
            std::size_t il = b != 0 ? 2 : 1, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            std::string want;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0)
                want.assign(out, sizeof out - ol);
            char got[3];
            std::size_t n = sjisutf8(static_cast<unsigned char>(a), static_cast<unsigned char>(b), got);
            ASSERT_EQ(hex(std::string(got, n)), hex(want)) << a << " " << b;
        }
    iconv_close(cd);
}

// Back from every code point to a cell's two-byte character, in CP932 and
// in EUC-JP-MS; what becomes anything else there is no cell character.
TEST(charsettable, everycodepointbackasiconv)
{
    for (bool euc : {false, true}) {
        iconv_t cd = iconv_open(euc ? "EUC-JP-MS" : "CP932", "UTF-32BE");
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
        int differ = 0;
        for (std::uint32_t cp = 0; cp <= 0x10ffff && differ < 10; cp++) {
            if (cp >= 0xd800 && cp <= 0xdfff)
                continue;
            char in[4] = {static_cast<char>(cp >> 24), static_cast<char>(cp >> 16), static_cast<char>(cp >> 8),
                          static_cast<char>(cp)};
            unsigned char out[8];
            char *ip = in, *op = reinterpret_cast<char *>(out);
            std::size_t il = 4, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            std::uint16_t want = 0;
            if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1) && il == 0 && ol == sizeof out - 2) {
                bool cell = euc ? out[0] >= 0xa1 && out[0] <= 0xfe && out[1] >= 0xa1 && out[1] <= 0xfe
                                : leadbyte(out[0]) && out[1] >= 0x40 && out[1] != 0x7f;
                if (cell)
                    want = static_cast<std::uint16_t>(out[0] << 8 | out[1]);
            }
            std::uint16_t got = cellcharof(cp, euc);
            if (got != want && ++differ <= 10)
                ADD_FAILURE() << (euc ? "EUC-JP-MS" : "CP932") << " U+" << std::hex << cp << ": " << got
                              << " where iconv gives " << want;
        }
        iconv_close(cd);
    }
}
