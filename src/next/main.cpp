// varku-next: one command that knows what to practise today. It reads the
// practice log, the course and the table, says what it chose and why, runs
// varku on it and reports how it went. The schedule and the course are
// progress/'s; the review and the run of varku are this folder's.
#include "next/next.h"
#include "next/nextmsg.h"
#include "base/base.h"
#include "log/logmsg.h"
#include "log/logread.h"
#include "term/sys.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct options {
    bool plan = false;
    std::int32_t mastery = 30;        // tenths of a percent
    std::int32_t slowms = defaultslowms;
    // Points into argv and stays null until a log is named, which is how readoptions notices a
    // second one.
    const char *log = nullptr;
    runoptions run;
};

// Names from the command line, the environment or the book go out escaped:
// they may hold anything.
static std::string shown(const std::string &s)
{
    std::string out;
    logescape(out, s, false);
    return out;
}

[[noreturn]] static void failwith(const char *what, const std::string &name = "", int err = 0)
{
    fail(msgprefix, what, name, err);
}

// A percentage of at most one decimal, as tenths.
static bool parsemastery(const char *s, std::int32_t &tenths)
{
    std::int32_t v = 0;
    int digits = 0;
    // Stopping after four digits keeps v far from overflow; a fifth digit is left in s and refused
    // below.
    for (; *s >= '0' && *s <= '9' && digits < 4; s++, digits++)
        v = v * 10 + (*s - '0');
    // "2.5" gives 2, then 20, then 25; "3" gives 30. In "2.55" the last digit is left over, so the
    // text is refused.
    v *= 10;
    if (*s == '.' && s[1] >= '0' && s[1] <= '9') {
        v += s[1] - '0';
        s += 2;
    }
    // ".5" fails for want of a leading digit, and "100.1" because it comes to 1001. The caller's
    // value is untouched on failure.
    if (digits == 0 || *s != '\0' || v > 1000)
        return false;
    tenths = v;
    return true;
}

// The threshold as it was given: "3", or "2.5".
static std::string masterytext(std::int32_t tenths)
{
    return tenths % 10 == 0 ? std::to_string(tenths / 10) : tenthstext(tenths);
}

// Truncated, as varku's own figures are.
static std::string ratetext(std::int64_t keys, std::int64_t errors)
{
    // 2 errors in 300 keys are 2000 / 300 = 6 tenths, shown as "0.6". Without keys there is no
    // rate, and no division by zero.
    return keys > 0 ? tenthstext(errors * 1000 / keys) : "-";
}

// Seconds with at most three decimals, as milliseconds: more than none,
// at most an hour.
static bool parseslow(const char *s, std::int32_t &ms)
{
    std::int32_t v = 0;
    int digits = 0, decimals = 0;
    for (; *s >= '0' && *s <= '9' && digits < 5; s++, digits++)
        v = v * 10 + (*s - '0');
    if (*s == '.')
        for (s++; *s >= '0' && *s <= '9' && decimals < 3; s++, decimals++)
            v = v * 10 + (*s - '0');
    for (int d = decimals; d < 3; d++)
        v *= 10;
    if (digits == 0 || *s != '\0' || v <= 0 || v > 3600000)
        return false;
    ms = v;
    return true;
}

static void readoptions(int argc, char **argv, options &o)
{
    for (int i = 1; i < argc; i++) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            std::fputs(msgusage, stdout);
            std::exit(0);
        } else if (std::strcmp(a, "-c") == 0) {
            o.run.blankecho = true;
        } else if (std::strcmp(a, "-s") == 0) {
            o.run.blankends = true;
        } else if (std::strcmp(a, "--plan") == 0) {
            o.plan = true;
        } else if (std::strcmp(a, "--mastery") == 0) {
            if (i + 1 >= argc)
                failwith(msgnovalue, "--mastery");
            if (!parsemastery(argv[++i], o.mastery))
                failwith(msgbadmastery, argv[i]);
        } else if (std::strcmp(a, "--slow") == 0) {
            if (i + 1 >= argc)
                failwith(msgnovalue, "--slow");
            if (!parseslow(argv[++i], o.slowms))
                failwith(msgbadslow, argv[i]);
        } else if (a[0] == '-' && a[1] != '\0') {
            std::fputs(msgusage, stderr);
            failwith(msgunknown, a);
        } else if (o.log != nullptr) {
            failwith(msgtwologs, a);
        } else {
            o.log = a;
        }
    }
}

// A log that does not exist yet is a history with nothing in it.
static void readhistory(const std::string &path, const course &c, learner &l, std::int32_t slowms)
{
    l = learner{};
    l.slowms = slowms;
    // A FIFO without a writer reads as empty instead of holding us.
    int nofollow = isdefaultlog(path) ? O_NOFOLLOW : 0;
    bool notafile;
    int fd = openlog(path.c_str(), nofollow, notafile);
    if (notafile)
        failwith(msglognotafile, path);
    if (fd < 0 && errno == ENOENT)
        return;
    if (fd < 0)
        failwith(msgopenlog, path, errno);
    if (!readprogress(fd, c, l)) {
        int err = errno;
        close(fd);
        failwith(msgreadlog, path, err);
    }
    close(fd);
}

static std::int32_t today()
{
    return dayof(static_cast<std::int64_t>(std::time(nullptr)));
}

// The taught characters by the interval they wait: a learner sees them
// move on before any is mastered.
static std::string boxes(const learner &l, const progress &p)
{
    std::array<std::size_t, intervals.size()> n{};
    for (std::size_t cell = 0; cell < ncells; cell++)
        if (p.taughtcell[cell])
            n[static_cast<std::size_t>(std::max<int>(l.cells[cell].level, 0))]++;
    std::string days = msgboxdays, counts = msgboxcount;
    counts.resize(days.size(), ' ');
    for (std::size_t i = 0; i < intervals.size(); i++) {
        days += say(msgboxcell, intervals[i]);
        counts += say(msgboxcell, static_cast<int>(n[i]));
    }
    return days + "\n" + counts + "\n";
}

static std::string plantext(const course &c, const learner &l, const progress &p, std::int32_t mastery)
{
    std::string out = say(msglessons, p.mastered, p.lessons, masterytext(mastery).c_str());
    out += say(msgchars, p.taught, p.learning, p.masteredchars);
    out += boxes(l, p);
    out += say(msgdue, p.due);
    if (l.damaged > 0)
        out += say(msgdamagedlines, static_cast<long long>(l.damaged), l.damaged == 1 ? msgline : msglines) + "\n";
    if (l.stale > 0)
        out += say(msgstale, static_cast<long long>(l.stale), l.stale == 1 ? msgcharacter : msgcharacters);
    if (p.due > 0)
        out += say(msgnextreview, p.due);
    else if (p.next < c.lessons.size())
        out += say(msgnextlesson, shown(c.lessons[p.next].name).c_str());
    else
        out += msgnextdone;
    return out;
}

static std::string expandhome(const std::string &name)
{
    const char *home = std::getenv("HOME");
    std::string out;
    // Every tilde is replaced, not only a leading one: with HOME=/h, "a~b" becomes "a/hb".
    for (char ch : name)
        out += ch == '~' ? std::string(home != nullptr ? home : ".") : std::string(1, ch);
    return out;
}

static bool isfile(const std::string &path)
{
    struct stat st;
    // Anything that exists and is not a folder counts, a FIFO too; stat follows symbolic links.
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// varku takes a lesson from a file of its name before the book: from the
// folder it runs in, then from the library directory.
static std::string shadowing(const std::string &name, const std::string &dir)
{
    std::string expanded = expandhome(name);
    // A relative name is looked up under dir because varku is started with that as its working
    // directory. An empty result means that no file stands in the way.
    std::string here = expanded[0] == '/' ? expanded : dir + "/" + expanded;
    if (isfile(here))
        return here;
    std::string there = std::string(libdir) + "/" + expanded;
    return isfile(there) ? there : "";
}

static std::string absolute(const std::string &path)
{
    // The child changes to the state folder before varku opens the log, so a relative path would
    // lead somewhere else there.
    if (path[0] == '/')
        return path;
    std::string cwd(4096, '\0');
    if (getcwd(cwd.data(), cwd.size()) == nullptr)
        return path;
    // Cuts off the unused null bytes, which would otherwise stand between the folder and the name.
    cwd.resize(std::strlen(cwd.c_str()));
    return cwd + "/" + path;
}

static std::string lessonline(const courselesson &cl, const learner &l, std::int32_t mastery)
{
    std::string name = shown(cl.name), at = masterytext(mastery);
    // Looked up by the raw name; the escaped one is for display only.
    auto it = l.passes.find(cl.name);
    if (it == l.passes.end())
        return say(msglessonnew, name.c_str(), at.c_str());
    const lessonpasses &lp = it->second;
    if (lp.lastinterrupted)
        return say(msglessonctrlc, name.c_str(), at.c_str());
    return say(msglessonlast, name.c_str(), ratetext(lp.lastkeys, lp.lasterrors).c_str(), at.c_str());
}

// A lesson never passed counts as 0, so its first pass shows as a rise in outcome.
static std::int32_t passcount(const learner &l, const std::string &name)
{
    auto it = l.passes.find(name);
    return it == l.passes.end() ? 0 : it->second.count;
}

static std::string reviewoutcome(const learner &was, const learner &now, const lessonpasses *run,
                                 const std::vector<std::int16_t> &due)
{
    std::size_t recalled = 0, slow = 0, missed = 0, left = 0;
    for (std::int16_t cell : due) {
        const cellstate &a = was.cells[static_cast<std::size_t>(cell)];
        const cellstate &b = now.cells[static_cast<std::size_t>(cell)];
        if (b.lastmiss != a.lastmiss)
            missed++;
        else if (b.level > a.level)
            recalled++;
        else if (b.stepday != a.stepday)
            slow++;
        else
            left++;
    }
    std::string out = say(msgreviewof, due.size(), due.size() == 1 ? msgcharacter : msgcharacters);
    if (run == nullptr)
        out += msgreviewnopass;
    else if (run->lastinterrupted)
        out += msgreviewctrlc;
    const char *sep = ": ";
    auto part = [&](const char *format, std::size_t n) {
        if (n == 0)
            return;
        out += sep + say(format, n);
        sep = "; ";
    };
    part(msgrecalled, recalled);
    part(msgslowkept, slow);
    part(msgmissed, missed);
    part(msgnotreached, left);
    return out + "\n";
}

static std::string lessonoutcome(const std::string &name, const lessonpasses *run, std::int32_t mastery)
{
    std::string n = shown(name), at = masterytext(mastery);
    if (run == nullptr)
        return say(msgnopass, n.c_str(), at.c_str());
    if (run->lastinterrupted)
        return say(msgctrlcnotyet, n.c_str(), at.c_str());
    std::string rate = ratetext(run->lastkeys, run->lasterrors);
    return say(mastered(*run, mastery) ? msgmastered : msgnotyet, n.c_str(), rate.c_str(), at.c_str());
}

// The passes of name as the log has them now, or null when varku finished
// none since before.
static const lessonpasses *newpass(const learner &l, const std::string &name, std::int32_t before)
{
    auto it = l.passes.find(name);
    return it != l.passes.end() && it->second.count > before ? &it->second : nullptr;
}

// The review is written before anything is said, so that a failure to
// write it is the only thing said.
static std::string preparereview(const course &c, const progress &p, const std::string &dir)
{
    review r = makereview(c, p);
    std::string path = dir + "/" + reviewname;
    if (!writereview(path, r))
        failwith(msgwritereview, path, errno);
    if (r.covered < p.due)
        return say(msgreviewpart, p.due, p.taught, r.covered, r.lines.size());
    return say(msgreview, p.due, p.taught, r.lines.size());
}

int main(int argc, char **argv)
{
    openstdfds();
    // The character type alone: figures keep their point under any locale.
    std::setlocale(LC_CTYPE, "");
    options o;
    readoptions(argc, argv, o);
    uselibdir();
    // varku runs in the state folder: a library directory named from here
    // is handed on as it is from there.
    static std::string lib;
    if (libdir[0] != '\0' && libdir[0] != '/') {
        lib = absolute(libdir);
        libdir = lib.c_str();
        setenv("VARKU", libdir, 1);
    }
    std::string dir = statedir();
    std::string log = logpath(o.log);
    if (log.empty() || (dir.empty() && !o.plan))
        failwith(msgnohome);
    // varku runs in the folder and reads its table and lessons there first.
    std::string why = distrust(dir);
    if (!why.empty())
        failwith("", why);

    course c;
    std::string err;
    if (!readcourse(c, dir, err))
        failwith("", err);
    learner l;
    readhistory(log, c, l, o.slowms);
    progress p = assess(c, l, today(), o.mastery);
    if (o.plan || (p.due == 0 && p.next == c.lessons.size())) {
        std::string out = o.plan ? plantext(c, l, p, o.mastery) : std::string(msgdone) + msgnextdone;
        if (!writeout(out, false))
            failwith(msgwrite, "", errno);
        return 0;
    }

    std::string looked;
    std::string program = varkupath(l.layoutname, looked);
    if (program.empty())
        failwith(msgnovarku, looked, errno);
    std::string name = p.due > 0 ? reviewname : c.lessons[p.next].name;
    if (p.due == 0) {
        std::string file = shadowing(name, dir);
        if (!file.empty()) {
            std::fputs((msgprefix + say(msgshadow, shown(file).c_str(), shown(name).c_str())).c_str(), stderr);
            return 1;
        }
    }
    if (!makestatedir(dir)) {
        why = distrust(dir);
        if (!why.empty())
            failwith("", why);
        failwith(msgstatedir, dir, errno);
    }
    std::string chosen = p.due > 0 ? preparereview(c, p, dir) : lessonline(c.lessons[p.next], l, o.mastery);
    if (!writeout(chosen, false))
        failwith(msgwrite, "", errno);

    o.run.log = absolute(log);
    o.run.dir = dir;
    std::int32_t before = passcount(l, name);
    int status = runvarku(program, o.run, name);
    if (status < 0)
        failwith(msgrun, program, errno);
    learner now;
    readhistory(log, c, now, o.slowms);
    const lessonpasses *run = newpass(now, name, before);
    std::string said = p.due > 0 ? reviewoutcome(l, now, run, p.duecells) : lessonoutcome(name, run, o.mastery);
    // Asked to end, we say how it went only where that cannot hold us,
    // else we end as asked.
    int sig = endrequest();
    if (!writeout(said, sig != 0)) {
        if (sig == 0)
            failwith(msgwrite, "", errno);
        signal(sig, SIG_DFL);
        raise(sig);
    }
    return status;
}
