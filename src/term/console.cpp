// The Linux console: raw key input, output to the terminal, the clocks,
// and the way out that leaves the terminal as it was found.
#include "term/console.h"
#include "term/term.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <termios.h>
#include <unistd.h>

static struct termios saved;
static bool raw;
static std::string undo;

static void restore()
{
    flushout();
    if (!undo.empty())
        conwrite(undo.data(), undo.size());
    if (raw)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    raw = false;
}

void conopen()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    struct termios t = saved;
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | PARMRK);
    t.c_oflag |= OPOST | ONLCR;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &t) == 0) {
        raw = true;
        std::atexit(restore);
    }
}

void conwrite(const char *s, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(STDOUT_FILENO, s, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return;
        }
        s += w;
        n -= static_cast<std::size_t>(w);
    }
}

int conread()
{
    for (;;) {
        unsigned char c;
        ssize_t r = read(STDIN_FILENO, &c, 1);
        if (r == 1)
            return c;
        if (r < 0 && errno == EINTR)
            continue;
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

void conundo(const char *bytes)
{
    undo = bytes;
}

int conlines()
{
    return 0;
}

int concolumns()
{
    return 0;
}

void fatal()
{
    flushout();
    std::exit(1);
}
