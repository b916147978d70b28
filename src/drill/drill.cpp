#include "drill/drill.h"
int passinterrupted;
void lessonhead(const char *, std::int16_t, std::int16_t) {}
void drill(char **) {}
int skipline(const char *) { return 1; }
void showmodel(const char *) {}
int getanswer(char *) { return 0; }
void starttimer() {}
void stoptimer() {}
