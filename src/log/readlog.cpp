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
#include <unistd.h>

// A cell's counts; a cell may carry other characters in other runs (another
// stroke table), which go to the overflow list of the reader.
struct cellstat {
    std::uint32_t code = 0;
    bool used = false;
    std::int64_t drilled = 0, whole = 0;
};

struct runlayout {
    std::string id;
    std::array<std::int8_t, 256> pos;
};

struct reader {
    const statsquery &q;
    logstats &st;
    std::string lessonkey;             // the lesson of the query, escaped
    std::vector<runlayout> runs;
    std::size_t lastrunat = 0;         // index into runs, when valid
    std::string currentrun;            // --last: the run being counted
    std::array<cellstat, layoutkeys * layoutkeys> cells{};
    std::vector<charstat> others;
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

static const runlayout *layoutof(reader &r, std::string_view id)
{
    if (r.lastrunat < r.runs.size() && r.runs[r.lastrunat].id == id)
        return &r.runs[r.lastrunat];
    for (std::size_t i = r.runs.size(); i-- > 0;)
        if (r.runs[i].id == id) {
            r.lastrunat = i;
            return &r.runs[i];
        }
    return nullptr;
}

static void resetcounts(reader &r)
{
    r.st.days.clear();
    r.today = nullptr;
    r.cells.fill(cellstat{});
    r.others.clear();
}

static void countrun(reader &r, const runrecord &rec)
{
    runlayout rl;
    rl.id = rec.run;
    rl.pos.fill(-1);
    for (int p = 0; p < layoutkeys; p++)
        rl.pos[static_cast<unsigned char>(rec.layout[static_cast<std::size_t>(p)])] =
            static_cast<std::int8_t>(p);
    r.runs.push_back(rl);
    r.lastrunat = r.runs.size() - 1;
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
    auto first = static_cast<std::int16_t>(cell / layoutkeys);
    auto second = static_cast<std::int16_t>(cell % layoutkeys);
    for (charstat &o : r.others)
        if (o.code == code && o.first == first && o.second == second) {
            o.drilled++;
            o.whole += whole;
            return;
        }
    r.others.push_back(charstat{code, first, second, 1, whole ? 1 : 0});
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
static bool countline(reader &r, const runlayout *rl, std::string_view textfield,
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
        int p1 = rl ? rl->pos[static_cast<unsigned char>(pairs[2 * u])] : -1, p2 = -1;
        std::size_t unitlen = 1;
        if (2 * u + 1 < pairs.size()) {
            unitlen = 2;
            p2 = rl ? rl->pos[static_cast<unsigned char>(pairs[2 * u + 1])] : -1;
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
    if (!countline(r, layoutof(r, rec.run), text, pairs, rec.whole))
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
    r.st.chars.insert(r.st.chars.end(), r.others.begin(), r.others.end());
    if (r.st.layout.empty()) {
        // A log without a run record names no keys; say so rather than guess.
        r.st.layout.assign(layoutkeys, '?');
    }
}


bool readlog(int fd, const statsquery &q, logstats &st)
{
    reader r{q, st, {}, {}, 0, {}, {}, {}, 1, 0, 0, nullptr, {}, {}, {}, {}};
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
