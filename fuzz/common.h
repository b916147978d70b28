// What the fuzz targets share: a scratch directory to write files into,
// a stroke table filled in code, and the way back from a fatal exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A fresh directory for this process, made the current one; libdir too.
const std::string &scratchdir();
void writefile(const std::string &name, const std::uint8_t *data, std::size_t size);
// 1600 distinct Shift_JIS characters, one per cell.
void filltable();
// Runs f; a fatal exit is fine. Output is dropped.
template <typename F> void guarded(F f);

#include "support/fakeconsole.h"
template <typename F> void guarded(F f)
{
    fatalstatus(f);
    fakeoutput();
}
