// What the benchmarks share: the bundled stroke table loaded as varku
// loads it, and lines of kanji taken from that table, so that every line
// they hand to tostroke or readbook is typable.
#pragma once

#include "base/base.h"
#include "table/table.h"

#include <benchmark/benchmark.h>
#include <string>
#include <sys/stat.h>

// The bundled course: the stroke table and the lesson book.
inline const char *datadir()
{
    return VARKU_SOURCE_DIR "/data";
}

// Loads data/zekin.tbl through the program's own search; false when the
// table is not there (the benchmark then reports that and skips).
inline bool usetable()
{
    static int loaded = -1;
    if (loaded < 0) {
        struct stat st;
        libdir = datadir();
        initkeypos();
        loaded = stat((std::string(datadir()) + "/zekin.tbl").c_str(), &st) == 0;
        if (loaded)
            loadtable();
    }
    return loaded == 1;
}

// The same for a benchmark, which is skipped without the table.
inline bool usetable(benchmark::State &state)
{
    if (usetable())
        return true;
    state.SkipWithError("data/zekin.tbl is missing");
    return false;
}

// n characters of the stroke table, in the table's encoding, walking the
// cells in a stride that visits both hands and all rows as a real lesson
// line does. seed picks a different walk.
inline std::string kanjiline(int n, int seed = 0)
{
    std::string line;
    for (int i = 0; i < n; i++) {
        int cell = (seed * 97 + i * 631) % (nkeys * nkeys);
        const unsigned char *c = stroketab[cell / nkeys][cell % nkeys];
        line += static_cast<char>(c[0]);
        line += static_cast<char>(c[1]);
    }
    return line;
}
