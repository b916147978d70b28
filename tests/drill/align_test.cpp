// The alignment of an answer with its model line: the matched pairs, the
// whole-kanji marks, the errors added to the pass and the marked answer.
// The model lines are made of a, b, c, d, x, y and z, which are keys in
// both layouts; the stroke table knows ab as 亜 and cd as 唖.
#include "drill/drill.h"
#include "base/base.h"
#include "support/fakeconsole.h"
#include "support/keys.h"
#include "table/table.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// 亜 and 唖 in Shift_JIS
const std::string kanjiab = "\x88\x9f";
const std::string kanjicd = "\x88\xa0";

struct aligned {
    std::vector<std::pair<int, int>> pairs;
    std::vector<int> marks;
    int errors;
    std::string shown;
};

class aligntest : public ::testing::Test {
protected:
    unsigned char savedtab[nkeys][nkeys][2];

    void SetUp() override
    {
        tokenterm();
        initkeypos();
        std::memcpy(savedtab, showtab, sizeof savedtab);
        setcell(keyof('a'), keyof('b'), kanjiab);
        setcell(keyof('c'), keyof('d'), kanjicd);
        passerrors = 0;
        fakeoutput();
    }

    void TearDown() override { std::memcpy(showtab, savedtab, sizeof savedtab); }

    static aligned run(const std::string &model, const std::string &answer)
    {
        std::int32_t before = passerrors;
        align(model.c_str(), answer.c_str());
        std::string limit = fakeoutput();
        EXPECT_EQ(limit, "") << "model " << model << " answer " << answer;
        showresult(answer.c_str(), wholekanji);
        aligned a;
        std::vector<std::pair<int, int>> marked, whole;
        for (int k = 0; k < matchcount; k++) {
            a.pairs.emplace_back(modelpos[k], answerpos[k]);
            a.marks.push_back(kanjimark[k]);
            if (kanjimark[k] == 1)
                marked.emplace_back(answerpos[k], modelpos[k] / 2);
        }
        // The whole kanji handed on are the marked pairs, in typing order.
        for (int w = 0; w < wholekanji.count; w++)
            whole.emplace_back(wholekanji.answerat[w], wholekanji.modelpair[w]);
        EXPECT_EQ(whole, marked) << "model " << model << " answer " << answer;
        a.errors = passerrors - before;
        a.shown = fakeoutput();
        return a;
    }
};

using pairlist = std::vector<std::pair<int, int>>;
using marklist = std::vector<int>;

struct alignrow {
    const char *model;
    const char *answer;
    pairlist pairs;
    marklist marks;
    int errors;
    std::string shown;
};

const std::string Y = "<yellow>";
const std::string C = "<cyan>";

const alignrow alignrows[] = {
    // c left out and x typed in its place: ab whole, d matched but its
    // kanji is not
    {"abcd", "abxd", {{0, 0}, {1, 1}, {3, 3}}, {1, 0, 0}, 1,
     C + kanjiab + Y + "x" + C + Y + "d" + C + "<n>\n"},
    // a key too many before the first match costs nothing
    {"abcd", "xabcd", {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {1, 0, 1, 0}, 0,
     C + Y + "x" + C + kanjiab + kanjicd + "<n>\n"},
    // the match length is first reached at the d, so cd is the kanji typed
    // and a, b are the answer's tail
    {"abcd", "cdab", {{2, 0}, {3, 1}}, {1, 0}, 2,
     C + kanjicd + Y + "a" + C + Y + "b" + C + "<n>\n"},
    // the exact answer: every kanji whole, no errors
    {"abcd", "abcd", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {1, 0, 1, 0}, 0,
     C + kanjiab + kanjicd + "<n>\n"},
    // the two strokes of ab swapped: one error, b and a in yellow
    {"abcd", "bacd", {{0, 1}, {2, 2}, {3, 3}}, {0, 1, 0}, 1,
     C + Y + "b" + C + Y + "a" + C + kanjicd + "<n>\n"},
    // first stroke right, second wrong: both keys in yellow, one error
    {"abcd", "axcd", {{0, 0}, {2, 2}, {3, 3}}, {0, 1, 0}, 1,
     C + Y + "a" + C + Y + "x" + C + kanjicd + "<n>\n"},
    // model strokes left out before the first match cost nothing
    {"abcd", "cd", {{2, 0}, {3, 1}}, {1, 0}, 0, C + kanjicd + "<n>\n"},
    // keys after the end of the model: one error each
    {"abcd", "abcdxx", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {1, 0, 1, 0}, 2,
     C + kanjiab + kanjicd + Y + "x" + C + Y + "x" + C + "<n>\n"},
    // model strokes left out at the end: one error each
    {"abcdcd", "abcd", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {1, 0, 1, 0}, 2,
     C + kanjiab + kanjicd + "<n>\n"},
    // both tails: only the larger, the model's four, counts
    {"abcdcd", "abxx", {{0, 0}, {1, 1}}, {1, 0}, 4,
     C + kanjiab + Y + "x" + C + Y + "x" + C + "<n>\n"},
    // a match at an odd model position never starts a kanji
    {"xabc", "ab", {{1, 0}, {2, 1}}, {0, 0}, 1,
     C + Y + "a" + C + Y + "b" + C + "<n>\n"},
    // nothing in common: every model stroke missed, every key wrong
    {"abcd", "xyz", {}, {}, 4,
     C + Y + "x" + C + Y + "y" + C + Y + "z" + C + "<n>\n"},
    {"ab", "zzzz", {}, {}, 4,
     C + Y + "z" + C + Y + "z" + C + Y + "z" + C + Y + "z" + C + "<n>\n"},
    // a whole pair of characters that are no keys stays two yellow keys
    {"AB", "AB", {{0, 0}, {1, 1}}, {1, 0}, 0, C + Y + "AB" + C + "<n>\n"},
    // Backspace is stored as typed but must not move the cursor back
    {"ab", "a\bb", {{0, 0}, {1, 2}}, {0, 0}, 1,
     C + Y + "a" + C + Y + "^H" + C + Y + "b" + C + "<n>\n"},
};

} // namespace

TEST_F(aligntest, pairsmarkserrorsandshownanswer)
{
    for (const alignrow &r : alignrows) {
        SCOPED_TRACE(std::string("model ") + r.model + " answer " + r.answer);
        aligned a = run(r.model, r.answer);
        EXPECT_EQ(a.pairs, r.pairs);
        EXPECT_EQ(a.marks, r.marks);
        EXPECT_EQ(a.errors, r.errors);
        EXPECT_EQ(a.shown, r.shown);
    }
}

// 娃 and 阿, for the cells xy and xz that share their first stroke
const std::string kanjixy = "\x88\xa1";
const std::string kanjixz = "\x88\xa2";

// Ties of the longest length go to the alignment that marks the most whole
// kanji; the errors stay those of the plain trace-back.
const alignrow wholerows[] = {
    // 、 (xy) typed with its strokes swapped, then ま (xz) right: the plain
    // trace-back matches y-x-z and splits ま; matching x-x-z keeps it whole
    {"xyxzabcd", "yxxzabcd", {{0, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, {0, 1, 0, 1, 0, 1, 0}, 1,
     C + Y + "y" + C + Y + "x" + C + kanjixz + kanjiab + kanjicd + "<n>\n"},
    // い い て て た た with one い left out: every character typed is whole
    // (the plain trace-back splits the first て), the い at the first one
    {"ababcdcdxyxy", "abcdcdxyxy",
     {{0, 0}, {1, 1}, {4, 2}, {5, 3}, {6, 4}, {7, 5}, {8, 6}, {9, 7}, {10, 8}, {11, 9}},
     {1, 0, 1, 0, 1, 0, 1, 0, 1, 0}, 2,
     C + kanjiab + kanjicd + kanjicd + kanjixy + kanjixy + "<n>\n"},
};

TEST_F(aligntest, mostwholekanjiamongthelongest)
{
    setcell(keyof('x'), keyof('y'), kanjixy);
    setcell(keyof('x'), keyof('z'), kanjixz);
    for (const alignrow &r : wholerows) {
        SCOPED_TRACE(std::string("model ") + r.model + " answer " + r.answer);
        aligned a = run(r.model, r.answer);
        EXPECT_EQ(a.pairs, r.pairs);
        EXPECT_EQ(a.marks, r.marks);
        EXPECT_EQ(a.errors, r.errors);
        EXPECT_EQ(a.shown, r.shown);
    }
}

// The rule against every alignment of small lines over three letters: the
// pairs are of the longest length, they mark as many whole kanji as any
// alignment of that length can, the errors are those of the plain
// trace-back (written out here as the rule of the errors gives it), and
// where the plain trace-back already marks that many, its pairs are kept.
namespace {

using pairvec = std::vector<std::pair<int, int>>;

int wholecount(const pairvec &p)
{
    int w = 0;
    for (std::size_t k = 0; k + 1 < p.size(); k++)
        if (p[k].first % 2 == 0 && p[k + 1].first == p[k].first + 1 && p[k + 1].second == p[k].second + 1)
            w++;
    return w;
}

// The most whole kanji of any common subsequence of length len.
void mostwhole(const std::string &m, const std::string &a, std::size_t i, std::size_t j, pairvec &p,
               std::size_t len, int &best)
{
    if (p.size() == len) {
        best = std::max(best, wholecount(p));
        return;
    }
    for (std::size_t x = i; x < m.size(); x++)
        for (std::size_t y = j; y < a.size(); y++)
            if (m[x] == a[y]) {
                p.emplace_back(static_cast<int>(x), static_cast<int>(y));
                mostwhole(m, a, x + 1, y + 1, p, len, best);
                p.pop_back();
            }
}

// The plain trace-back, from its own table.
pairvec plaintrace(const std::string &m, const std::string &a, int &errors)
{
    int n = static_cast<int>(m.size()), l = static_cast<int>(a.size());
    std::vector<std::vector<int>> t(static_cast<std::size_t>(n + 1), std::vector<int>(static_cast<std::size_t>(l + 1)));
    auto at = [&](int i, int j) -> int & { return t[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]; };
    int best = 0, ei = 0, ej = 0;
    for (int j = 0; j < l; j++)
        for (int i = 0; i < n; i++) {
            at(i + 1, j + 1) = m[static_cast<std::size_t>(i)] == a[static_cast<std::size_t>(j)]
                                   ? at(i, j) + 1
                                   : std::max(at(i + 1, j), at(i, j + 1));
            if (at(i + 1, j + 1) > best) {
                best = at(i + 1, j + 1);
                ei = i;
                ej = j;
            }
        }
    pairvec p(static_cast<std::size_t>(best));
    int i = ei, j = ej;
    for (int k = best - 1; k >= 0; k--) {
        while (i > 0 && at(i + 1, j + 1) == at(i, j + 1))
            i--;
        while (j > 0 && at(i + 1, j + 1) == at(i + 1, j))
            j--;
        p[static_cast<std::size_t>(k)] = {i, j};
        i--;
        j--;
    }
    errors = 0;
    if (p.empty()) {
        errors = std::max(n, l);
    } else {
        for (std::size_t k = 0; k + 1 < p.size(); k++)
            errors += std::max(p[k + 1].first - p[k].first - 1, p[k + 1].second - p[k].second - 1);
        errors += std::max(n - p.back().first - 1, l - p.back().second - 1);
    }
    return p;
}

}  // namespace

TEST_F(aligntest, mostwholekanjiagainsteveryalignment)
{
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    int improved = 0;
    for (int round = 0; round < 3000; round++) {
        std::string m, a;
        for (unsigned k = 2 + next() % 7; k > 0; k--)
            m += "abc"[next() % 3];
        for (unsigned k = 1 + next() % 8; k > 0; k--)
            a += "abc"[next() % 3];
        SCOPED_TRACE("model " + m + " answer " + a);
        int plainerrors;
        pairvec plain = plaintrace(m, a, plainerrors);
        int before = passerrors;
        align(m.c_str(), a.c_str());
        pairvec got;
        for (int k = 0; k < matchcount; k++)
            got.emplace_back(modelpos[k], answerpos[k]);
        ASSERT_EQ(got.size(), plain.size());
        for (std::size_t k = 0; k < got.size(); k++) {
            ASSERT_EQ(m[static_cast<std::size_t>(got[k].first)], a[static_cast<std::size_t>(got[k].second)]);
            if (k > 0) {
                ASSERT_TRUE(got[k].first > got[k - 1].first && got[k].second > got[k - 1].second);
            }
        }
        EXPECT_EQ(passerrors - before, plainerrors);
        pairvec p;
        int best = 0;
        mostwhole(m, a, 0, 0, p, plain.size(), best);
        EXPECT_EQ(wholecount(got), best);
        EXPECT_EQ(wholekanji.count, best);
        if (wholecount(plain) == best) {
            EXPECT_EQ(got, plain);
        } else {
            improved++;
        }
    }
    EXPECT_GT(improved, 0) << "no line where the rule changes the marks";
}

// The table of the worked example abcd / abxd, rows by model prefix.
TEST_F(aligntest, tableofworkedexample)
{
    run("abcd", "abxd");
    const int expected[5][5] = {
        {0, 0, 0, 0, 0}, {0, 1, 1, 1, 1}, {0, 1, 2, 2, 2}, {0, 1, 2, 2, 2}, {0, 1, 2, 2, 3},
    };
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++)
            EXPECT_EQ(lcs[i][j], expected[i][j]) << "cell " << i << "," << j;
    EXPECT_EQ(modellen, 4);
    EXPECT_EQ(answerlen, 4);
    EXPECT_EQ(matchcount, 3);
}

// Errors add up over the lines of a pass.
TEST_F(aligntest, errorsaddtothepass)
{
    passerrors = 5;
    align("abcd", "abxd");
    align("abcd", "cdab");
    EXPECT_EQ(passerrors, 8);
}

// A longer line leaves a mark where the next line's last pair falls; the
// last pair must still show as a single key, and no key past the answer's
// end may be looked at.
TEST_F(aligntest, stalemarknevermarksthelastpair)
{
    struct { const char *answer; std::string shown; } rows[] = {
        {"abcx", C + kanjiab + Y + "c" + C + Y + "x" + C + "<n>\n"},
        {"abc", C + kanjiab + Y + "c" + C + "<n>\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        run("abcd", "abcd");
        ASSERT_EQ(kanjimark[2], 1);
        aligned a = run("abcd", r.answer);
        EXPECT_EQ(a.marks, (marklist{1, 0, 0}));
        EXPECT_EQ(a.shown, r.shown);
        EXPECT_EQ(a.errors, 1);
    }
}

// An answer of more than 126 keys says so and aligns only the first 126;
// 126 keys are aligned without a word.
TEST_F(aligntest, answerlimit)
{
    // 一行は <yellow>126 <n>ストロークまでです.\n
    const std::string message = "\x88\xea\x8d\x73\x82\xcd <yellow>126 <n>"
                                "\x83\x58\x83\x67\x83\x8d\x81\x5b\x83\x4e\x82\xdc\x82\xc5\x82\xc5\x82\xb7.\n";
    align("ab", std::string(130, 'a').c_str());
    EXPECT_EQ(fakeoutput(), message);
    EXPECT_EQ(answerlen, 126);
    EXPECT_EQ(matchcount, 1);
    // the model's b and the answer's 125 keys after the first a
    EXPECT_EQ(passerrors, 125);

    passerrors = 0;
    align("ab", std::string(126, 'a').c_str());
    EXPECT_EQ(fakeoutput(), "");
    EXPECT_EQ(answerlen, 126);
    EXPECT_EQ(passerrors, 125);
}

// A model line too long for the table is cut to its first 126 characters
// instead of running past it.
TEST_F(aligntest, overlongmodelline)
{
    std::string model;
    while (model.size() < 200)
        model += "abcd";
    aligned a = run(model, model.substr(0, 126));
    EXPECT_EQ(modellen, 126);
    EXPECT_EQ(answerlen, 126);
    EXPECT_EQ(matchcount, 126);
    EXPECT_EQ(a.errors, 0);

    passerrors = 0;
    align(model.c_str(), "ab");
    fakeoutput();
    EXPECT_EQ(modellen, 126);
    EXPECT_EQ(passerrors, 124);
}
