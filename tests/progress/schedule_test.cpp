// The Leitner schedule and the course's progress: a character's steps day
// by day, the log read into them in key positions, and what is due first.
#include "progress/progress.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One success (w) or failure (m) of cell 0 on a day.
struct event {
    std::int32_t day;
    char what;
};

struct schedulerow {
    const char *shows;
    std::vector<event> events;
    int level;                         // the interval index after them
    std::int32_t notdue, due;          // a day it is not yet due, the first it is
};

const schedulerow schedulerows[] = {
    {"the first success starts it at one day", {{0, 'w'}}, 0, 0, 1},
    {"a first failure starts it too", {{0, 'm'}}, 0, 0, 1},
    {"more successes the same day change nothing", {{0, 'w'}, {0, 'w'}, {0, 'w'}}, 0, 0, 1},
    {"a success when due grows the interval one step", {{0, 'w'}, {1, 'w'}}, 1, 2, 3},
    {"only the first success of a due day counts", {{0, 'w'}, {1, 'w'}, {1, 'w'}, {1, 'w'}}, 1, 2, 3},
    {"a success before it is due changes nothing", {{0, 'w'}, {1, 'w'}, {2, 'w'}}, 1, 2, 3},
    {"a late success steps from its own day", {{0, 'w'}, {9, 'w'}}, 1, 10, 11},
    {"a failure sends it back to one day", {{0, 'w'}, {1, 'w'}, {3, 'w'}, {3, 'm'}}, 0, 3, 4},
    {"a failure on a day it is not due also does", {{0, 'w'}, {1, 'w'}, {2, 'm'}}, 0, 2, 3},
    {"sixteen days is reached on the fifth step",
     {{0, 'w'}, {1, 'w'}, {3, 'w'}, {7, 'w'}, {15, 'w'}}, masteredlevel, 30, 31},
    {"the interval stops at 64 days",
     {{0, 'w'}, {1, 'w'}, {3, 'w'}, {7, 'w'}, {15, 'w'}, {31, 'w'}, {63, 'w'}, {127, 'w'}, {191, 'w'}},
     6, 254, 255},
    {"a slow success when due keeps the interval, from that day", {{0, 'w'}, {1, 'w'}, {3, 's'}}, 1, 4, 5},
    {"a slow success before it is due changes nothing", {{0, 'w'}, {1, 'w'}, {2, 's'}}, 1, 2, 3},
    {"a slow first success starts it at one day", {{0, 's'}}, 0, 0, 1},
    {"a slow success does not undo a failure", {{0, 'w'}, {1, 'w'}, {2, 'm'}, {2, 's'}}, 0, 2, 3},
};

TEST(schedule, characterstepsdaybyday)
{
    for (const schedulerow &r : schedulerows) {
        learner l;
        for (const event &e : r.events) {
            if (e.what == 'w')
                schedulewhole(l, 0, e.day);
            else if (e.what == 's')
                scheduleslow(l, 0, e.day);
            else
                schedulemiss(l, 0, e.day, e.day * 86400);
        }
        EXPECT_EQ(l.cells[0].level, r.level) << r.shows;
        EXPECT_FALSE(isdue(l.cells[0], r.notdue)) << r.shows;
        EXPECT_TRUE(isdue(l.cells[0], r.due)) << r.shows;
    }
    learner never;
    EXPECT_FALSE(isdue(never.cells[0], 1000)) << "a character never met is never due";
}

TEST(schedule, daysarelocalcalendardays)
{
    setenv("TZ", "JST-9", 1);
    tzset();
    // 2000-01-01 14:59:59 and 15:00:00 UTC are the last second of the 1st
    // and the first of the 2nd in Tokyo.
    EXPECT_EQ(ymdof(dayof(946738799)), 20000101);
    EXPECT_EQ(ymdof(dayof(946738800)), 20000102);
    EXPECT_EQ(dayof(946738800) - dayof(946738799), 1);
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(ymdof(dayof(951782400)), 20000229);
    EXPECT_EQ(dayof(951868800) - dayof(951782400), 1) << "a leap day is a day";
}

// A course of two lessons on cells the test names; the cells' characters
// are the code points 0x4e00 + cell, as a table would give them.
course twolessons()
{
    course c;
    for (int cell = 0; cell < ncells; cell++)
        c.code[static_cast<std::size_t>(cell)] = 0x4e00u + static_cast<std::uint32_t>(cell);
    courselesson one{"1", {'R', 'L'}, {"l1"}, {{25 * 40 + 20, 26 * 40 + 21}}, {25 * 40 + 20, 26 * 40 + 21}};
    courselesson two{"2", {'R', 'L'}, {"l2"}, {{27 * 40 + 22}}, {27 * 40 + 22}};
    c.lessons = {one, two};
    return c;
}

std::string utf8(std::uint32_t cp)
{
    return {static_cast<char>(0xe0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3f)),
            static_cast<char>(0x80 | (cp & 0x3f))};
}

std::string textof(std::initializer_list<int> cells)
{
    std::string s;
    for (int cell : cells)
        s += utf8(0x4e00u + static_cast<std::uint32_t>(cell));
    return s;
}

learner readtext(const course &c, const std::string &log, std::int32_t slowms = defaultslowms)
{
    char path[] = "/tmp/varkuprogressXXXXXX";
    int fd = mkstemp(path);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, log.data(), log.size()), static_cast<ssize_t>(log.size()));
    lseek(fd, 0, SEEK_SET);
    learner l;
    l.slowms = slowms;
    EXPECT_TRUE(readprogress(fd, c, l));
    close(fd);
    unlink(path);
    return l;
}

const char qwertykeys[] = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
const char dvorakkeys[] = "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz";

// The same two lines typed in either layout land on the same cells; a
// record whose character the table no longer has there is passed over,
// and a damaged line is counted.
TEST(schedule, thelogisreadinkeypositions)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    course c = twolessons();
    const int hs = 25 * 40 + 20, jd = 26 * 40 + 21, kf = 27 * 40 + 22;
    struct layoutrow {
        const char *name, *keys;
    };
    for (const layoutrow &lr : {layoutrow{"qwerty", qwertykeys}, layoutrow{"dvorak", dvorakkeys}}) {
        auto pair = [&](int cell) {
            return std::string{lr.keys[cell / 40], lr.keys[cell % 40]};
        };
        std::string pairs = pair(hs) + pair(jd);
        std::string log = std::string("varku-log\t1\t") + lr.name + "\n" + "R\t946684800\tA\t" + lr.name +
                          "\t" + lr.keys + "\t3.99999\n" +
                          // hs whole, jd missed
                          "L\t946684800\tA\t1\t" + textof({hs, jd}) + "\t" + pairs + "\t" + pairs +
                          "\t1\t0\t0\t10\n" + "P\t946684801\tA\t1\t1\t1\t4\t1\t0\t0\n" +
                          // kf recorded with another character: the table was rebuilt
                          "L\t946684802\tA\t2\t" + utf8(0x3042) + "\t" + pair(kf) + "\t" + pair(kf) +
                          "\t0\t0\t0\t1\n" + "not a record\n";
        learner l = readtext(c, log);
        EXPECT_EQ(l.layoutname, lr.name);
        EXPECT_EQ(l.cells[hs].level, 0) << lr.name;
        EXPECT_EQ(l.cells[jd].lastmiss, 946684800) << lr.name;
        EXPECT_EQ(l.cells[jd].level, 0) << lr.name;
        EXPECT_EQ(l.cells[kf].level, -1) << lr.name;
        EXPECT_EQ(l.stale, 1) << lr.name;
        EXPECT_EQ(l.damaged, 1) << lr.name;
        ASSERT_EQ(l.passes.count("1"), 1u);
        EXPECT_EQ(l.passes["1"].firstcomplete, dayof(946684801));
    }
}

// A version-2 line record of cells typed whole in qwerty, each with its
// recall time; hinted marks the ones shown by Ctrl-].
std::string timedline(std::int64_t t, const std::vector<int> &cells, const std::vector<std::int32_t> &recall,
                      const std::string &hinted)
{
    std::string pairs, whole, times;
    std::int32_t at = 0;
    for (std::size_t i = 0; i < cells.size(); i++) {
        pairs += std::string{qwertykeys[cells[i] / 40], qwertykeys[cells[i] % 40]};
        whole += '1';
        times += (i > 0 ? "," : "") + std::to_string(at + 1) + "," + std::to_string(at + recall[i]);
        at += recall[i];
    }
    std::string text;
    for (int cell : cells)
        text += utf8(0x4e00u + static_cast<std::uint32_t>(cell));
    return "L\t" + std::to_string(t) + "\tA\t1\t" + text + "\t" + pairs + "\t" + pairs + "\t0\t0\t0\t" + whole +
           "\t" + hinted + "\t" + times + "\n";
}

// Each occurrence is graded: hinted, a failure; slower than 2.5 times the
// learner's median or than the fixed limit, a hard success that keeps the
// interval; else a success.
TEST(schedule, slowandhintedrecallsaregraded)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    course c = twolessons();
    const int hs = 25 * 40 + 20, jd = 26 * 40 + 21, kf = 27 * 40 + 22;
    const std::int64_t day0 = 946684800, day1 = day0 + 86400;
    std::string log = std::string("varku-log\t2\tqwerty\nR\t") + std::to_string(day0) + "\tA\tqwerty\t" +
                      qwertykeys + "\t3.99999\n";
    // Day 0: a pace of 400 ms, and all three met.
    for (int i = 0; i < 9; i++)
        log += timedline(day0, {hs, jd, kf}, {400, 400, 400}, "000");
    // Day 1, all due: hs over 2.5 x 400, jd under it, kf hinted.
    log += timedline(day1, {hs, jd, kf}, {1001, 1000, 300}, "001");
    learner l = readtext(c, log);
    EXPECT_EQ(l.damaged, 0);
    EXPECT_EQ(l.cells[hs].level, 0) << "slow: the interval is kept";
    EXPECT_EQ(l.cells[hs].stepday, dayof(day1)) << "and starts again from today";
    EXPECT_TRUE(l.cells[hs].slow);
    EXPECT_EQ(l.cells[jd].level, 1) << "within the pace: a step";
    EXPECT_FALSE(l.cells[jd].slow);
    EXPECT_EQ(l.cells[kf].level, 0) << "hinted: a failure";
    EXPECT_EQ(l.cells[kf].lastmiss, day1);
    EXPECT_EQ(l.medianrecall, 400) << "the hinted time is no recall, the slow one is";

    // The fixed part: over it is slow whatever the pace; --slow sets it.
    l = readtext(c, log, 900);
    EXPECT_EQ(l.cells[jd].level, 0);
    EXPECT_TRUE(l.cells[jd].slow);
    std::string first = std::string("varku-log\t2\tqwerty\nR\t") + std::to_string(day0) + "\tA\tqwerty\t" +
                        qwertykeys + "\t3.99999\n" + timedline(day0, {hs, jd}, {3001, 3000}, "00");
    l = readtext(c, first);
    EXPECT_TRUE(l.cells[hs].slow) << "over 3 seconds with no pace known yet";
    EXPECT_FALSE(l.cells[jd].slow) << "3 seconds is not over them";
    EXPECT_EQ(l.medianrecall, 3000) << "the lower of the middle two";
}

// The pace is the learner's last 2,000 recalls: older ones leave it.
TEST(schedule, thepaceisthelasttwothousandrecalls)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    course c = twolessons();
    const int hs = 25 * 40 + 20;
    std::string log = std::string("varku-log\t2\tqwerty\nR\t946684800\tA\tqwerty\t") + qwertykeys + "\t3.99999\n";
    for (int i = 0; i < 1999; i++)
        log += timedline(946684800, {hs}, {i < 1000 ? 100 : 2000}, "0");
    EXPECT_EQ(readtext(c, log).medianrecall, 100) << "1,000 of 1,999 are 100 ms";
    log += timedline(946684800, {hs}, {2000}, "0");
    EXPECT_EQ(readtext(c, log).medianrecall, 100) << "the lower of the middle two of 2,000";
    log += timedline(946684800, {hs}, {2000}, "0");
    EXPECT_EQ(readtext(c, log).medianrecall, 2000) << "the first has left";
    EXPECT_TRUE(slowrecall(2001, 800, 3000));
    EXPECT_FALSE(slowrecall(2000, 800, 3000)) << "2.5 times is not more";
    EXPECT_TRUE(slowrecall(3001, -1, 3000));
    EXPECT_FALSE(slowrecall(3000, -1, 3000));
}

// Thousands of runs, every other one in the other layout, over more than
// one block of the reader: each line lands on the cell its run's layout
// names, a run id named again takes its latest layout, and a line of a
// run never started is damage.
TEST(schedule, everyrunofalongloghasitsownlayout)
{
    setenv("TZ", "UTC0", 1);
    tzset();
    course c = twolessons();
    auto pair = [](const char *layout, int cell) { return std::string{layout[cell / 40], layout[cell % 40]}; };
    std::string log = "varku-log\t1\tqwerty\n";
    const std::string lesson(300, 'l');
    for (int n = 0; n < 3000; n++) {
        const char *layout = n % 2 ? dvorakkeys : qwertykeys;
        std::string id = "run" + std::to_string(n), p = pair(layout, n % ncells);
        log += "R\t946684800\t" + id + "\tqwerty\t" + layout + "\t3.99999\n";
        log += "L\t946684800\t" + id + "\t" + lesson + "\t" + textof({n % ncells}) + "\t" + p + "\t" + p +
               "\t0\t0\t0\t1\n";
        log += "L\t946684800\tnever" + std::to_string(n) + "\t" + lesson + "\t" + textof({n % ncells}) + "\t" + p +
               "\t" + p + "\t0\t0\t0\t1\n";
    }
    ASSERT_GT(log.size(), 1u << 20);
    const int hs = 25 * 40 + 20;
    std::string p = pair(dvorakkeys, hs);
    log += std::string("R\t946771200\trun0\tqwerty\t") + dvorakkeys + "\t3.99999\n";
    log += "L\t946771200\trun0\t1\t" + textof({hs}) + "\t" + p + "\t" + p + "\t1\t0\t0\t0\n";
    learner l = readtext(c, log);
    EXPECT_EQ(l.damaged, 3000) << "the lines of runs never started";
    EXPECT_EQ(l.stale, 0) << "no line read in another run's layout";
    for (int cell = 0; cell < ncells; cell++)
        ASSERT_GE(l.cells[static_cast<std::size_t>(cell)].level, 0) << cell;
    EXPECT_EQ(l.cells[hs].lastmiss, 946771200);
}

// A character that occurs twice in a line and is missed at one place has
// failed that line.
TEST(schedule, amissanywhereinalineisafailure)
{
    course c = twolessons();
    const int hs = 25 * 40 + 20;
    std::string pairs = "haha";
    std::string log = std::string("varku-log\t1\tqwerty\nR\t946684800\tA\tqwerty\t") + qwertykeys +
                      "\t3.99999\n" + "L\t946684800\tA\t1\t" + textof({hs}) + "\tha\tha\t0\t0\t0\t1\n" +
                      "L\t946771200\tA\t1\t" + textof({hs, hs}) + "\t" + pairs + "\thaxx\t2\t0\t0\t10\n";
    learner l = readtext(c, log);
    EXPECT_EQ(l.cells[hs].level, 0);
    EXPECT_EQ(l.cells[hs].stepday, dayof(946771200));
}

struct masteryrow {
    std::int64_t keys, errors;
    bool interrupted;
    std::int32_t tenths;
    bool mastered;
};

const masteryrow masteryrows[] = {
    {100, 3, false, 30, true},     // errors x 100 = keys x 3: at the limit
    {100, 4, false, 30, false},
    {100, 3, true, 30, false},     // ended by Ctrl-C
    {0, 0, false, 30, false},      // no keys
    {100, 4, false, 40, true},     // --mastery 4
    {1000, 25, false, 25, true},   // --mastery 2.5
    {1000, 26, false, 25, false},
};

TEST(schedule, mastery)
{
    for (const masteryrow &r : masteryrows) {
        learner l;
        schedulepass(l, "1", 0, r.keys, r.errors, r.interrupted);
        EXPECT_EQ(mastered(l.passes["1"], r.tenths), r.mastered)
            << r.keys << " keys, " << r.errors << " errors, " << r.tenths;
    }
    learner l;
    schedulepass(l, "1", 0, 100, 3, false);
    schedulepass(l, "1", 1, 100, 50, false);
    EXPECT_TRUE(mastered(l.passes["1"], 30)) << "a worse pass later takes nothing back";
}

// Of the due characters the most overdue come first, and of those equally
// overdue the one missed last.
TEST(schedule, themostoverduecomefirst)
{
    course c = twolessons();
    learner l;
    schedulepass(l, "1", 0, 10, 0, false);
    schedulepass(l, "2", 0, 10, 0, false);
    const std::int16_t hs = 25 * 40 + 20, jd = 26 * 40 + 21, kf = 27 * 40 + 22;
    schedulemiss(l, jd, 5, 100);
    schedulemiss(l, kf, 5, 200);
    schedulewhole(l, hs, 3);
    progress p = assess(c, l, 10, 30);
    EXPECT_EQ(p.duecells, (std::vector<std::int16_t>{hs, kf, jd}));
    EXPECT_EQ(p.taught, 3u);
    EXPECT_EQ(p.mastered, 2u);
    EXPECT_EQ(p.next, 2u) << "every lesson mastered";
    EXPECT_EQ(assess(c, l, 5, 30).duecells, (std::vector<std::int16_t>{hs})) << "missed on day 5: due on day 6";
}

// Each taught cell has one state; a due one is due though it was slow, and
// a slow one stays slow until it is next typed whole in time or missed.
TEST(schedule, characterstates)
{
    course c = twolessons();
    learner l;
    schedulepass(l, "1", 0, 10, 0, false);
    const std::int16_t hs = 25 * 40 + 20, jd = 26 * 40 + 21, kf = 27 * 40 + 22;
    for (std::int32_t day : {0, 1, 3, 7, 15})
        schedulewhole(l, hs, day);                 // 16 days from day 15
    scheduleslow(l, hs, 20);                       // not due: still mastered, but slow
    scheduleslow(l, jd, 9);                        // due again on day 10
    progress p = assess(c, l, 20, 30);
    EXPECT_EQ(stateof(p, hs), charstate::slow);
    EXPECT_EQ(stateof(p, jd), charstate::due) << "a due character is due, slow or not";
    EXPECT_EQ(stateof(p, kf), charstate::untaught) << "lesson 2 not passed";
    EXPECT_EQ(stateof(p, 0), charstate::untaught);
    EXPECT_EQ(stateof(p, -1), charstate::untaught);
    EXPECT_EQ(stateof(p, ncells), charstate::untaught);
    EXPECT_EQ(p.slowcells, (std::vector<std::int16_t>{hs}));
    EXPECT_EQ(p.duecells, (std::vector<std::int16_t>{jd}));
    schedulewhole(l, hs, 21);
    schedulewhole(l, jd, 20);
    p = assess(c, l, 21, 30);
    EXPECT_EQ(stateof(p, hs), charstate::mastered) << "typed in time again";
    EXPECT_EQ(stateof(p, jd), charstate::learning);
    schedulemiss(l, jd, 21, 100);
    EXPECT_EQ(stateof(assess(c, l, 22, 30), jd), charstate::due);
}

}  // namespace
