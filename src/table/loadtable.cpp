#include "table/table.h"
unsigned char stroketab[nkeys][nkeys][2];
unsigned char showtab[nkeys][nkeys][2];
bool tableeuc;
void loadtable() {}
const unsigned char *pairchar(unsigned char c1, unsigned char c2)
{
    int a = keyof(c1), b = keyof(c2);
    if (a == nokey || b == nokey)
        return nullptr;
    return showtab[a][b];
}
void tosjis(unsigned char b1, unsigned char b2, unsigned char out[2]) { out[0] = b1; out[1] = b2; }
