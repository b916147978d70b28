// The console seam for the companion programs that talk to no terminal
// themselves (varku-mkbook, varku-stats, varku-next). Messages, which the
// shared code writes in Shift_JIS, go to the standard error stream,
// converted as varku converts its screen (to UTF-8 or EUC-JP when the
// locale names one); standard output stays the program's own.
#include "term/charset.h"
#include "term/console.h"
#include "term/sys.h"
#include "term/term.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

// The charset is chosen at the first message, from the locale the program
// took at its start, as varku chooses its own.
void conopen() {}

// Each write is converted whole: a message is written in one piece, so no
// character is cut between two. A message that cannot be written has
// nowhere else to go.
void conwrite(const char *s, std::size_t n)
{
    static bool chosen;
    if (!chosen) {
        charsetopen(envcodeset());
        chosen = true;
    }
    std::string out;
    charsetconv(s, n, out);
    charsetflush(out);
    writeall(STDERR_FILENO, out.data(), out.size());
}

void conflush() {}

// The shared code linked in here has readers of keys and clocks that
// this program never calls.
int conread()
{
    return -1;
}

void conlost() {}

void conhold(bool) {}

heldtime conheld()
{
    return {0, 0};
}

std::int64_t conclock()
{
    return 0;
}

std::int64_t conmillis()
{
    return 0;
}

void conundo(const char *) {}

int conlines()
{
    return 0;
}

int concolumns()
{
    return 0;
}

void fatal()
{
    flushout();
    std::exit(1);
}
