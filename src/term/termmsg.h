// The terminal layer's only texts. An entry that cannot be had leaves the
// ANSI defaults in force, and the run goes on with them.
#pragma once

inline constexpr char msgnoentry[] = "can't find termcap entry for \"%s\".\n";
inline constexpr char msgdefaults[] = "use control sequence for pc98.\n";
// A screen that can no longer be written to ends the run; the reason goes
// to the standard error stream, which may still reach someone.
inline constexpr char msgwritefailed[] = "varku: cannot write to the terminal: %s\n";
