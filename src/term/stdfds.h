// The three standard descriptors, made sure of before anything is opened.
#pragma once

// Opens /dev/null on each of fds 0, 1 and 2 that is closed, so that no
// file the program opens later (a practice log, a book, a picture) gets
// one of them and takes the screen's output or the messages in. Ends the
// program with status 1 when /dev/null cannot be had; every program calls
// it first.
void openstdfds();
