// The stroke table as varku's loader reads it: the same line reads, the
// same checks and the same messages, so that a table that varku takes
// makes a book and one that it refuses is refused here with the same
// words. The only difference: a table named on the command line is
// reported under its own name.
#include "mkbook/mkbook.h"
#include "driver/driver.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// Zekinテーブルが見つかりません. \n
static const char notfound1[] =
    "Zekin\x83" "e\x81[\x83u\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1. \n";
// ファイル "%s"を現ディレクトリか, もしくは\n
static const char notfound2[] =
    "\x83t\x83@\x83" "C\x83\x8b \"%s\"\x82\xf0\x8c\xbb\x83" "f\x83" "B\x83\x8c\x83N\x83g\x83\x8a\x82\xa9, "
    "\x82\xe0\x82\xb5\x82\xad\x82\xcd\n";
// "%s"に置いて下さい. \n
static const char notfound3[] = "\"%s\"\x82\xc9\x92u\x82\xa2\x82\xc4\x89\xba\x82\xb3\x82\xa2. \n";
// "%s", %d行目が漢字以外の文字を含んでいるようです. .\n
static const char badline1[] =
    "\"%s\", %d\x8ds\x96\xda\x82\xaa\x8a\xbf\x8e\x9a\x88\xc8\x8aO\x82\xcc\x95\xb6\x8e\x9a\x82\xf0"
    "\x8a\xdc\x82\xf1\x82\xc5\x82\xa2\x82\xe9\x82\xe6\x82\xa4\x82\xc5\x82\xb7. .\n";
// Zekin表の漢字コードを再確認して下さい.\n
static const char badline2[] =
    "Zekin\x95\x5c\x82\xcc\x8a\xbf\x8e\x9a\x83R\x81[\x83h\x82\xf0\x8d\xc4\x8am\x94" "F"
    "\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2.\n";
// Varkuは, EUC, ShiftJIS(MS漢字)どちらかを用います. \n
static const char badline3[] =
    "Varku\x82\xcd, EUC, ShiftJIS(MS\x8a\xbf\x8e\x9a)\x82\xc7\x82\xbf\x82\xe7\x82\xa9\x82\xf0"
    "\x97p\x82\xa2\x82\xdc\x82\xb7. \n";

static const char tablename[] = "zekin.tbl";

// A named table is opened as given: a directory or a missing file is the
// user's mistake about the name, which the search message would not
// describe.
static FILE *opennamed(const char *name)
{
    FILE *fp = std::fopen(name, "r");
    int err = errno;
    if (fp != nullptr) {
        struct stat st;
        if (fstat(fileno(fp), &st) != 0 || !S_ISDIR(st.st_mode))
            return fp;
        std::fclose(fp);
        err = EISDIR;
    }
    putfmt("varku-mkbook: %s: %s\n", name, std::strerror(err));
    fatal();
}

void readtable(const char *name)
{
    FILE *fp = name != nullptr ? opennamed(name) : findfile(tablename, "r");
    if (fp == nullptr) {
        putstr(notfound1);
        putfmt(notfound2, tablename);
        putfmt(notfound3, libdir);
        fatal();
    }
    static textfile tf;
    textopen(tf, fp);
    // The loader's line buffer: a longer line spills into the next read,
    // which then counts as a line of its own.
    char line[100];
    readtext(tf, line, sizeof line);
    int lineno = 1;
    bool euc = true;
    for (int k = 0; k < nkeys; k++) {
        // Cleared first: a short line of odd length must not be made
        // whole by the bytes of a longer line before it.
        std::memset(line, 0, sizeof line);
        readtext(tf, line, sizeof line);
        lineno++;
        for (int j = 0; j < nkeys; j++) {
            unsigned char b1 = static_cast<unsigned char>(line[2 * j]);
            unsigned char b2 = static_cast<unsigned char>(line[2 * j + 1]);
            if (b1 < 0x80) {
                std::fclose(fp);
                putfmt(badline1, name != nullptr ? name : tablename, lineno);
                putstr(badline2);
                putstr(badline3);
                fatal();
            }
            stroketab[j][k][0] = b1;
            stroketab[j][k][1] = b2;
            if (b1 < 0xA1 || b1 > 0xFE || b2 < 0xA1 || b2 > 0xFE)
                euc = false;
        }
    }
    std::fclose(fp);
    tableeuc = euc;
}
