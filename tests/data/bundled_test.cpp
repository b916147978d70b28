// The bundled stroke table and course in data/: the table loads as varku
// loads it and holds what the help text promises, and every lesson of the
// course is found by name and typable with that table.
#include "base/base.h"
#include "lesson/lesson.h"
#include "data/datafixture.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

static const std::string datadir = VARKU_DATA_DIR;


// The bundled files, read through a library directory that holds them,
// from a current directory that holds nothing.
class bundled : public tablestate {
protected:
    void SetUp() override
    {
        tablestate::SetUp();
        fs::copy_file(fs::path(datadir) / "zekin.tbl", "lib/zekin.tbl");
        fs::copy_file(fs::path(datadir) / "OKKRATXT", "lib/OKKRATXT");
    }
    static std::string cell(int j, int k)
    {
        return {static_cast<char>(stroketab[j][k][0]), static_cast<char>(stroketab[j][k][1])};
    }
};

// The cells that the help text names, by key position.
struct fixedcell {
    int first, second;
    const char *utf8;
};
static const fixedcell fixedcells[] = {
    {25, 21, "ー"}, {26, 21, "し"}, {27, 21, "た"}, {29, 21, "が"}, {39, 31, "グ"},
};

TEST_F(bundled, tableloadsandkeepsthehelpscells)
{
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1) << fakeoutput();
    EXPECT_FALSE(tableeuc);
    for (const fixedcell &f : fixedcells)
        EXPECT_EQ(cell(f.first, f.second), sjis(f.utf8)) << f.utf8;

    // Each character once, and every one two columns wide on a UTF-8
    // terminal: an ambiguous-width character would shift the chart's
    // columns there.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    std::set<std::string> seen;
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++) {
            std::string c = cell(j, k);
            EXPECT_TRUE(seen.insert(c).second) << "twice: [" << j << "][" << k << "]";
            std::optional<std::string> u = convert(c, "CP932", "UTF-8");
            ASSERT_TRUE(u) << "[" << j << "][" << k << "]";
            wchar_t w = 0;
            std::mbstate_t st{};
            std::mbrtowc(&w, u->data(), u->size(), &st);
            EXPECT_EQ(wcwidth(w), 2) << *u;
        }
    std::setlocale(LC_CTYPE, "C");

    // The help calls the dot of this cell an empty cell, so the middle
    // dot, which a learner could not tell from it, stands elsewhere.
    EXPECT_NE(cell(28, 21), sjis("・"));
}

// Running Japanese text needs every kana (but the obsolete wi and we),
// the long-vowel and repeat marks and its punctuation; the ellipsis is
// one column wide on many UTF-8 terminals and stays out.
TEST_F(bundled, tablehaseverykanaandmark)
{
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    std::set<std::string> cells;
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++)
            cells.insert(cell(j, k));
    // ぁ to ん and ァ to ヶ, less ゐゑヰヱ.
    std::string want = "ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとど"
                       "なにぬねのはばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろゎわをん"
                       "ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニ"
                       "ヌネノハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロヮワヲンヴヵヶ";
    want += "ー々、。「」『』（）！？・〜";
    // Shift_JIS's own wave dash: iconv's CP932 reads its code as the
    // full-width tilde.
    std::string sj = convert(want, "UTF-8", "SHIFT_JIS").value_or("");
    ASSERT_EQ(sj.size(), 2 * (81 + 84 + 14));
    for (std::size_t i = 0; i < sj.size(); i += 2)
        EXPECT_EQ(cells.count(sj.substr(i, 2)), 1u) << *convert(sj.substr(i, 2), "SHIFT_JIS", "UTF-8");
    EXPECT_EQ(cells.count(sjis("…")), 0u);
}

// Converted to EUC-JP, the table is still a table, with the same
// characters to show: nothing in it lies outside JIS X 0208. It is
// converted as Shift_JIS proper: CP932 would read the wave dash's code as
// the full-width tilde, which EUC-JP has only in JIS X 0212.
TEST_F(bundled, tableconvertstoeuc)
{
    std::optional<std::string> euc = convert(slurp("lib/zekin.tbl"), "SHIFT_JIS", "EUC-JP");
    ASSERT_TRUE(euc);
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    std::vector<std::string> shown;
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++)
            shown.push_back({static_cast<char>(showtab[j][k][0]), static_cast<char>(showtab[j][k][1])});
    writefile("zekin.tbl", *euc);
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1) << fakeoutput();
    EXPECT_TRUE(tableeuc);
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++)
            ASSERT_EQ(std::string({static_cast<char>(showtab[j][k][0]), static_cast<char>(showtab[j][k][1])}),
                      shown[static_cast<std::size_t>(j * nkeys + k)]);
}

// The book headers in file order: name and hand order.
static std::vector<std::pair<std::string, std::string>> headers(const std::string &book)
{
    std::vector<std::pair<std::string, std::string>> r;
    std::istringstream in(book);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("Lesson ", 0) == 0) {
            std::size_t colon = line.find(':');
            r.emplace_back(line.substr(7, colon - 7), line.substr(colon + 1));
        }
    return r;
}

// Every lesson is found by its name, in order 1, 2, ..., with its hand
// order; it holds 6 to 12 lines, each typable with the table (tostroke
// ends the program on anything else) and at most 36 characters long.
TEST_F(bundled, everylessonisfoundandtypable)
{
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    auto hs = headers(slurp("lib/OKKRATXT"));
    ASSERT_GE(hs.size(), 100u);
    std::vector<char *> slots(linetabsize, nullptr);
    std::set<std::string> seen;
    for (std::size_t i = 0; i < hs.size(); i++) {
        const std::string &name = hs[i].first;
        ASSERT_EQ(name, std::to_string(i + 1));
        int found = 0;
        ASSERT_EQ(fatalstatus([&] { found = readbook(slots.data(), linetabsize, libdir, name.c_str()); }), -1)
            << "lesson " << name << ": " << fakeoutput();
        ASSERT_EQ(found, 1) << name;
        EXPECT_EQ(std::string(slots[0]), "%" + hs[i].second) << name;
        int n = 0;
        std::set<std::string> fresh;
        for (char **s = slots.data() + 1; *s != nullptr; s++, n++) {
            std::string pairs = *s;
            EXPECT_EQ(pairs.size() % 2, 0u) << name;
            EXPECT_LE(pairs.size(), 72u) << name;
            EXPECT_GT(pairs.size(), 0u) << name;
            for (std::size_t p = 0; p + 1 < pairs.size(); p += 2) {
                ASSERT_NE(keyof(static_cast<unsigned char>(pairs[p])), nokey) << name;
                ASSERT_NE(keyof(static_cast<unsigned char>(pairs[p + 1])), nokey) << name;
                if (seen.insert(pairs.substr(p, 2)).second)
                    fresh.insert(pairs.substr(p, 2));
            }
        }
        EXPECT_GE(n, 6) << name;
        EXPECT_LE(n, 12) << name;
        // A lesson brings characters of its own hand order only, the first
        // too; a review brings none.
        int h1 = hs[i].second[0] == 'R' ? 1 : 0, h2 = hs[i].second[1] == 'R' ? 1 : 0;
        for (const std::string &pair : fresh) {
            std::int16_t hand1, hand2, row, finger;
            splitkey(static_cast<unsigned char>(pair[0]), hand1, row, finger);
            splitkey(static_cast<unsigned char>(pair[1]), hand2, row, finger);
            EXPECT_EQ(hand1 * 2 + hand2, h1 * 2 + h2) << "lesson " << name;
        }
        freelesson(slots.data());
    }
    EXPECT_EQ(seen.size(), 1600u) << "every cell is taught";
}

// The course starts on the home rows, in the hand order of the comma,
// which the bundled table puts there with the commonest characters.
TEST_F(bundled, firstlessonisthehomerows)
{
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    std::vector<char *> slots(linetabsize, nullptr);
    ASSERT_EQ(readbook(slots.data(), linetabsize, libdir, "1"), 1);
    EXPECT_STREQ(slots[0], "%LR");
    for (char **s = slots.data() + 1; *s != nullptr; s++)
        for (const char *p = *s; *p != '\0'; p++)
            EXPECT_EQ(keyof(static_cast<unsigned char>(*p)) / 10, 2) << *s;
    freelesson(slots.data());
}

// The committed table is what tools/mktable.py makes from the committed
// counts and Debian's KANJIDIC, where those are installed.
TEST(bundledtable, isremadebymktable)
{
    const char *kanjidic = "/usr/share/edict/kanjidic";
    if (!fs::exists(kanjidic) || std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no " << kanjidic << " or python3";
    scratchdir dir;
    std::string tools = datadir + "/../tools/mktable.py";
    std::string cmd = "python3 '" + tools + "' --kanjidic " + kanjidic + " --counts '" + datadir +
                      "/sources/chars.tsv' -o zekin.tbl";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(slurp("zekin.tbl") == slurp(fs::path(datadir) / "zekin.tbl")) << "run tools/mkdata";
}

// The committed course is what varku-mkbook makes from the committed
// table, words, sentences, everyday counts, levels and blocklist.
TEST(bundledcourse, isremadebymkbook)
{
    scratchdir dir;
    std::string cmd = std::string("'") + VARKU_MKBOOK_BIN + "' -w '" + datadir + "/words.txt' -S '" + datadir
        + "/sentences.txt' -c '" + datadir + "/everyday.tsv' -l '" + datadir + "/levels.tsv' -b '" + datadir
        + "/blocklist.txt' -o book '" + datadir + "/zekin.tbl'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(slurp("book") == slurp(fs::path(datadir) / "OKKRATXT")) << "run tools/mkdata";
}

// The committed word list is what tools/mkwords.py makes from the
// committed counts, table and blocklist and Debian's EDICT, where that is
// installed.
TEST(bundledcourse, wordsareremadebymkwords)
{
    const char *edict = "/usr/share/edict/edict";
    if (!fs::exists(edict) || std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no " << edict << " or python3";
    scratchdir dir;
    std::string cmd = "cd '" + datadir + "/..' && python3 tools/mkwords.py --edict " + edict + " -o '"
        + fs::current_path().string() + "/words.txt' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(slurp("words.txt") == slurp(fs::path(datadir) / "words.txt")) << "run tools/mkdata";
}

// The word list drills whole words as people write them: not the pieces
// that mecab cuts from the sentences (the 時半 of 七時半, the さん of 田中さん),
// nor a kana suffix, prefix or particle alone, nor a word written in
// kanji that people write in kana (何れ for いずれ), while the kana and
// mixed spellings that people do write stay in.
TEST(bundledcourse, wordsarewholewordsaspeoplewritethem)
{
    std::ifstream in(fs::path(datadir) / "words.txt");
    ASSERT_TRUE(in) << "words.txt";
    std::set<std::string> words;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            words.insert(line.substr(0, line.find('\t')));
    struct piece {
        const char *word, *why;
    };
    static const piece pieces[] = {
        {"時半", "a counter's suffix"}, {"ヵ月", "a counter's suffix"}, {"さん", "a name's suffix"},
        {"たち", "a suffix"},           {"めく", "a kana suffix"},      {"メガ", "a kana prefix"},
        {"だい", "a particle"},         {"かな", "a particle"},         {"何れ", "written in kana (いずれ)"},
        {"上手い", "written in kana (うまい)"}, {"大人しい", "written in kana (おとなしい)"},
        {"だんボール", "nobody's spelling of 段ボール"},
    };
    for (const piece &p : pieces)
        EXPECT_EQ(words.count(p.word), 0u) << p.word << ": " << p.why;
    for (const char *w : {"いずれ", "うまい", "おとなしい", "段ボール", "パソコン", "テレビ"})
        EXPECT_EQ(words.count(w), 1u) << w;
}

// The committed everyday counts and levels are what tools/mkorder.py
// makes from the committed counts and sentences and Debian's KANJIDIC,
// where that is installed.
TEST(bundledcourse, orderisremadebymkorder)
{
    const char *kanjidic = "/usr/share/edict/kanjidic";
    if (!fs::exists(kanjidic) || std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no " << kanjidic << " or python3";
    scratchdir dir;
    std::string cmd = "cd '" + datadir + "/..' && python3 tools/mkorder.py --kanjidic " + kanjidic + " -o '"
        + fs::current_path().string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    for (const char *file : {"everyday.tsv", "levels.tsv"})
        EXPECT_TRUE(slurp(file) == slurp(fs::path(datadir) / file)) << file << ": run tools/mkdata";
}
