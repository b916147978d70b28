// Loading the stroke table and building the stroke index. The index is
// built once per process, on the first character tostroke meets, so each
// measurement forks a process that has never converted anything and times
// that first call there. Nothing in this program calls tostroke itself:
// the lookups on a built index are tostroke_bench's.
#include "benchdata.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static void BM_loadtable(benchmark::State &state)
{
    if (!usetable()) {
        state.SkipWithError("data/zekin.tbl is missing");
        return;
    }
    for (auto _ : state) {
        loadtable();
        benchmark::DoNotOptimize(stroketab);
    }
}
BENCHMARK(BM_loadtable);

// Nanoseconds of a first tostroke on one kanji, in a fresh child.
static long firstcall()
{
    int fd[2];
    if (pipe(fd) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        std::string line = kanjiline(1);
        auto t0 = std::chrono::steady_clock::now();
        tostroke(line.data());
        auto t1 = std::chrono::steady_clock::now();
        long ns = static_cast<long>(std::chrono::nanoseconds(t1 - t0).count());
        bool sent = write(fd[1], &ns, sizeof ns) == static_cast<ssize_t>(sizeof ns);
        _exit(sent ? 0 : 1);
    }
    close(fd[1]);
    long ns = -1;
    if (pid < 0 || read(fd[0], &ns, sizeof ns) != static_cast<ssize_t>(sizeof ns))
        ns = -1;
    close(fd[0]);
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return ns;
}

static void BM_strokeindex(benchmark::State &state)
{
    if (!usetable()) {
        state.SkipWithError("data/zekin.tbl is missing");
        return;
    }
    for (auto _ : state) {
        long ns = firstcall();
        if (ns < 0) {
            state.SkipWithError("the child gave no time");
            return;
        }
        state.SetIterationTime(static_cast<double>(ns) * 1e-9);
    }
}
BENCHMARK(BM_strokeindex)->UseManualTime()->Iterations(300);

BENCHMARK_MAIN();
