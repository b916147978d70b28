// The spacing of the review: a character comes back 1, 4 and 16 lessons
// after it is taught, in a lesson of its own hand order at or soon after
// that distance, inside a word or a sentence. Closing reviews at the end
// take the characters taught last, and sentences most of all. What a
// lesson cannot fit in its lines moves on to a later one (book.cpp).
#include "mkbook/course.h"
#include "mkbook/mkbookmsg.h"

#include <cstdio>

#include <algorithm>

static const int reviewgaps[] = {1, 4, 16};
// How far past its distance a return may wait for a lesson of its hand
// order: at least this many lessons, and half the distance for the
// longer ones, where a few lessons more or less matter little.
constexpr int reviewslack = 3;
constexpr int closingreviews = 16;
// One closing review for every so many teaching lessons, up to
// closingreviews: a short course needs few.
constexpr int lessonsperclosing = 5;

static void addclosing(course &cs)
{
    cs.teaching = static_cast<int>(cs.lessons.size());
    int closing = std::min(closingreviews, cs.teaching / lessonsperclosing);
    for (int i = 1; i <= closing; i++) {
        char title[100];
        std::snprintf(title, sizeof title, msgclosingtitle, i, closing);
        cs.lessons.push_back({-1, true, title, {}, {}});
    }
}

// Of the lessons from want on, near enough, that show the character's
// hand order, the one with the least to bring back so far; want itself
// when none does.
static int reviewlesson(const course &cs, const chr &ch, int want, int gap)
{
    int last = static_cast<int>(cs.lessons.size());
    int at = want;
    std::size_t load = 0;
    bool found = false;
    for (int m = want; m <= std::min(last, want + std::max(reviewslack, gap / 2)); m++) {
        const lesson &l = cs.lessons[m - 1];
        if ((l.review || l.ho == ch.ho) && (!found || l.due.size() < load)) {
            at = m;
            load = l.due.size();
            found = true;
        }
    }
    return at;
}

// The closing reviews, and for every character the later lessons that
// bring it back, at each distance of reviewgaps.
void planreviews(course &cs)
{
    addclosing(cs);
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
            int at = reviewlesson(cs, ch, want, gap);
            cs.lessons[at - 1].due.push_back(static_cast<int>(id));
            prev = at;
        }
    }
}
