// Escaping of the log's fields. The writer and the reader must agree byte
// for byte, which is why both live here.
#include "log/logread.h"

static const char hexdigits[] = "0123456789abcdef";

// Overlong forms, surrogates and the C1 controls are not printable text.
std::size_t utf8seq(const unsigned char *s, std::size_t n)
{
    if (n == 0)
        return 0;
    unsigned char c = s[0];
    std::size_t len;
    std::uint32_t cp;
    if (c >= 0x20 && c < 0x7f)
        return 1;
    if (c >= 0xc2 && c <= 0xdf) {
        len = 2;
        cp = c & 0x1fu;
    } else if (c >= 0xe0 && c <= 0xef) {
        len = 3;
        cp = c & 0x0fu;
    } else if (c >= 0xf0 && c <= 0xf4) {
        len = 4;
        cp = c & 0x07u;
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
    if (cp < 0xa0 || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
        (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff)
        return 0;
    return len;
}

void logescape(std::string &out, std::string_view s, bool utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t len = utf8seq(p + i, n - i);
        if (len > 1 && !utf8)
            len = 0;
        if (len == 0 || p[i] == '\\') {
            out += '\\';
            out += 'x';
            out += hexdigits[p[i] >> 4];
            out += hexdigits[p[i] & 15];
            i++;
        } else {
            out.append(s.data() + i, len);
            i += len;
        }
    }
}

static int hexvalue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain runs are copied whole: a log of a million records spends most of
// its reading time here.
bool logunescape(std::string &out, std::string_view field)
{
    const char *p = field.data(), *end = p + field.size();
    while (p < end) {
        const char *run = p;
        while (p < end) {
            auto c = static_cast<unsigned char>(*p);
            if (c < 0x20 || c == 0x7f || c == '\\')
                break;
            p++;
        }
        out.append(run, static_cast<std::size_t>(p - run));
        if (p == end)
            break;
        if (*p != '\\' || end - p < 4 || p[1] != 'x')
            return false;
        int hi = hexvalue(p[2]), lo = hexvalue(p[3]);
        if (hi < 0 || lo < 0)
            return false;
        out += static_cast<char>(hi << 4 | lo);
        p += 4;
    }
    return true;
}
