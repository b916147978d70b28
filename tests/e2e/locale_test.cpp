// Every program writes its messages in the charset the locale names, the
// same bytes from each: a bad stroke table under a UTF-8, an EUC-JP and
// the C locale. The codeset is read from the locale variables' names, so
// a locale that the system lacks (ja_JP.eucJP here, as a rule) still
// names its codeset. The output is read back as UTF-8 from the codeset,
// so that a wrong message shows as text.
#include "e2e/pty.h"
#include "support/scratch.h"
#include "support/text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const char badtablemessage[] =
    "\"zekin.tbl\", 2行目が漢字以外の文字を含んでいるようです. .\n"
    "Zekin表の漢字コードを再確認して下さい.\n"
    "Varkuは, EUC, ShiftJIS(MS漢字)どちらかを用います. \n";
const char banner[] = "\x1b[32m varku : Zekin Trainer  version " VARKU_VERSION "\n\n\x1b[0m";

struct localecase {
    const char *lang;
    const char *codeset;   // of the expected bytes
};

struct programcase {
    const char *name;
    const char *args;
    bool banner;   // the trainer greets before it reads the table
};

}  // namespace

TEST(locale, messagesinthelocalescharset)
{
    scratch dir("varku-e2e-locale");
    dir.write("zekin.tbl", "stroke table\nabc\n");
    dir.write("empty.log", "");
    const localecase locales[] = {{"C.UTF-8", "UTF-8"}, {"ja_JP.eucJP", "EUC-JP"}, {"C", "CP932"}};
    const programcase programs[] = {
        {VARKU_BIN, "1", true},
        {VARKU_DVORAK_BIN, "1", true},
        {VARKU_NEXT_BIN, "--plan", false},
        {VARKU_STATS_BIN, "empty.log", false},
        {VARKU_MKBOOK_BIN, "zekin.tbl -o book.txt", false},
    };
    for (const localecase &l : locales)
        for (const programcase &p : programs) {
            std::string cmd = "cd '" + dir.str() + "' && env -i HOME='" + dir.str() + "' VARKU='" + dir.str() +
                              "' LANG=" + l.lang + " '" + p.name + "' " + p.args + " </dev/null";
            cmdresult r = command(cmd);
            std::string want = (p.banner ? std::string(banner) : "") + badtablemessage;
            EXPECT_EQ(r.status, 1) << cmd << "\n" << r.output;
            EXPECT_EQ(asutf8(r.output, l.codeset), want) << cmd;
            // Byte for byte: the text written back in the codeset is the output.
            EXPECT_EQ(convert(want, "UTF-8", l.codeset).value_or("(no such text in the codeset)"), r.output) << cmd;
        }
}
