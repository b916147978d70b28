// The screen the chart is laid out on: the window it needs, and the
// screen drawn again when the window changes size or the program goes on
// after a stop. The chart is drawn again; what stood below it is the
// caller's, which shows again only what was waiting for a key.
#include "chart/chart.h"
#include "chart/chartmsg.h"
#include "term/console.h"
#include "term/term.h"

// The chart and its title box take 80 columns and rows 0 to 16; headers,
// model lines and answers go on the rows below, from workrow up, and a
// pass report takes four rows there below the header's. A smaller screen
// would have them written over the chart or lose the report's top.
constexpr int mincolumns = 80;
constexpr int minlines = 24;

// The chart drawn last, drawn again with the screen.
static char **shownchart;

void chartshown(char **lesson)
{
    shownchart = lesson;
}

// The window is measured where the terminal reports its size; the line
// count the rows were set from (the entry, or LINES) counts as well,
// since it can be smaller than the window, or all there is when the
// output is no terminal.
int screenfits()
{
    int lines = workrow + 3;
    int known = conlines();
    if (known > 0 && known < lines)
        lines = known;
    int columns = concolumns();
    return lines >= minlines && (columns == 0 || columns >= mincolumns);
}

void screentoosmall()
{
    putfmt(msgsmallwindow, YELLOW, mincolumns, NORMAL, YELLOW, minlines, NORMAL);
}

// Until the window is large enough again only Ctrl-C counts, and the time
// is not charged to the answer. A Ctrl-C goes to the caller, which acts
// on it; the next key read finds the screen still lost.
int redrawscreen()
{
    bool waited = false;
    bool lost = true;
    while (!screenfits()) {
        if (!waited)
            conhold(true);
        waited = true;
        if (lost) {
            putstr(CLEAR);
            moveto(0, 0);
            putfmt(msgsmallwait, YELLOW, mincolumns, NORMAL, YELLOW, minlines, NORMAL);
        }
        int key = getkey();
        if (key == -1) {
            conhold(false);
            conlost();
            return -1;
        }
        lost = key == keyredraw;
    }
    if (waited)
        conhold(false);
    putstr(CLEAR);
    chartregion();
    if (shownchart != nullptr)
        showchart(shownchart);
    return 0;
}
