// The pseudo-terminal runner of pty.h. One loop reads the master, checks
// for the program's end and hands out the steps; every wait in it is bound
// by the run's deadline.
#include "e2e/pty.h"
#include "support/text.h"

#include <algorithm>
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

// State of one run, shared by the loop and the step functions below runpty. master and input turn
// -1 once closed and are checked before use. When keys go through the terminal, both hold the same
// descriptor, so it must be closed once and not twice.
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
    bool reading = true;
    int holder = -1;   // the terminal's other end, holding its output
    steady::time_point signalled;
    bool sentsignal = false;
    steady::time_point endedat;
};

// The job-control parent: puts the program in a group of its own in the
// foreground, reports its pid, stops itself whenever the program stops and
// passes a SIGCONT on to the program's group, and ends the way the program
// ended. Returns in the program's process.
void jobparent(int report)
{
    // Parent and child both call setpgid and tcsetpgrp, so the group exists and has the foreground
    // whichever of them runs first. SIGTTOU is ignored around tcsetpgrp, because a process in a
    // background group would be stopped by that very call.
    pid_t job = fork();
    if (job == 0) {
        // The program takes the foreground itself, as a shell's child
        // does: left to the parent alone, it could start while still in
        // the background, and its first change of the terminal's modes
        // would stop it by SIGTTOU.
        setpgid(0, 0);
        signal(SIGTTOU, SIG_IGN);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        close(report);
        return;
    }
    setpgid(job, job);
    signal(SIGTTOU, SIG_IGN);
    tcsetpgrp(STDIN_FILENO, job);
    // runpty blocks reading this pipe until the pid arrives, and its later signals go to that pid.
    ssize_t w = write(report, &job, sizeof job);
    (void)w;
    close(report);
    for (;;) {
        int st;
        if (waitpid(job, &st, WUNTRACED) != job)
            _exit(127);
        if (WIFSTOPPED(st)) {
            // runpty can wait only for its own child, not for the job, so this process stops too
            // in order to make the stop visible there. raise returns when a SIGCONT arrives, which
            // is then passed to the whole group.
            raise(SIGSTOP);
            kill(-job, SIGCONT);
            continue;
        }
        if (WIFEXITED(st))
            _exit(WEXITSTATUS(st));
        // Dying by the same signal lets runpty see it as its child's own end: a job ended by
        // SIGTERM gives signal 15. The exit with 128 plus the number, 143 here, is reached only if
        // the signal did not end this process.
        signal(WTERMSIG(st), SIG_DFL);
        kill(getpid(), WTERMSIG(st));
        _exit(128 + WTERMSIG(st));
    }
}

// Runs in the forked child and leaves through execve or _exit. Status 127 marks a failed set-up or
// a program that could not be started. _exit is used so that the test process's exit handlers and
// buffered output are not run a second time here.
[[noreturn]] void startchild(const ptyrun &r, int slave, int pipein, int report)
{
    if (login_tty(slave) != 0)
        _exit(127);
    // This has to follow login_tty, which puts the slave on all three standard streams; the pipe
    // then replaces standard input alone.
    if (pipein >= 0) {
        dup2(pipein, STDIN_FILENO);
        close(pipein);
    }
    // Nothing of the test's own stays open in the program or in the
    // job-control parent, which never execs: a FIFO's writer held by the
    // test would otherwise never let its reader see the end.
    for (int fd = 3; fd < 1024; fd++)
        if (fd != report)
            close(fd);
    if (r.noctty) {
        // Giving up the terminal sends SIGHUP to ourselves as leader.
        signal(SIGHUP, SIG_IGN);
        // Standard output is the terminal in every kind of run, while standard input may already
        // be the pipe.
        ioctl(STDOUT_FILENO, TIOCNOTTY);
        signal(SIGHUP, SIG_DFL);
    }
    if (!r.dir.empty() && chdir(r.dir.c_str()) != 0)
        _exit(127);
    if (r.jobcontrol)
        jobparent(report);
    // All strings are stored before any pointer to them is taken below. Growing the vector can
    // move its strings, and a short string's bytes move with it, so pointers taken during this
    // loop could dangle.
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

// Waits up to ms for output, then takes all there is. With no master, or with reading turned off,
// it sleeps for ms instead, so that waituntil does not spin. The inner loop relies on the master
// being non-blocking: it ends when read reports nothing more.
void readsome(running &run, int ms)
{
    if (run.master < 0 || !run.reading) {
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

// The child can be reaped once only, hence the guard. Without WUNTRACED a stop is not collected
// here and remains for stopped() to find.
void checkend(running &run)
{
    if (run.ended)
        return;
    if (waitpid(run.pid, &run.waitstatus, WNOHANG) == run.pid) {
        run.ended = true;
        run.endedat = steady::now();
    }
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
    // The condition is tested before the end of the program, so a text already collected is still
    // found after the program has ended.
    for (;;) {
        if (cond())
            return true;
        checkend(run);
        if (run.ended || pastdeadline(run))
            return false;
        readsome(run, 10);
    }
}

// This waitpid can also reap an ended child. The end must then be recorded here, since checkend
// could not collect it again and the run would go on until its deadline.
bool stopped(running &run)
{
    int st;
    pid_t p = waitpid(run.pid, &st, WNOHANG | WUNTRACED);
    if (p != run.pid)
        return false;
    if (WIFSTOPPED(st))
        return true;
    run.ended = true;
    run.endedat = steady::now();
    run.waitstatus = st;
    return false;
}

// A terminal's master is non-blocking, so a full input queue gives EAGAIN; the write is tried
// again after a millisecond from the first byte not yet taken. Any other error drops the rest of
// the keys.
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

// The bytes the process has read by read calls so far, from its I/O
// account; -1 when it cannot be read. The program reads its keys one
// read at a time, so the count rises by one for each key it has taken.
long long bytesread(pid_t pid)
{
    FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/io").c_str(), "r");
    if (f == nullptr)
        return -1;
    long long n = -1;
    char line[128];
    while (std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "rchar: %lld", &n) == 1)
            break;
    std::fclose(f);
    return n;
}

// The state letter of the process (R, S, D, T, Z...), '?' when unknown.
char runstate(pid_t pid)
{
    std::string stat;
    if (FILE *f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r")) {
        char buf[512];
        std::size_t n = std::fread(buf, 1, sizeof buf, f);
        stat.assign(buf, n);
        std::fclose(f);
    }
    // The name in parentheses may hold anything; the state follows it.
    std::size_t at = stat.rfind(')');
    return at != std::string::npos && at + 2 < stat.size() ? stat[at + 2] : '?';
}

bool rawnow(running &run)
{
    struct termios t {};
    return run.master >= 0 && tcgetattr(run.master, &t) == 0 && (t.c_lflag & ICANON) == 0;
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
    if ((s.waitraw && !waituntil(run, [&] { return rawnow(run); })) ||
        (s.waitasleep && !waituntil(run, [&] { return runstate(run.program) == 'S'; }))) {
        run.out.timedout = true;
        return false;
    }
    pid_t reader = s.waitread && run.r.reader ? run.r.reader() : run.program;
    long long before = s.waitread ? bytesread(reader) : -1;
    if (!s.keys.empty() && run.input >= 0)
        writeall(run.input, s.keys);
    if (s.waitread) {
        long long want = before + static_cast<long long>(s.keys.size());
        if (before < 0 || !waituntil(run, [&] { return bytesread(reader) >= want; })) {
            run.out.timedout = true;
            return false;
        }
    }
    if (s.rows > 0 && run.master >= 0) {
        struct winsize ws {};
        ws.ws_row = static_cast<unsigned short>(s.rows);
        ws.ws_col = static_cast<unsigned short>(s.cols);
        ioctl(run.master, TIOCSWINSZ, &ws);
    }
    if (s.stopreading && run.master >= 0) {
        run.reading = false;
        run.holder = open(ptsname(run.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (run.holder >= 0)
            ioctl(run.holder, TCXONC, TCOOFF);
    }
    // A job goes on when its parent does, which passes SIGCONT on.
    if (s.signal != 0) {
        run.signalled = steady::now();
        run.sentsignal = true;
        kill(s.signal == SIGCONT ? run.pid : run.program, s.signal);
    }
    if (s.call)
        s.call();
    if (s.waitstopped && !waituntil(run, [&] { return stopped(run); })) {
        run.out.timedout = true;
        return false;
    }
    if (s.shellmodes && run.master >= 0)
        tcsetattr(run.master, TCSANOW, &run.out.before);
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
    // As long as the test held the slave open, the master would not report the end of the output
    // after the program is gone.
    close(slave);
    pid_t program = pid;
    if (r.jobcontrol) {
        // With our copy of the writing end closed, a child that dies before reporting gives an end
        // of file here instead of a wait without end; the child's own pid is then used.
        close(report[1]);
        if (read(report[0], &program, sizeof program) != sizeof program)
            program = pid;
        close(report[0]);
    }
    if (pipefd[0] >= 0)
        close(pipefd[0]);
    // readsome reads until nothing is left; on a blocking master its last read would hang and the
    // deadline would go unchecked.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    running run{r, out, master, -1, pid, program, false, 0, {}, true, -1, {}, false, {}};
    run.input = r.inputpipe ? pipefd[1] : master;
    run.deadline = steady::now() + std::chrono::milliseconds(r.timeoutms);

    std::size_t searchfrom = 0;
    for (const ptystep &s : r.steps)
        if (!dostep(run, s, searchfrom))
            break;
    // The condition is never true, so this collects output until the program ends or the deadline
    // passes. It also runs after a step has failed.
    waituntil(run, [] { return false; });
    if (!run.ended) {
        out.timedout = true;
        kill(program, SIGKILL);
        kill(pid, SIGKILL);
        kill(pid, SIGCONT);
        waitpid(pid, &run.waitstatus, 0);
    }
    // endedat is the moment the loop noticed the end, so endms can include one wait of about 10
    // ms. It stays -1 for a run that had to be killed here.
    if (run.ended && run.sentsignal)
        out.endms = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(run.endedat - run.signalled).count());
    // What the program wrote last is still in the master; the slave is
    // closed now, so reading ends with EIO once it has all been read.
    run.reading = true;
    if (run.holder >= 0) {
        ioctl(run.holder, TCXONC, TCOON);
        close(run.holder);
    }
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
    // c_cflag and the line speeds are not compared.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Whether text is UTF-8 throughout: the output under a UTF-8 locale.
static bool isutf8(const std::string &text)
{
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : c >= 0xc2 && c <= 0xdf ? 2 : c >= 0xe0 && c <= 0xef ? 3
                        : c >= 0xf0 && c <= 0xf4 ? 4 : 0;
        if (len == 0 || i + len > text.size())
            return false;
        for (std::size_t k = 1; k < len; k++)
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

std::string readable(const std::string &output)
{
    std::string s;
    for (char ch : isutf8(output) ? output : fromsjis(output)) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n' || c >= 0x80 || (c >= 0x20 && c < 0x7f)) {
            s.push_back(static_cast<char>(c));
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            s += hex;
        }
    }
    return s;
}

std::string describe(const ptyresult &r)
{
    std::string s = "status " + std::to_string(r.status) + ", signal " + std::to_string(r.signal);
    if (r.timedout)
        s += ", timed out";
    return s + ", output:\n" + readable(r.output);
}

namespace {

// A model of the terminal with rows and columns counted from 0. The region satisfies 0 <= top <=
// bottom < rows. col may equal cols, which means that the last cell is filled and the wrap is
// still to come.
struct screen {
    std::vector<std::string> cells;
    int rows, cols;
    int row = 0, col = 0;
    int top = 0, bottom;

    screen(int r, int c) : cells(static_cast<std::size_t>(r), std::string(static_cast<std::size_t>(c), ' ')), rows(r), cols(c), bottom(r - 1) {}

    std::string &line(int r) { return cells[static_cast<std::size_t>(r)]; }

    // Lines from..bottom move up by n inside the region; blanks come in.
    void deletelines(int from, int n)
    {
        // Each pass moves the lines by one. With bottom 23, from 17 and n 2, old row 19 ends up on
        // 17 and rows 22 and 23 are blank. Rows below bottom are untouched.
        for (int i = 0; i < n; i++) {
            for (int r = from; r < bottom; r++)
                line(r) = line(r + 1);
            line(bottom).assign(static_cast<std::size_t>(cols), ' ');
        }
    }

    void insertlines(int from, int n)
    {
        for (int i = 0; i < n; i++) {
            for (int r = bottom; r > from; r--)
                line(r) = line(r - 1);
            line(from).assign(static_cast<std::size_t>(cols), ' ');
        }
    }

    void linefeed()
    {
        // Scrolling happens only on the region's last row. Below the region the cursor moves down
        // and then stays on the last row of the screen. The column is kept, since a carriage
        // return comes as a byte of its own.
        if (row == bottom)
            deletelines(top, 1);
        else if (row < rows - 1)
            row++;
    }

    void put(char c)
    {
        // The wrap waits for the next character, so a line of exactly cols bytes followed by CR
        // and LF leaves no empty row behind it.
        if (col >= cols) {
            col = 0;
            linefeed();
        }
        line(row)[static_cast<std::size_t>(col)] = c;
        col++;
    }

    void clamp()
    {
        row = std::max(0, std::min(row, rows - 1));
        col = std::max(0, std::min(col, cols - 1));
    }

    void csi(const std::vector<int> &p, char final)
    {
        // A parameter that is left out (-1) or 0 takes the default. ESC [ H goes to row 0, column
        // 0, and ESC [ 24;1H to row 23, column 0.
        auto arg = [&](std::size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
        switch (final) {
        case 'H':
        case 'f':
            row = arg(0, 1) - 1;
            col = arg(1, 1) - 1;
            clamp();
            break;
        case 'A': row -= arg(0, 1); clamp(); break;
        case 'B': row += arg(0, 1); clamp(); break;
        case 'C': col += arg(0, 1); clamp(); break;
        case 'D': col -= arg(0, 1); clamp(); break;
        case 'J': {
            int mode = p.empty() ? 0 : p[0];
            for (int r = 0; r < rows; r++)
                if (mode == 2 || mode == 3 || (mode == 0 && r > row) || (mode == 1 && r < row))
                    line(r).assign(static_cast<std::size_t>(cols), ' ');
            if (mode == 0)
                line(row).replace(static_cast<std::size_t>(col), std::string::npos, static_cast<std::size_t>(cols - col), ' ');
            if (mode == 1)
                line(row).replace(0, static_cast<std::size_t>(col + 1), static_cast<std::size_t>(col + 1), ' ');
            break;
        }
        case 'K': {
            int mode = p.empty() ? 0 : p[0];
            std::size_t from = mode == 0 ? static_cast<std::size_t>(col) : 0;
            std::size_t to = mode == 1 ? static_cast<std::size_t>(col + 1) : static_cast<std::size_t>(cols);
            line(row).replace(from, to - from, to - from, ' ');
            break;
        }
        case 'M':
            // The count is cut to the lines left in the region: on row 20 with bottom 23, a
            // request for 9 deletes 4. Outside the region no line moves.
            if (row >= top && row <= bottom)
                deletelines(row, std::min(arg(0, 1), bottom - row + 1));
            col = 0;
            break;
        case 'L':
            if (row >= top && row <= bottom)
                insertlines(row, std::min(arg(0, 1), bottom - row + 1));
            col = 0;
            break;
        case 'r': {
            int t = arg(0, 1) - 1, b = arg(1, rows) - 1;
            // On 30 rows, 18;30 gives top 17 and bottom 29 and sends the cursor home. On 24 rows
            // the same sequence is ignored, as 29 is no row of that screen.
            if (t < b && b < rows) {
                top = t;
                bottom = b;
                row = 0;
                col = 0;
            }
            break;
        }
        default:
            break;
        }
    }
};

}  // namespace

std::vector<std::string> screenof(const std::string &output, int rows, int cols)
{
    screen sc(rows, cols);
    for (std::size_t i = 0; i < output.size(); i++) {
        char c = output[i];
        if (c == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
            std::vector<int> params;
            // -1 stands for a parameter not given, so "18;30" yields 18 and 30, while ";5" yields
            // -1 and 5.
            int n = -1;
            std::size_t j = i + 2;
            for (; j < output.size(); j++) {
                char d = output[j];
                if (d >= '0' && d <= '9') {
                    n = (n < 0 ? 0 : n * 10) + (d - '0');
                } else if (d == ';') {
                    params.push_back(n);
                    n = -1;
                } else if (d >= 0x40 && d <= 0x7e) {
                    break;
                }
            }
            if (n >= 0 || !params.empty())
                params.push_back(n);
            // Private sequences, marked by ? or >, and one cut off by the end of the output are
            // skipped without effect.
            if (j < output.size() && output[i + 2] != '?' && output[i + 2] != '>')
                sc.csi(params, output[j]);
            i = j;
        } else if (c == '\x1b') {
            // ESC ( B and the like: an intermediate byte, then the final.
            std::size_t j = i + 1;
            while (j < output.size() && output[j] >= 0x20 && output[j] <= 0x2f)
                j++;
            i = j;
        } else if (c == '\r') {
            sc.col = 0;
        } else if (c == '\n') {
            sc.linefeed();
        } else if (c == '\b') {
            if (sc.col > 0)
                sc.col--;
        } else if (c == '\t') {
            // Column 3 goes to 8; from column 75 of 80 the next stop would be 80, so the cursor
            // stays at 79.
            sc.col = std::min(cols - 1, (sc.col / 8 + 1) * 8);
        } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
            // Bytes from 0x80 up are printed too, one cell each; the cast is needed because they
            // are negative where char is signed.
            sc.put(c);
        }
    }
    return sc.cells;
}

cmdresult command(const std::string &cmd)
{
    cmdresult r;
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    if (p == nullptr)
        return r;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    // The output has been read to its end by now, so the command cannot be stuck on a full pipe
    // while pclose waits for it.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}
