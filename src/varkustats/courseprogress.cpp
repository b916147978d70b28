// The course's progress for varku-stats: lessons mastered, characters
// learned, mastered and due, from the same schedule varku-next keeps.
#include "varkustats/courseprogress.h"
#include "varkustats/statsmsg.h"
#include "progress/progress.h"
#include "base/base.h"

#include <cstdio>
#include <ctime>

// The mastery varku-next takes when it is given none.
constexpr std::int32_t defaultmastery = 30;

static std::string section(const course &c, const progress &p)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, msgcourse, c.bookpath.c_str(), p.mastered, p.lessons, p.taught, p.masteredchars, p.due);
    return buf;
}

void startcourse(courseread &cr)
{
    std::string err;
    uselibdir();
    // A table in a state folder that is not the learner's own is not read.
    std::string dir = statedir();
    if (!readcourse(cr.c, distrust(dir).empty() ? dir : "", err)) {
        cr.view.missing = err;
        return;
    }
    cr.view.found = true;
    cr.history = beginhistory(cr.c, cr.l);
}

static void take(void *with, logreader &log, const logrecord &rec)
{
    historyrecord(*static_cast<historyreader *>(with), log, rec);
}

recordhook coursehook(courseread &cr)
{
    return recordhook{take, cr.history};
}

courseview endcourse(courseread &cr)
{
    if (!cr.view.found)
        return cr.view;
    endhistory(cr.history, 0);
    cr.history = nullptr;
    std::int32_t today = dayof(static_cast<std::int64_t>(std::time(nullptr)));
    progress p = assess(cr.c, cr.l, today, defaultmastery);
    cr.view.text = section(cr.c, p);
    for (int cell = 0; cell < ncells; cell++)
        cr.view.states.push_back(static_cast<std::uint8_t>(stateof(p, cell)));
    for (const auto &[day, n] : taughtbyday(cr.c, cr.l))
        cr.view.learned.emplace_back(ymdof(day), n);
    return cr.view;
}
