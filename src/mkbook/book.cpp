// The course plan and the lesson lines. The plan depends on the key pairs
// alone, so that any table gets a course: the cells are grouped by hand
// order, the rows of the two strokes and whether a stroke needs the index
// finger's stretch to the inner column, and the groups are taught from the
// easiest to the hardest by the cost model below, which is the one that
// tools/mktable.py places the bundled table's characters by (keep the two
// in step). So with the bundled table the most frequent characters come
// first. Within the groups of a hand order the characters come in the
// order of their counts in running text, when counts are given.
//
// A lesson shows one hand order on its chart, so it teaches characters of
// one hand order, and its words and sentences are chosen for the
// characters on that chart. The first lesson alone takes the most
// frequent characters of both alternating orders on the home rows: they
// are what every line needs.
//
// Review is spaced: a character comes back 1, 4 and 16 lessons after
// it is taught, in a lesson of its own hand order at or soon after that
// distance, inside a word or a sentence. Closing reviews at the end take
// the characters taught last, and sentences most of all. Where the comma
// is not on a lesson's chart and the brackets 「」 are, its words stand in
// brackets instead of between commas.
//
// Lesson lines hold only two-byte characters of the table, at most 36 of
// them (72 keys), so that an answer with a few extra keys still fits the
// screen, and never begin with a byte that the lesson reader acts on.
#include "mkbook/mkbook.h"
#include "table/table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>

constexpr int maxline = 36;
constexpr int earlyline = 20;      // in the first lessons, while words are few and new
constexpr int earlylessons = 4;
constexpr int randline = 24;       // characters in a line of drawn characters
constexpr int firstsize = 10;      // characters the first lesson teaches
constexpr int lessonsize = 16;     // and any other at most
// Once the commonest characters are in, a lesson of the alternating orders,
// whose characters fill most lines, teaches fewer, so that more lessons
// have most of what they drill on their chart.
constexpr int alternatesize = 8;
constexpr int alternatefrom = 10;
constexpr int minlines = 6;
constexpr int maxlines = 12;
constexpr int teachlines = 12;     // lines of a lesson that teaches
constexpr int sentencesfrom = 300; // characters taught before lessons close with sentences
constexpr int minsentence = 8;     // a sentence line holds one or more whole sentences
constexpr int sentenceuses = 2;    // no sentence is drilled more often
constexpr int closingreviews = 16;
constexpr int reviewsentences = 8; // of a closing review's 12 lines
constexpr int laterfrom = 40;      // lessons after which more lines are sentences
constexpr int latersentences = 4;  // at most, from then on
constexpr double wantshare = 0.7;  // of what a lesson drills, on its chart
static const int reviewgaps[] = {1, 4, 16};

// The cost model, in hundredths: a key costs its row and its finger, a
// pair its two keys and the change between them.
static const std::array<int, 4> rowcost = {250, 100, 0, 140};   // digit, upper, home, lower
// By key column: little, ring, middle, index, inner | inner, index, middle, ring, little.
static const std::array<int, 10> fingercost = {100, 50, 10, 0, 70, 70, 0, 10, 50, 100};
// Which finger strikes a column: the index finger owns the inner column.
static const std::array<int, 10> fingerof = {0, 1, 2, 3, 3, 6, 6, 7, 8, 9};
constexpr int samehand = 200;
constexpr int samefinger = 100;
constexpr int preferred = -5;      // the hand order that words use most

static bool inner(int p) { return p % 10 == 4 || p % 10 == 5; }

// Hand orders as first hand * 2 + second hand: LL 0, LR 1, RL 2, RR 3.
static const char *const handname[4] = {"LL", "LR", "RL", "RR"};
static const char *const rowname[4] = {"digit", "upper", "home", "lower"};

struct plan {
    int altfirst;                  // LR or RL: the alternating order taught first
    int samefirst;                 // LL or RR
};

static int paircost(const plan &pl, int j, int k)
{
    int cost = rowcost[j / 10] + fingercost[j % 10] + rowcost[k / 10] + fingercost[k % 10];
    int ho = handof(j) * 2 + handof(k);
    if (handof(j) == handof(k)) {
        cost += samehand;
        if (j != k && fingerof[j % 10] == fingerof[k % 10])
            cost += samefinger;
    }
    if (ho == pl.altfirst || ho == pl.samefirst)
        cost += preferred;
    return cost;
}

struct group {
    int ho, row1, row2;
    bool stretch;
    std::vector<int> cells;        // 40 * first + second, easiest first
    int cost;                      // sum over the cells
};

// The alternating and the same-hand order that the words use more, right
// hand first when they do not tell.
static plan choosehands(const std::vector<bookword> &words)
{
    std::map<kchar, int> where;
    for (int cell = nkeys * nkeys - 1; cell >= 0; cell--)
        if (kchar c = cellchar(cell))
            where[c] = cell;
    std::array<long, 4> uses{};
    for (const bookword &w : words)
        for (kchar c : w) {
            auto it = where.find(c);
            if (it != where.end())
                uses[handof(it->second / nkeys) * 2 + handof(it->second % nkeys)]++;
        }
    return plan{uses[1] > uses[2] ? 1 : 2, uses[0] > uses[3] ? 0 : 3};
}

static std::vector<group> makegroups(const plan &pl)
{
    std::vector<group> groups;
    for (int ho = 0; ho < 4; ho++)
        for (int row1 = 0; row1 < 4; row1++)
            for (int row2 = 0; row2 < 4; row2++)
                for (bool stretch : {false, true}) {
                    group g{ho, row1, row2, stretch, {}, 0};
                    for (int c1 = 0; c1 < 5; c1++)
                        for (int c2 = 0; c2 < 5; c2++) {
                            int j = row1 * 10 + (ho / 2) * 5 + c1;
                            int k = row2 * 10 + (ho % 2) * 5 + c2;
                            if ((inner(j) || inner(k)) != stretch)
                                continue;
                            g.cells.push_back(j * nkeys + k);
                            g.cost += paircost(pl, j, k);
                        }
                    std::stable_sort(g.cells.begin(), g.cells.end(), [&](int a, int b) {
                        return paircost(pl, a / nkeys, a % nkeys) < paircost(pl, b / nkeys, b % nkeys);
                    });
                    groups.push_back(g);
                }
    // Easiest group first by its mean cost; the comparison is exact.
    std::stable_sort(groups.begin(), groups.end(), [](const group &a, const group &b) {
        return a.cost * static_cast<int>(b.cells.size()) < b.cost * static_cast<int>(a.cells.size());
    });
    return groups;
}


// The drawing is the program's own, so that a book comes out the same
// on every machine.
static std::uint32_t drawstate = 1;
static std::uint32_t draw(std::uint32_t n)
{
    drawstate ^= drawstate << 13;
    drawstate ^= drawstate >> 17;
    drawstate ^= drawstate << 5;
    return drawstate % n;
}

static void putchar2(std::string &s, kchar c)
{
    s.push_back(static_cast<char>(c >> 8));
    s.push_back(static_cast<char>(c & 0xFF));
}

// 、 in the table's encoding: between the words of a line once it is taught.
static kchar commachar()
{
    return tableeuc ? 0xA1A2 : 0x8141;
}

// Characters are held as indices into the course's character list.
using idline = std::vector<int>;

struct chr {
    kchar c;
    int ho;
    long freq;
    int group;                     // where the plan meets it first
    int taught;                    // the lesson, from 1; 0 while not taught
};

struct item {                      // a word or a sentence
    idline ids;
    int ready;                     // the lesson by which all its characters are taught, 0 never
};

struct lesson {
    int ho;
    bool review;
    std::string title;
    idline fresh;                  // taught here
    idline due;                    // brought back here
};

struct course {
    std::vector<chr> chars;
    std::map<kchar, int> idof;
    std::vector<item> words, sentences;
    std::vector<std::vector<int>> wordswith;   // by character
    std::vector<std::vector<int>> sentenceswith; // by character
    std::vector<idline> blocked;
    std::vector<lesson> lessons;
    int comma = -1;
    int open = -1, close = -1;     // 「 and 」
    int teaching = 0;              // lessons before the closing reviews
};

struct usage {
    std::vector<int> words, sentences;
};

static idline toids(const course &cs, const bookword &w)
{
    idline r;
    for (kchar c : w) {
        auto it = cs.idof.find(c);
        if (it == cs.idof.end())
            return {};
        r.push_back(it->second);
    }
    return r;
}

static bool hasblocked(const course &cs, const idline &line)
{
    for (const idline &b : cs.blocked)
        if (std::search(line.begin(), line.end(), b.begin(), b.end()) != line.end())
            return true;
    return false;
}

// The characters of the table in the order the plan meets them, and for
// each group those it meets there first, most frequent first.
static std::vector<idline> readplan(course &cs, const std::vector<group> &groups, const coursetext &text)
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
            cs.idof[c] = static_cast<int>(cs.chars.size());
            ids.push_back(static_cast<int>(cs.chars.size()));
            cs.chars.push_back({c, groups[g].ho, freq, static_cast<int>(g), 0});
        }
        std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) { return cs.chars[a].freq > cs.chars[b].freq; });
        bygroup.push_back(ids);
    }
    return bygroup;
}

static std::string grouptitle(const group &g)
{
    return std::string(handname[g.ho]) + " " + rowname[g.row1] + "/" + rowname[g.row2]
        + (g.stretch ? ", inner columns" : ", four fingers");
}

static void teach(course &cs, const std::vector<group> &groups, idline fresh, int ho)
{
    lesson ls{ho, false, "--", fresh, {}};
    int n = static_cast<int>(cs.lessons.size()) + 1;
    std::vector<int> named;
    for (int id : fresh) {
        cs.chars[id].taught = n;
        if (std::find(named.begin(), named.end(), cs.chars[id].group) == named.end())
            named.push_back(cs.chars[id].group);
    }
    // The title names the lesson's first group, and no more, so that it
    // stays one line for the reader, which skips one line of at most 126
    // bytes after the header.
    std::sort(named.begin(), named.end());
    ls.title += " " + grouptitle(groups[static_cast<std::size_t>(named[0])]) + (named.size() > 1 ? " and more: " : ": ");
    for (int id : fresh)
        putchar2(ls.title, cs.chars[id].c);
    cs.lessons.push_back(ls);
}

// The teaching lessons: the characters of each hand order wait in the
// plan's order until a lesson's worth has come together.
static void planlessons(course &cs, const std::vector<group> &groups, const std::vector<idline> &bygroup)
{
    if (groups.empty())
        return;
    std::array<idline, 4> pending;
    std::size_t from = 1;
    idline pool = bygroup[0];
    const group &g0 = groups[0];
    if (groups.size() > 1 && groups[1].row1 == g0.row1 && groups[1].row2 == g0.row2
        && groups[1].stretch == g0.stretch && (groups[1].ho == 1 || groups[1].ho == 2)) {
        pool.insert(pool.end(), bygroup[1].begin(), bygroup[1].end());
        from = 2;
    }
    // The comma comes first: word lines need it between their words.
    std::stable_sort(pool.begin(), pool.end(), [&](int a, int b) {
        bool ca = cs.chars[static_cast<std::size_t>(a)].c == commachar(), cb = cs.chars[static_cast<std::size_t>(b)].c == commachar();
        return ca != cb ? ca : cs.chars[static_cast<std::size_t>(a)].freq > cs.chars[static_cast<std::size_t>(b)].freq;
    });
    pool.resize(std::min<std::size_t>(pool.size(), firstsize));
    std::stable_sort(pool.begin(), pool.end(), [&](int a, int b) {
        return cs.chars[static_cast<std::size_t>(a)].freq > cs.chars[static_cast<std::size_t>(b)].freq;
    });
    std::array<int, 4> count{};
    for (int id : pool)
        count[static_cast<std::size_t>(cs.chars[id].ho)]++;
    int ho = g0.ho;
    for (int h = 0; h < 4; h++)
        if (count[static_cast<std::size_t>(h)] > count[static_cast<std::size_t>(ho)])
            ho = h;
    if (!pool.empty())
        teach(cs, groups, pool, ho);
    for (std::size_t g = 0; g < from; g++)
        for (int id : bygroup[g])
            if (cs.chars[id].taught == 0)
                pending[static_cast<std::size_t>(cs.chars[id].ho)].push_back(id);

    auto emit = [&](int h, std::size_t n) {
        idline &p = pending[static_cast<std::size_t>(h)];
        idline fresh(p.begin(), p.begin() + static_cast<long>(n));
        p.erase(p.begin(), p.begin() + static_cast<long>(n));
        teach(cs, groups, fresh, h);
    };
    auto size = [&](int h) -> std::size_t {
        return (h == 1 || h == 2) && static_cast<int>(cs.lessons.size()) >= alternatefrom ? alternatesize : lessonsize;
    };
    for (std::size_t g = from; g < groups.size(); g++) {
        int h = groups[g].ho;
        idline &p = pending[static_cast<std::size_t>(h)];
        p.insert(p.end(), bygroup[g].begin(), bygroup[g].end());
        while (p.size() >= size(h))
            emit(h, size(h));
    }
    // What is left, the order that the plan met first before the others,
    // in even lessons.
    for (;;) {
        int best = -1;
        for (int h = 0; h < 4; h++) {
            const idline &p = pending[static_cast<std::size_t>(h)];
            if (!p.empty() && (best < 0 || cs.chars[p[0]].group < cs.chars[pending[static_cast<std::size_t>(best)][0]].group))
                best = h;
        }
        if (best < 0)
            break;
        std::size_t n = pending[static_cast<std::size_t>(best)].size();
        std::size_t parts = (n + size(best) - 1) / size(best);
        emit(best, (n + parts - 1) / parts);
    }
}

// The closing reviews, and for every character the later lessons that
// bring it back: at each distance of reviewgaps, the first lesson from
// there on that shows its hand order, or failing a near one, the lesson at
// that distance.
static void planreviews(course &cs)
{
    cs.teaching = static_cast<int>(cs.lessons.size());
    int closing = std::min(closingreviews, cs.teaching / 5);
    for (int i = 1; i <= closing; i++)
        cs.lessons.push_back({-1, true, "-- Closing review " + std::to_string(i) + " of " + std::to_string(closing)
                                            + ": words and sentences of the whole course", {}, {}});
    int last = static_cast<int>(cs.lessons.size());
    for (std::size_t id = 0; id < cs.chars.size(); id++) {
        const chr &ch = cs.chars[id];
        if (ch.taught == 0)
            continue;
        int prev = ch.taught;
        for (int gap : reviewgaps) {
            int want = std::max(ch.taught + gap, prev + 1);
            if (want > last)
                break;
            // Of the lessons near enough that show its hand order, the
            // one with the least to bring back so far.
            int at = want;
            std::size_t load = 0;
            bool found = false;
            for (int m = want; m <= std::min(last, want + std::max(3, gap / 2)); m++) {
                const lesson &l = cs.lessons[static_cast<std::size_t>(m - 1)];
                if ((l.review || l.ho == ch.ho) && (!found || l.due.size() < load)) {
                    at = m;
                    load = l.due.size();
                    found = true;
                }
            }
            cs.lessons[static_cast<std::size_t>(at - 1)].due.push_back(static_cast<int>(id));
            prev = at;
        }
    }
}

static void readitems(course &cs, const coursetext &text)
{
    auto ready = [&](const idline &ids) {
        int r = 0;
        for (int id : ids) {
            if (cs.chars[static_cast<std::size_t>(id)].taught == 0)
                return 0;
            r = std::max(r, cs.chars[static_cast<std::size_t>(id)].taught);
        }
        return r;
    };
    for (const bookword &b : text.blocked) {
        idline ids = toids(cs, b);
        if (!ids.empty())
            cs.blocked.push_back(ids);
    }
    cs.wordswith.assign(cs.chars.size(), {});
    for (const bookword &w : text.words) {
        idline ids = toids(cs, w);
        if (ids.empty() || hasblocked(cs, ids) || ready(ids) == 0)
            continue;
        std::set<int> distinct(ids.begin(), ids.end());
        for (int id : distinct)
            cs.wordswith[static_cast<std::size_t>(id)].push_back(static_cast<int>(cs.words.size()));
        cs.words.push_back({ids, ready(ids)});
    }
    for (const bookword &s : text.sentences) {
        idline ids = toids(cs, s);
        if (ids.empty() || static_cast<int>(ids.size()) > maxline || hasblocked(cs, ids) || ready(ids) == 0)
            continue;
        cs.sentences.push_back({ids, ready(ids)});
    }
    cs.sentenceswith.assign(cs.chars.size(), {});
    for (std::size_t s = 0; s < cs.sentences.size(); s++) {
        std::set<int> distinct(cs.sentences[s].ids.begin(), cs.sentences[s].ids.end());
        for (int id : distinct)
            cs.sentenceswith[static_cast<std::size_t>(id)].push_back(static_cast<int>(s));
    }
    auto find = [&](kchar c) {
        auto it = cs.idof.find(c);
        return it == cs.idof.end() ? -1 : it->second;
    };
    cs.comma = find(commachar());
    cs.open = find(tableeuc ? 0xA1D6 : 0x8175);
    cs.close = find(tableeuc ? 0xA1D7 : 0x8176);
}

// One lesson's lines, chosen as if its chart showed the hand order ho.
struct lessonlines {
    std::vector<idline> lines;
    long onchart = 0, typed = 0;
    std::set<int> brought;         // characters inside its words and sentences
};

struct builder {
    const course &cs;
    usage &use;
    int n;                         // the lesson, from 1
    int ho;
    int width;                     // characters a line may hold
    std::map<int, int> want;       // characters still to bring, and their weight
    std::set<int> taken;           // words this lesson holds

    bool onchart(int id) const { return cs.chars[static_cast<std::size_t>(id)].ho == ho; }
    double share(const idline &ids) const
    {
        int on = 0;
        for (int id : ids)
            on += onchart(id) ? 1 : 0;
        return ids.empty() ? 0 : static_cast<double>(on) / static_cast<double>(ids.size());
    }
    // A word's share, with the comma that goes before it in a line, or
    // the brackets around it.
    double wordshare(const idline &ids) const
    {
        idline w = piece(ids);
        if (!quoted() && commaready())
            w.push_back(cs.comma);
        return share(w);
    }
    bool taughtby(int id) const { return id >= 0 && cs.chars[static_cast<std::size_t>(id)].taught <= n; }
    // Where the comma is not on the chart and the brackets are, a line's
    // words stand in brackets, 「選択」「表示」, instead of between commas:
    // what the lesson drills stays on its chart.
    bool quoted() const
    {
        return taughtby(cs.open) && taughtby(cs.close) && onchart(cs.open) && onchart(cs.close)
            && !(taughtby(cs.comma) && onchart(cs.comma));
    }
    idline piece(const idline &w) const
    {
        if (!quoted())
            return w;
        idline p = {cs.open};
        p.insert(p.end(), w.begin(), w.end());
        p.push_back(cs.close);
        return p;
    }
    // What a word or a sentence brings of the characters still wanted;
    // for a sentence, a character that no word holds counts the more,
    // since only a sentence can bring it back.
    double needed(const idline &ids, bool sentence = false) const
    {
        double s = 0;
        std::set<int> seen;
        for (int id : ids) {
            auto it = want.find(id);
            if (it != want.end() && it->second > 0 && seen.insert(id).second)
                s += it->second * (sentence && cs.wordswith[static_cast<std::size_t>(id)].empty() ? 8 : 1);
        }
        return s;
    }
    void met(const idline &ids)
    {
        for (int id : ids) {
            auto it = want.find(id);
            if (it != want.end())
                it->second = 0;
        }
    }
    bool commaready() const { return taughtby(cs.comma); }

    // Drawn characters of pick, one in two from also when it holds any,
    // never the same one twice running when there is a choice.
    idline drawn(const idline &pick, const idline &also, int len) const
    {
        for (int tries = 0;; tries++) {
            idline s;
            int last = -1;
            while (static_cast<int>(s.size()) < len) {
                const idline &from = !also.empty() && draw(2) == 1 ? also : pick;
                int c = from[draw(static_cast<std::uint32_t>(from.size()))];
                if (c == last && from.size() > 1)
                    continue;
                s.push_back(c);
                last = c;
            }
            if (!hasblocked(cs, s) || tries == 20)
                return s;
        }
    }

    // A drawn line that holds every character of pick, where it can.
    idline drawnall(const idline &pick, const idline &also, int len) const
    {
        idline best;
        std::size_t most = 0;
        // About every other character comes from also: more than half a
        // line of pick cannot all fit, and one drawing is as good as any.
        int tries = also.empty() || pick.size() * 2 <= static_cast<std::size_t>(len) ? 50 : 1;
        while (tries-- > 0) {
            idline s = drawn(pick, also, len);
            std::size_t has = static_cast<std::size_t>(std::count_if(pick.begin(), pick.end(), [&](int id) {
                return std::find(s.begin(), s.end(), id) != s.end();
            }));
            if (best.empty() || has > most) {
                best = s;
                most = has;
            }
            if (has == pick.size())
                break;
        }
        return best;
    }

    // Packs a word into the word lines, in the first that has room.
    bool place(std::vector<idline> &wl, std::size_t room, const idline &word) const
    {
        bool comma = commaready() && !quoted();
        idline w = piece(word);
        for (idline &l : wl) {
            std::size_t len = l.size() + (comma ? 1 : 0) + w.size();
            if (static_cast<int>(len) > width)
                continue;
            idline t = l;
            if (comma)
                t.push_back(cs.comma);
            t.insert(t.end(), w.begin(), w.end());
            if (hasblocked(cs, t))
                continue;
            l = t;
            return true;
        }
        if (wl.size() >= room || static_cast<int>(w.size()) > width)
            return false;
        wl.push_back(w);
        return true;
    }

    // Words for the characters still wanted, best first, then words of
    // the chart's characters until the lines are full.
    std::vector<idline> wordlines(std::size_t room)
    {
        std::vector<idline> wl;
        std::set<int> refused;
        for (;;) {
            int best = -1;
            double bestscore = 0;
            for (const auto &[id, weight] : want) {
                if (weight <= 0)
                    continue;
                for (int w : cs.wordswith[static_cast<std::size_t>(id)]) {
                    const item &it = cs.words[static_cast<std::size_t>(w)];
                    if (it.ready > n || taken.count(w) || refused.count(w))
                        continue;
                    int uses = use.words[static_cast<std::size_t>(w)];
                    double score = 2 * needed(it.ids) + 12 * wordshare(it.ids) - 0.7 * std::min(uses, 5);
                    if (best < 0 || score > bestscore) {
                        best = w;
                        bestscore = score;
                    }
                }
            }
            if (best < 0)
                break;
            const item &it = cs.words[static_cast<std::size_t>(best)];
            if (!place(wl, room, it.ids)) {
                refused.insert(best);
                continue;
            }
            taken.insert(best);
            use.words[static_cast<std::size_t>(best)]++;
            met(it.ids);
        }
        // Then the words of the chart's characters, the least drilled and
        // the most on the chart first, while the lines have room.
        struct cand {
            int w;
            double score;
        };
        std::vector<cand> cands;
        std::set<int> seen;
        for (std::size_t id = 0; id < cs.chars.size(); id++) {
            const chr &ch = cs.chars[id];
            if (ch.ho != ho || ch.taught == 0 || ch.taught > n || ch.taught + 12 < n)
                continue;
            for (int w : cs.wordswith[id]) {
                const item &it = cs.words[static_cast<std::size_t>(w)];
                if (it.ready > n || taken.count(w) || !seen.insert(w).second)
                    continue;
                int uses = use.words[static_cast<std::size_t>(w)];
                cands.push_back({w, 8 * wordshare(it.ids) - 0.7 * std::min(uses, 5) + (it.ready == n ? 1 : 0)});
            }
        }
        std::stable_sort(cands.begin(), cands.end(), [](const cand &a, const cand &b) { return a.score > b.score; });
        for (const cand &c : cands) {
            if (wl.size() == room && std::all_of(wl.begin(), wl.end(), [&](const idline &l) {
                    return static_cast<int>(l.size()) + 3 > width;
                }))
                break;
            const item &it = cs.words[static_cast<std::size_t>(c.w)];
            if (place(wl, room, it.ids)) {
                taken.insert(c.w);
                use.words[static_cast<std::size_t>(c.w)]++;
            }
        }
        return wl;
    }

    // Sentence lines: sentences all of whose characters are taught, for
    // the characters still wanted and the chart, the least drilled first;
    // a short one takes another with it.
    std::vector<idline> sentencelines(int count)
    {
        std::vector<idline> sl;
        std::set<int> here;
        auto score = [&](int s) {
            const item &it = cs.sentences[static_cast<std::size_t>(s)];
            int uses = use.sentences[static_cast<std::size_t>(s)];
            return needed(it.ids, true) + 30 * share(it.ids) + (uses == 0 ? 6 : 0);
        };
        auto usable = [&](int s, std::size_t room) {
            const item &it = cs.sentences[static_cast<std::size_t>(s)];
            return it.ready > 0 && it.ready <= n && use.sentences[static_cast<std::size_t>(s)] < sentenceuses
                && !here.count(s) && it.ids.size() <= room;
        };
        while (static_cast<int>(sl.size()) < count) {
            int best = -1;
            double bestscore = 0;
            for (std::size_t s = 0; s < cs.sentences.size(); s++) {
                if (!usable(static_cast<int>(s), static_cast<std::size_t>(width)))
                    continue;
                double sc = score(static_cast<int>(s));
                if (best < 0 || sc > bestscore) {
                    best = static_cast<int>(s);
                    bestscore = sc;
                }
            }
            if (best < 0)
                break;
            idline line = cs.sentences[static_cast<std::size_t>(best)].ids;
            here.insert(best);
            std::vector<int> parts = {best};
            while (static_cast<int>(line.size()) < minsentence) {
                int more = -1;
                double ms = 0;
                for (std::size_t s = 0; s < cs.sentences.size(); s++) {
                    if (!usable(static_cast<int>(s), static_cast<std::size_t>(width) - line.size()))
                        continue;
                    double sc = score(static_cast<int>(s));
                    if (more < 0 || sc > ms) {
                        more = static_cast<int>(s);
                        ms = sc;
                    }
                }
                if (more < 0)
                    break;
                const idline &m = cs.sentences[static_cast<std::size_t>(more)].ids;
                line.insert(line.end(), m.begin(), m.end());
                here.insert(more);
                parts.push_back(more);
            }
            if (static_cast<int>(line.size()) < minsentence)
                continue;
            for (int p : parts)
                use.sentences[static_cast<std::size_t>(p)]++;
            met(line);
            sl.push_back(line);
        }
        return sl;
    }
};

static int taughtby(const course &cs, int n)
{
    int k = 0;
    for (const chr &c : cs.chars)
        k += c.taught > 0 && c.taught <= n ? 1 : 0;
    return k;
}

static lessonlines buildlesson(const course &cs, usage &use, int n, int ho, int sentences)
{
    const lesson &ls = cs.lessons[static_cast<std::size_t>(n - 1)];
    builder b{cs, use, n, ho, n <= earlylessons ? earlyline : maxline, {}, {}};
    for (int id : ls.due)
        b.want[id] = 3;
    for (int id : ls.fresh)
        b.want[id] = 6;
    lessonlines out;
    std::vector<idline> &lines = out.lines;
    if (!ls.review) {
        // Each new character twice, in the order of its count.
        idline s;
        for (std::size_t c = 0; c < ls.fresh.size(); c++) {
            s.push_back(ls.fresh[c]);
            s.push_back(ls.fresh[c]);
            if (static_cast<int>(s.size()) + 2 > b.width || c + 1 == ls.fresh.size()) {
                lines.push_back(s);
                s.clear();
            }
        }
        idline known;
        for (std::size_t id = 0; id < cs.chars.size(); id++)
            if (cs.chars[id].ho == ho && cs.chars[id].taught > 0 && cs.chars[id].taught < n)
                known.push_back(static_cast<int>(id));
        lines.push_back(b.drawn(ls.fresh, known, std::min(randline, b.width)));
    }
    int total = ls.review ? maxlines : teachlines;
    idline known;
    for (std::size_t id = 0; id < cs.chars.size(); id++)
        if (cs.chars[id].ho == ho && cs.chars[id].taught > 0 && cs.chars[id].taught <= n)
            known.push_back(static_cast<int>(id));
    // A character that no word holds comes back in a sentence; where none
    // is left to drill (ゎ and ヮ have none), or in the last lesson, it
    // comes back drawn: one line of such characters, in place of a line of
    // words, or in a closing review of a sentence.
    idline wordless;
    std::set<int> inwordless;
    auto add = [&](int id) {
        auto c = static_cast<std::size_t>(id);
        // The comma and the brackets come back with the words they join.
        if (cs.wordswith[c].empty() && id != cs.comma && id != cs.open && id != cs.close
            && inwordless.insert(id).second)
            wordless.push_back(id);
    };
    for (int id : ls.due) {
        const std::vector<int> &in = cs.sentenceswith[static_cast<std::size_t>(id)];
        if (std::none_of(in.begin(), in.end(),
                         [&](int s) { return use.sentences[static_cast<std::size_t>(s)] < sentenceuses; }))
            add(id);
    }
    std::vector<idline> sl = b.sentencelines(sentences - (ls.review && !wordless.empty() && sentences > 0 ? 1 : 0));
    if (n == static_cast<int>(cs.lessons.size())) {
        std::set<int> insl;
        for (const idline &l : sl)
            insl.insert(l.begin(), l.end());
        for (int id : ls.due)
            if (!insl.count(id))
                add(id);
    }
    if (!wordless.empty()) {
        idline l = b.drawnall(wordless, known, std::min(randline, b.width));
        lines.push_back(l);
        out.brought.insert(l.begin(), l.end());
    }
    std::size_t room = static_cast<std::size_t>(std::max(0, total - static_cast<int>(lines.size() + sl.size())));
    std::vector<idline> wl = b.wordlines(room);
    lines.insert(lines.end(), wl.begin(), wl.end());
    for (const std::vector<idline> *from : {&wl, &sl})
        for (const idline &l : *from)
            out.brought.insert(l.begin(), l.end());
    // Too few words: lines drawn from the new characters and the chart's.
    idline pick = ls.review ? ls.due : ls.fresh;
    if (pick.empty())
        pick = known;
    while (lines.size() + sl.size() < minlines && !pick.empty())
        lines.push_back(b.drawn(pick, known, std::min(randline, b.width)));
    lines.insert(lines.end(), sl.begin(), sl.end());
    for (const idline &l : lines)
        for (int id : l) {
            out.typed++;
            out.onchart += b.onchart(id) ? 1 : 0;
        }
    return out;
}

std::string makebook(const coursetext &text, const std::vector<std::string> &header)
{
    course cs;
    std::vector<group> groups = makegroups(choosehands(text.words));
    std::vector<idline> bygroup = readplan(cs, groups, text);
    planlessons(cs, groups, bygroup);
    planreviews(cs);
    readitems(cs, text);
    usage use{std::vector<int>(cs.words.size(), 0), std::vector<int>(cs.sentences.size(), 0)};

    std::string book;
    for (const std::string &h : header)
        book += h + "\n";
    for (std::size_t i = 0; i < cs.lessons.size(); i++) {
        lesson &ls = cs.lessons[i];
        int n = static_cast<int>(i) + 1;
        // Each lesson draws from its own seed: a change to one lesson
        // leaves the drawing of the others as it was.
        std::uint32_t seed = static_cast<std::uint32_t>(n) * 2654435761u | 1u;
        // A closing review shows the hand order its lines use most. A
        // lesson that teaches closes, once enough is taught, with as many
        // sentence lines as leave most of what it drills on its chart.
        int sentences = 0, fewest = 0;
        if (ls.review)
            sentences = fewest = reviewsentences;
        else if (taughtby(cs, n) >= sentencesfrom)
            sentences = (fewest = 1) + (n > laterfrom ? latersentences : 1);
        int tryfrom = ls.review ? 0 : ls.ho, tryto = ls.review ? 3 : ls.ho;
        double best = -1;
        int bestho = ls.ho < 0 ? 0 : ls.ho, bestcount = fewest;
        for (int count = sentences; count >= fewest && best < wantshare; count--)
            for (int ho = tryfrom; ho <= tryto; ho++) {
                usage trial = use;
                drawstate = seed;
                lessonlines t = buildlesson(cs, trial, n, ho, count);
                double sh = t.typed == 0 ? 0 : static_cast<double>(t.onchart) / static_cast<double>(t.typed);
                if (sh > best + 1e-9) {
                    best = sh;
                    bestho = ho;
                    bestcount = count;
                }
            }
        // Where no count reaches the share, the fewest sentences do best.
        if (best < wantshare && !ls.review)
            bestcount = fewest;
        ls.ho = bestho;
        drawstate = seed;
        lessonlines ll = buildlesson(cs, use, n, ls.ho, bestcount);
        // What did not fit comes back in the next lesson that shows it and
        // does not bring it back already: its returns stay apart.
        for (int id : ls.due) {
            if (ll.brought.count(id))
                continue;
            for (std::size_t m = i + 1; m < cs.lessons.size(); m++) {
                lesson &later = cs.lessons[m];
                if ((later.review || later.ho == cs.chars[static_cast<std::size_t>(id)].ho)
                    && std::find(later.due.begin(), later.due.end(), id) == later.due.end()) {
                    later.due.push_back(id);
                    break;
                }
            }
        }
        book += "Lesson " + std::to_string(n) + ":" + handname[ls.ho] + "\n";
        book += ls.title + "\n";
        for (const idline &l : ll.lines) {
            std::string s;
            for (int id : l)
                putchar2(s, cs.chars[static_cast<std::size_t>(id)].c);
            book += s + "\n";
        }
    }
    return book;
}
