// The texts of varku-stats, in ASCII but for the characters it shows,
// which go out in the terminal's charset.
#pragma once

inline constexpr char msgusage[] =
    "usage: varku-stats [options] [log]\n"
    "Reads the practice log that varku writes when VARKULOG names a file\n"
    "(the log named here, else VARKULOG, else $XDG_STATE_HOME/varku/log, the\n"
    "log varku-next keeps) and shows the progress by day, the characters with\n"
    "the highest miss rate, the slowest characters and the progress through\n"
    "the course.\n"
    "  --last          only the last run of varku in the log\n"
    "  --from DATE     only days from DATE on (YYYY-MM-DD, local time)\n"
    "  --to DATE       only days up to DATE\n"
    "  --lesson NAME   only the lesson NAME, as it was named to varku\n"
    "  --svg FILE      also write a chart of speed, error rate and characters\n"
    "                  learned to FILE\n"
    "  --help          this text\n"
    "Kanji are written as varku writes them: in UTF-8 or EUC-JP where LC_ALL,\n"
    "LC_CTYPE or LANG names one, else in Shift_JIS.\n";

// Failures: the prefix, the text, then a name or a reason.
inline constexpr char msgprefix[] = "varku-stats: ";
inline constexpr char msgnovalue[] = "missing value after ";
inline constexpr char msgbaddate[] = "not a date (YYYY-MM-DD): ";
inline constexpr char msgemptylesson[] = "empty lesson name";
inline constexpr char msgunknown[] = "unknown option ";
inline constexpr char msgtwologs[] = "more than one log named: ";
inline constexpr char msgnolog[] = "no log: name one, set VARKULOG or HOME (see --help)";
inline constexpr char msgcannotwrite[] = "cannot write ";
inline constexpr char msgcannotopen[] = "cannot open ";
inline constexpr char msgcannotread[] = "cannot read ";
inline constexpr char msgwriteout[] = "cannot write the report";
inline constexpr char msgoverlog[] = "the picture would take the place of the log ";

// Around the reports.
inline constexpr char msglastrun[] = "The last run only.\n";
inline constexpr char msgnopractice[] = "No practice recorded";
inline constexpr char msgnomatch[] = " that matches the options.\n";
inline constexpr char msgnopracticeend[] = ".\n";
// The course could not be read: why, with where it was looked for.
inline constexpr char msgnocourse[] = "Course progress left out: %s (VARKU names the library directory)\n";

// Progress by day.
inline constexpr char msgdayhead[] =
    "Progress by day (kpm: keystrokes per minute, bar: kpm)\n"
    "date        passes   lines      keys      kpm  error%\n";
inline constexpr char msgdayrow[] = "%-10s %7lld %7lld %9lld %8s %7s  ";
inline constexpr char msgdaydate[] = "%04d-%02d-%02d";
inline constexpr char msgtotal[] = "total";

// The layout a log names nowhere.
inline constexpr char msgunknownlayout[] = "unknown";

// The weakest characters.
inline constexpr char msgweakhead[] = "Weakest characters (keys in the %s layout)\n";
inline constexpr char msgweaknone[] = "none: every character drilled was typed whole\n";
inline constexpr char msgweakcolumns[] = "keys  drilled    whole  missed%  character\n";
inline constexpr char msgweakrow[] = " %c%c  %8lld %8lld  %7s  ";

// The slowest characters: the median time from the key before a
// character to its second stroke.
inline constexpr char msgslowesthead[] = "Slowest characters (median recall time; keys in the %s layout)\n";
inline constexpr char msgslowestnone[] =
    "none: no character with key times was drilled %lld times or more\n";
inline constexpr char msgslowestcolumns[] = "keys  drilled   median s  character\n";
inline constexpr char msgslowestrow[] = " %c%c  %8lld  %9s  ";
inline constexpr char msgminuteormore[] = ">=60";

// The course's progress; the book's path first.
inline constexpr char msgcourse[] =
    "Course progress (%s)\n"
    "lessons mastered     %zu of %zu\n"
    "characters learned   %zu\n"
    "  mastered           %zu (an interval of 16 days or more)\n"
    "  due today          %zu\n";
