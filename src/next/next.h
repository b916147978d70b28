// varku-next: what to practise today, chosen from the practice log and the
// course (progress/), and a run of varku on it.
#pragma once

#include "progress/progress.h"

#include <string>
#include <vector>

constexpr std::size_t reviewmin = 8, reviewmax = 12;

// A review: course lines that hold the due characters, then the slow ones,
// and no character not yet taught, and the hand order most of the due
// characters share.
struct review {
    std::vector<const std::string *> lines;
    char hands[2] = {'R', 'L'};
    std::size_t covered = 0;          // due characters the lines hold
    std::size_t slowcovered = 0;      // slow characters the lines hold
};

review makereview(const course &c, const progress &p);
// Writes the review as a lesson file in the table's encoding, whole: a
// temporary file in the same folder, then renamed. False with errno set.
bool writereview(const std::string &path, const review &r);

struct runoptions {
    bool blankecho = false;           // -c
    bool blankends = false;           // -s
    std::string log;                  // absolute
    std::string dir;                  // the state folder, varku's working directory
};

// varku, the build of the layout that wrote the log, found beside this
// program; empty with errno set when there is none to run, and then
// looked holds the path it was looked for at.
std::string varkupath(const std::string &layoutname, std::string &looked);
// Runs varku on lesson on this terminal and returns its exit status
// (128 + the signal that ended it); -1 with errno set when it could not
// be started.
int runvarku(const std::string &program, const runoptions &o, const std::string &lesson);
// The request to end (SIGTERM, SIGHUP) that was passed on to varku while
// it ran; 0 when none came.
int endrequest();
// Writes text to the standard output whole; with nowait, only what can be
// written at once, for a caller asked to end: a terminal that nobody
// reads must not hold it. False with errno set when not all was written.
bool writeout(const std::string &text, bool nowait);
