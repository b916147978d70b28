// Writing the finished book. A book file is replaced whole or not at all:
// the new book goes into a temporary file beside it, reaches the disk, and
// only then takes the book's name, so a full disk, a file size limit or a
// crash leaves the old book as it was. What is not a regular file (a FIFO,
// a terminal, /dev/stdout on a pipe) cannot be replaced that way and is
// written directly.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
#include "term/term.h"
#include "term/console.h"
#include "term/sys.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The temporary file while it exists, so that every way out removes it.
static std::string temppath;

// The same name for the signal handlers, which can only unlink a name
// that is ready: mkostemp fills it in, and it is made to count while the
// signals are held off, so that a signal finds either no file or its name.
static char signalpath[PATH_MAX + 1];
static volatile std::sig_atomic_t signalunlinks = 0;
static const int endsignals[] = {SIGINT, SIGTERM, SIGHUP};

// Removes the temporary file, then ends the program by the signal, as the
// signal would have: the handler was reset on entry and the signal is not
// held during it.
static void endbysignal(int sig)
{
    if (signalunlinks)
        unlink(signalpath);
    raise(sig);
}

// Handlers for the signals that end a program, except those ignored from
// the start, which stay ignored.
static void catchendsignals()
{
    for (int sig : endsignals) {
        struct sigaction old{};
        if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction sa{};
        sa.sa_handler = endbysignal;
        sa.sa_flags = SA_RESETHAND | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(sig, &sa, nullptr);
    }
}

static void holdendsignals(bool hold, sigset_t &old)
{
    if (hold) {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : endsignals)
            sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, &old);
    } else {
        sigprocmask(SIG_SETMASK, &old, nullptr);
    }
}

[[noreturn]] static void failed(const char *what, const std::string &name, int err)
{
    if (!temppath.empty())
        unlink(temppath.c_str());
    putfmt(msgfailed, what, name.c_str(), std::strerror(err));
    fatal();
}

static void writeall(int fd, const std::string &s, const std::string &name)
{
    if (!writeall(fd, s.data(), s.size()))
        failed(msgcannotwrite, name, errno);
}

// The file a name stands for at the end of its chain of symbolic links,
// so that replacing the book keeps the link and changes what it points
// to. A relative link is read from the directory of the link.
static std::string linktarget(const std::string &name)
{
    std::string path = name;
    for (int hops = 0; hops < 40; hops++) {
        char buf[PATH_MAX];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf);
        if (n < 0)
            return path;
        if (static_cast<std::size_t>(n) == sizeof buf)
            failed(msgcannotfollow, name, ENAMETOOLONG);
        std::string to(buf, static_cast<std::size_t>(n));
        std::size_t slash = path.rfind('/');
        if (to[0] != '/' && slash != std::string::npos)
            to = path.substr(0, slash + 1) + to;
        path = to;
    }
    failed(msgcannotfollow, name, ELOOP);
}

static std::string dirof(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Best effort: a directory that cannot be synced still holds the name.
static void syncdir(const std::string &dir)
{
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// The mode a new book gets: what creating it with 0644 would give.
static mode_t newmode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

[[noreturn]] static void taken(const char *output)
{
    if (!temppath.empty())
        unlink(temppath.c_str());
    putfmt(msgexists, output);
    fatal();
}

void checkfree(const char *output, bool force)
{
    struct stat st;
    if (output != nullptr && !force && stat(output, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)))
        taken(output);
}

static void writedirect(const std::string &book, const char *output)
{
    int fd = open(output, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        failed(msgcannotopen, output, errno);
    writeall(fd, book, output);
    if (close(fd) != 0)
        failed(msgcannotwrite, output, errno);
}

// The temporary file takes the book's name: over the old book with
// force, and otherwise only if the name is still free at this moment,
// whatever was checked at the start.
static void takename(const std::string &target, const char *output, bool force)
{
    if (force) {
        if (rename(temppath.c_str(), target.c_str()) != 0)
            failed(msgcannotreplace, output, errno);
        return;
    }
    if (renameat2(AT_FDCWD, temppath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return;
    int err = errno;
    // A file system without the no-replace rename may still have links.
    if (err == EINVAL || err == ENOSYS) {
        if (link(temppath.c_str(), target.c_str()) == 0) {
            unlink(temppath.c_str());
            return;
        }
        err = errno;
    }
    if (err == EEXIST)
        taken(output);
    failed(msgcannotcreate, output, err);
}

// The hidden temporary file beside the target, open for writing, its
// name ready for every way out, the signals that end the program included.
static int maketemp(const std::string &target, const std::string &dir)
{
    std::size_t slash = target.rfind('/');
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmpl = (dir == "/" ? "" : dir) + "/." + leaf + ".XXXXXX";
    if (tmpl.size() >= sizeof signalpath)
        failed(msgcannotcreatein, dir, ENAMETOOLONG);
    tmpl.copy(signalpath, tmpl.size());
    signalpath[tmpl.size()] = '\0';
    catchendsignals();
    sigset_t held;
    holdendsignals(true, held);
    int fd = mkostemp(signalpath, O_CLOEXEC);
    int err = errno;
    signalunlinks = fd >= 0;
    holdendsignals(false, held);
    if (fd < 0)
        failed(msgcannotcreatein, dir, err);
    temppath = signalpath;
    return fd;
}

void writebook(const std::string &book, const char *output, bool force)
{
    if (output == nullptr) {
        writeall(STDOUT_FILENO, book, msgstdout);
        return;
    }
    std::string target = linktarget(output);
    struct stat st;
    bool exists = stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        failed(msgcannotwrite, output, EISDIR);
    if (exists && !S_ISREG(st.st_mode)) {
        writedirect(book, output);
        return;
    }
    if (exists && !force)
        taken(output);

    // A file size limit would end the program on the signal; as an error
    // from write it leaves the old book in place and gets its message.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string dir = dirof(target);
    int fd = maketemp(target, dir);
    if (fchmod(fd, exists ? st.st_mode & 07777 : newmode()) != 0)
        failed(msgcannotmode, temppath, errno);
    writeall(fd, book, output);
    if (fsync(fd) != 0)
        failed(msgcannotwrite, output, errno);
    if (close(fd) != 0)
        failed(msgcannotwrite, output, errno);
    // A signal between the rename and the next line finds no file by the
    // temporary name, which is what it would remove.
    takename(target, output, force);
    signalunlinks = 0;
    temppath.clear();
    syncdir(dir);
}
