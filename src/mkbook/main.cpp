// varku-mkbook: the command line; the book is made whole in memory and
// written out at the end (output.cpp), so that a failure on the way
// leaves no half-written file behind.
#include "mkbook/mkbook.h"
#include "base/base.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"
#include "term/sys.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

static const char helptext[] =
    "usage: varku-mkbook [-f] [-o book] [-w words] [table]\n"
    "\n"
    "Makes a graded lesson book for varku from a stroke table (Shift_JIS or\n"
    "EUC-JP) and writes it in the table's encoding to standard output, or to\n"
    "the file named by -o. Without a table name, zekin.tbl is looked for as\n"
    "varku does: in the current directory, then in $VARKU (or %s).\n"
    "\n"
    "  -o book   write the book to this file; an existing file is kept\n"
    "  -f        overwrite the file of -o when it exists\n"
    "  -w words  take words from this list: EDICT lines or one word a line,\n"
    "            EUC-JP or Shift_JIS; without it, character drills only\n"
    "  -h, --help  this text\n"
    "\n"
    "The lessons teach the key pairs from the easiest to the hardest: home\n"
    "rows in the favoured hand order first, then the other rows, the inner\n"
    "columns and the other hand orders, with a review after every four.\n";

static void usagefail()
{
    putstr("usage: varku-mkbook [-f] [-o book] [-w words] [table]\n");
    fatal();
}

static const char *leafname(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

int main(int argc, char **argv)
{
    std::setlocale(LC_CTYPE, "");
    if (const char *dir = std::getenv("VARKU"))
        libdir = dir;
    const char *table = nullptr, *output = nullptr, *wordlist = nullptr;
    bool force = false, options = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (options && (a == "-h" || a == "--help")) {
            std::printf(helptext, VARKU_LIBDIR);
            return 0;
        } else if (options && (a == "-f" || a == "--force")) {
            force = true;
        } else if (options && (a == "-o" || a == "-w")) {
            if (i + 1 == argc)
                usagefail();
            (a == "-o" ? output : wordlist) = argv[++i];
        } else if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            putfmt("varku-mkbook: unknown option %s\n", argv[i]);
            usagefail();
        } else if (table == nullptr) {
            table = argv[i];
        } else {
            usagefail();
        }
    }
    checkfree(output, force);

    readtable(table);
    reportcells();
    std::vector<bookword> words;
    if (wordlist != nullptr)
        words = readwords(wordlist, tableeuc);
    std::vector<std::string> header = {
        std::string("# varku lesson book made by varku-mkbook from ") + leafname(table != nullptr ? table : "zekin.tbl"),
    };
    if (wordlist != nullptr)
        header.push_back(std::string("# with words from ") + leafname(wordlist));
    std::string book = makebook(words, header);

    writebook(book, output, force);
    return 0;
}
