// A small program on the real Linux console for the terminal layer's own
// end-to-end tests: it starts the terminal like varku does, reports the
// rows and each key it reads, and ends in the ways the program can end.
//   q  exit with status 0        f  a fatal exit (status 1)
//   r  set the chart's scroll region
//   w  report the window's size
//   c  clear, draw a 17-row chart with a title beside it, set the region
//   p  a pass report: six lines deleted below the chart, four written
//      from workrow on (past the last row of a 24-line screen)
// A screen lost (a size change, a stop) sets the region again and reports
// the rows in force.
// End of input ends it through getkey like any other reader of keys.
#include "term/term.h"
#include "term/console.h"

#include <cstdlib>

static void drawchart()
{
    putstr(CLEAR);
    chartregion();
    for (int row = 0; row < 17; row++) {
        moveto(0, static_cast<std::int16_t>(row));
        putfmt("chart %02d", row);
    }
    moveto(56, 0);
    putstr("title");
    moveto(0, workrow);
    putstr("drawn\n");
}

int main()
{
    initterm(17);
    putfmt("rows %d %d\n", scrolltop, workrow);
    putstr("ready\n");
    for (;;) {
        int c = getkey();
        if (c == keyredraw) {
            chartregion();
            putfmt("redraw %d %d\n", scrolltop, workrow);
            continue;
        }
        if (c == 'c') {
            drawchart();
            continue;
        }
        if (c == 'p') {
            scrollwork(6);
            putstr("\nreport a\nreport b\nreport c\nreport d\n");
            continue;
        }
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
        if (c == 'w')
            putfmt("window %d %d\n", conlines(), concolumns());
        if (c == 'k') {
            // Shift_JIS for the charset tests: 漢字 and a half-width ｱ.
            putstr("\x8a\xbf\x8e\x9a\xb1\n");
        }
    }
}
