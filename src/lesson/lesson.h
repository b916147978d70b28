// Lesson files and the lesson book: finding a lesson by name and reading
// its lines, in stroke-pair form, into slots of the line table.
#pragma once

#include "base/base.h"

// The line table's size: 999 lines and the end mark.
constexpr int linetabsize = 1000;

// Each reader is given the slots to fill and the number of slots left,
// the end mark included; a lesson that does not fit ends the program.
void readlines(char **slots, int room, textfile &tf);
int readbook(char **slots, int room, const char *dir, const char *name);
void readlesson(char **slots, int room, const char *name);
void freelesson(char **slots);
