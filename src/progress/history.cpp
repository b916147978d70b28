// The practice log read record by record into the schedule: every line
// record's characters, matched to their cells through the key layout of
// the run that wrote it, and every pass record. The log's reader decodes
// the lines (log/logread.h), as it does for varku-stats. A log written by the other
// key layout thus lands on the same cells. The records come from the log's
// reader (log/logread.h); damaged lines are counted and passed over, as
// varku-stats passes them over.
#include "progress/progress.h"
#include "log/logread.h"
#include "base/utf8.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

// The log's key positions are the table's.
static_assert(layoutkeys == nkeys);

// The learner's pace: the recall times of the last paceoccurrences
// characters typed whole without a hint, counted for each millisecond and
// for each block of 256 of them. A time joins and leaves in two steps, and
// the median, asked once a line, is found within a block of blocks and a
// block of counts. A time of a minute or more counts as 65.535 seconds: the
// median matters only when it is far below the fixed limit.
constexpr std::size_t paceoccurrences = 2000;
constexpr std::int32_t pacemost = 65535;
constexpr int blockbits = 8;
constexpr std::size_t paceblocks = std::size_t{pacemost + 1} >> blockbits;

struct pace {
    std::array<std::uint16_t, pacemost + 1> count{};
    std::array<std::uint16_t, paceblocks> block{};
    std::array<std::int32_t, paceoccurrences> ring{};
    std::size_t n = 0, at = 0;
};

static void paceadd(pace &p, std::int32_t ms, int by)
{
    auto i = static_cast<std::size_t>(ms);
    p.count[i] = static_cast<std::uint16_t>(p.count[i] + by);
    p.block[i >> blockbits] = static_cast<std::uint16_t>(p.block[i >> blockbits] + by);
}

// The lower median of the times held; the pace holds some.
static std::int32_t pacemedian(const pace &p)
{
    std::size_t want = (p.n - 1) / 2 + 1, b = 0;
    while (p.block[b] < want)
        want -= p.block[b++];
    std::size_t i = b << blockbits;
    while (p.count[i] < want)
        want -= p.count[i++];
    return static_cast<std::int32_t>(i);
}

static void pacenote(pace &p, std::int32_t ms)
{
    ms = std::min(ms, pacemost);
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

// The median of the pace before this line, asked at most once a line.
static std::int32_t paceof(const pace &p, std::int32_t &median)
{
    if (median == -2)
        median = p.n > 0 ? pacemedian(p) : -1;
    return median;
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
    std::int32_t median = -2;          // not asked yet
    for (std::size_t i = 0; i < r.dl.n; i++) {
        const linechar &ch = r.dl.chars[i];
        int cell = ch.first * nkeys + ch.second;
        if (r.c.code[static_cast<std::size_t>(cell)] != ch.code) {
            r.l.stale++;
            continue;
        }
        if (!ch.whole || ch.hinted)
            schedulemiss(r.l, cell, day, lr.time);
        else if (ch.recall >= 0 && slowrecall(ch.recall, paceof(r.learnerpace, median), r.l.slowms))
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

historyreader *beginhistory(const course &c, learner &l)
{
    return new historyreader(c, l, nullptr);
}

void historyrecord(historyreader &r, logreader &log, const logrecord &rec)
{
    r.log = &log;
    if (!record(r, rec))
        r.l.damaged++;
}

void endhistory(historyreader *r, std::int64_t toolong)
{
    r->l.damaged += toolong;
    if (r->learnerpace.n > 0)
        r->l.medianrecall = pacemedian(r->learnerpace);
    delete r;
}

bool readprogress(int fd, const course &c, learner &l)
{
    logreader log(fd);
    historyreader *r = beginhistory(c, l);
    logrecord rec;
    while (nextrecord(log, rec))
        historyrecord(*r, log, rec);
    endhistory(r, log.lines.toolong());
    if (log.lines.error() != 0) {
        errno = log.lines.error();
        return false;
    }
    return true;
}
