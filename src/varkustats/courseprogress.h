// varku-stats' view of the course: how far the log has come through it,
// worked out as varku-next works it out (progress/).
#pragma once

#include "progress/progress.h"
#include "varkustats/varkustats.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct courseview {
    bool found = false;               // a table and a course were there to read
    std::string missing;              // else why not, and where they were looked for
    std::string text;                 // the report's section, in ASCII
    // Characters learned (taught) by the end of each day on which one was,
    // by YYYYMMDD, in order.
    std::vector<std::pair<std::int32_t, std::size_t>> learned;
    // What each cell's character is to the learner today, as svgchart
    // takes it (varkustats.h).
    std::vector<std::uint8_t> states;
};

// The course's progress is read from the same records as the sums, in
// the same pass: a log that is a pipe can be read only once. startcourse
// reads the course from the library directory (a course that cannot be
// found leaves view.found false, and view.missing says why); the hook of
// coursehook then takes the log's records as readlog passes them on, and
// endcourse gives the view. A log never read is one with nothing in it.
struct courseread {
    course c;
    learner l;
    historyreader *history = nullptr;
    courseview view;
};
void startcourse(courseread &cr);
recordhook coursehook(courseread &cr);
courseview endcourse(courseread &cr);
