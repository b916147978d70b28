// Where the learner's files live: the practice log that varku-next and
// varku-stats read by default, and the review lesson varku-next writes.
#include "progress/progress.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>

std::string statedir()
{
    // A relative XDG_STATE_HOME is no setting: it would mean another
    // folder in every directory the programs are called from.
    const char *xdg = std::getenv("XDG_STATE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return std::string(xdg) + "/varku";
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return "";
    return std::string(home) + "/.local/state/varku";
}

std::string logpath(const char *named)
{
    if (named != nullptr)
        return named;
    const char *env = std::getenv("VARKULOG");
    if (env != nullptr && env[0] != '\0')
        return env;
    std::string dir = statedir();
    return dir.empty() ? dir : dir + "/log";
}

// Every missing folder on the way is made private too: the state under
// it is nobody else's business.
bool makestatedir(const std::string &dir)
{
    if (dir.empty()) {
        errno = ENOENT;
        return false;
    }
    for (std::size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}
