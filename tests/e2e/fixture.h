// What the end-to-end tests of the trainer share: a stroke table whose
// every cell is a kanji of its own, the keys that type a cell, and the
// stopped clock of libfaketime where it can be had.
#pragma once

#include "support/keys.h"
#include "support/scratch.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>

namespace e2e {

// Where the build found libfaketime (empty: not there), and where it looked.
#ifndef VARKU_FAKETIME
#define VARKU_FAKETIME ""
#define VARKU_FAKETIME_WHERE "the build of these tests"
#endif
inline const char *const faketimelib = VARKU_FAKETIME;
inline const char qwerty[] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
inline const std::string prompt = "Press [return] key.";

// The kanji of stroke table cell [first][second]: every cell its own
// level-1 kanji, in the order the file lists them.
inline std::string kanji(int first, int second)
{
    int seq = second * 40 + first;
    int t = seq % 188;
    return {static_cast<char>(0x89 + seq / 188), static_cast<char>(t < 63 ? 0x40 + t : 0x80 + t - 63)};
}

// zekin.tbl with those kanji.
inline std::string tabletext(const std::string &title)
{
    std::string table = title + "\n";
    for (int second = 0; second < 40; second++) {
        for (int first = 0; first < 40; first++)
            table += kanji(first, second);
        table += "\n";
    }
    return table;
}

// A scratch directory for a run of the trainer: the stroke table and an
// empty library directory lib/ of its own.
struct trainerdir : scratch {
    explicit trainerdir(const std::string &what)
        : scratch(what)
    {
        std::filesystem::create_directory(path / "lib");
        write("zekin.tbl", tabletext("stroke table"));
    }
};

// A preloaded library cannot come before the sanitizer's runtime, so
// sanitized builds go without the stopped clock.
inline bool havefaketime()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#endif
#endif
    struct stat st;
    return faketimelib[0] != '\0' && stat(faketimelib, &st) == 0;
}

// Why havefaketime() said no, for the message of a test that skips.
inline std::string nofaketime()
{
    struct stat st;
    if (faketimelib[0] == '\0')
        return "libfaketime was not found in " VARKU_FAKETIME_WHERE " when the build was configured";
    if (stat(faketimelib, &st) != 0)
        return std::string("libfaketime is no longer installed (") + faketimelib + ")";
    return "a sanitized build cannot preload libfaketime";
}

// A terminal whose every string is a readable token, so that an expected
// screen reads <17,0><dl><dl><21,0> (row and column counted from 0) rather
// than escape bytes. It has no scroll region, as the ANSI defaults have
// none. Compiled once for the test program, into a directory of its own
// that goes at exit.
inline const char tokenentry[] =
    "varku-tokens|readable tokens,\n"
    "\tlines#24, cols#80, clear=<cl>, sgr0=<n>, XG=<g>, XY=<y>, XB=<b>, XP=<p>, XS=<c>,\n"
    "\tdl1=<dl>, cup=<%p1%d\\,%p2%d>,\n";

inline const std::string &tokenterminfo()
{
    static const scratch made("varku-e2e-terminfo");
    static const std::string dir = [] {
        std::string d = made.str();
        made.write("tokens.src", tokenentry);
        std::string cmd = "tic -x -o '" + d + "' '" + d + "/tokens.src' 2>/dev/null";
        if (d.empty() || std::system(cmd.c_str()) != 0)
            return std::string();
        return d;
    }();
    return dir;
}

// The environment entries that select the token terminal.
inline void tokenterminal(std::map<std::string, std::string> &env)
{
    env["TERM"] = "varku-tokens";
    env["TERMINFO"] = tokenterminfo();
}

// The absolute form stops the clock: every answer takes 0 seconds and
// every run reads the same second.
inline void freeze(std::map<std::string, std::string> &env)
{
    env["LD_PRELOAD"] = faketimelib;
    env["FAKETIME"] = "2000-01-01 00:00:00";
    env["FAKETIME_DISABLE_SHM"] = "1";
    env["TZ"] = "UTC0";
}

}  // namespace e2e
