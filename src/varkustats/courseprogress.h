// varku-stats' view of the course: how far the log has come through it,
// worked out as varku-next works it out (progress/).
#pragma once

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

// Reads the course from the library directory and the log at path once
// more; a course that cannot be found leaves found false, and missing
// says why.
courseview courseprogress(const std::string &path);
