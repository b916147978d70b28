// The plan of the course: which characters each teaching lesson brings.
// The plan depends on the key pairs alone, so that any table gets a
// course: the cells are grouped by hand order, the rows of the two
// strokes and whether a stroke needs the index finger's stretch to the
// inner column, and the groups are taught from the easiest to the hardest
// by the cost model (cost.cpp), which is the one that tools/mktable.py
// places the bundled table's characters by. So with the bundled table the
// most frequent characters come first. Within the groups of a hand order
// the characters come in the order of their counts in running text, when
// counts are given.
//
// A lesson shows one hand order on its chart, so it teaches characters of
// one hand order. The first lesson alone takes the most frequent
// characters of both alternating orders on the home rows: they are what
// every line needs. The returns of what is taught are review.cpp's.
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

// The characters of the table in the order the plan meets them, and for
// each group those it meets there first, most frequent first.
std::vector<idline> readplan(course &cs, const std::vector<group> &groups, const coursetext &text)
{
    std::vector<idline> bygroup;
    long place = 0;
    for (std::size_t g = 0; g < groups.size(); g++) {
        idline ids;
        for (int cell : groups[g].cells) {
            kchar c = cellchar(cell);
            place++;
            if (c == 0 || cs.idof.count(c))
                continue;
            // Without counts the table's own order stands for them.
            auto n = text.counts.find(c);
            long freq = text.counts.empty() ? -place : n == text.counts.end() ? 0 : n->second;
            int id = static_cast<int>(cs.chars.size());
            cs.idof[c] = id;
            ids.push_back(id);
            cs.chars.push_back({c, groups[g].ho, freq, static_cast<int>(g), 0});
        }
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return cs.chars[a].freq > cs.chars[b].freq; });
        bygroup.push_back(ids);
    }
    return bygroup;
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

// The first lesson: the most frequent characters of the first group, and
// of the second when it is the other alternating order on the same rows,
// the comma first among them. Returns the groups it drew from.
static std::size_t firstlesson(course &cs, const std::vector<group> &groups, const std::vector<idline> &bygroup)
{
    std::size_t from = 1;
    idline pool = bygroup[0];
    const group &g0 = groups[0];
    if (groups.size() > 1 && groups[1].row1 == g0.row1 && groups[1].row2 == g0.row2
        && groups[1].stretch == g0.stretch && alternating(groups[1].ho)) {
        pool.insert(pool.end(), bygroup[1].begin(), bygroup[1].end());
        from = 2;
    }
    auto morefrequent = [&](int a, int b) { return cs.chars[a].freq > cs.chars[b].freq; };
    // The comma comes first: word lines need it between their words.
    std::stable_sort(pool.begin(), pool.end(), [&](int a, int b) {
        bool ca = cs.chars[a].c == commachar(), cb = cs.chars[b].c == commachar();
        return ca != cb ? ca : morefrequent(a, b);
    });
    pool.resize(std::min<std::size_t>(pool.size(), firstsize));
    std::stable_sort(pool.begin(), pool.end(), morefrequent);
    // Its chart shows the hand order most of them are typed in.
    std::array<int, handorders> count{};
    for (int id : pool)
        count[cs.chars[id].ho]++;
    int ho = g0.ho;
    for (int h = 0; h < handorders; h++)
        if (count[h] > count[ho])
            ho = h;
    if (!pool.empty())
        teach(cs, groups, pool, ho);
    return from;
}

// The characters a lesson of hand order h teaches at most.
static std::size_t lessonof(const course &cs, int h)
{
    return alternating(h) && static_cast<int>(cs.lessons.size()) >= alternatefrom ? alternatesize : lessonsize;
}

// Teaches the first n characters waiting in p.
static void teachfirst(course &cs, const std::vector<group> &groups, idline &p, int h, std::size_t n)
{
    idline fresh(p.begin(), p.begin() + static_cast<long>(n));
    p.erase(p.begin(), p.begin() + static_cast<long>(n));
    teach(cs, groups, fresh, h);
}

// The teaching lessons: the characters of each hand order wait in the
// plan's order until a lesson's worth has come together.
void planlessons(course &cs, const std::vector<group> &groups, const std::vector<idline> &bygroup)
{
    if (groups.empty())
        return;
    std::array<idline, handorders> pending;
    std::size_t from = firstlesson(cs, groups, bygroup);
    for (std::size_t g = 0; g < from; g++)
        for (int id : bygroup[g])
            if (cs.chars[id].taught == 0)
                pending[cs.chars[id].ho].push_back(id);
    for (std::size_t g = from; g < groups.size(); g++) {
        int h = groups[g].ho;
        idline &p = pending[h];
        p.insert(p.end(), bygroup[g].begin(), bygroup[g].end());
        while (p.size() >= lessonof(cs, h))
            teachfirst(cs, groups, p, h, lessonof(cs, h));
    }
    // What is left, the order that the plan met first before the others,
    // in even lessons.
    for (;;) {
        int best = -1;
        for (int h = 0; h < handorders; h++) {
            const idline &p = pending[h];
            if (!p.empty() && (best < 0 || cs.chars[p[0]].group < cs.chars[pending[best][0]].group))
                best = h;
        }
        if (best < 0)
            break;
        idline &p = pending[best];
        std::size_t n = p.size(), most = lessonof(cs, best);
        std::size_t parts = (n + most - 1) / most;
        teachfirst(cs, groups, p, best, (n + parts - 1) / parts);
    }
}
