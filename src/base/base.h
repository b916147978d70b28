// The services every layer above the terminal shares: the version, the
// library directory, the file search, allocation that cannot fail, reading
// text files, and the EUC-JP to Shift_JIS arithmetic.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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
// most size - 1 bytes, up to and including a newline.
struct textfile {
    FILE *fp;
    std::size_t pos, len;
    bool end;
    char block[65536];
};
void textopen(textfile &tf, FILE *fp);
// 1 with a NUL-terminated piece in buf, 0 at the end of the file.
int readtext(textfile &tf, char *buf, int size);

// One JIS X 0208 character from EUC-JP to Shift_JIS by row and cell: two
// EUC rows share one Shift_JIS lead byte, the odd row taking the lower
// trail bytes (skipping 0x7F), the even row the upper ones. False, with
// out untouched, when b1 b2 is not an EUC-JP pair of that set.
bool euctosjis(unsigned char b1, unsigned char b2, unsigned char out[2]);
