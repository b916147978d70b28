// varku-stats: a log summed up (sums.cpp) and the reports of the sums.
#pragma once

#include "log/logread.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// What varku-stats is asked for.
struct statsquery {
    std::int32_t fromday = 0;          // YYYYMMDD, 0: no limit
    std::int32_t today = 0;
    std::string lesson;                // empty: every lesson
    bool lastrun = false;
};

struct daystat {
    std::int64_t passes = 0, lines = 0, keys = 0, errors = 0, millis = 0;
};

// Recall times are counted in tenths of a second up to a minute.
inline constexpr std::size_t recallbuckets = 600;

struct charstat {
    std::uint32_t code;                // the character, a Unicode code point
    std::int16_t first, second;        // key positions 0..39
    std::int64_t drilled, whole;
    // Times it was typed whole with a recall time and no hint, and their
    // median in tenths of a second (recallbuckets - 1: a minute or more),
    // -1 for none.
    std::int64_t timed;
    std::int32_t recalltenths;
};

struct logstats {
    std::map<std::int32_t, daystat> days;   // by YYYYMMDD, local time
    std::vector<charstat> chars;
    std::int64_t records = 0;
    std::int64_t damaged = 0;          // damaged or foreign lines passed over
    std::string layout;                // keys named as the log's first layout
    std::string layoutname;
};

// Another reader of the same records, given every one of them (damaged
// ones too) in the order of the log, whatever the query.
struct recordhook {
    void (*take)(void *with, logreader &log, const logrecord &rec);
    void *with;
};

// Reads a log from fd; false with errno set when reading fails.
bool readlog(int fd, const statsquery &q, logstats &st, const recordhook *also = nullptr);

// A date YYYY-MM-DD as the day number YYYYMMDD that logstats uses.
bool parseday(const char *s, std::int32_t &day);

// The reports, in UTF-8.
std::string daytable(const logstats &st);
std::string weakest(const logstats &st, std::size_t count);
// The characters of the longest median recall time, of those drilled at
// least slowestleast times and typed whole with a time at least once.
inline constexpr std::int64_t slowestleast = 3;
std::string slowest(const logstats &st, std::size_t count);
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
