// One pass over a lesson: the header, the line drill with its timed
// answers, and the alignment of each answer with its model line.
#pragma once

#include <array>
#include <cstdint>

// The drill's options, set while the command line is read.
extern int blankecho;                 // -c
// The key that also ends an answer and starts a pass: the blank after -s,
// else noendkey.
extern unsigned char endkey;
inline constexpr unsigned char noendkey = 0xFF;

// The pass counters, raised by the drill and the alignment and reset by
// lessonhead. 32 bits wide, so that a long pass cannot wrap.
extern std::int32_t passkeys, passerrors, passseconds;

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

// The kanji that the aligned answer typed whole, in typing order: where
// the first of each one's two keys stands in the answer, and which stroke
// pair of the model (counted in pairs) it typed. The marked answer and the
// practice log both read these, so the two always agree.
struct wholemarks {
    std::int16_t count;
    std::array<std::int16_t, lcssize / 2> answerat, modelpair;
};
extern wholemarks wholekanji;

void align(const char *model, const char *answer);
void showresult(const char *answer, const wholemarks &whole);
// One typed key as the learner reads it: a control key as ^ and its letter.
void putkey(unsigned char c);
