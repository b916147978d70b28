// Writes the program's conversion tables, asked of the system's iconv at
// build time, so that the program converts exactly as iconv does without
// opening it at run time:
//
//   mkcharset > charsettab.cpp
//
// From Shift_JIS (iconv's CP932, the vendor characters included) to UTF-8
// and to EUC-JP: what each byte alone becomes, and what each lead byte
// with each trail byte becomes. Back from a code point to the two-byte
// character of a stroke table's cell, in CP932 and in EUC-JP-MS.
//
// Everything this file assumes of iconv's answers (which bytes lead, the
// widths of the results) is checked, and the build stops when a system's
// iconv answers otherwise, rather than writing a table that differs.
#include "term/charsettab.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <string>
#include <vector>

[[noreturn]] static void die(const char *what)
{
    std::fprintf(stderr, "mkcharset: %s\n", what);
    std::exit(1);
}

static iconv_t open(const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "mkcharset: iconv has no conversion from %s to %s\n", from, to);
        std::exit(1);
    }
    return cd;
}

enum outcome { converted, noconversion, cutshort };

// One whole conversion of in, from a reset state.
static outcome convert(iconv_t cd, const std::string &in, std::string &out)
{
    char buf[32];
    char *ip = const_cast<char *>(in.data()), *op = buf;
    std::size_t il = in.size(), ol = sizeof buf;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    out.assign(buf, sizeof buf - ol);
    if (r == static_cast<std::size_t>(-1))
        return errno == EINVAL ? cutshort : noconversion;
    return il == 0 ? converted : noconversion;
}

static bool leadbyte(int c)
{
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

// EUC-JP in 16 bits: two bytes as they are (the first 0x8e or 0xa1 and
// up), three (0x8f and two bytes of 0xa1 and up) as their last two with
// the top bit of the first cleared.
static std::uint16_t euc16(const std::string &s)
{
    auto u = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(s[i])); };
    if (s.size() == 2 && (u(0) == 0x8e || u(0) >= 0xa1))
        return static_cast<std::uint16_t>(u(0) << 8 | u(1));
    if (s.size() == 3 && u(0) == 0x8f && u(1) >= 0xa1 && u(2) >= 0xa1)
        return static_cast<std::uint16_t>((u(1) & 0x7f) << 8 | u(2));
    die("a two-byte character of CP932 has an EUC-JP form of another shape");
}

static void bytetable(const char *name, iconv_t cd)
{
    std::printf("const charsetbyte %s[256] = {\n", name);
    for (int b = 0; b < 256; b++) {
        std::string out;
        outcome o = convert(cd, std::string(1, static_cast<char>(b)), out);
        if ((o == cutshort) != leadbyte(b))
            die("iconv's lead bytes of CP932 are not the usual ones");
        if (o == converted && (out.empty() || out.size() > 3))
            die("a byte of CP932 converts to more than three bytes");
        int n = o == converted ? static_cast<int>(out.size()) : o == cutshort ? charsetlead : 0;
        std::printf("    {%d, {", n);
        for (std::size_t i = 0; i < 3; i++)
            std::printf("%s0x%02x", i ? ", " : "", i < out.size() && o == converted ? static_cast<unsigned char>(out[i]) : 0);
        std::printf("}},\n");
    }
    std::printf("};\n\n");
}

// Pairs: a lead byte with each trail byte; nothing where iconv converts
// none.
static void pairtable(const char *name, iconv_t cd, bool euc)
{
    if (euc)
        std::printf("const std::uint16_t %s[%d][%d] = {\n", name, charsetleads, charsettrails);
    else
        std::printf("const unsigned char %s[%d][%d][3] = {\n", name, charsetleads, charsettrails);
    for (int lead = 0; lead < 256; lead++) {
        if (!leadbyte(lead))
            continue;
        std::printf("    {");
        for (int t = 0; t < 256; t++) {
            std::string out;
            outcome o = convert(cd, std::string{static_cast<char>(lead), static_cast<char>(t)}, out);
            bool trail = t >= charsetfirsttrail && t < charsetfirsttrail + charsettrails;
            if (o == cutshort || (o == converted && !trail))
                die("iconv pairs a CP932 lead byte in an unexpected way");
            if (!trail)
                continue;
            const char *sep = t == charsetfirsttrail ? "" : (t - charsetfirsttrail) % 8 == 0 ? ",\n     " : ", ";
            if (euc) {
                std::printf("%s%u", sep, o == converted ? euc16(out) : 0u);
                continue;
            }
            if (o == converted && (out.empty() || out[0] == '\0' ||
                                   out.size() != charsetutf8len(static_cast<unsigned char>(out[0]))))
                die("a CP932 pair converts to UTF-8 of another shape");
            std::printf("%s{", sep);
            for (std::size_t i = 0; i < 3; i++)
                std::printf("%s0x%02x", i ? ", " : "",
                            o == converted && i < out.size() ? static_cast<unsigned char>(out[i]) : 0u);
            std::printf("}");
        }
        std::printf("},\n");
    }
    std::printf("};\n\n");
}

static bool cellpair(const std::string &s, bool euc)
{
    if (s.size() != 2)
        return false;
    auto b1 = static_cast<unsigned char>(s[0]), b2 = static_cast<unsigned char>(s[1]);
    if (euc)
        return b1 >= 0xa1 && b1 <= 0xfe && b2 >= 0xa1 && b2 <= 0xfe;
    return leadbyte(b1) && b2 >= 0x40 && b2 != 0x7f;
}

// The code points that become one two-byte cell character, in order, and
// their characters. iconv maps none beyond the 16-bit range to one; that
// too is checked.
static void reversetable(const char *name, const char *to, bool euc)
{
    iconv_t cd = open(to, "UTF-32BE");
    std::vector<std::pair<std::uint32_t, std::uint16_t>> rows;
    for (std::uint32_t cp = 0x80; cp <= 0x10ffff; cp++) {
        if (cp >= 0xd800 && cp <= 0xdfff)
            continue;
        std::string in;
        for (int shift = 24; shift >= 0; shift -= 8)
            in += static_cast<char>(cp >> shift & 0xff);
        std::string out;
        if (convert(cd, in, out) != converted || !cellpair(out, euc))
            continue;
        if (cp >= 0x10000)
            die("a code point beyond 16 bits converts to a cell character");
        auto code = static_cast<std::uint16_t>(static_cast<unsigned char>(out[0]) << 8 | static_cast<unsigned char>(out[1]));
        rows.push_back({cp, code});
    }
    iconv_close(cd);
    std::printf("const std::size_t %ssize = %zu;\n", name, rows.size());
    std::printf("const charsetcell %s[%zu] = {\n", name, rows.size());
    for (std::size_t i = 0; i < rows.size(); i++)
        std::printf("%s{0x%04x, 0x%04x},%s", i % 6 == 0 ? "    " : "", rows[i].first, rows[i].second,
                    i % 6 == 5 || i + 1 == rows.size() ? "\n" : " ");
    std::printf("};\n\n");
}

int main()
{
    std::printf("// Written by tools/mkcharset from this system's iconv; not to be edited.\n"
                "#include \"term/charsettab.h\"\n\n");
    iconv_t toutf8 = open("UTF-8", "CP932"), toeuc = open("EUC-JP", "CP932");
    bytetable("sjisbyteutf8", toutf8);
    bytetable("sjisbyteeuc", toeuc);
    pairtable("sjispairutf8", toutf8, false);
    pairtable("sjispaireuc", toeuc, true);
    iconv_close(toutf8);
    iconv_close(toeuc);
    reversetable("cellcp932", "CP932", false);
    reversetable("celleucms", "EUC-JP-MS", true);
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        die("cannot write the table");
    return 0;
}
