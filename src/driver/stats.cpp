/*
 * Holds the counters runs.cpp uses, zero at program start; showing them prints nothing.
 */
#include "driver/driver.h"
std::int32_t passkeys, passerrors, passseconds;
std::int32_t totalkeys, totalerrors, totalseconds;
const char *tenths(std::int64_t) { return ""; }
void showstat() {}
void showtotal() {}
