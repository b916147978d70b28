// varku-mkbook's bundled course, made in memory from the bundled table,
// words, sentences and counts, with blocklists of every size: none, the
// bundled one, and 10,000 and 100,000 made-up words of two to four
// kanji of the table. The blocked words are matched in one pass over
// each line, so the longest list costs about as much as none.
#include "benchdata.h"
#include "mkbook/mkbook.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

static coursetext bundled;

static bool readcourse(benchmark::State &state)
{
    static int read = -1;
    if (read < 0) {
        read = 0;
        if (!usetable(state))
            return false;
        std::string d = datadir();
        bundled.words = readwords((d + "/words.txt").c_str(), tableeuc);
        bundled.sentences = readsentences((d + "/sentences.txt").c_str(), tableeuc);
        bundled.counts = readcounts((d + "/sources/chars.tsv").c_str(), tableeuc);
        bundled.blocked = readblocked((d + "/blocklist.txt").c_str(), tableeuc);
        read = 1;
    }
    if (read == 0)
        state.SkipWithError("the bundled course is missing");
    return read == 1;
}

// n words of two to four kanji, drawn by a fixed sequence from the
// table's kanji cells (first bytes 0x88 and up).
static std::vector<bookword> madeup(long n)
{
    std::vector<kchar> kanji;
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++)
            if (stroketab[j][k][0] >= 0x88)
                kanji.push_back(static_cast<kchar>(stroketab[j][k][0] << 8 | stroketab[j][k][1]));
    std::vector<bookword> words;
    std::uint32_t x = 12345;
    auto next = [&] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    for (long i = 0; i < n; i++) {
        bookword w;
        for (std::uint32_t len = 2 + next() % 3; w.size() < len;)
            w.push_back(kanji[next() % kanji.size()]);
        words.push_back(w);
    }
    return words;
}

// range(0): the blocked words, -1 for the bundled list.
static void makebookblocked(benchmark::State &state)
{
    if (!readcourse(state))
        return;
    coursetext text = bundled;
    if (state.range(0) >= 0)
        text.blocked = madeup(state.range(0));
    for (auto _ : state) {
        std::string book = makebook(text, {"# bench"});
        benchmark::DoNotOptimize(book);
    }
}
BENCHMARK(makebookblocked)->Arg(0)->Arg(-1)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
