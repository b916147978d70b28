// varku-stats: the practice log that varku keeps under VARKULOG, read back
// as progress by day and the characters that hold the learner back.
#include "varkustats/varkustats.h"
#include "varkustats/courseprogress.h"
#include "varkustats/statsmsg.h"
#include "progress/progress.h"
#include "log/logmsg.h"
#include "base/base.h"
#include "term/charset.h"
#include "term/sys.h"

#include <clocale>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// The old picture stays whole until the new one is: a full disk or a file
// size limit leaves it as it was.
static void writesvg(const char *path, const std::string &svg)
{
    if (!replacefile(path, svg, 0666))
        failwith(msgcannotwrite, path, errno);
}

// The picture named as the log it is drawn from would take its place.
static void refuseoverlog(const char *svg, int logfd, const char *log)
{
    struct stat a, b;
    if (svg != nullptr && logfd >= 0 && stat(svg, &a) == 0 && fstat(logfd, &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        failwith(msgoverlog, log);
}

int main(int argc, char **argv)
{
    // A standard output closed by the caller (>&-) would be /dev/null from
    // here on, and the report lost without a word.
    bool outclosed = fcntl(1, F_GETFD) == -1 && errno == EBADF;
    openstdfds();
    // The character type alone: figures keep their point under any locale.
    std::setlocale(LC_CTYPE, "");
    options o;
    readoptions(argc, argv, o);
    // The default log not made yet is a history with nothing in it, as
    // varku-next takes it; a log named that is not there is a mistake.
    logstats st;
    if (!o.named) {
        std::string why = distrust(statedir());
        if (!why.empty())
            failwith(why.c_str());
    }
    bool notafile;
    int fd = openlog(o.log.c_str(), isdefaultlog(o.log) ? O_NOFOLLOW : 0, notafile);
    if (notafile)
        failwith(msglognotafile, o.log);
    if (fd < 0 && (errno != ENOENT || o.named))
        failwith(msgcannotopen, o.log, errno);
    refuseoverlog(o.svg, fd, o.log.c_str());
    courseread cr;
    startcourse(cr);
    recordhook course = coursehook(cr);
    if (fd >= 0) {
        if (!readlog(fd, o.q, st, cr.view.found ? &course : nullptr))
            failwith(msgcannotread, o.log, errno);
        close(fd);
    }
    courseview cv = endcourse(cr);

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
    const char *codeset = envcodeset();
    out = tocharset(out, codeset != nullptr ? codeset : "CP932");
    bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0;
    int err = outclosed ? EBADF : errno;
    if (o.svg != nullptr)
        writesvg(o.svg, svgchart(st, cv.learned, cv.states));
    // Output that could not be written is a failure, as in varku: a closed
    // or full standard output leaves nothing for the learner to read.
    if (!written || outclosed)
        failwith(msgwriteout, {}, err);
    return 0;
}
