// varku started on the chosen lesson: the build beside this program, on
// the same terminal, recording into the log, in the state folder.
#include "next/next.h"
#include "next/nextmsg.h"

#include "term/sys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

std::string varkupath(const std::string &layoutname, std::string &looked)
{
    // A log of no run yet, or of a layout this build does not know, is
    // drilled on the first layout.
    const keylayoutrow *row = findlayout(layoutname);
    looked = row != nullptr ? row->program : keylayouts[0].program;
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) == self.size())
        return "";
    self.resize(static_cast<std::size_t>(n));
    looked = self.substr(0, self.rfind('/') + 1) + looked;
    if (access(looked.c_str(), X_OK) != 0)
        return "";
    return looked;
}

// The signals varku-next handles while varku runs, and how they were
// before, which varku gets back: a signal ignored by whoever started
// varku-next (nohup, a shell without job control) stays ignored in varku.
static const int watched[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
constexpr std::size_t nwatched = sizeof watched / sizeof watched[0];
static struct sigaction before[nwatched];

[[noreturn]] static void child(const std::string &program, const runoptions &o,
                               const std::string &lesson)
{
    for (std::size_t i = 0; i < nwatched; i++)
        sigaction(watched[i], &before[i], nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    std::vector<const char *> argv = {program.c_str()};
    if (o.blankecho)
        argv.push_back("-c");
    if (o.blankends)
        argv.push_back("-s");
    // A name that looks like an option is still the name after "-1".
    if (lesson[0] == '-')
        argv.push_back("-1");
    argv.push_back(lesson.c_str());
    argv.push_back(nullptr);
    if (chdir(o.dir.c_str()) != 0 || setenv("VARKULOG", o.log.c_str(), 1) != 0) {
        std::fprintf(stderr, "%s%s%s: %s\n", msgprefix, msgprepare, o.dir.c_str(), std::strerror(errno));
        _exit(127);
    }
    execv(program.c_str(), const_cast<char *const *>(argv.data()));
    std::fprintf(stderr, "%s%s%s: %s\n", msgprefix, msgrun, program.c_str(), std::strerror(errno));
    _exit(127);
}

static volatile sig_atomic_t running, endasked;

// A stopped varku acts on a request to end only once it goes on.
static void passon(int sig)
{
    endasked = sig;
    if (running > 0) {
        kill(static_cast<pid_t>(running), sig);
        kill(static_cast<pid_t>(running), SIGCONT);
    }
}

// varku stops itself, giving the terminal back first, and varku-next
// follows it (see waitfor). A stop that varku sent to the group, or that
// the keyboard sent to the whole job, has reached varku already; only one
// sent to varku-next alone is passed on.
static void passonstop(int, siginfo_t *info, void *)
{
    pid_t pid = static_cast<pid_t>(running);
    if (pid > 0 && info->si_code != SI_KERNEL && info->si_pid != pid)
        kill(pid, SIGTSTP);
}

// The job stops as varku did, by the same signal, so that the shell says
// so and takes the terminal back. In an orphaned group the stop is
// dropped, as the kernel drops it for varku, and both go on.
static void stoplike(int sig)
{
    if (sig != SIGTSTP && sig != SIGTTIN && sig != SIGTTOU)
        sig = SIGSTOP;
    struct sigaction dfl {}, old {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    if (sig != SIGSTOP)
        sigaction(sig, &dfl, &old);
    raise(sig);
    if (sig != SIGSTOP)
        sigaction(sig, &old, nullptr);
}

// Waits for varku's end. A stop of varku is no end: varku-next stops with
// it and, once continued, continues varku, which draws its screen again.
static int waitfor(pid_t pid)
{
    for (;;) {
        int ws;
        pid_t w = waitpid(pid, &ws, WUNTRACED);
        if (w < 0 && errno == EINTR)
            continue;
        if (w != pid)
            return -1;
        if (WIFSTOPPED(ws)) {
            stoplike(WSTOPSIG(ws));
            kill(pid, SIGCONT);
            continue;
        }
        return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
    }
}

// Ctrl-C is a key for varku, which reads the terminal raw, so the keyboard's
// signals are left to it. A request to end from elsewhere is passed on, so
// that varku ends with its terminal given back instead of running on
// without its caller; so is a request to stop.
int runvarku(const std::string &program, const runoptions &o, const std::string &lesson)
{
    std::fflush(stdout);
    struct sigaction ignore {}, forward {}, forwardstop {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    forward.sa_handler = passon;
    sigemptyset(&forward.sa_mask);
    forwardstop.sa_sigaction = passonstop;
    forwardstop.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&forwardstop.sa_mask);
    // Held back until the parent knows whom to pass them to.
    sigset_t held, mask;
    sigemptyset(&held);
    for (std::size_t i = 0; i < nwatched; i++) {
        sigaction(watched[i], nullptr, &before[i]);
        if (before[i].sa_handler == SIG_IGN)
            continue;
        const int sig = watched[i];
        if (sig == SIGINT || sig == SIGQUIT) {
            sigaction(sig, &ignore, nullptr);
            continue;
        }
        sigaction(sig, sig == SIGTSTP ? &forwardstop : &forward, nullptr);
        sigaddset(&held, sig);
    }
    sigprocmask(SIG_BLOCK, &held, &mask);
    // Left ignored by whoever started us, SIGCHLD would have the kernel
    // reap varku, and its status would be lost.
    struct sigaction dflchild {}, oldchild {};
    dflchild.sa_handler = SIG_DFL;
    sigemptyset(&dflchild.sa_mask);
    sigaction(SIGCHLD, &dflchild, &oldchild);
    pid_t pid = fork();
    if (pid == 0)
        child(program, o, lesson);
    running = pid;
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    int status = -1, err = errno;
    if (pid > 0) {
        status = waitfor(pid);
        err = errno;
    }
    running = 0;
    for (std::size_t i = 0; i < nwatched; i++)
        sigaction(watched[i], &before[i], nullptr);
    sigaction(SIGCHLD, &oldchild, nullptr);
    errno = err;
    return status;
}

int endrequest()
{
    return endasked;
}

// A terminal or a pipe is opened once more for a description of our own,
// whose O_NONBLOCK no other program that shares the terminal sees. A file
// never holds a writer, and is written as it is: a new description of it
// would not share its offset.
static bool writenow(const std::string &text)
{
    struct stat st;
    if (fstat(1, &st) != 0)
        return false;
    if (S_ISSOCK(st.st_mode)) {
        ssize_t w = send(1, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (w == static_cast<ssize_t>(text.size()))
            return true;
        if (w >= 0)
            errno = EAGAIN;
        return false;
    }
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
        return writeall(1, text.data(), text.size());
    int fd = open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<std::size_t>(w);
    }
    int err = errno;
    close(fd);
    errno = err;
    return done == text.size();
}

bool writeout(const std::string &text, bool nowait)
{
    if (wasclosed(1)) {
        errno = EBADF;
        return false;
    }
    if (std::fflush(stdout) != 0)
        return false;
    return nowait ? writenow(text) : writeall(1, text.data(), text.size());
}
