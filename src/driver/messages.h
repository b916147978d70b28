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

// 画面が小さすぎます. %s%d%s桁, %s%d%s行以上の画面で起動して下さい.
inline constexpr char msgsmallwindow[] =
    "\x89\xe6\x96\xca\x82\xaa\x8f\xac\x82\xb3\x82\xb7\x82\xac\x82\xdc\x82\xb7. "
    "%s%d%s\x8c\x85, %s%d%s\x8ds\x88\xc8\x8f\xe3\x82\xcc\x89\xe6\x96\xca\x82\xc5"
    "\x8bN\x93\xae\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2.\n";

// Written when memory runs out, by getmem and by the library's
// allocations alike: straight to standard error, past the output buffer,
// which could need memory of its own.
inline constexpr char msgheapexhausted[] = "heap exhausted";
