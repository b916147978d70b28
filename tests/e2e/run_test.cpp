// The whole trainer on a pseudo-terminal: a stroke table and lessons in a
// temporary directory, keys typed as a learner would, and the exact bytes
// of the headers, model lines, answers and summaries that come back.
// Answers are immediate, so figures read from the real clock are checked
// against each other; the tests that need fixed seconds or a fixed shuffle
// seed stop the clock with libfaketime and are skipped where it is absent.
#include "support/text.h"
#include "e2e/fixture.h"
#include "e2e/pty.h"
#include "support/shown.h"

#include <csignal>

#include <gtest/gtest.h>

#include <optional>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

// The strings of the token terminal (e2e/fixture.h), which most tests run
// on: the model line starts below the chart, two lines deleted, on the
// work row; the answer comes back on the row after it.
const std::string cyan = "<c>", yellow = "<y>", normal = "<n>";
const std::string dl = "<dl>";
const std::string modelstart = "<17,0><dl><dl><21,0>";
const std::string answerat = "<22,0>";

// The ANSI strings in force when TERM is not set, for the tests that hold
// the bytes themselves and the ones that read the screen.
namespace ansi {
const std::string cyan = "\x1b[36m", yellow = "\x1b[33m", normal = "\x1b[0m";
const std::string dl = "\x1b[1M";
const std::string modelstart = "\x1b[18;01H" + dl + dl + "\x1b[22;01H";
const std::string answerat = "\x1b[23;01H";
}  // namespace ansi

// The texts of the reports and messages, compared with the output read
// as UTF-8 (fromsjis), so that a failure shows them readably.
const std::string totalkeystext = "総計 ";
const std::string totalsecondstext = "総時間 ";
const std::string summaryhead = "[総合成績]";
const std::string errorratetext = "エラーレート ";
const std::string perminutetext = "毎分 ";
const std::string perkeytext = "毎打鍵 ";

// The drilled lines of the lessons: a has two, b two.
const std::string l1 = kanji(25, 20) + kanji(26, 21), l1keys = keysin(qwerty, {25, 20, 26, 21});
const std::string l2 = kanji(27, 22), l2keys = keysin(qwerty, {27, 22});
const std::string m1 = kanji(30, 31), m1keys = keysin(qwerty, {30, 31});
const std::string m2 = kanji(5, 6) + kanji(7, 8), m2keys = keysin(qwerty, {5, 6, 7, 8});

std::string crlf(const std::string &s)
{
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The model lines in the order they were shown.
std::vector<std::string> models(const std::string &out)
{
    return shownmodels(out, modelstart, "\r\n");
}

// The pass headers in order, from "Lesson" to the prompt.
std::vector<std::string> headers(const std::string &out)
{
    return shownheaders(out, "Lesson ", prompt);
}

std::string header(const std::string &name, const std::string &passes = "")
{
    return "Lesson " + cyan + name + normal + " " + passes + prompt;
}

// The coloured figure that follows text, or "" when there is none.
std::string figure(const std::string &out, const std::string &text, std::size_t from = 0)
{
    std::size_t at = out.find(text + cyan, from);
    if (at == std::string::npos)
        return "";
    at += text.size() + cyan.size();
    return out.substr(at, out.find(normal, at) - at);
}

class runtest : public ::testing::Test {
protected:
    static std::optional<scratch> made;
    static std::string dir;

    static void write(const std::string &name, const std::string &text)
    {
        writefile(dir + "/" + name, text);
    }
    static void SetUpTestSuite()
    {
        made.emplace("varku-e2e-run");
        dir = made->str();
        write("zekin.tbl", tabletext("stroke table for the run tests"));
        write("a", "%RL\n# a comment\n" + l1 + "\n skipped\n\n\tskipped\n" + l2 + "\n");
        write("b", "%LR\n" + m1 + "\n" + m2 + "\n");
    }
    static void TearDownTestSuite() { made.reset(); }

    // Runs varku with args on the token terminal, or with TERM unset;
    // once the first header is up, types keys.
    enum terminal { tokens, noterm };
    static ptyresult run(std::vector<std::string> args, const std::string &typed,
                         bool frozen = false, terminal term = tokens)
    {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = std::move(args);
        r.dir = dir;
        r.env = {{"VARKU", dir}, {"HOME", dir}, {"LC_ALL", "C"}};
        if (term == tokens)
            tokenterminal(r.env);
        if (frozen)
            freeze(r.env);
        if (!typed.empty()) {
            ptystep s;
            s.waitfor = prompt;
            s.keys = typed;
            r.steps = {s};
        }
        return runpty(r);
    }
};
std::optional<scratch> runtest::made;
std::string runtest::dir;

// Figures of a run on the real clock agree with its totals: keys per
// minute from the printed keys and seconds, and the error rate.
void expectconsistent(const std::string &output, int totalkeys, int totalerrors)
{
    const std::string out = fromsjis(output);
    SCOPED_TRACE("the output:\n" + readable(out));
    std::size_t sum = out.find(summaryhead);
    ASSERT_NE(sum, std::string::npos);
    EXPECT_EQ(figure(out, totalkeystext, sum), std::to_string(totalkeys));
    int seconds = std::atoi(figure(out, totalsecondstext, sum).c_str());
    EXPECT_GE(seconds, 0);
    if (seconds > 0) {
        long v = 600L * totalkeys / seconds;
        EXPECT_EQ(figure(out, perminutetext, sum), std::to_string(v / 10) + "." + std::to_string(v % 10));
    } else {
        EXPECT_EQ(figure(out, perminutetext, sum), "");
    }
    long r = 1000L * totalerrors / totalkeys;
    EXPECT_NE(out.find(errorratetext + yellow + std::to_string(r / 10) + "." + std::to_string(r % 10) + " ",
                       sum),
              std::string::npos);
}

std::string pass(const std::string &start, const std::vector<std::string> &answers)
{
    std::string k = start;
    for (const std::string &a : answers)
        k += a + "\r";
    return k;
}

// -3 a: three passes with the total first in their headers; the comment,
// the marker and the lines that begin with white space are never shown.
TEST_F(runtest, repeatcount)
{
    std::string one = pass("\r", {l1keys, l2keys});
    ptyresult out = run({"-3", "a"}, one + one + one);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(headers(out.output), (std::vector<std::string>{
        header("a", "( 3 / 1 )"), header("a", "( 3 / 2 )"), header("a", "( 3 / 3 )")})) << describe(out);
    EXPECT_EQ(models(out.output), (std::vector<std::string>{l1, l2, l1, l2, l1, l2})) << describe(out);
    EXPECT_EQ(out.output.find("skipped"), std::string::npos) << describe(out);
    // Every whole kanji typed right comes back in cyan.
    EXPECT_EQ(count(out.output, modelstart + l1 + "\r\n" + answerat + cyan + l1), 3u) << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), errorratetext + yellow + " 0.0 "), 3u) << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), summaryhead), 1u) << describe(out);
    expectconsistent(out.output, 18, 0);
}

// With TERM unset every screen of a pass is written in the ANSI defaults,
// to the byte: the header, the model line, the marked answer, the pass
// report and the summary.
TEST_F(runtest, ansiscreens)
{
    std::string one = pass("\r", {l1keys, l2keys});
    ptyresult out = run({"-2", "a"}, one + one, false, noterm);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(count(out.output, "Lesson " + ansi::cyan + "a" + ansi::normal + " ( 2 / 1 )" + prompt), 1u)
        << describe(out);
    EXPECT_EQ(count(out.output, "Lesson " + ansi::cyan + "a" + ansi::normal + " ( 2 / 2 )" + prompt), 1u)
        << describe(out);
    EXPECT_EQ(count(out.output, ansi::modelstart + l1 + "\r\n" + ansi::answerat + ansi::cyan + l1 + ansi::normal + "\r\n"), 2u)
        << describe(out);
    EXPECT_EQ(count(out.output, ansi::modelstart + l2 + "\r\n" + ansi::answerat + ansi::cyan + l2 + ansi::normal + "\r\n"), 2u)
        << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), errorratetext + ansi::yellow + " 0.0 " + ansi::normal + "%.\r\n"), 2u)
        << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), "\r\n" + ansi::normal + summaryhead + "\r\n"), 1u) << describe(out);
    EXPECT_EQ(out.output.find("<"), std::string::npos) << "no token reaches an ANSI terminal" << "\n" << describe(out);
}

// On a terminal that can confine scrolling, the reports of three passes
// scroll below the chart: its rows and the title box are as drawn when
// the program ends.
TEST_F(runtest, chartstaysoverthreepasses)
{
    std::string one = pass("\r", {l1keys, l2keys});
    ptyrun r;
    r.path = VARKU_BIN;
    r.args = {"-3", "a"};
    r.dir = dir;
    r.env = {{"VARKU", dir}, {"HOME", dir}, {"LC_ALL", "C"}, {"TERM", "xterm"}};
    ptystep typed;
    typed.waitfor = prompt;
    typed.keys = one + one + one;
    r.steps = {typed};
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    std::vector<std::string> drawn = screenof(out.output.substr(0, out.output.find(prompt)));
    // Up to the whole screen given back, after the last report.
    std::vector<std::string> passed = screenof(out.output.substr(0, out.output.find("\x1b[1;24r")));
    ASSERT_EQ(drawn[16].rfind("1st (R), 2nd (L)", 0), 0u) << fromsjis(drawn[16]);
    ASSERT_NE(drawn[1].find(" varku : Zekin Trainer"), std::string::npos) << fromsjis(drawn[1]);
    for (int row = 0; row <= 16; row++)
        EXPECT_EQ(fromsjis(passed[static_cast<std::size_t>(row)]), fromsjis(drawn[static_cast<std::size_t>(row)]))
            << "row " << row;
    // The summary, taller than the rows below the chart, scrolls the whole
    // screen and so stays whole, its heading included, above the prompt.
    std::vector<std::string> last = screenof(out.output);
    EXPECT_EQ(fromsjis(last[13]).rfind(summaryhead, 0), 0u) << fromsjis(last[13]);
    EXPECT_EQ(fromsjis(last[21]).rfind(totalsecondstext, 0), 0u) << fromsjis(last[21]);
}

// The next pass's header leaves the last pass's error rate readable: the
// header stands on its own row below the report.
TEST_F(runtest, reportstaysabovethenextheader)
{
    ptyrun r;
    r.path = VARKU_BIN;
    r.args = {"-2", "a"};
    r.dir = dir;
    r.env = {{"VARKU", dir}, {"HOME", dir}, {"LC_ALL", "C"}};
    ptystep typed, stop;
    typed.waitfor = prompt;
    typed.keys = pass("\r", {l1keys, l2keys});
    stop.waitfor = "( 2 / 2 )" + prompt;
    stop.signal = SIGTERM;
    r.steps = {typed, stop};
    ptyresult out = runpty(r);
    ASSERT_EQ(out.signal, SIGTERM) << describe(out);
    std::vector<std::string> screen = screenof(out.output);
    int headrow = -1, raterow = -1;
    for (int row = 0; row < static_cast<int>(screen.size()); row++) {
        if (screen[row].rfind("Lesson a ( 2 / 2 )", 0) == 0)
            headrow = row;
        if (fromsjis(screen[row]).rfind(errorratetext, 0) == 0)
            raterow = row;
    }
    EXPECT_EQ(headrow, 21);
    EXPECT_EQ(raterow, 20);
}

// With the clock stopped the summary is exact to the byte.
TEST_F(runtest, exactsummary)
{
    if (!havefaketime())
        GTEST_SKIP() << nofaketime();
    // The second stroke of the second line wrong: one error in six keys.
    ptyresult out = run({"a"}, pass("\r", {l1keys, l2keys.substr(0, 1) + "x"}), true, noterm);
    ASSERT_EQ(out.status, 0) << describe(out);
    std::string summary = crlf(
        "\n" + ansi::normal + summaryhead + "\n" + perkeytext + ansi::cyan + "0.0" + ansi::normal +
        " ミリ秒, \n"
        "(実成績)\n" + perkeytext + ansi::cyan + "0.0" + ansi::normal + " ミリ秒\n\n" +
        errorratetext + ansi::yellow + "16.6 " + ansi::normal + "%.\n"
        "\n" + totalkeystext + ansi::cyan + "6" + ansi::normal + " 打鍵,\n" +
        totalsecondstext + ansi::cyan + "0" + ansi::normal + " 秒.\n\n");
    EXPECT_NE(fromsjis(out.output).find(summary), std::string::npos) << describe(out);
}

// -0 a and -x a: the chart and no pass; the summary is its newline alone.
TEST_F(runtest, nopass)
{
    for (const char *count : {"-0", "-x"}) {
        ptyresult out = run({count, "a"}, "");
        EXPECT_EQ(out.status, 0) << describe(out);
        EXPECT_NE(out.output.find("1st ("), std::string::npos) << count << "\n" << describe(out);
        EXPECT_EQ(out.output.find(prompt), std::string::npos) << count << "\n" << describe(out);
        EXPECT_EQ(fromsjis(out.output).find(totalkeystext), std::string::npos) << count << "\n" << describe(out);
    }
}

// An empty answer: "?" and the line again; a later answer counts.
TEST_F(runtest, emptyanswer)
{
    ptyresult out = run({"a"}, "\r\r" + l1keys + "\r" + l2keys + "\r");
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find(modelstart + l1 + "\r\n" + answerat + "?\r\n" + modelstart + l1 + "\r\n"),
              std::string::npos) << describe(out);
    EXPECT_EQ(models(out.output), (std::vector<std::string>{l1, l1, l2})) << describe(out);
    expectconsistent(out.output, 6, 0);
}

// Ctrl-C in the first pass of three ends that pass only; its keys on the
// line it ended are not counted.
TEST_F(runtest, ctrlc)
{
    std::string one = pass("\r", {l1keys, l2keys});
    ptyresult out = run({"-3", "a"}, "\r" + l1keys + "\r" + "q\x03" + one + one);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(headers(out.output).size(), 3u) << describe(out);
    EXPECT_EQ(models(out.output), (std::vector<std::string>{l1, l2, l1, l2, l1, l2})) << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), errorratetext + yellow + " 0.0 "), 3u) << describe(out);
    expectconsistent(out.output, 16, 0);
}

// -s -c: the header waits for the blank, the blank ends an answer, and
// every stored key writes one blank.
TEST_F(runtest, blankoptions)
{
    ptyresult out = run({"-s", "-c", "a"}, "x\x03 " + l1keys + " " + l2keys + "\r");
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find(modelstart + l1 + "\r\n" + "    " + answerat + cyan + l1),
              std::string::npos) << describe(out);
    EXPECT_NE(out.output.find(modelstart + l2 + "\r\n" + "  " + answerat + cyan + l2),
              std::string::npos) << describe(out);
    expectconsistent(out.output, 6, 0);
}

// The 127th key before an end key ends the program with the limit, on
// the token terminal and to the byte with TERM unset.
TEST_F(runtest, overflow)
{
    static const struct {
        terminal term;
        std::string workrow, yellow, normal;
    } terminals[] = {
        {tokens, "<21,0>", yellow, normal},
        {noterm, "\x1b[22;01H", ansi::yellow, ansi::normal},
    };
    for (const auto &t : terminals) {
        ptyresult out = run({"a"}, "\r" + std::string(127, 'q') + "\r", false, t.term);
        EXPECT_EQ(out.status, 1) << describe(out);
        std::string message = crlf(t.workrow + t.yellow + std::string(126, 'q') + "\n" + t.normal +
                                   "\n一行は " + t.yellow + "126 " + t.normal + "ストロークまでです.\n");
        EXPECT_NE(fromsjis(out.output).find(message), std::string::npos) << describe(out);
        EXPECT_EQ(fromsjis(out.output).find(summaryhead), std::string::npos) << describe(out);
        EXPECT_TRUE(sameterm(out.before, out.after));
    }
}

// Two lessons, each with its chart and one pass, and one summary.
TEST_F(runtest, twolessons)
{
    ptyresult out = run({"a", "b"}, pass("\r", {l1keys, l2keys}) + pass("\r", {m1keys, m2keys}));
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(count(out.output, "1st ("), 2u) << describe(out);
    EXPECT_EQ(headers(out.output), (std::vector<std::string>{header("a"), header("b")})) << describe(out);
    EXPECT_EQ(models(out.output), (std::vector<std::string>{l1, l2, m1, m2})) << describe(out);
    expectconsistent(out.output, 12, 0);
}

// A missing second lesson ends the run after the first was drilled,
// without the summary.
TEST_F(runtest, missingsecond)
{
    ptyresult out = run({"a", "nosuch"}, pass("\r", {l1keys, l2keys}), false, noterm);
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_EQ(count(fromsjis(out.output), errorratetext + ansi::yellow), 1u) << describe(out);
    EXPECT_NE(fromsjis(out.output).find("テキスト \"nosuch\"を見つけることができませんでした.\r\n"),
              std::string::npos)
        << describe(out);
    EXPECT_EQ(fromsjis(out.output).find(summaryhead), std::string::npos) << describe(out);
    EXPECT_EQ(fromsjis(out.output).find(totalkeystext), std::string::npos) << describe(out);
    // The message stands below the last report, whose error rate it leaves
    // readable.
    std::vector<std::string> screen = screenof(out.output);
    EXPECT_EQ(fromsjis(screen[20]).rfind(errorratetext, 0), 0u) << fromsjis(screen[20]);
    EXPECT_EQ(screen[21].rfind("`", 0), 0u) << fromsjis(screen[21]);
}

// -shuffle -3 a b a: a is pooled twice and every pooled line drilled once
// under one header; the clock's second fixes the order (its low 16 bits,
// 17280, seed the generator).
TEST_F(runtest, shuffle)
{
    if (!havefaketime())
        GTEST_SKIP() << nofaketime();
    std::string typed = pass("\r", {m2keys, l1keys, m1keys, l1keys, l2keys, l2keys});
    for (int round = 0; round < 2; round++) {
        ptyresult out = run({"-shuffle", "-3", "a", "b", "a"}, typed, true);
        ASSERT_EQ(out.status, 0) << describe(out);
        EXPECT_EQ(headers(out.output), (std::vector<std::string>{header("shuffled")})) << describe(out);
        EXPECT_EQ(models(out.output), (std::vector<std::string>{m2, l1, m1, l1, l2, l2})) << describe(out);
        EXPECT_EQ(count(out.output, "1st ("), 1u) << describe(out);
        EXPECT_EQ(figure(fromsjis(out.output), totalkeystext), "18") << describe(out);
    }
}

}  // namespace
