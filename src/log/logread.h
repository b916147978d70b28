// The practice log's record format, shared by the writer in varku
// (log/practicelog.cpp) and by the programs that read logs back, and the
// reader: record by record, each line record decoded into its characters.
// What the readers make of the records (varku-stats' sums, varku-next's
// schedule) is theirs.
//
// A log is UTF-8 text, one tab-separated record per line. Fields that hold
// what was typed or read escape every byte that is not printable text as
// \xHH (backslash, tab and newline included), so a record is always one
// line of valid UTF-8 and unescapes to the exact bytes. Records:
//
//   varku-log 2 LAYOUTNAME                  first line of a new log
//   R TIME RUN LAYOUTNAME LAYOUT VERSION    a run of varku starts
//   L TIME RUN LESSON TEXT PAIRS KEYS ERRORS SECONDS MILLIS WHOLE HINTED TIMES
//   P TIME RUN LESSON PASS REPEAT KEYS ERRORS SECONDS INTERRUPTED
//
// TIME is the calendar clock in seconds since 1970; RUN names the run of
// varku (its start time and process id), so that runs appending at once
// can be told apart. LAYOUT is the 40 characters of the build's key
// positions. TEXT is the model line as characters: one character for each
// stroke pair of PAIRS whose two bytes are keys, the bytes themselves for
// every other pair. WHOLE holds 1 or 0 for every pair of PAIRS: typed as a
// whole character or not; HINTED the same: its character shown by Ctrl-]
// while the line was answered. TIMES is the time of every byte of KEYS, in
// milliseconds from the moment the model line was shown, separated by
// commas and never decreasing (empty for no keys).
//
// Version 1 logs have no HINTED and no TIMES, and a log begun by version 1
// gets version 2 records appended: a line record of either shape is read
// under either header.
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
inline constexpr int logversion = 2;           // the one varku writes
// The versions a reader takes: 2 adds HINTED and TIMES.
inline constexpr int oldestlogversion = 1, newestlogversion = logversion;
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

// ---- Opening a log to read ----

// Opens the log at path for reading. The open does not wait for a FIFO's
// writer, so a FIFO nobody writes reads as an empty log and a slow writer
// is still waited for. What is neither a regular file nor a FIFO (a
// device such as /dev/zero, a terminal) would be read for ever: it is
// closed again and refused, with notafile set. A directory is opened, and
// reading it fails. flags are added to the open's (O_NOFOLLOW). -1 with
// errno set when the open fails.
int openlog(const char *path, int flags, bool &notafile);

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
    std::string_view hinted;                           // as long as whole, unchecked; empty untimed
    bool timed;                                        // the record has HINTED and TIMES
    // TIMES: as many as KEYS has bytes, never decreasing, 0..2^31 - 1.
    std::size_t ntimes;
    std::array<std::int32_t, maxlinekeys> times;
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

// ---- The records of a log, with the runs that wrote them ----
//
// Every line and pass record names its run, and its PAIRS are keys of
// that run's layout. A log can name a new run on every other line, and
// every line a run never started, so the reader keeps an index of the runs
// (runindex.cpp); its layout is private to it.

// Key positions of a layout's characters, -1 for a character that is no key.
using layoutpos = std::array<std::int8_t, 256>;

struct runindex;

struct logreader {
    explicit logreader(int fd);
    ~logreader();
    logreader(const logreader &) = delete;
    logreader &operator=(const logreader &) = delete;

    loglines lines;
    runindex *runs;
};

// The next line of the log taken apart into rec (damaged included); a run
// record is in the index by then. False at the end of the log or when a
// read fails (lines.error()).
bool nextrecord(logreader &r, logrecord &rec);
// The key positions of the run named, null for a run no record started.
const layoutpos *runlayout(logreader &r, std::string_view run);
// The hash the reader files the run named under: keyed afresh for every
// reader, so that no log can be written whose ids share one.
std::uint64_t runhash(const logreader &r, std::string_view run);

// ---- A line record decoded into its characters ----

// One character of the model line: a pair of PAIRS whose two bytes are
// keys of the run's layout.
struct linechar {
    std::uint32_t code;                // the Unicode code point TEXT gives it
    std::int8_t first, second;         // key positions 0..39
    bool whole, hinted;
    // The time from the key before its first stroke (from the model line
    // shown, for the first key) to its second stroke; -1 when not whole or
    // the record has no times.
    std::int32_t recall;
};

// A model line holds at most this many characters (a lesson line is far
// shorter); a record of more is damaged.
inline constexpr std::size_t maxlinechars = 256;

struct decodedline {
    std::size_t n = 0;
    std::array<linechar, maxlinechars> chars;
    std::string_view keys;             // the answer's bytes (KEYS unescaped)
    std::string scratch[3];            // unescaped fields, reused
};

// The characters of a line record in the layout of its run (null: a run
// never started, so that no pair names keys). False, with out.n 0, for a
// record whose fields tell different lines: TEXT not the characters of
// PAIRS, WHOLE or HINTED not one 0 or 1 for each pair, KEYS over 126 bytes
// or a broken escape. Such a record is damaged.
bool decodeline(const linerecord &rec, const layoutpos *layout, decodedline &out);
