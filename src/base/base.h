// The services every layer above the terminal shares: the version, the
// library directory, the file search, allocation that cannot fail, reading
// text files, and the EUC-JP to Shift_JIS arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

extern const char version[];          // the project's, e.g. "3.99999"
extern const char installlibdir[];    // where the data is installed
extern const char *libdir;            // VARKU, else installlibdir

// Sets libdir from VARKU, as every program does at start.
void uselibdir();

// The folder the learner's files live in: $XDG_STATE_HOME/varku, else
// $HOME/.local/state/varku; empty when neither names an absolute path (a
// relative one would mean another folder in every directory a program is
// called from).
std::string statedir();
// Whether path is the practice log of that folder, which is opened without
// following a symbolic link: the folder could have been someone else's.
bool isdefaultlog(const std::string &path);

// The file search: "~" expanded, then the plain name, then the library
// directory. A directory is not a file.
FILE *findfile(const char *name, const char *mode);
// Replaces the file at path with text whole, or leaves it as it was: the
// text goes to a hidden temporary file in the same folder, is flushed to
// the disk and renamed over it; on failure the temporary file goes. A
// link is followed, so that the link stays; a device or a FIFO, which
// holds nothing to keep, is written in place. The new file gets mode less
// the umask. False with errno set.
bool replacefile(const std::string &path, const std::string &text, unsigned mode);
// Allocation that ends the program when memory is exhausted.
void *getmem(std::size_t size);

// Text-mode reading in large blocks: carriage returns are dropped and a
// Ctrl-Z ends the file. readtext cuts the same pieces fgets would: at
// most size - 1 bytes, up to and including a newline. The block is 16 KiB:
// the trainer reads its first lesson from the book's start, and every page
// of a larger block that a read fills stays in its memory for the run.
struct textfile {
    FILE *fp;
    std::size_t pos, len;
    bool end;
    char block[16384];
};
void textopen(textfile &tf, FILE *fp);
// 1 with a NUL-terminated piece in buf, 0 at the end of the file.
int readtext(textfile &tf, char *buf, int size);

// One JIS X 0208 character from EUC-JP to Shift_JIS by row and cell: two
// EUC rows share one Shift_JIS lead byte, the odd row taking the lower
// trail bytes (skipping 0x7F), the even row the upper ones. False, with
// out untouched, when b1 b2 is not an EUC-JP pair of that set.
bool euctosjis(unsigned char b1, unsigned char b2, unsigned char out[2]);

// ---- For the companion programs (companion.cpp) ----

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, so
// that day numbers subtract across month and year ends; and a day number
// back as YYYYMMDD.
std::int64_t civilday(std::int64_t y, std::int64_t m, std::int64_t d);
std::int64_t civilymd(std::int64_t day);
// A figure in tenths, truncated as varku's figures are: "12.3"; "-" for a
// negative one, which stands for no figure.
std::string tenthstext(std::int64_t tenths);
// Formatted whole, however long the names in it.
std::string say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Appends s with every byte that is not printable ASCII, and the
// backslash, as \xHH: a name from a file or the command line, shown on a
// terminal whose charset is unknown.
void asciiescape(std::string &out, std::string_view s);
// Writes prefix, what, name (escaped) and the reason of err (when not 0) as
// one line on the standard error stream, after the standard output, and
// exits with status 1.
[[noreturn]] void fail(const char *prefix, const char *what, std::string_view name = {}, int err = 0);
