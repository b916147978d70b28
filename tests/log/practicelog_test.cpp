// The practice log on the fake console: the records byte for byte, the
// escaping, the file's mode, appending, and every way the log can fail.
#include "support/scratch.h"
#include "support/keys.h"
#include "support/text.h"
#include "base/base.h"
#include "log/practicelog.h"
#include "drill/drill.h"
#include "log/logread.h"
#include "varkustats/varkustats.h"
#include "support/cstrings.h"
#include "support/fakeconsole.h"
#include "chart/chart.h"
#include "table/table.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <map>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string> lines(const std::string &s)
{
    std::vector<std::string> v;
    std::size_t start = 0;
    for (std::size_t nl; (nl = s.find('\n', start)) != std::string::npos; start = nl + 1)
        v.push_back(s.substr(start, nl - start));
    return v;
}

using pairs = std::vector<std::int16_t>;

// Field i (from 0) of a tab-separated record.
std::string field(const std::string &rec, int i)
{
    std::size_t at = 0;
    for (int k = 0; k < i; k++)
        at = rec.find('\t', at) + 1;
    return rec.substr(at, rec.find('\t', at) - at);
}

class practicelog : public ::testing::Test {
protected:
    scratch made{"varkulog"};
    std::string dir = made.str(), path, run;

    void SetUp() override
    {
        path = dir + "/practice.log";
        setenv("VARKULOG", path.c_str(), 1);
        tokenterm();
        fakeclock(1766200000);
        fakeoutput();
        initkeypos();
        // 漢 at (a, b), 字 at (c, d), 表 (trail byte 0x5C) at (e, f)
        setcell(10, 11, "\x8a\xbf");
        setcell(12, 13, "\x8e\x9a");
        setcell(14, 15, "\x95\x5c");
        run = "1766200000." + std::to_string(getpid());
    }

    void TearDown() override
    {
        unsetenv("VARKULOG");
        logopen();                 // closes the log of the test
    }
};

// The records of a run, on every layout: the header and the run name the
// layout, and a line gives each character's marks and each key's time.
TEST_F(practicelog, recordsarewrittenexactly)
{
    eachlayout([&] {
        std::system(("rm -f " + path).c_str());
        ASSERT_EQ(fatalstatus([] { logopen(); }), -1);
        logpassbegin("my\tlesson", 2, 3);
        // model 漢字, answer ab x d: the first character typed whole, the
        // second shown by Ctrl-]
        std::string model = keys({10, 11, 12, 13});
        std::string answer = keys({10, 11}) + "x" + keys({13});
        const std::int32_t times[] = {812, 1034, 1400, 1534};
        logline(model.c_str(), answer.c_str(), pairs{0}, pairs{1}, times, 1, 2, 1534);
        logpassend(true, 4, 1, 2);
        EXPECT_EQ(fakeoutput(), "") << "the log never writes to the screen";

        std::vector<std::string> got = lines(slurp(path));
        std::vector<std::string> want = {
            std::string("varku-log\t2\t") + layoutinuse->name,
            "R\t1766200000\t" + run + "\t" + layoutinuse->name + "\t" + keylayout + "\t" + version,
            "L\t1766200000\t" + run + "\tmy\\x09lesson\t\xe6\xbc\xa2\xe5\xad\x97\t" + model + "\t" +
                answer + "\t1\t2\t1534\t10\t01\t812,1034,1400,1534",
            "P\t1766200000\t" + run + "\tmy\\x09lesson\t2\t3\t4\t1\t2\t1",
        };
        EXPECT_EQ(got, want);
    });
}

// HINTED has a 1 for every pair given, as WHOLE does; TIMES one number per
// byte of KEYS, none for an empty answer, and never falling even where the
// times given do.
TEST_F(practicelog, hintsandtimesfollowthekeys)
{
    static const struct {
        pairs hinted;
        std::vector<std::int32_t> times;
        const char *answer, *hintfield, *timesfield;
    } rows[] = {
        {{}, {}, "", "00", ""},
        {{0, 1}, {}, "", "11", ""},                       // hints for an empty try kept
        {{1}, {7}, "a", "01", "7"},
        {{2, -1, 40}, {3, 3, 9}, "abc", "00", "3,3,9"},   // pairs past the line passed over
        {{}, {0, 2147483647}, "ab", "00", "0,2147483647"},
        {{}, {50, 40, 60}, "abc", "00", "50,50,60"},      // a clock that went back
    };
    std::string model = keys({10, 11, 12, 13});
    for (const auto &r : rows) {
        logopen();
        logline(model.c_str(), r.answer, {}, r.hinted, r.times, 0, 0, 0);
        std::vector<std::string> got = lines(slurp(path));
        std::string last = got.back();
        SCOPED_TRACE(last);
        EXPECT_EQ(std::count(last.begin(), last.end(), '\t'), 12);
        EXPECT_EQ(field(last, 11), r.hintfield);
        EXPECT_EQ(field(last, 12), r.timesfield);
    }
}

TEST_F(practicelog, fieldsareescapedandkeepthemodelcharacters)
{
    logopen();
    logpassbegin("\xe6\xbc\xa2\\x", 1, 1);
    // 表, then two bytes that are no keys, then a lone last byte
    std::string model = keys({14, 15}) + "A!" + "Z";
    std::string answer = std::string("\x1b\xff\\\n\x7f") + keys({14, 15});
    const std::int32_t times[] = {5, 5, 90, 91, 200, 201, 202};
    logline(model.c_str(), answer.c_str(), {}, pairs{2}, times, 0, 0, 0);
    std::vector<std::string> got = lines(slurp(path));
    ASSERT_EQ(got.size(), 3u);
    std::string want = "L\t1766200000\t" + run + "\t\xe6\xbc\xa2\\x5cx\t\xe8\xa1\xa8" "A!Z\t" +
                       model + "\t\\x1b\\xff\\x5c\\x0a\\x7f" + keys({14, 15}) + "\t0\t0\t0\t000\t001\t5,5,90,91,200,201,202";
    EXPECT_EQ(got[2], want);
}

struct escaperow {
    const char *bytes;
    const char *escaped;
};

TEST(logescape, escapeseverythingbutprintabletext)
{
    static const escaperow rows[] = {
        {"plain text", "plain text"},
        {"a\\b\tc\nd", "a\\x5cb\\x09c\\x0ad"},            // the separators
        {"\x7f\x01", "\\x7f\\x01"},                       // controls
        {"\xe6\xbc\xa2", "\xe6\xbc\xa2"},                 // 漢 as UTF-8 stands
        {"\x8a\xbf", "\\x8a\\xbf"},                       // 漢 as Shift_JIS is no text
        {"\xc2\x85", "\\xc2\\x85"},                       // a C1 control
        {"\xc0\x80", "\\xc0\\x80"},                       // an overlong NUL
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},              // a surrogate
        {"\xe6\xbc", "\\xe6\\xbc"},                       // a character cut short
    };
    for (const escaperow &r : rows) {
        std::string out;
        logescape(out, r.bytes);
        EXPECT_EQ(out, r.escaped) << r.bytes;
        std::string back;
        EXPECT_TRUE(logunescape(back, out));
        EXPECT_EQ(back, r.bytes);
    }
    std::string ascii;
    logescape(ascii, "\xe6\xbc\xa2", false);
    EXPECT_EQ(ascii, "\\xe6\\xbc\\xa2") << "messages keep to ASCII";
}

TEST(logescape, unescaperefusesfieldsnowritermakes)
{
    for (const char *bad : {"\\", "\\x", "\\x4", "\\y41", "\\x4g", "a\tb", "\x01"}) {
        std::string out;
        EXPECT_FALSE(logunescape(out, bad)) << bad;
    }
}

// WHOLE has a 1 for every pair it is given; a pair that is not one of the
// model's is passed over.
TEST_F(practicelog, wholecharactersarethepairsgiven)
{
    static const struct {
        pairs whole;
        const char *field;
    } rows[] = {
        {{0, 1}, "11"},
        {{0}, "10"},
        {{1}, "01"},
        {{}, "00"},
        {{2, -1, 40}, "00"},
    };
    std::string model = keys({10, 11, 12, 13});
    for (const auto &r : rows) {
        logopen();
        logline(model.c_str(), "", r.whole, {}, {}, 0, 0, 0);
        std::vector<std::string> got = lines(slurp(path));
        std::string last = got.back();
        EXPECT_EQ(field(last, 10), r.field);
    }
}

// Which model characters count as typed whole, as the alignment finds
// them: after a line typed right, so that nothing it left behind counts.
TEST_F(practicelog, wholecharactersfollowthealignment)
{
    std::string model = keys({10, 11, 12, 13});
    static const struct {
        std::vector<int> answer;
        const char *whole;
    } rows[] = {
        {{10, 11, 12, 13}, "11"},                   // the whole line typed right
        {{10, 11, -1, 13}, "10"},                   // -1: a key that is not in the line
        {{11, 12}, "00"},                           // odd start: never whole
        {{10, -1, 11}, "00"},                       // the two strokes not one after the other
        {{12}, "00"},                               // the last pair never starts one
    };
    for (const auto &r : rows) {
        std::string answer;
        for (int p : r.answer)
            answer += p < 0 ? std::string("!") : keys({p});
        logopen();
        align(model.c_str(), model.c_str());
        align(model.c_str(), answer.c_str());
        logline(model.c_str(), answer.c_str(),
                {wholekanji.modelpair.data(), static_cast<std::size_t>(wholekanji.count)}, {}, {}, 0, 0, 0);
        std::vector<std::string> got = lines(slurp(path));
        std::string last = got.back();
        EXPECT_EQ(field(last, 10), r.whole) << answer;
    }
    fakeoutput();
}

TEST_F(practicelog, appendsandcreatesthefileprivate)
{
    { std::ofstream(path) << "varku-log\t1\tqwerty\nkept\n"; }
    chmod(path.c_str(), 0644);
    logopen();
    logopen();
    std::vector<std::string> got = lines(slurp(path));
    ASSERT_EQ(got.size(), 4u) << "no second header, nothing rewritten";
    EXPECT_EQ(got[1], "kept");
    EXPECT_EQ(got[2].substr(0, 2), "R\t");
    EXPECT_EQ(got[3].substr(0, 2), "R\t");
    struct stat sb;
    ASSERT_EQ(stat(path.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0644u) << "an existing log keeps its mode";

    std::string fresh = dir + "/new.log";
    setenv("VARKULOG", fresh.c_str(), 1);
    mode_t old = umask(0);
    logopen();
    umask(old);
    ASSERT_EQ(stat(fresh.c_str(), &sb), 0);
    EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

TEST_F(practicelog, withoutvarkulognofileistouched)
{
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        if (value == nullptr)
            unsetenv("VARKULOG");
        else
            setenv("VARKULOG", value, 1);
        EXPECT_EQ(fatalstatus([] { logopen(); }), -1);
        logpassbegin("x", 1, 1);
        logline("ab", "ab", {}, {}, {}, 0, 0, 0);
        logpassend(false, 0, 0, 0);
        EXPECT_EQ(fakeoutput(), "");
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(std::system(("rmdir " + dir + " && mkdir " + dir).c_str()), 0)
        << "the directory stayed empty";
}

// Each row names a log that cannot be kept, and what the message says.
struct failrow {
    std::string path;
    const char *message;
};

TEST_F(practicelog, alogthatcannotbekeptendstherun)
{
    mkfifo((dir + "/fifo").c_str(), 0600);
    const failrow rows[] = {
        {dir + "/missing/practice.log", "varku: cannot open the practice log "},
        {dir, "varku: cannot open the practice log "},               // a directory
        {dir + "/fifo", "varku: cannot open the practice log "},     // nobody reads it
        {"/dev/full", "varku: cannot write the practice log /dev/full: "},
    };
    for (const failrow &r : rows) {
        setenv("VARKULOG", r.path.c_str(), 1);
        EXPECT_EQ(fatalstatus([] { logopen(); }), 1) << r.path;
        std::string out = fakeoutput();
        EXPECT_NE(out.find(r.message), std::string::npos) << out;
        // the run ends, and nothing later writes to a log that failed
        logline("ab", "ab", {}, {}, {}, 0, 0, 0);
    }
    if (geteuid() != 0) {
        setenv("VARKULOG", path.c_str(), 1);
        { std::ofstream(path) << ""; }
        chmod(path.c_str(), 0400);
        EXPECT_EQ(fatalstatus([] { logopen(); }), 1);
    }
}

// A disk that fills up in the middle of a run: the run ends with the
// message, and the next run starts its records on a line of their own.
TEST_F(practicelog, afulldiskendstherunandthenextrunmendsthetornrecord)
{
    logopen();
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &saved);
    for (rlim_t room : {rlim_t{0}, rlim_t{10}}) {
        struct stat sb;
        ASSERT_EQ(stat(path.c_str(), &sb), 0);
        struct rlimit lim = old;
        lim.rlim_cur = static_cast<rlim_t>(sb.st_size) + room;
        setrlimit(RLIMIT_FSIZE, &lim);
        int status = fatalstatus([] { logline("ab", "ab", {}, {}, {}, 0, 0, 0); });
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(status, 1) << room;
        std::string out = fakeoutput();
        EXPECT_NE(out.find("\nvarku: cannot write the practice log " + path + ": "), std::string::npos)
            << out;
        if (room == 0)
            logopen();
    }
    sigaction(SIGXFSZ, &saved, nullptr);
    logopen();
    std::vector<std::string> got = lines(slurp(path));
    ASSERT_EQ(got.size(), 5u);           // the header and three runs
    EXPECT_EQ(got[3].size(), 10u) << "the torn record, ended";
    EXPECT_EQ(got[4].substr(0, 2), "R\t");
    int fd = open(path.c_str(), O_RDONLY);
    statsquery q;
    logstats st;
    ASSERT_TRUE(readlog(fd, q, st));
    close(fd);
    EXPECT_EQ(st.damaged, 1) << "the torn record alone";
}

// Runs that start on a new log at the same moment: one header, first, and
// every record whole.
TEST_F(practicelog, runsappendingatoncenevermixtheirlines)
{
    constexpr int runs = 4, perrun = 300;
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    std::string model;
    for (int i = 0; i < 60; i++)
        model += keys({10, 11});
    for (int c = 0; c < runs; c++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(gate[1]);
            char b;
            while (read(gate[0], &b, 1) > 0) {
            }
            int status = fatalstatus([&] {
                logopen();
                logpassbegin("together", 1, 1);
                for (int i = 0; i < perrun; i++)
                    logline(model.c_str(), model.c_str(), {}, {}, {}, 0, 0, i);
            });
            _exit(status == -1 ? 0 : 1);
        }
        children.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);            // all start now
    for (pid_t pid : children) {
        int st;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    }
    std::vector<std::string> got = lines(slurp(path));
    ASSERT_EQ(got.size(), 1u + runs * (1 + perrun));
    EXPECT_EQ(got[0], std::string("varku-log\t2\t") + layoutinuse->name);
    std::map<std::string, int> perid;
    for (std::size_t i = 1; i < got.size(); i++) {
        ASSERT_GT(got[i].size(), 2u);
        ASSERT_NE(got[i][0], 'v') << "a second header at line " << i;
        std::size_t a = got[i].find('\t', 2), b = got[i].find('\t', a + 1);
        perid[got[i].substr(a + 1, b - a - 1)]++;
    }
    EXPECT_EQ(perid.size(), static_cast<std::size_t>(runs));
    for (const auto &[id, n] : perid)
        EXPECT_EQ(n, 1 + perrun) << id;
    int fd = open(path.c_str(), O_RDONLY);
    statsquery q;
    logstats st;
    ASSERT_TRUE(readlog(fd, q, st));
    close(fd);
    EXPECT_EQ(st.damaged, 0);
}

// What the log says, varku-stats reads back: the writer and the reader
// agree on every kind of model character.
TEST_F(practicelog, statsreadswhatthelogwrites)
{
    setenv("TZ", "UTC", 1);
    tzset();
    setcell(16, 17, std::string("\x80\0", 2));        // a cell no charset holds
    logopen();
    logpassbegin("l", 1, 1);
    std::string model = keys({10, 11}) + "A!" + keys({14, 15, 16, 17});
    const std::int32_t times[] = {400, 900, 1000, 1100, 1500, 1600, 2000, 2900};
    logline(model.c_str(), model.c_str(), pairs{0}, pairs{2}, times, 0, 1, 3000);
    logpassend(false, static_cast<std::int32_t>(model.size()), 0, 0);

    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    statsquery q;
    logstats st;
    ASSERT_TRUE(readlog(fd, q, st));
    close(fd);
    EXPECT_EQ(st.damaged, 0);
    EXPECT_EQ(st.records, 4);
    ASSERT_EQ(st.days.size(), 1u);
    EXPECT_EQ(st.days.begin()->second.keys, 8);
    ASSERT_EQ(st.chars.size(), 3u);
    EXPECT_EQ(st.chars[0].code, 0x6f22u);   // 漢, typed whole
    EXPECT_EQ(st.chars[0].whole, 1);
    EXPECT_EQ(st.chars[1].code, 0x8868u);   // 表, not marked
    EXPECT_EQ(st.chars[1].whole, 0);
    EXPECT_EQ(st.chars[2].code, 0xfffdu);
    EXPECT_EQ(st.layout, keylayout);
}

// A drilled line: Ctrl-] marks the character it showed, and each stored
// key has its time from the model shown; a stop of 30 seconds before the
// third key is not charged to it, nor is the empty try before.
TEST_F(practicelog, adrilledlinelogsitshintsandkeytimes)
{
    logopen();
    logpassbegin("l", 1, 1);
    chartshown(nullptr);
    std::string model = keys({10, 11, 12, 13});
    cstrings lesson({model});
    fakeclock(1766200000, 1);               // each key read takes a second
    fakeheld(0, 0);
    // an empty try that asks for 漢; then 漢's first stroke, and two presses
    // between its strokes, which show 漢 (the character reached) and 字;
    // the screen lost after a stop before the third key
    std::string typed = "\x1d\r" + keys({10}) + "\x1d\x1d" + keys({11, 12, 13}) + "\r";
    fakekeys(typed);
    fakelost(6, 30);
    drill(lesson.get());
    fakeheld(0, 0);
    fakeoutput();
    std::string last = lines(slurp(path)).back();
    EXPECT_EQ(field(last, 6), model);
    EXPECT_EQ(field(last, 10), "11");
    EXPECT_EQ(field(last, 11), "11");
    EXPECT_EQ(field(last, 12), "1000,4000,5000,6000");
    EXPECT_EQ(field(last, 9), "7000") << "the line's time leaves the stop out too";
}

}  // namespace

// The clock's 64 bits reach the log: a run in 2040 records its time, and
// names its run by it, without wrapping below zero.
TEST_F(practicelog, timespast2038)
{
    fakeclock(2208988800);
    logopen();
    logpassbegin("a", 1, 1);
    std::string model = keys({10, 11});
    logline(model.c_str(), model.c_str(), pairs{0}, {}, {}, 0, 1, 900);
    logpassend(false, 2, 0, 1);
    std::vector<std::string> got = lines(slurp(path));
    ASSERT_EQ(got.size(), 4u);
    std::string run2040 = "2208988800." + std::to_string(getpid());
    EXPECT_EQ(got[1].substr(0, 2 + 10 + 1 + run2040.size()), "R\t2208988800\t" + run2040);
    EXPECT_EQ(got[2].substr(0, 2 + 10 + 1 + run2040.size()), "L\t2208988800\t" + run2040);
    EXPECT_EQ(got[3].substr(0, 2 + 10 + 1 + run2040.size()), "P\t2208988800\t" + run2040);
}
