// The help of option -h: the chart of a built-in example lesson and, below
// it, the help text in parts, each part after a pause written again from
// the first row below the chart.
#include "chart/chart.h"
#include "chart/chartmsg.h"
#include "term/console.h"
#include "term/term.h"

// The help text speaks of the cells these pairs fill, so both builds name
// the same key positions: 33 right-left pairs in 22 cells and one
// right-right pair that the chart leaves out.
static char examplemarker[] = "%RL";
#ifdef VARKU_DVORAK
static char exampleline1[] = "hisatinisahahenitehinisohetotehodedu";
static char exampleline2[] = "hmlegohazjgowevqdoc.wetezqgovjs,";
#else
static char exampleline1[] = "jg;akglg;ajajdlgkdjglg;sjdkskdjshdhf";
static char exampleline2[] = "jmpdusja/cus,d.xhsie,dkd/xus.c;w";
#endif
static char *examplelesson[] = {examplemarker, exampleline1, exampleline2, nullptr};

// "@" and the letter after it choose a colour; an unknown letter is
// swallowed all the same.
static void helpcolor(unsigned char c)
{
    switch (c) {
    case 'n': putstr(NORMAL); break;
    case 'l': putstr(CYAN); break;
    case 'b': putstr(BLUE); break;
    case 'y': putstr(YELLOW); break;
    default: break;
    }
}

// A Shift_JIS trail byte can be "@" or a backslash, so a lead byte takes
// its trail byte with it before anything else is looked at.
static void helpline(const char *line)
{
    const auto *p = reinterpret_cast<const unsigned char *>(line);
    while (*p != '\0') {
        if (*p >= 0x80) {
            putkanji(p[0], p[1]);
            p += p[1] != '\0' ? 2 : 1;
        } else if (*p == '@') {
            helpcolor(p[1]);
            p += p[1] != '\0' ? 2 : 1;
        } else {
            putbytes(reinterpret_cast<const char *>(p), 1);
            p++;
        }
    }
    putstr("\n");
}

static void pauseline()
{
    putstr(YELLOW);
    putstr(pauseprompt);
    putstr(NORMAL);
}

// Waits for Return or line feed; Ctrl-C (or 255) ends the program without
// another byte. The next part then starts right below the chart again.
// A screen drawn again meanwhile shows the chart and the prompt, not the
// part above it.
static void helppause()
{
    pauseline();
    for (;;) {
        int k = getkey();
        if (k == keyredraw) {
            if (redrawscreen() < 0)
                fatal();
            moveto(0, scrolltop);
            pauseline();
            continue;
        }
        if (k == -1 || k == 255)
            fatal();
        if (k == 13 || k == 10)
            break;
    }
    moveto(0, scrolltop);
    dellines(static_cast<std::int16_t>(workrow - scrolltop));
}

void showhelp()
{
    putstr(CLEAR);
    chartregion();
    showchart(examplelesson);
    moveto(0, scrolltop);
    for (const char *const *l = helptext; *l != nullptr; l++) {
        if (**l == '\0')
            helppause();
        else
            helpline(*l);
    }
}
