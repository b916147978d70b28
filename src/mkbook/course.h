// The course while it is being made, as the files that make it share it:
// cost.cpp rates the key pairs, plan.cpp groups the table's cells and
// plans the lessons that teach them, review.cpp spaces the returns of
// what was taught, items.cpp turns the words and sentences into the
// course's own characters, blocked.cpp matches the blocked words,
// lines.cpp makes a lesson's lines, and book.cpp puts the lessons
// together and writes them out. Nothing here is seen outside mkbook/.
#pragma once

#include "mkbook/mkbook.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

// Lesson lines hold at most this many characters (72 keys), so that an
// answer with a few extra keys still fits the screen.
constexpr int maxline = 36;

// Hand orders as first hand * 2 + second hand: LL 0, LR 1, RL 2, RR 3.
constexpr int handorders = 4;
extern const char *const handname[handorders];

inline bool alternating(int ho) { return ho == 1 || ho == 2; }

// Characters are held as indices into the course's character list.
using idline = std::vector<int>;

struct chr {
    kchar c;
    int ho;
    long freq;
    int group;                     // where the plan meets it first
    int taught;                    // the lesson, from 1; 0 while not taught
    int level;                     // 1 or 2 to be taught early (plan.cpp), 0 otherwise
};

struct item {                      // a word or a sentence
    idline ids;
    int ready;                     // the lesson by which all its characters are taught, 0 never
};

struct lesson {
    int ho;                        // -1 for a closing review until its lines choose one
    bool review;
    std::string title;
    idline fresh;                  // taught here
    idline due;                    // brought back here
};

// The blocked words, as an automaton over the characters (blocked.cpp).
struct blockset {
    std::unordered_map<std::uint64_t, int> edges;  // a state and a character to the next state
    std::vector<int> fallback;     // where a state goes on a character it has no edge for
    std::vector<char> ends;        // whether a blocked word ends in the state
};

struct course {
    std::vector<chr> chars;
    std::map<kchar, int> idof;
    std::vector<item> words, sentences;
    std::vector<std::vector<int>> wordswith;   // by character
    std::vector<std::vector<int>> sentenceswith; // by character
    blockset blocked;
    std::vector<lesson> lessons;
    int comma = -1;
    int teaching = 0;              // lessons before the closing reviews
};

// How often each word and each sentence has been drilled so far.
struct usage {
    std::vector<int> words, sentences;
};

// One lesson's lines, chosen as if its chart showed one hand order.
struct lessonlines {
    std::vector<idline> lines;
    long onchart = 0, typed = 0;
    std::set<int> brought;         // characters inside its words and sentences
    std::string stuck;             // the message when the blocklist leaves no lines
};

// One group of the plan: the cells of a hand order whose strokes lie on
// two given rows, with or without the inner columns.
struct group {
    int ho, row1, row2;
    bool stretch;
    std::vector<int> cells;        // 40 * first + second, easiest first
    int cost;                      // sum over the cells
};

inline int length(const idline &l) { return static_cast<int>(l.size()); }

inline void putchar2(std::string &s, kchar c)
{
    s.push_back(static_cast<char>(c >> 8));
    s.push_back(static_cast<char>(c & 0xFF));
}

// The two hand orders that the cost model favours.
struct favoured {
    int alternate;                 // LR or RL: the alternating order taught first
    int same;                      // LL or RR
};

// cost.cpp: the cost of the pair of key positions j, k in hundredths
// (handof, the hand of a key position, is the table's).
int paircost(const favoured &fv, int j, int k);

// plan.cpp
std::vector<group> makegroups(const std::vector<bookword> &words);
void readplan(course &cs, const std::vector<group> &groups, const coursetext &text);
void planlessons(course &cs, const std::vector<group> &groups);

// review.cpp
void planreviews(course &cs);

// blocked.cpp. A text is read from state 0, a character at a time.
void makeblockset(blockset &bs, const std::vector<idline> &words);
int blockstep(const blockset &bs, int state, int id);
bool blockends(const blockset &bs, int state);
bool hasblocked(const course &cs, const idline &line);

// items.cpp
void readitems(course &cs, const coursetext &text);
// 、 in the table's encoding: between the words of a line once it is taught.
kchar commachar();

// lines.cpp
// The lines of lesson n, from 1, as if its chart showed ho, with up to
// sentences lines of sentences; use counts what they drill.
lessonlines buildlesson(const course &cs, usage &use, int n, int ho, int sentences);
// Starts the drawing of the lines over from seed.
void seeddraw(std::uint32_t seed);
