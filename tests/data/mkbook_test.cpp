// varku-mkbook run as a program: it writes the book in the table's own
// encoding, keeps existing files, and refuses a bad table with the very
// messages of varku's loader.
#include "base/base.h"
#include "lesson/lesson.h"
#include "data/datafixture.h"
#include "data/mkbookrun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <vector>

namespace fs = std::filesystem;

// The lines of a book.
static std::vector<std::string> booklines(const std::string &book)
{
    std::vector<std::string> r;
    std::istringstream in(book);
    for (std::string line; std::getline(in, line);)
        r.push_back(line);
    return r;
}

// Two words of one lesson stand in the book: each in a line of its own
// where the table has no comma, never run together.
static bool haswords(const std::string &book, const std::string &a, const std::string &b)
{
    std::vector<std::string> lines = booklines(book);
    auto has = [&](const std::string &l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    return has(a) && has(b) && !has(a + b) && !has(b + a);
}

// A table with distinct kanji in every cell and a few kana where the
// first lessons look, so that words can be made of them.
static std::string euckana(const std::string &utf8)
{
    return convert(utf8, "UTF-8", "EUC-JP").value_or("?");
}

static std::string euctable(bool stop = false, bool comma = false)
{
    std::string text = "# a small EUC-JP table\n";
    for (int k = 0; k < 40; k++) {
        for (int j = 0; j < 40; j++) {
            if (stop && j == 28 && k == 24)
                text += euckana("。");
            else if (comma && j == 28 && k == 23)
                text += euckana("、");
            else if (j == 26 && k == 23)
                text += euckana("か");
            else if (j == 27 && k == 23)
                text += euckana("な");
            else if (j == 26 && k == 22)
                text += euckana("さ");
            else
                text += euccell(j, k);
        }
        text += "\n";
    }
    return text;
}

using mkbooktest = tablestate;

// An EUC-JP table gives an EUC-JP book, whatever the word list's
// encoding: the Shift_JIS list's words come out in EUC-JP, and varku
// finds and types every lesson with that table.
TEST_F(mkbooktest, euctablegivesaneucbook)
{
    writefile("t.tbl", euctable());
    writefile("words", sjis("かな\nさか\n") + "abc\n");
    runresult r = mkbook("-w words t.tbl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (std::size_t i = 0; i < r.out.size(); i++) {
        auto c = static_cast<unsigned char>(r.out[i]);
        if (c >= 0x80) {
            ASSERT_TRUE(c >= 0xA1 && c <= 0xFE) << "byte " << i << " of the book";
        }
    }
    EXPECT_TRUE(haswords(r.out, euckana("かな"), euckana("さか")));

    writefile("zekin.tbl", euctable());
    writefile("lib/OKKRATXT", r.out);
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    ASSERT_TRUE(tableeuc);
    std::vector<char *> slots(linetabsize, nullptr);
    for (int n = 1; n <= 5; n++) {
        std::string name = std::to_string(n);
        int found = 0;
        ASSERT_EQ(fatalstatus([&] { found = readbook(slots.data(), linetabsize, libdir, name.c_str()); }), -1)
            << fakeoutput();
        EXPECT_EQ(found, 1) << name;
        freelesson(slots.data());
    }
}

// The same words in an EDICT list in EUC-JP, and none that a list which
// marks its common words leaves unmarked.
TEST_F(mkbooktest, takescommonwordsofanedictlist)
{
    writefile("t.tbl", euctable());
    writefile("edict", euckana("かな [かな] /(n) kana/(P)/\nさか /(n) slope/\nなか /(n) inside/(P)/\n"));
    runresult r = mkbook("-w edict t.tbl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(haswords(r.out, euckana("かな"), euckana("なか")));
    writefile("edict", euckana("かな [かな] /(n) kana/(P)/\nなか /(n) inside/(P)/\n"));
    EXPECT_EQ(mkbook("-w edict t.tbl").out, r.out) << "the unmarked word is left out";
}

// Where the table has the comma, the words of a line stand between
// commas; the comma comes in the first lesson, since word lines need it.
TEST_F(mkbooktest, separateswordswithcommas)
{
    writefile("t.tbl", euctable(false, true));
    writefile("words", sjis("かな\nさか\n"));
    runresult r = mkbook("-w words t.tbl");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = booklines(r.out);
    std::string a = euckana("かな"), b = euckana("さか"), comma = euckana("、");
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), a + comma + b) != lines.end()
                || std::find(lines.begin(), lines.end(), b + comma + a) != lines.end())
        << r.out;
    auto lesson2 = r.out.find("Lesson 2:");
    EXPECT_LT(r.out.find(comma), lesson2) << "the comma comes after lesson 1";
}

// A book file is never overwritten unless -f asks for it, and a failing
// run leaves no file behind.
TEST_F(mkbooktest, keepsanexistingbook)
{
    writefile("zekin.tbl", tabletext());
    writefile("book", "mine\n");
    runresult r = mkbook("-o book");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("book"), std::string::npos);
    EXPECT_EQ(slurp("book"), "mine\n");

    r = mkbook("-f -o book");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string book = slurp("book");
    // The first lesson is the comma's hand order: the first row of the table holds it.
    EXPECT_NE(book.find("Lesson 1:LL\n"), std::string::npos);
    EXPECT_EQ(mkbook("").out, book) << "standard output gets the same book";

    r = mkbook("-o other missing.tbl");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists("other"));
}

// What varku's loader writes for the table found in the current
// directory and the library directory.
static std::string loadermessage()
{
    fakeoutput();
    EXPECT_EQ(fatalstatus([] { loadtable(); }), 1);
    return fakeoutput();
}

TEST_F(mkbooktest, badtablesgettheloadersmessages)
{
    std::string line7 = tablerow(5);
    line7[8] = 'x';
    std::string text = tabletext();
    std::string bad = text;
    bad.replace(bad.find(tablerow(5)), line7.size(), line7);
    struct row {
        std::string table;
        const char *why;
    };
    const row rows[] = {
        {"", "no table anywhere"},
        {bad, "line 7 has an ASCII letter"},
        {text.substr(0, text.size() / 2), "a table cut short"},
        {std::string("\0\x01\x02\x03", 4), "a binary file"},
    };
    for (const row &r : rows) {
        fs::remove("zekin.tbl");
        if (!r.table.empty())
            writefile("zekin.tbl", r.table);
        std::string want = loadermessage();
        ASSERT_NE(want, "") << r.why;
        runresult got = mkbook("", "VARKU=" + lib);
        EXPECT_EQ(got.status, 1) << r.why;
        EXPECT_EQ(got.err, want) << r.why;
        EXPECT_EQ(got.out, "") << r.why;
    }
}

TEST_F(mkbooktest, commandlinemistakes)
{
    writefile("zekin.tbl", tabletext());
    struct row {
        const char *args;
        int status;
        const char *says;
    };
    const row rows[] = {
        {"-h", 0, nullptr},                         // help on standard output
        {"--help", 0, nullptr},
        {"-x", 1, "unknown option"},
        {"-o", 1, "usage"},                         // -o without its file
        {"-w nowords", 1, "nowords"},               // a word list that is not there
        {"-w lib", 1, "lib"},                       // a directory is no word list
        {"lib", 1, "lib"},                          // nor a table
        // a device would be read for ever
        {"-w /dev/zero", 1, "/dev/zero: neither a regular file nor a FIFO"},
        {"/dev/zero", 1, "/dev/zero: neither a regular file nor a FIFO"},
        {"a b", 1, "usage"},                        // two tables
    };
    for (const row &r : rows) {
        runresult got = mkbook(r.args);
        EXPECT_EQ(got.status, r.status) << r.args;
        if (r.says == nullptr)
            EXPECT_NE(got.out.find("usage: varku-mkbook"), std::string::npos) << r.args;
        else
            EXPECT_NE(got.err.find(r.says), std::string::npos) << r.args << ": " << got.err;
    }
}

// A sentence file in UTF-8 closes the later lessons of an EUC-JP table's
// book with its sentences, converted; a sentence with a character the
// table lacks stays out. The library directory's sentences.txt is taken
// when no file is named, and "-" goes without it.
TEST_F(mkbooktest, sentencesclosethelaterlessons)
{
    std::string stop = euckana("。");
    writefile("t.tbl", euctable(true));
    // Kanji of the home rows, taught in the first lessons.
    std::string good, bad = *convert(euckana("ぬ"), "EUC-JP", "UTF-8");
    for (int j = 25; j < 30; j++)
        for (int k = 20; k < 22; k++)
            good += *convert(euccell(j, k), "EUC-JP", "UTF-8");
    writefile("said.txt", "# sentences\n" + good + "。\n" + bad + good + "。\n");
    runresult r = mkbook("-S said.txt t.tbl", "VARKU=" + lib);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string want = *convert(good, "UTF-8", "EUC-JP") + stop;
    std::istringstream in(r.out);
    std::string line, last;
    int uses = 0;
    bool endsfirst = false;  // the lesson that first drills it ends in it
    while (std::getline(in, line)) {
        if (line.rfind("Lesson ", 0) == 0 && uses == 1 && last == want)
            endsfirst = true;
        if (line == want)
            uses++;
        EXPECT_NE(line, euckana("ぬ") + want);
        last = line;
    }
    EXPECT_EQ(uses, 2) << "a sentence is drilled twice at most";
    EXPECT_TRUE(endsfirst);

    fs::copy_file("said.txt", fs::path(lib) / "sentences.txt");
    auto lessons = [](const std::string &book) { return book.substr(book.find("Lesson 1:")); };
    EXPECT_EQ(lessons(mkbook("t.tbl", "VARKU=" + lib).out), lessons(r.out));
    EXPECT_EQ(mkbook("-S - t.tbl", "VARKU=" + lib).out.find(want), std::string::npos);
}

// The counts order the first lesson's characters, the most frequent first;
// a word of the blocklist, or one that holds it, is drilled nowhere.
TEST_F(mkbooktest, countsorderandblocklistkeepsout)
{
    writefile("t.tbl", euctable());
    writefile("words", sjis("かな\nさか\nなか\n"));
    std::string ka = *convert(euckana("か"), "EUC-JP", "UTF-8"), na = *convert(euckana("な"), "EUC-JP", "UTF-8");
    writefile("counts", "# char, count\n" + na + "\t900\n" + ka + "\t800\n");
    runresult r = mkbook("-w words -c counts -S - -b - t.tbl", "VARKU=" + lib);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string intro = euckana("なな") + euckana("かか");
    // The header, the title, then each new character twice.
    std::istringstream in(r.out.substr(r.out.find("Lesson 1:")));
    std::string line;
    for (int n = 0; n < 3; n++)
        std::getline(in, line);
    EXPECT_EQ(line.substr(0, intro.size()), intro) << "the commonest characters first, each twice";

    writefile("blocked", sjis("かな\n"));
    r = mkbook("-w words -c counts -S - -b blocked t.tbl", "VARKU=" + lib);
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    while (std::getline(lines, line)) {
        if (line.rfind("Lesson ", 0) == 0 || line.rfind("--", 0) == 0 || line[0] == '#')
            continue;
        for (std::size_t i = 0; i + 3 < line.size(); i += 2)
            EXPECT_NE(line.substr(i, 4), euckana("かな")) << "a blocked word in a line";
    }
}
