// varku-stats reading a practice log of a million records: a year of daily
// practice is far less, so this bounds what a learner ever waits for.
#include "collidingids.h"
#include "varkustats/varkustats.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static const char layout[] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";

// Lines of twenty characters from a table of 1600 cells, a pass every 20
// lines and a run every 1000 records, one day after another. With timed,
// the records of log version 2: every key with its time.
static std::string makelog(std::size_t records, bool timed)
{
    std::string log = timed ? "varku-log\t2\tqwerty\n" : "varku-log\t1\tqwerty\n";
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
        std::string text, pairs, keys, whole, hinted, times;
        long at = 0;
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
            hinted += c == 11 ? '1' : '0';
            long recall = 300 + static_cast<long>(seed % 2700);
            // Built piece by piece: g++ at -O3 warns of "," + a temporary.
            if (c > 0)
                times += ',';
            times += std::to_string(at + recall / 3);
            times += ',';
            times += std::to_string(at + recall);
            at += recall;
        }
        keys = pairs;
        keys[5] = '\\';
        rec = "L\t" + std::to_string(t) + "\t" + run + "\tlesson 12\t" + text + "\t" + pairs +
              "\t" + keys.substr(0, 5) + "\\x5c" + keys.substr(6) + "\t2\t12\t11873\t" + whole;
        rec += timed ? "\t" + hinted + "\t" + times + "\n" : "\n";
        log += rec;
    }
    return log;
}

// The log in a file already unlinked, read from its start at each lseek;
// -1 (and the benchmark skipped) when it cannot be written.
static int logfile(benchmark::State &state, const std::string &log)
{
    char path[] = "/tmp/varkubenchXXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0)
        unlink(path);
    if (fd < 0 || write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
        state.SkipWithError("cannot write the log");
        return -1;
    }
    return fd;
}

// Argument: 1 for a log with key times.
static void readmillion(benchmark::State &state)
{
    std::string log = makelog(1000000, state.range(0) != 0);
    int fd = logfile(state, log);
    if (fd < 0)
        return;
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
    if (damaged != 0)
        state.SkipWithError("the generated log did not read cleanly");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(log.size()));
    state.counters["records"] = 1000000;
}
BENCHMARK(readmillion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Logs crafted to make a reader that searches lists take quadratic time:
// every line of an unknown run after as many runs as lines; characters
// that each stand once on the same few cells; a lesson name for each line.
enum crafted { orphanruns, distinctchars, distinctlessons };

static void addchar(std::string &s, unsigned cp)
{
    s += static_cast<char>(0xe0 | cp >> 12);
    s += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
    s += static_cast<char>(0x80 | (cp & 0x3f));
}

static std::string craftline(crafted kind, std::size_t n)
{
    std::string id = std::to_string(1797584400 + n) + "." + std::to_string(n % 32768);
    if (kind == orphanruns && n % 2 == 0)
        return "R\t1797584400\t" + id + "\tqwerty\t" + layout + "\t3.99999\n";
    std::string run = kind == orphanruns ? "x" + id : "1797584400.1";
    std::string lesson = kind == distinctlessons ? "lesson " + std::to_string(n) : "lesson 12";
    std::string text, pairs, whole;
    for (unsigned c = 0; c < 20; c++) {
        // Distinct characters: each (cell, character) once, among the
        // 0x5200 CJK ideographs.
        auto at = static_cast<unsigned>(n * 20 + c);
        unsigned cell = at % 1600;
        unsigned cp = 0x4e00 + (kind == distinctchars ? at / 1600 % 0x5200 : cell);
        addchar(text, cp);
        pairs += layout[cell / 40];
        pairs += layout[cell % 40];
        whole += '1';
    }
    return "L\t1797584410\t" + run + "\t" + lesson + "\t" + text + "\t" + pairs + "\t" + pairs +
           "\t0\t12\t11873\t" + whole + "\n";
}

static std::string craftlog(crafted kind, std::size_t bytes)
{
    std::string log = "varku-log\t1\tqwerty\n";
    log += "R\t1797584400\t1797584400.1\tqwerty\t" + std::string(layout) + "\t3.99999\n";
    for (std::size_t n = 0; log.size() < bytes; n++)
        log += craftline(kind, n);
    return log;
}

// Argument 0: the kind; argument 1: the size in MB.
static void readcrafted(benchmark::State &state)
{
    auto kind = static_cast<crafted>(state.range(0));
    int fd = logfile(state, craftlog(kind, static_cast<std::size_t>(state.range(1)) << 20));
    if (fd < 0)
        return;
    std::int64_t records = 0;
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        statsquery q;
        if (kind == distinctlessons)
            q.lesson = "lesson 12";
        logstats st;
        readlog(fd, q, st);
        records = st.records;
        benchmark::DoNotOptimize(st.chars.size());
    }
    close(fd);
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(readcrafted)
    ->ArgsProduct({{orphanruns, distinctchars, distinctlessons}, {20, 40}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// Run ids that all collide under an unseeded hash (collidingids.h).
static void readcolliding(benchmark::State &state)
{
    std::string log = colliding::log(layout);
    int fd = logfile(state, log);
    if (fd < 0)
        return;
    std::int64_t damaged = 0, records = 0;
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        statsquery q;
        logstats st;
        readlog(fd, q, st);
        damaged = st.damaged;
        records = st.records;
        benchmark::DoNotOptimize(st.chars.size());
    }
    close(fd);
    if (damaged != 0)
        state.SkipWithError("the colliding log did not read cleanly");
    // The same counter as the others: the CSV output takes no new one.
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(readcolliding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
