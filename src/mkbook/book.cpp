// The course plan and the lesson lines. The plan depends on the key pairs
// alone, so that any table gets a course: the cells are grouped by hand
// order, the rows of the two strokes and whether a stroke needs the index
// finger's stretch to the inner column, and the groups are taught from the
// easiest to the hardest by the cost model below, which is the one that
// tools/mktable.py places the bundled table's characters by (keep the two
// in step). So with the bundled table the most frequent characters come
// first. Every fourth lesson is followed by a review of the four.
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

constexpr int maxline = 36;
constexpr int randline = 30;      // characters in a line of drawn characters
constexpr int minlines = 6;
constexpr int maxlines = 12;
constexpr int reviewevery = 4;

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

static int handof(int p) { return p % 10 < 5 ? 0 : 1; }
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

struct lesson {
    int ho;
    bool review;
    std::string title;
    std::vector<kchar> fresh;      // taught here; for a review, those reviewed
    int first, last;               // the lessons whose words it drills
};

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

// Characters drawn from pick, one in two from also when it holds any, never
// the same one twice running when there is a choice.
static std::string drawn(const std::vector<kchar> &pick, const std::vector<kchar> &also)
{
    std::string s;
    kchar last = 0;
    while (s.size() < 2 * randline) {
        const std::vector<kchar> &from = !also.empty() && draw(2) == 1 ? also : pick;
        kchar c = from[draw(static_cast<std::uint32_t>(from.size()))];
        if (c == last && from.size() > 1)
            continue;
        putchar2(s, c);
        last = c;
    }
    return s;
}

// 、 in the table's encoding: between the words of a line once it is taught.
static kchar commachar()
{
    return tableeuc ? 0xA1A2 : 0x8141;
}

static void putcomma(std::string &s)
{
    putchar2(s, commachar());
}

// Words whose last character to be learnt came in lessons first..last,
// unused ones first, then in a drawn order; the words that bring a
// character of fresh not yet shown go before the rest. They are packed
// into at most room lines, with a comma between words once the comma is
// taught.
static void wordlines(std::vector<std::string> &out, const std::vector<bookword> &words,
                      std::vector<bool> &used, const std::vector<int> &lastof, const lesson &ls,
                      int room, bool comma)
{
    struct cand { std::size_t w; std::uint32_t key; };
    std::vector<cand> cands;
    for (std::size_t i = 0; i < words.size(); i++)
        if (lastof[i] >= ls.first && lastof[i] <= ls.last)
            cands.push_back({i, (used[i] ? 0x80000000u : 0u) | draw(0x7FFFFFFF)});
    std::sort(cands.begin(), cands.end(), [](const cand &a, const cand &b) {
        return a.key != b.key ? a.key < b.key : a.w < b.w;
    });
    std::vector<std::size_t> order, rest;
    std::vector<kchar> shown;
    for (const cand &c : cands) {
        bool brings = false;
        for (kchar ch : words[c.w])
            if (std::find(ls.fresh.begin(), ls.fresh.end(), ch) != ls.fresh.end()
                && std::find(shown.begin(), shown.end(), ch) == shown.end()) {
                brings = true;
                shown.push_back(ch);
            }
        (brings ? order : rest).push_back(c.w);
    }
    order.insert(order.end(), rest.begin(), rest.end());
    std::vector<std::string> lines;
    std::vector<int> length;
    for (std::size_t w : order) {
        int len = static_cast<int>(words[w].size());
        std::size_t at = 0;
        while (at < lines.size() && length[at] + (comma ? 1 : 0) + len > maxline)
            at++;
        if (at == lines.size()) {
            if (static_cast<int>(lines.size()) == room)
                continue;
            lines.emplace_back();
            length.push_back(0);
        } else if (comma) {
            putcomma(lines[at]);
            length[at]++;
        }
        for (kchar c : words[w])
            putchar2(lines[at], c);
        length[at] += len;
        used[w] = true;
    }
    out.insert(out.end(), lines.begin(), lines.end());
}

static std::string title(const group &g, const std::vector<kchar> &fresh)
{
    std::string t = std::string("-- ") + handname[g.ho] + " " + rowname[g.row1] + "/" + rowname[g.row2]
        + (g.stretch ? ", inner columns: " : ", four fingers: ");
    for (kchar c : fresh)
        putchar2(t, c);
    return t;
}

// Lessons in order: a lesson for every group that brings a character not
// taught before, and a review after every fourth.
static std::vector<lesson> planlessons(const std::vector<group> &groups, std::map<kchar, int> &learnt)
{
    std::vector<lesson> lessons;
    std::vector<std::size_t> since;
    for (const group &g : groups) {
        int n = static_cast<int>(lessons.size()) + 1;
        lesson ls{g.ho, false, "", {}, n, n};
        for (int cell : g.cells) {
            kchar c = cellchar(cell);
            if (c != 0 && !learnt.count(c)) {
                learnt[c] = n;
                ls.fresh.push_back(c);
            }
        }
        if (ls.fresh.empty())
            continue;
        ls.title = title(g, ls.fresh);
        since.push_back(lessons.size());
        lessons.push_back(ls);
        if (since.size() < reviewevery)
            continue;
        // The review's chart shows the hand order that most of its
        // characters take; of equal counts the first lesson's.
        lesson rv{lessons[since[0]].ho, true, "", {}, lessons[since[0]].first, n};
        std::array<std::size_t, 4> count{};
        for (std::size_t l : since) {
            const lesson &o = lessons[l];
            count[static_cast<std::size_t>(o.ho)] += o.fresh.size();
            rv.fresh.insert(rv.fresh.end(), o.fresh.begin(), o.fresh.end());
        }
        for (int ho = 0; ho < 4; ho++)
            if (count[static_cast<std::size_t>(ho)] > count[static_cast<std::size_t>(rv.ho)])
                rv.ho = ho;
        rv.title = "-- Review of lessons " + std::to_string(rv.first) + " to " + std::to_string(n);
        lessons.push_back(rv);
        since.clear();
    }
    return lessons;
}

// The lesson whose characters a word needs last, or 0 for a word that
// the table cannot type.
static std::vector<int> lastlessons(const std::vector<bookword> &words, const std::map<kchar, int> &learnt)
{
    std::vector<int> lastof(words.size(), 0);
    for (std::size_t i = 0; i < words.size(); i++) {
        int last = 0;
        for (kchar c : words[i]) {
            auto it = learnt.find(c);
            if (it == learnt.end()) {
                last = 0;
                break;
            }
            last = std::max(last, it->second);
        }
        lastof[i] = last;
    }
    return lastof;
}

std::string makebook(const std::vector<bookword> &words, const std::vector<std::string> &header)
{
    std::map<kchar, int> learnt;
    std::vector<lesson> lessons = planlessons(makegroups(choosehands(words)), learnt);
    std::vector<int> lastof = lastlessons(words, learnt);
    std::vector<bool> used(words.size(), false);
    auto comma = learnt.find(commachar());

    std::string book;
    for (const std::string &h : header)
        book += h + "\n";
    std::vector<kchar> known;
    for (std::size_t i = 0; i < lessons.size(); i++) {
        const lesson &ls = lessons[i];
        int n = static_cast<int>(i) + 1;
        // Each lesson draws from its own seed: a change to one lesson
        // leaves the others as they were.
        drawstate = static_cast<std::uint32_t>(n) * 2654435761u | 1u;
        std::vector<std::string> lines;
        std::vector<kchar> before = known;
        if (!ls.review) {
            // Each new character twice, in the order of its keys' ease.
            std::string s;
            for (std::size_t c = 0; c < ls.fresh.size(); c++) {
                putchar2(s, ls.fresh[c]);
                putchar2(s, ls.fresh[c]);
                if (s.size() == 2 * maxline || c + 1 == ls.fresh.size()) {
                    lines.push_back(s);
                    s.clear();
                }
            }
            known.insert(known.end(), ls.fresh.begin(), ls.fresh.end());
        }
        lines.push_back(drawn(ls.fresh, {}));
        lines.push_back(drawn(ls.fresh, {}));
        lines.push_back(drawn(ls.fresh, before));
        lines.push_back(drawn(ls.fresh, before));
        int room = std::min(maxlines - static_cast<int>(lines.size()), 6);
        bool sep = comma != learnt.end() && comma->second <= ls.last;
        wordlines(lines, words, used, lastof, ls, room, sep);
        while (static_cast<int>(lines.size()) < minlines)
            lines.push_back(drawn(ls.fresh, known));
        book += "Lesson " + std::to_string(n) + ":" + handname[ls.ho] + "\n";
        book += ls.title + "\n";
        for (const std::string &l : lines)
            book += l + "\n";
    }
    return book;
}
