// The cost model of the key pairs, in hundredths: a key costs its row and
// its finger, a pair its two keys and the change between them. The plan
// teaches the cheap pairs first, and tools/mktable.py gives the cheap
// pairs the frequent characters by the same model (it favours the
// right hand first); tests/mkbook/cost_test.cpp holds the two to the same
// figures for every pair.
#include "mkbook/course.h"
#include "table/table.h"

#include <array>

static const std::array<int, 4> rowcost = {250, 100, 0, 140};   // digit, upper, home, lower
// By key column: little, ring, middle, index, inner | inner, index, middle, ring, little.
static const std::array<int, 10> fingercost = {100, 50, 10, 0, 70, 70, 0, 10, 50, 100};
// Which finger strikes a column: the index finger owns the inner column.
static const std::array<int, 10> fingerof = {0, 1, 2, 3, 3, 6, 6, 7, 8, 9};
// Two strokes of one hand are slower than a stroke of each, and slower
// still when one finger must move from key to key; the same key twice is
// struck by a finger already in place.
constexpr int samehand = 200;
constexpr int samefinger = 100;
// Just enough to break the ties between the hand orders in favour of the
// two that words use most, without passing any other pair.
constexpr int preferred = -5;

int paircost(const favoured &fv, int j, int k)
{
    int cost = rowcost[j / 10] + fingercost[j % 10] + rowcost[k / 10] + fingercost[k % 10];
    int ho = handof(j) * 2 + handof(k);
    if (handof(j) == handof(k)) {
        cost += samehand;
        if (j != k && fingerof[j % 10] == fingerof[k % 10])
            cost += samefinger;
    }
    if (ho == fv.alternate || ho == fv.same)
        cost += preferred;
    return cost;
}
