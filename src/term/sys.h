// The few platform steps that several layers take, each written once: a
// whole buffer written, a file opened without waiting for the other end
// of a FIFO, a character converter opened, and the standard descriptors
// made sure of.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <sys/types.h>

// Writes all n bytes, going on after a signal and waiting while a
// descriptor left non-blocking by another program cannot take more (the
// output is retried, never cut); false with errno set when a write fails.
bool writeall(int fd, const char *s, std::size_t n);

// open(2) with O_NONBLOCK for the open alone, so that a FIFO with nobody
// at its other end does not hold the program; the descriptor then blocks
// as usual, so a FIFO being written is waited for. -1 with errno set when
// the open fails or the flag cannot be cleared.
int openunblocked(const char *path, int flags, mode_t mode = 0);

// The converter from one charset to another, or noconverter where iconv
// has no such pair.
inline const iconv_t noconverter = reinterpret_cast<iconv_t>(-1);
iconv_t openconverter(const char *to, const char *from);

// Opens /dev/null on each of fds 0, 1 and 2 that is closed, so that no
// file the program opens later (a practice log, a book, a picture) gets
// one of them and takes the screen's output or the messages in. Ends the
// program with status 1 when /dev/null cannot be had; every program calls
// it first.
void openstdfds();
// Whether fd (0, 1 or 2) was closed when openstdfds came to it: what the
// program writes there is lost, and a program whose output is its result
// fails as a failed write would.
bool wasclosed(int fd);
