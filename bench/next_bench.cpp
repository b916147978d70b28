// varku-next deciding what comes next after a year of daily practice:
// 100,000 line records over 365 days, every cell of the bundled table
// typed, some of them missed. The decision is the whole of it: the table
// and the course read, the log read into the schedule, the progress
// assessed and the review chosen.
#include "collidingids.h"
#include "next/next.h"
#include "base/base.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

static const char layout[] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
constexpr int days = 365, lines = 100000, perline = 20;

static void addutf8(std::string &out, std::uint32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xe0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

// A run a day at 19:00 UTC, its lines a minute apart, a pass of every
// course lesson in turn; the cells walk the whole table in a stride. With
// timed, every key has its time (log version 2), a recall of 0.3 to 5 s.
static std::string makelog(const course &c, bool timed)
{
    std::string log = timed ? "varku-log\t2\tqwerty\n" : "varku-log\t1\tqwerty\n";
    long t0 = 1767294000;
    unsigned seed = 7;
    int cell = 0;
    for (int day = 0, n = 0; day < days; day++) {
        long t = t0 + 86400L * day;
        std::string run = std::to_string(t) + ".4242";
        log += "R\t" + std::to_string(t) + "\t" + run + "\tqwerty\t" + layout + "\t3.99999\n";
        std::string lesson = c.lessons.empty() ? "1" : c.lessons[static_cast<std::size_t>(day) % c.lessons.size()].name;
        int today = (lines - n) / (days - day);
        for (int i = 0; i < today; i++, n++) {
            std::string text, pairs, whole, hinted, times;
            long at = 0;
            for (int k = 0; k < perline; k++) {
                cell = (cell + 631) % ncells;
                addutf8(text, c.code[static_cast<std::size_t>(cell)]);
                pairs += layout[cell / nkeys];
                pairs += layout[cell % nkeys];
                seed = seed * 1103515245 + 12345;
                whole += (seed >> 16) % 10 == 0 ? '0' : '1';
                hinted += '0';
                long recall = 300 + static_cast<long>((seed >> 8) % 4700);
                // Built piece by piece: g++ at -O3 warns of "," + a temporary.
            if (k > 0)
                times += ',';
            times += std::to_string(at + recall / 2);
            times += ',';
            times += std::to_string(at + recall);
                at += recall;
            }
            log += "L\t" + std::to_string(t + 60 * i) + "\t" + run + "\t" + lesson + "\t" + text + "\t" +
                   pairs + "\t" + pairs + "\t2\t12\t11873\t" + whole;
            log += timed ? "\t" + hinted + "\t" + times + "\n" : "\n";
        }
        log += "P\t" + std::to_string(t + 60 * today) + "\t" + run + "\t" + lesson + "\t1\t1\t" +
               std::to_string(today * 40) + "\t" + std::to_string(today) + "\t600\t0\n";
    }
    return log;
}

// The log in a file of its own, already unlinked, read from its start by
// every iteration; -1 when it cannot be written.
static int logfile(const std::string &log)
{
    char path[] = "/tmp/varkunextbenchXXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    unlink(path);
    if (write(fd, log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
        close(fd);
        return -1;
    }
    return fd;
}

static void decideyear(benchmark::State &state)
{
    libdir = VARKU_SOURCE_DIR "/data";
    course c;
    std::string err;
    if (!readcourse(c, "", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::string log = makelog(c, state.range(0) != 0);
    int fd = logfile(log);
    if (fd < 0) {
        state.SkipWithError("cannot write the log");
        return;
    }
    std::int32_t today = dayof(1767294000 + 86400L * days);
    std::size_t due = 0, taught = 0;
    std::int64_t damaged = 0, stale = 0;
    for (auto _ : state) {
        course cc;
        readcourse(cc, "", err);
        lseek(fd, 0, SEEK_SET);
        learner l;
        readprogress(fd, cc, l);
        progress p = assess(cc, l, today, 30);
        review r = makereview(cc, p);
        due = p.due;
        taught = p.taught;
        damaged = l.damaged;
        stale = l.stale;
        benchmark::DoNotOptimize(r.lines.size());
    }
    close(fd);
    if (damaged != 0 || stale != 0)
        state.SkipWithError("the generated log did not read cleanly");
    state.counters["due"] = static_cast<double>(due);
    state.counters["taught"] = static_cast<double>(taught);
    state.counters["MB"] = static_cast<double>(log.size()) / 1e6;
}
// Argument: 1 for a log with key times.
BENCHMARK(decideyear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// varku-next --plan on a log of run ids that all collide under an
// unseeded hash (collidingids.h): reading it into the schedule.
static void plancolliding(benchmark::State &state)
{
    libdir = VARKU_SOURCE_DIR "/data";
    course c;
    std::string err;
    if (!readcourse(c, "", err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::string log = colliding::log(layout);
    int fd = logfile(log);
    if (fd < 0) {
        state.SkipWithError("cannot write the log");
        return;
    }
    std::int64_t damaged = 0, due = 0, taught = 0;
    for (auto _ : state) {
        lseek(fd, 0, SEEK_SET);
        learner l;
        readprogress(fd, c, l);
        damaged = l.damaged;
        benchmark::DoNotOptimize(l.cells[0].level);
        // Outside the time: the plan itself, for the same counters as
        // the other rows (a CSV report needs every row to have them).
        state.PauseTiming();
        progress p = assess(c, l, dayof(1797584400 + 86400L), 30);
        due = p.due;
        taught = p.taught;
        state.ResumeTiming();
    }
    close(fd);
    if (damaged != 0)
        state.SkipWithError("the colliding log did not read cleanly");
    state.counters["due"] = static_cast<double>(due);
    state.counters["taught"] = static_cast<double>(taught);
    state.counters["MB"] = static_cast<double>(log.size()) / 1e6;
}
BENCHMARK(plancolliding)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
