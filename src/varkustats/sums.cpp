// Reading a practice log into the figures of varku-stats: days, weakest
// and slowest characters, and the count of lines that are not records of
// this format.
//
// The records and their characters come from the log's reader (log/); what
// is summed here is only what the reports need.
#include "varkustats/varkustats.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <unistd.h>
#include <memory>
#include <utility>

// A cell's counts; a cell may carry other characters in other runs (another
// stroke table), which go to the overflow list of the reader.
struct cellstat {
    std::uint32_t code = 0;
    bool used = false;
    std::int64_t drilled = 0, whole = 0;
};

// Recall times of a cell's character, in tenths of a second: the median
// is shown in tenths, and the tenth a time falls in is all it needs. The
// last one holds every time from a minute on.
static_assert(recallbuckets == 600);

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
    reader(const statsquery &query, logstats &stats, logreader *log) : q(query), st(stats), lines(log) {}

    const statsquery &q;
    logstats &st;
    logreader *lines;
    std::string lessonkey;             // the lesson of the query, escaped
    std::string currentrun;            // --last: the run being counted
    std::array<cellstat, layoutkeys * layoutkeys> cells{};
    // recallbuckets counts for each cell, made at the first recall time.
    std::vector<std::uint32_t> recalls;
    othertally others;
    std::int64_t daystart = 1, dayend = 0;
    std::int32_t curday = 0;
    daystat *today = nullptr;          // the entry of curday, once counted
    decodedline dl;                    // the line in hand, decoded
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
    r.recalls.clear();
    r.others = othertally{};
}

static void countrun(reader &r, const runrecord &rec)
{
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

// A time read off a hint is no recall: only the characters typed whole
// without one count toward the slowest. The characters of other tables on
// a cell are counted without times.
static void countchar(reader &r, const linechar &lc)
{
    int cell = lc.first * layoutkeys + lc.second;
    cellstat &c = r.cells[static_cast<std::size_t>(cell)];
    if (!c.used || c.code == lc.code) {
        c.used = true;
        c.code = lc.code;
        c.drilled++;
        c.whole += lc.whole;
        if (lc.recall >= 0 && !lc.hinted) {
            if (r.recalls.empty())
                r.recalls.assign(std::size_t{layoutkeys * layoutkeys} * recallbuckets, 0);
            std::size_t b = std::min<std::size_t>(static_cast<std::size_t>(lc.recall / 100), recallbuckets - 1);
            r.recalls[static_cast<std::size_t>(cell) * recallbuckets + b]++;
        }
        return;
    }
    noteother(r.others, otherkey(lc.code, cell), lc.whole);
}

static bool countlinerecord(reader &r, const linerecord &rec)
{
    if (!wanted(r, rec.run, rec.lesson, rec.time))
        return true;
    if (!decodeline(rec, runlayout(*r.lines, rec.run), r.dl))
        return false;
    for (std::size_t i = 0; i < r.dl.n; i++)
        countchar(r, r.dl.chars[i]);
    daystat &d = dayfor(r, rec.time);
    d.lines++;
    d.keys += static_cast<std::int64_t>(r.dl.keys.size());
    d.errors += rec.errors;
    d.millis += rec.millis;
    return true;
}

static void record(reader &r)
{
    bool ok = true;
    switch (r.rec.kind) {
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

// The lower median: of an even count, the smaller of the middle two.
static void medianof(const std::uint32_t *bucket, charstat &c)
{
    std::int64_t n = 0;
    for (std::size_t b = 0; b < recallbuckets; b++)
        n += bucket[b];
    c.timed = n;
    if (n == 0)
        return;
    std::int64_t seen = 0;
    for (std::size_t b = 0; b < recallbuckets; b++) {
        seen += bucket[b];
        if (seen > (n - 1) / 2) {
            c.recalltenths = static_cast<std::int32_t>(b);
            return;
        }
    }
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
                                          c.drilled, c.whole, 0, -1});
        if (c.used && !r.recalls.empty())
            medianof(&r.recalls[static_cast<std::size_t>(i) * recallbuckets], r.st.chars.back());
    }
    constexpr std::uint32_t cellmask = (1u << cellbits) - 1;
    for (const othercount &o : r.others.counts)
        r.st.chars.push_back(charstat{o.key >> cellbits,
                                      static_cast<std::int16_t>((o.key & cellmask) / layoutkeys),
                                      static_cast<std::int16_t>((o.key & cellmask) % layoutkeys),
                                      o.drilled, o.whole, 0, -1});
    if (r.st.layout.empty()) {
        // A log without a run record names no keys; say so rather than guess.
        r.st.layout.assign(layoutkeys, '?');
    }
}


bool readlog(int fd, const statsquery &q, logstats &st, const recordhook *also)
{
    logreader lr(fd);
    auto r = std::make_unique<reader>(q, st, &lr);
    logescape(r->lessonkey, q.lesson);
    while (nextrecord(lr, r->rec)) {
        if (also != nullptr)
            also->take(also->with, lr, r->rec);
        record(*r);
    }
    if (lr.lines.error() != 0) {
        errno = lr.lines.error();
        return false;
    }
    st.damaged += lr.lines.toolong();
    finish(*r);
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
