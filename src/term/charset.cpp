// The output charset: the program's text is Shift_JIS, and a terminal
// whose locale names UTF-8 or EUC-JP gets it converted. Any other locale
// (C, POSIX, none, a Shift_JIS one) gets the bytes unchanged, so that
// LC_ALL=C output stays byte for byte what the program wrote.
// The source is read as CP932, so the vendor characters common in Japanese
// text files convert too. The console converts through it, and varku-stats
// asks it for the charset of its own output. The locale is taken from the
// variables' values, since few locales are installed.
#include "term/console.h"
#include "term/sys.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <string>

static iconv_t conv = noconverter;
// A lead byte that ended the last chunk waits here for its trail byte.
static std::string pending;

static bool convopen()
{
    return conv != noconverter;
}

// The codeset of a locale name such as "ja_JP.UTF-8@euro", lower-cased and
// without '-' or '_', so "UTF-8", "utf8" and "Utf-8" all read "utf8".
static std::string codesetof(const char *locale)
{
    std::string cs;
    const char *dot = std::strchr(locale, '.');
    if (dot == nullptr)
        return cs;
    for (const char *p = dot + 1; *p != '\0' && *p != '@'; p++)
        if (*p != '-' && *p != '_')
            cs.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
    return cs;
}

const char *outcodeset(const char *lcall, const char *lctype, const char *lang)
{
    const char *locale = nullptr;
    for (const char *v : {lcall, lctype, lang})
        if (v != nullptr && *v != '\0') {
            locale = v;
            break;
        }
    if (locale == nullptr)
        return nullptr;
    std::string cs = codesetof(locale);
    if (cs == "utf8")
        return "UTF-8";
    if (cs == "eucjp" || cs == "ujis")
        return "EUC-JP";
    return nullptr;
}

void charsetopen(const char *codeset)
{
    if (convopen())
        iconv_close(conv);
    conv = noconverter;
    pending.clear();
    if (codeset != nullptr)
        conv = openconverter(codeset, "CP932");
}

static bool leadbyte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
}

static bool trailbyte(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7e) || (c >= 0x80 && c <= 0xfc);
}

// Converts in[0..n) onto out. Returns the number of bytes left over at the
// end: a lead byte whose trail byte has not come yet.
static std::size_t convert(const char *in, std::size_t n, std::string &out)
{
    std::array<char, 1024> buf;
    char *src = const_cast<char *>(in);
    while (n > 0) {
        char *dst = buf.data();
        std::size_t room = buf.size();
        std::size_t r = iconv(conv, &src, &n, &dst, &room);
        out.append(buf.data(), static_cast<std::size_t>(dst - buf.data()));
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        if (errno == EINVAL)
            return n;
        // A byte that does not convert shows as "?". A whole two-byte
        // character that the target lacks shows as "??", so that the
        // columns after it stay where the program put them.
        unsigned char c = static_cast<unsigned char>(src[0]);
        std::size_t skip = n >= 2 && leadbyte(c) && trailbyte(static_cast<unsigned char>(src[1])) ? 2 : 1;
        out.append(skip, '?');
        src += skip;
        n -= skip;
        iconv(conv, nullptr, nullptr, nullptr, nullptr);
    }
    return 0;
}

void charsetconv(const char *s, std::size_t n, std::string &out)
{
    if (!convopen()) {
        out.append(s, n);
        return;
    }
    // A lead byte held from the last chunk goes in front of this one.
    std::string joined;
    if (!pending.empty()) {
        joined.swap(pending);
        joined.append(s, n);
        s = joined.data();
        n = joined.size();
    }
    std::size_t left = convert(s, n, out);
    pending.assign(s + n - left, left);
}

void charsetflush(std::string &out)
{
    if (!pending.empty())
        out.append(pending.size(), '?');
    pending.clear();
}

// The length of the UTF-8 sequence at s[0..n) and its code point, or 0
// for bytes that are no character. A sequence cut short by n gives 0.
std::size_t utf8decode(const unsigned char *s, std::size_t n, std::uint32_t &cp)
{
    if (n == 0)
        return 0;
    unsigned char c = s[0];
    std::size_t len;
    std::uint32_t least;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
        cp = c & 0x1fu;
        least = 0x80;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        cp = c & 0x0fu;
        least = 0x800;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        cp = c & 0x07u;
        least = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (std::size_t i = 1; i < len; i++) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (s[i] & 0x3fu);
    }
    if (cp < least || (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    return len;
}
