// Escaping of the log's fields. The writer and the reader must agree byte
// for byte, which is why both live here.
#include "log/logread.h"
#include "base/base.h"
#include "base/utf8.h"

static const char hexdigits[] = "0123456789abcdef";

// Printable text only: neither the C0 and C1 controls nor DEL.
std::size_t utf8seq(const unsigned char *s, std::size_t n)
{
    if (n > 0 && s[0] >= 0x20 && s[0] < 0x7f)
        return 1;
    std::uint32_t cp;
    std::size_t len = utf8decode(s, n, cp);
    return len >= 2 && cp >= 0xa0 ? len : 0;
}

void logescape(std::string &out, std::string_view s, bool utf8)
{
    if (!utf8) {
        asciiescape(out, s);
        return;
    }
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t len = utf8seq(p + i, n - i);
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
