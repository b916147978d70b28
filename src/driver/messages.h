// The driver's texts, in Shift_JIS as they reach the terminal. Each one
// is kept next to its readable form; a hex escape that a hex digit would
// follow is closed first, since the escape would swallow the digit.
#pragma once

// The start-up banner, between GREEN and NORMAL.
inline constexpr char msgbanner[] = " varku : Zekin Trainer  version %s\n\n";

// The usage banner: the first line in green, then the credits.
inline constexpr char msgusagename[] = " Zekin trainer ";
inline constexpr char msgusageversion[] = "varku Version %s\n\n";
inline constexpr char msgusagecredit[] =
    "    Types kanji as the two Zekin strokes that make each one.\n"
    "    Lessons come from lesson files or from the lesson book.\n"
    "\n"
    "    Usage: varku [-h] [-c] [-s] [-shuffle] [-count] lesson ...\n";
inline constexpr char msgusagedate[] = "        Last modify on %s\n\n";
inline constexpr char usagedate[] = "90-12-29";

// テキストは最大%s%d%s個までです.
inline constexpr char msgtoomany[] =
    "\x83" "e\x83L\x83X\x83g\x82\xcd\x8d\xc5\x91\xe5%s%d%s\x8c\xc2\x82\xdc\x82\xc5\x82\xc5\x82\xb7.";
