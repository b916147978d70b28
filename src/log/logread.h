// The practice log's record format, shared by the writer in varku
// (log/practicelog.cpp) and by the programs that read logs back, and the
// readers: record by record, and summed up as varku-stats reports it.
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

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

inline constexpr char logmagic[] = "varku-log";
inline constexpr int logversion = 2;
inline constexpr int layoutkeys = 40;
// The keys of an answer at most, and so of a line record's KEYS and ERRORS.
inline constexpr std::int64_t maxlinekeys = 126;

// Appends s escaped. With utf8 false only printable ASCII stands for
// itself, for messages on a terminal whose charset is unknown.
void logescape(std::string &out, std::string_view s, bool utf8 = true);
// Appends the bytes that an escaped field stands for; false for a field
// that no writer of the log produces (a broken escape, a control byte).
bool logunescape(std::string &out, std::string_view field);
// Length of the valid UTF-8 sequence of a printable character at s, or 0.
std::size_t utf8seq(const unsigned char *s, std::size_t n);
// The bytes of an escaped field: the field itself when it holds no escape
// (the common case, found quickly), else its unescaped bytes in scratch.
// False where logunescape is.
bool logfieldbytes(std::string_view field, std::string &scratch, std::string_view &bytes);

// ---- Reading a log record by record ----
//
// The lines of a log, read from a descriptor in large blocks. A line of
// more than a block is no record (no writer makes one) and is passed over,
// and counted. A last line without its newline, which a run that ended
// while writing leaves, is passed on like the others: only the record
// check can tell whether it is whole.
class loglines {
public:
    explicit loglines(int fd);
    // The next line, without its newline; it stays valid until the next
    // call. False at the end of the log, or when a read fails (error()).
    bool next(std::string_view &line);
    int error() const { return err; }            // errno of a failed read, else 0
    std::int64_t toolong() const { return longlines; }
    // The bytes read past the line last given, which may end in part of a
    // line; they stay where they are until the next call.
    std::string_view ahead() const { return {buf.data() + start, end - start}; }

private:
    int fd;
    std::vector<char> buf;
    std::size_t start = 0, end = 0;
    bool skipping = false;                       // inside a line longer than a block
    bool eof = false;
    int err = 0;
    std::int64_t longlines = 0;
};

// The records, their numbers read and their shape checked. Every
// string_view points into the line, which must outlive the record; the
// text fields (LESSON, TEXT, PAIRS, KEYS, LAYOUTNAME) are still escaped:
// logfieldbytes gives their bytes.
enum class logkind { damaged, header, run, line, pass };

struct headerrecord {
    std::int64_t version;
    std::string_view layoutname;
};

// TIME lies within the years 1970 to 9999 in every record.
struct runrecord {
    std::int64_t time;
    std::string_view run, layoutname, layout, version;   // layout: 40 distinct keys
};

struct linerecord {
    std::int64_t time;
    std::string_view run, lesson, text, pairs, keys;
    std::int64_t errors, seconds, millis;              // errors 0..126, millis 0..2^31 - 1
    std::string_view whole;                            // unchecked
};

struct passrecord {
    std::int64_t time;
    std::string_view run, lesson;
    std::int64_t pass, repeat, keys, errors, seconds;
    bool interrupted;
};

struct logrecord {
    logkind kind = logkind::damaged;
    headerrecord header{};
    runrecord run{};
    linerecord line{};
    passrecord pass{};
};

// Takes one line apart into rec; rec.kind says which record it is, or
// damaged for a line that is no record of this format (a header of
// another version too). Returns rec.kind.
logkind parserecord(std::string_view line, logrecord &rec);

// ---- The runs of a log ----
//
// Every line and pass record names its run, and its PAIRS are keys of
// that run's layout. A log can name a new run on every other line, and
// every line a run never started, so the runs are found through a hash
// index (runindex.cpp).

// Key positions of a layout's characters, -1 for a character that is no key.
using layoutpos = std::array<std::int8_t, 256>;

struct idhash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct runentry {
    std::uint64_t hash;                // of the id
    std::uint64_t at;                  // the id in runindex::ids
    std::uint32_t len;
    std::uint32_t layout;              // into runindex::layouts
};

struct runindex {
    std::string ids;                   // every id, one after another
    std::vector<runentry> runs;
    // The slots: a power of two, at most half used. A slot's tag is 16
    // bits of its run's hash, 0 for a free slot; its run, an index into
    // runs, is looked at only when the tag matches.
    std::vector<std::uint16_t> tags;
    std::vector<std::uint32_t> slotrun;
    // A log has few layouts, however many runs: the runs share them.
    std::unordered_map<std::string, std::uint32_t, idhash, std::equal_to<>> bylayout;
    std::vector<layoutpos> layouts;
    std::string_view lastlayout;       // a key of bylayout, met last
    std::uint32_t lastlayoutat = 0;
    std::string lastid;                // the run of the last lookup
    const layoutpos *last = nullptr;
    // The runs of the record in hand and of the next, hashed ahead
    // (lookahead); they point into the lines.
    std::string_view nowid, aheadid;
    std::uint64_t nowhash = 0, aheadhash = 0;
};

// A run record: its id now names layout (40 distinct keys, as the record
// check leaves it); an id met again names the layout of its latest run.
void addrun(runindex &ri, std::string_view id, std::string_view layout);
// The key positions of the run id, or null for a run no record started.
const layoutpos *runlayout(runindex &ri, std::string_view id);
// Called before each record with the bytes after it (loglines::ahead):
// the slot of the next record's run is asked of memory while this record
// is counted, and the id's hash kept for when that record comes. A log of
// a new run on every other line otherwise waits for memory on every line,
// and longer the more runs it names, as the slots outgrow the cache.
void lookahead(runindex &ri, std::string_view next);

// ---- Reading a log summed up, as varku-stats reports it ----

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
