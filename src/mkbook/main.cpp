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
    "usage: varku-mkbook [-f] [-o book] [-w words] [-S sentences] [-c counts]\n"
    "                    [-b blocklist] [table]\n"
    "\n"
    "Makes a graded lesson book for varku from a stroke table (Shift_JIS or\n"
    "EUC-JP) and writes it in the table's encoding to standard output, or to\n"
    "the file named by -o. Without a table name, zekin.tbl is looked for as\n"
    "varku does: in the current directory, then in $VARKU (or %s).\n"
    "\n"
    "  -o book   write the book to this file; an existing file is kept\n"
    "  -f        overwrite the file of -o when it exists\n"
    "  -w words  take words from this list: EDICT lines or one word a line,\n"
    "            UTF-8, EUC-JP or Shift_JIS, most frequent first\n"
    "  -S sentences  close the later lessons with these sentences, one a line\n"
    "  -c counts  teach the characters in the order of these counts: a\n"
    "            character, a tab and its count a line\n"
    "  -b blocklist  make no line that holds one of these words\n"
    "  -h, --help  this text\n"
    "\n"
    "Each of the four files defaults to its namesake in the library directory\n"
    "(words.txt, sentences.txt, chars.tsv, blocklist.txt), where it is used\n"
    "when it is there; \"-\" for a file goes without it.\n"
    "\n"
    "The lessons teach the key pairs from the easiest to the hardest: home\n"
    "rows in the favoured hand order first, then the other rows, the inner\n"
    "columns and the other hand orders, each with its words and, from the\n"
    "300th character on, its sentences; characters come back 1, 4, 16 and\n"
    "48 lessons after they are taught, and closing reviews end the course.\n";

static void usagefail()
{
    putstr("usage: varku-mkbook [-f] [-o book] [-w words] [-S sentences] [-c counts] [-b blocklist] [table]\n");
    fatal();
}

static const char *leafname(const char *path)
{
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// A file named on the command line, "-" for none, or else the file of
// that name in the library directory when there is one.
static std::string source(const char *named, const char *fallback)
{
    if (named != nullptr)
        return std::strcmp(named, "-") == 0 ? std::string() : std::string(named);
    std::string path = std::string(libdir) + "/" + fallback;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

int main(int argc, char **argv)
{
    openstdfds();
    std::setlocale(LC_CTYPE, "");
    uselibdir();
    const char *table = nullptr, *output = nullptr, *wordlist = nullptr, *sentences = nullptr;
    const char *counts = nullptr, *blocklist = nullptr;
    bool force = false, options = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (options && (a == "-h" || a == "--help")) {
            std::printf(helptext, installlibdir);
            return 0;
        } else if (options && (a == "-f" || a == "--force")) {
            force = true;
        } else if (options && (a == "-o" || a == "-w" || a == "-S" || a == "-c" || a == "-b")) {
            if (i + 1 == argc)
                usagefail();
            const char *&to = a == "-o" ? output : a == "-w" ? wordlist : a == "-S" ? sentences : a == "-c" ? counts : blocklist;
            to = argv[++i];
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
    std::string words = source(wordlist, "words.txt"), said = source(sentences, "sentences.txt");
    std::string count = source(counts, "chars.tsv"), blocked = source(blocklist, "blocklist.txt");
    coursetext text;
    if (!words.empty())
        text.words = readwords(words.c_str(), tableeuc);
    if (!said.empty())
        text.sentences = readsentences(said.c_str(), tableeuc);
    if (!count.empty())
        text.counts = readcounts(count.c_str(), tableeuc);
    if (!blocked.empty())
        text.blocked = readblocked(blocked.c_str(), tableeuc);
    std::vector<std::string> header = {
        std::string("# varku lesson book made by varku-mkbook from ") + leafname(table != nullptr ? table : "zekin.tbl"),
    };
    if (!words.empty())
        header.push_back(std::string("# with words from ") + leafname(words.c_str()));
    if (!said.empty())
        header.push_back(std::string("# with sentences from ") + leafname(said.c_str()));
    std::string book = makebook(text, header);

    writebook(book, output, force);
    return 0;
}
