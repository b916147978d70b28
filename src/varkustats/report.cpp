// The text reports of varku-stats: progress by day with a bar chart, the
// weakest characters, and the conversion to the terminal's charset.
#include "varkustats/varkustats.h"
#include "varkustats/statsmsg.h"
#include "base/base.h"
#include "term/sys.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iconv.h>

// The figures and the two blanks after them take 55 columns, so a bar of
// 24 keeps the widest row at 79: an 80-column terminal shows it whole.
constexpr int barwidth = 24;

static std::string dayname(std::int32_t day)
{
    char s[16];
    std::snprintf(s, sizeof s, msgdaydate, day / 10000, day / 100 % 100, day % 100);
    return s;
}

// Keystrokes per minute in tenths, from the answers' millisecond times.
static std::int64_t kpmtenths(const daystat &d)
{
    return d.millis > 0 ? d.keys * 600000 / d.millis : -1;
}

static std::int64_t errortenths(const daystat &d)
{
    return d.keys > 0 ? d.errors * 1000 / d.keys : -1;
}

static void dayrow(std::string &out, const std::string &name, const daystat &d, int bar)
{
    char row[160];
    std::snprintf(row, sizeof row, msgdayrow, name.c_str(),
                  static_cast<long long>(d.passes), static_cast<long long>(d.lines),
                  static_cast<long long>(d.keys), tenthstext(kpmtenths(d)).c_str(),
                  tenthstext(errortenths(d)).c_str());
    out += row;
    out.append(static_cast<std::size_t>(bar), '#');
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    out += '\n';
}

std::string daytable(const logstats &st)
{
    std::string out = msgdayhead;
    daystat total;
    std::int64_t best = 0;
    for (const auto &[day, d] : st.days) {
        best = std::max(best, kpmtenths(d));
        total.passes += d.passes;
        total.lines += d.lines;
        total.keys += d.keys;
        total.errors += d.errors;
        total.millis += d.millis;
    }
    for (const auto &[day, d] : st.days) {
        std::int64_t k = kpmtenths(d);
        int bar = best > 0 && k > 0 ? static_cast<int>((k * barwidth + best / 2) / best) : 0;
        dayrow(out, dayname(day), d, std::max(bar, k > 0 ? 1 : 0));
    }
    dayrow(out, msgtotal, total, 0);
    return out;
}

static void addutf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// A control character (C0, DEL or C1) would act on the terminal instead
// of showing: it is written as \xHH, as the log itself writes it.
static void addshown(std::string &out, std::uint32_t cp)
{
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0)) {
        char esc[8];
        std::snprintf(esc, sizeof esc, "\\x%02x", static_cast<unsigned>(cp));
        out += esc;
    } else {
        addutf8(out, cp);
    }
}

// The layout's name comes from the log as bytes: shown escaped as the log
// escapes a field, so that nothing but printable text reaches the screen.
static std::string layoutshown(const std::string &name)
{
    if (name.empty())
        return msgunknownlayout;
    std::string out;
    logescape(out, name);
    return out;
}

// Highest miss rate first; of equal rates the more often drilled, since
// its rate says more. No two characters rank alike: a cell holds each
// character once.
static bool weaker(const charstat &a, const charstat &b)
{
    // miss rates compared as fractions; counts stay far below 2^31
    std::int64_t ma = (a.drilled - a.whole) * b.drilled;
    std::int64_t mb = (b.drilled - b.whole) * a.drilled;
    if (ma != mb)
        return ma > mb;
    if (a.drilled != b.drilled)
        return a.drilled > b.drilled;
    if (a.first != b.first || a.second != b.second)
        return a.first * layoutkeys + a.second < b.first * layoutkeys + b.second;
    // characters of other tables on the same cell, in a fixed order
    return a.code < b.code;
}

// Characters never missed are not weak. A log can hold millions of
// characters, of which only count are shown: they are kept in a heap
// whose top is the least weak of them, so the rest are never sorted.
// The first count characters that keep takes, in the order of before,
// kept in a heap: a log can hold every character of the table.
template <typename keepfn, typename beforefn>
static std::vector<charstat> firstof(const logstats &st, std::size_t count, keepfn keep, beforefn before)
{
    std::vector<charstat> out;
    if (count == 0)
        return out;
    for (const charstat &c : st.chars) {
        if (!keep(c))
            continue;
        if (out.size() < count) {
            out.push_back(c);
            std::push_heap(out.begin(), out.end(), before);
        } else if (before(c, out.front())) {
            std::pop_heap(out.begin(), out.end(), before);
            out.back() = c;
            std::push_heap(out.begin(), out.end(), before);
        }
    }
    std::sort_heap(out.begin(), out.end(), before);
    return out;
}

std::string weakest(const logstats &st, std::size_t count)
{
    std::vector<charstat> weak = firstof(st, count, [](const charstat &c) { return c.whole < c.drilled; }, weaker);
    std::string out = say(msgweakhead, layoutshown(st.layoutname).c_str());
    if (weak.empty())
        return out + msgweaknone;
    out += msgweakcolumns;
    for (const charstat &c : weak) {
        char row[96];
        std::int64_t miss = (c.drilled - c.whole) * 1000 / c.drilled;
        std::snprintf(row, sizeof row, msgweakrow,
                      st.layout[static_cast<std::size_t>(c.first)],
                      st.layout[static_cast<std::size_t>(c.second)],
                      static_cast<long long>(c.drilled), static_cast<long long>(c.whole),
                      tenthstext(miss).c_str());
        out += row;
        addshown(out, c.code);
        out += '\n';
    }
    return out;
}

// The longest median recall first; of equal medians the more often timed,
// whose median says more; then the cell order, as for the weakest.
static bool slower(const charstat &a, const charstat &b)
{
    if (a.recalltenths != b.recalltenths)
        return a.recalltenths > b.recalltenths;
    if (a.timed != b.timed)
        return a.timed > b.timed;
    if (a.first != b.first || a.second != b.second)
        return a.first * layoutkeys + a.second < b.first * layoutkeys + b.second;
    return a.code < b.code;
}

std::string slowest(const logstats &st, std::size_t count)
{
    std::vector<charstat> slow = firstof(
        st, count, [](const charstat &c) { return c.drilled >= slowestleast && c.timed != 0; }, slower);
    std::string out = say(msgslowesthead, layoutshown(st.layoutname).c_str());
    if (slow.empty())
        return out + say(msgslowestnone, static_cast<long long>(slowestleast));
    out += msgslowestcolumns;
    for (const charstat &c : slow) {
        std::string median = c.recalltenths >= static_cast<std::int32_t>(recallbuckets) - 1
                                 ? std::string(msgminuteormore)
                                 : tenthstext(c.recalltenths);
        out += say(msgslowestrow, st.layout[static_cast<std::size_t>(c.first)],
                   st.layout[static_cast<std::size_t>(c.second)], static_cast<long long>(c.drilled),
                   median.c_str());
        addshown(out, c.code);
        out += '\n';
    }
    return out;
}

// What the target charset cannot show becomes "?", one for each character.
std::string tocharset(const std::string &utf8, const char *codeset)
{
    if (std::strcmp(codeset, "UTF-8") == 0)
        return utf8;
    iconv_t cd = openconverter(codeset, "UTF-8");
    std::string out;
    const auto *u = reinterpret_cast<const unsigned char *>(utf8.data());
    std::size_t at = 0;
    while (at < utf8.size()) {
        if (u[at] < 0x80) {
            out += utf8[at++];
            continue;
        }
        std::size_t len = utf8seq(u + at, utf8.size() - at);
        if (len == 0)
            len = 1;
        char buf[16];
        char *ip = const_cast<char *>(utf8.data() + at), *op = buf;
        std::size_t inleft = len, outleft = sizeof buf;
        if (cd != noconverter &&
            iconv(cd, &ip, &inleft, &op, &outleft) != static_cast<std::size_t>(-1) && inleft == 0)
            out.append(buf, sizeof buf - outleft);
        else
            out += '?';
        at += len;
    }
    if (cd != noconverter)
        iconv_close(cd);
    return out;
}
