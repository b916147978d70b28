// The log readers end to end on fixture logs: varku-stats' whole report of
// a log with key times, what both readers say of a log that is a device,
// and of a course they cannot find.
#include "e2e/fixture.h"
#include "e2e/pty.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace e2e;
const std::string statsbin = VARKU_STATS_BIN;
const std::string nextbin = VARKU_NEXT_BIN;

// 漢 is qw, 字 as, 雲 z4 in the QWERTY layout. 字 has a hinted time, which
// is no recall; 雲 is drilled twice only; the last line is of version 1.
const std::string timedlog =
    "varku-log\t2\tqwerty\n"
    "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
    "L\t1797584410\tA\tone\t漢字\tqwas\tqwas\t0\t3\t3000\t11\t00\t500,900,1500,3000\n"
    "L\t1797584420\tA\tone\t漢字\tqwas\tqwas\t0\t1\t1400\t11\t00\t200,1200,1300,1400\n"
    "L\t1797584430\tA\tone\t漢字\tqwas\tqwas\t0\t4\t4000\t11\t00\t100,400,2000,4000\n"
    "L\t1797584440\tA\tone\t字雲\tasz4\tasz4\t0\t5\t5200\t11\t10\t100,5000,5100,5200\n"
    "L\t1797584450\tA\tone\t雲\tz4\tz\t1\t0\t300\t0\t0\t300\n"
    "L\t1797584460\tA\tone\t漢\tqw\tqw\t0\t1\t700\t1\n"
    "P\t1797584470\tA\tone\t1\t1\t19\t1\t14\t0\n";

// Run from a folder with no table, with no VARKU: the course is looked for
// in the state folder and the installed library directory, and not found.
TEST(statsreport, keytimesgivetheslowestcharacters)
{
    scratch dir("varkustats");
    dir.write("log", timedlog);
    cmdresult st = command("cd '" + dir.str() + "' && env -u VARKU -u VARKULOG -u XDG_STATE_HOME HOME='" +
                           dir.str() + "' TZ=UTC LC_ALL=C.UTF-8 '" + statsbin + "' log");
    EXPECT_EQ(st.status, 0) << st.output;
    const std::string libdir = VARKU_LIBDIR;
    EXPECT_EQ(st.output,
              "Progress by day (kpm: keystrokes per minute, bar: kpm)\n"
              "date        passes   lines      keys      kpm  error%\n"
              "2026-12-18       1       6        19     78.0     5.2  ########################\n"
              "total            1       6        19     78.0     5.2\n"
              "\n"
              "Weakest characters (keys in the qwerty layout)\n"
              "keys  drilled    whole  missed%  character\n"
              " z4         2        1     50.0  雲\n"
              "\n"
              "Slowest characters (median recall time; keys in the qwerty layout)\n"
              "keys  drilled   median s  character\n"
              " as         4        2.1  字\n"
              " qw         4        0.9  漢\n"
              "\n"
              "Course progress left out: cannot find the stroke table zekin.tbl in " +
                  libdir + " (VARKU names the library directory)\n");
}

// A device would be read for ever; a FIFO with no writer is an empty log.
TEST(statsreport, alogthatisadeviceisrefused)
{
    scratch dir("varkustats");
    dir.write("empty", "");
    const std::string env = "cd '" + dir.str() + "' && env -u VARKULOG HOME='" + dir.str() + "' VARKU='" +
                            VARKU_SOURCE_DIR + "/data' LC_ALL=C timeout 60 ";
    const struct {
        std::string program, args, says;
        int status;
    } rows[] = {
        {statsbin, "/dev/zero", "varku-stats: neither a regular file nor a FIFO: /dev/zero\n", 1},
        {nextbin, "--plan /dev/zero", "varku-next: neither a regular file nor a FIFO: /dev/zero\n", 1},
        {statsbin, "empty", "No practice recorded.\n", 0},
        {nextbin, "--plan empty", "Lessons mastered: 0 of ", 0},
        {statsbin, "fifo", "No practice recorded.\n", 0},
        {nextbin, "--plan fifo", "Lessons mastered: 0 of ", 0},
    };
    ASSERT_EQ(command("mkfifo '" + dir / "fifo" + "'").status, 0);
    for (const auto &r : rows) {
        cmdresult st = command(env + "'" + r.program + "' " + r.args);
        EXPECT_EQ(st.status, r.status) << r.program << " " << r.args << "\n" << st.output;
        EXPECT_NE(st.output.find(r.says), std::string::npos) << r.program << " " << r.args << "\n" << st.output;
    }
}

}  // namespace
