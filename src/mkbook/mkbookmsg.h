// The texts of varku-mkbook, in ASCII: its messages go to the standard
// error stream, its help to standard output, and its book's header lines
// and lesson titles into the book, which varku shows.
#pragma once

inline constexpr char msghelp[] =
    "usage: varku-mkbook [-f] [-o book] [-w words] [-S sentences] [-c counts]\n"
    "                    [-l levels] [-b blocklist] [table]\n"
    "       varku-mkbook --text text [-f] [-o lesson] [table]\n"
    "\n"
    "Makes a graded lesson book for varku from a stroke table (Shift_JIS or\n"
    "EUC-JP) and writes it in the table's encoding to standard output, or to\n"
    "the file named by -o. Without a table name, zekin.tbl is looked for as\n"
    "varku does: in the current directory, then in $VARKU (or %s).\n"
    "\n"
    "  -o book   write the book to this file; an existing file is kept\n"
    "  -f        overwrite the file of -o when it exists\n"
    "  -w words  take words from this list: EDICT lines or one word a line,\n"
    "            UTF-8, EUC-JP or Shift_JIS, most frequent first\n"
    "  -S sentences  close the lessons from lesson 12 on with these\n"
    "            sentences, one a line\n"
    "  -c counts  teach the characters in the order of these counts: a\n"
    "            character, a tab and its count a line\n"
    "  -l levels  teach the characters of level 1 by lesson 30 and those of\n"
    "            level 2 by lesson 70: a character, a tab and 1 or 2 a line\n"
    "  -b blocklist  make no line that holds one of these words\n"
    "  --text text  make a lesson of this text (UTF-8, EUC-JP or Shift_JIS)\n"
    "            instead of a book: its sentences, broken at commas and at 36\n"
    "            characters, leaving out the lines with a character the table\n"
    "            lacks; drill it with varku -2 lesson\n"
    "  -h, --help  this text\n"
    "\n"
    "Each of the five files defaults to its namesake in the library directory\n"
    "(words.txt, sentences.txt, everyday.tsv or else chars.tsv, levels.tsv,\n"
    "blocklist.txt), where it is used when it is there; \"-\" for a file goes\n"
    "without it.\n"
    "\n"
    "The lessons teach the characters in the order of the counts, the levels'\n"
    "by their lessons, each lesson those of one hand order, the one its chart\n"
    "shows, with its words and, from lesson 12 on, its sentences; characters\n"
    "come back 1, 4 and 16 lessons after they are taught, and closing\n"
    "reviews end the course.\n";
inline constexpr char msgusage[] =
    "usage: varku-mkbook [-f] [-o book] [-w words] [-S sentences] [-c counts] [-l levels] [-b blocklist] [table]\n"
    "       varku-mkbook --text text [-f] [-o lesson] [table]\n";

inline constexpr char msgunknown[] = "varku-mkbook: unknown option %s\n";
// A file named on the command line: its name, then why.
inline constexpr char msgnamed[] = "varku-mkbook: %s: %s\n";
inline constexpr char msgnotfile[] = "neither a regular file nor a FIFO";
inline constexpr char msgtoolong[] = "varku-mkbook: %s: more than %zu lines\n";

// The cells left out of the lessons, and why.
inline constexpr char msgleftcell[] = "varku-mkbook: left out the cell %c%c (bytes %02X %02X): %s";
inline constexpr char msgleftfirst[] = " %c%c";
inline constexpr char msgnolead[] = "its first byte is no first byte to varku";
inline constexpr char msgnultrail[] = "its second byte is NUL";
inline constexpr char msgnotrail[] = "its second byte is no part of a character";
inline constexpr char msgtypedearlier[] = "its character is typed as the earlier cell";

// Writing the book: what failed, on which file, and the system's reason.
inline constexpr char msgfailed[] = "varku-mkbook: %s %s: %s\n";
inline constexpr char msgcannotwrite[] = "cannot write";
inline constexpr char msgcannotfollow[] = "cannot follow";
inline constexpr char msgcannotopen[] = "cannot open";
inline constexpr char msgcannotreplace[] = "cannot replace";
inline constexpr char msgcannotcreate[] = "cannot create";
inline constexpr char msgcannotcreatein[] = "cannot create a file in";
inline constexpr char msgcannotmode[] = "cannot set the mode of";
inline constexpr char msgstdout[] = "standard output";
inline constexpr char msgexists[] = "varku-mkbook: %s exists; -f overwrites it\n";

// A lesson the blocklist leaves no lines for.
inline constexpr char msgblockedchar[] = "varku-mkbook: the blocklist holds %s, which lesson %d teaches\n";
inline constexpr char msgnodrawn[] = "varku-mkbook: lesson %d: every line drawn of %s holds a blocked word\n";

// A lesson of a text: the lines left out, with the characters that the
// table lacks after it, and the texts that make no lesson.
inline constexpr char msgtextleftout[] = "varku-mkbook: %s: left out %zu of %zu lines for characters the table lacks: ";
inline constexpr char msgtextnone[] = "varku-mkbook: %s: no line to drill\n";
inline constexpr char msgtexttoolong[] = "varku-mkbook: %s: %zu lines, more than the %d of a lesson\n";

// The book's header lines, each with a file's name.
inline constexpr char msgmadefrom[] = "# varku lesson book made by varku-mkbook from ";
inline constexpr char msgwordsfrom[] = "# with words from ";
inline constexpr char msgsentencesfrom[] = "# with sentences from ";

// The lesson titles: the first group a lesson teaches, by its hand order,
// its two rows and its columns.
inline constexpr char msginnercolumns[] = ", inner columns";
inline constexpr char msgfourfingers[] = ", four fingers";
inline constexpr char msgandmore[] = " and more: ";
inline constexpr char msgclosingtitle[] = "-- Closing review %d of %d: words and sentences of the whole course";
inline constexpr const char *msgrowname[4] = {"digit", "upper", "home", "lower"};
