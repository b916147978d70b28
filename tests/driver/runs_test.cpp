// The lesson runs on the fake console: repeat counts, Ctrl-C in a pass,
// the shuffle's generator and a mixed pool of known order. The lessons
// are small files written here, named by their full paths.
#include "support/scratch.h"
#include "support/text.h"
#include "driver/driver.h"
#include "drill/drill.h"
#include "lesson/lesson.h"
#include "support/fakeconsole.h"
#include "support/shown.h"
#include "table/table.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string modelstart = "<17,0><dl><dl><21,0>";

// The model lines in the order they were shown.
std::vector<std::string> models(const std::string &out)
{
    return shownmodels(out, modelstart, "\n");
}

// The pass headers in order, from "Lesson" to the prompt.
std::vector<std::string> headers(const std::string &out)
{
    return shownheaders(out, "Lesson <cyan>", "Press [return] key.");
}

class runstest : public ::testing::Test {
protected:
    scratch made{"varku-runs"};
    std::string dir = made.str();
    std::vector<std::string> names;

    void SetUp() override
    {
        // Lines of characters that are no keys in either layout stand
        // for themselves on the screen and in the stroke form.
        write("a", "%RL\nAA\nBB\n");
        write("b", "CC\nDD\nEE\n");
        tokenterm();
        initkeypos();
        endkey = noendkey;
        blankecho = 0;
        shuffleflag = 0;
        fakeclock(1000, 0);
        fakeoutput();
    }
    void TearDown() override
    {
        shuffleflag = 0;
        lessonlist[0].name = nullptr;
    }
    void write(const char *name, const char *text)
    {
        writefile(dir + "/" + name, text);
    }
    // The lesson list from (name, repeat) pairs.
    void lessons(std::vector<std::pair<const char *, std::int16_t>> specs)
    {
        names.clear();
        for (auto &s : specs)
            names.push_back(dir + "/" + s.first);
        int i = 0;
        for (auto &s : specs) {
            lessonlist[i] = {names[i].c_str(), s.second};
            i++;
        }
        lessonlist[i] = {nullptr, 0};
    }
    std::string header(const char *name, const char *count)
    {
        return "Lesson <cyan>" + dir + "/" + name + "<n> " + count + "Press [return] key.";
    }
};

TEST_F(runstest, generator)
{
    randstate = 1;
    EXPECT_EQ(nextrand(), 16838);
    EXPECT_EQ(nextrand(), 5758);
    EXPECT_EQ(nextrand(), 10113);
    // The draw never leaves 0..32767, also where the state is large.
    randstate = 0xFFFFFFFFu;
    for (int i = 0; i < 1000; i++) {
        int r = nextrand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
    }
}

// -3 a b: a three times with the total first in its headers, b once.
TEST_F(runstest, repeatcounts)
{
    lessons({{"a", 3}, {"b", 1}});
    std::string pass2 = "\rx\ry\r", pass3 = "\rx\ry\ru\r";
    fakekeys(pass2 + pass2 + pass2 + pass3 + "Z");
    runlessons();
    std::string out = fakeoutput();
    EXPECT_EQ(out.rfind("<cl>", 0), 0u);
    EXPECT_EQ(headers(out), (std::vector<std::string>{
        header("a", "( 3 / 1 )"), header("a", "( 3 / 2 )"), header("a", "( 3 / 3 )"),
        header("b", "")}));
    EXPECT_EQ(models(out), (std::vector<std::string>{
        "AA", "BB", "AA", "BB", "AA", "BB", "CC", "DD", "EE"}));
    EXPECT_EQ(getkey(), 'Z');
}

// A count of 0 or less loads the lesson and runs no pass.
TEST_F(runstest, nopass)
{
    for (std::int16_t repeat : {std::int16_t{0}, std::int16_t{-2}}) {
        lessons({{"a", repeat}});
        totalkeys = totalerrors = totalseconds = 9;
        fakekeys("Z");
        runlessons();
        std::string out = fakeoutput();
        EXPECT_EQ(out.find("Lesson"), std::string::npos);
        EXPECT_EQ(totalkeys, 0);
        EXPECT_EQ(totalerrors, 0);
        EXPECT_EQ(totalseconds, 0);
        EXPECT_EQ(getkey(), 'Z');
    }
}

// Ctrl-C ends the first of three passes; the other two run in full.
TEST_F(runstest, interruptedpass)
{
    lessons({{"a", 3}});
    fakekeys("\rx\r\x03" "\rx\ry\r" "\rx\ry\rZ");
    runlessons();
    std::string out = fakeoutput();
    EXPECT_EQ(headers(out).size(), 3u);
    EXPECT_EQ(models(out), (std::vector<std::string>{"AA", "BB", "AA", "BB", "AA", "BB"}));
    EXPECT_EQ(getkey(), 'Z');
}

// -shuffle a b a with the clock's low 16 bits at 1: the pool of nine
// entries, markers included, comes out in one known order.
TEST_F(runstest, shuffle)
{
    lessons({{"a", 3}, {"b", 0}, {"a", 1}});
    shuffleflag = 1;
    fakeclock(0x50001, 0);
    fakekeys("\r" "1\r" "2\r" "3\r" "4\r" "5\r" "6\r" "7\rZ");
    runlessons();
    std::string out = fakeoutput();
    EXPECT_EQ(headers(out), (std::vector<std::string>{
        "Lesson <cyan>shuffled<n> Press [return] key."}));
    EXPECT_EQ(models(out), (std::vector<std::string>{
        "AA", "AA", "EE", "BB", "BB", "DD", "CC"}));
    EXPECT_EQ(getkey(), 'Z');
    // The program ends after the pool's pass and keeps it; the tests go on.
    freelesson(linetab);
}

// The pool fills the line table up to its 999 entries and its end mark;
// one entry more ends the program before anything is drilled.
TEST_F(runstest, fullpool)
{
    std::string third;
    for (int i = 0; i < 333; i++)
        third += " not drilled\n";
    write("c", third.c_str());
    shuffleflag = 1;
    lessons({{"c", 1}, {"c", 1}, {"c", 1}});
    fakekeys("\rZ");
    runlessons();
    EXPECT_EQ(headers(fakeoutput()).size(), 1u);
    EXPECT_EQ(getkey(), 'Z');
    freelesson(linetab);
    lessons({{"c", 1}, {"c", 1}, {"c", 1}, {"a", 1}});
    fakekeys("\r");
    EXPECT_EQ(fatalstatus([] { runlessons(); }), 1);
    EXPECT_EQ(fakeoutput().find("Lesson"), std::string::npos);
    freelesson(linetab);
}

// A lesson that cannot be found ends the run, drilled lessons or not.
TEST_F(runstest, missinglesson)
{
    lessons({{"a", 1}, {"nosuch", 1}});
    fakekeys("\rx\ry\r");
    EXPECT_EQ(fatalstatus([] { runlessons(); }), 1);
    // The message is brought in below the chart as a model line is.
    std::vector<std::string> shown = models(fakeoutput());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "AA");
    EXPECT_EQ(shown[1], "BB");
    EXPECT_EQ(shown[2].rfind("`", 0), 0u);
}

}  // namespace
