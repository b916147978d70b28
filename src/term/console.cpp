// The Linux console: raw key input, output to the terminal in the locale's
// charset, the clocks, and the way out that leaves the terminal as it was
// found. This is the only file that calls the platform, and it calls
// nothing of the terminal layer above it: the terminal strings and what
// they mean live in termstr.cpp, the output helpers in output.cpp. What
// the layer above must do after a stop or a size change (draw the screen
// again) reaches it as conscreenlost from conread.
//
// The way out is the same for every ending: exit (normal end and fatal()
// alike, through std::atexit) and the signals that end or stop a program
// from outside. A signal handler writes only what was prepared before it
// could run (the undo bytes) and calls only async-signal-safe functions;
// output still waiting when a signal ends the program is lost.
#include "term/charset.h"
#include "term/console.h"
#include "term/sys.h"
#include "term/termmsg.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static struct termios saved;
// Until the first key read the keyboard's signal keys work; from then on
// every key is a byte.
static struct termios startmode;
static struct termios rawmode;
static const struct termios *volatile inforce;
static volatile sig_atomic_t changed;
static bool opened;

// The undo bytes are a fixed buffer so that a signal handler can write
// them while the program was in the middle of anything.
constexpr std::size_t undosize = 256;
struct undobytes {
    std::array<char, undosize> bytes;
    std::size_t n;
};
static undobytes undo;
// Where a signal handler writes them: the terminal opened anew without
// blocking, since fd 1 shares its flags with the shell and a terminal
// nobody reads must not hold the handler.
static int handlerfd = STDOUT_FILENO;
// Set by Ctrl-Z once it has given the terminal back itself.
static volatile sig_atomic_t givenback;

// The handlers' word to conread that the screen was lost: a byte in a
// pipe, which a wait on the keyboard sees however late it comes.
static std::array<int, 2> wake = {-1, -1};

static bool stopsignored;
static bool hangupsignored;
// Standard input is the program's controlling terminal.
static bool ownsterminal;

// Converted output waiting for the next key read or the way out.
static std::string waiting;
static bool writefailed;
static bool exiting;

// Time held: stopped, or waiting for a larger window.
static int holddepth;
static std::time_t holdsince;
static std::int64_t holdsincems;
static heldtime held;

static std::int64_t monotonicms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Both are called from the stop handler too: no allocation, only the
// clocks, which are safe there.
static void holdbegin()
{
    if (holddepth++ > 0)
        return;
    holdsince = std::time(nullptr);
    holdsincems = monotonicms();
}

static void holdend()
{
    if (holddepth == 0 || --holddepth > 0)
        return;
    held.seconds += static_cast<std::int64_t>(std::time(nullptr) - holdsince);
    held.millis += monotonicms() - holdsincems;
}

// The first failure is reported and ends the program; the way out then
// writes nothing more. A failure on the way out itself is not reported:
// exit must not be called again from inside an exit handler.
static void sendwaiting()
{
    if (!writefailed && !waiting.empty() && !writeall(STDOUT_FILENO, waiting.data(), waiting.size())) {
        int e = errno;
        writefailed = true;
        waiting.clear();
        if (!exiting) {
            std::fprintf(stderr, msgwritefailed, std::strerror(e));
            std::exit(1);
        }
    }
    waiting.clear();
}

// Inside a signal handler: one attempt, no waiting for a terminal that may
// be gone, stopped or not read.
static void writeonce(const undobytes &u)
{
    if (u.n > 0 && handlerfd >= 0) {
        ssize_t w = write(handlerfd, u.bytes.data(), u.n);
        (void)w;
    }
}

static void setmode(const struct termios *t, int when)
{
    if (t != nullptr)
        tcsetattr(STDIN_FILENO, when, t);
}

static void leavemode()
{
    if (changed)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    changed = 0;
}

// The undo bytes (plain ASCII, which every charset keeps) leave with the
// last of the output, so the last screen is one write too.
static void restore()
{
    exiting = true;
    charsetconv(undo.bytes.data(), undo.n, waiting);
    charsetflush(waiting);
    sendwaiting();
    leavemode();
}

static void post()
{
    if (wake[1] >= 0) {
        ssize_t w = write(wake[1], "", 1);
        (void)w;
    }
}

static bool ignoredatstart(int sig)
{
    struct sigaction a;
    return sigaction(sig, nullptr, &a) == 0 && a.sa_handler == SIG_IGN;
}

// A signal the program goes on after restarts what it interrupted (a
// lesson read from a slow FIFO, a write to the log): a wait for a key
// learns of it through the wake pipe, not through the interruption.
static void catchsignal(int sig, void (*handler)(int), int flags = 0)
{
    struct sigaction a;
    std::memset(&a, 0, sizeof a);
    a.sa_handler = handler;
    a.sa_flags = flags;
    sigemptyset(&a.sa_mask);
    sigaction(sig, &a, nullptr);
}

static void givebackterminal()
{
    writeonce(undo);
    if (changed)
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

// Lets the signal do what it does by default: the program ends with the
// signal's status, or stops.
static void bysignal(int sig)
{
    std::signal(sig, SIG_DFL);
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(SIG_UNBLOCK, &s, nullptr);
    raise(sig);
}

// Restores the terminal, without waiting for it, then ends by the signal.
static void endbysignal(int sig)
{
    givebackterminal();
    bysignal(sig);
}

static void stopbysignal(int)
{
    int saveerrno = errno;
    if (!givenback)
        givebackterminal();
    holdbegin();
    bysignal(SIGTSTP);
    // Here the program has been continued.
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTSTP);
    sigprocmask(SIG_BLOCK, &s, nullptr);
    catchsignal(SIGTSTP, stopbysignal, SA_RESTART);
    holdend();
    givenback = 0;
    if (changed)
        setmode(inforce, TCSANOW);
    post();
    errno = saveerrno;
}

// Whether the terminal's modes are still t's.
static bool modesare(const struct termios &t)
{
    struct termios now;
    if (tcgetattr(STDIN_FILENO, &now) != 0)
        return true;
    return now.c_iflag == t.c_iflag && now.c_oflag == t.c_oflag && now.c_cflag == t.c_cflag &&
           now.c_lflag == t.c_lflag && std::memcmp(now.c_cc, t.c_cc, sizeof now.c_cc) == 0;
}

// A stop the program did not see coming (a SIGSTOP cannot be caught) is
// known by what the shell did meanwhile: it took the terminal back in its
// own modes, and wrote on the screen. Going on then takes the program's
// modes again and draws the screen again. A SIGCONT that finds the modes
// as the program left them changes nothing: it follows no stop, or a stop
// of the program's own, whose handler does the same (and a parent that
// passes a SIGCONT on sends a second one).
static void continued(int)
{
    int saveerrno = errno;
    const struct termios *t = inforce;
    if (changed && !givenback && t != nullptr && !modesare(*t)) {
        setmode(t, TCSANOW);
        post();
    }
    errno = saveerrno;
}

static void resized(int)
{
    int saveerrno = errno;
    post();
    errno = saveerrno;
}

static void catchsignals()
{
    // A write to a pipe whose reader has gone (a practice log, say) must
    // fail and be reported, not end the program with the terminal raw.
    std::signal(SIGPIPE, SIG_IGN);
    // A signal ignored by whoever started the program (nohup) stays so.
    hangupsignored = ignoredatstart(SIGHUP);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        if (!ignoredatstart(sig))
            catchsignal(sig, endbysignal);
    stopsignored = ignoredatstart(SIGTSTP);
    if (!stopsignored)
        catchsignal(SIGTSTP, stopbysignal, SA_RESTART);
    if (!ignoredatstart(SIGWINCH))
        catchsignal(SIGWINCH, resized, SA_RESTART);
    catchsignal(SIGCONT, continued, SA_RESTART);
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

// The signal handlers' own way to the terminal, and the pipe they wake
// conread through.
static void openhandlerfds()
{
    if (isatty(STDOUT_FILENO)) {
        if (const char *name = ttyname(STDOUT_FILENO)) {
            int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0)
                handlerfd = fd;
        }
    }
    if (pipe2(wake.data(), O_NONBLOCK | O_CLOEXEC) != 0)
        wake = {-1, -1};
}

void conopen()
{
    if (opened)
        return;
    opened = true;
    charsetopen(envcodeset());
    std::atexit(restore);
    openhandlerfds();
    if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0) {
        rawmode = saved;
        makeraw(rawmode);
        startmode = rawmode;
        startmode.c_lflag |= ISIG;
        if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &startmode) == 0) {
            inforce = &startmode;
            changed = 1;
        }
        ownsterminal = tcgetsid(STDIN_FILENO) >= 0;
    }
    catchsignals();
}

void conwrite(const char *s, std::size_t n)
{
    charsetconv(s, n, waiting);
}

void conflush()
{
    sendwaiting();
}

// Keys typed ahead while the program started are kept: no flush here.
static void keysraw()
{
    if (changed && inforce != &rawmode) {
        inforce = &rawmode;
        setmode(&rawmode, TCSANOW);
    }
}

// Ctrl-Z: the terminal is given back here, where waiting for it is
// harmless, and the whole group stops as under any job-control shell.
static void suspend()
{
    charsetconv(undo.bytes.data(), undo.n, waiting);
    sendwaiting();
    if (changed)
        tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
    givenback = 1;
    kill(0, SIGTSTP);
    givenback = 0;
}

static bool drainwake()
{
    char b[64];
    bool any = false;
    while (wake[0] >= 0 && read(wake[0], b, sizeof b) > 0)
        any = true;
    return any;
}

int conread()
{
    keysraw();
    sendwaiting();
    for (;;) {
        std::array<struct pollfd, 2> p = {{{STDIN_FILENO, POLLIN, 0}, {wake[0], POLLIN, 0}}};
        int n = poll(p.data(), wake[0] >= 0 ? 2 : 1, -1);
        if (n < 0 && errno != EINTR)
            return -1;
        if (drainwake())
            return conscreenlost;
        if (n <= 0)
            continue;
        unsigned char c;
        ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        // The end of the program's own terminal is a hangup, whose signal
        // can come after the read has seen it: the program ends by it all
        // the same, as every program on that terminal does.
        if ((r == 0 || (r < 0 && errno == EIO)) && ownsterminal && !hangupsignored)
            raise(SIGHUP);
        if (r != 1)
            return -1;
        if (c != 0x1A)
            return c;
        // Only a keyboard stops the program; from a pipe or a file, as
        // under stops ignored, the key is dropped.
        if (stopsignored || !changed)
            continue;
        suspend();
        drainwake();
        return conscreenlost;
    }
}

void conlost()
{
    post();
}

std::int64_t conclock()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

std::int64_t conmillis()
{
    return monotonicms();
}

static void blocksignals(sigset_t &old)
{
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &old);
}

void conhold(bool on)
{
    sigset_t old;
    blocksignals(old);
    if (on)
        holdbegin();
    else
        holdend();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

heldtime conheld()
{
    sigset_t old;
    blocksignals(old);
    heldtime h = held;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return h;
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
    sigset_t old;
    blocksignals(old);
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
    std::exit(1);
}
