// A small program on the real Linux console for the terminal layer's own
// end-to-end tests: it starts the terminal like varku does, reports the
// rows and each key it reads, and ends in the ways the program can end.
//   q  exit with status 0        f  a fatal exit (status 1)
//   r  set the chart's scroll region
// End of input ends it through getkey like any other reader of keys.
#include "term/term.h"
#include "term/console.h"

#include <cstdlib>

int main()
{
    initterm();
    putfmt("rows %d %d\n", scrolltop, workrow);
    putstr("ready\n");
    for (;;) {
        int c = getkey();
        putfmt("key %d\n", c);
        if (c == 'q')
            std::exit(0);
        if (c == 'f') {
            putstr("fatal\n");
            fatal();
        }
        if (c == 'r') {
            chartregion();
            putstr("region\n");
        }
        if (c == 'k') {
            // Shift_JIS for the charset tests: 漢字 and a half-width ｱ.
            putstr("\x8a\xbf\x8e\x9a\xb1\n");
        }
    }
}
