// The pass report and the run summary, line by line. Expected lines are
// written in readable Japanese, and the output is read as UTF-8 to meet
// them, so that they do not share the program's own escapes and a failure
// shows both as text.
#include "driver/driver.h"
#include "drill/drill.h"
#include "support/fakeconsole.h"
#include "table/tablefile.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using lines = std::vector<std::string>;

// Every line ends with a newline; a last piece without one is shown so.
lines splitlines(std::string_view s)
{
    // An empty text gives no lines at all, while a lone newline gives one empty line; the rows
    // with {} and {""} below rest on that difference.
    lines out;
    while (!s.empty()) {
        std::size_t nl = s.find('\n');
        if (nl == std::string_view::npos) {
            // The mark makes a missing final newline fail the comparison, where the bare piece
            // would look like a complete line.
            out.push_back(std::string(s) + "<no newline>");
            break;
        }
        out.emplace_back(s.substr(0, nl));
        s.remove_prefix(nl + 1);
    }
    return out;
}

// The scroll that opens every pass report.
const std::string reporthead = "<17,0><dl><dl><dl><dl><dl><dl><21,0>\n";

// The figures under test are global counters. report() goes through the pass counters and
// showstat(), summary() through the totals and showtotal(), and both hand back the output as UTF-8
// lines.
class statstest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tokenterm();
        passkeys = passerrors = passseconds = 0;
        totalkeys = totalerrors = totalseconds = 0;
        // Reading the output also empties it, so nothing written earlier gets into the first
        // report.
        fakeoutput();
    }

    static lines report(std::int32_t keys, std::int32_t errors, std::int32_t seconds)
    {
        passkeys = keys;
        passerrors = errors;
        passseconds = seconds;
        showstat();
        std::string out = fakeoutput();
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
        // The test therefore goes on after a mismatch.
        EXPECT_EQ(out.substr(0, reporthead.size()), reporthead);
        // The min keeps substr from throwing when the output is shorter than the scroll.
        return splitlines(fromsjis(out.substr(std::min(out.size(), reporthead.size()))));
    }

    // Overwrites the totals, so whatever earlier passes added up is lost.
    static lines summary(std::int32_t keys, std::int32_t errors, std::int32_t seconds)
    {
        totalkeys = keys;
        totalerrors = errors;
        totalseconds = seconds;
        showtotal();
        return splitlines(fromsjis(fakeoutput()));
    }
};

// One row of either table: the three numbers are pass counters in reportrows and run totals in
// summaryrows.
struct statrow {
    const char *what;
    std::int32_t keys, errors, seconds;
    lines shown;
};

// For 7 keys, 2 errors and 3 seconds: 3000 ms / 7 = 428.5 and 7 * 60 / 3 = 140.0. The real figures
// count only the 5 keys left after the errors: 3000 / 5 = 600.0 and 5 * 60 / 3 = 100.0. The error
// rate is 200 / 7 = 28.5. Without seconds above 0 the per-minute figures are left out, and without
// keys the time per keystroke and the error rate are.
const statrow reportrows[] = {
    {"7 keys, 2 errors, 3 seconds: two blanks before the real per minute, "
     "a blank on both sides of the error rate",
     7, 2, 3,
     {"毎打鍵 <cyan>428.5<n> ミリ秒, 毎分 <cyan>140.0<n> 打鍵.",
      "(実成績)",
      "毎打鍵 <cyan>600.0<n> ミリ秒,  毎分 <cyan>100.0<n> 打鍵.",
      "エラーレート <yellow> 28.5 <n>%."}},
    {"120 keys, 6 errors, 60 seconds", 120, 6, 60,
     {"毎打鍵 <cyan>500.0<n> ミリ秒, 毎分 <cyan>120.0<n> 打鍵.",
      "(実成績)",
      "毎打鍵 <cyan>526.3<n> ミリ秒,  毎分 <cyan>114.0<n> 打鍵.",
      "エラーレート <yellow> 5.0 <n>%."}},
    {"typed within one clock second: no keystrokes per minute, nothing in "
     "place of the real one",
     7, 2, 0,
     {"毎打鍵 <cyan>0.0<n> ミリ秒, ",
      "(実成績)",
      "毎打鍵 <cyan>0.0<n> ミリ秒,  ",
      "エラーレート <yellow> 28.5 <n>%."}},
    {"errors reaching the keys: no real block", 5, 5, 10,
     {"毎打鍵 <cyan>2000.0<n> ミリ秒, 毎分 <cyan>30.0<n> 打鍵.",
      "エラーレート <yellow> 100.0 <n>%."}},
    {"errors beyond the keys", 5, 7, 10,
     {"毎打鍵 <cyan>2000.0<n> ミリ秒, 毎分 <cyan>30.0<n> 打鍵.",
      "エラーレート <yellow> 140.0 <n>%."}},
    {"no completed answer, some seconds", 0, 0, 4, {"毎分 <cyan>0.0<n> 打鍵."}},
    {"no completed answer within one second: only the newline", 0, 0, 0, {""}},
    {"keys beyond 16 bits and products beyond 32 bits", 40000, 0, 300000,
     {"毎打鍵 <cyan>7500.0<n> ミリ秒, 毎分 <cyan>8.0<n> 打鍵.",
      "(実成績)",
      "毎打鍵 <cyan>7500.0<n> ミリ秒,  毎分 <cyan>8.0<n> 打鍵.",
      "エラーレート <yellow> 0.0 <n>%."}},
    {"a clock set back: the sign stands once, in front", 7, 2, -3,
     {"毎打鍵 <cyan>-428.5<n> ミリ秒, ",
      "(実成績)",
      "毎打鍵 <cyan>-600.0<n> ミリ秒,  ",
      "エラーレート <yellow> 28.5 <n>%."}},
};

// Same arithmetic as the pass report, but the real figures stand on two lines and the error rate
// has no blank before it. With 0 seconds the real per-minute line stays as an empty line. The ""
// that ends a row is a printed empty line.
const statrow summaryrows[] = {
    {"7 keys, 2 errors, 3 seconds: ten lines", 7, 2, 3,
     {"<n>[総合成績]",
      "毎打鍵 <cyan>428.5<n> ミリ秒, 毎分 <cyan>140.0<n> 打鍵.",
      "(実成績)",
      "毎打鍵 <cyan>600.0<n> ミリ秒",
      "毎分 <cyan>100.0<n> 打鍵",
      "エラーレート <yellow>28.5 <n>%.",
      "",
      "総計 <cyan>7<n> 打鍵,",
      "総時間 <cyan>3<n> 秒.",
      ""}},
    {"120 keys, 6 errors, 60 seconds", 120, 6, 60,
     {"<n>[総合成績]",
      "毎打鍵 <cyan>500.0<n> ミリ秒, 毎分 <cyan>120.0<n> 打鍵.",
      "(実成績)",
      "毎打鍵 <cyan>526.3<n> ミリ秒",
      "毎分 <cyan>114.0<n> 打鍵",
      "エラーレート <yellow>5.0 <n>%.",
      "",
      "総計 <cyan>120<n> 打鍵,",
      "総時間 <cyan>60<n> 秒.",
      ""}},
    {"keys but 0 seconds: the first line ends after the time per keystroke", 7, 2, 0,
     {"<n>[総合成績]",
      "毎打鍵 <cyan>0.0<n> ミリ秒, ",
      "(実成績)",
      "毎打鍵 <cyan>0.0<n> ミリ秒",
      "",
      "エラーレート <yellow>28.5 <n>%.",
      "",
      "総計 <cyan>7<n> 打鍵,",
      "総時間 <cyan>0<n> 秒.",
      ""}},
    {"errors reaching the keys: no real block", 5, 5, 10,
     {"<n>[総合成績]",
      "毎打鍵 <cyan>2000.0<n> ミリ秒, 毎分 <cyan>30.0<n> 打鍵.",
      "エラーレート <yellow>100.0 <n>%.",
      "",
      "総計 <cyan>5<n> 打鍵,",
      "総時間 <cyan>10<n> 秒.",
      ""}},
    {"0 keys but some seconds: no heading", 0, 0, 5,
     {"毎分 <cyan>0.0<n> 打鍵.",
      "",
      "総計 <cyan>0<n> 打鍵,",
      "総時間 <cyan>5<n> 秒.",
      ""}},
    {"0 keys and 0 seconds: nothing", 0, 0, 0, {}},
};

} // namespace

TEST_F(statstest, passreport)
{
    for (const statrow &r : reportrows) {
        // Names the row in failures raised inside report() as well.
        SCOPED_TRACE(r.what);
        EXPECT_EQ(report(r.keys, r.errors, r.seconds), r.shown);
    }
}

TEST_F(statstest, summary)
{
    for (const statrow &r : summaryrows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(summary(r.keys, r.errors, r.seconds), r.shown);
    }
}

// Every pass report adds its pass into the totals that the summary shows.
TEST_F(statstest, passesaddtothetotals)
{
    // The two passes add up to 120 keys, 6 errors and 60 seconds, a row of summaryrows, so the
    // expected line is already known.
    report(7, 2, 3);
    report(113, 4, 57);
    EXPECT_EQ(totalkeys, 120);
    EXPECT_EQ(totalerrors, 6);
    EXPECT_EQ(totalseconds, 60);
    // Called directly, because summary() would replace the totals just built up.
    showtotal();
    lines shown = splitlines(fromsjis(fakeoutput()));
    // Must stop the test here, as shown[1] is read next.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown[1], "毎打鍵 <cyan>500.0<n> ミリ秒, 毎分 <cyan>120.0<n> 打鍵.");
}

// Figures are truncated, not rounded; a negative one keeps its sign in
// front even when its integer part is 0.
TEST(tenths, rendering)
{
    // Values are in tenths: 4285 is 428 and 5. For -5 the integer part is 0 and carries no sign,
    // so the sign has to be written separately. INT64_MIN has no positive counterpart in 64 bits,
    // so plain negation would overflow.
    struct { std::int64_t value; const char *shown; } rows[] = {
        {4285, "428.5"},  // 3 seconds for 7 keys: 30000 / 7
        {1400, "140.0"},
        {50, "5.0"},
        {9, "0.9"},
        {0, "0.0"},
        {-5, "-0.5"},
        {-15, "-1.5"},
        {3000000000000, "300000000000.0"},
        {INT64_MIN, "-922337203685477580.8"},
    };
    for (const auto &r : rows)
        EXPECT_STREQ(tenths(r.value), r.shown) << r.value;
}
