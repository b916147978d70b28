// The practice log end to end: varku on a pseudo-terminal with VARKULOG
// set, the records it leaves however the run ends, two runs appending at
// once, and varku-stats reading the result.
#include "support/text.h"
#include "e2e/fixture.h"
#include "e2e/pty.h"

#include <gtest/gtest.h>

#include <optional>
#include <algorithm>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using namespace e2e;
const std::string statsbin = VARKU_STATS_BIN;

// Lesson a: two drilled lines, 漢字-like pairs at hand-picked cells.
const std::string l1 = kanji(25, 20) + kanji(26, 21), l1keys = keysin(qwerty, {25, 20, 26, 21});
// Counting from 0 in qwerty, 27 is k and 22 is d, so l2 is typed kd. By the same count l1 is typed
// hajs.
const std::string l2 = kanji(27, 22), l2keys = keysin(qwerty, {27, 22});

using record = std::vector<std::string>;

// A missing file gives an empty list. An empty last field is dropped, and a last line without its
// newline still counts as a record, so a test that cares about whole lines has to look at the raw
// text.
std::vector<record> readlog(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<record> recs;
    std::string line;
    while (std::getline(in, line)) {
        record r;
        std::stringstream ss(line);
        std::string f;
        while (std::getline(ss, f, '\t'))
            r.push_back(f);
        recs.push_back(r);
    }
    return recs;
}

// The fields of a record that do not depend on the clock or the process.
record steady(const record &r)
{
    record s = r;
    if (s.size() > 2 && (s[0] == "L" || s[0] == "P" || s[0] == "R")) {
        s[1] = "T";
        s[2] = "RUN";
    }
    if (s.size() == 13 && s[0] == "L") {
        s[8] = s[9] = "t";        // seconds and milliseconds
        // a key's time: its place, once the times are seen to rise
        std::stringstream ss(s[12]);
        std::string t, shown;
        long before = 0;
        while (std::getline(ss, t, ',')) {
            long v = std::stol(t);
            shown += std::string(shown.empty() ? "" : ",") + (v >= before ? "t" : "FALLING");
            before = v;
        }
        s[12] = shown;
    }
    if (s.size() == 10 && s[0] == "P")
        s[8] = "t";
    return s;
}

std::vector<record> steady(const std::vector<record> &recs)
{
    std::vector<record> out;
    for (const record &r : recs)
        out.push_back(steady(r));
    return out;
}

const record header = {"varku-log", "2", "qwerty"};
const record runrec = {"R", "T", "RUN", "qwerty", qwerty, VARKU_VERSION};
const record line1 = {"L", "T", "RUN", "a", fromsjis(l1), l1keys, l1keys, "0", "t", "t", "11", "00", "t,t,t,t"};
// k then x for kd: the first stroke right, one error, not whole
const record line2 = {"L", "T", "RUN", "a", fromsjis(l2), l2keys, l2keys.substr(0, 1) + "x", "1", "t", "t", "0", "0", "t,t"};

class logrun : public ::testing::Test {
protected:
    static std::optional<scratch> made;
    static std::string dir;
    std::string log;

    static void write(const std::string &name, const std::string &text)
    {
        writefile(dir + "/" + name, text);
    }
    static void SetUpTestSuite()
    {
        made.emplace("varku-e2e-log");
        dir = made->str();
        write("zekin.tbl", tabletext("stroke table for the log tests"));
        write("a", "%RL\n" + l1 + "\n" + l2 + "\n");
    }
    static void TearDownTestSuite() { made.reset(); }

    void SetUp() override
    {
        log = dir + "/practice.log";
        unlink(log.c_str());
    }

    // varku with args; once the first header is up, types keys, then
    // takes the further steps.
    ptyrun setup(std::vector<std::string> args, const std::string &typed, bool logged = true,
                 bool frozen = false)
    {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = std::move(args);
        r.dir = dir;
        r.env = {{"VARKU", dir}, {"HOME", dir}, {"LC_ALL", "C"}, {"TZ", "UTC0"}};
        if (logged)
            r.env["VARKULOG"] = log;
        if (frozen)
            freeze(r.env);
        ptystep s;
        s.waitfor = prompt;
        s.keys = typed;
        r.steps = {s};
        return r;
    }
};
std::optional<scratch> logrun::made;
std::string logrun::dir;

// The first return answers the header's prompt, the other two end the answers: return, hajs,
// return, kx, return. Each further pass needs the whole string again, as each pass has its own
// prompt.
const std::string onepass = "\r" + l1keys + "\r" + l2keys.substr(0, 1) + "x\r";

TEST_F(logrun, arunleavesitsrecordsandthesamescreen)
{
    bool frozen = havefaketime();
    ptyresult out = runpty(setup({"a"}, onepass, true, frozen));
    ASSERT_EQ(out.status, 0) << describe(out);
    std::vector<record> recs = readlog(log);
    EXPECT_EQ(steady(recs), (std::vector<record>{
        header, runrec, line1, line2, {"P", "T", "RUN", "a", "1", "1", "6", "1", "t", "0"}}));
    ASSERT_EQ(recs.size(), 5u);
    for (std::size_t i = 1; i < recs.size(); i++)
        EXPECT_EQ(recs[i][2], recs[1][2]) << "one run, one name";
    struct stat st;
    ASSERT_EQ(stat(log.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    if (!frozen)
        GTEST_SKIP() << nofaketime() << ": the screens cannot be compared";
    EXPECT_EQ(recs[2][1], "946684800");
    EXPECT_EQ(recs[2][9], "0") << "the monotonic clock stood still too";

    ptyresult plain = runpty(setup({"a"}, onepass, false, true));
    ASSERT_EQ(plain.status, 0) << describe(plain);
    EXPECT_EQ(plain.output, out.output) << "the log changes nothing on the screen" << "\n" << describe(out);
}

// In 2040 the clock is past 32 bits: the run's records carry the time as
// it is, its run id is named by it, and the readers take the log.
TEST_F(logrun, arunin2040logsitstime)
{
    if (!havefaketime())
        GTEST_SKIP() << nofaketime();
    ptyrun r = setup({"a"}, onepass, true, true);
    r.env["FAKETIME"] = "2040-01-01 00:00:00";
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    std::vector<record> recs = readlog(log);
    ASSERT_EQ(recs.size(), 5u);
    for (std::size_t i = 1; i < recs.size(); i++) {
        EXPECT_EQ(recs[i][1], "2208988800") << i;
        EXPECT_EQ(recs[i][2].rfind("2208988800.", 0), 0u) << recs[i][2];
    }
    cmdresult stats = command("LC_ALL=C TZ=UTC0 '" VARKU_STATS_BIN "' '" + log + "'");
    EXPECT_EQ(stats.status, 0) << stats.output;
    EXPECT_EQ(stats.output.find("damaged"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("2040"), std::string::npos) << stats.output;
}

// Ctrl-] shows the next character of the model and its keys in colour on
// the answer row, wiped before the marked answer; the log marks it hinted
// and the screen is otherwise the same.
TEST_F(logrun, ctrlshowsthenextcharacteranditskeys)
{
    const std::string cyan = "\x1b[36m", normal = "\x1b[0m";
    const std::string hint1 = " " + kanji(25, 20) + " " + cyan + l1keys.substr(0, 2) + normal;
    const std::string hint2 = " " + kanji(26, 21) + " " + cyan + l1keys.substr(2, 2) + normal;
    const std::string hint3 = " " + kanji(27, 22) + " " + cyan + l2keys + normal;
    ptyrun r = setup({"a"}, "\r");
    auto step = [](const std::string &wait, const std::string &keys) {
        ptystep s;
        s.waitfor = wait;
        s.keys = keys;
        return s;
    };
    // two presses at the start of line 1, then its keys; one after the
    // first stroke of line 2, where the keys have reached its character,
    // and one more, past the line's end, which shows and stores nothing
    r.steps.push_back(step(l1 + "\r\n", "\x1d\x1d"));
    r.steps.push_back(step(hint1 + hint2, l1keys + "\r"));
    r.steps.push_back(step(l2 + "\r\n", l2keys.substr(0, 1) + "\x1d"));
    r.steps.push_back(step(hint3, "\x1dx\r"));
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find(l1 + "\r\n" + hint1 + hint2 + "\x1b[23;01H" + std::string(12, ' ') + "\x1b[23;01H" + cyan +
                              kanji(25, 20) + kanji(26, 21) + normal),
              std::string::npos)
        << describe(out);
    EXPECT_NE(out.output.find(l2 + "\r\n" + hint3 + "\x1b[23;01H" + std::string(6, ' ') + "\x1b[23;01H"),
              std::string::npos)
        << describe(out);
    std::vector<record> recs = steady(readlog(log));
    ASSERT_EQ(recs.size(), 5u);
    record hinted1 = line1, hinted2 = line2;
    hinted1[11] = "11";
    hinted2[11] = "1";
    EXPECT_EQ(recs[2], hinted1);
    EXPECT_EQ(recs[3], hinted2);
    EXPECT_EQ(out.output.find("ZEKIN-HELP"), std::string::npos) << describe(out);
}

TEST_F(logrun, ctrlcendsapassthatisloggedasinterrupted)
{
    ptyresult out = runpty(setup({"-2", "a"}, "\r" + l1keys + "\r" + "k\x03" + onepass));
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(steady(readlog(log)), (std::vector<record>{
        header, runrec, line1, {"P", "T", "RUN", "a", "1", "2", "4", "0", "t", "1"},
        line1, line2, {"P", "T", "RUN", "a", "2", "2", "6", "1", "t", "0"}}));
}

// However the run ends, what was written stays, and in whole lines.
TEST_F(logrun, recordssurviveafatalexitasignalandahangup)
{
    // The unknown second lesson ends the run with status 1 after the first has been drilled, so
    // the records of a finished pass are there to be kept.
    ptyresult out = runpty(setup({"a", "nosuchlesson"}, onepass));
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_EQ(steady(readlog(log)), (std::vector<record>{
        header, runrec, line1, line2, {"P", "T", "RUN", "a", "1", "1", "6", "1", "t", "0"}}));

    for (int how : {SIGTERM, SIGHUP}) {
        unlink(log.c_str());
        ptyrun r = setup({"a"}, "\r" + l1keys + "\r");
        // the second model line is up only after the first answer was logged
        ptystep after;
        after.waitfor = l2;
        if (how == SIGHUP)
            after.closeinput = true;
        else
            after.signal = how;
        r.steps.push_back(after);
        out = runpty(r);
        EXPECT_NE(out.status, 0) << describe(out);
        std::string text = slurp(log);
        // readlog would accept a line cut short at its end, so the newline is checked on the raw
        // text.
        EXPECT_EQ(text.back(), '\n');
        EXPECT_EQ(steady(readlog(log)), (std::vector<record>{header, runrec, line1})) << how;
    }
}

TEST_F(logrun, alogthatcannotbewrittenstopsbeforethefirstlesson)
{
    log = dir + "/no/such/dir/practice.log";
    ptyresult out = runpty(setup({"a"}, ""));
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_NE(out.output.find("varku: cannot open the practice log " + log + ": "), std::string::npos)
        << describe(out);
    EXPECT_EQ(out.output.find("Lesson "), std::string::npos) << "nothing is practised unrecorded"
        << "\n" << describe(out);
}

// A log whose reader goes away (a pipe) cannot be written: the run says
// so and ends with the terminal as it was, not killed by the broken pipe.
TEST_F(logrun, alogpipewhosereaderleavesendstherunplainly)
{
    log = dir + "/practice.fifo";
    ASSERT_EQ(mkfifo(log.c_str(), 0600), 0);
    int reader = open(log.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The reader takes the records written at the start, then leaves.
    std::thread leave([reader] {
        std::string got;
        char buf[4096];
        for (int tries = 0; tries < 500 && std::count(got.begin(), got.end(), '\n') < 2; tries++) {
            ssize_t n = read(reader, buf, sizeof buf);
            if (n > 0)
                got.append(buf, static_cast<std::size_t>(n));
            else
                usleep(10000);
        }
        close(reader);
    });
    ptyrun r = setup({"a"}, "");
    // The first line's record must find the reader gone.
    r.steps[0].call = [&leave] { leave.join(); };
    ptystep answer;
    answer.keys = "\r" + l1keys + "\r";
    r.steps.push_back(answer);
    ptyresult out = runpty(r);
    if (leave.joinable())
        leave.join();
    unlink(log.c_str());
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_NE(out.output.find("varku: cannot write the practice log " + log), std::string::npos)
        << describe(out);
    ASSERT_TRUE(out.haveafter);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

TEST_F(logrun, tworunsappendatonce)
{
    std::string keys5;
    for (int i = 0; i < 5; i++)
        keys5 += onepass;
    ptyrun r = setup({"-5", "a"}, keys5);
    ptyresult a, b;
    std::thread ta([&] { a = runpty(r); });
    std::thread tb([&] { b = runpty(r); });
    ta.join();
    tb.join();
    ASSERT_EQ(a.status, 0) << describe(a);
    ASSERT_EQ(b.status, 0) << describe(b);
    std::vector<record> recs = readlog(log);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0], header);
    // Lines of the two runs may interleave in any order, but those of one run keep theirs, so they
    // are compared run by run. A second header would form a third group under its last field,
    // qwerty, and fail the count below.
    std::map<std::string, std::vector<record>> byrun;
    for (std::size_t i = 1; i < recs.size(); i++) {
        ASSERT_GE(recs[i].size(), 3u);
        byrun[recs[i][2]].push_back(steady(recs[i]));
    }
    ASSERT_EQ(byrun.size(), 2u);
    // One run record, then two lines and a pass record for each of 5 passes: 16 records for each
    // run.
    std::vector<record> want = {runrec};
    for (int pass = 1; pass <= 5; pass++) {
        want.push_back(line1);
        want.push_back(line2);
        want.push_back({"P", "T", "RUN", "a", std::to_string(pass), "5", "6", "1", "t", "0"});
    }
    for (const auto &[run, got] : byrun)
        EXPECT_EQ(got, want) << run;
}

TEST_F(logrun, varkustatsreadsthelog)
{
    ASSERT_EQ(runpty(setup({"-2", "a"}, onepass + onepass)).status, 0);
    { std::ofstream(log, std::ios::app) << "a damaged line\n"; }
    cmdresult st = command("LC_ALL=C.UTF-8 TZ=UTC0 '" + statsbin + "' '" + log + "'");
    EXPECT_EQ(st.status, 0) << st.output;
    EXPECT_NE(st.output.find("total            2       4        12"), std::string::npos) << st.output;
    // kd was missed both times; the kanji of line 1 were typed whole
    EXPECT_NE(st.output.find(" kd         2        0    100.0  " + fromsjis(l2)), std::string::npos)
        << st.output;
    EXPECT_NE(st.output.find("1 line of the log passed over"), std::string::npos) << st.output;

    std::string svg = dir + "/chart.svg";
    st = command("LC_ALL=C VARKULOG='" + log + "' '" + statsbin + "' --last --svg '" + svg + "'");
    EXPECT_EQ(st.status, 0) << st.output;
    EXPECT_NE(slurp(svg).find("</svg>"), std::string::npos);
    // Under LC_ALL=C the kanji come in Shift_JIS, as varku's own do.
    EXPECT_NE(st.output.find(" kd         2        0    100.0  " + l2), std::string::npos) << st.output;
}

// The picture replaces its file whole, or leaves it as it was, and never
// takes the place of the log it is drawn from.
TEST_F(logrun, thepicturereplacesitsfilewholeandneverthelog)
{
    ASSERT_EQ(runpty(setup({"a"}, onepass)).status, 0);
    const std::string history = slurp(log), alias = dir + "/alias.svg";
    ASSERT_EQ(link(log.c_str(), alias.c_str()), 0);
    for (const std::string &svg : {log, alias}) {
        cmdresult st = command("'" + statsbin + "' --svg '" + svg + "' '" + log + "'");
        EXPECT_EQ(st.status, 1) << st.output;
        EXPECT_EQ(st.output, "varku-stats: the picture would take the place of the log " + log + "\n");
        EXPECT_EQ(slurp(log), history);
    }

    // Past a file size limit of 512 bytes the old picture stays, and so
    // does no temporary file.
    const std::string old = dir + "/old.svg";
    writefile(old, "the old picture");
    cmdresult st = command("{ ulimit -f 1; '" + statsbin + "' --svg '" + old + "' '" + log + "' >/dev/null; }");
    EXPECT_EQ(st.status, 1) << st.output;
    EXPECT_EQ(st.output, "varku-stats: cannot write " + old + ": File too large\n");
    EXPECT_EQ(slurp(old), "the old picture");
    for (const auto &e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".old.svg."), std::string::npos) << e.path();

    // A link to the picture stays a link; a device is written in place.
    const std::string linked = dir + "/linked.svg";
    ASSERT_EQ(symlink(old.c_str(), linked.c_str()), 0);
    for (const std::string &svg : {linked, std::string("/dev/null")}) {
        st = command("{ '" + statsbin + "' --svg '" + svg + "' '" + log + "' >/dev/null; }");
        EXPECT_EQ(st.status, 0) << svg << st.output;
    }
    struct stat sb;
    ASSERT_EQ(lstat(linked.c_str(), &sb), 0);
    EXPECT_TRUE(S_ISLNK(sb.st_mode));
    EXPECT_NE(slurp(old).find("</svg>"), std::string::npos);
    ASSERT_EQ(stat("/dev/null", &sb), 0);
    EXPECT_TRUE(S_ISCHR(sb.st_mode));
}

struct clirow {
    // The text is put into a shell command unquoted, so the shell splits it into words, and an
    // empty string adds no argument.
    const char *args;
    int status;
    const char *says;
};

TEST(varkustats, commandline)
{
    const clirow rows[] = {
        {"--help", 0, "usage: varku-stats"},
        {"--bogus", 1, "varku-stats: unknown option --bogus"},
        {"/no/such/log", 1, "varku-stats: cannot open /no/such/log: "},
        {"--from 2026-02-30x /dev/null", 1, "varku-stats: not a date"},
        {"--lesson", 1, "varku-stats: missing value after --lesson"},
        // the default log in a state folder not made yet: nothing practised
        {"", 0, "No practice recorded."},
        {"empty", 0, "No practice recorded."},
        {"--lesson z empty", 0, "No practice recorded that matches the options."},
        {"/", 1, "varku-stats: cannot read /: "},
        // a device would be read for ever (the timeout ends it with 124)
        {"/dev/zero", 1, "varku-stats: neither a regular file nor a FIFO: /dev/zero\n"},
        {"/dev/null", 1, "varku-stats: neither a regular file nor a FIFO: /dev/null\n"},
    };
    scratch dir("varkustats");
    dir.write("empty", "");
    for (const clirow &r : rows) {
        cmdresult st = command("cd '" + dir.str() + "' && env -u VARKULOG -u XDG_STATE_HOME HOME=/nonexistent timeout 60 '" +
                               statsbin + "' " + r.args);
        EXPECT_EQ(st.status, r.status) << r.args << "\n" << st.output;
        EXPECT_NE(st.output.find(r.says), std::string::npos) << r.args << "\n" << st.output;
    }
    cmdresult st = command("env -u VARKULOG -u XDG_STATE_HOME -u HOME '" + statsbin + "'");
    EXPECT_EQ(st.status, 1) << st.output;
    EXPECT_NE(st.output.find("varku-stats: no log: name one, set VARKULOG or HOME"), std::string::npos)
        << st.output;
}

}  // namespace
