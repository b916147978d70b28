// The stroke table, read by varku's own loader, so that a table that
// varku takes makes a book and one that it refuses is refused here with
// the same words. The only difference: a table named on the command line
// is reported under its own name.
#include "mkbook/mkbook.h"
#include "base/base.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// A named table, or word list, is opened as given: a directory or a
// missing file is the user's mistake about the name, which the search
// message would not describe.
FILE *opennamed(const char *name)
{
    FILE *fp = std::fopen(name, "r");
    int err = errno;
    if (fp != nullptr) {
        struct stat st;
        if (fstat(fileno(fp), &st) != 0 || !S_ISDIR(st.st_mode))
            return fp;
        std::fclose(fp);
        err = EISDIR;
    }
    putfmt("varku-mkbook: %s: %s\n", name, std::strerror(err));
    fatal();
}

void readtable(const char *name)
{
    if (name == nullptr)
        loadtable();
    else
        readstrokes(opennamed(name), name);
}
