// The learner's place in the course, worked out from the practice log
// alone: which lessons were passed and mastered, which characters have
// been taught, and a Leitner schedule for every character. Nothing of it
// is stored; varku-next and varku-stats compute it afresh on every call.
//
// The schedule, per character (a cell of the stroke table):
//   - it starts at the first interval the day it is first typed whole, or
//     the day it is first missed;
//   - a line in which it is not typed whole (at any of its places) is a
//     failure and puts it back at the first interval;
//   - its interval grows one step only on its first success on a day on
//     which it is due; other successes change nothing;
//   - a character shown by Ctrl-] while its line was answered counts as
//     missed there: the keys were read, not recalled;
//   - typed whole but slowly (see slowrecall), it keeps its interval: on a day on
//     which it is due, the interval starts again from that day, one step
//     no higher; a slow character is put in a review after the due ones;
//   - it is due once its interval has passed since the day of its last
//     step. Days are local calendar days.
// Records whose key pair no longer types the recorded character (the table
// was rebuilt) are passed over.
#pragma once

#include "base/base.h"
#include "log/logread.h"
#include "table/table.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

constexpr int ncells = nkeys * nkeys;
constexpr std::array<std::int32_t, 7> intervals = {1, 2, 4, 8, 16, 32, 64};
// A recall time over this many milliseconds is slow (varku-next --slow).
constexpr std::int32_t defaultslowms = 3000;
// A character whose interval is 16 days or more is mastered.
constexpr int masteredlevel = 4;
// The lesson name varku is given for a review: the file of that name that
// varku-next writes in the state folder, where varku runs and looks first.
inline constexpr char reviewname[] = "review";

struct courselesson {
    std::string name;                  // as its book header gives it
    char hands[2];                     // the header's hand-order letters
    std::vector<std::string> lines;    // the book's bytes, in the table's encoding
    // The cells of each line in order, one for each two-byte character;
    // empty for a line with a character the table cannot type.
    std::vector<std::vector<std::int16_t>> linecells;
    std::vector<std::int16_t> cells;   // every cell the lesson holds, once
};

struct course {
    std::vector<courselesson> lessons;
    // Each cell's character as a Unicode code point, as the log names it.
    std::array<std::uint32_t, ncells> code{};
    std::string bookpath;
};

struct cellstate {
    std::int8_t level = -1;            // index into intervals; -1: never met
    std::int32_t stepday = 0;          // day of the last step
    std::int64_t lastmiss = 0;         // clock time of the last failure, 0: none
    bool slow = false;                 // its last occurrence was typed whole, slowly
    // Its last step was a hard success. At the longest interval a success
    // steps without a rise, as a slow one does: only this tells them apart.
    bool hardstep = false;
};

// What a character is to the learner on a day, for the pictures of the
// table: in the order a learner should care, a due character first.
enum class charstate : std::uint8_t { untaught, learning, mastered, due, slow };

// The passes of one lesson name, as the log records them.
struct lessonpasses {
    std::int32_t count = 0;            // every pass, also those ended by Ctrl-C
    std::int32_t firstcomplete = -1;   // day of the first pass not ended by Ctrl-C
    // The complete pass with the lowest error rate, and the last pass.
    std::int64_t bestkeys = 0, besterrors = 0;
    bool havebest = false;
    std::int64_t lastkeys = 0, lasterrors = 0;
    bool lastinterrupted = false;
};

struct learner {
    std::array<cellstate, ncells> cells{};
    std::map<std::string, lessonpasses> passes;   // by lesson name, unescaped
    std::string layoutname;            // of the first run in the log; empty: none
    std::int64_t damaged = 0;          // lines that are no record
    std::int64_t stale = 0;            // characters whose pair types another now
    // Set before the log is read: a recall time above it is slow, whatever
    // the learner's pace.
    std::int32_t slowms = defaultslowms;
    // The median recall time of the last 2,000 characters typed whole
    // without a hint, in milliseconds; -1 for a log without key times.
    std::int32_t medianrecall = -1;
};

// Slow: a recall time more than 2.5 times the learner's median (-1: none
// known yet) or more than fixedms.
bool slowrecall(std::int32_t recall, std::int32_t median, std::int32_t fixedms);

// A day number: days since 1970-01-01 of the local calendar date.
std::int32_t dayof(std::int64_t t);
// The day number as YYYYMMDD.
std::int32_t ymdof(std::int32_t day);

// The learner's day-by-day steps; the log reader calls these in log order.
void schedulemiss(learner &l, int cell, std::int32_t day, std::int64_t t);
void schedulewhole(learner &l, int cell, std::int32_t day);
void scheduleslow(learner &l, int cell, std::int32_t day);
void schedulepass(learner &l, const std::string &lesson, std::int32_t day, std::int64_t keys,
                  std::int64_t errors, bool interrupted);

bool isdue(const cellstate &c, std::int32_t today);

// Reads a log from fd into l; false with errno set when reading fails.
bool readprogress(int fd, const course &c, learner &l);
// The same, fed the records of a log that another reader reads (so that a
// log read from a pipe is read once for both): every record in the order
// of the log, from the reader that took it apart. endhistory ends it,
// adds the lines too long to be records to the damaged, and frees it.
struct historyreader;
historyreader *beginhistory(const course &c, learner &l);
void historyrecord(historyreader &r, logreader &log, const logrecord &rec);
void endhistory(historyreader *r, std::int64_t toolong);

// The stroke table and the book, found as varku finds them from the
// folder it runs in (dir, may be empty) and the library directory. False
// with a message in err when either cannot be opened or read; a table that
// varku would refuse ends the program with varku's own message.
bool readcourse(course &c, const std::string &dir, std::string &err);

// What the log says of the course on a day.
struct progress {
    std::size_t lessons = 0, mastered = 0;
    std::size_t taught = 0, learning = 0, masteredchars = 0, due = 0;
    // The first lesson not mastered; lessons.size() when all are.
    std::size_t next = 0;
    std::vector<bool> taughtcell;      // ncells entries
    std::vector<std::int16_t> duecells;  // most urgent first
    // Taught, not due, and typed whole but slowly the last time; in the
    // cell order.
    std::vector<std::int16_t> slowcells;
    std::size_t slow = 0;
    std::vector<charstate> state;      // ncells entries
};

// The state of a cell on the day progress was assessed for. A due
// character is due even when it was slow; a slow one is neither learning
// nor mastered in the picture, though it is counted as one of them.
charstate stateof(const progress &p, int cell);

// Mastery: a pass not ended by Ctrl-C, with keys > 0 and
// errors * 1000 <= keys * tenths (tenths of a percent).
bool mastered(const lessonpasses &p, std::int32_t tenths);
progress assess(const course &c, const learner &l, std::int32_t today, std::int32_t tenths);

// Characters taught by the end of each day on which one was taught: the
// day number and the count so far.
std::vector<std::pair<std::int32_t, std::size_t>> taughtbyday(const course &c, const learner &l);

// The folder varku-next keeps the learner's files in is statedir()
// (base/base.h).
// The log named (may be null), else VARKULOG, else the state folder's log.
std::string logpath(const char *named);
// Creates the state folder (and the ones above it) with mode 0700; false
// with errno set on failure, EPERM when distrust refuses what is there.
bool makestatedir(const std::string &dir);
// Why the state folder may not be used: it, or the link that stands for
// it, is another user's, or others can write in it, or it is no folder.
// Empty when it may, or does not exist yet. A table, lesson or log in a
// refused folder is never read.
std::string distrust(const std::string &dir);
