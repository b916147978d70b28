// The pieces the fuzz targets share (common.h): the scratch directory
// they write their files into and a stroke table filled in code, so that
// no target depends on a file outside the run.
#include "common.h"
#include "base/base.h"
#include "table/table.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The scratch directory goes with what it holds when the fuzzer ends,
// as it does at the end of its time or runs; after a crash the input is
// kept as an artifact elsewhere, and the directory's files say nothing.
static std::string made;

static void removescratch()
{
    if (made.empty() || chdir("/") != 0)
        return;
    std::error_code ec;
    std::filesystem::remove_all(made, ec);
}

const std::string &scratchdir()
{
    static std::string dir = [] {
        char tmpl[] = "/tmp/varkufuzz.XXXXXX";
        const char *d = mkdtemp(tmpl);
        std::string s = d != nullptr ? d : "/tmp";
        if (chdir(s.c_str()) != 0)
            std::abort();
        if (d != nullptr) {
            made = s;
            std::atexit(removescratch);
        }
        return s;
    }();
    libdir = dir.c_str();
    return dir;
}

void writefile(const std::string &name, const std::uint8_t *data, std::size_t size)
{
    std::FILE *fp = std::fopen(name.c_str(), "wb");
    if (fp == nullptr)
        std::abort();
    if (size > 0)
        std::fwrite(data, 1, size, fp);
    std::fclose(fp);
}

void filltable()
{
    initkeypos();
    int n = 0;
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++, n++) {
            // Lead bytes 0x88..0x9F, trail bytes 0x40..0x7E and 0x80..0xFC.
            int lead = 0x88 + n / 150, trail = 0x40 + n % 150;
            if (trail >= 0x7F)
                trail++;
            stroketab[a][b][0] = showtab[a][b][0] = static_cast<unsigned char>(lead);
            stroketab[a][b][1] = showtab[a][b][1] = static_cast<unsigned char>(trail);
        }
}
