// One pass over a lesson: the header and its wait, then line by line the
// model shown as kanji, the answer read raw and timed, and the answer
// handed to align.cpp, which counts the errors and shows the marks.
// The pass report and the totals are the driver's (figures.cpp); the lesson
// runs (runs.cpp) call lessonhead, drill and the report for every pass.
// Limits: an answer holds 126 keys; the 127th key before an end key ends
// the program with a message: no lesson line needs that many, so such an
// answer is a stuck key, not a learner typing.
#include "drill/drill.h"
#include "chart/chart.h"
#include "drill/drillmsg.h"
#include "log/practicelog.h"
#include "table/table.h"
#include "term/console.h"
#include "term/term.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

int passinterrupted;
int blankecho;
unsigned char endkey = noendkey;
std::int32_t passkeys, passerrors, passseconds;

// The answer's own keys; every other byte goes into the answer.
constexpr int keyreturn = 0x0D;
constexpr int keylinefeed = 0x0A;
// Ctrl-C comes from getkey as -1 and is compared as the byte 0xFF, the
// value of noendkey too: without -s the end-key test is then the
// interrupt test again.
constexpr unsigned char keyinterrupt = 0xFF;
static_assert(keyinterrupt == noendkey);
// Ctrl-] shows the keys of the next character of the model; it stores
// nothing but still counts toward the limit, so that a stuck key cannot
// loop for ever.
constexpr int keyhelp = 0x1D;
constexpr std::int16_t maxkeys = answersize - 1;

// The answer's start on both clocks: whole calendar seconds for the
// figures, milliseconds for the practice log.
static std::int64_t answerstart;
static std::int64_t answerstartms;
// Time held meanwhile (stopped, waiting for a larger window) is not
// the answer's.
static heldtime heldstart;
static std::int32_t lineseconds;
static std::int64_t linemillis;

// The time of every stored key, in milliseconds from the model shown, held
// time left out; and the model's characters that Ctrl-] showed, counted
// in pairs, kept for the line until it is answered.
static std::array<std::int32_t, answersize> keytimes;
static std::array<bool, answersize / 2 + 1> hintshown;
// What the answer row shows meanwhile, to show again after a redraw: a
// blank of -c (echoblank) or the pair a Ctrl-] showed.
constexpr std::int16_t echoblank = -1;
static std::array<std::int16_t, answersize> rowshown;
static std::size_t rowshowncount;
// The answer row's column after what it shows, and whether a character
// shown there must be wiped before the marked answer takes the row.
static int rowcolumn;
static bool rowhinted;
constexpr int hintwidth = 6;          // a blank, the character, a blank, two keys

static bool endswait(int key)
{
    return key == keyreturn || endkey == noendkey ||
           static_cast<unsigned char>(key) == endkey;
}

// The pass report before this header ends one row below workrow, on its
// error rate; one line deleted would bring that line up under the header,
// which would cover it before it could be read.
static void showhead(const char *name, std::int16_t remaining, std::int16_t total)
{
    scrollwork(2);
    putfmt(headname, CYAN, caretform(name).c_str(), NORMAL);
    if (total > 1)
        putfmt(headcount, total, total - remaining + 1);
    putstr(headprompt);
}

void lessonhead(const char *name, std::int16_t remaining, std::int16_t total)
{
    passkeys = 0;
    passerrors = 0;
    passseconds = 0;
    showhead(name, remaining, total);
    // Without -s any key starts the pass, Ctrl-C too; with -s only Return
    // and the blank do, so that a stray key cannot start it.
    for (;;) {
        int key = getkey();
        if (key == keyredraw) {
            key = redrawscreen();
            if (key == 0) {
                showhead(name, remaining, total);
                continue;
            }
        }
        if (endswait(key))
            break;
    }
    moveto(0, workrow);
    dellines(1);
    logpassbegin(name, remaining, total);
}

int skipline(const char *line)
{
    switch (line[0]) {
    case '%': case ' ': case '\t': case '\n': case '\0':
        return 1;
    default:
        return 0;
    }
}

// The model line on the screen, shown again when the screen is drawn
// again.
static const char *shownmodel;

// The room made for the model and the model itself leave in one write, so
// that a slow line never shows the work area scrolled and still empty.
void showmodel(const char *line)
{
    shownmodel = line;
    scrollwork(2);
    for (const char *p = line; p[0] != '\0'; p += 2) {
        // A line of an odd number of single-byte characters ends in one
        // character of its own; its NUL must not reach the screen.
        if (p[1] == '\0') {
            putshown(p, 1);
            break;
        }
        const unsigned char *k = pairchar(static_cast<unsigned char>(p[0]),
                                          static_cast<unsigned char>(p[1]));
        if (k != nullptr)
            putkanji(k[0], k[1]);
        else
            putshown(p, 2);
    }
    putstr("\n");
    flushout();
}

[[noreturn]] static void overflow(const char *answer)
{
    moveto(0, workrow);
    putstr(YELLOW);
    // The keys as in the marked answer: an Escape among them written raw
    // would start an escape sequence on the way out.
    for (const char *p = answer; *p != '\0'; p++)
        putkey(static_cast<unsigned char>(*p));
    putstr("\n");
    putstr(NORMAL);
    putstr("\n");
    putstr(msglimithead);
    putstr(YELLOW);
    putfmt("%d ", maxkeys);
    putstr(NORMAL);
    putstr(msglimittail);
    fatal();
}

// Milliseconds since the model was shown, held time left out; never less
// than the key before, whatever the two clocks' rounding does.
static std::int32_t keytime(int stored)
{
    std::int64_t t = conmillis() - answerstartms - (conheld().millis - heldstart.millis);
    std::int64_t before = stored > 0 ? keytimes[static_cast<std::size_t>(stored - 1)] : 0;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(t, before, INT32_MAX));
}

// The character at that pair of the model, then its two keys in colour;
// a pair that is no key pair has no keys to show.
static void showhint(std::int16_t pair)
{
    const char *p = shownmodel + 2 * pair;
    putstr(" ");
    if (p[1] == '\0') {
        putshown(p, 1);
        return;
    }
    const unsigned char *k = pairchar(static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[1]));
    if (k == nullptr) {
        putshown(p, 2);
        return;
    }
    putkanji(k[0], k[1]);
    putstr(" ");
    putstr(CYAN);
    putshown(p, 2);
    putstr(NORMAL);
}

static void showecho(std::int16_t what)
{
    if (what == echoblank) {
        putstr(" ");
        rowcolumn++;
    } else {
        showhint(what);
        rowcolumn += hintwidth;
    }
}

// The answer row's width; a terminal that does not say has 80 columns.
static int rowwidth()
{
    return concolumns() > 0 ? concolumns() : 80;
}

// Blanks over what the answer row shows, the cursor back at its start.
static void wiperow()
{
    auto row = static_cast<std::int16_t>(workrow + 1);
    moveto(0, row);
    for (int i = 0; i < std::min(rowcolumn, rowwidth() - 1); i++)
        putstr(" ");
    moveto(0, row);
    rowcolumn = 0;
}

// A character that would run past the row's end starts the row afresh
// instead: the row below is the screen's last, and a wrap there would
// scroll the chart away.
static void addecho(std::int16_t what)
{
    if (what != echoblank && rowcolumn + hintwidth >= rowwidth()) {
        wiperow();
        rowshowncount = 0;
    }
    if (what != echoblank)
        rowhinted = true;
    rowshown[rowshowncount++] = what;
    showecho(what);
}

int getanswer(char *answer)
{
    std::int16_t count = 0;
    int stored = 0;
    // Ctrl-] presses since the last stored key: each shows the character
    // after the one the press before it showed.
    std::int16_t hints = 0;
    std::size_t modelpairs = shownmodel != nullptr ? (std::strlen(shownmodel) + 1) / 2 : 0;
    modelpairs = std::min(modelpairs, hintshown.size());
    rowshowncount = 0;
    rowcolumn = 0;
    rowhinted = false;
    int key;
    for (;;) {
        key = getkey();
        if (key == keyredraw) {
            // The answer so far and its time are kept; the blanks of -c
            // and the characters shown come back.
            if (redrawscreen() < 0) {
                key = -1;
                break;
            }
            showmodel(shownmodel);
            rowcolumn = 0;
            for (std::size_t i = 0; i < rowshowncount; i++)
                showecho(rowshown[i]);
            continue;
        }
        unsigned char k = static_cast<unsigned char>(key);
        if (key == keyreturn || key == keylinefeed || k == keyinterrupt || k == endkey)
            break;
        count++;
        if (count > maxkeys) {
            answer[stored] = '\0';
            overflow(answer);
        }
        if (key == keyhelp) {
            // The character that the keys so far have reached, in pairs.
            auto pair = static_cast<std::int16_t>(stored / 2 + hints++);
            if (static_cast<std::size_t>(pair) < modelpairs) {
                hintshown[static_cast<std::size_t>(pair)] = true;
                addecho(pair);
            }
            continue;
        }
        hints = 0;
        // No editing: Backspace and every other key are typed keys.
        keytimes[static_cast<std::size_t>(stored)] = keytime(stored);
        answer[stored++] = static_cast<char>(k);
        // The blank leaves with the flush of the next key read.
        if (blankecho)
            addecho(echoblank);
    }
    // The marked answer is written over the row; a character shown by
    // Ctrl-] would stand out behind it.
    if (rowhinted)
        wiperow();
    else
        moveto(0, static_cast<std::int16_t>(workrow + 1));
    answer[stored] = '\0';
    if (static_cast<unsigned char>(key) == keyinterrupt)
        return -1;
    // A NUL key ends the answer string there, for the count as for
    // everything that reads the answer later.
    int n = static_cast<int>(std::strlen(answer));
    passkeys += n;
    return n;
}

void starttimer()
{
    answerstart = conclock();
    answerstartms = conmillis();
    heldstart = conheld();
}

void stoptimer()
{
    heldtime held = conheld();
    // An answer's seconds fit 32 bits; the clock's do not, from 2038.
    lineseconds = static_cast<std::int32_t>(conclock() - answerstart - (held.seconds - heldstart.seconds));
    linemillis = conmillis() - answerstartms - (held.millis - heldstart.millis);
    passseconds += lineseconds;
}

void drill(char **lesson)
{
    char answer[answersize];
    passinterrupted = 0;
    for (char **p = lesson; *p != nullptr; p++) {
        const char *line = *p;
        if (skipline(line))
            continue;
        std::memset(answer, 0, sizeof answer);
        hintshown.fill(false);
        showmodel(line);
        starttimer();
        int n;
        // An empty answer is a false start: the line is shown again and
        // its time starts anew.
        while ((n = getanswer(answer)) == 0) {
            putstr(emptyanswer);
            showmodel(line);
            starttimer();
        }
        stoptimer();
        if (n < 0) {
            passinterrupted = 1;
            return;
        }
        std::int32_t before = passerrors;
        align(line, answer);
        std::array<std::int16_t, answersize / 2 + 1> hinted;
        std::size_t nhinted = 0;
        for (std::size_t i = 0; i < hintshown.size(); i++)
            if (hintshown[i])
                hinted[nhinted++] = static_cast<std::int16_t>(i);
        logline(line, answer, {wholekanji.modelpair.data(), static_cast<std::size_t>(wholekanji.count)},
                {hinted.data(), nhinted}, {keytimes.data(), static_cast<std::size_t>(n)},
                passerrors - before, lineseconds, linemillis);
        showresult(answer, wholekanji);
    }
}
