// The practice log read record by record into the schedule: every line
// record's characters, matched to their cells through the key layout of
// the run that wrote it, and every pass record. A log written by the other
// key layout thus lands on the same cells. The record format and its
// escaping are the log's (stats/stats.h); damaged lines are counted and
// passed over, as varku-stats passes them over.
#include "progress/progress.h"
#include "stats/stats.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <unistd.h>

constexpr std::size_t blocksize = 1 << 20;
constexpr std::size_t maxfields = 12;

struct runkeys {
    std::string id;
    std::array<std::int8_t, 256> pos;
};

struct historyreader {
    const course &c;
    learner &l;
    std::vector<runkeys> runs;
    std::array<std::string_view, maxfields> f;
    std::size_t n = 0;
    std::string scratch[3];
};

static void split(historyreader &r, std::string_view line)
{
    r.n = 0;
    std::size_t start = 0;
    while (r.n < maxfields) {
        std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            r.f[r.n++] = line.substr(start);
            return;
        }
        r.f[r.n++] = line.substr(start, tab - start);
        start = tab + 1;
    }
    r.n = maxfields + 1;    // more fields than any record has
}

static bool number(std::string_view s, std::int64_t &v)
{
    if (s.empty() || s.size() > 18)
        return false;
    v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + (ch - '0');
    }
    return true;
}

// A field as its bytes, unescaped only where it holds an escape (or a
// byte no writer leaves raw, which logunescape refuses).
static bool bytesof(std::string_view field, std::string &scratch, std::string_view &out)
{
    for (char ch : field) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7f || b == '\\') {
            scratch.clear();
            if (!logunescape(scratch, field))
                return false;
            out = scratch;
            return true;
        }
    }
    out = field;
    return true;
}

static bool runrecord(historyreader &r)
{
    std::int64_t t;
    if (r.n != 6 || !number(r.f[1], t) || r.f[2].empty() || r.f[4].size() != nkeys)
        return false;
    runkeys rk;
    rk.id = r.f[2];
    rk.pos.fill(-1);
    for (int p = 0; p < nkeys; p++) {
        auto b = static_cast<unsigned char>(r.f[4][static_cast<std::size_t>(p)]);
        if (b <= ' ' || b >= 0x7f || rk.pos[b] >= 0)
            return false;
        rk.pos[b] = static_cast<std::int8_t>(p);
    }
    r.runs.push_back(rk);
    if (r.l.layoutname.empty())
        logunescape(r.l.layoutname, r.f[3]);
    return true;
}

static const runkeys *runof(const historyreader &r, std::string_view id)
{
    for (std::size_t i = r.runs.size(); i-- > 0;)
        if (r.runs[i].id == id)
            return &r.runs[i];
    return nullptr;
}

static bool passrecord(historyreader &r)
{
    std::int64_t t, pass, repeat, keys, errors, seconds;
    if (r.n != 10 || !number(r.f[1], t) || !number(r.f[4], pass) || !number(r.f[5], repeat) ||
        !number(r.f[6], keys) || !number(r.f[7], errors) || !number(r.f[8], seconds) ||
        (r.f[9] != "0" && r.f[9] != "1"))
        return false;
    std::string_view lesson;
    if (!bytesof(r.f[3], r.scratch[0], lesson))
        return false;
    schedulepass(r.l, std::string(lesson), dayof(t), keys, errors, r.f[9] == "1");
    return true;
}

// One character of UTF-8 text: its length and code point, 0 for none.
static std::size_t nextchar(std::string_view s, std::size_t at, std::uint32_t &code)
{
    const auto *u = reinterpret_cast<const unsigned char *>(s.data()) + at;
    std::size_t left = s.size() - at;
    if (left == 0)
        return 0;
    std::size_t len = u[0] < 0x80 ? 1 : u[0] >= 0xf0 ? 4 : u[0] >= 0xe0 ? 3 : u[0] >= 0xc0 ? 2 : 0;
    if (len == 0 || len > left)
        return 0;
    std::uint32_t cp = len == 1 ? u[0] : u[0] & (0x7fu >> len);
    for (std::size_t i = 1; i < len; i++) {
        if ((u[i] & 0xc0) != 0x80)
            return 0;
        cp = cp << 6 | (u[i] & 0x3fu);
    }
    code = cp;
    return len;
}

struct linehit {
    std::int16_t cell;
    bool whole;
};

// The line's characters, each cell once: missed if it was missed at any
// of its places. False when the text and the pairs tell different lines.
static bool linehits(const runkeys *rk, std::string_view text, std::string_view pairs,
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
        int p1 = rk ? rk->pos[static_cast<unsigned char>(pairs[2 * u])] : -1;
        int p2 = rk && unitlen == 2 ? rk->pos[static_cast<unsigned char>(pairs[2 * u + 1])] : -1;
        if (p1 < 0 || p2 < 0) {
            if (text.compare(at, unitlen, pairs, 2 * u, unitlen) != 0)
                return false;
            at += unitlen;
            continue;
        }
        std::uint32_t code = 0;
        std::size_t len = nextchar(text, at, code);
        if (len == 0)
            return false;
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

static bool linerecord(historyreader &r)
{
    std::int64_t t, errors, seconds, millis;
    if (r.n != 11 || !number(r.f[1], t) || !number(r.f[7], errors) ||
        !number(r.f[8], seconds) || !number(r.f[9], millis))
        return false;
    std::string_view text, pairs, keys;
    if (!bytesof(r.f[4], r.scratch[0], text) || !bytesof(r.f[5], r.scratch[1], pairs) ||
        !bytesof(r.f[6], r.scratch[2], keys))
        return false;
    static std::vector<linehit> hits;
    hits.clear();
    std::int64_t stale = 0;
    if (!linehits(runof(r, r.f[2]), text, pairs, r.f[10], r.c, hits, stale))
        return false;
    r.l.stale += stale;
    std::int32_t day = dayof(t);
    for (const linehit &h : hits) {
        if (h.whole)
            schedulewhole(r.l, h.cell, day);
        else
            schedulemiss(r.l, h.cell, day, t);
    }
    return true;
}

static void record(historyreader &r, std::string_view line)
{
    split(r, line);
    bool ok = false;
    if (r.f[0] == "L")
        ok = linerecord(r);
    else if (r.f[0] == "P")
        ok = passrecord(r);
    else if (r.f[0] == "R")
        ok = runrecord(r);
    else if (r.f[0] == logmagic)
        ok = r.n == 3 && r.f[1] == std::to_string(logversion);
    if (!ok)
        r.l.damaged++;
}

bool readprogress(int fd, const course &c, learner &l)
{
    historyreader r{c, l, {}, {}, 0, {}};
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
        std::size_t end = have + static_cast<std::size_t>(n), start = 0;
        while (const void *nl = std::memchr(buf.data() + start, '\n', end - start)) {
            auto at = static_cast<std::size_t>(static_cast<const char *>(nl) - buf.data());
            if (!skipping)
                record(r, std::string_view(buf.data() + start, at - start));
            skipping = false;
            start = at + 1;
        }
        have = end - start;
        if (have == buf.size()) {
            if (!skipping)
                l.damaged++;
            skipping = true;
            have = 0;
        } else if (start > 0) {
            std::memmove(buf.data(), buf.data() + start, have);
        }
    }
    if (have > 0 && !skipping)
        record(r, std::string_view(buf.data(), have));
    return true;
}
