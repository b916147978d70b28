// Loading the stroke table, building the stroke index, and converting the
// longest lesson line of kanji (62 characters) on a built index.
#include "benchdata.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <string>

static void BM_loadtable(benchmark::State &state)
{
    if (!usetable(state))
        return;
    for (auto _ : state) {
        loadtable();
        benchmark::DoNotOptimize(stroketab);
    }
}
BENCHMARK(BM_loadtable);

// The first character a run converts pays for the index: 1600 records
// filled and sorted. Dropping the index makes every call a first one.
static void BM_strokeindex(benchmark::State &state)
{
    if (!usetable(state))
        return;
    std::string kanji = kanjiline(1);
    char line[4];
    for (auto _ : state) {
        dropstrokeindex();
        std::memcpy(line, kanji.c_str(), kanji.size() + 1);
        tostroke(line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_strokeindex);

// 62 binary searches on a built index.
static void BM_tostroke62(benchmark::State &state)
{
    if (!usetable(state))
        return;
    std::string kanji = kanjiline(62);
    char line[128];
    std::memcpy(line, kanji.c_str(), kanji.size() + 1);
    tostroke(line);
    for (auto _ : state) {
        std::memcpy(line, kanji.c_str(), kanji.size() + 1);
        tostroke(line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_tostroke62);

BENCHMARK_MAIN();
