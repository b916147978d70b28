#include "driver/driver.h"
const char version[] = "3.99999";
const char *libdir = VARKU_LIBDIR;
int blankecho;
unsigned char endkey = 0xFF;
int shuffleflag;
std::array<lessonspec, maxlessons + 1> lessonlist;
void readargs(int, char **) {}
void usage() {}
int varkumain(int, char **) { return 1; }
