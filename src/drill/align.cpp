// The alignment of an answer with its model line: a longest common
// subsequence of bytes, one alignment traced back from it, the matched
// pairs that type a whole kanji, the line's stroke errors, and the answer
// written again with those kanji in cyan and every other key in yellow.
//
// Everything here is static and overwritten by each align; showresult
// is given the whole kanji that the align of the same answer found. The table holds at most
// 126 model characters and 126 keys: lesson lines are shorter and the
// drill stops an answer before that, so the limits below are only a guard.
#include "drill/drill.h"
#include "drill/drillmsg.h"
#include "table/table.h"
#include "term/term.h"

#include <algorithm>
#include <cstring>

std::int16_t modellen, answerlen, matchcount;
std::array<std::array<std::int16_t, lcssize>, lcssize> lcs;
std::array<std::int16_t, lcssize> modelpos, answerpos, kanjimark;
wholemarks wholekanji;

constexpr int maxstrokes = lcssize - 1;

// The first cell, in filling order, that reached the full match length.
static std::int16_t endmodel, endanswer;

// The alignments of the full length, scored by the whole kanji they mark:
// each cell holds length * wholescale + whole kanji, so that a longer
// alignment always wins and, among those of one length, the one with more
// whole kanji. scored[i][j] is the best of the first i model characters
// against the first j keys; ending[i][j] the best of those whose last pair
// is (i - 1, j - 1), or noending when those two differ.
static std::array<std::array<std::int16_t, lcssize>, lcssize> scored, ending;
constexpr std::int16_t wholescale = 64;    // more than the 63 kanji of a line
constexpr std::int16_t noending = -1;
static std::int16_t scoredbest, scoredmodel, scoredanswer;

static std::int16_t cappedlength(const char *s)
{
    return static_cast<std::int16_t>(std::min(std::strlen(s), static_cast<std::size_t>(maxstrokes)));
}

// Filled answer key by answer key, so that the end cell is the smallest
// answer index at which the full length is reached and, for it, the
// smallest model index; the trace-back starts there.
static void lcstable(const char *model, const char *answer)
{
    // A model line longer than the table cannot come from a lesson file;
    // only its first 126 characters are aligned, silently.
    modellen = cappedlength(model);
    if (std::strlen(answer) > static_cast<std::size_t>(maxstrokes)) {
        putstr(msglimithead);
        putfmt("%s%d %s", YELLOW, maxstrokes, NORMAL);
        putstr(msglimittail);
    }
    answerlen = cappedlength(answer);

    std::int16_t n = modellen, m = answerlen, best = 0;
    for (int k = 0; k < lcssize; k++) {
        lcs[0][k] = lcs[k][0] = 0;
        scored[0][k] = scored[k][0] = 0;
        ending[0][k] = ending[k][0] = noending;
    }
    endmodel = endanswer = 0;
    scoredbest = scoredmodel = scoredanswer = 0;
    for (int j = 0; j < m; j++) {
        for (int i = 0; i < n; i++) {
            std::int16_t v, up = scored[i][j + 1], left = scored[i + 1][j];
            std::int16_t e = noending;
            if (model[i] == answer[j]) {
                v = static_cast<std::int16_t>(lcs[i][j] + 1);
                e = static_cast<std::int16_t>(scored[i][j] + wholescale);
                // The second stroke of a kanji right after its first.
                if (i % 2 == 1 && ending[i][j] != noending)
                    e = std::max(e, static_cast<std::int16_t>(ending[i][j] + wholescale + 1));
            } else {
                v = std::max(lcs[i + 1][j], lcs[i][j + 1]);
            }
            lcs[i + 1][j + 1] = v;
            ending[i + 1][j + 1] = e;
            std::int16_t sc = std::max({up, left, e});
            scored[i + 1][j + 1] = sc;
            if (v > best) {
                best = v;
                endmodel = static_cast<std::int16_t>(i);
                endanswer = static_cast<std::int16_t>(j);
            }
            if (sc > scoredbest) {
                scoredbest = sc;
                scoredmodel = static_cast<std::int16_t>(i);
                scoredanswer = static_cast<std::int16_t>(j);
            }
        }
    }
    matchcount = best;
}

// Of the alignments that end at the end cell, takes at every earlier pair
// the smallest model index first, then the smallest answer index that
// keeps the length. Each pair found is a cell one greater than both its
// upper and its left neighbour, which only a match makes.
static void traceback()
{
    int i = endmodel, j = endanswer;
    for (int k = matchcount - 1; k >= 0; k--) {
        while (i > 0 && lcs[i + 1][j + 1] == lcs[i][j + 1])
            i--;
        while (j > 0 && lcs[i + 1][j + 1] == lcs[i + 1][j])
            j--;
        modelpos[k] = static_cast<std::int16_t>(i);
        answerpos[k] = static_cast<std::int16_t>(j);
        i--;
        j--;
    }
}

// Of the alignments of the full length that mark the most whole kanji,
// the one that the trace-back above would take among them: it ends at the
// first cell, in filling order, with the best score, and before each pair
// the next one back is found with the smallest model index first, then
// the smallest answer index, that keep the score; only where that cannot
// give the score is the pair right before taken, as the first stroke of
// a kanji.
static void wholetraceback()
{
    int i = scoredmodel, j = scoredanswer;
    int v = scoredbest;
    for (int k = matchcount - 1; k >= 0; k--) {
        modelpos[k] = static_cast<std::int16_t>(i);
        answerpos[k] = static_cast<std::int16_t>(j);
        if (k == 0)
            break;
        if (scored[i][j] + wholescale == v) {
            int a = i, b = j, want = v - wholescale;
            while (a > 0 && scored[a - 1][b] == want)
                a--;
            while (b > 0 && scored[a][b - 1] == want)
                b--;
            i = a - 1;
            j = b - 1;
            v = want;
        } else {
            i--;
            j--;
            v -= wholescale + 1;
        }
    }
}

// A whole kanji is both strokes of one model kanji (positions 2p and
// 2p + 1) matched to two keys typed one right after the other. Every mark
// of this line is written afresh, so nothing an earlier, longer line left
// behind can make the last pair look like the start of a kanji.
static void markkanji()
{
    int count = matchcount;
    std::fill_n(kanjimark.begin(), count, std::int16_t{0});
    wholekanji.count = 0;
    int k = 0;
    while (k < count - 1) {
        if (modelpos[k] % 2 == 0 && modelpos[k + 1] == modelpos[k] + 1
            && answerpos[k + 1] == answerpos[k] + 1) {
            kanjimark[k] = 1;
            auto w = static_cast<std::size_t>(wholekanji.count++);
            wholekanji.answerat[w] = answerpos[k];
            wholekanji.modelpair[w] = static_cast<std::int16_t>(modelpos[k] / 2);
            k += 2;
        } else {
            k++;
        }
    }
}

// A wrong stroke opens a gap of one in both strings and costs one; a
// stroke left out or a key too many costs one. Nothing before the first
// matched pair is counted. With no pair at all every model stroke was
// missed and every key was wrong, which is what the tail rule gives
// without a pair: the larger of the two lengths.
static void counterrors()
{
    int count = matchcount;
    std::int32_t errors = 0;
    if (count == 0) {
        errors = std::max(modellen, answerlen);
    } else {
        for (int k = 0; k + 1 < count; k++)
            errors += std::max(modelpos[k + 1] - modelpos[k] - 1, answerpos[k + 1] - answerpos[k] - 1);
        errors += std::max(modellen - modelpos[count - 1] - 1, answerlen - answerpos[count - 1] - 1);
    }
    passerrors += errors;
}

void align(const char *model, const char *answer)
{
    lcstable(model, answer);
    // The errors are those of the plain trace-back; the marks, those of
    // the alignment with the most whole kanji.
    traceback();
    counterrors();
    wholetraceback();
    markkanji();
}

// Keys are stored as typed, Backspace and Escape included. A control
// character written as it is would move the cursor or start an escape
// sequence, so it is shown as ^ and its letter.
void putkey(unsigned char c)
{
    if (c < 0x20 || c == 0x7f) {
        char shown[2] = {'^', static_cast<char>(c ^ 0x40)};
        putbytes(shown, 2);
    } else {
        putbytes(reinterpret_cast<const char *>(&c), 1);
    }
}

static void putwrong(const unsigned char *keys, int n)
{
    putstr(YELLOW);
    for (int p = 0; p < n; p++)
        putkey(keys[p]);
    putstr(CYAN);
}

// Keys and kanji come out in the order they were typed: each whole kanji
// takes the place of its two keys, every other key stands for itself.
void showresult(const char *answer, const wholemarks &whole)
{
    const auto *keys = reinterpret_cast<const unsigned char *>(answer);
    int length = static_cast<int>(std::strlen(answer));
    int p = 0, w = 0;
    putstr(CYAN);
    while (p < length) {
        if (w < whole.count && p == whole.answerat[static_cast<std::size_t>(w)]) {
            if (const unsigned char *kanji = pairchar(keys[p], keys[p + 1]))
                putkanji(kanji[0], kanji[1]);
            else
                putwrong(keys + p, 2);
            p += 2;
            w++;
        } else {
            putwrong(keys + p, 1);
            p++;
        }
    }
    putstr(NORMAL);
    putstr("\n");
}
