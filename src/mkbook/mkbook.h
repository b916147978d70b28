// varku-mkbook: makes a graded lesson book for any stroke table. The
// table is read as varku reads it, the course is planned from the key
// pairs alone (a word list, when given, only supplies words), and the
// book is written in the table's own encoding.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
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

// Words of the list (EDICT lines or one word a line, UTF-8, EUC-JP or
// Shift_JIS), in the table's encoding, each once, in list order. Only
// words of two two-byte characters or more, or of one kanji, are kept; an
// EDICT list that marks its common words keeps only those.
std::vector<bookword> readwords(const char *name, bool euc);
// Sentences of a sentence file, one a line, each once: those of at most
// 36 characters that end in 。, ！ or ？ and that the table's encoding
// holds (for UTF-8: that the table holds).
std::vector<bookword> readsentences(const char *name, bool euc);
// The lines of a file named on the command line, read as text, without
// their newlines; more than a million lines end the program.
std::vector<std::string> readlist(const char *name);
// Whether lines that are not UTF-8 are EUC-JP rather than Shift_JIS.
bool iseuc(const std::vector<std::string> &lines);
// Words no line may hold, one a line.
std::vector<bookword> readblocked(const char *name, bool euc);
// Character counts of running text: a character, a tab and its count (or
// more fields, the count last) a line.
std::map<kchar, long> readcounts(const char *name, bool euc);

// What a course is made of besides the table; any of it may be empty.
struct coursetext {
    std::vector<bookword> words;       // most frequent first
    std::vector<bookword> sentences;
    std::vector<bookword> blocked;
    std::map<kchar, long> counts;
    std::map<kchar, long> levels;      // 1 or 2: to be taught by lesson 30 or 70
};

// A text as a lesson for the table (textlesson.cpp): the text broken into
// lines at sentence ends, then at commas, then at maxline characters, and
// the lines that hold a character the table lacks left out.
struct textlesson {
    std::string lesson;            // its lines, in the table's encoding
    std::size_t lines = 0;         // lines of text made, kept or not
    std::size_t leftout = 0;
    std::string missing;           // the characters that left lines out, in Shift_JIS
};
textlesson maketext(const char *name);

// The whole lesson book. header lines go on top, before the first lesson.
std::string makebook(const coursetext &text, const std::vector<std::string> &header);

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
