// The stroke chart of a lesson with the title box beside it, and the
// help screens.
#pragma once

#include <cstdint>

// The rows the chart takes at the top of the screen (the grid's 16 and
// the hand-order line), which stay while the work area below scrolls.
constexpr std::int16_t chartrows = 17;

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
