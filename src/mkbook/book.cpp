// The lesson book: the plan (plan.cpp) and its reviews (review.cpp), the
// words and sentences (items.cpp), then each lesson's lines (lines.cpp),
// in order, since what a lesson drills wears its words for the next. Here
// each lesson gets the chart it shows and its number of sentence lines,
// and what it could not bring back moves on to a later lesson.
#include "mkbook/course.h"
#include "term/console.h"
#include "term/term.h"

#include <algorithm>
#include <tuple>

// From this lesson on, every lesson closes with sentences: between
// fewest and most lines of them, more once the everyday kanji are in.
constexpr int sentencesfrom = 12;
constexpr int earlyfewest = 3, earlymost = 5;
constexpr int laterfrom = 60;
constexpr int laterfewest = 2, latermost = 10;
constexpr int reviewfewest = 8, reviewmost = 10;
constexpr double wantshare = 0.7;  // of what a lesson drills, on its chart
// A lesson may leave this many due characters for a later one, for more
// sentences, but none taught within the last soongap lessons, whose first
// return must come soon, and none that fewer than rareitems words and
// sentences hold, which a later lesson may find none left for.
constexpr std::size_t missingslack = 1;
constexpr int soongap = 4;
constexpr std::size_t rareitems = 4;
// Each lesson's seed is its number times this odd constant (2^32 over
// the golden ratio), which spreads neighbouring numbers over the states.
constexpr std::uint32_t seedspread = 2654435761u;

// Each lesson draws from its own seed: a change to one lesson leaves the
// drawing of the others as it was.
static std::uint32_t seedof(int n)
{
    return static_cast<std::uint32_t>(n) * seedspread | 1u;
}

static bool rare(const course &cs, int id)
{
    return cs.wordswith[id].size() + cs.sentenceswith[id].size() < rareitems;
}

// A trial of a lesson with one count of sentence lines: its hand order,
// the due characters it leaves out, and the share of it on its chart.
struct trial {
    int ho;
    std::size_t soon, missing;         // due characters left out: taught lately, all
    double share;
};

// The fewest and the most sentence lines that lesson n may close with.
static void sentencerange(const lesson &ls, int n, int &fewest, int &most)
{
    fewest = most = 0;
    if (ls.review) {
        fewest = reviewfewest;
        most = reviewmost;
    } else if (n >= sentencesfrom) {
        fewest = n > laterfrom ? laterfewest : earlyfewest;
        most = n > laterfrom ? latermost : earlymost;
    }
}

// The hand order that does best for lesson n with count sentence lines:
// the fewest due characters left out, then the largest share on the chart.
// A closing review tries every hand order, a lesson only its own.
static trial besttrial(const course &cs, const usage &use, int n, int count)
{
    const lesson &ls = cs.lessons[n - 1];
    int tryfrom = ls.review ? 0 : ls.ho, tryto = ls.review ? handorders - 1 : ls.ho;
    trial best{ls.ho < 0 ? 0 : ls.ho, 0, 0, -1};
    for (int h = tryfrom; h <= tryto; h++) {
        usage tried = use;
        seeddraw(seedof(n));
        lessonlines t = buildlesson(cs, tried, n, h, count);
        if (!t.stuck.empty())
            continue;
        double sh = t.typed == 0 ? 0 : static_cast<double>(t.onchart) / static_cast<double>(t.typed);
        std::size_t soon = 0, missing = 0;
        for (int id : ls.due)
            if (!t.brought.count(id)) {
                missing++;
                soon += cs.chars[id].taught + soongap >= n || rare(cs, id) ? 1 : 0;
            }
        if (best.share < 0 || std::tie(soon, missing) < std::tie(best.soon, best.missing)
            || (soon == best.soon && missing == best.missing && sh > best.share + 1e-9))
            best = {h, soon, missing, sh};
    }
    // A count whose every trial is stuck on a blocked word is chosen
    // last; makebook reports the one it ends with.
    if (best.share < 0)
        best.soon = best.missing = cs.chars.size() + 1;
    return best;
}

// Of the trials by count, the most sentences that leave out no more of
// what was taught lately than any count does, and at most missingslack
// more of the rest, which comes back in a later lesson all the same; of
// those, one that keeps most on the chart.
static std::size_t choosecount(const std::vector<trial> &bycount)
{
    std::size_t fewestsoon = bycount[0].soon;
    for (const trial &t : bycount)
        fewestsoon = std::min(fewestsoon, t.soon);
    std::size_t fewestmissing = bycount[0].missing;
    for (const trial &t : bycount)
        if (t.soon == fewestsoon)
            fewestmissing = std::min(fewestmissing, t.missing);
    std::size_t chosen = bycount.size();
    for (std::size_t i = bycount.size(); i-- > 0;) {
        const trial &t = bycount[i];
        if (t.soon > fewestsoon || t.missing > fewestmissing + missingslack)
            continue;
        if (chosen == bycount.size() || (bycount[chosen].share < wantshare && t.share >= wantshare))
            chosen = i;
    }
    return chosen;
}

// The hand order lesson n shows and the number of its sentence lines. A
// closing review shows the hand order its lines use most. A lesson closes
// with as many sentence lines as still let it bring back what is due
// (the words do that best, having the room of the lines left), and of
// those counts, with one that leaves most of what it drills on its chart.
static void chooselesson(const course &cs, const usage &use, int n, int &ho, int &sentences)
{
    int fewest, most;
    sentencerange(cs.lessons[n - 1], n, fewest, most);
    std::vector<trial> bycount;
    for (int count = fewest; count <= most; count++)
        bycount.push_back(besttrial(cs, use, n, count));
    std::size_t chosen = choosecount(bycount);
    ho = bycount[chosen].ho;
    sentences = fewest + static_cast<int>(chosen);
}

// What lesson n did not bring back comes back in the next lesson that
// shows it and does not bring it back already: its returns stay apart.
static void carryover(course &cs, int n, const lessonlines &ll)
{
    for (int id : cs.lessons[n - 1].due) {
        if (ll.brought.count(id))
            continue;
        for (std::size_t m = static_cast<std::size_t>(n); m < cs.lessons.size(); m++) {
            lesson &later = cs.lessons[m];
            if ((later.review || later.ho == cs.chars[id].ho)
                && std::find(later.due.begin(), later.due.end(), id) == later.due.end()) {
                later.due.push_back(id);
                break;
            }
        }
    }
}

static void writelesson(std::string &book, const course &cs, int n, const lessonlines &ll)
{
    const lesson &ls = cs.lessons[n - 1];
    book += "Lesson " + std::to_string(n) + ":" + handname[ls.ho] + "\n";
    book += ls.title + "\n";
    for (const idline &l : ll.lines) {
        std::string s;
        for (int id : l)
            putchar2(s, cs.chars[id].c);
        book += s + "\n";
    }
}

std::string makebook(const coursetext &text, const std::vector<std::string> &header)
{
    course cs;
    std::vector<group> groups = makegroups(text.words);
    readplan(cs, groups, text);
    planlessons(cs, groups);
    planreviews(cs);
    readitems(cs, text);
    usage use{std::vector<int>(cs.words.size(), 0), std::vector<int>(cs.sentences.size(), 0)};

    std::string book;
    for (const std::string &h : header)
        book += h + "\n";
    for (int n = 1; n <= static_cast<int>(cs.lessons.size()); n++) {
        int ho = 0, sentences = 0;
        chooselesson(cs, use, n, ho, sentences);
        cs.lessons[n - 1].ho = ho;
        seeddraw(seedof(n));
        lessonlines ll = buildlesson(cs, use, n, ho, sentences);
        if (!ll.stuck.empty()) {
            putstr(ll.stuck.c_str());
            fatal();
        }
        carryover(cs, n, ll);
        writelesson(book, cs, n, ll);
    }
    return book;
}
