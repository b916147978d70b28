// The Linux console: raw key input, output to the terminal in the locale's
// charset, the clocks, and the way out that leaves the terminal as it was
// found. This is the only file that calls the platform; the terminal
// strings and what they mean live in termstr.cpp.
//
// The way out is the same for every ending: exit (normal end and fatal()
// alike, through std::atexit) and the signals that end or stop a program
// from outside. A signal handler writes only what was prepared before it
// could run (the undo bytes) and calls only async-signal-safe functions;
// output still buffered when a signal ends the program is lost.
#include "term/console.h"
#include "term/term.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static struct termios saved;
static struct termios rawmode;
static volatile sig_atomic_t raw;
static bool opened;

// The undo bytes are a fixed buffer so that a signal handler can write
// them while the program was in the middle of anything.
constexpr std::size_t undosize = 256;
struct undobytes {
    std::array<char, undosize> bytes;
    std::size_t n;
};
static undobytes undo;
// Set when a stopped program went on while the chart's scroll region was
// in force: the next key read sets the region again.
static volatile sig_atomic_t regionlost;

static std::string converted;

// Writes all of s, waiting while the terminal cannot take more: output
// left non-blocking by another program is retried, never cut.
static void writeall(const char *s, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w > 0) {
            s += w;
            n -= static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0 && errno == EAGAIN) {
            struct pollfd p = {STDOUT_FILENO, POLLOUT, 0};
            if (poll(&p, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        return;
    }
}

// Inside a signal handler: one attempt, no waiting for a terminal that may
// be gone or stopped.
static void writeonce(const undobytes &u)
{
    if (u.n > 0) {
        ssize_t w = write(STDOUT_FILENO, u.bytes.data(), u.n);
        (void)w;
    }
}

static void leaveraw()
{
    if (raw)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    raw = 0;
}

// The undo bytes (plain ASCII, which every charset keeps) leave with the
// last of the output, so the last screen is one write too.
static void restore()
{
    putbytes(undo.bytes.data(), undo.n);
    flushout();
    converted.clear();
    charsetflush(converted);
    writeall(converted.data(), converted.size());
    leaveraw();
}

static void catchsignal(int sig, void (*handler)(int))
{
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = handler;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, nullptr);
}

// Restores the terminal, then lets the signal do what it does by default:
// the program ends with the signal's status, or stops.
static void endbysignal(int sig)
{
    writeonce(undo);
    leaveraw();
    std::signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
}

static void stopbysignal(int)
{
    int saveerrno = errno;
    bool wasraw = raw;
    endbysignal(SIGTSTP);
    // Here the program has been continued.
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_BLOCK, &s, nullptr);
    catchsignal(SIGTSTP, stopbysignal);
    if (wasraw && tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawmode) == 0)
        raw = 1;
    if (undo.n > 0)
        regionlost = 1;
    errno = saveerrno;
}

static void catchsignals()
{
    // A write to a pipe whose reader has gone (a practice log, say) must
    // fail and be reported, not end the program with the terminal raw.
    std::signal(SIGPIPE, SIG_IGN);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        catchsignal(sig, endbysignal);
    // Without SA_RESTART, so that a key read waiting when the program
    // goes on returns to set the scroll region again.
    catchsignal(SIGTSTP, stopbysignal);
}

// One byte at a time, no echo, no signals from the keyboard, CR as it is,
// no flow control, all eight bits; "\n" still goes out as CR LF, whatever
// modes an earlier program left behind.
static void makeraw(struct termios &t)
{
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    t.c_oflag |= OPOST | ONLCR;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

void conopen()
{
    if (opened)
        return;
    opened = true;
    charsetopen(outcodeset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
    std::atexit(restore);
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
        rawmode = saved;
        makeraw(rawmode);
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawmode) == 0)
            raw = 1;
    }
    catchsignals();
}

void conwrite(const char *s, std::size_t n)
{
    converted.clear();
    charsetconv(s, n, converted);
    writeall(converted.data(), converted.size());
}

int conread()
{
    for (;;) {
        if (regionlost) {
            regionlost = 0;
            chartregion();
            flushout();
        }
        unsigned char c;
        ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r == 1)
            return c;
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 && errno == EAGAIN) {
            // Input left non-blocking: wait for the next byte.
            struct pollfd p = {STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, -1) >= 0 || errno == EINTR)
                continue;
        }
        return -1;
    }
}

std::int32_t conclock()
{
    return static_cast<std::int32_t>(std::time(nullptr));
}

std::int64_t conmillis()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Undo bytes are a region and a cursor motion, a few dozen bytes. Any that
// would not fit are dropped whole: half a sequence would garble the screen.
static void keep(undobytes &u, const char *bytes)
{
    std::size_t n = std::strlen(bytes);
    if (n > u.bytes.size())
        n = 0;
    std::memcpy(u.bytes.data(), bytes, n);
    u.n = n;
}

void conundo(const char *bytes)
{
    // No signal may see the bytes half copied.
    sigset_t all, old;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
    keep(undo, bytes);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

static int windowsize(bool lines)
{
    struct winsize w;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &w) != 0)
        return 0;
    return lines ? w.ws_row : w.ws_col;
}

int conlines()
{
    return windowsize(true);
}

int concolumns()
{
    return windowsize(false);
}

void fatal()
{
    flushout();
    std::exit(1);
}
