#include "lesson/lesson.h"
void readlines(char **slots, int, textfile &) { slots[0] = nullptr; }
int readbook(char **, int, const char *, const char *) { return 0; }
void readlesson(char **slots, int, const char *) { slots[0] = nullptr; }
void freelesson(char **) {}
