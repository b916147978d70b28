// The stroke table, read by varku's own loader, so that a table that
// varku takes makes a book and one that it refuses is refused here with
// the same words. The only difference: a table named on the command line
// is reported under its own name.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
#include "base/base.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// A named table, or word list, is opened as given: a directory or a
// missing file is the user's mistake about the name, which the search
// message would not describe. A device (a link to /dev/zero) is refused
// as varku refuses one: its lines never end.
FILE *opennamed(const char *name)
{
    FILE *fp = std::fopen(name, "r");
    const char *why = std::strerror(errno);
    if (fp != nullptr) {
        struct stat st;
        if (fstat(fileno(fp), &st) != 0 || S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))
            return fp;
        std::fclose(fp);
        why = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : msgnotfile;
    }
    putfmt(msgnamed, caretform(name).c_str(), why);
    fatal();
}

void readtable(const char *name)
{
    if (name == nullptr)
        loadtable();
    else
        readstrokes(opennamed(name), name);
}
