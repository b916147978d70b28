// varku-mkbook: the command line; the book is made whole in memory and
// written out at the end (output.cpp), so that a failure on the way
// leaves no half-written file behind.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
#include "base/base.h"
#include "lesson/lesson.h"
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
    // "lists/words.txt" gives "words.txt", and a name without a slash comes back whole. The result
    // points into path and lives no longer than it.
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// A file named on the command line, "-" for none, or else the file of
// that name in the library directory when there is one.
static std::string source(const char *named, const char *fallback)
{
    // A named file is not tested here, so a wrong name ends the program in opennamed, while a
    // missing fallback is passed over silently. An empty result means no file to main.
    if (named != nullptr)
        return std::strcmp(named, "-") == 0 ? std::string() : std::string(named);
    std::string path = std::string(libdir) + "/" + fallback;
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? path : std::string();
}

// A lesson file's lines all go into the line table, with its end mark.
constexpr int maxlessonlines = linetabsize - 1;

// What the command line asks for.
struct request {
    const char *table = nullptr, *output = nullptr, *wordlist = nullptr, *sentences = nullptr;
    const char *counts = nullptr, *levels = nullptr, *blocklist = nullptr, *text = nullptr;
    bool force = false;
};

static request readargs(int argc, char **argv)
{
    request rq;
    bool options = true;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (options && (a == "-h" || a == "--help")) {
            std::printf(msghelp, installlibdir);
            std::exit(0);
        } else if (options && (a == "-f" || a == "--force")) {
            rq.force = true;
        } else if (options
                   && (a == "-o" || a == "-w" || a == "-S" || a == "-c" || a == "-l" || a == "-b" || a == "--text")) {
            if (i + 1 == argc)
                usagefail();
            const char *&to = a == "-o" ? rq.output : a == "-w" ? rq.wordlist : a == "-S" ? rq.sentences
                : a == "-c" ? rq.counts : a == "-l" ? rq.levels : a == "-b" ? rq.blocklist : rq.text;
            to = argv[++i];
        } else if (options && a == "--") {
            options = false;
        } else if (options && a.size() > 1 && a[0] == '-') {
            putfmt(msgunknown, argv[i]);
            usagefail();
        } else if (rq.table == nullptr) {
            rq.table = argv[i];
        } else {
            usagefail();
        }
    }
    // A lesson of a text takes none of the course's sources.
    if (rq.text != nullptr && (rq.wordlist || rq.sentences || rq.counts || rq.levels || rq.blocklist))
        usagefail();
    return rq;
}

static std::string makecourse(const request &rq)
{
    std::string words = source(rq.wordlist, "words.txt"), said = source(rq.sentences, "sentences.txt");
    // The counts of everyday text order a course best; those the table
    // was made from will do.
    std::string count = source(rq.counts, "everyday.tsv"), blocked = source(rq.blocklist, "blocklist.txt");
    if (count.empty() && rq.counts == nullptr)
        count = source(nullptr, "chars.tsv");
    std::string level = source(rq.levels, "levels.tsv");
    coursetext text;
    if (!words.empty())
        text.words = readwords(words.c_str(), tableeuc);
    if (!said.empty())
        text.sentences = readsentences(said.c_str(), tableeuc);
    if (!count.empty())
        text.counts = readcounts(count.c_str(), tableeuc);
    if (!level.empty())
        text.levels = readcounts(level.c_str(), tableeuc);
    if (!blocked.empty())
        text.blocked = readblocked(blocked.c_str(), tableeuc);
    std::vector<std::string> header = {
        std::string(msgmadefrom) + leafname(rq.table != nullptr ? rq.table : "zekin.tbl"),
    };
    if (!words.empty())
        header.push_back(std::string(msgwordsfrom) + leafname(words.c_str()));
    if (!said.empty())
        header.push_back(std::string(msgsentencesfrom) + leafname(said.c_str()));
    return makebook(text, header);
}

// The lesson of a text, with what it left out said; a text that leaves
// nothing to drill, or more lines than a lesson holds, ends the program.
static std::string maketextfile(const request &rq)
{
    textlesson tl = maketext(rq.text);
    std::string name = caretform(rq.text);
    std::size_t kept = tl.lines - tl.leftout;
    if (tl.leftout > 0) {
        putfmt(msgtextleftout, name.c_str(), tl.leftout, tl.lines);
        putstr(tl.missing.c_str());
        putstr("\n");
    }
    if (kept == 0) {
        putfmt(msgtextnone, name.c_str());
        fatal();
    }
    if (kept > static_cast<std::size_t>(maxlessonlines)) {
        putfmt(msgtexttoolong, name.c_str(), kept, maxlessonlines);
        fatal();
    }
    flushout();
    return tl.lesson;
}

int main(int argc, char **argv)
{
    openstdfds();
    std::setlocale(LC_CTYPE, "");
    uselibdir();
    request rq = readargs(argc, argv);
    checkfree(rq.output, rq.force);
    readtable(rq.table);
    reportcells();
    std::string out = rq.text != nullptr ? maketextfile(rq) : makecourse(rq);
    writebook(out, rq.output, rq.force);
    return 0;
}
