// The terminal layer's only texts: an entry that cannot be had leaves the
// ANSI defaults in force, and the run goes on with them.
#pragma once

inline constexpr char msgnoentry[] = "can't find termcap entry for \"%s\".\n";
inline constexpr char msgdefaults[] = "use control sequence for pc98.\n";
