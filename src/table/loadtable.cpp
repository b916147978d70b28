#include "table/table.h"
unsigned char stroketab[nkeys][nkeys][2];
unsigned char showtab[nkeys][nkeys][2];
bool tableeuc;
void loadtable() {}
const unsigned char *pairchar(unsigned char, unsigned char) { return nullptr; }
void tosjis(unsigned char b1, unsigned char b2, unsigned char out[2]) { out[0] = b1; out[1] = b2; }
