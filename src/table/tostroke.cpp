#include "table/table.h"
void tostroke(char *) {}
