// The Leitner schedule of every character, the passes of every lesson,
// and what they add up to on a given day. The log's records reach here
// through readprogress (history.cpp); the course through readcourse.
#include "progress/progress.h"
#include "base/base.h"

#include <algorithm>
#include <ctime>

// The day in hand is kept with its bounds: a log's records come mostly in
// the order of time, and localtime_r and mktime are slow beside the rest.
struct daycache {
    std::int64_t start = 1, end = 0;
    std::int32_t day = 0;
};
static daycache cache;

std::int32_t dayof(std::int64_t t)
{
    if (t >= cache.start && t < cache.end)
        return cache.day;
    auto tt = static_cast<std::time_t>(t);
    struct tm tm;
    if (localtime_r(&tt, &tm) == nullptr) {
        cache = daycache{};
        return 0;
    }
    auto day = static_cast<std::int32_t>(civilday(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday));
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    std::int64_t start = mktime(&tm);
    tm.tm_mday++;
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    std::int64_t end = mktime(&tm);
    if (t >= start && t < end)
        cache = daycache{start, end, day};
    else
        cache = daycache{};
    return day;
}

std::int32_t ymdof(std::int32_t day)
{
    return static_cast<std::int32_t>(civilymd(day));
}

bool isdue(const cellstate &c, std::int32_t today)
{
    return c.level >= 0 && today - c.stepday >= intervals[static_cast<std::size_t>(c.level)];
}

void schedulemiss(learner &l, int cell, std::int32_t day, std::int64_t t)
{
    cellstate &c = l.cells[static_cast<std::size_t>(cell)];
    c.level = 0;
    c.stepday = day;
    c.lastmiss = t;
    c.slow = false;
}

// A step sets the day of the last step to today, so a second success on
// the same day finds the character no longer due.
void schedulewhole(learner &l, int cell, std::int32_t day)
{
    cellstate &c = l.cells[static_cast<std::size_t>(cell)];
    c.slow = false;
    if (c.level < 0) {
        c.level = 0;
        c.stepday = day;
    } else if (isdue(c, day)) {
        if (c.level + 1 < static_cast<int>(intervals.size()))
            c.level++;
        c.stepday = day;
    }
}

// A hard success: the interval is not raised, but a due character is not
// due again until the same interval has passed once more.
void scheduleslow(learner &l, int cell, std::int32_t day)
{
    cellstate &c = l.cells[static_cast<std::size_t>(cell)];
    c.slow = true;
    if (c.level < 0 || isdue(c, day)) {
        c.level = std::max<std::int8_t>(c.level, 0);
        c.stepday = day;
    }
}

void schedulepass(learner &l, const std::string &lesson, std::int32_t day, std::int64_t keys,
                  std::int64_t errors, bool interrupted)
{
    lessonpasses &p = l.passes[lesson];
    p.count++;
    p.lastkeys = keys;
    p.lasterrors = errors;
    p.lastinterrupted = interrupted;
    if (interrupted)
        return;
    if (p.firstcomplete < 0)
        p.firstcomplete = day;
    // Error rates compared as fractions: errors * keys stays far below
    // 2^63 for any count a log can hold.
    if (keys > 0 && (!p.havebest || errors * p.bestkeys < p.besterrors * keys)) {
        p.bestkeys = keys;
        p.besterrors = errors;
        p.havebest = true;
    }
}

bool mastered(const lessonpasses &p, std::int32_t tenths)
{
    return p.havebest && p.besterrors * 1000 <= p.bestkeys * tenths;
}

static const lessonpasses *passesof(const learner &l, const std::string &name)
{
    auto it = l.passes.find(name);
    return it == l.passes.end() ? nullptr : &it->second;
}

// Most overdue first; of those equally overdue, the one missed last; then
// the cell order, so that the choice is the same on every call.
static void orderdue(const learner &l, std::int32_t today, std::vector<std::int16_t> &due)
{
    auto overdue = [&](std::int16_t cell) {
        const cellstate &c = l.cells[static_cast<std::size_t>(cell)];
        return today - c.stepday - intervals[static_cast<std::size_t>(c.level)];
    };
    std::sort(due.begin(), due.end(), [&](std::int16_t a, std::int16_t b) {
        std::int32_t oa = overdue(a), ob = overdue(b);
        if (oa != ob)
            return oa > ob;
        std::int64_t ma = l.cells[static_cast<std::size_t>(a)].lastmiss;
        std::int64_t mb = l.cells[static_cast<std::size_t>(b)].lastmiss;
        if (ma != mb)
            return ma > mb;
        return a < b;
    });
}

progress assess(const course &c, const learner &l, std::int32_t today, std::int32_t tenths)
{
    progress p;
    p.lessons = c.lessons.size();
    p.next = c.lessons.size();
    p.taughtcell.assign(ncells, false);
    p.state.assign(ncells, charstate::untaught);
    for (std::size_t i = 0; i < c.lessons.size(); i++) {
        const lessonpasses *lp = passesof(l, c.lessons[i].name);
        if (lp != nullptr && mastered(*lp, tenths))
            p.mastered++;
        else if (p.next == c.lessons.size())
            p.next = i;
        if (lp != nullptr && lp->firstcomplete >= 0)
            for (std::int16_t cell : c.lessons[i].cells)
                p.taughtcell[static_cast<std::size_t>(cell)] = true;
    }
    for (int cell = 0; cell < ncells; cell++) {
        if (!p.taughtcell[static_cast<std::size_t>(cell)])
            continue;
        p.taught++;
        const cellstate &s = l.cells[static_cast<std::size_t>(cell)];
        if (s.level >= masteredlevel)
            p.masteredchars++;
        else
            p.learning++;
        charstate &st = p.state[static_cast<std::size_t>(cell)];
        st = s.level >= masteredlevel ? charstate::mastered : charstate::learning;
        if (isdue(s, today)) {
            p.duecells.push_back(static_cast<std::int16_t>(cell));
            st = charstate::due;
        } else if (s.slow) {
            p.slowcells.push_back(static_cast<std::int16_t>(cell));
            st = charstate::slow;
        }
    }
    p.due = p.duecells.size();
    p.slow = p.slowcells.size();
    orderdue(l, today, p.duecells);
    return p;
}

charstate stateof(const progress &p, int cell)
{
    if (cell < 0 || static_cast<std::size_t>(cell) >= p.state.size())
        return charstate::untaught;
    return p.state[static_cast<std::size_t>(cell)];
}

std::vector<std::pair<std::int32_t, std::size_t>> taughtbyday(const course &c, const learner &l)
{
    // The day each cell was first taught: the first complete pass of any
    // lesson that holds it.
    std::vector<std::int32_t> first(ncells, -1);
    for (const courselesson &cl : c.lessons) {
        const lessonpasses *lp = passesof(l, cl.name);
        if (lp == nullptr || lp->firstcomplete < 0)
            continue;
        for (std::int16_t cell : cl.cells) {
            std::int32_t &f = first[static_cast<std::size_t>(cell)];
            if (f < 0 || lp->firstcomplete < f)
                f = lp->firstcomplete;
        }
    }
    std::map<std::int32_t, std::size_t> newon;
    for (std::int32_t f : first)
        if (f >= 0)
            newon[f]++;
    std::vector<std::pair<std::int32_t, std::size_t>> out;
    std::size_t sum = 0;
    for (const auto &[day, n] : newon)
        out.emplace_back(day, sum += n);
    return out;
}
