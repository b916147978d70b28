// The practice log kept when VARKULOG names a file: one record for every
// drilled line and one for every pass. Without VARKULOG every call is a
// no-op and no file is touched.
#pragma once

#include <cstdint>
#include <span>

// Opens the log before the first lesson; a log that cannot be opened
// ends the program.
void logopen();
void logpassbegin(const char *name, std::int16_t remaining, std::int16_t total);
// One drilled line: wholepairs are the stroke pairs of model (counted in
// pairs) that the answer typed as whole characters, hintedpairs those whose
// keys the learner asked to see; keytimes holds the time of each byte of
// answer in milliseconds from the model shown.
void logline(const char *model, const char *answer, std::span<const std::int16_t> wholepairs,
             std::span<const std::int16_t> hintedpairs, std::span<const std::int32_t> keytimes,
             std::int32_t errors, std::int32_t seconds, std::int64_t millis);
// After the pass report, with the pass's figures.
void logpassend(bool interrupted, std::int32_t keys, std::int32_t errors, std::int32_t seconds);
