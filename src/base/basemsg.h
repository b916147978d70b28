// The texts of the shared services.
#pragma once

// Written when memory runs out, by getmem and by the library's
// allocations alike: straight to standard error, past the output buffer,
// which could need memory of its own.
inline constexpr char msgheapexhausted[] = "heap exhausted";
