// The help of option -h: the chart of a built-in example lesson and, below
// it, the help text in parts, each part after a pause written again from
// the first row below the chart.
#include "chart/chart.h"
#include "chart/chartmsg.h"
#include "table/table.h"
#include "term/console.h"
#include "term/term.h"

// The help text speaks of the cells these pairs fill, given as key
// positions so that every layout names the same keys: 33 right-left pairs
// in 22 cells and one right-right pair that the chart leaves out.
static const unsigned char examplepos1[] = {
    26, 24, 29, 20, 27, 24, 28, 24, 29, 20, 26, 20, 26, 22, 28, 24, 27, 22,
    26, 24, 28, 24, 29, 21, 26, 22, 27, 21, 27, 22, 26, 21, 25, 22, 25, 23};
static const unsigned char examplepos2[] = {
    26, 36, 19, 22, 16, 21, 26, 20, 39, 32, 16, 21, 37, 22, 38, 31,
    25, 21, 17, 12, 37, 22, 27, 22, 39, 31, 16, 21, 38, 32, 29, 11};
static char examplemarker[] = "%RL";
static char exampleline1[sizeof examplepos1 + 1];
static char exampleline2[sizeof examplepos2 + 1];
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

// The lines of one part of the text, from its first line up to the pause
// (or the end) after it.
static void helppart(const char *const *from, const char *const *to)
{
    for (const char *const *l = from; l != to; l++)
        helpline(*l);
}

// Waits for Return or line feed; Ctrl-C (or 255) ends the program without
// another byte. The next part then starts right below the chart again.
// A screen drawn again meanwhile shows the chart, the part above the
// prompt and the prompt.
static void helppause(const char *const *part, const char *const *pause)
{
    pauseline();
    for (;;) {
        int k = getkey();
        if (k == keyredraw) {
            if (redrawscreen() < 0)
                fatal();
            moveto(0, scrolltop);
            helppart(part, pause);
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

// The example lines in the keys of the layout in use.
static void examplekeys(char *line, const unsigned char *pos, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++)
        line[i] = keylayout[pos[i]];
    line[n] = '\0';
}

void showhelp()
{
    examplekeys(exampleline1, examplepos1, sizeof examplepos1);
    examplekeys(exampleline2, examplepos2, sizeof examplepos2);
    putstr(CLEAR);
    chartregion();
    showchart(examplelesson);
    moveto(0, scrolltop);
    const char *const *part = helptext;
    for (const char *const *l = helptext; *l != nullptr; l++) {
        if (**l == '\0') {
            helppause(part, l);
            part = l + 1;
        } else {
            helpline(*l);
        }
    }
}
