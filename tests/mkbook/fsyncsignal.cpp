// Preloaded into varku-mkbook by signal_test.cpp: the first fsync, the one
// of the new book's temporary file, first raises the signal named by
// VARKU_FSYNC_SIGNAL, as a user's Ctrl-C or a kill would come while the
// book reaches the disk.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int fsync(int fd)
{
    static bool raised = false;
    const char *sig = std::getenv("VARKU_FSYNC_SIGNAL");
    if (sig != nullptr && !raised) {
        raised = true;
        std::raise(std::atoi(sig));
    }
    using fsyncfn = int (*)(int);
    static auto real = reinterpret_cast<fsyncfn>(dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
