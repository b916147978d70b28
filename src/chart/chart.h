// The stroke chart of a lesson with the title box beside it, and the
// help screens.
#pragma once

#include <cstdint>

void showchart(char **lesson);
void handorder(char **lesson, std::int16_t &first, std::int16_t &second);
void drawchart(std::int16_t first, std::int16_t second);
void titlebox();
void showhelp();
