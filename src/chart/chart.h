// The stroke chart of a lesson with the title box beside it, and the
// help screens.
#pragma once

#include <cstdint>

void showchart(char **lesson);
void handorder(char **lesson, std::int16_t &first, std::int16_t &second);
void drawchart(std::int16_t first, std::int16_t second);
void titlebox();
void showhelp();

// The window the chart needs; the message for a smaller one.
int screenfits();
void screentoosmall();
// After getkey gave keyredraw: the screen cleared and the last chart
// drawn again with its scroll region, once the window is large enough.
// -1 when Ctrl-C was typed while waiting for that, else 0.
int redrawscreen();
void chartshown(char **lesson);
