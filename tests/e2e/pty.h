// Runs a program on a pseudo-terminal for the end-to-end tests, the way a
// user at a terminal would: keys are typed in chunks, each chunk may wait
// for a text on the screen first, and all output is collected until the
// program ends. A run can never hang a test: past its time limit the
// child is killed and the result says so.
//
//   ptyrun r;
//   r.path = VARKU_BIN;
//   r.args = {"-3", "a"};
//   r.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};   // nothing else is set
//   r.steps = {{"ready"}, {"", "q"}};               // wait for "ready", type q
//   ptyresult out = runpty(r);
//   EXPECT_EQ(out.status, 0);
//   EXPECT_TRUE(sameterm(out.before, out.after));
//
// The slave's terminal settings are read through the master (on Linux the
// master reports the slave's), just before the program starts, at every
// step that asks for them, and just after it has ended.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <termios.h>
#include <vector>

struct ptystep {
    // Wait until this text has appeared in the output since the text the
    // step before waited for (empty: no waiting).
    std::string waitfor;
    // Then wait until the program has set the terminal raw: keys typed
    // before that are lost to the flush that comes with it.
    bool waitraw = false;
    // Then wait until the program sleeps, as it does waiting for a key.
    bool waitasleep = false;
    // Then type these bytes.
    std::string keys;
    // Then wait until the program has read them all. Most keys show
    // nothing when they are read (an answer is marked only at its end), so
    // an event that must come after them (a resize, a signal) waits for
    // this instead of for a text that the program wrote before it read them.
    bool waitread = false;
    // Then send this signal to the program (0: none).
    int signal = 0;
    // Then give the window this size (0: unchanged); the terminal tells
    // the foreground job with SIGWINCH.
    int rows = 0;
    int cols = 0;
    // Then call this, for what the steps cannot do themselves (signal a
    // child of the program, look at processes under /proc).
    std::function<void()> call;
    // Then wait until the program has stopped (after a SIGTSTP).
    bool waitstopped = false;
    // Then give the terminal the modes it had before the program started,
    // as a job-control shell takes the terminal back when its job stops.
    bool shellmodes = false;
    // Then stop reading the terminal, and hold its output as a terminal
    // held by flow control does, so that every write of the program waits
    // for a reader that never comes, however much room the buffers have.
    bool stopreading = false;
    // Then wait this long, for what cannot be seen in the output.
    int pausems = 0;
    // Then record the slave's settings in ptyresult::snapshots.
    bool snapshot = false;
    // Then end the input: with inputpipe, close the pipe; else close the
    // master (a hangup: the program gets SIGHUP unless it has no
    // controlling terminal, see noctty). Nothing after this is typed.
    bool closeinput = false;
};

// The two steps most runs are made of: wait for a text, then type keys;
// send a signal.
inline ptystep waitfor(const std::string &text, const std::string &keys = "")
{
    ptystep s;
    s.waitfor = text;
    s.keys = keys;
    return s;
}

// Keys that the program has read before the next step.
inline ptystep keysread(const std::string &text, const std::string &keys)
{
    ptystep s = waitfor(text, keys);
    s.waitread = true;
    return s;
}

inline ptystep sendsignal(int sig)
{
    ptystep s;
    s.signal = sig;
    return s;
}

inline ptystep resize(int rows, int cols = 80)
{
    ptystep s;
    s.rows = rows;
    s.cols = cols;
    return s;
}

struct ptyrun {
    std::string path;
    std::vector<std::string> args;            // without argv[0], which is path
    std::map<std::string, std::string> env;   // the whole environment
    std::string dir;                          // working directory; empty: the test's
    int rows = 24;
    int cols = 80;
    std::vector<ptystep> steps;
    int timeoutms = 10000;
    // Standard input is a pipe the keys are written to, standard output and
    // error the pseudo-terminal.
    bool inputpipe = false;
    // The program runs without a controlling terminal, so that closing the
    // master reaches it as end of input rather than as SIGHUP.
    bool noctty = false;
    // The program runs as a foreground job under a small job-control
    // parent on the terminal, as under an interactive shell, so that a
    // SIGTSTP stops it (the kernel drops SIGTSTP for a session leader's
    // own group, which has no parent in its session). Signals go to the
    // program; waitstopped then sees the job stopped, and a SIGCONT step
    // lets the whole group go on, as a shell's fg does.
    bool jobcontrol = false;
    // The process that reads the keys, for waitread, when it is not the
    // program itself (varku run by varku-next).
    std::function<pid_t()> reader;
};

struct ptyresult {
    int status = -1;      // exit status, or -1 when a signal ended it
    int signal = 0;       // the signal that ended it, 0 after an exit
    bool timedout = false;  // killed at the time limit (or a wait not met)
    std::string output;   // every byte the program wrote to the terminal
    struct termios before {};
    struct termios after {};
    bool haveafter = false;   // false when the master was closed
    int endms = -1;       // from the last signal sent to the program's end
    std::vector<struct termios> snapshots;
};

ptyresult runpty(const ptyrun &r);

// The settings a program could leave changed: input, output and local
// modes and the control characters.
bool sameterm(const struct termios &a, const struct termios &b);

// A shell command run without a terminal: its exit status (-1 when it did
// not exit) and what it wrote on both streams.
struct cmdresult {
    int status = -1;
    std::string output;
};
cmdresult command(const std::string &cmd);
// A readable account of a run for a failed expectation: its status and
// its output as readable().
std::string describe(const ptyresult &r);
// Output as readable text: kanji in UTF-8, whichever encoding the program
// wrote (Shift_JIS, or UTF-8 under a UTF-8 locale), and every control
// byte but the line feed as \xNN.
std::string readable(const std::string &output);

// The screen that output leaves on a terminal of rows x cols, one string
// of cols bytes per row (blank cells are spaces). One byte is one cell,
// which is right for the program's Shift_JIS output under LC_ALL=C. It
// knows what the program and the common entries write: cursor motion
// (CUP, CUU/CUD/CUF/CUB), clearing (ED, EL), line deletion and insertion
// (DL, IL) and the scroll region (DECSTBM) with scrolling inside it at a
// line feed on its last row; CR, LF, BS and TAB; SGR and other sequences
// are read and ignored.
std::vector<std::string> screenof(const std::string &output, int rows = 24, int cols = 80);
