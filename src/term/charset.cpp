// The output charset (charset.h): the choice of the codeset from the
// locale, and the conversion through the tables that tools/mkcharset
// writes at build time from the system's iconv. The locale is taken from
// the variables' values, since few locales are installed: a name such as
// ja_JP.UTF-8 asks for UTF-8 whether or not the system has that locale.
// Any other locale (C, POSIX, none, a Shift_JIS one) gets the bytes
// unchanged, so that LC_ALL=C output stays byte for byte what the program
// wrote.
#include "term/charset.h"
#include "term/charsettab.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

// The tables of the codeset being converted to; none: unchanged.
static const charsetbyte *bytes;
static bool toeuc;
// A lead byte that ended the last chunk waits here for its trail byte.
static int pending = -1;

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

const char *envcodeset()
{
    return outcodeset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
}

void charsetopen(const char *codeset)
{
    bytes = nullptr;
    pending = -1;
    toeuc = codeset != nullptr && std::strcmp(codeset, "EUC-JP") == 0;
    if (toeuc)
        bytes = sjisbyteeuc;
    else if (codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0)
        bytes = sjisbyteutf8;
}

static bool intrailrange(unsigned char c)
{
    return c >= charsetfirsttrail && c < charsetfirsttrail + charsettrails;
}

static bool trailbyte(unsigned char c)
{
    return intrailrange(c) && c != 0x7f;
}

// The UTF-8 of a pair, none where its first byte is 0.
static const unsigned char *utf8pair(unsigned char lead, unsigned char trail)
{
    static const unsigned char none[3] = {0, 0, 0};
    if (!intrailrange(trail))
        return none;
    return sjispairutf8[charsetleadindex(lead)][trail - charsetfirsttrail];
}

static std::uint16_t eucpair(unsigned char lead, unsigned char trail)
{
    return intrailrange(trail) ? sjispaireuc[charsetleadindex(lead)][trail - charsetfirsttrail] : 0;
}

static bool puteuc(std::uint16_t v, std::string &out)
{
    if (v == 0)
        return false;
    if (v < 0x8000)
        out += '\x8f';
    out += static_cast<char>(v >> 8 | 0x80);
    out += static_cast<char>(v & 0xff);
    return true;
}

static bool pututf8(const unsigned char *u, std::string &out)
{
    if (u[0] == 0)
        return false;
    out.append(reinterpret_cast<const char *>(u), charsetutf8len(u[0]));
    return true;
}

// A lead byte and the byte after it: the character, or "??" for a pair
// that is none (the columns of a character that the target lacks), or "?"
// for the lead byte alone when the next byte cannot trail it, which then
// goes on as a byte of its own. Returns the bytes taken.
static std::size_t putpair(unsigned char lead, unsigned char next, std::string &out)
{
    if (toeuc ? puteuc(eucpair(lead, next), out) : pututf8(utf8pair(lead, next), out))
        return 2;
    std::size_t skip = trailbyte(next) ? 2 : 1;
    out.append(skip, '?');
    return skip;
}

void charsetconv(const char *s, std::size_t n, std::string &out)
{
    if (bytes == nullptr) {
        out.append(s, n);
        return;
    }
    const auto *u = reinterpret_cast<const unsigned char *>(s);
    std::size_t i = 0;
    if (pending >= 0 && n > 0) {
        i = putpair(static_cast<unsigned char>(pending), u[0], out) - 1;
        pending = -1;
    }
    while (i < n) {
        // Plain ASCII is most of the output, and the same in both targets.
        std::size_t run = i;
        while (run < n && u[run] < 0x80 && bytes[u[run]].n == 1 && bytes[u[run]].b[0] == u[run])
            run++;
        out.append(s + i, run - i);
        i = run;
        if (i == n)
            break;
        const charsetbyte &b = bytes[u[i]];
        if (b.n != charsetlead) {
            if (b.n == 0)
                out += '?';
            else
                out.append(reinterpret_cast<const char *>(b.b), b.n);
            i++;
        } else if (i + 1 == n) {
            pending = u[i];
            i++;
        } else {
            i += putpair(u[i], u[i + 1], out);
        }
    }
}

void charsetflush(std::string &out)
{
    if (pending >= 0)
        out += '?';
    pending = -1;
}

std::size_t sjisutf8(unsigned char first, unsigned char second, char out[3])
{
    const charsetbyte &b = sjisbyteutf8[first];
    const unsigned char *u = b.b;
    std::size_t n = b.n;
    if (b.n == charsetlead) {
        u = utf8pair(first, second);
        n = u[0] == 0 ? 0 : charsetutf8len(u[0]);
    } else if (second != 0) {
        return 0;
    }
    for (std::size_t i = 0; i < n; i++)
        out[i] = static_cast<char>(u[i]);
    return n;
}

std::uint16_t cellcharof(std::uint32_t cp, bool euc)
{
    const charsetcell *tab = euc ? celleucms : cellcp932;
    std::size_t lo = 0, hi = euc ? celleucmssize : cellcp932size;
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (tab[mid].cp < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < (euc ? celleucmssize : cellcp932size) && tab[lo].cp == cp ? tab[lo].code : 0;
}
