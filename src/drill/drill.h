// One pass over a lesson: the header, the line drill with its timed
// answers, and the alignment of each answer with its model line.
#pragma once

#include <array>
#include <cstdint>

void lessonhead(const char *name, std::int16_t remaining, std::int16_t total);
void drill(char **lesson);
// Set by drill when an answer ended with Ctrl-C.
extern int passinterrupted;

int skipline(const char *line);
void showmodel(const char *line);
constexpr int answersize = 127;       // 126 keys and the NUL
int getanswer(char *answer);
void starttimer();
void stoptimer();

// The alignment; all static, overwritten by every align.
constexpr int lcssize = 127;
extern std::int16_t modellen, answerlen, matchcount;
extern std::array<std::array<std::int16_t, lcssize>, lcssize> lcs;
extern std::array<std::int16_t, lcssize> modelpos, answerpos, kanjimark;
void align(const char *model, const char *answer);
void showresult(const char *answer);
// One typed key as the learner reads it: a control key as ^ and its letter.
void putkey(unsigned char c);
