// varku-mkbook: makes a graded lesson book for any stroke table. The
// table is read as varku reads it, the course is planned from the key
// pairs alone (a word list, when given, only supplies words), and the
// book is written in the table's own encoding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A two-byte character as its bytes in the table's encoding, first byte
// in the high half.
using kchar = std::uint16_t;

using bookword = std::vector<kchar>;

// Fills stroketab and tableeuc from the named table, or from zekin.tbl
// found as varku finds it when name is null. Bad tables get varku's own
// messages and end the program.
void readtable(const char *name);
// Opens a file named on the command line as it is named; a missing file
// or a directory ends the program with the reason (readtable.cpp).
FILE *opennamed(const char *name);

// Words of the list (EDICT lines or one word a line, EUC-JP or Shift_JIS),
// in the table's encoding, each once, in list order. Only words of two
// two-byte characters or more are kept; an EDICT list that marks its
// common words keeps only those.
std::vector<bookword> readwords(const char *name, bool euc);

// The whole lesson book. header lines go on top, before the first lesson.
std::string makebook(const std::vector<bookword> &words, const std::vector<std::string> &header);

// A cell's character, or 0 for a cell that stays out of the lessons: one
// whose character varku cannot turn back into this cell's keys (cells.cpp).
kchar cellchar(int cell);
// Names the cells that stay out on the standard error stream.
void reportcells();

// Ends the program when the file of -o holds a book (or is a directory)
// and force is off; a FIFO or a device is written to, not replaced.
void checkfree(const char *output, bool force);
// Writes the book to standard output (output null) or to the named file,
// which it replaces only whole (output.cpp). Failures end the program.
void writebook(const std::string &book, const char *output, bool force);
