// The lesson book: the plan (plan.cpp) and its reviews (review.cpp), the
// words and sentences (items.cpp), then each lesson's lines (lines.cpp),
// in order, since what a lesson drills wears its words for the next. Here
// each lesson gets the chart it shows and its number of sentence lines,
// and what it could not bring back moves on to a later lesson.
#include "mkbook/course.h"
#include "term/console.h"
#include "term/term.h"

#include <algorithm>

constexpr int sentencesfrom = 300; // characters taught before lessons close with sentences
constexpr int reviewsentences = 8; // of a closing review's 12 lines
constexpr int laterfrom = 40;      // lessons after which more lines are sentences
constexpr int latersentences = 4;  // at most, from then on
constexpr double wantshare = 0.7;  // of what a lesson drills, on its chart
// Each lesson's seed is its number times this odd constant (2^32 over
// the golden ratio), which spreads neighbouring numbers over the states.
constexpr std::uint32_t seedspread = 2654435761u;

// The number of characters taught by lesson n, lesson n included.
static int taughtcount(const course &cs, int n)
{
    int k = 0;
    for (const chr &c : cs.chars)
        k += c.taught > 0 && c.taught <= n ? 1 : 0;
    return k;
}

// Each lesson draws from its own seed: a change to one lesson leaves the
// drawing of the others as it was.
static std::uint32_t seedof(int n)
{
    return static_cast<std::uint32_t>(n) * seedspread | 1u;
}

// The hand order lesson n shows and the number of its sentence lines. A
// closing review shows the hand order its lines use most. A lesson that
// teaches closes, once enough is taught, with as many sentence lines as
// leave most of what it drills on its chart.
static void chooselesson(const course &cs, const usage &use, int n, int &ho, int &sentences)
{
    const lesson &ls = cs.lessons[n - 1];
    int most = 0, fewest = 0;
    if (ls.review)
        most = fewest = reviewsentences;
    else if (taughtcount(cs, n) >= sentencesfrom)
        most = (fewest = 1) + (n > laterfrom ? latersentences : 1);
    int tryfrom = ls.review ? 0 : ls.ho, tryto = ls.review ? handorders - 1 : ls.ho;
    double best = -1;
    ho = ls.ho < 0 ? 0 : ls.ho;
    sentences = fewest;
    for (int count = most; count >= fewest && best < wantshare; count--)
        for (int h = tryfrom; h <= tryto; h++) {
            usage trial = use;
            seeddraw(seedof(n));
            lessonlines t = buildlesson(cs, trial, n, h, count);
            if (!t.stuck.empty())
                continue;
            double sh = t.typed == 0 ? 0 : static_cast<double>(t.onchart) / static_cast<double>(t.typed);
            if (sh > best + 1e-9) {
                best = sh;
                ho = h;
                sentences = count;
            }
        }
    // Where no count reaches the share, the fewest sentences do best.
    if (best < wantshare && !ls.review)
        sentences = fewest;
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
    std::vector<idline> bygroup = readplan(cs, groups, text);
    planlessons(cs, groups, bygroup);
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
