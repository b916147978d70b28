// An interrupted varku-mkbook leaves no hidden temporary file beside the
// book, and the old book as it was; the signal still ends it, as the
// signal does. A signal it was started with ignored stays ignored.
#include "data/datafixture.h"
#include "data/mkbookrun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using signaltest = tablestate;

// Runs varku-mkbook -f -o book on the table in the current directory,
// with sig raised at its first fsync, and ignored from the start when
// ignored is set; the wait status.
static int interrupted(int sig, bool ignored)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("LD_PRELOAD", FSYNCSIGNAL_LIB, 1);
        setenv("VARKU_FSYNC_SIGNAL", std::to_string(sig).c_str(), 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        std::signal(sig, ignored ? SIG_IGN : SIG_DFL);
        execl(VARKU_MKBOOK_BIN, "varku-mkbook", "-f", "-o", "book", "zekin.tbl", static_cast<char *>(nullptr));
        _exit(127);
    }
    int st = -1;
    waitpid(pid, &st, 0);
    return st;
}

TEST_F(signaltest, aninterruptedbookleavesnotemporaryfile)
{
#ifdef VARKU_SANITIZED
    GTEST_SKIP() << "no library may be preloaded before the sanitizers' runtime";
#endif
    writefile("zekin.tbl", tabletext());
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        writefile("book", "mine\n");
        std::set<std::string> before = names();
        int st = interrupted(sig, false);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << strsignal(sig) << ": status " << st;
        EXPECT_EQ(names(), before) << strsignal(sig);
        EXPECT_TRUE(slurp("book") == "mine\n") << strsignal(sig);
    }
    int st = interrupted(SIGINT, true);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "an ignored SIGINT: status " << st;
    EXPECT_EQ(slurp("book").rfind("# varku lesson book", 0), 0u) << "the book is made";
}
