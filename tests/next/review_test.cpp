// The review lesson: which course lines it takes for the due characters,
// its hand order, and the file it leaves.
#include "support/scratch.h"
#include "next/next.h"
#include "support/text.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Cells on the left hand first, right hand second (L R), and the reverse.
std::int16_t lr(int n)
{
    return static_cast<std::int16_t>((20 + n % 5) * 40 + 25 + n / 5 % 5);
}

std::int16_t rl(int n)
{
    return static_cast<std::int16_t>((25 + n % 5) * 40 + 20 + n / 5 % 5);
}

courselesson lesson(const std::string &name, const std::vector<std::vector<std::int16_t>> &lines)
{
    courselesson cl{name, {'R', 'L'}, {}, {}, {}};
    for (std::size_t i = 0; i < lines.size(); i++) {
        cl.lines.push_back(name + "/" + std::to_string(i));
        cl.linecells.push_back(lines[i]);
        for (std::int16_t cell : lines[i])
            cl.cells.push_back(cell);
    }
    return cl;
}

progress dueof(const std::vector<std::int16_t> &taught, const std::vector<std::int16_t> &due)
{
    progress p;
    p.taughtcell.assign(ncells, false);
    for (std::int16_t cell : taught)
        p.taughtcell[static_cast<std::size_t>(cell)] = true;
    p.duecells = due;
    p.due = due.size();
    p.taught = taught.size();
    return p;
}

std::vector<std::string> textsof(const review &r)
{
    std::vector<std::string> out;
    for (const std::string *line : r.lines)
        out.push_back(*line);
    return out;
}

TEST(review, takesthefewestlinesthatholdthedueandnothinguntaught)
{
    course c;
    c.lessons = {lesson("1", {{lr(0), lr(1)}, {lr(2)}, {lr(0), lr(1), lr(2)}, {lr(3)}}),
                 lesson("2", {{lr(0), lr(1), lr(2), lr(9)}})};
    review r = makereview(c, dueof({lr(0), lr(1), lr(2), lr(3)}, {lr(0), lr(1), lr(2)}));
    // 1/2 holds all three; 2/0 would too but holds the untaught lr(9); the
    // review is then filled up with the other lines of due characters.
    EXPECT_EQ(textsof(r), (std::vector<std::string>{"1/2", "1/0", "1/1"}));
    EXPECT_EQ(r.covered, 3u);
    EXPECT_EQ(r.hands[0], 'L');
    EXPECT_EQ(r.hands[1], 'R');
}

// The slow characters come after every due one, in lines of their own only
// where the due ones' lines do not hold them, and never past twelve lines.
TEST(review, theslowcomeafterthedue)
{
    course c;
    c.lessons = {lesson("1", {{lr(5)}, {lr(0), lr(6)}, {lr(7)}, {lr(0)}})};
    progress p = dueof({lr(0), lr(5), lr(6), lr(7)}, {lr(0)});
    p.slowcells = {lr(5), lr(6), lr(7)};
    p.slow = 3;
    review r = makereview(c, p);
    // 1/3 is the shortest line of lr(0); lr(6) is then not yet held.
    std::vector<std::string> got = textsof(r);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got[0], "1/3");
    EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.begin() + 4),
              (std::vector<std::string>{"1/0", "1/1", "1/2"}));
    EXPECT_EQ(r.covered, 1u);
    EXPECT_EQ(r.slowcovered, 3u);

    std::vector<std::vector<std::int16_t>> lines;
    std::vector<std::int16_t> due, slow, taught;
    for (int i = 0; i < 20; i++) {
        lines.push_back({rl(i)});
        (i < 10 ? due : slow).push_back(rl(i));
        taught.push_back(rl(i));
    }
    c.lessons = {lesson("1", lines)};
    p = dueof(taught, due);
    p.slowcells = slow;
    r = makereview(c, p);
    EXPECT_EQ(r.lines.size(), reviewmax);
    EXPECT_EQ(r.covered, 10u) << "every due one first";
    EXPECT_EQ(r.slowcovered, reviewmax - 10);
}

// Twenty due characters, each in a line of its own: twelve lines hold the
// twelve most urgent, in their order.
TEST(review, beyondtwelvelinesthemosturgentgofirst)
{
    std::vector<std::vector<std::int16_t>> lines;
    std::vector<std::int16_t> cells;
    for (int i = 0; i < 20; i++) {
        lines.push_back({rl(i)});
        cells.push_back(rl(i));
    }
    course c;
    c.lessons = {lesson("1", lines)};
    std::vector<std::int16_t> due(cells.rbegin(), cells.rend());
    review r = makereview(c, dueof(cells, due));
    ASSERT_EQ(r.lines.size(), reviewmax);
    for (std::size_t i = 0; i < reviewmax; i++)
        EXPECT_EQ(*r.lines[i], "1/" + std::to_string(19 - i));
    EXPECT_EQ(r.covered, reviewmax);
    EXPECT_EQ(r.hands[0], 'R');
    EXPECT_EQ(r.hands[1], 'L');
}

TEST(review, thehandordermostduecharactersshare)
{
    course c;
    c.lessons = {lesson("1", {{lr(0), rl(0), rl(1)}, {rl(2)}})};
    review r = makereview(c, dueof({lr(0), rl(0), rl(1), rl(2)}, {lr(0), rl(0), rl(1), rl(2)}));
    EXPECT_EQ(r.hands[0], 'R');
    EXPECT_EQ(r.hands[1], 'L');
}

TEST(review, thefileiswrittenwhole)
{
    scratch made("varkureview");
    std::string dir = made.str(), path = dir + "/review";
    std::string a = "\x88\x9f", b = "\x88\xa0\x88\xa1";
    review r;
    r.lines = {&a, &b};
    r.hands[0] = 'L';
    r.hands[1] = 'L';
    writefile(path, "an older review\n");
    ASSERT_TRUE(writereview(path, r));
    EXPECT_EQ(slurp(path), "%LL\n" + a + "\n" + b + "\n");
    EXPECT_EQ(std::system(("test $(ls '" + dir + "' | wc -l) -eq 1").c_str()), 0) << "no temporary file left";

    std::string nowhere = dir + "/no/such/folder/review";
    EXPECT_FALSE(writereview(nowhere, r));
}

}  // namespace
