// The course's progress for varku-stats: lessons mastered, characters
// learned, mastered and due, from the same schedule varku-next keeps.
#include "varkustats/courseprogress.h"
#include "varkustats/statsmsg.h"
#include "log/logread.h"
#include "progress/progress.h"
#include "base/base.h"
#include "term/sys.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

// The mastery varku-next takes when it is given none.
constexpr std::int32_t defaultmastery = 30;

static std::string section(const course &c, const progress &p)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, msgcourse, c.bookpath.c_str(), p.mastered, p.lessons, p.taught, p.masteredchars, p.due);
    return buf;
}

courseview courseprogress(const std::string &path)
{
    courseview v;
    course c;
    std::string err;
    uselibdir();
    // A table in a state folder that is not the learner's own is not read.
    std::string dir = statedir();
    if (!readcourse(c, distrust(dir).empty() ? dir : "", err)) {
        v.missing = err;
        return v;
    }
    learner l;
    bool notafile;
    int fd = openlog(path.c_str(), isdefaultlog(path) ? O_NOFOLLOW : 0, notafile);
    if (fd >= 0) {
        bool ok = readprogress(fd, c, l);
        close(fd);
        if (!ok)
            return v;
    }
    std::int32_t today = dayof(static_cast<std::int64_t>(std::time(nullptr)));
    v.found = true;
    progress p = assess(c, l, today, defaultmastery);
    v.text = section(c, p);
    for (int cell = 0; cell < ncells; cell++)
        v.states.push_back(static_cast<std::uint8_t>(stateof(p, cell)));
    for (const auto &[day, n] : taughtbyday(c, l))
        v.learned.emplace_back(ymdof(day), n);
    return v;
}
