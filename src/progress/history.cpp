// The practice log read record by record into the schedule: every line
// record's characters, matched to their cells through the key layout of
// the run that wrote it, and every pass record. A log written by the other
// key layout thus lands on the same cells. The records come from the log's
// reader (log/logread.h); damaged lines are counted and passed over, as
// varku-stats passes them over.
#include "progress/progress.h"
#include "log/logread.h"
#include "base/utf8.h"

#include <cerrno>
#include <string_view>

// The log's key positions are the table's.
static_assert(layoutkeys == nkeys);

struct historyreader {
    const course &c;
    learner &l;
    runindex runs;
    std::string scratch[3];
};

static void addrunrecord(historyreader &r, const runrecord &rr)
{
    addrun(r.runs, rr.run, rr.layout);
    if (r.l.layoutname.empty())
        logunescape(r.l.layoutname, rr.layoutname);
}

static bool addpass(historyreader &r, const passrecord &pr)
{
    std::string_view lesson;
    if (!logfieldbytes(pr.lesson, r.scratch[0], lesson))
        return false;
    schedulepass(r.l, std::string(lesson), dayof(pr.time), pr.keys, pr.errors, pr.interrupted);
    return true;
}

struct linehit {
    std::int16_t cell;
    bool whole;
};

// The line's characters, each cell once: missed if it was missed at any
// of its places. False when the text and the pairs tell different lines.
static bool linehits(const layoutpos *rk, std::string_view text, std::string_view pairs,
                     std::string_view whole, const course &c, std::vector<linehit> &hits,
                     std::int64_t &stale)
{
    if (whole.size() != (pairs.size() + 1) / 2)
        return false;
    std::size_t at = 0;
    for (std::size_t u = 0; u < whole.size(); u++) {
        if (whole[u] != '0' && whole[u] != '1')
            return false;
        std::size_t unitlen = 2 * u + 1 < pairs.size() ? 2 : 1;
        int p1 = rk ? (*rk)[static_cast<unsigned char>(pairs[2 * u])] : -1;
        int p2 = rk && unitlen == 2 ? (*rk)[static_cast<unsigned char>(pairs[2 * u + 1])] : -1;
        if (p1 < 0 || p2 < 0) {
            if (text.compare(at, unitlen, pairs, 2 * u, unitlen) != 0)
                return false;
            at += unitlen;
            continue;
        }
        std::uint32_t code = 0;
        std::size_t len;
        const auto *t = reinterpret_cast<const unsigned char *>(text.data()) + at;
        // Kanji and kana take three bytes: the case worth a shortcut.
        if (text.size() - at >= 3 && (t[0] & 0xf0) == 0xe0 && (t[1] & 0xc0) == 0x80 && (t[2] & 0xc0) == 0x80) {
            code = (t[0] & 0x0fu) << 12 | (t[1] & 0x3fu) << 6 | (t[2] & 0x3fu);
            len = 3;
        } else if ((len = utf8decode(reinterpret_cast<const unsigned char *>(text.data()) + at, text.size() - at, code)) == 0) {
            return false;
        }
        at += len;
        auto cell = static_cast<std::int16_t>(p1 * nkeys + p2);
        if (c.code[static_cast<std::size_t>(cell)] != code) {
            stale++;
            continue;
        }
        // Each cell once. Where it stands in hits is kept by the cell; an
        // entry left from an earlier line points at another cell or past
        // the end, since hits holds each cell once.
        static std::array<std::uint16_t, ncells> seenat{};
        bool w = whole[u] == '1';
        auto i = static_cast<std::size_t>(cell);
        if (seenat[i] < hits.size() && hits[seenat[i]].cell == cell) {
            hits[seenat[i]].whole = hits[seenat[i]].whole && w;
        } else {
            seenat[i] = static_cast<std::uint16_t>(hits.size());
            hits.push_back(linehit{cell, w});
        }
    }
    return at == text.size();
}

static bool addline(historyreader &r, const linerecord &lr)
{
    std::string_view text, pairs;
    if (!logfieldbytes(lr.text, r.scratch[0], text) || !logfieldbytes(lr.pairs, r.scratch[1], pairs))
        return false;
    static std::vector<linehit> hits;
    hits.clear();
    std::int64_t stale = 0;
    if (!linehits(runlayout(r.runs, lr.run), text, pairs, lr.whole, r.c, hits, stale))
        return false;
    r.l.stale += stale;
    std::int32_t day = dayof(lr.time);
    for (const linehit &h : hits) {
        if (h.whole)
            schedulewhole(r.l, h.cell, day);
        else
            schedulemiss(r.l, h.cell, day, lr.time);
    }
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
    historyreader r{c, l, {}, {}};
    loglines lines(fd);
    logrecord rec;
    std::string_view line;
    while (lines.next(line)) {
        lookahead(r.runs, lines.ahead());
        parserecord(line, rec);
        if (!record(r, rec))
            l.damaged++;
    }
    if (lines.error() != 0) {
        errno = lines.error();
        return false;
    }
    l.damaged += lines.toolong();
    return true;
}
