// The practice log's record format, shared by the writer in varku
// (driver/practicelog.cpp) and by varku-stats, and the reader and reports
// of varku-stats.
//
// A log is UTF-8 text, one tab-separated record per line. Fields that hold
// what was typed or read escape every byte that is not printable text as
// \xHH (backslash, tab and newline included), so a record is always one
// line of valid UTF-8 and unescapes to the exact bytes. Records:
//
//   varku-log 1 LAYOUTNAME                  first line of a new log
//   R TIME RUN LAYOUTNAME LAYOUT VERSION    a run of varku starts
//   L TIME RUN LESSON TEXT PAIRS KEYS ERRORS SECONDS MILLIS WHOLE
//   P TIME RUN LESSON PASS REPEAT KEYS ERRORS SECONDS INTERRUPTED
//
// TIME is the calendar clock in seconds since 1970; RUN names the run of
// varku (its start time and process id), so that runs appending at once
// can be told apart. LAYOUT is the 40 characters of the build's key
// positions. TEXT is the model line as characters: one character for each
// stroke pair of PAIRS whose two bytes are keys, the bytes themselves for
// every other pair. WHOLE holds 1 or 0 for every pair of PAIRS: typed as a
// whole character or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

inline constexpr char logmagic[] = "varku-log";
inline constexpr int logversion = 1;
inline constexpr int layoutkeys = 40;

// Appends s escaped. With utf8 false only printable ASCII stands for
// itself, for messages on a terminal whose charset is unknown.
void logescape(std::string &out, std::string_view s, bool utf8 = true);
// Appends the bytes that an escaped field stands for; false for a field
// that no writer of the log produces (a broken escape, a control byte).
bool logunescape(std::string &out, std::string_view field);
// Length of the valid UTF-8 sequence of a printable character at s, or 0.
std::size_t utf8seq(const unsigned char *s, std::size_t n);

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

struct charstat {
    std::uint32_t code;                // the character, a Unicode code point
    std::int16_t first, second;        // key positions 0..39
    std::int64_t drilled, whole;
};

struct logstats {
    std::map<std::int32_t, daystat> days;   // by YYYYMMDD, local time
    std::vector<charstat> chars;
    std::int64_t records = 0;
    std::int64_t damaged = 0;          // damaged or foreign lines passed over
    std::string layout;                // keys named as the log's first layout
    std::string layoutname;
};

// Reads a log from fd; false with errno set when reading fails.
bool readlog(int fd, const statsquery &q, logstats &st);

// A date YYYY-MM-DD as the day number YYYYMMDD that logstats uses.
bool parseday(const char *s, std::int32_t &day);

// The reports, in UTF-8.
std::string daytable(const logstats &st);
std::string weakest(const logstats &st, std::size_t count);
// learned: the characters learned by the end of each day (YYYYMMDD), in
// order; empty draws no such line.
std::string svgchart(const logstats &st,
                     const std::vector<std::pair<std::int32_t, std::size_t>> &learned = {});
// The UTF-8 text in codeset (an iconv name; ASCII stays as it is).
std::string tocharset(const std::string &utf8, const char *codeset);
