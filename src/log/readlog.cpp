// Reading a practice log into the figures of varku-stats: days, weakest
// characters, and the count of lines that are not records of this format.
//
// The lines come from loglines and parserecord (records.cpp); what is
// summed here is only what the reports need.
#include "log/logread.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <functional>
#include <unordered_map>
#include <unistd.h>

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

// The run ids sit one after another in one string and are found by open
// addressing on their hashes: a log can name a new run on every other
// line, and a table of one allocation per id spends its time in the
// allocator and in cache misses, more the more runs it holds.
struct runslot {
    std::uint64_t hash;
    std::uint64_t at;                  // the id in runindex::ids
    std::uint32_t len;                 // 0: a free slot
    std::uint32_t layout;              // into runindex::layouts
};

struct runindex {
    std::string ids;
    std::vector<runslot> slots;        // a power of two, at most half used
    std::size_t used = 0;
    std::unordered_map<std::string, std::uint32_t, idhash, std::equal_to<>> bylayout;
    std::vector<layoutpos> layouts;
    std::string lastid;                // the run of the last lookup
    const layoutpos *last = nullptr;
};

// The counts of a character on a cell that holds another in this log:
// open addressing on code * 65536 + cell, the counts in the slot.
struct otherslot {
    std::uint64_t key;
    std::uint32_t drilled, whole;      // drilled 0: a free slot
};

struct othertable {
    std::vector<otherslot> slots;      // a power of two, at most half used
    std::size_t used = 0;
};

// The keys of a crafted log come close together; mixed, they spread.
static std::size_t otherhome(std::uint64_t key, std::size_t mask)
{
    key ^= key >> 29;
    key *= 0xbf58476d1ce4e5b9u;
    key ^= key >> 32;
    return static_cast<std::size_t>(key) & mask;
}

static otherslot &otherfind(othertable &t, std::uint64_t key)
{
    std::size_t mask = t.slots.size() - 1;
    std::size_t i = otherhome(key, mask);
    while (t.slots[i].drilled != 0 && t.slots[i].key != key)
        i = (i + 1) & mask;
    return t.slots[i];
}

// A character's counts stay below 2^32: a log of that many lines would
// take hundreds of gigabytes.
static void othercount(othertable &t, std::uint64_t key, bool whole)
{
    if (2 * (t.used + 1) > t.slots.size()) {
        std::vector<otherslot> old(std::max<std::size_t>(64, 2 * t.slots.size()), otherslot{0, 0, 0});
        old.swap(t.slots);
        for (const otherslot &o : old)
            if (o.drilled != 0)
                otherfind(t, o.key) = o;
    }
    otherslot &o = otherfind(t, key);
    if (o.drilled == 0) {
        o.key = key;
        t.used++;
    }
    o.drilled++;
    o.whole += whole;
}

struct reader {
    const statsquery &q;
    logstats &st;
    std::string lessonkey;             // the lesson of the query, escaped
    runindex runs;
    std::string currentrun;            // --last: the run being counted
    std::array<cellstat, layoutkeys * layoutkeys> cells{};
    othertable others;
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

// The slot of id, or the free slot where it would go; null while the
// index is empty.
static runslot *findrun(runindex &ri, std::string_view id, std::uint64_t hash)
{
    if (ri.slots.empty())
        return nullptr;
    std::size_t mask = ri.slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        runslot &sl = ri.slots[i];
        if (sl.len == 0 || (sl.hash == hash && std::string_view(ri.ids).substr(sl.at, sl.len) == id))
            return &sl;
    }
}

static void growruns(runindex &ri)
{
    std::vector<runslot> old(std::max<std::size_t>(64, 2 * ri.slots.size()), runslot{});
    old.swap(ri.slots);
    std::size_t mask = ri.slots.size() - 1;
    for (const runslot &sl : old) {
        if (sl.len == 0)
            continue;
        std::size_t i = sl.hash & mask;
        while (ri.slots[i].len != 0)
            i = (i + 1) & mask;
        ri.slots[i] = sl;
    }
}

// Records come mostly in runs of the same id, so the last answer is kept.
static const layoutpos *layoutof(runindex &ri, std::string_view id)
{
    if (ri.last != nullptr && ri.lastid == id)
        return ri.last;
    const runslot *sl = findrun(ri, id, idhash{}(id));
    if (sl == nullptr || sl->len == 0)
        return nullptr;
    ri.lastid = id;
    ri.last = &ri.layouts[sl->layout];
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
    std::uint32_t l = layoutnumber(ri, layout);
    std::uint64_t hash = idhash{}(id);
    runslot *sl = findrun(ri, id, hash);
    if (sl != nullptr && sl->len != 0) {
        sl->layout = l;
    } else {
        if (2 * (ri.used + 1) > ri.slots.size()) {
            growruns(ri);
            sl = findrun(ri, id, hash);
        }
        // A run id is a field of a line, which is shorter than a block.
        *sl = runslot{hash, ri.ids.size(), static_cast<std::uint32_t>(id.size()), l};
        ri.ids.append(id);
        ri.used++;
    }
    ri.last = nullptr;
}

static void resetcounts(reader &r)
{
    r.st.days.clear();
    r.today = nullptr;
    r.cells.fill(cellstat{});
    r.others = othertable{};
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
    othercount(r.others, static_cast<std::uint64_t>(code) << 16 | static_cast<std::uint64_t>(cell), whole);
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

static bool countlinerecord(reader &r, const linerecord &rec)
{
    if (!wanted(r, rec.run, rec.lesson, rec.time))
        return true;
    std::string_view text, pairs, keys;
    if (!logfieldbytes(rec.text, r.text, text) || !logfieldbytes(rec.pairs, r.pairs, pairs) ||
        !logfieldbytes(rec.keys, r.keys, keys))
        return false;
    // An answer holds at most 126 keys.
    if (keys.size() > maxlinekeys || !countline(r, layoutof(r.runs, rec.run), text, pairs, rec.whole))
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
    r.st.chars.clear();
    for (int i = 0; i < layoutkeys * layoutkeys; i++) {
        const cellstat &c = r.cells[static_cast<std::size_t>(i)];
        if (c.used)
            r.st.chars.push_back(charstat{c.code, static_cast<std::int16_t>(i / layoutkeys),
                                          static_cast<std::int16_t>(i % layoutkeys),
                                          c.drilled, c.whole});
    }
    for (const otherslot &o : r.others.slots)
        if (o.drilled != 0)
            r.st.chars.push_back(charstat{static_cast<std::uint32_t>(o.key >> 16),
                                          static_cast<std::int16_t>((o.key & 0xffff) / layoutkeys),
                                          static_cast<std::int16_t>((o.key & 0xffff) % layoutkeys),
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
    while (lines.next(line))
        record(r, line);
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
