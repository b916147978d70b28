// The console seam for the companion programs that talk to no terminal
// themselves (varku-mkbook, varku-stats, varku-next). Messages, which the
// shared code writes in Shift_JIS, go to the standard error stream, turned
// into UTF-8 when the locale is a UTF-8 one; standard output stays the
// program's own.
#include "term/console.h"
#include "term/sys.h"
#include "term/term.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <string>
#include <unistd.h>

// A message that cannot be written has nowhere else to go.
static void writeall(const char *s, std::size_t n)
{
    writeall(STDERR_FILENO, s, n);
}

void conopen() {}

void conwrite(const char *s, std::size_t n)
{
    const char *codeset = nl_langinfo(CODESET);
    iconv_t cd = std::strcmp(codeset, "UTF-8") == 0 ? openconverter("UTF-8", "CP932") : noconverter;
    if (cd == noconverter) {
        writeall(s, n);
        return;
    }
    std::string in(s, n), out(4 * n + 16, '\0');
    char *ip = in.data(), *op = out.data();
    std::size_t il = n, ol = out.size();
    // A byte that is no character is passed on as it is.
    while (il > 0 && iconv(cd, &ip, &il, &op, &ol) == std::size_t(-1)) {
        if (ol == 0)
            break;
        *op++ = *ip++;
        il--;
        ol--;
    }
    iconv_close(cd);
    writeall(out.data(), out.size() - ol);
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

std::int32_t conclock()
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
