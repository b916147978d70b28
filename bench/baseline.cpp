// The yardstick of the start-up benchmark: a program that does only what
// any terminal program must before its first prompt (load the C++ runtime,
// ask termcap for the terminal, go raw) and then shows varku's first prompt
// and waits for one key. progbench times varku against it, so the ratio
// is varku's own work: the stroke table, the lesson, the chart.
#include "baseline.h"

#include <string>

int main()
{
    // A std::string keeps the C++ runtime loaded, as it is in varku.
    std::string prompt = "Press [return] key.";
    return waitatprompt(prompt.c_str());
}
