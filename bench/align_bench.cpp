// The alignment of one answer with its model line, for a single kanji, a
// common line and the longest line a lesson can hold. The answers carry
// the mistakes a learner makes: strokes swapped, a key hit for its
// neighbour, a stroke left out, a key struck twice.
#include "drill/drill.h"
#include "base/base.h"
#include "table/table.h"

#include <benchmark/benchmark.h>
#include <string>

// A model line of n strokes in stroke-pair form.
static std::string modelline(int n)
{
    std::string s;
    for (int i = 0; i < n; i++)
        s += keylayout[(i * 17 + i / 3) % nkeys];
    return s;
}

static char neighbour(char c)
{
    int p = keyof(static_cast<unsigned char>(c));
    return keylayout[p % 10 == 9 ? p - 1 : p + 1];
}

static std::string typed(const std::string &model)
{
    std::string a = model;
    if (a.size() == 2) {
        std::swap(a[0], a[1]);
        return a;
    }
    std::size_t n = a.size();
    std::swap(a[n / 8], a[n / 8 + 1]);
    a[n / 3] = neighbour(a[n / 3]);
    a.erase(n / 2, 1);
    a.insert(2 * n / 3, 1, a[2 * n / 3]);
    return a;
}

static void BM_align(benchmark::State &state)
{
    initkeypos();
    std::string model = modelline(static_cast<int>(state.range(0)));
    std::string answer = typed(model);
    for (auto _ : state) {
        passerrors = 0;
        align(model.c_str(), answer.c_str());
        benchmark::DoNotOptimize(matchcount);
    }
    state.counters["errors"] = passerrors;
}
BENCHMARK(BM_align)->Arg(2)->Arg(40)->Arg(126);

BENCHMARK_MAIN();
