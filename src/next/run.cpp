// varku started on the chosen lesson: the build beside this program, on
// the same terminal, recording into the log, in the state folder.
#include "next/next.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

std::string varkupath(const std::string &layoutname)
{
    std::string self(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", self.data(), self.size());
    if (n <= 0 || static_cast<std::size_t>(n) == self.size())
        return "";
    self.resize(static_cast<std::size_t>(n));
    std::string dir = self.substr(0, self.rfind('/') + 1);
    std::string path = dir + (layoutname == "dvorak" ? "varku-dvorak" : "varku");
    if (access(path.c_str(), X_OK) != 0)
        return "";
    return path;
}

[[noreturn]] static void child(const std::string &program, const runoptions &o,
                               const std::string &lesson)
{
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP})
        std::signal(sig, SIG_DFL);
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
        std::fprintf(stderr, "varku-next: cannot prepare %s: %s\n", o.dir.c_str(), std::strerror(errno));
        _exit(127);
    }
    execv(program.c_str(), const_cast<char *const *>(argv.data()));
    std::fprintf(stderr, "varku-next: cannot run %s: %s\n", program.c_str(), std::strerror(errno));
    _exit(127);
}

static volatile sig_atomic_t running;

static void passon(int sig)
{
    if (running > 0)
        kill(static_cast<pid_t>(running), sig);
}

// Ctrl-C is a key for varku, which reads the terminal raw, so the keyboard's
// signals are left to it. A request to end from elsewhere is passed on, so
// that varku ends with its terminal given back instead of running on
// without its caller.
int runvarku(const std::string &program, const runoptions &o, const std::string &lesson)
{
    std::fflush(stdout);
    struct sigaction ignore {}, forward {}, oldint {}, oldquit {}, oldterm {}, oldhup {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    forward.sa_handler = passon;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGINT, &ignore, &oldint);
    sigaction(SIGQUIT, &ignore, &oldquit);
    sigaction(SIGTERM, &forward, &oldterm);
    sigaction(SIGHUP, &forward, &oldhup);
    // Held back until the parent knows whom to pass them to.
    sigset_t ending, before;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    sigprocmask(SIG_BLOCK, &ending, &before);
    pid_t pid = fork();
    if (pid == 0)
        child(program, o, lesson);
    running = pid;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    int status = -1, err = errno;
    if (pid > 0) {
        int ws;
        pid_t w;
        while ((w = waitpid(pid, &ws, 0)) < 0 && errno == EINTR) {
        }
        if (w == pid)
            status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        err = errno;
    }
    running = 0;
    sigaction(SIGINT, &oldint, nullptr);
    sigaction(SIGQUIT, &oldquit, nullptr);
    sigaction(SIGTERM, &oldterm, nullptr);
    sigaction(SIGHUP, &oldhup, nullptr);
    errno = err;
    return status;
}
