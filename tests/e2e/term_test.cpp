// The terminal layer on a real pseudo-terminal: raw keys, and the terminal
// left as it was found on every way out.
#include "e2e/pty.h"
#include "support/scratch.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

static ptyrun probe(std::vector<ptystep> steps)
{
    ptyrun r;
    r.path = TERMPROBE_BIN;
    r.env = {{"LC_ALL", "C"}};
    r.steps = std::move(steps);
    return r;
}

static ptystep snapshot(const std::string &text)
{
    ptystep s;
    s.waitfor = text;
    s.snapshot = true;
    return s;
}

// While the program reads keys: one byte at a time, no echo, no signals
// from the keyboard, CR untranslated, all eight bits, "\n" out as CR LF.
static void expectraw(const struct termios &t)
{
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON | ISTRIP | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & (OPOST | ONLCR), tcflag_t(OPOST | ONLCR));
    EXPECT_EQ(t.c_cc[VMIN], 1);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

// Keys arrive as the bytes typed: Return is 13, Ctrl-C is -1 and does not
// interrupt, Ctrl-\ is a key too, 255 comes through whole.
TEST(term, rawkeys)
{
    ptyresult out = runpty(probe({snapshot("ready\r\n"), waitfor("", "\r\x03\x1c\xff" "q")}));
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("key 13\r\nkey -1\r\nkey 28\r\nkey 255\r\nkey 113\r\n"),
              std::string::npos)
        << describe(out);
    ASSERT_EQ(out.snapshots.size(), 1u);
    expectraw(out.snapshots[0]);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

struct endrow {
    const char *what;
    std::vector<ptystep> steps;
    int status;
    int signal;
};

// The window's size comes from the terminal; the line count from the
// library follows it too.
TEST(term, windowsize)
{
    ptyrun r = probe({waitfor("ready", "w"), waitfor("window", "q")});
    r.env["TERM"] = "xterm";
    r.rows = 30;
    r.cols = 100;
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("rows 17 27\r\n"), std::string::npos) << describe(out);
    EXPECT_NE(out.output.find("window 30 100\r\n"), std::string::npos) << describe(out);
}

// Every way out leaves the terminal as it was found.
TEST(term, restoredoneveryexit)
{
    const endrow rows[] = {
        {"normal exit", {waitfor("ready", "q")}, 0, 0},
        {"fatal exit", {waitfor("ready", "f")}, 1, 0},
        {"SIGTERM", {waitfor("ready"), sendsignal(SIGTERM)}, -1, SIGTERM},
        {"SIGHUP", {waitfor("ready"), sendsignal(SIGHUP)}, -1, SIGHUP},
        {"SIGINT", {waitfor("ready"), sendsignal(SIGINT)}, -1, SIGINT},
        {"SIGQUIT", {waitfor("ready"), sendsignal(SIGQUIT)}, -1, SIGQUIT},
    };
    for (const endrow &row : rows) {
        ptyresult out = runpty(probe(row.steps));
        EXPECT_FALSE(out.timedout) << row.what << ": " << describe(out);
        EXPECT_EQ(out.status, row.status) << row.what;
        EXPECT_EQ(out.signal, row.signal) << row.what;
        ASSERT_TRUE(out.haveafter) << row.what;
        EXPECT_TRUE(sameterm(out.before, out.after)) << row.what;
    }
}

// Settings an earlier program left behind (no output processing, stripped
// high bit) do not stay in force while the program runs, and come back at
// its end.
TEST(term, rawwhateverwasleft)
{
    ptyrun r = probe({snapshot("ready\r\n"), waitfor("", "q")});
    r.path = "/bin/sh";
    r.args = {"-c", "stty -opost istrip; exec " TERMPROBE_BIN};
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 1u);
    expectraw(out.snapshots[0]);
    EXPECT_EQ(out.after.c_oflag & OPOST, 0u);
    EXPECT_NE(out.after.c_iflag & ISTRIP, 0u);
}

// End of input is not a key: the program ends with status 1, at once.
TEST(term, endofinput)
{
    ptystep end;
    end.closeinput = true;

    // A pipe that runs dry after two keys.
    ptyrun piped = probe({waitfor("ready", "ab"), waitfor("key 98"), end});
    piped.inputpipe = true;
    ptyresult out = runpty(piped);
    EXPECT_FALSE(out.timedout) << describe(out);
    EXPECT_EQ(out.status, 1) << describe(out);

    // A terminal that went away under a program that does not own it.
    ptyrun closed = probe({waitfor("ready"), end});
    closed.noctty = true;
    out = runpty(closed);
    EXPECT_FALSE(out.timedout) << describe(out);
    EXPECT_EQ(out.status, 1) << describe(out);

    // The same for the program that owns it: the hangup ends it.
    ptyrun hungup = probe({waitfor("ready"), end});
    out = runpty(hungup);
    EXPECT_FALSE(out.timedout) << describe(out);
    EXPECT_EQ(out.signal, SIGHUP) << describe(out);
}

// Input left non-blocking by another program is waited on, not taken for
// its end.
TEST(term, nonblockinginput)
{
    ptyrun r = probe({waitfor("ready"), [] { ptystep s; s.waitasleep = true; s.keys = "q"; return s; }()});
    r.path = "/usr/bin/python3";
    r.args = {"-c", "import os,fcntl; fcntl.fcntl(0, fcntl.F_SETFL, os.O_NONBLOCK); "
                    "os.execv('" TERMPROBE_BIN "', ['termprobe'])"};
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_NE(out.output.find("key 113"), std::string::npos) << describe(out);
}

// With a scroll region set: every way out gives the whole screen back and
// leaves the cursor on the last row; a stop from outside gives it back
// too, and going on sets it again, in raw mode again.
TEST(term, scrollregion)
{
    const std::string set = "\x1b[18;30r";
    const std::string undo = "\x1b[1;30r\x1b[30;1H";

    ptyrun r = probe({waitfor("ready", "r"), waitfor("region\r\n", "q")});
    r.env["TERM"] = "xterm";
    r.rows = 30;
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    std::size_t at = out.output.find(set);
    ASSERT_NE(at, std::string::npos) << describe(out);
    EXPECT_EQ(out.output.substr(out.output.size() - undo.size()), undo) << describe(out);

    ptystep stop = sendsignal(SIGTSTP);
    stop.waitstopped = true;
    stop.snapshot = true;
    r.steps = {waitfor("ready", "r"), waitfor("region\r\n"), stop, sendsignal(SIGCONT),
               snapshot(set), waitfor("", "q")};
    r.jobcontrol = true;
    out = runpty(r);
    r.jobcontrol = false;
    EXPECT_EQ(out.status, 0) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 2u) << describe(out);
    EXPECT_TRUE(sameterm(out.before, out.snapshots[0]));
    expectraw(out.snapshots[1]);
    EXPECT_NE(out.output.find("region\r\n" + undo + set), std::string::npos) << describe(out);

    r.steps = {waitfor("ready", "r"), waitfor("region\r\n"), sendsignal(SIGTERM)};
    out = runpty(r);
    EXPECT_EQ(out.signal, SIGTERM) << describe(out);
    EXPECT_EQ(out.output.substr(out.output.size() - undo.size()), undo) << describe(out);
    EXPECT_TRUE(sameterm(out.before, out.after));
}

// Ctrl-Z from the keyboard is no key: the program stops with the terminal
// as it was found, and on going on the reader of keys learns that the
// screen was lost, once, in raw mode again. A size change comes up the
// same way, with the new rows in force.
TEST(term, stopsandsizechangesreachthereader)
{
    ptystep stop;
    stop.waitfor = "ready\r\n";
    stop.keys = "\x1a";
    stop.waitstopped = true;
    stop.snapshot = true;
    ptyrun r = probe({stop, sendsignal(SIGCONT), snapshot("redraw 17 21\r\n"), resize(30),
                      waitfor("redraw 17 27\r\n", "q")});
    r.jobcontrol = true;
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(out.output.find("key 26"), std::string::npos) << describe(out);
    EXPECT_EQ(out.output.find("redraw 17 21\r\nkey"), std::string::npos) << describe(out);
    ASSERT_EQ(out.snapshots.size(), 2u) << describe(out);
    EXPECT_TRUE(sameterm(out.before, out.snapshots[0]));
    expectraw(out.snapshots[1]);
}

// Without a scroll region in the entry, asking for one writes nothing and
// nothing is written at the way out.
TEST(term, noscrollregion)
{
    ptyrun r = probe({waitfor("ready", "r"), waitfor("region\r\n", "q")});
    r.env["TERM"] = "vt52";
    ptyresult out = runpty(r);
    EXPECT_EQ(out.status, 0) << describe(out);
    EXPECT_EQ(out.output, "rows 17 21\r\nready\r\nkey 114\r\nregion\r\nkey 113\r\n") << describe(out);
}

// The Shift_JIS output reaches a UTF-8 or EUC-JP terminal in its charset,
// and a C one unchanged.
TEST(term, outputcharset)
{
    struct row {
        const char *var, *locale, *shown;
    };
    const row rows[] = {
        {"LANG", "ja_JP.UTF-8", "\xe6\xbc\xa2\xe5\xad\x97\xef\xbd\xb1"},
        {"LC_CTYPE", "ja_JP.eucJP", "\xb4\xc1\xbb\xfa\x8e\xb1"},
        {"LC_ALL", "C", "\x8a\xbf\x8e\x9a\xb1"},
    };
    for (const row &w : rows) {
        ptyrun r = probe({waitfor("ready", "k"), waitfor("key 107\r\n", "q")});
        r.env = {{w.var, w.locale}};
        ptyresult out = runpty(r);
        EXPECT_EQ(out.status, 0) << describe(out);
        EXPECT_NE(out.output.find(std::string("key 107\r\n") + w.shown + "\r\n"), std::string::npos)
            << w.locale << ": " << describe(out);
    }
}

// varku itself: called without lessons it shows its usage, ends with
// status 1 and leaves the terminal as it was.
TEST(term, varkuusageexit)
{
    scratch made("varku-e2e");
    std::string dir = made.str();
    {
        // A stroke table of one kanji (0x88 0x9F) in every cell.
        std::ofstream table(dir + "/zekin.tbl", std::ios::binary);
        table << "stroke table\n";
        for (int k = 0; k < 40; k++) {
            for (int j = 0; j < 40; j++)
                table << "\x88\x9f";
            table << "\n";
        }
    }
    for (const char *bin : {VARKU_BIN, VARKU_DVORAK_BIN}) {
        ptyrun r = probe({});
        r.path = bin;
        r.dir = dir;
        r.env = {{"LC_ALL", "C"}, {"TERM", "xterm"}, {"VARKU", dir}};
        ptyresult out = runpty(r);
        EXPECT_FALSE(out.timedout) << bin << ": " << describe(out);
        EXPECT_EQ(out.status, 1) << bin << ": " << describe(out);
        EXPECT_EQ(out.output.find("zekin.tbl"), std::string::npos) << describe(out);
        ASSERT_TRUE(out.haveafter);
        EXPECT_TRUE(sameterm(out.before, out.after)) << bin;
    }
}
