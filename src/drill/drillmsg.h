// Every text the drill folder writes, in Shift_JIS as it reaches the
// terminal, each next to its readable form. The line limit's two halves
// frame the count in yellow, both when the 127th key ends the program
// (drill.cpp) and when an over-long answer reaches the alignment
// (align.cpp).
#pragma once

inline constexpr char headname[] = "Lesson %s%s%s ";
inline constexpr char headcount[] = "( %d / %d )";
inline constexpr char headprompt[] = "Press [return] key.";
inline constexpr char emptyanswer[] = "?\n";

// 一行は   (a line holds at most ... strokes)
inline constexpr char msglimithead[] = "\x88\xea\x8d\x73\x82\xcd ";
// ストロークまでです.\n
inline constexpr char msglimittail[] =
    "\x83\x58\x83\x67\x83\x8d\x81\x5b\x83\x4e\x82\xdc\x82\xc5\x82\xc5\x82\xb7.\n";
