// varku-mkbook run as a program from the tests, in the current directory.
#pragma once

#include "data/datafixture.h"

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The names in the current directory, to see that nothing is left over.
inline std::set<std::string> names()
{
    std::set<std::string> s;
    for (const auto &e : std::filesystem::directory_iterator("."))
        s.insert(e.path().filename().string());
    return s;
}

struct runresult {
    int status;
    std::string out, err;
};

// Runs the program with the arguments as given (the tests' names need no
// quoting), messages left in Shift_JIS. The arguments come after the
// redirections, so that one of their own takes the place of those. A file
// size limit, when given, holds for the program alone.
inline runresult mkbook(const std::string &args, const std::string &env = "", rlim_t sizelimit = 0)
{
    std::string cmd = "env LC_ALL=C " + env + " '" + VARKU_MKBOOK_BIN + "' >run.out 2>run.err " + args;
    int st = -1;
    if (sizelimit == 0) {
        st = std::system(cmd.c_str());
    } else if (pid_t pid = fork(); pid == 0) {
        // The shell's redirections open the files before the limit matters.
        rlimit lim{sizelimit, sizelimit};
        setrlimit(RLIMIT_FSIZE, &lim);
        execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    } else if (pid > 0) {
        waitpid(pid, &st, 0);
    }
    runresult r{WIFEXITED(st) ? WEXITSTATUS(st) : -1, slurp("run.out"), slurp("run.err")};
    std::filesystem::remove("run.out");
    std::filesystem::remove("run.err");
    return r;
}
