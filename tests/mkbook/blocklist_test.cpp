// The blocklist holds in every line of the book: the lines that show each
// new character twice, the drawn lines, the word lines and the sentence
// lines. Where a lesson cannot be made without a blocked word, the
// program says so and makes no book.
#include "data/datafixture.h"
#include "data/mkbookrun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

// The lines a learner types: all but the header lines, the lesson headers
// and the title line after each.
static std::vector<std::string> drilllines(const std::string &book)
{
    std::vector<std::string> out;
    std::istringstream in(book);
    std::string line;
    bool title = false;
    while (std::getline(in, line)) {
        if (line.rfind("Lesson ", 0) == 0) {
            title = true;
            continue;
        }
        if (!title && line[0] != '#')
            out.push_back(line);
        title = false;
    }
    return out;
}

// Whether a line of two-byte characters holds word at a character's start.
static bool holds(const std::string &line, const std::string &word)
{
    for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1))
        if (at % 2 == 0)
            return true;
    return false;
}

// The first few blocked words that lines of the book hold, each with its
// line, in UTF-8.
static std::string blockedin(const std::string &book, const std::vector<std::string> &blocked)
{
    std::string found;
    int shown = 0;
    for (const std::string &l : drilllines(book))
        for (const std::string &b : blocked)
            if (holds(l, b) && shown++ < 8)
                found += *convert(b, "CP932", "UTF-8") + " in " + *convert(l, "CP932", "UTF-8") + "\n";
    return found;
}

// The characters lesson 1 teaches, from its title: "-- ...: のすを...".
static std::vector<std::string> firstlesson(const std::string &book)
{
    std::size_t at = book.find("Lesson 1:");
    std::size_t title = book.find('\n', at) + 1, end = book.find('\n', title);
    std::size_t colon = book.rfind(": ", end);
    std::vector<std::string> chars;
    for (std::size_t i = colon + 2; i + 1 < end; i += 2)
        chars.push_back(book.substr(i, 2));
    return chars;
}

static std::string lessonof(const std::string &book, int n)
{
    std::size_t at = book.find("Lesson " + std::to_string(n) + ":");
    std::size_t next = book.find("\nLesson ", at);
    return book.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

class blocklisttest : public tablestate {
protected:
    std::string table = std::string(VARKU_DATA_DIR) + "/zekin.tbl";
    std::string bare = "-w - -S - -c - ";
    std::vector<std::string> fresh;
    void SetUp() override
    {
        tablestate::SetUp();
        runresult r = mkbook(bare + "-b - " + table);
        ASSERT_EQ(r.status, 0) << r.err;
        fresh = firstlesson(r.out);
        ASSERT_EQ(fresh.size(), 10u);
    }
    void block(const std::vector<std::string> &words)
    {
        std::string list;
        for (const std::string &w : words)
            list += w + "\n";
        writefile("blocked", list);
    }
};

// With the bundled words, sentences and counts, lesson 1 shows its
// second and third characters side by side in the line of each new
// character twice.
TEST_F(blocklisttest, thedoubledlineskipsablockedword)
{
    std::string source = std::string("-w ") + VARKU_DATA_DIR + "/words.txt -S " + VARKU_DATA_DIR
        + "/sentences.txt -c " + VARKU_DATA_DIR + "/sources/chars.tsv ";
    runresult plain = mkbook(source + "-b - " + table);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<std::string> first = firstlesson(plain.out);
    ASSERT_GE(first.size(), 3u);
    ASSERT_NE(lessonof(plain.out, 1).find(first[1] + first[2]), std::string::npos);
    std::vector<std::string> blocked = {first[1] + first[2]};
    block(blocked);
    runresult r = mkbook(source + "-b blocked " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string found = blockedin(r.out, blocked);
    EXPECT_TRUE(found.empty()) << found;
    for (const std::string &c : {first[1], first[2]})
        EXPECT_NE(lessonof(r.out, 1).find(c + c), std::string::npos) << "a character is no longer shown twice";
}

// Lesson 1 has no words: all but its first line are drawn from its ten
// characters. With a third of their pairs blocked, a drawn line almost
// never comes out free by chance; and a character that is blocked twice
// running is shown once where it would be shown twice.
TEST_F(blocklisttest, drawnlinesholdnoblockedword)
{
    std::vector<std::string> blocked = {fresh[0] + fresh[0]};
    for (std::size_t i = 0; i < fresh.size(); i++)
        for (std::size_t j = 0; j < fresh.size(); j++)
            if (i != j && (i + j) % 3 == 0)
                blocked.push_back(fresh[i] + fresh[j]);
    block(blocked);
    runresult r = mkbook(bare + "-b blocked " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string found = blockedin(r.out, blocked);
    EXPECT_TRUE(found.empty()) << found;
    std::string first = lessonof(r.out, 1);
    for (const std::string &c : fresh)
        EXPECT_TRUE(holds(first, c)) << *convert(c, "CP932", "UTF-8") << " is not drilled in lesson 1";
}

// A blocked word of one character is that word alone: the character is
// taught and stands in other words, but never as a word of its own. 日
// is the word "day" and stands in 毎日.
TEST_F(blocklisttest, ablockedcharacterisblockedasawordalone)
{
    writefile("words", sjis("日\n毎日\n"));
    block({sjis("日")});
    runresult r = mkbook("-w words -S - -c - -b blocked -o book " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string book = slurp("book"), day = sjis("日"), comma = sjis("、");
    EXPECT_NE(book.find(sjis("毎日")), std::string::npos);
    for (const std::string &l : drilllines(book)) {
        EXPECT_NE(l, day);
        EXPECT_EQ(l.rfind(day + comma, 0), std::string::npos) << *convert(l, "CP932", "UTF-8");
        EXPECT_EQ(l.find(comma + day + comma), std::string::npos) << *convert(l, "CP932", "UTF-8");
        EXPECT_FALSE(l.size() >= 4 && l.compare(l.size() - 4, 4, comma + day) == 0) << *convert(l, "CP932", "UTF-8");
    }
    writefile("words", sjis("日\n毎日\n"));
    block({});
    r = mkbook("-w words -S - -c - -b blocked -o book2 " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = drilllines(slurp("book2"));
    bool alone = false;
    for (const std::string &l : lines)
        alone = alone || l == day || l.rfind(day + comma, 0) == 0 || l.find(comma + day + comma) != std::string::npos
            || (l.size() >= 4 && l.compare(l.size() - 4, 4, comma + day) == 0);
    EXPECT_TRUE(alone) << "unblocked, 日 stands as a word";
}

// A sentence line is one sentence, however short: the blocked word 。い,
// which ない。 before いい。 would make, never comes about.
TEST_F(blocklisttest, joinedsentencesmakenoblockedword)
{
    writefile("said", sjis("いい。\nすし。\nない。\nしない。\nいいね。\nそうだ。\n"));
    std::vector<std::string> blocked = {sjis("。い")};
    block(blocked);
    runresult r = mkbook("-w - -S said -c - -b blocked " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string found = blockedin(r.out, blocked);
    EXPECT_TRUE(found.empty()) << found;
    EXPECT_NE(r.out.find(sjis("\nない。\n")), std::string::npos) << "a short sentence is not a line of its own";
    EXPECT_EQ(r.out.find(sjis("ない。しない。")), std::string::npos) << "sentences are joined";
}

// Words stand between commas, never in brackets, so 「そ, which no word
// holds, stands in no line; the brackets stand in sentences only.
TEST_F(blocklisttest, bracketedwordsmakenoblockedword)
{
    std::string source = std::string("-w ") + VARKU_DATA_DIR + "/words.txt -S " + VARKU_DATA_DIR
        + "/sentences.txt -c " + VARKU_DATA_DIR + "/sources/chars.tsv ";
    std::vector<std::string> blocked = {sjis("「そ")};
    block(blocked);
    runresult r = mkbook(source + "-b blocked " + table);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string found = blockedin(r.out, blocked);
    EXPECT_TRUE(found.empty()) << found;
    EXPECT_EQ(r.out.find(sjis("」「")), std::string::npos) << "words stand in brackets";
}
