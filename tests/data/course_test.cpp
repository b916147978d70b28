// The course measured against what it is for: the bundled book from the
// committed files alone (the book, the table, the counts, the levels, the
// sentences, the word list and the blocklist), and the book varku-mkbook
// makes from the same files for the bundled table with its 1,600 cells
// shuffled, which must meet the same goals: they belong to the maker, not
// to one table. tools/coursestats.py prints the same figures for a person.
#include "driver/driver.h"
#include "data/datafixture.h"

#include <gtest/gtest.h>

#include "data/mkbookrun.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

static const std::string datadir = VARKU_DATA_DIR;

using chars = std::vector<std::string>;   // Shift_JIS characters

struct booklesson {
    int ho;                                // 0 LL, 1 LR, 2 RL, 3 RR
    std::vector<chars> lines;
};

static chars split(const std::string &line)
{
    chars r;
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
        r.push_back(line.substr(i, 2));
    return r;
}

static std::string join(const chars &c, std::size_t from, std::size_t to)
{
    std::string s;
    for (std::size_t i = from; i < to; i++)
        s += c[i];
    return s;
}

// The first field of every line that is no comment, in Shift_JIS, and
// its last field. The two converters differ on the wave dash; the table
// holds Microsoft's.
static std::vector<std::pair<std::string, std::string>> rows(const std::string &file)
{
    std::vector<std::pair<std::string, std::string>> r;
    std::istringstream in(slurp(fs::path(datadir) / file));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::string f = line.substr(0, line.find('\t'));
        for (std::size_t at; (at = f.find("\u301C")) != std::string::npos;)
            f.replace(at, 3, "\uFF5E");
        std::optional<std::string> s = convert(f, "UTF-8", "CP932");
        r.emplace_back(s.value_or(""), line.substr(line.rfind('\t') + 1));
    }
    return r;
}

static std::vector<std::string> fields(const std::string &file)
{
    std::vector<std::string> r;
    for (const auto &row : rows(file))
        r.push_back(row.first);
    return r;
}

// The bundled table with its cells shuffled by a fixed draw (the
// generator's output is the same everywhere; the shuffle is this file's
// own), its first line kept.
static std::string shuffledtable()
{
    std::istringstream in(slurp(fs::path(datadir) / "zekin.tbl"));
    std::string first, line;
    std::getline(in, first);
    std::vector<std::string> cells;
    while (std::getline(in, line) && cells.size() < 1600)
        for (std::size_t i = 0; i + 1 < line.size(); i += 2)
            cells.push_back(line.substr(i, 2));
    std::mt19937 gen(20270102);
    for (std::size_t i = cells.size(); i > 1; i--)
        std::swap(cells[i - 1], cells[gen() % i]);
    std::string text = first + "\n";
    for (std::size_t k = 0; k < 40; k++) {
        for (std::size_t j = 0; j < 40; j++)
            text += cells[k * 40 + j];
        text += "\n";
    }
    return text;
}

// The shuffled table and its book, made once for all the tests.
static const std::pair<std::string, std::string> &shuffledcourse()
{
    static std::pair<std::string, std::string> made = [] {
        scratchdir dir;
        std::pair<std::string, std::string> r{shuffledtable(), ""};
        std::ofstream("shuffled.tbl", std::ios::binary) << r.first;
        runresult run = mkbook("-w '" + datadir + "/words.txt' -S '" + datadir + "/sentences.txt' -c '" + datadir
                               + "/everyday.tsv' -l '" + datadir + "/levels.tsv' -b '" + datadir
                               + "/blocklist.txt' shuffled.tbl");
        EXPECT_EQ(run.status, 0) << run.err;
        r.second = run.out;
        return r;
    }();
    return made;
}

class course : public tablestate, public ::testing::WithParamInterface<bool> {
protected:
    std::vector<booklesson> lessons;
    std::map<std::string, int> hand;       // character -> hand order
    std::map<std::string, int> taught;     // character -> lesson, from 1
    std::vector<chars> fresh;              // by lesson
    std::set<std::string> sentences, words;
    std::vector<std::string> sentencelist;
    std::map<std::string, long> counts, everyday;
    std::map<std::string, int> levels;

    bool shuffled() const { return GetParam(); }

    void SetUp() override
    {
        tablestate::SetUp();
        std::string book;
        if (shuffled()) {
            const auto &[table, made] = shuffledcourse();
            std::ofstream("zekin.tbl", std::ios::binary) << table;
            book = made;
        } else {
            fs::copy_file(fs::path(datadir) / "zekin.tbl", "zekin.tbl");
            book = slurp(fs::path(datadir) / "OKKRATXT");
        }
        ASSERT_EQ(fatalstatus([] { loadtable(); }), -1) << fakeoutput();
        for (int j = 0; j < nkeys; j++)
            for (int k = 0; k < nkeys; k++)
                hand.emplace(std::string{static_cast<char>(stroketab[j][k][0]), static_cast<char>(stroketab[j][k][1])},
                             (j % 10 >= 5) * 2 + (k % 10 >= 5));

        std::istringstream in(book);
        std::string line;
        bool title = false;
        while (std::getline(in, line)) {
            if (line.rfind("Lesson ", 0) == 0) {
                std::string ho = line.substr(line.find(':') + 1);
                static const std::map<std::string, int> names = {{"LL", 0}, {"LR", 1}, {"RL", 2}, {"RR", 3}};
                lessons.push_back({names.at(ho), {}});
                title = true;
            } else if (title) {
                title = false;
            } else if (!lessons.empty() && !line.empty() && line[0] != '#') {
                lessons.back().lines.push_back(split(line));
            }
        }
        for (std::size_t n = 0; n < lessons.size(); n++) {
            fresh.emplace_back();
            for (const chars &l : lessons[n].lines)
                for (const std::string &c : l)
                    if (taught.emplace(c, static_cast<int>(n) + 1).second)
                        fresh.back().push_back(c);
        }
        for (const std::string &s : fields("sentences.txt"))
            if (sentences.insert(s).second)
                sentencelist.push_back(s);
        for (const std::string &w : fields("words.txt"))
            words.insert(w);
        for (const auto &[c, n] : rows("sources/chars.tsv"))
            counts[c] += std::atol(n.c_str());
        for (const auto &[c, n] : rows("everyday.tsv"))
            everyday[c] += std::atol(n.c_str());
        for (const auto &[c, n] : rows("levels.tsv"))
            levels[c] = std::atoi(n.c_str());
    }

    // The sentences a line is made of, or none.
    std::vector<std::string> sentencesof(const chars &l) const
    {
        std::vector<std::vector<std::string>> at(l.size() + 1);
        std::vector<bool> reached(l.size() + 1, false);
        reached[0] = true;
        for (std::size_t i = 0; i < l.size(); i++)
            for (std::size_t j = i + 1; reached[i] && j <= l.size(); j++)
                if (!reached[j] && sentences.count(join(l, i, j))) {
                    reached[j] = true;
                    at[j] = at[i];
                    at[j].push_back(join(l, i, j));
                }
        return reached[l.size()] ? at[l.size()] : std::vector<std::string>{};
    }
    // A sentence line is one line of the sentence file.
    bool issentenceline(const chars &l) const { return l.size() <= 36 && sentences.count(join(l, 0, l.size())); }
    // Words between commas, every one of the list.
    bool iswordline(const chars &l) const
    {
        std::size_t from = 0;
        for (std::size_t i = 0; i <= l.size(); i++)
            if (i == l.size() || l[i] == sjis("、")) {
                if (!words.count(join(l, from, i)))
                    return false;
                from = i + 1;
            }
        return true;
    }
    // The characters some word (or sentence) holds.
    std::set<std::string> heldchars(bool insentences = true) const
    {
        std::set<std::string> held;
        for (const std::set<std::string> *from : {&words, &sentences})
            if (from == &words || insentences)
                for (const std::string &w : *from)
                    for (const std::string &c : split(w))
                        held.insert(c);
        return held;
    }
    double coverage(int by) const
    {
        long in = 0, all = 0;
        for (const auto &[c, n] : counts) {
            all += n;
            auto t = taught.find(c);
            in += t != taught.end() && t->second <= by ? n : 0;
        }
        return static_cast<double>(in) / static_cast<double>(all);
    }
};

// Lesson 1 teaches a few of the commonest characters of everyday text,
// the comma first among them; no lesson teaches many; the first lessons'
// lines are short, and the characters taught by lessons 4 and 10 cover
// half and seven tenths of running text.
TEST_P(course, teachesthecommonestfirst)
{
    ASSERT_GE(lessons.size(), 100u);
    EXPECT_LE(fresh[0].size(), 10u);
    EXPECT_NE(std::find(fresh[0].begin(), fresh[0].end(), sjis("、")), fresh[0].end()) << "lesson 1 lacks the comma";
    // No character of lesson 1's hand order that it leaves for later is
    // more common than one it teaches, the comma aside.
    long least = -1;
    for (const std::string &c : fresh[0])
        if (c != sjis("、") && (least < 0 || everyday[c] < least))
            least = everyday[c];
    for (const auto &[c, t] : taught)
        if (t > 1 && hand.at(c) == lessons[0].ho) {
            EXPECT_LE(everyday[c], least) << "lesson " << t << " teaches a commoner character than lesson 1";
        }
    for (std::size_t n = 0; n < lessons.size(); n++) {
        EXPECT_LE(fresh[n].size(), 16u) << "lesson " << n + 1;
        EXPECT_GE(lessons[n].lines.size(), 6u) << "lesson " << n + 1;
        EXPECT_LE(lessons[n].lines.size(), 12u) << "lesson " << n + 1;
        for (const chars &l : lessons[n].lines)
            EXPECT_LE(l.size(), n < 4 ? 20u : 36u) << "lesson " << n + 1;
    }
    EXPECT_GE(coverage(4), 0.50);
    EXPECT_GE(coverage(10), 0.70);
}

// A lesson teaches from one hand order, the one its chart shows, lesson 1
// too: every character it brings first is on its chart.
TEST_P(course, teacheswhatthechartshows)
{
    for (std::size_t n = 0; n < lessons.size(); n++)
        for (const std::string &c : fresh[n])
            EXPECT_EQ(hand.at(c), lessons[n].ho) << "lesson " << n + 1 << " teaches a character off its chart";
}

// The kanji of level 1 (school grade 1, the easiest test level) are
// taught by lesson 30 and those of level 2 by lesson 70, whatever cells
// they are in; the median of level 1 comes well before.
TEST_P(course, teachestheeverydaykanjifirst)
{
    std::vector<int> first;
    std::size_t two = 0;
    for (const auto &[c, level] : levels) {
        auto t = taught.find(c);
        ASSERT_NE(t, taught.end()) << "a kanji of level " << level << " is never taught";
        EXPECT_LE(t->second, level == 1 ? 30 : 70) << "a kanji of level " << level << " comes late";
        if (level == 1)
            first.push_back(t->second);
        two += level == 2 ? 1 : 0;
    }
    ASSERT_GE(first.size(), 100u);
    ASSERT_GE(two, 150u);
    std::sort(first.begin(), first.end());
    EXPECT_LE(first[first.size() / 2], 22) << "the median kanji of level 1";
}

// From lesson 12 on, every lesson ends with a sentence line; a quarter of
// the lines of lessons 12 to 60 are sentences and half of the last 16
// lessons'. A sentence line is one line of the sentence file, never two
// run together; most of the file is drilled, none of it more than twice.
TEST_P(course, closeswithsentences)
{
    std::map<std::string, int> uses;
    std::size_t mid = 0, midsent = 0, last = 0, lastsent = 0;
    for (std::size_t n = 0; n < lessons.size(); n++) {
        const booklesson &ls = lessons[n];
        if (n + 1 >= 12) {
            EXPECT_TRUE(issentenceline(ls.lines.back())) << "lesson " << n + 1 << " ends in no sentence";
        }
        for (const chars &l : ls.lines) {
            bool s = issentenceline(l);
            EXPECT_FALSE(!s && sentencesof(l).size() > 1) << "lesson " << n + 1 << " runs sentences together";
            if (s)
                uses[join(l, 0, l.size())]++;
            if (n + 1 >= 12 && n + 1 <= 60) {
                mid++;
                midsent += s;
            }
            if (n + 16 >= lessons.size()) {
                last++;
                lastsent += s;
            }
        }
    }
    EXPECT_GE(midsent * 4, mid) << "sentence lines of lessons 12 to 60";
    EXPECT_GE(lastsent * 2, last) << "sentence lines in the last 16 lessons";
    EXPECT_GE(uses.size() * 10, sentences.size() * 6) << uses.size() << " of " << sentences.size() << " sentences drilled";
    for (const auto &[s, n] : uses)
        EXPECT_LE(n, 2) << "a sentence drilled too often";
}

// Words stand between commas, never run together or in brackets: a line
// that holds a bracket or a book title mark is a sentence line, or a line
// of drill characters (the lesson that teaches it, a line of drawn
// characters), never brackets around words of the list.
TEST_P(course, separateswordswithcommas)
{
    std::size_t wordlines = 0;
    for (std::size_t n = 0; n < lessons.size(); n++)
        for (const chars &l : lessons[n].lines) {
            wordlines += iswordline(l) ? 1 : 0;
            if (issentenceline(l))
                continue;
            for (const char *pair : {"「」", "『』", "（）"}) {
                std::string open = sjis(std::string(pair).substr(0, 3)), close = sjis(std::string(pair).substr(3));
                for (std::size_t i = 0; i < l.size(); i++) {
                    if (l[i] != open)
                        continue;
                    auto end = std::find(l.begin() + static_cast<long>(i), l.end(), close);
                    if (end != l.end()) {
                        EXPECT_FALSE(words.count(join(l, i + 1, static_cast<std::size_t>(end - l.begin()))))
                            << "lesson " << n + 1 << " puts a word in brackets";
                    }
                }
            }
        }
    EXPECT_GE(wordlines, lessons.size());
}

// Every character taught before the last 16 lessons that a word or a
// sentence can bring back comes back, inside words or sentences, 16
// lessons or more after; and one that a word holds comes back soon too,
// within 4 lessons. What only sentences hold (。, を, the brackets) waits
// for the sentence lines, which begin at lesson 12.
TEST_P(course, reviewisspaced)
{
    std::set<std::string> held = heldchars(), inwords = heldchars(false);
    std::map<std::string, std::vector<int>> back;
    for (std::size_t n = 0; n < lessons.size(); n++) {
        std::set<std::string> here;
        for (const chars &l : lessons[n].lines)
            if (iswordline(l) || issentenceline(l))
                here.insert(l.begin(), l.end());
        for (const std::string &c : here)
            if (taught[c] < static_cast<int>(n) + 1)
                back[c].push_back(static_cast<int>(n) + 1);
    }
    std::size_t due = 0, late = 0;
    std::string notfar;
    for (const auto &[c, t] : taught) {
        if (t + 16 > static_cast<int>(lessons.size()) || !held.count(c))
            continue;
        const std::vector<int> &b = back[c];
        if (b.empty() || b.back() - t < 16)
            notfar += c;
        if (inwords.count(c)) {
            due++;
            late += !b.empty() && b.front() - t <= 4 ? 0 : 1;
        }
    }
    ASSERT_GT(due, 1000u);
    EXPECT_EQ(notfar, "") << "never back 16 lessons or more after";
    EXPECT_LE(late * 100, due) << late << " of " << due << " characters come back late";
}

// Every character taught before the closing reviews comes back in three
// later lessons at least: inside words or sentences where any holds it,
// and otherwise (ゎ, ヂ) in drawn lines.
TEST_P(course, everycharactercomesbackthrice)
{
    std::set<std::string> held = heldchars();
    std::map<std::string, std::set<int>> initem, inany;
    for (std::size_t n = 0; n < lessons.size(); n++)
        for (const chars &l : lessons[n].lines) {
            bool item = iswordline(l) || issentenceline(l);
            for (const std::string &c : l)
                if (taught[c] < static_cast<int>(n) + 1) {
                    inany[c].insert(static_cast<int>(n));
                    if (item)
                        initem[c].insert(static_cast<int>(n));
                }
        }
    std::string seldom;
    for (const auto &[c, t] : taught)
        if (t + 16 <= static_cast<int>(lessons.size()) && (held.count(c) ? initem[c] : inany[c]).size() < 3)
            seldom += c;
    EXPECT_EQ(seldom, "") << "come back in fewer than three lessons";
}

// Most of what a lesson drills is on its chart, and never little of it.
// The bundled table holds the commonest characters in the alternating
// orders; a shuffled one spreads them over the four, and lines of words
// that hold all four keep less on any one chart.
TEST_P(course, drillsmostlywhatthechartshows)
{
    std::vector<double> shares;
    for (std::size_t n = 0; n < lessons.size(); n++) {
        long on = 0, all = 0;
        for (const chars &l : lessons[n].lines)
            for (const std::string &c : l) {
                all++;
                on += hand.at(c) == lessons[n].ho ? 1 : 0;
            }
        shares.push_back(static_cast<double>(on) / static_cast<double>(all));
        EXPECT_GE(shares.back(), 0.30) << "lesson " << n + 1;
    }
    std::sort(shares.begin(), shares.end());
    EXPECT_GE(shares[shares.size() / 2], shuffled() ? 0.60 : 0.70);
}

// No line holds a word of the blocklist as written (tools/checkcourse.py
// matches mecab's base forms too), and no word of a word line is a
// blocked word of one character (銃), which blocks that word alone.
TEST_P(course, holdsnoblockedword)
{
    std::vector<std::string> blocked = fields("blocklist.txt");
    ASSERT_GE(blocked.size(), 8u);
    for (const char *must : {"しにたい", "売春婦", "刺し殺す", "乳首", "絞首刑", "ソープランド", "避妊", "ジプシー",
                             "戦争", "攻撃", "殺す", "死ぬ", "武器", "銃", "麻薬", "強盗", "馬鹿", "バカ", "デブ",
                             "ジジイ", "セックス"})
        EXPECT_NE(std::find(blocked.begin(), blocked.end(), sjis(must)), blocked.end()) << must;
    std::set<std::string> alone;
    for (const std::string &b : blocked)
        if (split(b).size() == 1)
            alone.insert(b);
    for (std::size_t n = 0; n < lessons.size(); n++)
        for (const chars &l : lessons[n].lines) {
            for (const std::string &b : blocked) {
                // Matched on character bounds: a byte search could straddle two.
                chars bc = split(b);
                if (bc.size() > 1) {
                    EXPECT_EQ(std::search(l.begin(), l.end(), bc.begin(), bc.end()), l.end()) << "lesson " << n + 1;
                }
            }
            if (iswordline(l)) {
                std::size_t from = 0;
                for (std::size_t i = 0; i <= l.size(); i++)
                    if (i == l.size() || l[i] == sjis("、")) {
                        EXPECT_FALSE(alone.count(join(l, from, i))) << "lesson " << n + 1;
                        from = i + 1;
                    }
            }
        }
}

INSTANTIATE_TEST_SUITE_P(, course, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "shuffled" : "bundled"; });
