// The character counts order what a lesson teaches, the most frequent
// first, however large the counts.
#include "data/datafixture.h"
#include "data/mkbookrun.h"

#include <gtest/gtest.h>

using countstest = tablestate;

// The comma comes first, in lesson 1, whatever the counts; the counts
// put を first and の second of the other characters, so the first lesson
// of their hand order (lesson 2) begins with them. A count that a
// character gets twice adds up, and past the largest count it stays the
// largest (it once wrapped round to a negative one, and UBSan stopped the
// program).
TEST_F(countstest, hugecountsstaythelargest)
{
    struct row {
        const char *counts;
        const char *first;
    } rows[] = {
        {"の\t5\nを\t9\n", "ををのの"},
        {"の\t5\nを\t9223372036854775807\nを\t9223372036854775807\n", "ををのの"},
        {"の\t5\nを\t99999999999999999999999\n", "ををのの"},
    };
    std::string table = std::string(VARKU_DATA_DIR) + "/zekin.tbl";
    for (const row &r : rows) {
        writefile("counts", r.counts);
        runresult got = mkbook("-w - -S - -b - -l - -c counts " + table);
        ASSERT_EQ(got.status, 0) << got.err;
        std::size_t at = got.out.find("Lesson 2:");
        at = got.out.find('\n', got.out.find('\n', at) + 1) + 1;
        EXPECT_TRUE(got.out.compare(at, 8, sjis(r.first)) == 0) << r.counts;
    }
}
