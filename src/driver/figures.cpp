// The typing counters and the figures the user sees: the pass report after
// every pass over a lesson and the summary at the end of the run.
//
// Every figure is a fixed-point number in tenths, truncated toward zero.
// The counters are 32 bits wide and every product is taken in 64 bits, so
// that no figure overflows: seconds * 10000 fits in 64 bits for any 32-bit
// count of seconds. The pass counters are raised by the drill.
#include "driver/driver.h"
#include "driver/drivermsg.h"
#include "drill/drill.h"
#include "term/term.h"

#include <cinttypes>
#include <cstdio>

std::int32_t totalkeys, totalerrors, totalseconds;

// A negative figure, which only a clock set back during an answer can
// give, shows its sign once, in front: -0.5, not 0.-5. The buffer holds
// any 64-bit value.
const char *tenths(std::int64_t value)
{
    static char buf[24];
    std::uint64_t mag = value < 0 ? 0 - static_cast<std::uint64_t>(value)
                                  : static_cast<std::uint64_t>(value);
    std::snprintf(buf, sizeof buf, "%s%" PRIu64 ".%d", value < 0 ? "-" : "",
                  mag / 10, static_cast<int>(mag % 10));
    return buf;
}

// The five figures in tenths. Each caller has checked that the divisor is
// positive.
static std::int64_t perkey(std::int64_t seconds, std::int64_t keys)
{
    return seconds * 10000 / keys;
}

static std::int64_t perminute(std::int64_t keys, std::int64_t seconds)
{
    return keys * 600 / seconds;
}

static std::int64_t errorrate(std::int64_t errors, std::int64_t keys)
{
    return errors * 1000 / keys;
}

// The real figures count only the keys that were not errors; they have no
// block when errors reach the keys. The pass report and the summary lay
// them out each in their own form.
static void showreal(std::int32_t keys, std::int32_t errors, std::int32_t seconds,
                     const char *perkeyform, const char *perminuteform)
{
    std::int32_t real = keys - errors;
    if (real <= 0)
        return;
    putstr(msgreal);
    putfmt(perkeyform, CYAN, tenths(perkey(seconds, real)), NORMAL);
    if (seconds > 0)
        putfmt(perminuteform, CYAN, tenths(perminute(real, seconds)), NORMAL);
    putstr("\n");
}

// A pass that took no whole second has no keystrokes per minute; nothing
// stands in place of the real one, so the line ends after the two blanks.
void showstat()
{
    totalseconds += passseconds;
    totalkeys += passkeys;
    totalerrors += passerrors;

    // The report goes below the work row once the area under the chart has
    // scrolled up by its six lines; it leaves in the same write as the
    // scrolling, at the next key read.
    scrollwork(6);
    putstr("\n");

    if (passkeys > 0)
        putfmt(msgperkey, CYAN, tenths(perkey(passseconds, passkeys)), NORMAL);
    if (passseconds > 0)
        putfmt(msgperminute, CYAN, tenths(perminute(passkeys, passseconds)), NORMAL);
    putstr("\n");

    showreal(passkeys, passerrors, passseconds, msgrealperkey, msgperminute);

    if (passkeys > 0)
        putfmt(msgerrorrate, YELLOW, tenths(errorrate(passerrors, passkeys)), NORMAL);
}

// The lesson runs have ended their last line before this, so a run that
// typed nothing in no time writes nothing at all.
void showtotal()
{
    if (totalkeys > 0) {
        putstr(NORMAL);
        putstr(msgtotalhead);
        putfmt(msgperkey, CYAN, tenths(perkey(totalseconds, totalkeys)), NORMAL);
    }
    if (totalseconds > 0)
        putfmt(msgtotalperminute, CYAN, tenths(perminute(totalkeys, totalseconds)), NORMAL);
    else if (totalkeys > 0)
        putstr("\n");

    showreal(totalkeys, totalerrors, totalseconds, msgtotalrealperkey, msgtotalrealperminute);

    if (totalkeys > 0)
        putfmt(msgtotalerrorrate, YELLOW, tenths(errorrate(totalerrors, totalkeys)), NORMAL);

    if (totalkeys > 0 || totalseconds > 0) {
        putfmt(msgtotalkeys, CYAN, static_cast<int>(totalkeys), NORMAL);
        putfmt(msgtotalseconds, CYAN, static_cast<long>(totalseconds), NORMAL);
    }
}
