#include "chart/chart.h"
void showchart(char **) {}
void handorder(char **, std::int16_t &f, std::int16_t &s) { f = s = 0; }
void drawchart(std::int16_t, std::int16_t) {}
void titlebox() {}
