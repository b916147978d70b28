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
inline constexpr char msgtoomanylessons[] =
    "\x83" "e\x83L\x83X\x83g\x82\xcd\x8d\xc5\x91\xe5%s%d%s\x8c\xc2\x82\xdc\x82\xc5\x82\xc5\x82\xb7.";

// The texts of the pass report and the summary, in Shift_JIS. Each keeps
// its own form: the summary's real figures stand on two lines and its real
// keystrokes per minute has no point.
// 毎打鍵 %s%s%s ミリ秒,
inline constexpr char msgperkey[] =
    "\x96\x88\x91\xc5\x8c\xae %s%s%s \x83\x7e\x83\x8a\x95\x62, ";
// 毎打鍵 %s%s%s ミリ秒,   (two blanks at the end)
inline constexpr char msgrealperkey[] =
    "\x96\x88\x91\xc5\x8c\xae %s%s%s \x83\x7e\x83\x8a\x95\x62,  ";
// 毎打鍵 %s%s%s ミリ秒\n
inline constexpr char msgtotalrealperkey[] =
    "\x96\x88\x91\xc5\x8c\xae %s%s%s \x83\x7e\x83\x8a\x95\x62\n";
// 毎分 %s%s%s 打鍵.
inline constexpr char msgperminute[] = "\x96\x88\x95\xaa %s%s%s \x91\xc5\x8c\xae.";
// 毎分 %s%s%s 打鍵.\n
inline constexpr char msgtotalperminute[] = "\x96\x88\x95\xaa %s%s%s \x91\xc5\x8c\xae.\n";
// 毎分 %s%s%s 打鍵
inline constexpr char msgtotalrealperminute[] = "\x96\x88\x95\xaa %s%s%s \x91\xc5\x8c\xae";
// (実成績)\n
inline constexpr char msgreal[] = "(\x8e\xc0\x90\xac\x90\xd1)\n";
// エラーレート %s %s %s%%.\n
inline constexpr char msgerrorrate[] =
    "\x83\x47\x83\x89\x81\x5b\x83\x8c\x81\x5b\x83\x67 %s %s %s%%.\n";
// エラーレート %s%s %s%%.\n
inline constexpr char msgtotalerrorrate[] =
    "\x83\x47\x83\x89\x81\x5b\x83\x8c\x81\x5b\x83\x67 %s%s %s%%.\n";
// [総合成績]\n
inline constexpr char msgtotalhead[] = "[\x91\x8d\x8d\x87\x90\xac\x90\xd1]\n";
// \n総計 %s%d%s 打鍵,\n
inline constexpr char msgtotalkeys[] = "\n\x91\x8d\x8c\x76 %s%d%s \x91\xc5\x8c\xae,\n";
// 総時間 %s%ld%s 秒.\n\n
inline constexpr char msgtotalseconds[] = "\x91\x8d\x8e\x9e\x8a\xd4 %s%ld%s \x95\x62.\n\n";

// The header name of the one mixed pass of -shuffle.
inline constexpr char msgshufflename[] = "shuffled";
