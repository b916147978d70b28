// Reading a practice log into the figures of varku-stats: days, weakest
// characters, and the count of lines that are not records of this format.
//
// The log is read in large blocks and each line is taken apart in place,
// so a log of a million records takes a fraction of a second. A line of
// more than a block is damaged by definition: no writer makes one.
#include "stats/stats.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <unistd.h>

constexpr std::size_t blocksize = 1 << 20;
constexpr int maxfields = 12;

struct fields {
    std::array<std::string_view, maxfields> f;
    int n = 0;
};

// A cell's counts; a cell may carry other characters in other runs (another
// stroke table), which go to the overflow list of the reader.
struct cellstat {
    std::uint32_t code = 0;
    bool used = false;
    std::int64_t drilled = 0, whole = 0;
};

// Key positions of a layout's characters, -1 for a character that is no key.
using layoutpos = std::array<std::int8_t, 256>;

// A crafted log may hold any number of runs and characters, so both are
// found through hash tables: a search along a list would make such a log
// take time quadratic in its length.
struct idhash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct runindex {
    // The layout of each run id, into layouts.
    std::unordered_map<std::string, std::uint32_t, idhash, std::equal_to<>> byid;
    std::unordered_map<std::string, std::uint32_t, idhash, std::equal_to<>> bylayout;
    std::vector<layoutpos> layouts;
    std::string lastid;                // the run of the last lookup
    const layoutpos *last = nullptr;
};

struct reader {
    const statsquery &q;
    logstats &st;
    std::string lessonkey;             // the lesson of the query, escaped
    runindex runs;
    std::string currentrun;            // --last: the run being counted
    std::array<cellstat, layoutkeys * layoutkeys> cells{};
    std::vector<charstat> others;
    // The place in others of a character on a cell: code * 65536 + cell.
    std::unordered_map<std::uint64_t, std::size_t> otherat;
    std::int64_t daystart = 1, dayend = 0;
    std::int32_t curday = 0;
    daystat *today = nullptr;          // the entry of curday, once counted
    std::string text, pairs, keys;     // unescaped fields, reused
    fields fs;                         // the line in hand, split
};

static void split(std::string_view line, fields &fs)
{
    fs.n = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t tab = line.find('\t', start);
        if (fs.n == maxfields)
            return;
        if (tab == std::string_view::npos) {
            fs.f[static_cast<std::size_t>(fs.n++)] = line.substr(start);
            return;
        }
        fs.f[static_cast<std::size_t>(fs.n++)] = line.substr(start, tab - start);
        start = tab + 1;
    }
}

// What varku can have written. An answer holds at most 126 keys, a pass
// at most 999 lines, a line's milliseconds fit a 32-bit count, and the
// clock reads within the years 1970 to 9999; SECONDS alone may be
// negative, when the clock was set back during an answer. Anything else
// is damage, and would overflow the sums and the calendar.
constexpr std::int64_t maxlinekeys = 126;
constexpr std::int64_t maxpasslines = 999;
constexpr std::int64_t maxmillis = 2147483647;
constexpr std::int64_t firsttime = 0;                   // 1970-01-01 00:00 UTC
constexpr std::int64_t endtime = 253402300800;          // 10000-01-01 00:00 UTC

static bool intime(std::int64_t t)
{
    return t >= firsttime && t < endtime;
}

static bool number(std::string_view s, std::int64_t &v)
{
    std::size_t i = 0;
    bool neg = !s.empty() && s[0] == '-';
    if (neg)
        i = 1;
    if (i == s.size() || s.size() - i > 18)
        return false;
    v = 0;
    for (; i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (neg)
        v = -v;
    return true;
}

// The day of t, computed afresh only when t leaves the day in hand: the
// records of a log mostly come in the order of time.
static std::int32_t daykey(reader &r, std::int64_t t)
{
    if (t >= r.daystart && t < r.dayend)
        return r.curday;
    auto tt = static_cast<std::time_t>(t);
    struct tm tm;
    r.today = nullptr;
    if (localtime_r(&tt, &tm) == nullptr) {
        r.daystart = 1;
        r.dayend = 0;
        return r.curday = 0;
    }
    r.curday = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    r.daystart = mktime(&tm);
    tm.tm_mday++;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    r.dayend = mktime(&tm);
    if (t < r.daystart || t >= r.dayend) {     // beyond mktime's reach
        r.daystart = 1;
        r.dayend = 0;
    }
    return r.curday;
}

static daystat &dayfor(reader &r, std::int64_t t)
{
    std::int32_t day = daykey(r, t);
    if (r.today == nullptr)
        r.today = &r.st.days[day];
    return *r.today;
}

static bool validlayout(std::string_view layout)
{
    if (layout.size() != layoutkeys)
        return false;
    std::array<bool, 256> seen{};
    for (char c : layout) {
        auto b = static_cast<unsigned char>(c);
        if (b <= ' ' || b >= 0x7f || seen[b])
            return false;
        seen[b] = true;
    }
    return true;
}

// Records come mostly in runs of the same id, so the last answer is kept.
static const layoutpos *layoutof(runindex &ri, std::string_view id)
{
    if (ri.last != nullptr && ri.lastid == id)
        return ri.last;
    auto it = ri.byid.find(id);
    if (it == ri.byid.end())
        return nullptr;
    ri.lastid = id;
    ri.last = &ri.layouts[it->second];
    return ri.last;
}

// A log has few layouts, however many runs: the runs share them.
static std::uint32_t layoutnumber(runindex &ri, std::string_view layout)
{
    if (auto it = ri.bylayout.find(layout); it != ri.bylayout.end())
        return it->second;
    layoutpos pos;
    pos.fill(-1);
    for (int p = 0; p < layoutkeys; p++)
        pos[static_cast<unsigned char>(layout[static_cast<std::size_t>(p)])] = static_cast<std::int8_t>(p);
    auto at = static_cast<std::uint32_t>(ri.layouts.size());
    ri.layouts.push_back(pos);
    ri.bylayout.emplace(layout, at);
    return at;
}

// A run id met again names the layout of its latest run record.
static void addrun(runindex &ri, std::string_view id, std::string_view layout)
{
    ri.byid.insert_or_assign(std::string(id), layoutnumber(ri, layout));
    ri.last = nullptr;
}

static void resetcounts(reader &r)
{
    r.st.days.clear();
    r.today = nullptr;
    r.cells.fill(cellstat{});
    r.others.clear();
    r.otherat.clear();
}

static bool runrecord(reader &r, const fields &fs)
{
    std::int64_t t;
    if (fs.n != 6 || !number(fs.f[1], t) || fs.f[2].empty() || !validlayout(fs.f[4]))
        return false;
    if (!intime(t))
        return false;
    addrun(r.runs, fs.f[2], fs.f[4]);
    if (r.st.layout.empty()) {
        r.st.layout = fs.f[4];
        r.st.layoutname.clear();
        logunescape(r.st.layoutname, fs.f[3]);
    }
    if (r.q.lastrun) {
        resetcounts(r);
        r.currentrun = fs.f[2];
    }
    return true;
}

static bool wanted(reader &r, const fields &fs, std::int64_t t)
{
    if (r.q.lastrun && fs.f[2] != r.currentrun)
        return false;
    if (!r.q.lesson.empty() && fs.f[3] != r.lessonkey)
        return false;
    if (r.q.fromday != 0 || r.q.today != 0) {
        std::int32_t day = daykey(r, t);
        if ((r.q.fromday != 0 && day < r.q.fromday) || (r.q.today != 0 && day > r.q.today))
            return false;
    }
    return true;
}

static bool passrecord(reader &r, const fields &fs)
{
    std::int64_t t, v;
    if (fs.n != 10 || !number(fs.f[1], t) || !intime(t))
        return false;
    for (int i = 4; i < 9; i++)
        if (!number(fs.f[static_cast<std::size_t>(i)], v))
            return false;
    // A pass holds at most the line table's lines of at most 126 keys each.
    for (std::size_t i : {6u, 7u}) {
        number(fs.f[i], v);
        if (v < 0 || v > maxpasslines * maxlinekeys)
            return false;
    }
    if (fs.f[9] != "0" && fs.f[9] != "1")
        return false;
    if (wanted(r, fs, t))
        dayfor(r, t).passes++;
    return true;
}

static void countchar(reader &r, int cell, std::uint32_t code, bool whole)
{
    cellstat &c = r.cells[static_cast<std::size_t>(cell)];
    if (!c.used || c.code == code) {
        c.used = true;
        c.code = code;
        c.drilled++;
        c.whole += whole;
        return;
    }
    std::uint64_t key = static_cast<std::uint64_t>(code) << 16 | static_cast<std::uint64_t>(cell);
    auto [at, fresh] = r.otherat.try_emplace(key, r.others.size());
    if (fresh) {
        r.others.push_back(charstat{code, static_cast<std::int16_t>(cell / layoutkeys),
                                    static_cast<std::int16_t>(cell % layoutkeys), 1, whole ? 1 : 0});
        return;
    }
    charstat &o = r.others[at->second];
    o.drilled++;
    o.whole += whole;
}

// A field as its bytes: most fields hold no escape and are used in place.
// Eight bytes at a time, a word holds a byte that needs a look when one of
// its bytes is below 0x20, 0x7F or the backslash (the classic zero-byte
// tests; a false alarm only costs the byte-wise look).
static bool plainword(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (((x - ones * 0x20) & ~x & highs) | zero(x ^ (ones * 0x7f)) | zero(x ^ (ones * 0x5c))) == 0;
}

static bool fieldbytes(std::string_view field, std::string &scratch, std::string_view &bytes)
{
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, field.data() + i, 8);
        if (!plainword(x))
            break;
    }
    for (; i < field.size(); i++) {
        auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            scratch.clear();
            if (!logunescape(scratch, field))
                return false;
            bytes = scratch;
            return true;
        }
    }
    bytes = field;
    return true;
}

// One character of the model text: its length and code point, or 0 when
// the bytes are no UTF-8 at all.
static std::size_t nextchar(const unsigned char *s, std::size_t n, std::uint32_t &code)
{
    unsigned char c = s[0];
    std::size_t len = c < 0x80 ? 1 : c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 0;
    if (len == 0 || len > n)
        return 0;
    std::uint32_t cp = len == 1 ? c : c & (0x7fu >> len);
    for (std::size_t i = 1; i < len; i++) {
        if ((s[i] & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (s[i] & 0x3fu);
    }
    code = cp;
    return len;
}

// Pairs the characters of the model text with the stroke pairs, checking
// that the two fields tell the same line. Counts nothing when they do not.
static bool countline(reader &r, const layoutpos *rl, std::string_view textfield,
                      std::string_view pairs, std::string_view whole)
{
    if (whole.size() != (pairs.size() + 1) / 2)
        return false;
    struct hit {
        std::int16_t cell;
        bool whole;
        std::uint32_t code;
    };
    std::array<hit, 256> hits;
    std::size_t nhits = 0;
    const auto *text = reinterpret_cast<const unsigned char *>(textfield.data());
    std::size_t at = 0, tlen = textfield.size();
    for (std::size_t u = 0; u < whole.size(); u++) {
        if (whole[u] != '0' && whole[u] != '1')
            return false;
        int p1 = rl ? (*rl)[static_cast<unsigned char>(pairs[2 * u])] : -1, p2 = -1;
        std::size_t unitlen = 1;
        if (2 * u + 1 < pairs.size()) {
            unitlen = 2;
            p2 = rl ? (*rl)[static_cast<unsigned char>(pairs[2 * u + 1])] : -1;
        }
        if (p1 >= 0 && p2 >= 0) {
            std::uint32_t cp = 0;
            std::size_t len = 0;
            // Kanji and kana take three bytes: the case worth a shortcut.
            if (tlen - at >= 3 && (text[at] & 0xf0) == 0xe0 && (text[at + 1] & 0xc0) == 0x80 &&
                (text[at + 2] & 0xc0) == 0x80) {
                cp = (text[at] & 0x0fu) << 12 | (text[at + 1] & 0x3fu) << 6 | (text[at + 2] & 0x3fu);
                len = 3;
            } else if (at < tlen) {
                len = nextchar(text + at, tlen - at, cp);
            }
            if (len == 0 || nhits == hits.size())
                return false;
            hits[nhits++] = hit{static_cast<std::int16_t>(p1 * layoutkeys + p2), whole[u] == '1', cp};
            at += len;
        } else {
            if (tlen - at < unitlen || textfield.compare(at, unitlen, pairs, 2 * u, unitlen) != 0)
                return false;
            at += unitlen;
        }
    }
    if (at != tlen)
        return false;
    for (std::size_t i = 0; i < nhits; i++)
        countchar(r, hits[i].cell, hits[i].code, hits[i].whole);
    return true;
}

static bool linerecord(reader &r, const fields &fs)
{
    std::int64_t t, errors, seconds, millis;
    if (fs.n != 11 || !number(fs.f[1], t) || !number(fs.f[7], errors) ||
        !number(fs.f[8], seconds) || !number(fs.f[9], millis) || !intime(t) || errors < 0 ||
        errors > maxlinekeys || millis < 0 || millis > maxmillis)
        return false;
    if (!wanted(r, fs, t))
        return true;
    std::string_view text, pairs, keys;
    if (!fieldbytes(fs.f[4], r.text, text) || !fieldbytes(fs.f[5], r.pairs, pairs) ||
        !fieldbytes(fs.f[6], r.keys, keys))
        return false;
    if (keys.size() > maxlinekeys || !countline(r, layoutof(r.runs, fs.f[2]), text, pairs, fs.f[10]))
        return false;
    daystat &d = dayfor(r, t);
    d.lines++;
    d.keys += static_cast<std::int64_t>(keys.size());
    d.errors += errors;
    d.millis += millis;
    return true;
}

static bool header(const fields &fs)
{
    std::int64_t v;
    return fs.n == 3 && number(fs.f[1], v) && v == logversion;
}

static void record(reader &r, std::string_view line)
{
    fields &fs = r.fs;
    split(line, fs);
    bool ok = false;
    if (fs.f[0] == "L")
        ok = linerecord(r, fs);
    else if (fs.f[0] == "P")
        ok = passrecord(r, fs);
    else if (fs.f[0] == "R")
        ok = runrecord(r, fs);
    else if (fs.f[0] == logmagic)
        ok = header(fs);
    if (ok)
        r.st.records++;
    else
        r.st.damaged++;
}

static void finish(reader &r)
{
    r.st.chars.clear();
    for (int i = 0; i < layoutkeys * layoutkeys; i++) {
        const cellstat &c = r.cells[static_cast<std::size_t>(i)];
        if (c.used)
            r.st.chars.push_back(charstat{c.code, static_cast<std::int16_t>(i / layoutkeys),
                                          static_cast<std::int16_t>(i % layoutkeys),
                                          c.drilled, c.whole});
    }
    r.st.chars.insert(r.st.chars.end(), r.others.begin(), r.others.end());
    if (r.st.layout.empty()) {
        // A log without a run record names no keys; say so rather than guess.
        r.st.layout.assign(layoutkeys, '?');
    }
}


bool readlog(int fd, const statsquery &q, logstats &st)
{
    reader r{q, st, {}, {}, {}, {}, {}, {}, 1, 0, 0, nullptr, {}, {}, {}, {}};
    logescape(r.lessonkey, q.lesson);
    std::vector<char> buf(blocksize);
    std::size_t have = 0;
    bool skipping = false;         // inside a line longer than a block
    for (;;) {
        ssize_t n = read(fd, buf.data() + have, buf.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        std::size_t end = have + static_cast<std::size_t>(n);
        std::size_t start = 0;
        for (;;) {
            const void *nl = std::memchr(buf.data() + start, '\n', end - start);
            if (nl == nullptr)
                break;
            std::size_t at = static_cast<std::size_t>(static_cast<const char *>(nl) - buf.data());
            if (!skipping)
                record(r, std::string_view(buf.data() + start, at - start));
            skipping = false;
            start = at + 1;
        }
        have = end - start;
        if (have == buf.size()) {
            if (!skipping)
                st.damaged++;
            skipping = true;
            have = 0;
        } else if (start > 0) {
            std::memmove(buf.data(), buf.data() + start, have);
        }
    }
    // A last line without its newline was cut short by a run that ended
    // while writing it, unless it reads as a whole record.
    if (have > 0 && !skipping)
        record(r, std::string_view(buf.data(), have));
    finish(r);
    return true;
}

bool parseday(const char *s, std::int32_t &day)
{
    int y, m, d;
    char tail;
    if (std::sscanf(s, "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || y < 1970 || m < 1 ||
        m > 12 || d < 1 || d > 31)
        return false;
    day = y * 10000 + m * 100 + d;
    return true;
}
