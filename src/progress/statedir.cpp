// Where the learner's files live: the practice log that varku-next and
// varku-stats read by default, and the review lesson varku-next writes.
#include "progress/progress.h"
#include "progress/progressmsg.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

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
    // Made by someone else between a look and the mkdir.
    if (!distrust(dir).empty()) {
        errno = EPERM;
        return false;
    }
    return true;
}

static std::string said(const char *format, const std::string &dir, unsigned long n = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, n);
    return msgrefused + dir + buf;
}

// Whoever else can write in the folder, or replace a link that stands for
// it, can plant a log that is a link to any of our files, or a table or
// lesson of their making; so both the link and the folder must be ours
// and closed to others.
std::string distrust(const std::string &dir)
{
    struct stat st;
    // Not there, nothing in it is read; a folder that cannot be looked at
    // cannot be read either, and says so when it is used.
    if (dir.empty() || lstat(dir.c_str(), &st) != 0)
        return "";
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != geteuid())
            return said(msglinknotyours, dir, st.st_uid);
        if (stat(dir.c_str(), &st) != 0)
            return "";
    }
    if (!S_ISDIR(st.st_mode))
        return said(msgnotfolder, dir);
    if (st.st_uid != geteuid())
        return said(msgnotyours, dir, st.st_uid);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return said(msgopentoothers, dir, st.st_mode & 07777);
    return "";
}
