// Fixtures for the tests that read files: a scratch directory that the
// test works in, files written into it, and stroke tables built in code.
#pragma once

#include "support/scratch.h"
#include "support/text.h"
#include "base/base.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>

// A scratch directory made the current one for the life of the object.
struct scratchdir : scratch {
    std::filesystem::path oldcwd = std::filesystem::current_path();
    scratchdir() : scratch("varku")
    {
        if (!path.empty())
            std::filesystem::current_path(path);
    }
    ~scratchdir() { std::filesystem::current_path(oldcwd); }
};

// A scratch directory with an empty library directory "lib" in it, which
// libdir names for the test.
class withlibrary : public ::testing::Test {
protected:
    scratchdir dir;
    const char *oldlibdir = libdir;
    std::string lib;
    void SetUp() override
    {
        std::filesystem::create_directory("lib");
        lib = (dir.path / "lib").string();
        libdir = lib.c_str();
    }
    void TearDown() override { libdir = oldlibdir; }
};

// Sets or unsets an environment variable for one scope.
struct envvar {
    std::string name;
    std::optional<std::string> old;
    envvar(const char *n, const char *value) : name(n)
    {
        if (const char *v = std::getenv(n))
            old = v;
        if (value != nullptr)
            setenv(n, value, 1);
        else
            unsetenv(n);
    }
    ~envvar()
    {
        if (old)
            setenv(name.c_str(), old->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    envvar(const envvar &) = delete;
    envvar &operator=(const envvar &) = delete;
};

// Cell [j][k] of the test tables, unique for every pair of keys. In the
// Shift_JIS table the second byte lies in the ASCII range, as it may.
inline std::string sjiscell(int j, int k)
{
    return {static_cast<char>(0x81 + j), static_cast<char>(0x40 + k)};
}
// JIS X 0208 rows 0x30..0x57 (kanji, all assigned for these cells).
inline std::string euccell(int j, int k)
{
    return {static_cast<char>(0xB0 + j), static_cast<char>(0xA1 + k)};
}

// Data line k: the 40 cells whose second stroke is key k.
inline std::string tablerow(int k, std::string (*cell)(int, int) = sjiscell)
{
    std::string row;
    for (int j = 0; j < 40; j++)
        row += cell(j, k);
    return row;
}

// A whole table: a first line, then the 40 data lines.
inline std::string tabletext(std::string (*cell)(int, int) = sjiscell)
{
    std::string text = "# zekin stroke table\n";
    for (int k = 0; k < 40; k++)
        text += tablerow(k, cell) + "\n";
    return text;
}

// The three lines of the table's bad-line message, naming line lineno.
inline std::string badline(int lineno)
{
    return sjis("\"zekin.tbl\", " + std::to_string(lineno) +
                "行目が漢字以外の文字を含んでいるようです. .\n"
                "Zekin表の漢字コードを再確認して下さい.\n"
                "Varkuは, EUC, ShiftJIS(MS漢字)どちらかを用います. \n");
}
