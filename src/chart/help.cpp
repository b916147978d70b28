#include "chart/chart.h"
void showhelp() {}
