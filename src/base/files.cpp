// The file search that every file of the program goes through, text-mode
// reading, and the allocation that ends the program when memory runs out.
#include "base/base.h"
#include "base/basemsg.h"
#include "base/buildinfo.h"
#include "term/console.h"
#include "term/sys.h"
#include "term/term.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char version[] = VARKU_VERSION;
const char installlibdir[] = VARKU_LIBDIR;
const char *libdir = installlibdir;

// Every program takes VARKU the same way: an empty value is a setting
// too, not a missing one; names are joined to it with a slash, so it
// stands for the root directory.
void uselibdir()
{
    const char *dir = std::getenv("VARKU");
    libdir = dir != nullptr ? dir : installlibdir;
}

std::string statedir()
{
    const char *xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/varku";
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
        return "";
    return std::string(home) + "/.local/state/varku";
}

bool isdefaultlog(const std::string &path)
{
    std::string dir = statedir();
    return !dir.empty() && path == dir + "/log";
}

// Anything else that opens (a device such as /dev/zero, a terminal) is no
// text: it could be read for ever with the keyboard raw, so the program
// ends with a message instead. The open neither waits for a device nor
// makes a terminal the controlling one.
static void refusedevice(int fd, const struct stat &st, const std::string &name)
{
    if (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))
        return;
    close(fd);
    putfmt(msgnotafile, caretform(name.c_str()).c_str());
    fatal();
}

// Opens name for reading unless it is a directory: fopen opens one, and
// the read then fails, where the search must go on instead. The open does
// not wait for a FIFO's writer: nobody writing it would hold the program
// there for ever, the keyboard raw and no key to end it. The reads wait,
// so such a FIFO reads as empty, and one that is being written gives its
// text. The mode is always "r" in this program.
static FILE *openfile(const std::string &name, const char *mode)
{
    int fd = openunblocked(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    refusedevice(fd, st, name);
    FILE *fp = fdopen(fd, mode);
    if (fp == nullptr)
        close(fd);
    return fp;
}

// Every "~" stands for HOME (or "." without it), not only a leading one.
// The names are built whole, whatever their length.
FILE *findfile(const char *name, const char *mode)
{
    const char *home = std::getenv("HOME");
    if (home == nullptr)
        home = ".";
    std::string expanded;
    for (const char *p = name; *p != '\0'; p++) {
        if (*p == '~')
            expanded += home;
        else
            expanded += *p;
    }
    if (FILE *fp = openfile(expanded, mode))
        return fp;
    return openfile(std::string(libdir) + "/" + expanded, mode);
}

// Written into as it is; the descriptor blocks as usual once open.
static bool writeinto(const std::string &path, const std::string &text)
{
    int fd = openunblocked(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    bool ok = writeall(fd, text.data(), text.size());
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    errno = err;
    return ok;
}

bool replacefile(const std::string &path, const std::string &text, unsigned mode)
{
    std::string target = path;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return writeinto(path, text);
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *real = realpath(path.c_str(), nullptr);
        if (real == nullptr)
            return false;
        target = real;
        std::free(real);
    }
    std::size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    std::string leaf = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string tmp = (dir == "/" ? "" : dir) + "/." + leaf + ".XXXXXX";
    // Past a file size limit a write fails instead of ending the program
    // with the temporary file left behind.
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &old);
    int fd = mkstemp(tmp.data());
    bool ok = fd >= 0;
    mode_t mask = umask(0);
    umask(mask);
    ok = ok && fchmod(fd, static_cast<mode_t>(mode) & ~mask) == 0 && writeall(fd, text.data(), text.size()) &&
         fsync(fd) == 0;
    int err = errno;
    if (fd >= 0 && close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok && fd >= 0)
        unlink(tmp.c_str());
    sigaction(SIGXFSZ, &old, nullptr);
    errno = err;
    return ok;
}

void *getmem(std::size_t size)
{
    void *p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        flushout();
        std::fputs(msgheapexhausted, stderr);
        fatal();
    }
    return p;
}

void textopen(textfile &tf, FILE *fp)
{
    tf.fp = fp;
    tf.pos = 0;
    tf.len = 0;
    tf.end = false;
}

// Refills the block; false when nothing is left. A Ctrl-Z ends the file
// for good: the systems that mark a text's end with one may leave any
// bytes after it.
static bool fill(textfile &tf)
{
    if (tf.end)
        return false;
    tf.len = std::fread(tf.block, 1, sizeof tf.block, tf.fp);
    tf.pos = 0;
    if (tf.len == 0) {
        tf.end = true;
        return false;
    }
    return true;
}

int readtext(textfile &tf, char *buf, int size)
{
    int n = 0;
    while (n < size - 1) {
        if (tf.pos == tf.len && !fill(tf))
            break;
        // Take the longest run of plain bytes in one go.
        const char *start = tf.block + tf.pos;
        std::size_t avail = tf.len - tf.pos;
        std::size_t want = static_cast<std::size_t>(size - 1 - n);
        if (avail > want)
            avail = want;
        // The bytes that end a run are rare: memchr finds the newline, and
        // only the bytes before it are searched for the other two. The lesson
        // book is scanned this way from its start for every lesson.
        std::size_t k = avail;
        for (char end : {'\n', '\r', '\x1a'})
            if (const void *hit = std::memchr(start, end, k))
                k = static_cast<std::size_t>(static_cast<const char *>(hit) - start);
        std::memcpy(buf + n, start, k);
        n += static_cast<int>(k);
        tf.pos += k;
        if (k == avail)
            continue;
        char c = start[k];
        tf.pos++;
        if (c == '\r')
            continue;
        if (c == '\x1a') {
            tf.end = true;
            tf.pos = tf.len;
            break;
        }
        buf[n++] = '\n';
        break;
    }
    buf[n] = '\0';
    return n > 0 ? 1 : 0;
}
