// Converting the longest lesson line of kanji (62 characters, 124 bytes)
// into stroke pairs on a built index: 62 binary searches.
#include "benchdata.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

static void BM_tostroke62(benchmark::State &state)
{
    if (!usetable()) {
        state.SkipWithError("data/zekin.tbl is missing");
        return;
    }
    std::string kanji = kanjiline(62);
    char line[128];
    std::memcpy(line, kanji.c_str(), kanji.size() + 1);
    tostroke(line);   // builds the index outside the timing
    for (auto _ : state) {
        std::memcpy(line, kanji.c_str(), kanji.size() + 1);
        tostroke(line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_tostroke62);

BENCHMARK_MAIN();
