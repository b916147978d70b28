// varku-mkbook: the command line; the book is made whole in memory and
// written out at the end (output.cpp), so that a failure on the way
// leaves no half-written file behind.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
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

static void usagefail()
{
    putstr(msgusage);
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
            std::printf(msghelp, installlibdir);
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
            putfmt(msgunknown, argv[i]);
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
        std::string(msgmadefrom) + leafname(table != nullptr ? table : "zekin.tbl"),
    };
    if (!words.empty())
        header.push_back(std::string(msgwordsfrom) + leafname(words.c_str()));
    if (!said.empty())
        header.push_back(std::string(msgsentencesfrom) + leafname(said.c_str()));
    std::string book = makebook(text, header);

    writebook(book, output, force);
    return 0;
}
