// varku-stats: the practice log that varku keeps under VARKULOG, read back
// as progress by day and the characters that hold the learner back.
#include "varkustats/varkustats.h"
#include "varkustats/courseprogress.h"
#include "varkustats/statsmsg.h"
#include "progress/progress.h"
#include "log/logmsg.h"
#include "base/base.h"
#include "term/console.h"
#include "term/sys.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

constexpr std::size_t weakcount = 15, slowcount = 15;

struct options {
    statsquery q;
    std::string log;
    bool named = false;               // the log was named, not the default
    const char *svg = nullptr;
};

[[noreturn]] static void failwith(const char *what, std::string_view name = {}, int err = 0)
{
    fail(msgprefix, what, name, err);
}

static void readoptions(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                failwith(msgnovalue, a);
            return argv[++i];
        };
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(msgusage, stdout);
            std::exit(std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1);
        } else if (std::strcmp(a, "--last") == 0) {
            o.q.lastrun = true;
        } else if (std::strcmp(a, "--from") == 0 || std::strcmp(a, "--to") == 0) {
            const char *v = value();
            if (!parseday(v, a[2] == 'f' ? o.q.fromday : o.q.today))
                failwith(msgbaddate, v);
        } else if (std::strcmp(a, "--lesson") == 0) {
            o.q.lesson = value();
            if (o.q.lesson.empty())
                failwith(msgemptylesson);
        } else if (std::strcmp(a, "--svg") == 0) {
            o.svg = value();
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fputs(msgusage, stderr);
            failwith(msgunknown, a);
        } else if (!o.log.empty()) {
            failwith(msgtwologs, a);
        } else {
            o.log = a;
            o.named = true;
        }
    }
    if (!o.named) {
        const char *env = std::getenv("VARKULOG");
        o.named = env != nullptr && *env != '\0';
        o.log = logpath(nullptr);
        if (o.log.empty())
            failwith(msgnolog);
    }
}

static void writesvg(const char *path, const std::string &svg)
{
    FILE *fp = std::fopen(path, "w");
    if (fp == nullptr)
        failwith(msgcannotwrite, path, errno);
    bool ok = std::fwrite(svg.data(), 1, svg.size(), fp) == svg.size();
    if (std::fclose(fp) != 0 || !ok)
        failwith(msgcannotwrite, path, errno);
}

int main(int argc, char **argv)
{
    // A standard output closed by the caller (>&-) would be /dev/null from
    // here on, and the report lost without a word.
    bool outclosed = fcntl(1, F_GETFD) == -1 && errno == EBADF;
    openstdfds();
    options o;
    readoptions(argc, argv, o);
    // The default log not made yet is a history with nothing in it, as
    // varku-next takes it; a log named that is not there is a mistake.
    logstats st;
    bool notafile;
    int fd = openlog(o.log.c_str(), notafile);
    if (notafile)
        failwith(msglognotafile, o.log);
    if (fd < 0 && (errno != ENOENT || o.named))
        failwith(msgcannotopen, o.log, errno);
    if (fd >= 0) {
        if (!readlog(fd, o.q, st))
            failwith(msgcannotread, o.log, errno);
        close(fd);
    }
    courseview cv = courseprogress(o.log);

    std::string out;
    if (o.q.lastrun)
        out += msglastrun;
    if (st.days.empty()) {
        out += msgnopractice;
    } else {
        out += daytable(st);
        out += '\n';
        out += weakest(st, weakcount);
        out += '\n';
        out += slowest(st, slowcount);
    }
    if (st.days.empty())
        out += o.q.lastrun || o.q.fromday || o.q.today || !o.q.lesson.empty() ? msgnomatch : msgnopracticeend;
    // Appended piece by piece: g++ at -O3 takes "\n" + a temporary string
    // for an overlapping copy and warns.
    if (st.damaged > 0) {
        out += '\n';
        out += say(msgdamagedlines, static_cast<long long>(st.damaged), st.damaged == 1 ? msgline : msglines);
        out += ".\n";
    }
    out += '\n';
    out += cv.found ? cv.text : say(msgnocourse, cv.missing.c_str());
    // The charset varku writes on this terminal: the locale variables name
    // UTF-8 or EUC-JP, else Shift_JIS goes out as it is.
    const char *codeset = outcodeset(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    out = tocharset(out, codeset != nullptr ? codeset : "CP932");
    bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    int err = outclosed ? EBADF : errno;
    if (o.svg != nullptr)
        writesvg(o.svg, svgchart(st, cv.learned));
    // Output that could not be written is a failure, as in varku: a closed
    // or full standard output leaves nothing for the learner to read.
    if (!written || outclosed)
        failwith(msgwriteout, {}, err);
    return 0;
}
