/* The C yardstick of the start-up benchmark: the least a terminal program
   does before its first prompt, with no C++ runtime to load. */
#include "baseline.h"

int main(void)
{
    return waitatprompt("Press [return] key.");
}
