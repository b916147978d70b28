// The bundled course measured against what it is for, from the committed
// files alone: the book, the table, the character counts, the sentences,
// the word list and the blocklist. tools/coursestats.py prints the same
// figures for a person.
#include "driver/driver.h"
#include "data/datafixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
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

class course : public tablestate {
protected:
    std::vector<booklesson> lessons;
    std::map<std::string, int> hand;       // character -> hand order
    std::map<std::string, int> taught;     // character -> lesson, from 1
    std::vector<chars> fresh;              // by lesson
    std::set<std::string> sentences, words;
    std::map<std::string, long> counts;

    void SetUp() override
    {
        tablestate::SetUp();
        fs::copy_file(fs::path(datadir) / "zekin.tbl", "zekin.tbl");
        ASSERT_EQ(fatalstatus([] { loadtable(); }), -1) << fakeoutput();
        for (int j = 0; j < nkeys; j++)
            for (int k = 0; k < nkeys; k++)
                hand.emplace(std::string{static_cast<char>(stroketab[j][k][0]), static_cast<char>(stroketab[j][k][1])},
                             (j % 10 >= 5) * 2 + (k % 10 >= 5));

        std::istringstream in(slurp(fs::path(datadir) / "OKKRATXT"));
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
            sentences.insert(s);
        for (const std::string &w : fields("words.txt"))
            words.insert(w);
        for (const auto &[c, n] : rows("sources/chars.tsv"))
            counts[c] += std::atol(n.c_str());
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
    bool issentenceline(const chars &l) const { return l.size() >= 8 && l.size() <= 36 && !sentencesof(l).empty(); }
    // Words between commas, or each in brackets, every one of the list.
    bool iswordline(const chars &l) const
    {
        if (!l.empty() && l.front() == sjis("「")) {
            for (std::size_t i = 0; i < l.size();) {
                auto close = std::find(l.begin() + static_cast<long>(i), l.end(), sjis("」"));
                if (l[i] != sjis("「") || close == l.end()
                    || !words.count(join(l, i + 1, static_cast<std::size_t>(close - l.begin()))))
                    return false;
                i = static_cast<std::size_t>(close - l.begin()) + 1;
            }
            return true;
        }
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

// Lesson 1 teaches a few of the commonest characters; no lesson teaches
// many; the first lessons' lines are short, and the characters taught by
// lessons 4 and 10 cover half and seven tenths of running text.
TEST_F(course, teachesthecommonestfirst)
{
    ASSERT_GE(lessons.size(), 100u);
    std::vector<std::pair<long, std::string>> bycount;
    for (const auto &[c, n] : counts)
        bycount.emplace_back(-n, c);
    std::sort(bycount.begin(), bycount.end());
    std::set<std::string> top;
    for (std::size_t i = 0; i < 20 && i < bycount.size(); i++)
        top.insert(bycount[i].second);
    EXPECT_LE(fresh[0].size(), 10u);
    for (const std::string &c : fresh[0])
        EXPECT_TRUE(top.count(c)) << "lesson 1 teaches a character outside the 20 commonest";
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

// From the lesson by which 300 characters are taught, every lesson ends
// with a sentence line; the later lessons are mostly sentences, many of
// them, none drilled more than twice.
TEST_F(course, closeswithsentences)
{
    std::size_t from = 0;
    while (from < lessons.size() && taught.size() > 0) {
        std::size_t known = 0;
        for (const auto &[c, n] : taught)
            known += n <= static_cast<int>(from) + 1 ? 1 : 0;
        if (known >= 300)
            break;
        from++;
    }
    ASSERT_LT(from, lessons.size());
    std::map<std::string, int> uses;
    std::size_t later = 0, latersent = 0, last = 0, lastsent = 0;
    for (std::size_t n = 0; n < lessons.size(); n++) {
        const booklesson &ls = lessons[n];
        if (n >= from) {
            EXPECT_TRUE(issentenceline(ls.lines.back())) << "lesson " << n + 1 << " ends in no sentence";
        }
        for (const chars &l : ls.lines) {
            bool s = issentenceline(l);
            if (s)
                for (const std::string &p : sentencesof(l))
                    uses[p]++;
            if (n >= 40) {
                later++;
                latersent += s;
            }
            if (n + 16 >= lessons.size()) {
                last++;
                lastsent += s;
            }
        }
    }
    EXPECT_GE(latersent * 10, later * 3) << "sentence lines from lesson 41 on";
    EXPECT_GE(lastsent * 2, last) << "sentence lines in the last 16 lessons";
    EXPECT_GE(uses.size(), 400u);
    for (const auto &[s, n] : uses)
        EXPECT_LE(n, 2) << "a sentence drilled too often";
}

// Every character taught before the last 16 lessons that a word or a
// sentence can bring back comes back, inside words or sentences, 16
// lessons or more after; and one that a word holds comes back soon too,
// within 4 lessons. What only sentences hold (。, を, the brackets) waits
// for the sentence lines, which begin once enough is taught.
TEST_F(course, reviewisspaced)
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
TEST_F(course, everycharactercomesbackthrice)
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
TEST_F(course, drillsmostlywhatthechartshows)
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
    EXPECT_GE(shares[shares.size() / 2], 0.70);
}

// No line holds a word of the blocklist as written (tools/checkcourse.py
// matches mecab's base forms too).
TEST_F(course, holdsnoblockedword)
{
    std::vector<std::string> blocked = fields("blocklist.txt");
    ASSERT_GE(blocked.size(), 8u);
    for (const char *must : {"しにたい", "売春婦", "刺し殺す", "乳首", "絞首刑", "ソープランド", "避妊", "ジプシー"})
        EXPECT_NE(std::find(blocked.begin(), blocked.end(), sjis(must)), blocked.end()) << must;
    for (std::size_t n = 0; n < lessons.size(); n++)
        for (const chars &l : lessons[n].lines) {
            for (const std::string &b : blocked) {
                // Matched on character bounds: a byte search could straddle two.
                chars bc = split(b);
                EXPECT_EQ(std::search(l.begin(), l.end(), bc.begin(), bc.end()), l.end()) << "lesson " << n + 1;
            }
        }
}
