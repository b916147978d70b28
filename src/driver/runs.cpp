// The lesson runs: the lessons of the command line one after another,
// each with its chart and as many passes as its repeat count, or with
// -shuffle all of them pooled, mixed and drilled once; then the summary.
// Reading lessons, the chart, the pass itself and the figures are left to
// lesson/, chart/, drill/ and figures.cpp. Every failure on the way ends
// the program there, without the summary.
#include "chart/chart.h"
#include "driver/driver.h"
#include "driver/drivermsg.h"
#include "drill/drill.h"
#include "lesson/lesson.h"
#include "log/practicelog.h"
#include "term/console.h"
#include "term/term.h"

#include <utility>

char **linetab;
std::uint32_t randstate;

// The classic linear congruential generator; the same clock second gives
// the same order, which is how a mixed drill can be repeated. The product
// wraps modulo 2^32 in the unsigned state, as the generator intends.
int nextrand()
{
    randstate = randstate * 1103515245u + 12345u;
    return static_cast<int>((randstate >> 16) & 0x7FFF);
}

static void onepass(const char *name, std::int16_t remaining, std::int16_t total)
{
    lessonhead(name, remaining, total);
    drill(linetab);
    showstat();
    logpassend(passinterrupted != 0, passkeys, passerrors, passseconds);
}

static void normalruns()
{
    for (const lessonspec *s = lessonlist.data(); s->name != nullptr; s++) {
        readlesson(linetab, linetabsize, s->name);
        showchart(linetab);
        // A count of 0 or less shows the chart and runs no pass.
        for (std::int16_t r = s->repeat; r >= 1; r--)
            onepass(s->name, r, s->repeat);
        freelesson(linetab);
    }
}

static void mixpool(int n)
{
    if (n == 0)
        return;
    for (int i = 0; i < 10 * n; i++) {
        int a = nextrand() % n;
        int b = nextrand() % n;
        std::swap(linetab[a], linetab[b]);
    }
}

// Repeat counts do not matter here: every lesson named goes into the pool
// once per mention, its hand-order marker with it. The pool is not freed;
// the program ends after its pass.
static void shuffleruns()
{
    randstate = static_cast<std::uint32_t>(conclock()) & 0xFFFFu;
    int cursor = 0;
    for (const lessonspec *s = lessonlist.data(); s->name != nullptr; s++) {
        readlesson(linetab + cursor, linetabsize - cursor, s->name);
        while (linetab[cursor] != nullptr)
            cursor++;
    }
    mixpool(cursor);
    showchart(linetab);
    onepass(msgshufflename, 1, 1);
}

void runlessons()
{
    totalkeys = 0;
    totalerrors = 0;
    totalseconds = 0;
    putstr(CLEAR);
    chartregion();
    if (linetab == nullptr)
        linetab = static_cast<char **>(getmem(linetabsize * sizeof(char *)));
    for (int i = 0; i < linetabsize; i++)
        linetab[i] = nullptr;
    if (shuffleflag)
        shuffleruns();
    else
        normalruns();
    wholescreen();
    putstr("\n");
    showtotal();
}
