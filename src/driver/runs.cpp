#include "driver/driver.h"
char **linetab;
std::uint32_t randstate;
void runlessons() {}
int nextrand() { return 0; }
