#include "drill/drill.h"
std::int16_t modellen, answerlen, matchcount;
std::array<std::array<std::int16_t, lcssize>, lcssize> lcs;
std::array<std::int16_t, lcssize> modelpos, answerpos, kanjimark;
void align(const char *, const char *) {}
void lcstable(const char *, const char *) {}
void traceback() {}
void markkanji() {}
void counterrors() {}
void showresult(const char *) {}
