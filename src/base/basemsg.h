// The texts of the shared services.
#pragma once

// Written when memory runs out, by getmem and by the library's
// allocations alike: straight to standard error, past the output buffer,
// which could need memory of its own.
inline constexpr char msgheapexhausted[] = "heap exhausted";

// A table, lesson or book that is a device (a link to /dev/zero, a
// terminal) would be read for ever; the name follows, in caret form.
inline constexpr char msgnotafile[] = "varku: neither a regular file nor a FIFO: %s\n";
