// A program started with a standard descriptor closed would hand that
// number to the next file it opens: then `varku >&-` writes its screen
// into the practice log. See stdfds.h.
#include "term/stdfds.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

void openstdfds()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower ones are open by now, so the open takes fd itself.
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            if (got >= 0)
                close(got);
            _exit(1);
        }
    }
}
