// A text as a lesson: where its lines break, which it leaves out and why,
// that its three encodings and the table's two make the same lesson, and
// what makes no lesson.
#include "data/datafixture.h"
#include "data/mkbookrun.h"
#include "mkbook/mkbook.h"

#include <gtest/gtest.h>

using textlessontest = tablestate;

static const std::string bundled = std::string(VARKU_DATA_DIR) + "/zekin.tbl";

// The lesson of a UTF-8 text on the bundled table, in UTF-8.
static textlesson lessonof(const std::string &utf8, const char *encoding = "UTF-8")
{
    writefile("text", *convert(utf8, "UTF-8", encoding));
    textlesson tl = maketext("text");
    tl.lesson = convert(tl.lesson, tableeuc ? "EUC-JP-MS" : "CP932", "UTF-8").value_or("<not converted>");
    tl.missing = convert(tl.missing, "CP932", "UTF-8").value_or("<not converted>");
    return tl;
}

TEST_F(textlessontest, breaksatsentencesthencommasthenevenly)
{
    readtable(bundled.c_str());
    struct row {
        const char *text, *lesson;
    } rows[] = {
        // a sentence a line, whatever ends it
        {"名前はまだ無い。どこで生れたか！何でも？\n", "名前はまだ無い。\nどこで生れたか！\n何でも？\n"},
        // the closing bracket stays with the end inside it
        {"「はい。」と彼は言った。\n", "「はい。」\nと彼は言った。\n"},
        // a line of the text ends a line, though no sentence ends there
        {"名前は\nまだ無い\n", "名前は\nまだ無い\n"},
        // a byte-order mark, as a Windows editor writes one, is no character
        // of the text, and neither are the carriage returns of its lines
        {"\xEF\xBB\xBF名前は\r\nまだ無い。\r\n", "名前は\nまだ無い。\n"},
        // blanks, ASCII and ideographic, are no keys; a blank line makes no line
        {"　名前 は\tまだ\n\n 　\n", "名前はまだ\n"},
        // 39 characters: as many clauses as fit in each line
        {"とても長い文で、読点で区切られていて、三十六文字を超えるので、二行になります。\n",
         "とても長い文で、読点で区切られていて、三十六文字を超えるので、\n二行になります。\n"},
        // 40 characters without a comma: two even halves of 20
        {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり\n",
         "あいうえおかきくけこさしすせそたちつてと\nなにぬねのはひふへほまみむめもやゆよらり\n"},
    };
    for (const row &r : rows) {
        textlesson tl = lessonof(r.text);
        EXPECT_EQ(tl.lesson, r.lesson) << r.text;
        EXPECT_EQ(tl.leftout, 0u) << r.text;
    }
}

// A line with a character the table lacks is left out; each such
// character is named once, in the order met: a kanji as itself, ASCII
// as itself, a character Shift_JIS lacks by its code point.
TEST_F(textlessontest, leavesoutlineswithcharactersthetablelacks)
{
    readtable(bundled.c_str());
    textlesson tl = lessonof("吾輩は猫である。名前はまだ無い。\nLinuxを使う。吾輩だ。\n😀です。\n");
    EXPECT_EQ(tl.lesson, "名前はまだ無い。\n");
    EXPECT_EQ(tl.lines, 5u);
    EXPECT_EQ(tl.leftout, 4u);
    EXPECT_EQ(tl.missing, "吾 輩 L i n u x U+1F600");
}

// The same text in Shift_JIS and EUC-JP, and on a table in EUC-JP.
TEST_F(textlessontest, everyencodingmakesthesamelesson)
{
    const std::string text = "吾輩は猫である。名前はまだ無い。「どこで生れたか？」\n";
    const std::string want = "名前はまだ無い。\n「どこで生れたか？」\n";
    readtable(bundled.c_str());
    for (const char *enc : {"UTF-8", "CP932", "EUC-JP"}) {
        textlesson tl = lessonof(text, enc);
        EXPECT_EQ(tl.lesson, want) << enc;
        EXPECT_EQ(tl.missing, "吾 輩") << enc;
    }
    std::optional<std::string> euc = convert(slurp(bundled), "SHIFT_JIS", "EUC-JP");
    ASSERT_TRUE(euc.has_value());
    writefile("euc.tbl", *euc);
    dropstrokeindex();
    readtable("euc.tbl");
    ASSERT_TRUE(tableeuc);
    for (const char *enc : {"UTF-8", "CP932", "EUC-JP"}) {
        textlesson tl = lessonof(text, enc);
        EXPECT_EQ(tl.lesson, want) << enc << " on an EUC-JP table";
        EXPECT_EQ(tl.missing, "吾 輩") << enc << " on an EUC-JP table";
    }
}

// Bytes that are no text leave nothing to drill, and do no harm.
TEST_F(textlessontest, binarybytesmakenolesson)
{
    readtable(bundled.c_str());
    std::string bytes;
    for (int i = 0; i < 4096; i++)
        bytes += static_cast<char>((i * 7919) % 256);
    writefile("text", bytes);
    textlesson tl = maketext("text");
    EXPECT_EQ(tl.lesson, "");
    EXPECT_EQ(tl.leftout, tl.lines);
}

// The command line of --text, and the texts that make no lesson: nothing
// to drill, or more lines than varku holds in one lesson.
TEST_F(textlessontest, textsthatmakenolesson)
{
    writefile("none", "Linux\nGNU\n");
    writefile("long", repeat(sjis("名前。"), 1000));
    writefile("short", sjis("名前。"));
    writefile("taken", "mine\n");
    struct row {
        const char *args;
        const char *says;              // in the message, or the output's start for status 0
        int status;
    } rows[] = {
        {"--text", "usage", 1},                                   // no text named
        {"--text short -w words", "usage", 1},                    // the course's sources are for a book
        {"--text nothere", "nothere: No such file or directory", 1},
        {"--text /dev/zero", "/dev/zero: neither a regular file nor a FIFO", 1},
        {"--text none", "none: no line to drill", 1},
        {"--text long", "long: 1000 lines, more than the 999 of a lesson", 1},
        {"--text short -o taken", "taken exists; -f overwrites it", 1},
    };
    for (const row &r : rows) {
        runresult got = mkbook(bundled + " " + r.args);
        EXPECT_EQ(got.status, r.status) << r.args << ": " << got.err;
        EXPECT_NE(got.err.find(r.says), std::string::npos) << r.args << ": " << got.err;
        EXPECT_EQ(got.out, "") << r.args;
    }
    EXPECT_TRUE(slurp("taken") == "mine\n");
    runresult got = mkbook("--text long -f -o taken " + bundled);
    EXPECT_EQ(got.status, 1);
    EXPECT_TRUE(slurp("taken") == "mine\n") << "a text that makes no lesson replaces no file";
    got = mkbook("--text short -f -o taken " + bundled);
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_TRUE(slurp("taken") == sjis("名前。\n"));
}
