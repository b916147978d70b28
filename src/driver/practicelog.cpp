/*
 * Logging calls take their arguments and return, opening and writing nothing.
 */
#include "driver/practicelog.h"

void logopen() {}
void logpassbegin(const char *, std::int16_t, std::int16_t) {}
void logline(const char *, const char *, std::int32_t, std::int32_t, std::int64_t) {}
void logpassend(bool) {}
