#include "table/table.h"
#ifdef VARKU_DVORAK
const char keylayout[nkeys + 1] = "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz";
#else
const char keylayout[nkeys + 1] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
#endif
std::array<unsigned char, 128> keypos;
void initkeypos() {}
int keyof(unsigned char) { return nokey; }
void splitkey(unsigned char, std::int16_t &h, std::int16_t &r, std::int16_t &f) { h = r = f = -1; }
