// The whole program on a pseudo-terminal, as a learner starts it:
//
//   progbench startup [runs]   time from start to the first "Press [return]
//                              key." of lesson 1 and the peak memory there,
//                              varku against the C++ and the C baseline,
//                              runs of each taken in turn, medians compared
//   progbench writes           the write calls varku makes for each screen,
//                              counted by strace between its key reads
//                              (KEEP=1 keeps the log)
//
// Each figure is printed as one row: what, measured, target, and whether
// the target is met, separated by tabs, for bench/run's table.
//
// The peak memory is the child's VmHWM, read while it waits at the
// prompt. wait4's ru_maxrss is shown beside it for comparison only: it
// also covers the child before its exec, a copy of the process that forked
// it, which can hide the smaller program's figure behind the parent's.
#include "base/base.h"
#include "lesson/lesson.h"
#include "table/table.h"
#include "support/fakeconsole.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

static const char prompt[] = "Press [return] key.";

static std::string workdir;

struct runstats {
    bool ok = false;
    double ms = 0;         // start to prompt
    long hwmkb = 0;        // VmHWM at the prompt
    long maxrsskb = 0;     // wait4's figure, for comparison
    double cpums = 0;      // user and system time up to the prompt
    std::string output;
};

static double nowms()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// argv and envp as execve wants them, built before the fork.
struct cmdline {
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    char **get()
    {
        ptrs.clear();
        for (std::string &w : words)
            ptrs.push_back(w.data());
        ptrs.push_back(nullptr);
        return ptrs.data();
    }
};

// The terminals and locales a learner may start varku under: the C locale
// writes Shift_JIS as it is, a UTF-8 one has it converted on the way out.
struct setting {
    const char *term;     // nullptr: TERM unset
    const char *locale;
    const char *name;
};
static const std::array<setting, 3> settings = {{
    {"xterm-256color", "C", "TERM=xterm-256color LC_ALL=C"},
    {nullptr, "C", "TERM unset LC_ALL=C"},
    {"xterm-256color", "C.UTF-8", "TERM=xterm-256color LC_ALL=C.UTF-8"},
}};

static std::vector<std::string> environment(const setting &how)
{
    std::vector<std::string> env = {
        std::string("VARKU=") + VARKU_SOURCE_DIR "/data",
        "HOME=" + workdir,
        std::string("LC_ALL=") + how.locale,
        "PATH=/usr/bin:/bin",
    };
    if (how.term != nullptr)
        env.push_back(std::string("TERM=") + how.term);
    return env;
}

// The clock of a start-up starts at the exec: the child writes the time
// here, in a page it shares with the parent, just before it calls execve,
// so that the fork and the pseudo-terminal's setup, which every program
// measured pays alike, do not dilute the ratio between them.
static double *execstart()
{
    static double *at = [] {
        void *p = mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<double *>(p);
    }();
    return at;
}

// raw: the terminal is put in the mode varku sets for itself, so that
// the keys reach it one by one, Ctrl-C included, even from a build that
// does not yet set it.
static pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                   int &master, bool raw = false)
{
    double *start = execstart();
    cmdline a{argv, {}}, e{env, {}};
    char **av = a.get(), **ev = e.get();
    struct winsize ws = {24, 80, 0, 0};
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid == 0) {
        struct termios t;
        if (raw && tcgetattr(STDIN_FILENO, &t) == 0) {
            t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
            t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
            t.c_cc[VMIN] = 1;
            t.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &t);
        }
        if (chdir(workdir.c_str()) == 0) {
            if (start != nullptr)
                *start = nowms();
            execve(av[0], av, ev);
        }
        _exit(127);
    }
    return pid;
}

// Reads the child's output until text has appeared (true) or the time is
// up or the child has gone (false).
static bool waitfor(int master, std::string &out, const std::string &text, int timeoutms)
{
    double end = nowms() + timeoutms;
    while (out.find(text) == std::string::npos) {
        int left = static_cast<int>(end - nowms());
        if (left <= 0)
            return false;
        struct pollfd p = {master, POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0)
            return false;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// Reads output until the child closes the terminal (it never writes a NUL).
static void drain(int master, std::string &out, int timeoutms)
{
    waitfor(master, out, std::string(1, '\0'), timeoutms);
}

static long vmhwm(pid_t pid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

static runstats startonce(const std::vector<std::string> &argv, const setting &how)
{
    runstats r;
    int master;
    pid_t pid = spawn(argv, environment(how), master);
    if (pid < 0 || execstart() == nullptr)
        return r;
    r.ok = waitfor(master, r.output, prompt, 5000);
    // Read once the prompt has come, long after the child wrote it.
    r.ms = nowms() - *execstart();
    if (r.ok)
        r.hwmkb = vmhwm(pid);
    kill(pid, SIGKILL);
    int status;
    struct rusage ru;
    wait4(pid, &status, 0, &ru);
    r.maxrsskb = ru.ru_maxrss;
    r.cpums = (static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
               static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3);
    close(master);
    return r;
}

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

static void row(const std::string &what, const std::string &measured, const std::string &target,
                const char *met)
{
    std::printf("%s\t%s\t%s\t%s\n", what.c_str(), measured.c_str(), target.c_str(), met);
}

static std::string fmt(const char *f, double a, double b, double c)
{
    char buf[200];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// The medians of one program's runs.
struct series {
    std::vector<double> ms, cpums, hwmkb, maxrsskb;

    void add(const runstats &r)
    {
        ms.push_back(r.ms);
        cpums.push_back(r.cpums);
        hwmkb.push_back(static_cast<double>(r.hwmkb));
        maxrsskb.push_back(static_cast<double>(r.maxrsskb));
    }
};

// varku against one baseline: the wall clock and the peak memory against
// their targets, the CPU time and ru_maxrss beside them.
static void compare(const series &v, const series &b, const std::string &against,
                    double timetarget, double memtarget)
{
    char target[32];
    double t = median(v.ms) / median(b.ms), m = median(v.hwmkb) / median(b.hwmkb);
    std::snprintf(target, sizeof target, "<= %gx", timetarget);
    row("start to first prompt, " + against,
        fmt("%.2f ms / %.2f ms = %.2fx", median(v.ms), median(b.ms), t), target, t <= timetarget ? "yes" : "NO");
    // CPU time hardly moves with the machine's load, where the wall clock
    // does: it tells a slow start from a busy machine.
    row("  (CPU time), " + against,
        fmt("%.2f ms / %.2f ms = %.2fx", median(v.cpums), median(b.cpums), median(v.cpums) / median(b.cpums)),
        "(for comparison)", "-");
    std::snprintf(target, sizeof target, "<= %gx", memtarget);
    row("peak memory (VmHWM), " + against,
        fmt("%.0f kB / %.0f kB = %.2fx", median(v.hwmkb), median(b.hwmkb), m), target, m <= memtarget ? "yes" : "NO");
    row("  (wait4 ru_maxrss), " + against,
        fmt("%.0f kB / %.0f kB = %.2fx", median(v.maxrsskb), median(b.maxrsskb),
            median(v.maxrsskb) / median(b.maxrsskb)),
        "(for comparison)", "-");
}

static int startup(int runs, const setting &how)
{
    const std::vector<std::string> programs[] = {{VARKU_BIN, "1"}, {BASELINE_BIN}, {CBASELINE_BIN}};
    const char *names[] = {"varku", "the C++ baseline", "the C baseline"};
    series s[3];
    // One run of each first, to have the files in the page cache.
    for (const auto &argv : programs)
        startonce(argv, how);
    for (int i = 0; i < runs; i++) {
        // Taken in turn so that a change in the machine's load hits all.
        for (int p = 0; p < 3; p++) {
            runstats r = startonce(programs[p], how);
            if (!r.ok) {
                std::fprintf(stderr, "progbench: %s never showed the prompt; it wrote:\n%s\n", names[p],
                             r.output.c_str());
                return 1;
            }
            s[p].add(r);
        }
    }
    compare(s[0], s[1], std::string("C++ baseline, ") + how.name, 1.5, 1.5);
    compare(s[0], s[2], std::string("C baseline, ") + how.name, 1.25, 1.5);
    return 0;
}

// The keys that answer lesson 1, worked out by the program's own reader:
// the first line with one stroke hit on the neighbouring key, the second
// line right, then Ctrl-C in the third, which ends the pass.
struct keystep {
    std::string keys;
    const char *label;    // what the writes after the last of these keys are
};

static bool drilled(const char *line)
{
    return std::strchr("% \t\n", line[0]) == nullptr;
}

static std::vector<keystep> answers()
{
    libdir = VARKU_SOURCE_DIR "/data";
    initkeypos();
    static std::array<char *, linetabsize> slots;
    std::vector<std::string> lines;
    std::vector<keystep> steps;
    int found = fatalstatus([] {
        loadtable();
        if (readbook(slots.data(), linetabsize, libdir, "1") != 1)
            slots[0] = nullptr;
    });
    if (found != -1)
        return steps;
    for (std::size_t i = 0; slots[0] != nullptr && slots[i] != nullptr; i++)
        if (drilled(slots[i]))
            lines.push_back(slots[i]);
    if (lines.size() < 3)
        return steps;
    std::string typo = lines[0];
    int p = keyof(static_cast<unsigned char>(typo[1]));
    typo[1] = keylayout[p % 10 == 9 ? p - 1 : p + 1];
    steps.push_back({"\r", "first model line (header key)"});
    steps.push_back({typo, "answer keys (no echo)"});
    steps.push_back({"\r", "result and next model (line with a typo)"});
    steps.push_back({lines[1], "answer keys (no echo)"});
    steps.push_back({"\r", "result and next model (line right)"});
    steps.push_back({"\x03", "pass report and next header (Ctrl-C)"});
    steps.push_back({"\r", "first model line (header key)"});
    steps.push_back({"\x03", "pass report and summary, at exit"});
    return steps;
}

struct group {
    long writes = 0, bytes = 0;
};

static int writes(const setting &how)
{
    std::vector<keystep> steps = answers();
    if (steps.empty()) {
        std::fprintf(stderr, "progbench: lesson 1 of the bundled course has fewer than three lines to drill\n");
        return 1;
    }
    std::string log = workdir + "/strace-" + how.locale + ".log";
    std::vector<std::string> argv = {"/usr/bin/strace", "-o", log, "-e", "trace=read,write",
                                     "-s", "400", "--", VARKU_BIN, "-2", "1"};
    int master;
    pid_t pid = spawn(argv, environment(how), master, true);
    std::string out;
    bool ok = waitfor(master, out, prompt, 10000);
    // The program is raw and waiting by now: every key can go at once, and
    // it reads them one by one.
    std::string keys;
    std::vector<const char *> labels = {"chart screen (banner, chart, title box, header)"};
    for (const keystep &s : steps) {
        keys += s.keys;
        for (std::size_t i = 0; i < s.keys.size(); i++)
            labels.push_back(i + 1 == s.keys.size() ? s.label : "answer keys (no echo)");
    }
    if (ok && write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        ok = false;
    drain(master, out, 10000);
    int status;
    // A program that hangs is not waited for: its log is counted as it is.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(master);
    if (!ok) {
        std::fprintf(stderr, "progbench: varku under strace never showed the prompt; it wrote:\n%s\n",
                     out.c_str());
        return 1;
    }

    // Group the writes to the terminal by the key read before them.
    std::ifstream f(log);
    std::string line;
    std::vector<group> groups(1);
    static const std::regex call(R"(^(read|write)\((\d+),.*\)\s+=\s+(-?\d+))");
    std::smatch m;
    while (std::getline(f, line)) {
        if (!std::regex_search(line, m, call))
            continue;
        int fd = std::stoi(m[2]);
        long ret = std::stol(m[3]);
        if (m[1] == "read" && fd == 0 && ret > 0)
            groups.emplace_back();
        else if (m[1] == "write" && (fd == 1 || fd == 2)) {
            groups.back().writes++;
            groups.back().bytes += ret;
        }
    }
    if (groups.size() != labels.size() + 1 && groups.size() != labels.size()) {
        std::fprintf(stderr, "progbench: %zu keys typed, %zu read\n", labels.size() - 1, groups.size() - 1);
        return 1;
    }
    // One row per kind of screen: the most write calls any one of them took.
    std::vector<std::string> kinds;
    for (const char *l : labels)
        if (std::find(kinds.begin(), kinds.end(), l) == kinds.end())
            kinds.push_back(l);
    for (const std::string &k : kinds) {
        long most = 0, bytes = 0, shown = 0;
        for (std::size_t i = 0; i < labels.size() && i < groups.size(); i++)
            if (k == labels[i]) {
                most = std::max(most, groups[i].writes);
                bytes = std::max(bytes, groups[i].bytes);
                shown++;
            }
        bool echo = k == "answer keys (no echo)";
        char measured[100];
        std::snprintf(measured, sizeof measured, "%ld write%s, %ld bytes", most, most == 1 ? "" : "s", bytes);
        row("writes, " + std::string(how.locale) + ": " + k, measured, echo ? "0 writes" : "<= 1 write",
            (echo ? most == 0 : most <= 1) ? "yes" : "NO");
    }
    return 0;
}

int main(int argc, char **argv)
{
    char templ[] = "/tmp/varku-prog-XXXXXX";
    if (mkdtemp(templ) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    workdir = templ;
    std::string mode = argc > 1 ? argv[1] : "startup";
    int status;
    if (mode == "startup") {
        int runs = argc > 2 ? std::atoi(argv[2]) : 101;
        status = 0;
        for (const setting &how : settings)
            if (status == 0)
                status = startup(runs, how);
    } else if (mode == "writes") {
        status = writes(settings[0]);
        if (status == 0)
            status = writes(settings[2]);
    } else {
        std::fprintf(stderr, "usage: progbench startup [runs] | writes\n");
        status = 2;
    }
    // KEEP=1 leaves the working directory, with the strace log, for a look.
    if (std::getenv("KEEP") != nullptr) {
        std::fflush(stdout);
        std::fprintf(stderr, "progbench: kept %s\n", workdir.c_str());
        return status;
    }
    std::string rm = "rm -rf '" + workdir + "'";
    if (std::system(rm.c_str()) != 0)
        status = 1;
    return status;
}
