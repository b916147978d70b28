// The practice log read record by record into the schedule: every line
// record's characters, matched to their cells through the key layout of
// the run that wrote it, and every pass record. The log's reader decodes
// the lines (log/logread.h), as it does for varku-stats. A log written by the other
// key layout thus lands on the same cells. The records come from the log's
// reader (log/logread.h); damaged lines are counted and passed over, as
// varku-stats passes them over.
#include "progress/progress.h"
#include "log/logread.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>

// The log's key positions are the table's.
static_assert(layoutkeys == nkeys);

// The learner's pace: the recall times of the last paceoccurrences
// characters typed whole without a hint, as counts of each millisecond
// in a Fenwick tree, so that the median follows every character at the
// cost of a few steps. A time of a minute or more counts as a minute: the
// median only matters when it is far below the fixed limit.
constexpr std::size_t paceoccurrences = 2000;
constexpr std::size_t pacebits = 16;
constexpr std::int32_t pacemost = (1 << pacebits) - 1;

struct pace {
    std::array<std::uint16_t, std::size_t{1} << pacebits> tree{};   // 1-based
    std::array<std::int32_t, paceoccurrences> ring{};
    std::size_t n = 0, at = 0;
};

static void paceadd(pace &p, std::int32_t ms, int by)
{
    for (auto i = static_cast<std::size_t>(ms) + 1; i < p.tree.size(); i += i & (~i + 1))
        p.tree[i] = static_cast<std::uint16_t>(p.tree[i] + by);
}

// The lower median of the times held; the pace holds some.
static std::int32_t pacemedian(const pace &p)
{
    std::size_t want = (p.n - 1) / 2 + 1, pos = 0;
    for (std::size_t step = p.tree.size() / 2; step > 0; step /= 2)
        if (pos + step < p.tree.size() && p.tree[pos + step] < want) {
            pos += step;
            want -= p.tree[pos];
        }
    return static_cast<std::int32_t>(pos);
}

static void pacenote(pace &p, std::int32_t ms)
{
    ms = std::min(ms, pacemost - 1);
    if (p.n == paceoccurrences)
        paceadd(p, p.ring[p.at], -1);
    else
        p.n++;
    p.ring[p.at] = ms;
    paceadd(p, ms, 1);
    p.at = (p.at + 1) % paceoccurrences;
}

bool slowrecall(std::int32_t recall, std::int32_t median, std::int32_t fixedms)
{
    // 2.5 times the median, in whole milliseconds: recall * 2 > median * 5.
    return recall > fixedms || (median >= 0 && std::int64_t{recall} * 2 > std::int64_t{median} * 5);
}

struct historyreader {
    historyreader(const course &co, learner &le, logreader *lo) : c(co), l(le), log(lo) {}

    const course &c;
    learner &l;
    logreader *log;
    pace learnerpace;
    decodedline dl;
    std::string scratch;
};

static void addrunrecord(historyreader &r, const runrecord &rr)
{
    if (r.l.layoutname.empty())
        logunescape(r.l.layoutname, rr.layoutname);
}

static bool addpass(historyreader &r, const passrecord &pr)
{
    std::string_view lesson;
    if (!logfieldbytes(pr.lesson, r.scratch, lesson))
        return false;
    schedulepass(r.l, std::string(lesson), dayof(pr.time), pr.keys, pr.errors, pr.interrupted);
    return true;
}

// Every occurrence is graded in the order of the line: missed or hinted, a
// failure; whole but slow for the learner's pace before this line, a hard
// success; else a success. A character whose key pair types another in
// this table (the table was rebuilt) is passed over.
static bool addline(historyreader &r, const linerecord &lr)
{
    if (!decodeline(lr, runlayout(*r.log, lr.run), r.dl))
        return false;
    std::int32_t day = dayof(lr.time);
    std::int32_t median = r.learnerpace.n > 0 ? pacemedian(r.learnerpace) : -1;
    for (std::size_t i = 0; i < r.dl.n; i++) {
        const linechar &ch = r.dl.chars[i];
        int cell = ch.first * nkeys + ch.second;
        if (r.c.code[static_cast<std::size_t>(cell)] != ch.code) {
            r.l.stale++;
            continue;
        }
        if (!ch.whole || ch.hinted)
            schedulemiss(r.l, cell, day, lr.time);
        else if (ch.recall >= 0 && slowrecall(ch.recall, median, r.l.slowms))
            scheduleslow(r.l, cell, day);
        else
            schedulewhole(r.l, cell, day);
    }
    for (std::size_t i = 0; i < r.dl.n; i++)
        if (r.dl.chars[i].recall >= 0 && !r.dl.chars[i].hinted)
            pacenote(r.learnerpace, r.dl.chars[i].recall);
    return true;
}

static bool record(historyreader &r, const logrecord &rec)
{
    switch (rec.kind) {
    case logkind::line:
        return addline(r, rec.line);
    case logkind::pass:
        return addpass(r, rec.pass);
    case logkind::run:
        addrunrecord(r, rec.run);
        return true;
    case logkind::header:
        return true;
    case logkind::damaged:
        break;
    }
    return false;
}

bool readprogress(int fd, const course &c, learner &l)
{
    logreader log(fd);
    auto r = std::make_unique<historyreader>(c, l, &log);
    logrecord rec;
    while (nextrecord(log, rec))
        if (!record(*r, rec))
            l.damaged++;
    if (log.lines.error() != 0) {
        errno = log.lines.error();
        return false;
    }
    l.damaged += log.lines.toolong();
    if (r->learnerpace.n > 0)
        l.medianrecall = pacemedian(r->learnerpace);
    return true;
}
