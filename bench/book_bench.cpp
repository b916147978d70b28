// Finding the last lesson of a large lesson book, side by side with
// grep -m1 -F looking for the same header in the same file. The books are
// written to a temporary directory when the program starts: lessons of
// twenty lines of thirty kanji, each under its header and the line that
// follows it, up to 1 MB and 50 MB, the lesson looked for last.
#include "benchdata.h"
#include "lesson/lesson.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static std::string tmpdir;

static std::string bookdir(long mb)
{
    return tmpdir + "/" + std::to_string(mb) + "mb";
}

// The name of the lesson at the end of the book of mb megabytes.
static std::string lastname(long mb)
{
    return std::to_string(mb * 1000);
}

static bool writebook(long mb)
{
    std::string dir = bookdir(mb);
    if (mkdir(dir.c_str(), 0700) != 0)
        return false;
    FILE *fp = std::fopen((dir + "/OKKRATXT").c_str(), "w");
    if (fp == nullptr)
        return false;
    std::array<std::string, 20> lines;
    for (std::size_t i = 0; i < lines.size(); i++)
        lines[i] = kanjiline(30, static_cast<int>(i));
    long size = 0;
    for (long n = 1; size < mb * 1000000; n++) {
        size += std::fprintf(fp, "Lesson %ld:%s\n================\n", n, n % 2 ? "RL" : "LR");
        for (const std::string &l : lines)
            size += std::fprintf(fp, "%s\n", l.c_str());
    }
    std::fprintf(fp, "Lesson %s:RL\n================\n", lastname(mb).c_str());
    for (const std::string &l : lines)
        std::fprintf(fp, "%s\n", l.c_str());
    return std::fclose(fp) == 0;
}

static void BM_readbook(benchmark::State &state)
{
    long mb = state.range(0);
    if (!usetable(state))
        return;
    std::string dir = bookdir(mb), name = lastname(mb);
    static std::array<char *, linetabsize> slots;
    for (auto _ : state) {
        if (readbook(slots.data(), linetabsize, dir.c_str(), name.c_str()) != 1 || slots[1] == nullptr) {
            state.SkipWithError("readbook did not find the last lesson");
            return;
        }
        freelesson(slots.data());
    }
    state.SetBytesProcessed(state.iterations() * mb * 1000000);
}

static void BM_grep(benchmark::State &state)
{
    long mb = state.range(0);
    std::string header = "Lesson " + lastname(mb) + ":";
    std::string path = bookdir(mb) + "/OKKRATXT";
    char *argv[] = {const_cast<char *>("grep"), const_cast<char *>("-m1"), const_cast<char *>("-F"),
                    header.data(), path.data(), nullptr};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        int status;
        if (posix_spawnp(&pid, "grep", &fa, nullptr, argv, environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("grep did not find the last lesson");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    state.SetBytesProcessed(state.iterations() * mb * 1000000);
}

// The two side by side for each size, in wall-clock time: grep's work is
// done in another process.
BENCHMARK(BM_readbook)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grep)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_readbook)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_grep)->Arg(50)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    char templ[] = "/tmp/varku-book-XXXXXX";
    if (mkdtemp(templ) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    tmpdir = templ;
    int status = 0;
    if (usetable() && (!writebook(1) || !writebook(50))) {
        std::perror("writing the lesson books");
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    std::string rm = "rm -rf '" + tmpdir + "'";
    if (std::system(rm.c_str()) != 0)
        status = 1;
    return status;
}
