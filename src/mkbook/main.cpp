// varku-mkbook: the command line, and the book written out whole at the
// end, so that a failure on the way leaves no half-written file behind.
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

static void failed(const char *what, const char *name)
{
    putfmt("varku-mkbook: %s %s: %s\n", what, name, std::strerror(errno));
    fatal();
}

static void writebook(int fd, const std::string &s, const char *name)
{
    if (!writeall(fd, s.data(), s.size()))
        failed("cannot write", name);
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
    struct stat st;
    if (output != nullptr && !force && stat(output, &st) == 0) {
        putfmt("varku-mkbook: %s exists; -f overwrites it\n", output);
        fatal();
    }

    readtable(table);
    std::vector<bookword> words;
    if (wordlist != nullptr)
        words = readwords(wordlist, tableeuc);
    std::vector<std::string> header = {
        std::string("# varku lesson book made by varku-mkbook from ") + leafname(table != nullptr ? table : "zekin.tbl"),
    };
    if (wordlist != nullptr)
        header.push_back(std::string("# with words from ") + leafname(wordlist));
    std::string book = makebook(words, header);

    if (output == nullptr) {
        writebook(STDOUT_FILENO, book, "standard output");
        return 0;
    }
    int fd = open(output, O_WRONLY | O_CREAT | (force ? O_TRUNC : O_EXCL), 0644);
    if (fd < 0)
        failed("cannot create", output);
    writebook(fd, book, output);
    if (close(fd) != 0)
        failed("cannot write", output);
    return 0;
}
