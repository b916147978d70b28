// varku-next end to end: real runs of varku on a pseudo-terminal under the
// stopped clock write the log, and varku-next reads it back as progress,
// chooses a lesson or a review, and runs varku on it itself.
#include "e2e/fixture.h"
#include "e2e/pty.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;
const std::string nextbin = VARKU_NEXT_BIN;
const std::string statsbin = VARKU_STATS_BIN;
const char noclock[] = "the clock cannot be stopped (no libfaketime, or a sanitized build): the days cannot be set";

// Cells of the course, each its own kanji. Lesson 1 teaches a, b, c, d;
// lesson 2 adds e and f and uses a and b again; lesson 3 adds g.
struct cell {
    int first, second;
    std::string text() const { return kanji(first, second); }
    std::string typed() const { return keysin(qwerty, {first, second}); }
};
const cell a{25, 20}, b{26, 21}, c{27, 22}, d{28, 23}, e{15, 30}, f{16, 31}, g{5, 6};

std::string textof(const std::vector<cell> &cells)
{
    std::string s;
    for (const cell &x : cells)
        s += x.text();
    return s;
}

std::string keysof(const std::vector<cell> &cells)
{
    std::string s;
    for (const cell &x : cells)
        s += x.typed();
    return s;
}

const std::vector<std::vector<cell>> lesson1 = {{a, b, c, d, a}, {d, c, b, a, c}};
const std::vector<std::vector<cell>> lesson2 = {{a, e, f}, {f, b, e}};
const std::vector<std::vector<cell>> lesson3 = {{g, g}};

std::string booklesson(const std::string &header, const std::vector<std::vector<cell>> &lines)
{
    std::string s = header + "\n-- title line\n# a comment\n";
    for (const auto &line : lines)
        s += textof(line) + "\n";
    return s;
}

// One pass: return at the prompt, then every line as typed.
std::string typed(const std::vector<std::string> &answers)
{
    std::string s = "\r";
    for (const std::string &x : answers)
        s += x + "\r";
    return s;
}

std::string perfect(const std::vector<std::vector<cell>> &lines)
{
    std::vector<std::string> answers;
    for (const auto &line : lines)
        answers.push_back(keysof(line));
    return typed(answers);
}

std::string lastline(const std::string &text)
{
    std::string t = text;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r'))
        t.pop_back();
    std::size_t nl = t.rfind('\n');
    return nl == std::string::npos ? t : t.substr(nl + 1);
}

// The varku running in folder dir (each test has a state folder of its
// own), found under /proc; -1 when there is none.
pid_t varkuin(const std::string &dir)
{
    std::error_code ec;
    for (const auto &p : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = p.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string comm = slurp(p.path() / "comm");
        std::filesystem::path cwd = std::filesystem::read_symlink(p.path() / "cwd", ec);
        if (comm == "varku\n" && !ec && cwd == dir)
            return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

// A process's state letter ('T' stopped) and parent, from /proc/PID/stat.
struct procstate {
    char state = '?';
    pid_t parent = -1;
};

procstate stateof(pid_t pid)
{
    procstate p;
    std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    std::size_t at = stat.rfind(") ");
    if (at != std::string::npos && std::sscanf(stat.c_str() + at + 2, "%c %d", &p.state, &p.parent) != 2)
        p = procstate{};
    return p;
}

class nextrun : public ::testing::Test {
protected:
    scratch made{"varku-e2e-next"};
    std::string dir = made.str(), home, state, log;

    void SetUp() override
    {
        home = dir + "/home";
        state = home + "/.local/state/varku";
        log = state + "/log";
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
        write("zekin.tbl", tabletext("stroke table for the varku-next tests"));
        write("OKKRATXT", "# the course of the tests\n" + booklesson("Lesson 1:RL", lesson1) +
                              booklesson("Lesson 2:RR", lesson2) + booklesson("Lesson 3:LL", lesson3));
    }

    void write(const std::string &name, const std::string &text)
    {
        writefile(dir + "/" + name, text);
    }

    std::map<std::string, std::string> env(const std::string &day = "2000-01-01") const
    {
        std::map<std::string, std::string> m = {
            {"VARKU", dir}, {"HOME", home}, {"LC_ALL", "C"}, {"TZ", "UTC0"}};
        // Where the clock cannot be stopped, the tests that need days skip.
        if (havefaketime()) {
            freeze(m);
            m["FAKETIME"] = day + " 12:00:00";
        }
        return m;
    }

    // varku itself on lesson name, recording into the state folder's log.
    ptyresult varku(const std::string &name, const std::string &keys, const std::string &day = "2000-01-01",
                    const char *bin = VARKU_BIN)
    {
        mkdir((home + "/.local").c_str(), 0700);
        mkdir((home + "/.local/state").c_str(), 0700);
        mkdir(state.c_str(), 0700);
        ptyrun r;
        r.path = bin;
        r.args = {name};
        r.dir = dir;
        r.env = env(day);
        r.env["VARKULOG"] = log;
        r.steps = {waitfor(prompt, keys)};
        return runpty(r);
    }

    // varku-next on the terminal; it types keys once varku shows its prompt.
    ptyresult next(const std::string &keys, const std::string &day = "2000-01-01")
    {
        ptyrun r;
        r.path = nextbin;
        r.dir = dir;
        r.env = env(day);
        r.steps = {waitfor(prompt, keys)};
        return runpty(r);
    }

    cmdresult command(const std::vector<std::string> &args, const std::string &day = "2000-01-01",
                      const std::map<std::string, std::string> &more = {}, const std::string &bin = nextbin,
                      const std::string &redirect = "")
    {
        std::string cmd = "cd '" + dir + "' && env -i";
        std::map<std::string, std::string> m = env(day);
        for (const auto &[k, v] : more)
            m[k] = v;
        for (const auto &[k, v] : m)
            cmd += " '" + k + "=" + v + "'";
        cmd += " '" + bin + "'";
        for (const std::string &x : args)
            cmd += " '" + x + "'";
        // The group takes the runner's own redirection of the messages.
        return ::command(redirect.empty() ? cmd : "{ " + cmd + redirect + "; }");
    }

    cmdresult plan(const std::string &day = "2000-01-01") { return command({"--plan"}, day); }
};

TEST_F(nextrun, aperfectpassoflessononeleadstolessontwo)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    cmdresult before = plan();
    EXPECT_EQ(before.status, 0) << before.output;
    EXPECT_EQ(before.output, "Lessons mastered: 0 of 3 (a pass with at most 3 % errors)\n"
                             "Characters taught: 0 (learning 0, mastered 0)\n"
                             "Interval in days:   1   2   4   8  16  32  64\n"
                             "Characters:         0   0   0   0   0   0   0\n"
                             "Due today: 0\n"
                             "next: lesson 1\n")
        << "a missing log is an empty history";
    struct stat st;
    EXPECT_NE(stat(state.c_str(), &st), 0) << "--plan writes nothing";

    ptyresult out = varku("1", perfect(lesson1));
    ASSERT_EQ(out.status, 0) << describe(out);
    cmdresult after = plan();
    EXPECT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(after.output, "Lessons mastered: 1 of 3 (a pass with at most 3 % errors)\n"
                            "Characters taught: 4 (learning 4, mastered 0)\n"
                            "Interval in days:   1   2   4   8  16  32  64\n"
                            "Characters:         4   0   0   0   0   0   0\n"
                            "Due today: 0\n"
                            "next: lesson 2\n");
    // The next day every character of lesson 1 has served its first interval.
    EXPECT_EQ(lastline(plan("2000-01-02").output), "next: review 4");
}

// Neither a pass ended by Ctrl-C nor one with 10 % errors masters lesson 1.
TEST_F(nextrun, aninterruptedpassorapasswithtenpercenterrorsmastersnothing)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    const std::string ctrlc = "\r" + keysof(lesson1[0]) + "\r" + "x\x03";
    // Lesson 1 is 20 keys: the first key of the second character of each
    // line mistyped is 2 errors.
    std::string wrong0 = keysof(lesson1[0]), wrong1 = keysof(lesson1[1]);
    wrong0[2] = 'z';
    wrong1[2] = 'z';
    const std::string tenpercent = typed({wrong0, wrong1});
    struct row {
        const char *what;
        std::string keys;
        const char *taught;
    };
    const row rows[] = {
        {"Ctrl-C in the second line", ctrlc,
         "Characters taught: 0 (learning 0, mastered 0)\n"
         "Interval in days:   1   2   4   8  16  32  64\n"
         "Characters:         0   0   0   0   0   0   0\n"},
        {"2 errors in 20 keys", tenpercent,
         "Characters taught: 4 (learning 4, mastered 0)\n"
         "Interval in days:   1   2   4   8  16  32  64\n"
         "Characters:         4   0   0   0   0   0   0\n"},
    };
    for (const row &r : rows) {
        unlink(log.c_str());
        ptyresult out = varku("1", r.keys);
        ASSERT_EQ(out.status, 0) << r.what << describe(out);
        cmdresult p = plan();
        EXPECT_EQ(p.output, std::string("Lessons mastered: 0 of 3 (a pass with at most 3 % errors)\n") +
                                r.taught + "Due today: 0\nnext: lesson 1\n")
            << r.what;
    }
    std::string log10 = slurp(log);
    EXPECT_NE(log10.find("\t1\t1\t20\t2\t"), std::string::npos) << "the pass had 20 keys, 2 errors\n"
                                                                 << log10;
    // A higher threshold takes the same pass.
    cmdresult lax = command({"--plan", "--mastery", "10"});
    EXPECT_EQ(lastline(lax.output), "next: lesson 2") << lax.output;
}

// Day 1 starts a, b, c and d; on day 2 c and d move on to two days, while
// a and b, missed, go back to one. Lesson 2 is begun and left, so that e
// and f, which share its every line with a and b, stay untaught.
TEST_F(nextrun, thedayafteramissthereviewholdsthemissedcharactersandnothinguntaught)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    std::string first = keysof(lesson1[0]);
    first.replace(0, 4, "zzzz");
    ASSERT_EQ(varku("1", typed({first, keysof(lesson1[1])}), "2000-01-02").status, 0);
    ASSERT_EQ(varku("2", "\rx\x03", "2000-01-02").status, 0);
    EXPECT_EQ(lastline(plan("2000-01-02").output), "next: lesson 2");

    ptyresult out = next("x\x03", "2000-01-03");
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Review: 2 of 4 characters due; 2 lines\r\n"), std::string::npos)
        << describe(out);
    EXPECT_NE(out.output.find("Review of 2 due characters, ended by Ctrl-C: 2 not reached, still due\r\n"),
              std::string::npos)
        << describe(out);
    std::string review = slurp(state + "/review");
    // The first line holds both; the second is taken to fill the review.
    EXPECT_EQ(review, "%RL\n" + textof(lesson1[0]) + "\n" + textof(lesson1[1]) + "\n");
    for (const cell &x : {e, f, g})
        EXPECT_EQ(review.find(x.text()), std::string::npos) << x.first << "," << x.second;
    // The review ran under its own name, which no lesson of the course has,
    // and left lesson 2 the next one.
    EXPECT_NE(slurp(log).find("\treview\t"), std::string::npos);
    cmdresult p = plan("2000-01-03");
    EXPECT_EQ(p.output, "Lessons mastered: 1 of 3 (a pass with at most 3 % errors)\n"
                        "Characters taught: 4 (learning 4, mastered 0)\n"
                        "Interval in days:   1   2   4   8  16  32  64\n"
                        "Characters:         2   2   0   0   0   0   0\n"
                        "Due today: 2\n"
                        "next: review 2\n");
    EXPECT_EQ(lastline(plan("2000-01-04").output), "next: review 4") << "c and d come back too";
}

TEST_F(nextrun, varkunextrunsvarkuonthelessonitplannedandthelogrecordsit)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    ASSERT_EQ(lastline(plan().output), "next: lesson 1");
    ptyresult out = next(perfect(lesson1));
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Lesson 1: not practised yet; mastered at 3 %\r\n"), std::string::npos)
        << describe(out);
    EXPECT_NE(out.output.find("Lesson 1: 0.0 % errors, mastered (pass mark 3 %)\r\n"), std::string::npos) << describe(out);
    std::string text = slurp(log);
    EXPECT_EQ(text.substr(0, 20), "varku-log\t2\tqwerty\nR") << text;
    EXPECT_EQ(count(text, "\n"), 5u) << "the header, the run, two lines and the pass\n" << text;
    EXPECT_NE(text.find("\nP\t946728000\t"), std::string::npos) << text;
    struct stat st;
    ASSERT_EQ(stat(state.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(lastline(plan().output), "next: lesson 2");

    // The next run takes lesson 2 and says how the last one went.
    std::string wrong = keysof(lesson2[0]);
    wrong[2] = 'z';
    out = next(typed({wrong, keysof(lesson2[1])}));
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Lesson 2: 16.6 % errors, not mastered yet (pass mark 3 %)\r\n"), std::string::npos) << describe(out);
    out = next("x\x03");
    EXPECT_NE(out.output.find("Lesson 2: last pass 16.6 % errors; mastered at 3 %\r\n"), std::string::npos)
        << describe(out);
    EXPECT_NE(out.output.find("Lesson 2: ended by Ctrl-C, not mastered yet (pass mark 3 %)\r\n"), std::string::npos) << describe(out);
}

// After the review varku-next says again what it chose, and what became of
// each due character: b typed whole moves on, a missed goes back. The
// review runs under its own name, which heads varku's screen and which
// varku-stats can ask for.
TEST_F(nextrun, afterareviewitsayswhatbecameofthedueCharacters)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    std::string first = keysof(lesson1[0]);
    first.replace(0, 4, "zzzz");
    ASSERT_EQ(varku("1", typed({first, keysof(lesson1[1])}), "2000-01-02").status, 0);
    std::string second = keysof(lesson1[1]);
    second.replace(6, 2, "zz");           // the a of d c b a c
    ptyresult out = next(typed({keysof(lesson1[0]), second}), "2000-01-03");
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Lesson \x1b[36mreview\x1b[0m Press"), std::string::npos) << describe(out);
    EXPECT_EQ(lastline(out.output),
              "Review of 2 due characters: 1 recalled, on to a longer interval; 1 missed, back to one day")
        << describe(out);
    cmdresult stats = command({"--lesson", "review"}, "2000-01-03", {}, statsbin);
    EXPECT_EQ(stats.status, 0) << stats.output;
    EXPECT_EQ(stats.output.find("No practice recorded"), std::string::npos) << stats.output;
    EXPECT_NE(stats.output.find("2000-01-03"), std::string::npos) << stats.output;
}

// At the longest interval a character recalled stays there, as a slow one
// does: it is still said to be recalled, not slow.
TEST_F(nextrun, acharacterrecalledatthelongestintervalisnotcalledslow)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    // Each pass falls on the day its characters are due: 1, 2, 4 ... 32
    // days on, so that they reach 64 days, due on 2000-05-07.
    for (const char *day : {"2000-01-01", "2000-01-02", "2000-01-04", "2000-01-08", "2000-01-16", "2000-02-01",
                            "2000-03-04"})
        ASSERT_EQ(varku("1", perfect(lesson1), day).status, 0) << day;
    cmdresult p = plan("2000-05-07");
    EXPECT_NE(p.output.find("Characters:         0   0   0   0   0   0   4\nDue today: 4\n"), std::string::npos)
        << p.output;
    ptyresult out = next(perfect(lesson1), "2000-05-07");
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(lastline(out.output), "Review of 4 due characters: 4 recalled, on to a longer interval")
        << describe(out);
}

// A request to end while nobody reads the terminal: varku ends, and so
// does varku-next, by the signal, instead of waiting in a write of its
// last line.
TEST_F(nextrun, asignaltoendwhilenobodyreadstheterminalendsit)
{
    ptystep held = waitfor(prompt);
    held.stopreading = true;
    ptyrun r;
    r.path = nextbin;
    r.dir = dir;
    r.env = env();
    r.timeoutms = 5000;
    r.steps = {held, sendsignal(SIGTERM)};
    ptyresult out = runpty(r);
    EXPECT_FALSE(out.timedout) << describe(out);
    EXPECT_EQ(out.signal, SIGTERM) << describe(out);
    ASSERT_TRUE(out.haveafter);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

// What the caller leaves set must not keep varku from running as ever:
// SIGCHLD ignored (the kernel would take varku's status), a library
// directory named relative to where varku-next starts (varku runs in the
// state folder).
TEST_F(nextrun, anignoredsigchldorarelativelibrarydirectorychangesnothing)
{
    struct row {
        const char *what;
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
    };
    // The shell will not leave SIGCHLD ignored for what it starts; perl does.
    const row rows[] = {
        {"SIGCHLD ignored", {"-e", "$SIG{CHLD} = 'IGNORE'; exec @ARGV", nextbin}, {}},
        {"VARKU=.", {"-e", "exec @ARGV", nextbin}, {{"VARKU", "."}}},
    };
    for (const row &w : rows) {
        unlink(log.c_str());
        ptyrun r;
        r.path = "/usr/bin/perl";
        r.args = w.args;
        r.dir = dir;
        r.env = env();
        for (const auto &[k, v] : w.env)
            r.env[k] = v;
        r.steps = {waitfor(prompt, perfect(lesson1))};
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, 0) << w.what << "\n" << describe(out);
        EXPECT_EQ(lastline(out.output), "Lesson 1: 0.0 % errors, mastered (pass mark 3 %)")
            << w.what << "\n" << describe(out);
    }
}

// The messages name what is missing: the program looked for, the output
// that could not be written.
TEST_F(nextrun, whatcannotbefoundorwrittenisnamed)
{
    std::string bin = dir + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    std::filesystem::copy_file(nextbin, bin + "/varku-next");
    ASSERT_EQ(chmod((bin + "/varku-next").c_str(), 0700), 0);
    cmdresult alone = command({}, "2000-01-01", {}, bin + "/varku-next");
    EXPECT_EQ(alone.status, 1) << alone.output;
    EXPECT_EQ(alone.output, "varku-next: cannot find " + bin + "/varku: No such file or directory\n");

    // The stopped clock's library would take the free descriptor itself.
    cmdresult closed = command({"--plan"}, "2000-01-01", {{"LD_PRELOAD", ""}}, nextbin, " >&-");
    EXPECT_EQ(closed.status, 1) << closed.output;
    EXPECT_EQ(closed.output, "varku-next: cannot write to the standard output: Bad file descriptor\n");
    cmdresult full = command({"--plan"}, "2000-01-01", {}, nextbin, " >/dev/full");
    EXPECT_EQ(full.status, 1) << full.output;
    EXPECT_EQ(full.output, "varku-next: cannot write to the standard output: No space left on device\n");
}

// A state folder that others can write in is refused before anything in
// it is read (its table would end the run with a message of its own), and
// a link planted as the folder's log is never followed, by varku nor by
// the readers: the file it points to stays as it was.
TEST_F(nextrun, astatefolderopentoothersoralinkasitslogisrefused)
{
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    ASSERT_EQ(unlink(log.c_str()), 0);
    writefile(state + "/zekin.tbl", "not a table\n");
    ASSERT_EQ(chmod(state.c_str(), 0777), 0);
    const std::string refused = "refusing the state folder " + state +
                                ": others can write in it (mode 0777); chmod go-w it if it is yours\n";
    struct row {
        std::vector<std::string> args;
        std::string bin, says;
    };
    const row open[] = {
        {{"--plan"}, nextbin, "varku-next: " + refused},
        {{}, nextbin, "varku-next: " + refused},
        {{}, statsbin, "varku-stats: " + refused},
    };
    for (const row &r : open) {
        cmdresult out = command(r.args, "2000-01-01", {}, r.bin);
        EXPECT_EQ(out.status, 1) << r.bin;
        EXPECT_EQ(out.output, r.says) << r.bin;
    }
    // A log named elsewhere is read, and the course with the library's
    // table, not the refused folder's.
    writefile(dir + "/elsewhere.log", "");
    cmdresult elsewhere = command({dir + "/elsewhere.log"}, "2000-01-01", {}, statsbin);
    EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
    EXPECT_NE(elsewhere.output.find("Course progress (" + dir + "/OKKRATXT)"), std::string::npos)
        << elsewhere.output;
    unlink((state + "/zekin.tbl").c_str());
    ASSERT_EQ(chmod(state.c_str(), 0700), 0);

    const std::string target = dir + "/bashrc", text = "export PS1='$ '\n";
    writefile(target, text);
    ASSERT_EQ(symlink(target.c_str(), log.c_str()), 0);
    const std::string loop = log + ": Too many levels of symbolic links\n";
    const row linked[] = {
        {{"--plan"}, nextbin, "varku-next: cannot open the log " + loop},
        {{}, nextbin, "varku-next: cannot open the log " + loop},
        {{}, statsbin, "varku-stats: cannot open " + loop},
    };
    for (const row &r : linked) {
        cmdresult out = command(r.args, "2000-01-01", {}, r.bin);
        EXPECT_EQ(out.status, 1) << r.bin;
        EXPECT_EQ(out.output, r.says) << r.bin;
    }
    // varku given the folder's log, as varku-next gives it.
    ptyrun r;
    r.path = VARKU_BIN;
    r.args = {"1"};
    r.dir = dir;
    r.env = env();
    r.env["VARKULOG"] = log;
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_NE(out.output.find("varku: cannot open the practice log " + log + ": Too many levels of symbolic links"),
              std::string::npos)
        << describe(out);
    EXPECT_EQ(slurp(target), text);

    // A log of the learner's own naming may be a link: that is their choice.
    const std::string mine = dir + "/mine.log";
    ASSERT_EQ(symlink(target.c_str(), mine.c_str()), 0);
    cmdresult named = command({"--plan", mine});
    EXPECT_EQ(named.status, 0) << named.output;
}

// The book saved in UTF-8 is drilled by varku, and the readers see the
// same course in it.
TEST_F(nextrun, abookinutf8isthesamecoursetothereaders)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    cmdresult conv = ::command("cd '" + dir + "' && iconv -f CP932 -t UTF-8 OKKRATXT >book && mv book OKKRATXT");
    ASSERT_EQ(conv.status, 0) << conv.output;
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    cmdresult p = plan();
    EXPECT_EQ(p.output, "Lessons mastered: 1 of 3 (a pass with at most 3 % errors)\n"
                        "Characters taught: 4 (learning 4, mastered 0)\n"
                        "Interval in days:   1   2   4   8  16  32  64\n"
                        "Characters:         4   0   0   0   0   0   0\n"
                        "Due today: 0\n"
                        "next: lesson 2\n");
    cmdresult stats = command({}, "2000-01-02", {}, statsbin);
    EXPECT_NE(stats.output.find("characters learned   4\n"), std::string::npos) << stats.output;
}

// -s and -c are passed on: a blank ends each answer.
TEST_F(nextrun, optionsarepassedontovarku)
{
    ptyrun r;
    r.path = nextbin;
    r.args = {"-s", "-c"};
    r.dir = dir;
    r.env = env();
    r.steps = {waitfor(prompt, "\r" + keysof(lesson1[0]) + " " + keysof(lesson1[1]) + " ")};
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Lesson 1: 0.0 % errors, mastered (pass mark 3 %)"), std::string::npos) << describe(out);
    EXPECT_NE(slurp(log).find("\tqwerty\t"), std::string::npos);
}

// Once the table is rebuilt, records whose keys now type another
// character are passed over, and said to be.
TEST_F(nextrun, recordsofarebuilttablearepassedover)
{
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    const std::string title = "a and g swapped";
    std::string table = tabletext(title);
    // Row k after the title holds the cells of second stroke k, two bytes each.
    auto at = [&](const cell &x) {
        return title.size() + 1 + static_cast<std::size_t>(x.second) * 81 + static_cast<std::size_t>(x.first) * 2;
    };
    table.replace(at(a), 2, g.text());
    table.replace(at(g), 2, a.text());
    write("zekin.tbl", table);
    cmdresult p = plan();
    EXPECT_EQ(p.status, 0) << p.output;
    EXPECT_NE(p.output.find("3 characters of the log passed over: their keys type others in this table\n"),
              std::string::npos)
        << p.output;
}

// What cannot be read stops varku-next before anything is written or run.
TEST_F(nextrun, anunreadablelogorcourseendsitwithnothingwritten)
{
    ASSERT_EQ(mkdir((dir + "/logdir").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((dir + "/empty").c_str(), 0700), 0);
    struct row {
        std::vector<std::string> args;
        std::map<std::string, std::string> env;
        std::string says;
    };
    const row rows[] = {
        {{dir + "/logdir"}, {}, "varku-next: cannot read the log " + dir + "/logdir: Is a directory\n"},
        {{}, {{"VARKULOG", dir + "/logdir"}}, "varku-next: cannot read the log " + dir + "/logdir: "},
        {{}, {{"VARKU", dir + "/empty"}}, "varku-next: cannot find the stroke table zekin.tbl in " + dir + "/empty\n"},
        {{"--mastery", "x"}, {}, "varku-next: not a percentage from 0 to 100: x\n"},
        {{"--mastery", "100.5"}, {}, "varku-next: not a percentage from 0 to 100: 100.5\n"},
        {{"--bogus"}, {}, "varku-next: unknown option --bogus\n"},
        {{"a", "b"}, {}, "varku-next: more than one log named: b\n"},
    };
    for (const row &r : rows) {
        cmdresult out = command(r.args, "2000-01-01", r.env);
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.output.find(r.says), std::string::npos) << out.output;
        struct stat st;
        EXPECT_NE(stat(state.c_str(), &st), 0) << "nothing written: " << out.output;
    }
    std::string book = slurp(dir + "/OKKRATXT");
    unlink((dir + "/OKKRATXT").c_str());
    ASSERT_EQ(mkdir((dir + "/OKKRATXT").c_str(), 0700), 0);
    cmdresult out = command({});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.output.find("varku-next: cannot open the course " + dir + "/OKKRATXT: "), std::string::npos)
        << out.output;
    cmdresult help = command({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.substr(0, 18), "usage: varku-next ");
}

// varku would read a lesson file of the lesson's name, from the state
// folder it runs in or the library directory, in place of the book's.
TEST_F(nextrun, alessonfilethatwouldshadowthebooksaysso)
{
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    for (const std::string &at : {state, dir}) {
        writefile(at + "/2", textof(lesson3[0]) + "\n");
        ptyresult out = next("");
        EXPECT_EQ(out.status, 1) << describe(out);
        EXPECT_NE(out.output.find("varku-next: the file " + at + "/2 would be read in place of lesson 2 of "
                                  "the course; rename it or run varku yourself"),
                  std::string::npos)
            << describe(out);
        EXPECT_EQ(out.output.find(prompt), std::string::npos) << "varku was not run" << "\n" << describe(out);
        unlink((at + "/2").c_str());
    }
}

// A log written by varku-dvorak is read in key positions, and its next
// lesson is run by varku-dvorak.
TEST_F(nextrun, alogoftheotherlayoutstaysright)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    static const char dvorak[] = "1234567890',.pyfgcrlaoeuidhtns;qjkxbmwvz";
    std::vector<std::string> answers;
    for (const auto &line : lesson1) {
        std::string k;
        for (const cell &x : line)
            k += {dvorak[x.first], dvorak[x.second]};
        answers.push_back(k);
    }
    ASSERT_EQ(varku("1", typed(answers), "2000-01-01", VARKU_DVORAK_BIN).status, 0);
    EXPECT_EQ(plan().output, "Lessons mastered: 1 of 3 (a pass with at most 3 % errors)\n"
                             "Characters taught: 4 (learning 4, mastered 0)\n"
                             "Interval in days:   1   2   4   8  16  32  64\n"
                             "Characters:         4   0   0   0   0   0   0\n"
                             "Due today: 0\n"
                             "next: lesson 2\n");
    ptyresult out = next("\rx\x03");
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("Lesson 2: not practised yet"), std::string::npos) << describe(out);
    std::string text = slurp(log);
    std::size_t second = text.rfind("\nR\t");
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_NE(text.substr(second).find(std::string("\tdvorak\t") + dvorak + "\t"), std::string::npos) << text;
}

// varku-next waits for varku whatever signal of the keyboard reaches it,
// then says how the run went, and ends with varku's status.
TEST_F(nextrun, itoutlivesinterruptsandendswithvarkusstatus)
{
    for (int sig : {SIGINT, SIGQUIT}) {
        unlink(log.c_str());
        ptyrun r;
        r.path = nextbin;
        r.dir = dir;
        r.env = env();
        r.steps = {waitfor(prompt), sendsignal(sig)};
        ptystep s;
        s.pausems = 100;
        s.keys = perfect(lesson1);
        r.steps.push_back(s);
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, 0) << sig << describe(out);
        EXPECT_NE(out.output.find("Lesson 1: 0.0 % errors, mastered (pass mark 3 %)"), std::string::npos) << sig << describe(out);
    }
    // A request to end is passed on to varku, which gives the terminal back.
    unlink(log.c_str());
    ptyrun term;
    term.path = nextbin;
    term.dir = dir;
    term.env = env();
    term.steps = {waitfor(prompt), sendsignal(SIGTERM)};
    ptyresult ended = runpty(term);
    EXPECT_EQ(ended.status, 128 + SIGTERM) << describe(ended);
    EXPECT_NE(ended.output.find("Lesson 1: no pass finished (pass mark 3 %)\r\n"), std::string::npos) << describe(ended);
    ASSERT_TRUE(ended.haveafter);
    EXPECT_TRUE(sameterm(ended.before, ended.after));

    // A course lesson that varku cannot type ends varku with status 1.
    unlink(log.c_str());
    write("OKKRATXT", "Lesson 1:RL\n-- title\n\x81\x40\x81\x40\n");
    write("zekin.tbl", tabletext("no ideographic space in this table"));
    ptyrun r;
    r.path = nextbin;
    r.dir = dir;
    r.env = env();
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_NE(out.output.find("Lesson 1: no pass finished (pass mark 3 %)\r\n"), std::string::npos) << describe(out);
}

// Ctrl-Z in varku under varku-next stops the whole job, with the terminal
// as it was found, and so does a stop sent from outside to either of the
// two. Going on, varku draws its screen again and takes its keys; the
// stop is no end, and the pass is finished and recorded as ever.
TEST_F(nextrun, astopofvarkustopsthewholejobandgoingonfinishesthepass)
{
    const std::string line1 = textof(lesson1[0]) + "\r\n", clear = "\x1b[2J";
    const std::string rest = keysof(lesson1[0]).substr(2) + "\r" + keysof(lesson1[1]) + "\r";
    struct row {
        const char *what;
        std::string keys;     // with the first character's keys
        int signal;           // to varku-next
        bool tovarku;         // SIGTSTP to varku alone
    };
    const row rows[] = {
        {"Ctrl-Z typed in varku", a.typed() + "\x1a", 0, false},
        {"SIGTSTP to varku-next", a.typed(), SIGTSTP, false},
        {"SIGTSTP to varku", a.typed(), 0, true},
    };
    for (const row &w : rows) {
        unlink(log.c_str());
        procstate atstop, parentatstop;
        // The first character is read before the stop, which then comes
        // in the middle of the answer.
        ptystep stop = keysread(line1, w.keys);
        stop.signal = w.signal;
        if (w.tovarku)
            stop.call = [&] { kill(varkuin(state), SIGTSTP); };
        stop.waitstopped = true;
        stop.snapshot = true;
        ptystep look;
        look.call = [&] {
            pid_t pid = varkuin(state);
            atstop = stateof(pid);
            parentatstop = stateof(atstop.parent);
        };
        ptyrun r;
        r.path = nextbin;
        r.dir = dir;
        r.env = env();
        r.jobcontrol = true;
        r.reader = [this] { return varkuin(state); };
        r.steps = {waitfor(prompt, "\r"), stop, look, sendsignal(SIGCONT), waitfor(clear), waitfor(line1, rest)};
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, 0) << w.what << "\n" << describe(out);
        EXPECT_EQ(atstop.state, 'T') << w.what << ": varku goes on alone";
        EXPECT_EQ(parentatstop.state, 'T') << w.what << ": varku-next goes on alone";
        ASSERT_EQ(out.snapshots.size(), 1u) << w.what << "\n" << describe(out);
        EXPECT_TRUE(sameterm(out.before, out.snapshots[0])) << w.what << ": the terminal stays raw";
        EXPECT_EQ(count(out.output, clear), 2u) << w.what << "\n" << describe(out);
        EXPECT_EQ(count(out.output, "Lesson 1: "), 2u) << w.what << ": the stop taken for the end\n" << describe(out);
        EXPECT_EQ(lastline(out.output), "Lesson 1: 0.0 % errors, mastered (pass mark 3 %)") << w.what << "\n" << describe(out);
        EXPECT_NE(slurp(log).find("\nP\t"), std::string::npos) << w.what << "\n" << slurp(log);
    }
}

// Signals ignored by whoever started varku-next (nohup, a shell without
// job control) stay ignored in varku, which then outlives a hangup and
// drops Ctrl-Z.
TEST_F(nextrun, signalsignoredatthestartstayignoredinvarku)
{
    std::string ignored;
    ptystep look = waitfor(prompt);
    look.call = [&] {
        std::string status = slurp("/proc/" + std::to_string(varkuin(state)) + "/status");
        std::size_t at = status.find("SigIgn:\t");
        if (at != std::string::npos)
            ignored = status.substr(at + 8, 16);
    };
    ptyrun r;
    r.path = "/bin/sh";
    r.args = {"-c", "trap '' HUP TSTP; exec '" + nextbin + "'"};
    r.dir = dir;
    r.env = env();
    r.steps = {look, waitfor("", "\r" + a.typed() + "\x1a" + perfect(lesson1).substr(3))};
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(lastline(out.output), "Lesson 1: 0.0 % errors, mastered (pass mark 3 %)") << describe(out);
    ASSERT_EQ(ignored.size(), 16u);
    unsigned long long mask = std::stoull(ignored, nullptr, 16);
    for (int sig : {SIGHUP, SIGTSTP})
        EXPECT_NE(mask & (1ull << (sig - 1)), 0u) << strsignal(sig) << " is not ignored in varku";
}

// A log read from a pipe can be read only once: the course's progress
// comes from the same reading as the rest of the report.
TEST_F(nextrun, varkustatsgivesthesameprogressofalogreadfromapipe)
{
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    cmdresult file = command({log}, "2000-01-01", {}, statsbin);
    cmdresult pipe = command({"-c", "cat '" + log + "' | '" + statsbin + "' /dev/stdin"}, "2000-01-01", {}, "/bin/sh");
    EXPECT_EQ(file.status, 0) << file.output;
    EXPECT_EQ(pipe.status, 0) << pipe.output;
    EXPECT_NE(file.output.find("lessons mastered     1 of 3\ncharacters learned   4\n"), std::string::npos)
        << file.output;
    EXPECT_EQ(pipe.output, file.output);
}

// varku-stats reads the same log by default and shows the same progress,
// and draws the characters learned.
TEST_F(nextrun, varkustatsshowsthecourseprogress)
{
    if (!havefaketime())
        GTEST_SKIP() << noclock;
    ASSERT_EQ(varku("1", perfect(lesson1)).status, 0);
    // The stopped clock times every answer at 0 ms, and the chart draws
    // only days with a speed: one answer is given a time.
    std::string text = slurp(log);
    std::size_t at = text.find("\nL\t") + 1, end = text.find('\n', at);
    std::string line = text.substr(at, end - at);
    // MILLIS, the tenth field
    std::size_t millis = 0;
    for (int f = 0; f < 9; f++)
        millis = line.find('\t', millis) + 1;
    line.replace(millis, line.find('\t', millis) - millis, "1500");
    std::ofstream(log, std::ios::app) << line << "\n";
    std::string svg = dir + "/chart.svg";
    cmdresult out = command({"--svg", svg}, "2000-01-02", {}, statsbin);
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("Course progress (" + dir + "/OKKRATXT)\n"
                              "lessons mastered     1 of 3\n"
                              "characters learned   4\n"
                              "  mastered           0 (an interval of 16 days or more)\n"
                              "  due today          4\n"),
              std::string::npos)
        << out.output;
    std::string chart = slurp(svg);
    EXPECT_NE(chart.find(">characters learned</text>"), std::string::npos);
    EXPECT_NE(chart.find(">4</text>"), std::string::npos) << "the count at the line's end\n" << chart;
}

}  // namespace
