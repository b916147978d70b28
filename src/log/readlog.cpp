// Reading a practice log into the figures of varku-stats: days, weakest
// characters, and the count of lines that are not records of this format.
//
// The lines come from loglines and parserecord (records.cpp); what is
// summed here is only what the reports need.
#include "log/logread.h"
#include "base/utf8.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <unistd.h>
#include <utility>

// A cell's counts; a cell may carry other characters in other runs (another
// stroke table), which go to the overflow list of the reader.
struct cellstat {
    std::uint32_t code = 0;
    bool used = false;
    std::int64_t drilled = 0, whole = 0;
};

// The characters that stand on a cell which holds another character in
// this log (a run with another stroke table). A crafted log can make
// millions of them, each met once, and a hash table of that many costs a
// cache miss on every character, dearer the more the table outgrows each
// cache in turn. So each one is noted in a list, and the list is sorted
// and summed into the counts whenever it has grown as long as they are:
// every note is sorted once, by radix, and a count is copied again only
// after as many new notes, so the work stays in proportion to the log.
struct othercount {
    std::uint32_t key;                 // code << 11 | cell, as a note's
    std::uint32_t drilled, whole;
};

struct othertally {
    std::vector<std::uint64_t> notes;  // key << 1 | whole
    std::vector<othercount> counts;    // by key
    std::vector<std::uint64_t> sorted; // room for the sort
    std::vector<othercount> merged;    // room for the merge
};

// Code points take 21 bits and cells 11, so a key fits 32 bits.
constexpr int cellbits = 11;
constexpr std::size_t leastnotes = 1 << 16;
static_assert(layoutkeys * layoutkeys <= 1 << cellbits);

static std::uint32_t otherkey(std::uint32_t code, int cell)
{
    return code << cellbits | static_cast<std::uint32_t>(cell);
}

// A radix sort by the key, lowest digit first. One pass counts every
// digit; a digit that is the same in every note (a log's characters
// mostly share their high bits) is passed over. v is not empty.
static void sortnotes(std::vector<std::uint64_t> &v, std::vector<std::uint64_t> &room)
{
    constexpr int digitbits = 8, digits = 32 / digitbits;
    constexpr std::uint64_t digitmask = (1u << digitbits) - 1;
    std::array<std::array<std::size_t, digitmask + 1>, digits> at{};
    for (std::uint64_t n : v)
        for (int d = 0; d < digits; d++)
            at[static_cast<std::size_t>(d)][n >> (1 + d * digitbits) & digitmask]++;
    room.resize(v.size());
    for (int d = 0; d < digits; d++) {
        int shift = 1 + d * digitbits;
        auto &count = at[static_cast<std::size_t>(d)];
        if (count[v[0] >> shift & digitmask] == v.size())
            continue;
        std::size_t sum = 0;
        for (std::size_t &c : count)
            sum += std::exchange(c, sum);
        for (std::uint64_t n : v)
            room[count[n >> shift & digitmask]++] = n;
        v.swap(room);
    }
}

// A character's counts stay below 2^32: a log of that many lines would
// take hundreds of gigabytes.
static void mergenotes(othertally &t)
{
    if (t.notes.empty())
        return;
    sortnotes(t.notes, t.sorted);
    t.merged.clear();
    t.merged.reserve(t.counts.size() + t.notes.size());
    auto old = t.counts.begin();
    for (std::size_t i = 0; i < t.notes.size();) {
        auto key = static_cast<std::uint32_t>(t.notes[i] >> 1);
        othercount c{key, 0, 0};
        for (; i < t.notes.size() && t.notes[i] >> 1 == key; i++) {
            c.drilled++;
            c.whole += static_cast<std::uint32_t>(t.notes[i] & 1);
        }
        for (; old != t.counts.end() && old->key < key; ++old)
            t.merged.push_back(*old);
        if (old != t.counts.end() && old->key == key) {
            c.drilled += old->drilled;
            c.whole += old->whole;
            ++old;
        }
        t.merged.push_back(c);
    }
    t.merged.insert(t.merged.end(), old, t.counts.end());
    t.counts.swap(t.merged);
    t.notes.clear();
}

// The list is given its full length at once, so that it never grows by
// copying.
static void noteother(othertally &t, std::uint32_t key, bool whole)
{
    std::size_t most = std::max(leastnotes, t.counts.size());
    if (t.notes.capacity() < most)
        t.notes.reserve(most);
    t.notes.push_back(std::uint64_t{key} << 1 | whole);
    if (t.notes.size() >= most)
        mergenotes(t);
}

struct reader {
    const statsquery &q;
    logstats &st;
    std::string lessonkey;             // the lesson of the query, escaped
    runindex runs;
    std::string currentrun;            // --last: the run being counted
    std::array<cellstat, layoutkeys * layoutkeys> cells{};
    othertally others;
    std::int64_t daystart = 1, dayend = 0;
    std::int32_t curday = 0;
    daystat *today = nullptr;          // the entry of curday, once counted
    std::string text, pairs, keys;     // unescaped fields, reused
    logrecord rec;                     // the line in hand, taken apart
};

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

static void resetcounts(reader &r)
{
    r.st.days.clear();
    r.today = nullptr;
    r.cells.fill(cellstat{});
    r.others = othertally{};
}

static void countrun(reader &r, const runrecord &rec)
{
    addrun(r.runs, rec.run, rec.layout);
    if (r.st.layout.empty()) {
        r.st.layout = rec.layout;
        r.st.layoutname.clear();
        logunescape(r.st.layoutname, rec.layoutname);
    }
    if (r.q.lastrun) {
        resetcounts(r);
        r.currentrun = rec.run;
    }
}

static bool wanted(reader &r, std::string_view run, std::string_view lesson, std::int64_t t)
{
    if (r.q.lastrun && run != r.currentrun)
        return false;
    if (!r.q.lesson.empty() && lesson != r.lessonkey)
        return false;
    if (r.q.fromday != 0 || r.q.today != 0) {
        std::int32_t day = daykey(r, t);
        if ((r.q.fromday != 0 && day < r.q.fromday) || (r.q.today != 0 && day > r.q.today))
            return false;
    }
    return true;
}

static void countpass(reader &r, const passrecord &rec)
{
    if (wanted(r, rec.run, rec.lesson, rec.time))
        dayfor(r, rec.time).passes++;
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
    noteother(r.others, otherkey(code, cell), whole);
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
            std::size_t len = utf8decode(text + at, tlen - at, cp);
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

static bool countlinerecord(reader &r, const linerecord &rec)
{
    if (!wanted(r, rec.run, rec.lesson, rec.time))
        return true;
    std::string_view text, pairs, keys;
    if (!logfieldbytes(rec.text, r.text, text) || !logfieldbytes(rec.pairs, r.pairs, pairs) ||
        !logfieldbytes(rec.keys, r.keys, keys))
        return false;
    // An answer holds at most 126 keys.
    if (keys.size() > maxlinekeys || !countline(r, runlayout(r.runs, rec.run), text, pairs, rec.whole))
        return false;
    daystat &d = dayfor(r, rec.time);
    d.lines++;
    d.keys += static_cast<std::int64_t>(keys.size());
    d.errors += rec.errors;
    d.millis += rec.millis;
    return true;
}

static void record(reader &r, std::string_view line)
{
    bool ok = true;
    switch (parserecord(line, r.rec)) {
    case logkind::line:
        ok = countlinerecord(r, r.rec.line);
        break;
    case logkind::pass:
        countpass(r, r.rec.pass);
        break;
    case logkind::run:
        countrun(r, r.rec.run);
        break;
    case logkind::header:
        break;
    case logkind::damaged:
        ok = false;
        break;
    }
    if (ok)
        r.st.records++;
    else
        r.st.damaged++;
}

static void finish(reader &r)
{
    mergenotes(r.others);
    r.st.chars.clear();
    std::size_t used = 0;
    for (const cellstat &c : r.cells)
        used += c.used;
    r.st.chars.reserve(used + r.others.counts.size());
    for (int i = 0; i < layoutkeys * layoutkeys; i++) {
        const cellstat &c = r.cells[static_cast<std::size_t>(i)];
        if (c.used)
            r.st.chars.push_back(charstat{c.code, static_cast<std::int16_t>(i / layoutkeys),
                                          static_cast<std::int16_t>(i % layoutkeys),
                                          c.drilled, c.whole});
    }
    constexpr std::uint32_t cellmask = (1u << cellbits) - 1;
    for (const othercount &o : r.others.counts)
        r.st.chars.push_back(charstat{o.key >> cellbits,
                                      static_cast<std::int16_t>((o.key & cellmask) / layoutkeys),
                                      static_cast<std::int16_t>((o.key & cellmask) % layoutkeys),
                                      o.drilled, o.whole});
    if (r.st.layout.empty()) {
        // A log without a run record names no keys; say so rather than guess.
        r.st.layout.assign(layoutkeys, '?');
    }
}


bool readlog(int fd, const statsquery &q, logstats &st)
{
    reader r{q, st, {}, {}, {}, {}, {}, 1, 0, 0, nullptr, {}, {}, {}, {}};
    logescape(r.lessonkey, q.lesson);
    loglines lines(fd);
    std::string_view line;
    while (lines.next(line)) {
        lookahead(r.runs, lines.ahead());
        record(r, line);
    }
    if (lines.error() != 0) {
        errno = lines.error();
        return false;
    }
    st.damaged += lines.toolong();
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
