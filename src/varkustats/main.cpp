// varku-stats: the practice log that varku keeps under VARKULOG, read back
// as progress by day and the characters that hold the learner back.
#include "varkustats/varkustats.h"
#include "varkustats/courseprogress.h"
#include "progress/progress.h"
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

static const char usagetext[] =
    "usage: varku-stats [options] [log]\n"
    "Reads the practice log that varku writes when VARKULOG names a file\n"
    "(the log named here, else VARKULOG, else $XDG_STATE_HOME/varku/log, the\n"
    "log varku-next keeps) and shows the progress by day, the characters with\n"
    "the highest miss rate and the progress through the course.\n"
    "  --last          only the last run of varku in the log\n"
    "  --from DATE     only days from DATE on (YYYY-MM-DD, local time)\n"
    "  --to DATE       only days up to DATE\n"
    "  --lesson NAME   only the lesson NAME, as it was named to varku\n"
    "  --svg FILE      also write a chart of speed, error rate and characters\n"
    "                  learned to FILE\n"
    "  --help          this text\n"
    "Kanji are written as varku writes them: in UTF-8 or EUC-JP where LC_ALL,\n"
    "LC_CTYPE or LANG names one, else in Shift_JIS.\n";

constexpr std::size_t weakcount = 15;

struct options {
    statsquery q;
    std::string log;
    bool named = false;               // the log was named, not the default
    const char *svg = nullptr;
};

[[noreturn]] static void fail(const char *what, const char *name, const char *detail)
{
    std::string msg = "varku-stats: ";
    msg += what;
    if (name != nullptr)
        logescape(msg, name, false);
    if (detail != nullptr) {
        msg += ": ";
        logescape(msg, detail, false);
    }
    msg += '\n';
    std::fputs(msg.c_str(), stderr);
    std::exit(1);
}

static void readoptions(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        auto value = [&]() -> const char * {
            if (i + 1 >= argc)
                fail("missing value after ", a, nullptr);
            return argv[++i];
        };
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(usagetext, stdout);
            std::exit(0);
        } else if (std::strcmp(a, "--last") == 0) {
            o.q.lastrun = true;
        } else if (std::strcmp(a, "--from") == 0 || std::strcmp(a, "--to") == 0) {
            const char *v = value();
            if (!parseday(v, a[2] == 'f' ? o.q.fromday : o.q.today))
                fail("not a date (YYYY-MM-DD): ", v, nullptr);
        } else if (std::strcmp(a, "--lesson") == 0) {
            o.q.lesson = value();
            if (o.q.lesson.empty())
                fail("empty lesson name", nullptr, nullptr);
        } else if (std::strcmp(a, "--svg") == 0) {
            o.svg = value();
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fputs(usagetext, stderr);
            fail("unknown option ", a, nullptr);
        } else if (!o.log.empty()) {
            fail("more than one log named: ", a, nullptr);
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
            fail("no log: name one, set VARKULOG or HOME (see --help)", nullptr, nullptr);
    }
}

// The old picture stays whole until the new one is: a full disk or a file
// size limit leaves it as it was.
static void writesvg(const char *path, const std::string &svg)
{
    if (!replacefile(path, svg, 0666))
        fail("cannot write ", path, std::strerror(errno));
}

// The picture named as the log it is drawn from would take its place.
static void refuseoverlog(const char *svg, int logfd, const char *log)
{
    struct stat a, b;
    if (svg != nullptr && logfd >= 0 && stat(svg, &a) == 0 && fstat(logfd, &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        fail("the picture would take the place of the log ", log, nullptr);
}

int main(int argc, char **argv)
{
    openstdfds();
    // The character type alone: figures keep their point under any locale.
    std::setlocale(LC_CTYPE, "");
    options o;
    readoptions(argc, argv, o);
    // The default log not made yet is a history with nothing in it, as
    // varku-next takes it; a log named that is not there is a mistake. A
    // FIFO without a writer reads as an empty log instead of hanging, and
    // a slow writer is still waited for.
    logstats st;
    if (!o.named) {
        std::string why = distrust(statedir());
        if (!why.empty())
            fail(why.c_str(), nullptr, nullptr);
    }
    int nofollow = isdefaultlog(o.log) ? O_NOFOLLOW : 0;
    int fd = openunblocked(o.log.c_str(), O_RDONLY | O_CLOEXEC | nofollow);
    if (fd < 0 && (errno != ENOENT || o.named))
        fail("cannot open ", o.log.c_str(), std::strerror(errno));
    refuseoverlog(o.svg, fd, o.log.c_str());
    if (fd >= 0) {
        if (!readlog(fd, o.q, st))
            fail("cannot read ", o.log.c_str(), std::strerror(errno));
        close(fd);
    }
    courseview cv = courseprogress(o.log);

    std::string out;
    if (o.q.lastrun)
        out += "The last run only.\n";
    if (st.days.empty())
        out += "No practice recorded";
    else
        out += daytable(st) + "\n" + weakest(st, weakcount);
    if (st.days.empty())
        out += o.q.lastrun || o.q.fromday || o.q.today || !o.q.lesson.empty()
                   ? " that matches the options.\n" : ".\n";
    // Appended piece by piece: g++ at -O3 takes "\n" + a temporary string
    // for an overlapping copy and warns.
    if (st.damaged > 0) {
        out += '\n';
        out += std::to_string(st.damaged);
        out += st.damaged == 1 ? " line" : " lines";
        out += " of the log passed over: damaged or not a record of varku.\n";
    }
    if (cv.found) {
        out += '\n';
        out += cv.text;
    }
    // The charset varku writes on this terminal: the locale variables name
    // UTF-8 or EUC-JP, else Shift_JIS goes out as it is.
    const char *codeset = envcodeset();
    out = tocharset(out, codeset != nullptr ? codeset : "CP932");
    std::fwrite(out.data(), 1, out.size(), stdout);
    if (o.svg != nullptr)
        writesvg(o.svg, svgchart(st, cv.learned, cv.states));
    if (std::fflush(stdout) != 0)
        return 1;
    return 0;
}
