// What the chart tests share: a stroke table filled in code with the
// cells the help text talks about, and readable expected screens written
// in UTF-8 and turned into the Shift_JIS the program writes.
#pragma once

#include "support/fakeconsole.h"
#include "table/table.h"

#include <cstring>
#include "table/tablefile.h"
#include <string>

// Every cell ＊, except ー し た が at [25..29][21] and グ at [39][31],
// the cells of the help's example.
inline void filltable()
{
    initkeypos();
    tokenterm();
    std::string star = sjis("＊");
    for (auto &row : showtab)
        for (auto &cell : row)
            std::memcpy(cell, star.data(), 2);
    const struct {
        int first, second;
        const char *text;
    } cells[] = {{25, 21, "ー"}, {26, 21, "し"}, {27, 21, "た"}, {29, 21, "が"}, {39, 31, "グ"}};
    for (const auto &c : cells)
        std::memcpy(showtab[c.first][c.second], sjis(c.text).data(), 2);
}

// The chart's part of a showchart output: up to the title box.
inline std::string chartpart(const std::string &out)
{
    return out.substr(0, out.find("<0,56>"));
}
