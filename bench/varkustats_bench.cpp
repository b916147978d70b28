// varku-stats reading a practice log of a million records: a year of daily
// practice is far less, so this bounds what a learner ever waits for.
#include "varkustats/varkustats.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static const char layout[] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";

// Lines of twenty characters from a table of 1600 cells, a pass every 20
// lines and a run every 1000 records, one day after another.
static std::string makelog(std::size_t records)
{
    std::string log = "varku-log\t1\tqwerty\n";
    std::string rec;
    long t = 1797584400;
    unsigned seed = 1;
    std::string run;
    for (std::size_t n = 0; n < records; n++, t += 30) {
        if (n % 1000 == 0) {
            run = std::to_string(t) + ".4242";
            log += "R\t" + std::to_string(t) + "\t" + run + "\tqwerty\t" + layout + "\t3.99999\n";
            continue;
        }
        if (n % 21 == 20) {
            log += "P\t" + std::to_string(t) + "\t" + run + "\tlesson 12\t1\t1\t800\t12\t120\t0\n";
            continue;
        }
        std::string text, pairs, keys, whole;
        for (int c = 0; c < 20; c++) {
            seed = seed * 1103515245 + 12345;
            unsigned cell = seed >> 16 & 0x3ff;
            unsigned cp = 0x4e00 + cell;
            text += static_cast<char>(0xe0 | cp >> 12);
            text += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
            text += static_cast<char>(0x80 | (cp & 0x3f));
            pairs += layout[cell % 40];
            pairs += layout[cell / 40 % 40];
            whole += c % 7 == 3 ? '0' : '1';
        }
        keys = pairs;
        keys[5] = '\\';
        rec = "L\t" + std::to_string(t) + "\t" + run + "\tlesson 12\t" + text + "\t" + pairs +
              "\t" + keys.substr(0, 5) + "\\x5c" + keys.substr(6) + "\t2\t12\t11873\t" + whole + "\n";
        log += rec;
    }
    return log;
}

static void readmillion(benchmark::State &state)
{
    char path[] = "/tmp/varkubenchXXXXXX";
    int fd = mkstemp(path);
    std::string log = makelog(1000000);
    if (fd < 0 || write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
        state.SkipWithError("cannot write the log");
        return;
    }
    std::int64_t damaged = 0;
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        statsquery q;
        logstats st;
        readlog(fd, q, st);
        damaged += st.damaged;
        benchmark::DoNotOptimize(st.days.size());
    }
    close(fd);
    unlink(path);
    if (damaged != 0)
        state.SkipWithError("the generated log did not read cleanly");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(log.size()));
    state.counters["records"] = 1000000;
}
BENCHMARK(readmillion)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
