// The practice log's texts: its writer's, and what its readers say alike.
#pragma once

// The practice log's failures, in ASCII so that they read the same in
// any charset; the path and the reason follow.
inline constexpr char msglogopen[] = "varku: cannot open the practice log ";
inline constexpr char msglogwrite[] = "varku: cannot write the practice log ";

// Said by every reader of the log, with the count and msgline or msglines.
inline constexpr char msgdamagedlines[] = "%lld %s of the log passed over: damaged or not a record of varku";
inline constexpr char msgline[] = "line";
inline constexpr char msglines[] = "lines";
// A log that is neither a regular file nor a FIFO (a device would be read
// for ever); the name follows.
inline constexpr char msglognotafile[] = "neither a regular file nor a FIFO: ";
