// The few platform steps that several layers take, each written once: a
// whole buffer written, a file opened without waiting for the other end
// of a FIFO, and a character converter opened.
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
