// The stroke chart of a lesson: for one hand combination, a keyboard of
// keyboards whose 4 x 5 blocks are the second stroke's keys and whose
// cells inside a block are the first stroke's keys, drawn at rows 0-16
// with the title box beside it at column 56. The help draws its example
// lesson through here too (help.cpp).
#include "chart/chart.h"
#include "chart/chartmsg.h"
#include "base/base.h"
#include "table/table.h"
#include "term/term.h"

#include <array>
#include <cstring>
#include <string>

constexpr int keyrows = 4;
constexpr int fingers = 5;
constexpr int titlecolumn = 56;

// No two-byte character starts with "-", so one byte tells an empty cell.
constexpr unsigned char emptycell = '-';

// [second row][second finger][first row][first finger], emptied on every
// chart so that nothing of the last lesson shows.
static unsigned char grid[keyrows][fingers][keyrows][fingers][2];

// The next stroke pair of an entry, stepping over newlines and blanks
// alone; a character left over at the end is no pair. 1 with the pair
// in first and second, 0 at the end of the entry.
static int nextpair(const char *&s, unsigned char &first, unsigned char &second)
{
    while (*s == '\n' || *s == ' ')
        s++;
    if (s[0] == '\0' || s[1] == '\0')
        return 0;
    first = static_cast<unsigned char>(s[0]);
    second = static_cast<unsigned char>(s[1]);
    s += 2;
    return 1;
}

void handorder(char **lesson, std::int16_t &first, std::int16_t &second)
{
    // LL, LR, RL, RR: the order in which equal counts are preferred. A
    // shuffled pool of 999 full lines holds some 60000 pairs, more than
    // 16 bits can count.
    std::array<std::int32_t, 4> count{};
    for (char **e = lesson; *e != nullptr; e++) {
        const char *s = *e;
        if (s[0] == '%') {
            // The marker's letters may be missing: "%" alone is left, left.
            first = s[1] == 'R' ? 1 : 0;
            second = s[1] != '\0' && s[2] == 'R' ? 1 : 0;
            return;
        }
        unsigned char c1, c2;
        while (nextpair(s, c1, c2)) {
            std::int16_t h1, r1, f1, h2, r2, f2;
            splitkey(c1, h1, r1, f1);
            splitkey(c2, h2, r2, f2);
            if (h1 >= 0 && h2 >= 0)
                count[static_cast<std::size_t>(2 * h1 + h2)]++;
        }
    }
    std::size_t best = 0;
    for (std::size_t i = 1; i < count.size(); i++)
        if (count[i] > count[best])
            best = i;
    first = static_cast<std::int16_t>(best / 2);
    second = static_cast<std::int16_t>(best % 2);
}

// Every entry, the marker too: its "%" and capitals are no keys.
static void fillgrid(char **lesson, std::int16_t first, std::int16_t second)
{
    std::memset(grid, emptycell, sizeof grid);
    for (char **e = lesson; *e != nullptr; e++) {
        const char *s = *e;
        unsigned char c1, c2;
        while (nextpair(s, c1, c2)) {
            std::int16_t h1, r1, f1, h2, r2, f2;
            splitkey(c1, h1, r1, f1);
            splitkey(c2, h2, r2, f2);
            if (h1 != first || h2 != second)
                continue;
            const unsigned char *k = pairchar(c1, c2);
            unsigned char *cell = grid[r2][f2][r1][f1];
            cell[0] = k[0];
            cell[1] = k[1];
        }
    }
}

// An empty cell says where it lies: the top line of every block (the
// first hand's digit row) in blue, the block column of the second
// hand's stretched index finger in magenta, the rest in cyan; the first
// hand's stretched column stays blank so that the home keys stand out.
static void drawempty(int cr, int bc, int cc, int innerblock, int innercell)
{
    setcolor(cr == 0 ? BLUE : bc == innerblock ? MAGENTA : CYAN);
    putstr(cc == innercell ? "  " : chartdot);
}

void drawchart(std::int16_t first, std::int16_t second)
{
    // The inner columns are those next to the middle of the keyboard.
    int innercell = first == 0 ? fingers - 1 : 0;
    int innerblock = second == 0 ? fingers - 1 : 0;
    resetcolor(NORMAL);
    moveto(0, 0);
    for (int br = 0; br < keyrows; br++)
        for (int cr = 0; cr < keyrows; cr++) {
            const char *sep = cr == 0 ? "+" : "|";
            setcolor(NORMAL);
            putstr(sep);
            for (int bc = 0; bc < fingers; bc++) {
                for (int cc = 0; cc < fingers; cc++) {
                    const unsigned char *cell = grid[br][bc][cr][cc];
                    if (cell[0] == emptycell) {
                        drawempty(cr, bc, cc, innerblock, innercell);
                    } else {
                        setcolor(NORMAL);
                        putkanji(cell[0], cell[1]);
                    }
                }
                setcolor(NORMAL);
                putstr(sep);
            }
            putstr("\n");
        }
    setcolor(NORMAL);
    putfmt(handline, CYAN, handname[first != 0], NORMAL, CYAN, handname[second != 0], NORMAL);
}

// The row that tells how to ask this program for its help. A name too long
// for every text is cut at the box's edge.
static std::string helpasked()
{
    std::string row;
    for (const char *text : helprow) {
        row = text;
        row.replace(row.find("%s"), 2, layoutinuse->program);
        if (row.size() <= titlewidth)
            break;
    }
    row.resize(titlewidth, ' ');
    return row;
}

// Rows 0 and 1 keep the colour in force (normal after a chart), the
// rest is green. The colours are written plainly: the chart's memo says
// normal again once the box is done.
void titlebox()
{
    for (int r = 0; r < titlerows; r++) {
        moveto(titlecolumn, static_cast<std::int16_t>(r));
        if (r == 2)
            putfmt(titletext[r], version);
        else if (r == titlerows - 1)
            putstr(helpasked().c_str());
        else
            putstr(titletext[r]);
        if (r == 1)
            putstr(GREEN);
    }
    putstr(NORMAL);
}

void showchart(char **lesson)
{
    std::int16_t first, second;
    handorder(lesson, first, second);
    fillgrid(lesson, first, second);
    drawchart(first, second);
    titlebox();
    chartshown(lesson);
}
