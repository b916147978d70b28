// The practice log kept when VARKULOG names a file: one record for every
// drilled line and one for every pass. Without VARKULOG every call is a
// no-op and no file is touched.
#pragma once

#include <cstdint>

// Opens the log before the first lesson; a log that cannot be opened
// ends the program.
void logopen();
void logpassbegin(const char *name, std::int16_t remaining, std::int16_t total);
// After the answer to model was aligned (the alignment tables hold it).
void logline(const char *model, const char *answer, std::int32_t errors,
             std::int32_t seconds, std::int64_t millis);
void logpassend(bool interrupted);
