// What the companion programs (varku-stats, varku-next) say alike: the
// calendar arithmetic of their day numbers, figures in tenths, formatted
// texts, and the way out on failure. The trainer itself uses none of it.
#include "base/base.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The proleptic Gregorian calendar counted in eras of 400 years, which
// repeat exactly; the year is taken to begin in March, so that the leap
// day ends it.
std::int64_t civilday(std::int64_t y, std::int64_t m, std::int64_t d)
{
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t yoe = y - era * 400;
    std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::int64_t civilymd(std::int64_t day)
{
    std::int64_t z = day + 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    std::int64_t mp = (5 * doy + 2) / 153;
    std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    std::int64_t y = yoe + era * 400 + (m <= 2);
    return y * 10000 + m * 100 + d;
}

std::string tenthstext(std::int64_t tenths)
{
    if (tenths < 0)
        return "-";
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string say(const char *format, ...)
{
    va_list ap, again;
    va_start(ap, format);
    va_copy(again, ap);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(out.data(), out.size() + 1, format, again);
    va_end(again);
    return out;
}

void asciiescape(std::string &out, std::string_view s)
{
    static const char hexdigits[] = "0123456789abcdef";
    for (char ch : s) {
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += ch;
        } else {
            out += '\\';
            out += 'x';
            out += hexdigits[c >> 4];
            out += hexdigits[c & 15];
        }
    }
}

// What was written before goes out first, so that the message comes last
// on a terminal that shows both streams.
void fail(const char *prefix, const char *what, std::string_view name, int err)
{
    std::string msg = prefix;
    msg += what;
    asciiescape(msg, name);
    if (err != 0) {
        msg += ": ";
        msg += std::strerror(err);
    }
    msg += '\n';
    std::fflush(stdout);
    std::fputs(msg.c_str(), stderr);
    std::exit(1);
}
