// The plan of the course: which characters each teaching lesson brings.
// A learner reads everyday text first, whatever table types it, so the
// order comes from the characters, not from their cells: the comma
// first, since word lines need it, then the order of the counts of
// everyday text, except that the characters of the levels file come by
// their lessons (level 1 by lesson 30, level 2 by lesson 70: the kanji
// of the first school grades). Without counts, the cells' ease by the
// cost model (cost.cpp) stands for them. The cells are still grouped by
// hand order, rows and columns, for the lessons' titles.
//
// A lesson shows one hand order on its chart, so it teaches characters of
// one hand order, the first lesson too: a learner cannot find keys that
// are on no chart. The returns of what is taught are review.cpp's.
#include "mkbook/course.h"
#include "mkbook/mkbookmsg.h"
#include "table/table.h"

#include <algorithm>
#include <array>

constexpr int firstsize = 10;      // characters the first lesson teaches
constexpr int lessonsize = 16;     // and any other at most
// Once the commonest characters are in, a lesson of the alternating orders,
// whose characters fill most lines, teaches fewer, so that more lessons
// have most of what they drill on their chart.
constexpr int alternatesize = 8;
constexpr int alternatefrom = 10;
// The lessons by which every character of level 1 and of level 2 is
// taught (the levels file: the kanji of the first school grade and the
// easiest test level, then of the next ones).
constexpr int firstby = 30;
constexpr int secondby = 70;
// A lesson takes its characters from at most this many lessons' worth
// ahead in the order.
constexpr std::size_t lookahead = 4;
// Each planning that leaves a level late moves its place in the order
// this many characters forward, up to maxattempts times.
constexpr std::size_t placestep = 4;
constexpr int maxattempts = 60;

const char *const handname[handorders] = {"LL", "LR", "RL", "RR"};

static bool inner(int p) { return p % 10 == 4 || p % 10 == 5; }

// The alternating and the same-hand order that the words use more, right
// hand first when they do not tell.
static favoured choosehands(const std::vector<bookword> &words)
{
    std::map<kchar, int> where;
    for (int cell = nkeys * nkeys - 1; cell >= 0; cell--)
        if (kchar c = cellchar(cell))
            where[c] = cell;
    std::array<long, handorders> uses{};
    for (const bookword &w : words)
        for (kchar c : w) {
            auto it = where.find(c);
            if (it != where.end())
                uses[handof(it->second / nkeys) * 2 + handof(it->second % nkeys)]++;
        }
    return favoured{uses[1] > uses[2] ? 1 : 2, uses[0] > uses[3] ? 0 : 3};
}

static group makegroup(const favoured &fv, int ho, int row1, int row2, bool stretch)
{
    group g{ho, row1, row2, stretch, {}, 0};
    for (int c1 = 0; c1 < 5; c1++)
        for (int c2 = 0; c2 < 5; c2++) {
            int j = row1 * 10 + (ho / 2) * 5 + c1;
            int k = row2 * 10 + (ho % 2) * 5 + c2;
            if ((inner(j) || inner(k)) != stretch)
                continue;
            g.cells.push_back(j * nkeys + k);
            g.cost += paircost(fv, j, k);
        }
    std::stable_sort(g.cells.begin(), g.cells.end(), [&](int a, int b) {
        return paircost(fv, a / nkeys, a % nkeys) < paircost(fv, b / nkeys, b % nkeys);
    });
    return g;
}

std::vector<group> makegroups(const std::vector<bookword> &words)
{
    favoured fv = choosehands(words);
    std::vector<group> groups;
    for (int ho = 0; ho < handorders; ho++)
        for (int row1 = 0; row1 < 4; row1++)
            for (int row2 = 0; row2 < 4; row2++)
                for (bool stretch : {false, true})
                    groups.push_back(makegroup(fv, ho, row1, row2, stretch));
    // Easiest group first by its mean cost; the comparison is exact.
    std::stable_sort(groups.begin(), groups.end(), [](const group &a, const group &b) {
        return a.cost * static_cast<int>(b.cells.size()) < b.cost * static_cast<int>(a.cells.size());
    });
    return groups;
}

// The characters of the table in the order the plan meets them, each
// with its count and its level.
void readplan(course &cs, const std::vector<group> &groups, const coursetext &text)
{
    long place = 0;
    for (std::size_t g = 0; g < groups.size(); g++)
        for (int cell : groups[g].cells) {
            kchar c = cellchar(cell);
            place++;
            if (c == 0 || cs.idof.count(c))
                continue;
            // Without counts the table's own order stands for them.
            auto n = text.counts.find(c);
            long freq = text.counts.empty() ? -place : n == text.counts.end() ? 0 : n->second;
            auto lv = text.levels.find(c);
            int level = lv == text.levels.end() ? 0 : static_cast<int>(lv->second);
            cs.idof[c] = static_cast<int>(cs.chars.size());
            cs.chars.push_back({c, groups[g].ho, freq, static_cast<int>(g), 0, level});
        }
}

static std::string grouptitle(const group &g)
{
    return std::string(handname[g.ho]) + " " + msgrowname[g.row1] + "/" + msgrowname[g.row2]
        + (g.stretch ? msginnercolumns : msgfourfingers);
}

static void teach(course &cs, const std::vector<group> &groups, const idline &fresh, int ho)
{
    lesson ls{ho, false, "--", fresh, {}};
    int n = static_cast<int>(cs.lessons.size()) + 1;
    std::vector<int> named;
    for (int id : fresh) {
        chr &ch = cs.chars[id];
        ch.taught = n;
        if (std::find(named.begin(), named.end(), ch.group) == named.end())
            named.push_back(ch.group);
    }
    // The title names the lesson's first group, and no more, so that it
    // stays one line for the reader, which skips one line of at most 126
    // bytes after the header.
    std::sort(named.begin(), named.end());
    ls.title += ' ';
    ls.title += grouptitle(groups[named[0]]);
    ls.title += named.size() > 1 ? msgandmore : ": ";
    for (int id : fresh)
        putchar2(ls.title, cs.chars[id].c);
    cs.lessons.push_back(ls);
}

// The characters a lesson of hand order h teaches at most.
static std::size_t lessonof(const course &cs, int h)
{
    if (cs.lessons.empty())
        return firstsize;
    return alternating(h) && static_cast<int>(cs.lessons.size()) >= alternatefrom ? alternatesize : lessonsize;
}

// The order the course takes the characters in: the comma first, since
// word lines need it between their words, then by the counts; except
// that every character of a level must have come by its place in the
// order (firstplace for level 1, secondplace for levels 1 and 2): when
// what is left of a level only just fits before its place, the most
// frequent of it comes next.
static idline everydayorder(const course &cs, std::size_t firstplace, std::size_t secondplace)
{
    idline byfreq;
    for (std::size_t id = 0; id < cs.chars.size(); id++)
        byfreq.push_back(static_cast<int>(id));
    std::stable_sort(byfreq.begin(), byfreq.end(), [&](int a, int b) {
        bool ca = cs.chars[a].c == commachar(), cb = cs.chars[b].c == commachar();
        return ca != cb ? ca : cs.chars[a].freq > cs.chars[b].freq;
    });
    idline first, second;
    for (int id : byfreq) {
        if (cs.chars[id].level == 1)
            first.push_back(id);
        if (cs.chars[id].level == 1 || cs.chars[id].level == 2)
            second.push_back(id);
    }
    std::vector<bool> placed(cs.chars.size(), false);
    std::size_t leftfirst = first.size(), leftsecond = second.size();
    std::size_t inall = 0, infirst = 0, insecond = 0;
    auto next = [&](const idline &from, std::size_t &at) {
        while (placed[from[at]])
            at++;
        return from[at];
    };
    idline order;
    while (order.size() < byfreq.size()) {
        std::size_t pos = order.size();
        int id;
        if (leftfirst > 0 && pos + leftfirst >= firstplace)
            id = next(first, infirst);
        else if (leftsecond > 0 && pos + leftsecond >= secondplace)
            id = next(second, insecond);
        else
            id = next(byfreq, inall);
        placed[id] = true;
        order.push_back(id);
        if (cs.chars[id].level == 1)
            leftfirst--;
        if (cs.chars[id].level == 1 || cs.chars[id].level == 2)
            leftsecond--;
    }
    return order;
}

// The lessons for an order: each takes the hand order of the first
// character not yet taught, and teaches of that order the characters
// that come next in the order, from no further ahead than a few
// lessons' worth, so that no character comes long before its turn.
static void teachinorder(course &cs, const std::vector<group> &groups, const idline &order)
{
    idline rest = order;
    while (!rest.empty()) {
        int h = cs.chars[rest[0]].ho;
        std::size_t most = lessonof(cs, h);
        std::size_t ahead = lookahead * most;
        idline fresh, left;
        for (std::size_t i = 0; i < rest.size(); i++) {
            int id = rest[i];
            // Too few of the order close by make a lesson too small: then
            // it reaches further.
            bool near = i < ahead || fresh.size() * 2 < most;
            if (cs.chars[id].ho == h && fresh.size() < most && near)
                fresh.push_back(id);
            else
                left.push_back(id);
        }
        teach(cs, groups, fresh, h);
        rest = left;
    }
}

// The lesson by which every character of a level is taught.
static int lastoflevel(const course &cs, int level)
{
    int last = 0;
    for (const chr &ch : cs.chars)
        if (ch.level == level || (level == 2 && ch.level == 1))
            last = std::max(last, ch.taught);
    return last;
}

// The characters taught by lesson n.
static std::size_t taughtby(const course &cs, int n)
{
    std::size_t k = 0;
    for (const chr &ch : cs.chars)
        k += ch.taught > 0 && ch.taught <= n ? 1 : 0;
    return k;
}

// The teaching lessons. A lesson's size and its one hand order move
// characters a little from their places in the order, so the places of
// the levels start at what the lessons up to their deadlines teach and
// move forward until every character of a level comes by its deadline.
void planlessons(course &cs, const std::vector<group> &groups)
{
    std::size_t firstplace = cs.chars.size(), secondplace = cs.chars.size();
    for (int attempt = 0;; attempt++) {
        cs.lessons.clear();
        for (chr &ch : cs.chars)
            ch.taught = 0;
        teachinorder(cs, groups, everydayorder(cs, firstplace, secondplace));
        bool firstlate = lastoflevel(cs, 1) > firstby, secondlate = lastoflevel(cs, 2) > secondby;
        if ((!firstlate && !secondlate) || attempt == maxattempts)
            break;
        auto earlier = [](std::size_t place, std::size_t by) {
            std::size_t base = std::min(place, by);
            return base > placestep ? base - placestep : 0;
        };
        if (firstlate)
            firstplace = earlier(firstplace, taughtby(cs, firstby));
        if (secondlate)
            secondplace = earlier(secondplace, taughtby(cs, secondby));
    }
}
