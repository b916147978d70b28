// The pseudo-terminal runner of pty.h. One loop reads the master, checks
// for the program's end and hands out the steps; every wait in it is bound
// by the run's deadline.
#include "e2e/pty.h"

#include <cerrno>
#include <cstdio>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

namespace {

using steady = std::chrono::steady_clock;

struct running {
    const ptyrun &r;
    ptyresult &out;
    int master = -1;
    int input = -1;   // where keys go: the master or the pipe
    pid_t pid = -1;
    pid_t program = -1;   // where signals go: pid, or the job under it
    bool ended = false;
    int waitstatus = 0;
    steady::time_point deadline;
};

// The job-control parent: puts the program in a group of its own in the
// foreground, reports its pid, stops itself whenever the program stops and
// passes a SIGCONT on to it, and ends the way the program ended. Returns in
// the program's process.
void jobparent(int report)
{
    pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        close(report);
        return;
    }
    setpgid(job, job);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, job);
    ssize_t w = write(report, &job, sizeof job);
    (void)w;
    close(report);
    for (;;) {
        int st;
        if (waitpid(job, &st, WUNTRACED) != job)
            _exit(127);
        if (WIFSTOPPED(st)) {
            raise(SIGSTOP);
            kill(job, SIGCONT);
            continue;
        }
        if (WIFEXITED(st))
            _exit(WEXITSTATUS(st));
        signal(WTERMSIG(st), SIG_DFL);
        kill(getpid(), WTERMSIG(st));
        _exit(128 + WTERMSIG(st));
    }
}

[[noreturn]] void startchild(const ptyrun &r, int slave, int pipein, int report)
{
    if (login_tty(slave) != 0)
        _exit(127);
    if (pipein >= 0) {
        dup2(pipein, STDIN_FILENO);
        close(pipein);
    }
    if (r.noctty) {
        // Giving up the terminal sends SIGHUP to ourselves as leader.
        signal(SIGHUP, SIG_IGN);
        ioctl(STDOUT_FILENO, TIOCNOTTY);
        signal(SIGHUP, SIG_DFL);
    }
    if (!r.dir.empty() && chdir(r.dir.c_str()) != 0)
        _exit(127);
    if (r.jobcontrol)
        jobparent(report);
    std::vector<std::string> envstr;
    for (const auto &[k, v] : r.env)
        envstr.push_back(k + "=" + v);
    std::vector<char *> argv, envp;
    argv.push_back(const_cast<char *>(r.path.c_str()));
    for (const std::string &a : r.args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string &e : envstr)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(r.path.c_str(), argv.data(), envp.data());
    _exit(127);
}

void readsome(running &run, int ms)
{
    if (run.master < 0) {
        if (ms > 0)
            poll(nullptr, 0, ms);
        return;
    }
    struct pollfd p = {run.master, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return;
    char buf[4096];
    for (;;) {
        ssize_t n = read(run.master, buf, sizeof buf);
        if (n <= 0)
            return;
        run.out.output.append(buf, static_cast<std::size_t>(n));
    }
}

void checkend(running &run)
{
    if (run.ended)
        return;
    if (waitpid(run.pid, &run.waitstatus, WNOHANG) == run.pid)
        run.ended = true;
}

bool pastdeadline(running &run)
{
    if (steady::now() < run.deadline)
        return false;
    run.out.timedout = true;
    return true;
}

// Reads and watches until cond holds, the program ends or time runs out.
template <class F> bool waituntil(running &run, F cond)
{
    for (;;) {
        if (cond())
            return true;
        checkend(run);
        if (run.ended || pastdeadline(run))
            return false;
        readsome(run, 10);
    }
}

bool stopped(running &run)
{
    int st;
    pid_t p = waitpid(run.pid, &st, WNOHANG | WUNTRACED);
    if (p != run.pid)
        return false;
    if (WIFSTOPPED(st))
        return true;
    run.ended = true;
    run.waitstatus = st;
    return false;
}

void writeall(int fd, const std::string &s)
{
    std::size_t at = 0;
    while (at < s.size()) {
        ssize_t w = write(fd, s.data() + at, s.size() - at);
        if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
            poll(nullptr, 0, 1);
            continue;
        }
        if (w <= 0)
            return;
        at += static_cast<std::size_t>(w);
    }
}

// Returns false when the run cannot go on (ended, timed out, input closed).
bool dostep(running &run, const ptystep &s, std::size_t &searchfrom)
{
    if (!s.waitfor.empty()) {
        std::size_t found = std::string::npos;
        if (!waituntil(run, [&] {
                found = run.out.output.find(s.waitfor, searchfrom);
                return found != std::string::npos;
            })) {
            run.out.timedout = true;
            return false;
        }
        searchfrom = found + s.waitfor.size();
    }
    if (!s.keys.empty() && run.input >= 0)
        writeall(run.input, s.keys);
    // A job goes on when its parent does, which passes SIGCONT on.
    if (s.signal != 0)
        kill(s.signal == SIGCONT ? run.pid : run.program, s.signal);
    if (s.waitstopped && !waituntil(run, [&] { return stopped(run); })) {
        run.out.timedout = true;
        return false;
    }
    if (s.pausems > 0) {
        steady::time_point until = steady::now() + std::chrono::milliseconds(s.pausems);
        waituntil(run, [&] { return steady::now() >= until; });
    }
    if (s.snapshot && run.master >= 0) {
        struct termios t {};
        tcgetattr(run.master, &t);
        run.out.snapshots.push_back(t);
    }
    if (s.closeinput) {
        if (run.input != run.master)
            close(run.input);
        else {
            readsome(run, 0);
            close(run.master);
            run.master = -1;
        }
        run.input = -1;
        return false;
    }
    return true;
}

}  // namespace

ptyresult runpty(const ptyrun &r)
{
    ptyresult out;
    struct winsize ws {};
    ws.ws_row = static_cast<unsigned short>(r.rows);
    ws.ws_col = static_cast<unsigned short>(r.cols);
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
        return out;
    tcgetattr(master, &out.before);
    int pipefd[2] = {-1, -1};
    if (r.inputpipe && pipe(pipefd) != 0)
        return out;
    int report[2] = {-1, -1};
    if (r.jobcontrol && pipe(report) != 0)
        return out;
    pid_t pid = fork();
    if (pid == 0) {
        close(master);
        if (pipefd[1] >= 0)
            close(pipefd[1]);
        if (report[0] >= 0)
            close(report[0]);
        startchild(r, slave, pipefd[0], report[1]);
    }
    close(slave);
    pid_t program = pid;
    if (r.jobcontrol) {
        close(report[1]);
        if (read(report[0], &program, sizeof program) != sizeof program)
            program = pid;
        close(report[0]);
    }
    if (pipefd[0] >= 0)
        close(pipefd[0]);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    running run{r, out, master, -1, pid, program, false, 0, {}};
    run.input = r.inputpipe ? pipefd[1] : master;
    run.deadline = steady::now() + std::chrono::milliseconds(r.timeoutms);

    std::size_t searchfrom = 0;
    for (const ptystep &s : r.steps)
        if (!dostep(run, s, searchfrom))
            break;
    waituntil(run, [] { return false; });
    if (!run.ended) {
        out.timedout = true;
        kill(program, SIGKILL);
        kill(pid, SIGKILL);
        kill(pid, SIGCONT);
        waitpid(pid, &run.waitstatus, 0);
    }
    // What the program wrote last is still in the master; the slave is
    // closed now, so reading ends with EIO once it has all been read.
    if (run.master >= 0) {
        readsome(run, 50);
        out.haveafter = tcgetattr(run.master, &out.after) == 0;
        close(run.master);
    }
    if (run.input >= 0 && run.input != master)
        close(run.input);
    if (WIFEXITED(run.waitstatus))
        out.status = WEXITSTATUS(run.waitstatus);
    else if (WIFSIGNALED(run.waitstatus))
        out.signal = WTERMSIG(run.waitstatus);
    return out;
}

bool sameterm(const struct termios &a, const struct termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string describe(const ptyresult &r)
{
    std::string s = "status " + std::to_string(r.status) + ", signal " + std::to_string(r.signal);
    if (r.timedout)
        s += ", timed out";
    s += ", output:\n";
    for (char ch : r.output) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n' || (c >= 0x20 && c < 0x7f)) {
            s.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}
