// The screen on a real pseudo-terminal when things happen to it: a window
// that changes size or becomes too small, Ctrl-Z and a stop from outside,
// a terminal nobody reads, signals ignored by whoever started the program,
// output that cannot be written, and a start-up that never ends.
#include "e2e/fixture.h"
#include "e2e/pty.h"
#include "support/text.h"

#include <gtest/gtest.h>

#include <optional>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e;

// Lesson a: two drilled lines; lesson one: a single line of one kanji.
const std::string l1 = kanji(25, 20) + kanji(26, 21), l1keys = keysin(qwerty, {25, 20}) + keysin(qwerty, {26, 21});
const std::string l2 = kanji(27, 22), l2keys = keysin(qwerty, {27, 22});
const std::string onekeys = keysin(qwerty, {3, 4});

const std::string clear = "\x1b[2J";
const std::string cyan = "\x1b[36m", normal = "\x1b[0m", yellow = "\x1b[33m";
// The texts compared with the output read as UTF-8 (fromsjis); the
// message of a small window is also waited for, as the bytes written.
const std::string toosmalltext = "画面が小さすぎます", toosmall = sjis(toosmalltext);
const std::string errorratetext = "エラーレート ";
const std::string totalkeystext = "総計 ";
const std::string pausetext = "(press [return] key)";

// The cursor motion of the ANSI defaults (TERM not set) to column 0.
std::string rowat(int row)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "\x1b[%02d;01H", row + 1);
    return buf;
}

// The screen left by the output from its last clearing on: what a redraw
// put there, on a window of rows lines.
std::vector<std::string> lastscreen(const std::string &out, int rows, const std::string &upto = "")
{
    std::string s = upto.empty() ? out : out.substr(0, out.rfind(upto));
    return screenof(s.substr(s.rfind(clear)), rows, 80);
}

// Once the program has set the terminal raw, type keys.
ptystep whenraw(const std::string &keys)
{
    ptystep s;
    s.waitraw = true;
    s.keys = keys;
    return s;
}

ptystep pause(int ms)
{
    ptystep s;
    s.pausems = ms;
    return s;
}

ptystep stopped(const ptystep &from)
{
    ptystep s = from;
    s.waitstopped = true;
    s.snapshot = true;
    return s;
}

// Lesson a's text into a FIFO's writer after ms, which then closes: a
// lesson that comes late.
std::thread lessonlater(int writer, int ms)
{
    return std::thread([writer, ms] {
        usleep(static_cast<useconds_t>(ms) * 1000);
        std::string text = "%RL\n" + l1 + "\n" + l2 + "\n";
        ssize_t w = ::write(writer, text.data(), text.size());
        (void)w;
        close(writer);
    });
}

class redrawtest : public ::testing::Test {
protected:
    static std::optional<scratch> made;
    static std::string dir;

    static void write(const std::string &name, const std::string &text) { writefile(dir + "/" + name, text); }
    static void SetUpTestSuite()
    {
        made.emplace("varku-e2e-redraw");
        dir = made->str();
        write("zekin.tbl", tabletext("stroke table for the redraw tests"));
        write("a", "%RL\n" + l1 + "\n" + l2 + "\n");
        write("one", "%RL\n" + kanji(3, 4) + "\n");
    }
    static void TearDownTestSuite() { made.reset(); }

    static ptyrun base(std::vector<std::string> args, std::vector<ptystep> steps)
    {
        ptyrun r;
        r.path = VARKU_BIN;
        r.args = std::move(args);
        r.dir = dir;
        r.env = {{"VARKU", dir}, {"HOME", dir}, {"LC_ALL", "C"}};
        r.steps = std::move(steps);
        return r;
    }
    // The same through the shell, for what is set up before varku starts.
    static ptyrun shell(const std::string &setup, std::vector<std::string> args,
                        std::vector<ptystep> steps)
    {
        ptyrun r = base({}, std::move(steps));
        r.path = "/bin/sh";
        std::string cmd = setup + "; exec " VARKU_BIN;
        for (const std::string &a : args)
            cmd += " " + a;
        r.args = {"-c", cmd};
        return r;
    }

    static std::string log() { return dir + "/practice.log"; }
    // The milliseconds of each line record of the log.
    static std::vector<long> linemillis()
    {
        std::ifstream in(log());
        std::vector<long> ms;
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> f;
            std::stringstream ss(line);
            std::string field;
            while (std::getline(ss, field, '\t'))
                f.push_back(field);
            if ((f.size() == 11 || f.size() == 13) && f[0] == "L")
                ms.push_back(std::atol(f[9].c_str()));
        }
        return ms;
    }
};
std::optional<scratch> redrawtest::made;
std::string redrawtest::dir;

// Both lines typed right, and no key more: the answer typed before the
// screen was lost is kept whole, and nothing is stored for the event.
void expectwholeanswers(const ptyresult &out)
{
    EXPECT_EQ(count(fromsjis(out.output), errorratetext + yellow + " 0.0 "), 1u) << describe(out);
    EXPECT_NE(fromsjis(out.output).find(totalkeystext + cyan + std::to_string(l1keys.size() + l2keys.size())),
              std::string::npos)
        << describe(out);
}

// With TERM unset the rows follow the window: the model line stands three
// rows above the bottom of a 30-line window.
TEST_F(redrawtest, rowsfollowthewindowwithoutterm)
{
    ptyrun r = base({"a"}, {waitfor(prompt, "\r" + l1keys + "\r" + l2keys + "\r")});
    r.rows = 30;
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find(rowat(17) + "\x1b[1M\x1b[1M" + rowat(27) + l1 + "\r\n"), std::string::npos)
        << describe(out);
    EXPECT_EQ(out.output.find(rowat(21)), std::string::npos) << describe(out);
}

// A window that grows while an answer is typed: the chart again with the
// scroll region of the new size, the model line on the new work row, the
// answer kept, and the whole new screen given back at the end.
TEST_F(redrawtest, agrownwindowisdrawnagain)
{
    ptyrun r = base({"a"}, {keysread(prompt, "\r" + keysin(qwerty, {25, 20})), waitfor(l1 + "\r\n"), resize(30),
                            waitfor("\x1b[18;30r"), waitfor(l1 + "\r\n", keysin(qwerty, {26, 21}) + "\r" + l2keys + "\r")});
    r.env["TERM"] = "xterm";
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
    std::size_t again = out.output.find("\x1b[18;30r");
    ASSERT_NE(again, std::string::npos);
    std::vector<std::string> screen = lastscreen(out.output.substr(0, out.output.find(l1 + "\r\n", again) + l1.size()), 30);
    EXPECT_EQ(screen[16].rfind("1st (R), 2nd (L)", 0), 0u) << fromsjis(screen[16]);
    EXPECT_NE(screen[1].find(" varku : Zekin Trainer"), std::string::npos) << fromsjis(screen[1]);
    EXPECT_EQ(screen[27].rfind(l1, 0), 0u) << fromsjis(screen[27]);
    // The summary scrolls the whole grown screen.
    std::size_t whole = out.output.rfind("\x1b[1;30r");
    EXPECT_NE(whole, std::string::npos) << describe(out);
    EXPECT_GT(whole, again);
    EXPECT_EQ(out.output.find("\x1b[1;24r", again), std::string::npos) << describe(out);
}

// Under -c the blanks of the keys typed so far come back with the model.
TEST_F(redrawtest, blanksofthekeyssofarcomeback)
{
    ptyrun r = base({"-c", "a"}, {waitfor(prompt, "\r" + keysin(qwerty, {25, 20})), waitfor(l1 + "\r\n  "), resize(26),
                                  waitfor(rowat(23) + l1 + "\r\n  ", keysin(qwerty, {26, 21}) + "\r" + l2keys + "\r")});
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
}

// What Ctrl-] showed comes back with the model too, among the blanks of
// -c in the order they came, and the presses after the redraw go on from
// the same place: the redraw neither loses nor repeats a character.
TEST_F(redrawtest, charactersshownbyctrlcomeback)
{
    const std::string first = " " + kanji(25, 20) + " " + cyan + keysin(qwerty, {25, 20}) + normal;
    const std::string second = " " + kanji(26, 21) + " " + cyan + keysin(qwerty, {26, 21}) + normal;
    const std::string row = " " + first + " ";
    ptyrun r = base({"-c", "a"}, {waitfor(prompt, "\r" + l1keys.substr(0, 1)), waitfor(l1 + "\r\n ", "\x1d"),
                                  waitfor(first, l1keys.substr(1, 1)), waitfor(" "), resize(26),
                                  waitfor(rowat(23) + l1 + "\r\n" + row, "\x1d"),
                                  waitfor(second, l1keys.substr(2) + "\r" + l2keys + "\r")});
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
}

// A window made too small shows the message and waits, dropping keys,
// until it grows; then the header is shown again and the run goes on.
TEST_F(redrawtest, atoosmallwindowwaitsuntilitgrows)
{
    ptyrun r = base({"a"}, {waitfor(prompt), resize(20), keysread(toosmall, "xy"), resize(24, 70),
                            keysread(toosmall, "z"), resize(26),
                            waitfor(prompt, "\r" + l1keys + "\r" + l2keys + "\r")});
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
    std::string header = "Lesson " + cyan + "a" + normal + " " + prompt;
    std::vector<std::string> screen = lastscreen(out.output.substr(0, out.output.rfind(header) + header.size()), 26);
    EXPECT_EQ(screen[16].rfind("1st (R), 2nd (L)", 0), 0u) << fromsjis(screen[16]);
    EXPECT_EQ(screen[23].rfind("Lesson a " + prompt, 0), 0u) << fromsjis(screen[23]);
    // The message stands alone on the small screen.
    std::string beforegrown = out.output.substr(0, out.output.rfind(header));
    std::vector<std::string> small = lastscreen(beforegrown.substr(0, beforegrown.rfind(clear)), 20);
    EXPECT_EQ(fromsjis(small[0]).rfind(toosmalltext, 0), 0u) << fromsjis(small[0]);
    // It says that the run waits, not that it must be started again.
    const std::string waits = "画面が小さすぎます. 80桁, 24行以上になるまで待ちます.";
    EXPECT_EQ(fromsjis(small[0]).rfind(waits, 0), 0u) << fromsjis(small[0]);
}

// Started in a window too small, varku says so, that it must be started
// in a larger one, and ends with status 1 before it draws anything.
TEST_F(redrawtest, startinginatoosmallwindowendswithstatusone)
{
    const std::string refused = "画面が小さすぎます. " + yellow + "80" + normal + "桁, " + yellow + "24" + normal +
                                "行以上の画面で起動して下さい.\r\n";
    for (int rows : {23, 20}) {
        ptyrun r = base({"a"}, {});
        r.rows = rows;
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, 1) << describe(out);
        EXPECT_NE(fromsjis(out.output).find(refused), std::string::npos) << describe(out);
        EXPECT_EQ(out.output.find(clear), std::string::npos) << describe(out);
    }
}

// The wait for a larger window in the middle of an answer is not the
// answer's time.
TEST_F(redrawtest, thewaitforalargerwindowisnotcharged)
{
    ptyrun r = base({"a"}, {keysread(prompt, "\r" + keysin(qwerty, {25, 20})), waitfor(l1 + "\r\n"), resize(20),
                            waitfor(toosmall), pause(4000), resize(24),
                            waitfor(l1 + "\r\n", keysin(qwerty, {26, 21}) + "\r" + l2keys + "\r")});
    r.env["VARKULOG"] = log();
    unlink(log().c_str());
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
    std::vector<long> ms = linemillis();
    ASSERT_EQ(ms.size(), 2u);
    // Four seconds of waiting against what a loaded machine may take to
    // type and draw the rest of the line.
    EXPECT_LT(ms[0], 3000) << "the wait was charged";
}

// A help page is shown again below the chart drawn again, its text and
// its pause as they were: after a resize at the first page, and after a
// stop at the second.
TEST_F(redrawtest, ahelppageisshownagain)
{
    ptyrun r = base({"-h"}, {waitfor(pausetext), resize(26), waitfor(pausetext), sendsignal(SIGTERM)});
    ptyresult out = runpty(r);
    ASSERT_EQ(out.signal, SIGTERM) << describe(out);
    std::vector<std::string> screen = lastscreen(out.output, 26);
    std::vector<std::string> before = lastscreen(out.output, 24, clear);
    EXPECT_EQ(screen[16].rfind("1st (R), 2nd (L)", 0), 0u) << fromsjis(screen[16]);
    for (int row = 0; row <= 20; row++)
        EXPECT_EQ(fromsjis(screen[static_cast<std::size_t>(row)]), fromsjis(before[static_cast<std::size_t>(row)]))
            << "row " << row;
    EXPECT_NE(screen[20].find(pausetext), std::string::npos) << fromsjis(screen[20]);
    EXPECT_NE(screen[17], "") << "the page's first line";

    ptyrun stop = base({"-h"}, {waitfor(pausetext, "\r"), stopped(waitfor(pausetext, "\x1a")),
                                 sendsignal(SIGCONT), waitfor(clear), waitfor(pausetext), sendsignal(SIGTERM)});
    stop.jobcontrol = true;
    out = runpty(stop);
    ASSERT_EQ(out.signal, SIGTERM) << describe(out);
    screen = lastscreen(out.output, 24);
    before = lastscreen(out.output, 24, clear);
    for (int row = 0; row < 24; row++)
        EXPECT_EQ(fromsjis(screen[static_cast<std::size_t>(row)]), fromsjis(before[static_cast<std::size_t>(row)]))
            << "row " << row;
}

// Ctrl-Z in the middle of an answer stops the program with the terminal
// given back; on going on it takes its keys again and draws the screen
// again. The key is no key of the answer, and the time stopped is not the
// answer's.
TEST_F(redrawtest, ctrlzstopsandtheanswergoeson)
{
    ptystep stop = stopped(waitfor(l1 + "\r\n", keysin(qwerty, {25, 20}) + "\x1a"));
    ptyrun r = base({"a"}, {waitfor(prompt, "\r"), stop, pause(4000), sendsignal(SIGCONT),
                            waitfor(clear), waitfor(l1 + "\r\n", keysin(qwerty, {26, 21}) + "\r" + l2keys + "\r")});
    r.jobcontrol = true;
    r.env["TERM"] = "xterm";
    r.env["VARKULOG"] = log();
    unlink(log().c_str());
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 1u);
    EXPECT_TRUE(sameterm(out.before, out.snapshots[0]));
    EXPECT_TRUE(sameterm(out.before, out.after));
    expectwholeanswers(out);
    // Given back before the stop: the whole screen scrolls for the shell.
    std::size_t lost = out.output.find("\x1b[1;24r\x1b[24;1H");
    EXPECT_NE(lost, std::string::npos) << describe(out);
    EXPECT_NE(out.output.find("\x1b[18;24r", lost), std::string::npos) << describe(out);
    std::vector<long> ms = linemillis();
    ASSERT_EQ(ms.size(), 2u);
    EXPECT_LT(ms[0], 3000) << "the time stopped was charged";
}

// A stop sent from outside, at the header, gives the terminal back; going
// on draws the screen again, in raw mode again.
TEST_F(redrawtest, astopfromoutsideisdrawnagain)
{
    ptyrun r = base({"a"}, {waitfor(prompt), stopped(sendsignal(SIGTSTP)), sendsignal(SIGCONT),
                            [] { ptystep s = waitfor(prompt); s.snapshot = true; return s; }(),
                            waitfor("", "\r" + l1keys + "\r" + l2keys + "\r")});
    r.jobcontrol = true;
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 2u);
    EXPECT_TRUE(sameterm(out.before, out.snapshots[0]));
    EXPECT_EQ(out.snapshots[1].c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(count(out.output, clear), 2u) << describe(out);
    EXPECT_EQ(count(out.output, "Lesson a " + cyan), 0u) << describe(out);
    EXPECT_EQ(count(out.output, "Lesson " + cyan + "a" + normal + " " + prompt), 2u) << describe(out);
    expectwholeanswers(out);
}

// SIGSTOP cannot be caught: varku learns of it only when it goes on, to a
// terminal that the shell has made its own again (canonical, echoing).
// Going on takes the raw mode again and draws the screen again: the keys
// after it are read one by one, unechoed.
TEST_F(redrawtest, anuncatchablestopisdrawnagainandrawagain)
{
    ptystep stop = stopped(sendsignal(SIGSTOP));
    stop.shellmodes = true;
    ptyrun r = base({"a"}, {waitfor(prompt), stop, sendsignal(SIGCONT),
                            [] { ptystep s = waitfor(prompt); s.snapshot = true; return s; }(),
                            waitfor("", "\r" + l1keys + "\r" + l2keys + "\r")});
    r.jobcontrol = true;
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 2u);
    EXPECT_EQ(out.snapshots[1].c_lflag & (ICANON | ECHO | ISIG), 0u) << describe(out);
    EXPECT_EQ(count(out.output, clear), 2u) << describe(out);
    EXPECT_EQ(count(out.output, "Lesson " + cyan + "a" + normal + " " + prompt), 2u) << describe(out);
    EXPECT_EQ(count(out.output, l1keys), 0u) << "keys echoed\n" << describe(out);
    expectwholeanswers(out);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

// A lesson with a character that no cell holds ends the run at once, with
// the screen just cleared for the chart: the message stands in the work
// area, and what the shell writes next comes below it rather than
// scrolling it off the top.
TEST_F(redrawtest, theuntypablemessagestaysabovetheshellsnextline)
{
    write("untypable", "%RL\n" + l1 + "\x95\x5c\n");
    ptyrun r = base({}, {});
    r.path = "/bin/sh";
    r.args = {"-c", VARKU_BIN " untypable; echo status $?"};
    r.env["TERM"] = "xterm";
    ptyresult out = runpty(r);
    ASSERT_EQ(out.status, 0) << describe(out);
    std::vector<std::string> screen = screenof(out.output, 24, 80);
    int message = -1, status = -1;
    for (int row = 0; row < 24; row++) {
        if (fromsjis(screen[row]).rfind("'表' ", 0) == 0)
            message = row;
        if (screen[row].rfind("status 1", 0) == 0)
            status = row;
    }
    EXPECT_GE(message, 0) << "the message scrolled away\n" << describe(out);
    EXPECT_EQ(status, message + 2) << describe(out);
}

// Started with stops ignored, Ctrl-Z is dropped: no stop, no key. So it
// is when the keys come from a pipe, which is no keyboard.
TEST_F(redrawtest, ctrlzisdroppedwhenstopsareignored)
{
    const std::string typed = "\r" + keysin(qwerty, {25, 20}) + "\x1a" + keysin(qwerty, {26, 21}) + "\r" + l2keys + "\r";
    ptyrun ignored = shell("trap '' TSTP", {"a"}, {waitfor(prompt, typed)});
    ptyrun piped = base({"a"}, {waitfor(prompt, typed)});
    piped.inputpipe = true;
    for (const ptyrun &r : {ignored, piped}) {
        ptyresult out = runpty(r);
        ASSERT_EQ(out.status, 0) << describe(out);
        expectwholeanswers(out);
        EXPECT_EQ(count(out.output, clear), 1u) << describe(out);
    }
}

// Under nohup a hangup stays ignored: the run goes on to its end.
TEST_F(redrawtest, ahangupignoredatstartstaysignored)
{
    ptyrun r = shell("trap '' HUP", {"a"},
                     {waitfor(prompt), sendsignal(SIGHUP), pause(200), waitfor("", "\r" + l1keys + "\r" + l2keys + "\r")});
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
}

// Keys typed far ahead into a terminal nobody reads: the program waits in
// a write, and a terminating signal still ends it at once, with the
// terminal's settings back.
TEST_F(redrawtest, asignalendsarunwhoseterminalnobodyreads)
{
    std::string typed = repeat("\r" + onekeys + "\r", 1200);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        ptystep ahead = waitfor(prompt, typed);
        ahead.stopreading = true;
        ahead.pausems = 1000;
        ptyrun r = base({"-9999", "one"}, {ahead, sendsignal(sig)});
        r.env["TERM"] = "xterm";
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << sig;
        EXPECT_EQ(out.signal, sig);
        EXPECT_GE(out.endms, 0) << sig;
        EXPECT_LT(out.endms, 500) << sig;
        ASSERT_TRUE(out.haveafter);
        EXPECT_TRUE(sameterm(out.before, out.after)) << sig;
    }
}

// Output that cannot be written ends the run with a message on the
// standard error stream and status 1, the terminal as it was.
TEST_F(redrawtest, afailedwriteendstherun)
{
    ptyrun r = shell("exec >/dev/full", {"a"}, {pause(500), waitfor("", "\r" + l1keys + "\r" + l2keys + "\r")});
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 1) << describe(out);
    EXPECT_EQ(count(out.output, "varku: cannot write to the terminal: No space left on device\r\n"), 1u)
        << describe(out);
    ASSERT_TRUE(out.haveafter);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

// A lesson that never comes (a FIFO whose writer sends nothing) holds the
// start-up; the keyboard's Ctrl-C still ends it, with the terminal back.
TEST_F(redrawtest, signalkeysworkuntilthefirstkeyread)
{
    std::string fifo = dir + "/never";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ptyrun r = base({"never"}, {whenraw("\x03")});
    ptyresult out = runpty(r);
    close(writer);
    EXPECT_FALSE(out.timedout) << describe(out);
    EXPECT_EQ(out.signal, SIGINT) << describe(out);
    ASSERT_TRUE(out.haveafter);
    EXPECT_TRUE(sameterm(out.before, out.after));

    // Keys typed while the lesson is still coming wait for its header,
    // unechoed.
    writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::thread late = lessonlater(writer, 1000);
    r = base({"never"}, {whenraw("\r" + l1keys + "\r" + l2keys + "\r")});
    out = runpty(r);
    late.join();
    unlink(fifo.c_str());
    EXPECT_EQ(out.status, 0) << describe(out);
    expectwholeanswers(out);
    EXPECT_EQ(out.output.find(l1keys), std::string::npos) << describe(out);
}

// A size change or a stop while the lesson is still coming does not cut
// its reading short: the lesson comes whole, and the screen is drawn for
// the new size at the first header.
TEST_F(redrawtest, asizechangeorastopdoesnotcutareadshort)
{
    std::string fifo = dir + "/slow";
    std::vector<std::vector<ptystep>> interruptions = {
        {pause(300), resize(26), pause(300)},
        {pause(300), stopped(sendsignal(SIGTSTP)), sendsignal(SIGCONT), pause(300)},
    };
    for (const std::vector<ptystep> &steps : interruptions) {
        unlink(fifo.c_str());
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        std::thread late = lessonlater(writer, 1200);
        ptyrun r = base({"slow"}, steps);
        r.steps.push_back(waitfor(prompt, "\r" + l1keys + "\r" + l2keys + "\r"));
        r.jobcontrol = true;
        ptyresult out = runpty(r);
        late.join();
        EXPECT_EQ(out.status, 0) << describe(out);
        expectwholeanswers(out);
    }
    unlink(fifo.c_str());
}

}  // namespace
