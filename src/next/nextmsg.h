// The texts of varku-next, in ASCII: the terminal's charset does not matter.
#pragma once

// Holds the wording for usage, errors, the plan, the choice before varku runs and the outcome
// after it, as constant strings that any source file can include without a duplicate definition.
// Some are printf formats, whose conversions must match the caller's arguments in type and order;
// others are fragments that end in a space because a value follows. The defaults quoted in the
// usage text are plain words, so a changed default has to be changed here too.
inline constexpr char msgusage[] =
    "usage: varku-next [-c] [-s] [--plan] [--mastery PERCENT] [--slow SECONDS] [log]\n"
    "Chooses what to practise today from the practice log (the log named here,\n"
    "else VARKULOG, else $XDG_STATE_HOME/varku/log) and the course, and runs\n"
    "varku on it: a review of the characters that are due, else the first\n"
    "lesson of the course not yet mastered.\n"
    "  -c, -s             passed on to varku\n"
    "  --plan             show the progress and what comes next; run nothing\n"
    "  --mastery PERCENT  a lesson is mastered by a pass with at most this\n"
    "                     error rate (default 3)\n"
    "  --slow SECONDS     a character recalled in more than this, or in more than\n"
    "                     2.5 times the learner's median, is slow (default 3)\n"
    "  --help             this text\n";

// The forked child in run.cpp also starts its errors with this, on stderr, which is unbuffered, so
// the text is out before _exit skips the stdio flush.
inline constexpr char msgprefix[] = "varku-next: ";
inline constexpr char msgnovalue[] = "missing value after ";
inline constexpr char msgunknown[] = "unknown option ";
inline constexpr char msgtwologs[] = "more than one log named: ";
inline constexpr char msgnohome[] = "no state folder: set HOME or XDG_STATE_HOME";
inline constexpr char msgopenlog[] = "cannot open the log ";
inline constexpr char msgreadlog[] = "cannot read the log ";
inline constexpr char msgbadmastery[] = "not a percentage from 0 to 100: ";
inline constexpr char msgbadslow[] = "not a number of seconds from 0.001 to 3600: ";
// The path that varkupath leaves in looked fits here; if readlink fails, that is the bare program
// name without a folder.
inline constexpr char msgnovarku[] = "cannot find ";
inline constexpr char msgwrite[] = "cannot write to the standard output";
inline constexpr char msgstatedir[] = "cannot make the state folder ";
inline constexpr char msgwritereview[] = "cannot write the review ";
// Printed by the child only when execv returns; the child then exits with 127, which runvarku
// returns like a status of varku's own, not as -1.
inline constexpr char msgrun[] = "cannot run ";
inline constexpr char msgshadow[] = "the file %s would be read in place of lesson %s of the course; "
                                    "rename it or run varku yourself\n";
// Takes a long long, then a noun that agrees with it, such as "1 character" or "2 characters".
inline constexpr char msgstale[] = "%lld %s of the log passed over: their keys type others in this table\n";
inline constexpr char msgcharacter[] = "character", msgcharacters[] = "characters";
// Followed by the state folder when the child's chdir or setenv fails, before varku is started.
inline constexpr char msgprepare[] = "cannot prepare ";

// --plan
inline constexpr char msglessons[] = "Lessons mastered: %zu of %zu (a pass with at most %s %% errors)\n";
inline constexpr char msgchars[] = "Characters taught: %zu (learning %zu, mastered %zu)\n";
inline constexpr char msgdue[] = "Due today: %zu\n";
// The boxes of the schedule: how many taught characters wait each interval.
inline constexpr char msgboxdays[] = "Interval in days:";
inline constexpr char msgboxcount[] = "Characters:";
// Takes an int, right-aligned in four columns; a number of four digits leaves no gap before it.
inline constexpr char msgboxcell[] = "%4d";
inline constexpr char msgnextlesson[] = "next: lesson %s\n";
inline constexpr char msgnextreview[] = "next: review %zu\n";
inline constexpr char msgnextdone[] = "next: done\n";

// The choice, before varku starts.
inline constexpr char msgreview[] = "Review: %zu of %zu characters due; %zu lines\n";
// For a review that cannot hold all that is due: makereview stops at 12 lines, and a due character
// found in no usable line stays out.
inline constexpr char msgreviewpart[] = "Review: %zu of %zu characters due, %zu of them in %zu lines\n";
inline constexpr char msglessonnew[] = "Lesson %s: not practised yet; mastered at %s %%\n";
// Percentages arrive as text already formatted, and %% prints one percent sign: "4.1" and "3" give
// "last pass 4.1 % errors; mastered at 3 %".
inline constexpr char msglessonlast[] = "Lesson %s: last pass %s %% errors; mastered at %s %%\n";
inline constexpr char msglessonctrlc[] = "Lesson %s: last pass ended by Ctrl-C; mastered at %s %%\n";
inline constexpr char msgdone[] = "Every lesson is mastered and no character is due.\n";

// The outcome, after varku, with the choice said again: varku's screen
// took the place of the line that said it.
inline constexpr char msgmastered[] = "Lesson %s: %s %% errors, mastered (pass mark %s %%)\n";
inline constexpr char msgnotyet[] = "Lesson %s: %s %% errors, not mastered yet (pass mark %s %%)\n";
inline constexpr char msgctrlcnotyet[] = "Lesson %s: ended by Ctrl-C, not mastered yet (pass mark %s %%)\n";
inline constexpr char msgnopass[] = "Lesson %s: no pass finished (pass mark %s %%)\n";
// This and the pieces below carry no newline, and the counts no separator, so whoever joins them
// must add both.
inline constexpr char msgreviewof[] = "Review of %zu due %s";
inline constexpr char msgreviewctrlc[] = ", ended by Ctrl-C";
inline constexpr char msgreviewnopass[] = ", no pass finished";
// What became of the due characters, each part said only when it holds any.
inline constexpr char msgrecalled[] = "%zu recalled, on to a longer interval";
inline constexpr char msgslowkept[] = "%zu slow, interval kept";
inline constexpr char msgmissed[] = "%zu missed, back to one day";
inline constexpr char msgnotreached[] = "%zu not reached, still due";
