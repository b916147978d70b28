// varku-stats' reports of a log read by readlog (log/logread.h).
#pragma once

#include "log/logread.h"

#include <cstddef>
#include <string>

// The reports, in UTF-8.
std::string daytable(const logstats &st);
std::string weakest(const logstats &st, std::size_t count);
std::string svgchart(const logstats &st);
// The UTF-8 text in codeset (an iconv name; ASCII stays as it is).
std::string tocharset(const std::string &utf8, const char *codeset);
