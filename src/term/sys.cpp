#include "term/sys.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

bool writeall(int fd, const char *s, std::size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, s, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                struct pollfd p = {fd, POLLOUT, 0};
                if (poll(&p, 1, -1) >= 0 || errno == EINTR)
                    continue;
            }
            return false;
        }
        s += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

int openunblocked(const char *path, int flags, mode_t mode)
{
    int fd = open(path, flags | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    int now = fcntl(fd, F_GETFL);
    if (now < 0 || fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// A program started with a standard descriptor closed would hand that
// number to the next file it opens: then `varku >&-` writes its screen
// into the practice log.
static bool closed[3];

void openstdfds()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        closed[fd] = true;
        // The lower ones are open by now, so the open takes fd itself.
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            if (got >= 0)
                close(got);
            _exit(1);
        }
    }
}

bool wasclosed(int fd)
{
    return fd >= 0 && fd <= 2 && closed[fd];
}
