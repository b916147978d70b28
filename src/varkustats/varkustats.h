// varku-stats' reports of a log read by readlog (log/logread.h).
#pragma once

#include "log/logread.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The reports, in UTF-8.
std::string daytable(const logstats &st);
std::string weakest(const logstats &st, std::size_t count);
// learned: the characters learned by the end of each day (YYYYMMDD), in
// order; empty draws no such line. states: for every cell of the table
// (first stroke's key position x 40 + second's) what its character is to
// the learner: 0 not taught, 1 learning, 2 mastered, 3 due, 4 slow; without
// all 1,600 the table is not drawn.
std::string svgchart(const logstats &st,
                     const std::vector<std::pair<std::int32_t, std::size_t>> &learned = {},
                     const std::vector<std::uint8_t> &states = {});
// The UTF-8 text in codeset (an iconv name; ASCII stays as it is).
std::string tocharset(const std::string &utf8, const char *codeset);
