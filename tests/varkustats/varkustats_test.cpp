// varku-stats on a fixture log: the days, the rates, the weakest
// characters, the options, the lines it passes over, and its SVG.
#include "support/text.h"
#include "varkustats/varkustats.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two runs in the QWERTY layout: run A on 2026-12-18 and once more on the
// 19th, after run B has started (two runs at once). 漢 is qw, 字 er, 表 ty.
const std::string fixture =
    "varku-log\t1\tqwerty\n"
    "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
    "L\t1797584410\tA\tone\t\xe6\xbc\xa2\xe5\xad\x97\tqwer\tqwxr\t1\t2\t2000\t10\n"
    "L\t1797584420\tA\tone\t\xe6\xbc\xa2\xe5\xad\x97\tqwer\tqwer\t0\t1\t1000\t11\n"
    "P\t1797584421\tA\tone\t1\t1\t8\t1\t3\t0\n"
    "hello, I am not a record\n"
    "R\t1797670800\tB\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
    "L\t1797670810\tB\ttwo\t\xe8\xa1\xa8\xe6\xbc\xa2\ttyqw\ttyq\t1\t1\t1500\t10\n"
    "L\t1797670815\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t1000\t1\n"
    "P\t1797670820\tB\ttwo\t1\t2\t3\t1\t1\t0\n"
    "L\t1797670830\tB\ttwo\t\xe8\xa1\xa8\tty\n"                        // cut short
    "L\t1797670840\tB\ttwo\t\xe6\xbc\xa2\tqwer\tqwer\t0\t1\t1000\t11\n"  // text and pairs differ
    "L\t1797670850\tB\ttwo\t\\q\tqw\tqw\t0\t1\t1000\t1\n"                // broken escape
    "L\t1797724799\tB\ttwo\t\xe8\xa1\xa8\tty\tyt\t1\t1\t500\t0\n"
    "P\t1797724799\tB\ttwo\t2\t2\t2\t1\t1\t1";                          // no newline at the end

// Gives each test a log file of its own, filled with the fixture. A test that needs other contents
// calls write first and then read, which hands back the sums for the file as it stands.
class stats : public ::testing::Test {
protected:
    std::string path;

    void SetUp() override
    {
        // The expected days hold for UTC only. The fixture's last records are at 23:59:59 on
        // 2026-12-19, so a zone one hour further east would move them to the 20th.
        setenv("TZ", "UTC", 1);
        tzset();
        // mkstemp writes the name it chose into this array, so it has to be a writable copy and
        // not a pointer to a literal. The descriptor is closed at once because only the name is
        // needed.
        char tmpl[] = "/tmp/varkustatsXXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path = tmpl;
        write(fixture);
    }

    // Runs even when SetUp stopped early; path is then still empty and unlink just fails.
    void TearDown() override { unlink(path.c_str()); }

    void write(const std::string &text)
    {
        writefile(path, text);
    }

    // Starts from an empty logstats on every call, so two reads in one test do not add up. The
    // check on readlog is an EXPECT because the ASSERT macros work only in functions that return
    // void.
    logstats read(const statsquery &q = {})
    {
        logstats st;
        int fd = open(path.c_str(), O_RDONLY);
        EXPECT_TRUE(readlog(fd, q, st));
        close(fd);
        return st;
    }
};

// The fixture has 15 lines. The stray text, the cut line, the one whose text and pairs differ and
// the one with the broken escape are the 4 damaged ones; the header, 2 R, 5 L and 3 P lines make
// the 11 records.
TEST_F(stats, countsdaysandpassesoverdamagedlines)
{
    logstats st = read();
    EXPECT_EQ(st.records, 11);
    EXPECT_EQ(st.damaged, 4);
    ASSERT_EQ(st.days.size(), 2u);
    const daystat &d18 = st.days.at(20261218), &d19 = st.days.at(20261219);
    EXPECT_EQ(d18.passes, 1);
    EXPECT_EQ(d18.lines, 2);
    EXPECT_EQ(d18.keys, 8);
    EXPECT_EQ(d18.errors, 1);
    EXPECT_EQ(d18.millis, 3000);
    EXPECT_EQ(d19.passes, 2);
    EXPECT_EQ(d19.lines, 3);
    // Keys are those typed, not those asked for: "tyq", "qw" and "yt" make 3 + 2 + 2 = 7, although
    // the first of these lines asked for four.
    EXPECT_EQ(d19.keys, 7);
    EXPECT_EQ(d19.errors, 2);
    EXPECT_EQ(d19.millis, 3000);
    EXPECT_EQ(st.layoutname, "qwerty");

    // 8 keys in 3 s: 160 a minute; 7 keys in 3 s: 140; 2 errors in 7: 28.5%
    EXPECT_EQ(daytable(st),
              "Progress by day (kpm: keystrokes per minute, bar: kpm)\n"
              "date        passes   lines      keys      kpm  error%\n"
              "2026-12-18       1       2         8    160.0    12.5  ########################\n"
              "2026-12-19       2       3         7    140.0    28.5  #####################\n"
              "total            3       5        15    150.0    20.0\n");
}

// The digits at the end of an L line tell for each character whether it was typed whole. 漢
// collects 1, 1, 0, 1 over the log, so 3 of 4 are whole and 25% missed.
TEST_F(stats, weakestcharacterscomefirst)
{
    logstats st = read();
    EXPECT_EQ(weakest(st, 10),
              "Weakest characters (keys in the qwerty layout)\n"
              "keys  drilled    whole  missed%  character\n"
              " er         2        1     50.0  \xe5\xad\x97\n"     // 字
              " ty         2        1     50.0  \xe8\xa1\xa8\n"     // 表
              " qw         4        3     25.0  \xe6\xbc\xa2\n");   // 漢
    // 字 and 表 tie at 50%, so a limit of one also pins which of the two comes first.
    EXPECT_EQ(weakest(st, 1).find("\xe8\xa1\xa8"), std::string::npos) << "only as many as asked";
}

// Every row of the reports fits an 80-column terminal without wrapping,
// also when the figures run to the columns' widths.
TEST_F(stats, reportsfiteightycolumns)
{
    logstats st = read();
    // These figures work out at 1000.0 keystrokes a minute and 100.0% errors, so the computed
    // columns widen along with the counted ones. The LL matters: the product is near 6 * 10^10,
    // too large for a 32-bit int.
    st.days[20261220] = daystat{9999999, 9999999, 999999999, 999999999, 999999999LL * 60};
    for (const std::string &report : {daytable(st), weakest(st, 10)}) {
        std::size_t start = 0;
        // Measures each row in bytes from start to its newline. A kanji is three bytes but two
        // columns wide, so the byte count is never below the width on the screen.
        for (std::size_t nl; (nl = report.find('\n', start)) != std::string::npos; start = nl + 1)
            EXPECT_LT(nl - start, 80u) << report.substr(start, nl - start);
    }
}

// A number that varku cannot have written makes its line damaged: it
// would overflow the sums, or give a date past the year 9999.
TEST_F(stats, outofrangenumbersaredamage)
{
    // Each row needs this start of run A before it: a line of a run that was not started counts as
    // damaged whatever its numbers are.
    const std::string head =
        "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n";
    // The longest run of typed keys that is accepted, and one more. The limit for a pass follows
    // from it: 999 lines of 126 keys are 125874, so 125875 is refused.
    const std::string keys126(126, 'q'), keys127(127, 'q');
    struct {
        const char *what;
        std::string line;
        bool damaged;
    } rows[] = {
        {"a line as varku writes it", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n", false},
        {"the clock set back", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t-5\t2000\t1\n", false},
        {"126 keys, 126 errors", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\t" + keys126 + "\t126\t1\t2000\t1\n", false},
        {"the last second of 9999", "L\t253402300799\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n", false},
        {"the largest milliseconds", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2147483647\t1\n", false},
        {"a time past 9999", "L\t18000000000000000\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n", true},
        {"the first second of 10000", "L\t253402300800\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n", true},
        {"a time before 1970", "L\t-1\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2000\t1\n", true},
        {"127 keys", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\t" + keys127 + "\t0\t1\t2000\t1\n", true},
        {"127 errors", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t127\t1\t2000\t1\n", true},
        {"10^17 errors", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t100000000000000000\t1\t2000\t1\n", true},
        {"negative milliseconds", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t-1\t1\n", true},
        {"milliseconds past 2^31 - 1", "L\t1797584410\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t2147483648\t1\n", true},
        {"a pass as varku writes it", "P\t1797584421\tA\tone\t1\t1\t125874\t125874\t3\t0\n", false},
        {"a pass of more keys than 999 lines hold", "P\t1797584421\tA\tone\t1\t1\t125875\t0\t3\t0\n", true},
        {"a pass of negative errors", "P\t1797584421\tA\tone\t1\t1\t8\t-1\t3\t0\n", true},
        {"a pass past 9999", "P\t253402300800\tA\tone\t1\t1\t8\t1\t3\t0\n", true},
        {"a run past 9999", "R\t253402300800\tB\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n", true},
    };
    for (const auto &r : rows) {
        write(head + r.line);
        logstats st = read();
        // The file holds the R line and the row's line only, so the count is 0 or 1. For the row
        // with the bad R line, the good one in front stays undamaged.
        EXPECT_EQ(st.damaged, r.damaged ? 1 : 0) << r.what;
        // Days are numbers of the form yyyymmdd. 9999-12-31 is 99991231, and the first day of the
        // year 10000 would need nine digits.
        for (const auto &[day, d] : st.days)
            EXPECT_LT(day, 100000000) << r.what;
    }
}

// Layout names and characters come from the log, which anyone can write:
// no control character of them reaches the terminal as it is.
TEST_F(stats, reportsshowcontrolcharactersescaped)
{
    // The log carries 0x1b, 0x07 and 0x7f as written-out escapes, which the reader decodes, but
    // U+009B as its two raw UTF-8 bytes. The reports have to escape both kinds again.
    write("R\t1797584400\tA\tq\\x1b]2;owned\\x07\xc2\x9b\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
          "L\t1797584410\tA\tone\t\\x1b\xc2\x9b\\x7f\tqwerty\tqqqqqq\t3\t1\t2000\t000\n");
    logstats st = read();
    EXPECT_EQ(st.damaged, 0);
    std::string weak = weakest(st, 10);
    // In the layout name U+009B is shown by its bytes, \xc2\x9b, and in the character column by
    // its code, \x9b.
    EXPECT_EQ(weak,
              "Weakest characters (keys in the q\\x1b]2;owned\\x07\\xc2\\x9b layout)\n"
              "keys  drilled    whole  missed%  character\n"
              " qw         1        0    100.0  \\x1b\n"
              " er         1        0    100.0  \\x9b\n"
              " ty         1        0    100.0  \\x7f\n");
    // The conversion to CP932 is included because it is a further step on the way to the terminal.
    // The cast to unsigned char is needed where char is signed: bytes of 0x80 and above would be
    // negative there and fail the test against 0x20.
    for (const std::string &report : {weak, daytable(st), tocharset(weak, "CP932")})
        for (char c : report)
            EXPECT_TRUE(c == '\n' || (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f))
                << "control byte " << static_cast<int>(c) << " in\n" << report;
}

// What one query should leave: the days that have counts, in ascending order, and the passes and
// keys summed over those days.
struct queryrow {
    const char *what;
    statsquery q;
    std::vector<std::int32_t> days;
    std::int64_t passes, keys;
};

// Thousands of runs and of characters on one cell: every one is found
// again, a run named anew takes its latest layout, and a line of a run
// never started counts nothing.
TEST_F(stats, manyrunsandcharactersarealltold)
{
    // A key's place in this string is its number in the layout, 0 to 39. In the reversed string
    // key i moves to 39 - i, so the same two letters name another cell.
    const std::string qwerty = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
    const std::string reversed(qwerty.rbegin(), qwerty.rend());
    std::string log;
    for (int n = 0; n < 3000; n++) {
        std::string id = "run" + std::to_string(n);
        // Odd runs use the reversed layout, so a line looked up under a wrong neighbouring run
        // would land on the wrong cell.
        log += "R\t1797584400\t" + id + "\tqwerty\t" + (n % 2 ? reversed : qwerty) + "\t3.99999\n";
        // U+4E00 + n on the keys qw, once whole and once not.
        unsigned cp = 0x4e00 + static_cast<unsigned>(n);
        // Builds the three-byte UTF-8 form by hand: U+4E00 gives e4 b8 80. All codes here, up to
        // U+59B7, lie in the three-byte range.
        std::string ch = {static_cast<char>(0xe0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3f)),
                          static_cast<char>(0x80 | (cp & 0x3f))};
        log += "L\t1797584410\t" + id + "\tone\t" + ch + "\tqw\tqw\t0\t1\t1000\t1\n";
        log += "L\t1797584410\t" + id + "\tone\t" + ch + "\tqw\tqw\t0\t1\t1000\t0\n";
        // No R line starts this run, so the line has to count as damaged and add nothing to the
        // character it names.
        log += "L\t1797584410\tnever" + std::to_string(n) + "\tone\t" + ch + "\tqw\tqw\t0\t1\t1000\t0\n";
    }
    // run0 again, now in the reversed layout: qw names another cell.
    log += "R\t1797584500\trun0\tqwerty\t" + reversed + "\t3.99999\n";
    // The character is U+4E00, the one run0 had at n = 0. It must now be counted on the reversed
    // cell, apart from its two earlier drills.
    log += "L\t1797584510\trun0\tone\t\xe4\xb8\x80\tqw\tqw\t0\t1\t1000\t1\n";
    write(log);
    logstats st = read();
    EXPECT_EQ(st.damaged, 3000) << "the lines of runs never started";
    // Maps a character's code and its cell to the drilled and whole counts. The cell is first * 40
    // + second, which is unique because both keys are below 40.
    std::map<std::pair<std::uint32_t, int>, std::pair<std::int64_t, std::int64_t>> seen;
    for (const charstat &c : st.chars)
        seen[{c.code, c.first * 40 + c.second}] = {c.drilled, c.whole};
    // 3000 characters on one cell each, and U+4E00 on a second one through the renamed run0.
    EXPECT_EQ(seen.size(), 3001u);
    // q and w are keys 10 and 11 in qwerty, which gives cell 411. Reversed they are 29 and 28,
    // which gives cell 1188.
    const int qw = 10 * 40 + 11, wq = 29 * 40 + 28;   // q w in qwerty; q w in the reversed layout
    for (unsigned n = 0; n < 3000; n++) {
        auto at = seen.find({0x4e00 + n, n % 2 ? wq : qw});
        ASSERT_NE(at, seen.end()) << n;
        EXPECT_EQ(at->second, (std::pair<std::int64_t, std::int64_t>{2, 1})) << n;
    }
    EXPECT_EQ(seen.at({0x4e00, wq}), (std::pair<std::int64_t, std::int64_t>{1, 1}));
}

// More characters on cells that hold others than the reader sums at once:
// tens of thousands, met again thousands of lines later, in code points
// of three and of four bytes, each line in a run of its own, over more
// than one block of the reader. Every count comes out whole, and the
// weakest few are the head of the list of all.
TEST_F(stats, characterssharingcellsaresummedwhole)
{
    const std::string qwerty = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";
    // Encodes only what this test uses: codes from U+4F00 to U+7F00 in three bytes and from
    // U+20000 to U+38000 in four. One- and two-byte forms are not handled.
    auto utf8 = [](std::uint32_t cp) {
        if (cp < 0x10000)
            return std::string{static_cast<char>(0xe0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3f)),
                               static_cast<char>(0x80 | (cp & 0x3f))};
        return std::string{static_cast<char>(0xf0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3f)),
                           static_cast<char>(0x80 | (cp >> 6 & 0x3f)), static_cast<char>(0x80 | (cp & 0x3f))};
    };
    std::string log = "R\t1797584400\tA\tqwerty\t" + qwerty + "\t3.99999\n";
    // The expected counts, kept in step with the log as it is written, under the same key as the
    // map read back below.
    std::map<std::pair<std::uint32_t, int>, std::pair<std::int64_t, std::int64_t>> want;
    // 5000 lines of 20 characters. The first 4000 put each of the 50 characters on each of the
    // 1600 cells once; the last 1000 start over and meet 20000 of those 80000 pairs again.
    for (int i = 0; i < 5000; i++) {
        // Every 80 lines put one character on all 1600 cells, the 50 in
        // turn; the first of them is each cell's own.
        unsigned k = static_cast<unsigned>(i / 80 % 50);
        // Odd k gives a three-byte character and even k a four-byte one: k = 1 is U+4F00, k = 2 is
        // U+21000.
        std::uint32_t cp = k % 2 ? 0x4e00 + k * 0x100 : 0x20000 + k * 0x800;
        std::string text, pairs, whole;
        for (int c = 0; c < 20; c++) {
            int cell = (i * 20 + c) % 1600;
            bool w = (i + c) % 7 != 0;
            text += utf8(cp);
            // Splits the cell into its two keys, the reverse of first * 40 + second: cell 411
            // gives 10 and 11, typed as "qw".
            pairs += qwerty[static_cast<std::size_t>(cell / 40)];
            pairs += qwerty[static_cast<std::size_t>(cell % 40)];
            whole += w ? '1' : '0';
            // A pair met for the first time starts at zero for both counts, as a std::map makes
            // new entries that way. The names are references into the map, so the additions below
            // change it.
            auto &[drilled, typed] = want[{cp, cell}];
            drilled++;
            typed += w;
        }
        std::string run = "run" + std::to_string(i);
        log += "R\t1797584400\t" + run + "\tqwerty\t" + qwerty + "\t3.99999\n";
        log += "L\t1797584410\t" + run + "\tone\t" + text + "\t" + pairs + "\t" + pairs + "\t0\t1\t1000\t" +
               whole + "\n";
    }
    // Guards the test itself: if the log were made shorter than 1 MiB, the counts could still
    // match without the reader having to go past one block.
    ASSERT_GT(log.size(), 1u << 20);
    write(log);
    logstats st = read();
    EXPECT_EQ(st.damaged, 0);
    std::map<std::pair<std::uint32_t, int>, std::pair<std::int64_t, std::int64_t>> seen;
    for (const charstat &c : st.chars)
        seen[{c.code, c.first * 40 + c.second}] = {c.drilled, c.whole};
    // A character listed twice for one cell would be overwritten in the map and go unseen there,
    // but the vector would then be longer than the map.
    EXPECT_EQ(seen.size(), st.chars.size()) << "each character of a cell once";
    EXPECT_TRUE(seen == want);
    std::string all = weakest(st, st.chars.size()), top = weakest(st, 15);
    std::size_t end = 0;
    // Moves end past the title, the column heads and 15 rows. The short list has to equal that
    // part byte for byte, so rows that tie must come in the same order in both.
    for (int row = 0; row < 2 + 15; row++)
        end = all.find('\n', end) + 1;
    EXPECT_EQ(top, all.substr(0, end));
}

// Each query sets one field and leaves the others at their defaults, so each row shows one option
// alone.
TEST_F(stats, optionsnarrowwhatiscounted)
{
    statsquery last, lesson, from, to, none;
    last.lastrun = true;
    lesson.lesson = "two";
    from.fromday = 20261219;
    to.today = 20261218;
    none.lesson = "three";
    // Without an option the 19th has 7 keys. Run A's line adds 2 of them and belongs to the lesson
    // "one", so both the last run and the lesson "two" leave 5.
    const queryrow rows[] = {
        {"the last run: B alone, not A's line of the 19th", last, {20261219}, 2, 5},
        {"one lesson", lesson, {20261219}, 2, 5},
        {"from a day on", from, {20261219}, 2, 7},
        {"up to a day", to, {20261218}, 1, 8},
        {"a lesson never drilled", none, {}, 0, 0},
    };
    for (const queryrow &r : rows) {
        logstats st = read(r.q);
        std::vector<std::int32_t> days;
        std::int64_t passes = 0, keys = 0;
        for (const auto &[day, d] : st.days) {
            days.push_back(day);
            passes += d.passes;
            keys += d.keys;
        }
        EXPECT_EQ(days, r.days) << r.what;
        EXPECT_EQ(passes, r.passes) << r.what;
        EXPECT_EQ(keys, r.keys) << r.what;
    }
    logstats st = read(last);
    // 字 was drilled in run A only, so it must be missing from the character counts as well as from
    // the days.
    ASSERT_EQ(st.chars.size(), 2u) << "the last run drilled 表 and 漢";
}

TEST_F(stats, foreignandoverlonglinesarepassedover)
{
    // The length is given because the bytes include NULs, at which a plain literal would end. The
    // literal is split after \x7f because the E would be read as one more hex digit.
    std::string binary("\x7f" "ELF\x02\x01\x01\0\0\0", 10);
    std::string huge(3u << 20, 'x');
    // Up to "hello" the fixture holds the header, one R, two L lines and one P: the 5 records. The
    // two lines in front are the damage, and reading has to go on after the one of 3 MiB.
    write(binary + "\n" + huge + "\n" + fixture.substr(0, fixture.find("hello")));
    logstats st = read();
    EXPECT_EQ(st.damaged, 2);
    EXPECT_EQ(st.records, 5);
    EXPECT_EQ(st.days.at(20261218).keys, 8);

    // An empty log is read without failure and leaves no days and no damage.
    write("");
    st = read();
    EXPECT_TRUE(st.days.empty());
    EXPECT_EQ(st.damaged, 0);
}

struct dayrow {
    const char *text;
    bool ok;
    std::int32_t day;
};

// Month and day may lack their leading zero, but nothing may follow the date. The result is
// compared only where parseday accepts the text, so its value after a refusal is left open.
TEST(parseday, takesisodates)
{
    const dayrow rows[] = {
        {"2026-12-19", true, 20261219}, {"2026-1-2", true, 20260102},
        {"2026-13-01", false, 0},       {"2026-12-19x", false, 0},
        {"yesterday", false, 0},        {"", false, 0},
    };
    for (const dayrow &r : rows) {
        std::int32_t day = 0;
        EXPECT_EQ(parseday(r.text, day), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(day, r.day) << r.text;
        }
    }
}

// Enough of XML to tell a well-formed document: one root, tags nested and
// closed, attributes quoted, entities known, no stray '<' or '&'.
bool wellformed(const std::string &s, std::string &why)
{
    // The names of the elements entered and not yet closed, innermost last. An end tag must match
    // the last one, and an empty stack means that i is outside the root.
    std::vector<std::string> open;
    std::size_t i = 0, roots = 0;
    // Takes i by reference, so the message gives the place reached at the time of the call. It
    // returns false so that a check can leave with "return fail(...)".
    auto fail = [&](const char *w) {
        why = std::string(w) + " at " + std::to_string(i);
        return false;
    };
    // The XML declaration has no end tag, so it is skipped before the loop, which would take it
    // for an element.
    if (s.compare(0, 5, "<?xml") == 0)
        i = s.find("?>") + 2;
    while (i < s.size()) {
        if (s[i] == '&') {
            std::size_t semi = s.find(';', i);
            std::string ent = semi == std::string::npos ? "" : s.substr(i, semi - i + 1);
            // Accepts the five names that XML defines itself; numeric references are refused too.
            // An entity without a semicolon is an empty string here and fails, so semi is a real
            // position when i moves on.
            if (ent != "&amp;" && ent != "&lt;" && ent != "&gt;" && ent != "&quot;" && ent != "&apos;")
                return fail("unknown entity");
            i = semi + 1;
            continue;
        }
        if (s[i] != '<') {
            if (open.empty() && !std::isspace(static_cast<unsigned char>(s[i])))
                return fail("text outside the root");
            i++;
            continue;
        }
        std::size_t end = i + 1;
        char quote = 0;
        // A '>' inside quotes does not end the tag. quote holds the character that opened the
        // value, and the other kind of quote inside it is passed over.
        for (; end < s.size() && (quote || s[end] != '>'); end++) {
            if (s[end] == '<' && !quote)
                return fail("'<' inside a tag");
            if (s[end] == '"' || s[end] == '\'')
                quote = quote == 0 ? s[end] : quote == s[end] ? 0 : quote;
        }
        if (end >= s.size())
            return fail("unclosed tag");
        std::string tag = s.substr(i + 1, end - i - 1);
        if (tag.empty())
            return fail("empty tag");
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return fail("mismatched end tag");
            open.pop_back();
        } else {
            // The name ends at the first blank or slash, so "g/" and "g id=..." both give "g".
            // Without either, the whole tag is the name and the attribute loop has nothing to do.
            std::string name = tag.substr(0, tag.find_first_of(" \t\n/"));
            bool selfclosing = tag.back() == '/';
            // An element that begins while none is open is a root. The count goes up only in that
            // case, because && stops at a non-empty stack.
            if (open.empty() && ++roots > 1)
                return fail("second root");
            // every attribute is name="value"
            std::size_t a = name.size();
            while (a < tag.size()) {
                // Skips the slash of a self-closing tag along with the blanks, so that it is not
                // taken for the start of an attribute.
                while (a < tag.size() && (std::isspace(static_cast<unsigned char>(tag[a])) || tag[a] == '/'))
                    a++;
                if (a >= tag.size())
                    break;
                std::size_t eq = tag.find('=', a);
                // Stricter than XML: the value must follow the '=' directly and stand in double
                // quotes.
                if (eq == std::string::npos || eq + 1 >= tag.size() || tag[eq + 1] != '"')
                    return fail("unquoted attribute");
                std::size_t close = tag.find('"', eq + 2);
                if (close == std::string::npos)
                    return fail("attribute not closed");
                a = close + 1;
            }
            if (!selfclosing)
                open.push_back(name);
        }
        i = end + 1;
    }
    if (!open.empty())
        return fail("element left open");
    // A document with no element at all gets this far without an error and is refused here.
    return roots == 1 ? true : fail("no root");
}

TEST_F(stats, svgchartiswellformed)
{
    std::string why;
    logstats st = read();
    std::string svg = svgchart(st);
    EXPECT_TRUE(wellformed(svg, why)) << why << "\n" << svg;
    std::size_t circles = 0;
    for (std::size_t at = 0; (at = svg.find("<circle", at)) != std::string::npos; at++)
        circles++;
    // The fixture has practice on two days, and each day gets one point in both curves.
    EXPECT_EQ(circles, 4u) << "speed and error rate for each of two days";
    EXPECT_NE(svg.find(">2026-12-18<"), std::string::npos);

    // Without any days there is no range to scale the axes to; the picture must still be a
    // complete document.
    logstats empty;
    svg = svgchart(empty);
    EXPECT_TRUE(wellformed(svg, why)) << why << "\n" << svg;
    // Tags that close in the wrong order must be refused, or the checks above would prove nothing.
    EXPECT_FALSE(wellformed("<svg><g></svg></g>", why)) << "the checker checks";
}

// The picture's date labels, read back from the SVG: where each stands
// on the axis, which stretch of it it covers (characters x font size x
// 0.6 wide upright, one font size wide when turned to stand on the axis),
// and the day it names, as days since 1970.
struct datelabel {
    double x, from, to;
    // Counting in days makes distances on the axis comparable across months and years, which
    // yyyymmdd numbers do not.
    long day;
};

// timegm works in UTC whatever TZ says, so each date falls on a whole multiple of 86400 seconds.
// 2026-12-18 gives 20805.
static long daysof(int y, int m, int d)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    return static_cast<long>(timegm(&t) / 86400);
}

// The reverse of daysof, in the yyyymmdd form that logstats uses for its days: 20805 gives
// 20261218.
static std::int32_t ymdof(long days)
{
    std::time_t t = static_cast<std::time_t>(days) * 86400;
    std::tm tm{};
    gmtime_r(&t, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

static std::string attr(const std::string &tag, const std::string &name)
{
    // The blank in front and the '=' behind keep "x" from matching inside "cx" or "x1". The 3
    // added below covers the blank, the '=' and the quote. An absent attribute gives "", on which
    // std::stod throws.
    std::size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos)
        return "";
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
}

static std::vector<datelabel> datelabels(const std::string &svg, std::string &why)
{
    std::vector<datelabel> labels;
    double size = std::stod(attr(svg.substr(svg.find("<svg")), "font-size"));
    for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos; at++) {
        std::size_t close = svg.find('>', at);
        std::string tag = svg.substr(at, close - at);
        std::string text = svg.substr(close + 1, svg.find('<', close) - close - 1);
        int y, m, d;
        char tail;
        // Exactly 3 means a date and nothing after it: a further character would be read into tail
        // and make 4. This passes over the picture's other texts.
        if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
            continue;
        double x = std::stod(attr(tag, "x"));
        if (!attr(tag, "font-size").empty())
            size = std::stod(attr(tag, "font-size"));
        // At a font size of 12 the ten characters of a date take 10 * 12 * 0.6 = 72 px.
        double w = static_cast<double>(text.size()) * size * 0.6;
        std::string turn = attr(tag, "transform"), anchor = attr(tag, "text-anchor");
        datelabel l{x, 0, 0, daysof(y, m, d)};
        if (turn.rfind("rotate(-90 ", 0) == 0 || turn.rfind("rotate(90 ", 0) == 0) {
            // The stretch below is centred on x, which holds for turned text only if its baseline
            // runs through the middle of the letters.
            if (attr(tag, "dominant-baseline") != "central")
                why += "a turned label off its place: " + tag + "\n";
            l.from = x - size / 2;
            l.to = x + size / 2;
        } else if (!turn.empty()) {
            // from and to stay 0 for such a label. The caller expects why to be empty, so the test
            // fails with the tag in its message.
            why += "a transform the test cannot read: " + tag + "\n";
        } else if (anchor == "middle") {
            l.from = x - w / 2;
            l.to = x + w / 2;
        } else if (anchor == "end") {
            l.from = x - w;
            l.to = x;
        } else {
            l.from = x;
            l.to = x + w;
        }
        labels.push_back(l);
    }
    return labels;
}

// A log's practice days as the reader leaves them, for the picture alone.
static logstats practisedon(const std::vector<long> &days)
{
    logstats st;
    // The time varies from 60 to 66 seconds with the day, so the 100 keys give speeds between
    // about 91 and 100 a minute and the curve is not flat.
    for (long d : days)
        st.days[ymdof(d)] = daystat{1, 2, 100, 3, 60000 + 1000 * (d % 7)};
    return st;
}

// From one day to many years, with days missing: every label keeps clear
// of the next, the first and the last day are labelled, no 100 px of axis
// go without a label, labels and points stand where their dates lie on
// one time scale, and every label lies inside the picture.
TEST(statssvg, thedaysstandonatimeaxiswithlabelsthatdonotoverlap)
{
    long start = daysof(2026, 11, 5);
    std::vector<std::vector<long>> cases;
    // Each span makes a log of just its first and last day, which leaves the axis between them
    // without points; span 0 makes a log of a single day.
    for (long span : {0L, 1L, 2L, 5L, 6L, 7L, 8L, 9L, 10L, 12L, 20L, 32L, 33L, 34L, 40L, 41L, 42L, 60L,
                      66L, 100L, 200L, 365L, 366L, 1000L, 3 * 365L, 10 * 365L, 40 * 365L})
        cases.push_back(span == 0 ? std::vector<long>{start} : std::vector<long>{start, start + span});
    std::vector<long> gaps;       // 39 days of practice over two months
    // Leaves out every fifth day and the whole week from 20 to 26, so that labels placed by index
    // instead of by date would stand wrong.
    for (long d = 0; gaps.size() < 39; d++)
        if (d % 5 != 2 && (d < 20 || d > 26))
            gaps.push_back(start + d);
    cases.push_back(gaps);
    std::vector<long> years;      // weekly for three years
    for (long d = 0; d < 3 * 365; d += 7)
        years.push_back(start + d);
    cases.push_back(years);

    for (const std::vector<long> &days : cases) {
        std::string name = std::to_string(ymdof(days.front())) + " to " + std::to_string(ymdof(days.back()));
        std::string svg = svgchart(practisedon(days)), why;
        std::vector<datelabel> labels = datelabels(svg, why);
        EXPECT_EQ(why, "") << name;
        ASSERT_GE(labels.size(), 1u) << name;
        // The SVG may list the labels in any order, but the checks for overlap and gaps compare
        // neighbours from left to right.
        std::sort(labels.begin(), labels.end(), [](const datelabel &a, const datelabel &b) { return a.x < b.x; });

        // The axis is found as the line that holds the first stroke="black" in the picture. A
        // black stroke drawn before it would make the test measure the wrong element.
        std::size_t at = svg.find("stroke=\"black\"");
        std::size_t tag = svg.rfind("<line", at);
        double axis1 = std::stod(attr(svg.substr(tag), "x1")), axis2 = std::stod(attr(svg.substr(tag), "x2"));
        // covered is how far along the axis the labels have reached, and widest the longest bare
        // stretch so far. With labels at 60..132 and 200..272, for example, the stretch between
        // them is 68.
        double covered = axis1, widest = 0;
        for (std::size_t i = 0; i < labels.size(); i++) {
            if (i > 0) {
                EXPECT_LE(labels[i - 1].to, labels[i].from)
                    << name << ": " << ymdof(labels[i - 1].day) << " runs into " << ymdof(labels[i].day);
            }
            EXPECT_GE(labels[i].from, 0) << name;
            EXPECT_LE(labels[i].to, 800) << name;
            widest = std::max(widest, labels[i].from - covered);
            covered = std::max(covered, labels[i].to);
        }
        // The end of the axis after the last label counts as a stretch too.
        widest = std::max(widest, axis2 - covered);
        EXPECT_LT(widest, 100) << name << ": a stretch of axis without a label";

        bool first = false, last = false;
        for (const datelabel &l : labels) {
            first |= l.day == days.front();
            last |= l.day == days.back();
        }
        EXPECT_TRUE(first && last) << name << ": the first and the last day are labelled";

        // One scale for all: x = x0 + (day - day0) * perday.
        const datelabel &a = labels.front(), &b = labels.back();
        // The outermost labels give the most exact scale. With a single label there is no distance
        // to divide by, so the scale is 0 and only that day's own place can be checked.
        double perday = labels.size() > 1 ? (b.x - a.x) / static_cast<double>(b.day - a.day) : 0;
        EXPECT_GT(labels.size() > 1 ? perday : 1, 0) << name;
        // A tenth of a pixel is allowed for coordinates that are rounded when they are written
        // into the SVG.
        for (const datelabel &l : labels)
            EXPECT_NEAR(l.x, a.x + static_cast<double>(l.day - a.day) * perday, 0.1) << name;
        std::vector<double> cx;
        for (std::size_t c = 0; (c = svg.find("<circle", c)) != std::string::npos; c++)
            cx.push_back(std::stod(attr(svg.substr(c, 100), "cx")));
        ASSERT_EQ(cx.size(), 2 * days.size()) << name << ": speed and error rate for each day";
        // Compares the first half of the circles, one for each day, so one curve's points must all
        // be written in date order before the other's.
        for (std::size_t i = 0; i < days.size(); i++)
            EXPECT_NEAR(cx[i], a.x + static_cast<double>(days[i] - a.day) * perday, 0.1)
                << name << ": the point of " << ymdof(days[i]);
    }
}

// Version 2 records carry key times; 漢 is qw, 字 as, 雲 z4. 字 has a
// hinted time that is no recall, 雲 is drilled twice only, and an old
// record of 漢 counts as drilled without a time.
const std::string timedlog =
    "varku-log\t2\tqwerty\n"
    "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
    "L\t1797584410\tA\tone\t\xe6\xbc\xa2\xe5\xad\x97\tqwas\tqwas\t0\t3\t3000\t11\t00\t500,900,1500,3000\n"
    "L\t1797584420\tA\tone\t\xe6\xbc\xa2\xe5\xad\x97\tqwas\tqwas\t0\t1\t1400\t11\t00\t200,1200,1300,1400\n"
    "L\t1797584430\tA\tone\t\xe6\xbc\xa2\xe5\xad\x97\tqwas\tqwas\t0\t4\t4000\t11\t00\t100,400,2000,4000\n"
    "L\t1797584440\tA\tone\t\xe5\xad\x97\xe9\x9b\xb2\tasz4\tasz4\t0\t5\t5200\t11\t10\t100,5000,5100,5200\n"
    "L\t1797584450\tA\tone\t\xe9\x9b\xb2\tz4\tz\t1\t0\t300\t0\t0\t300\n"
    "L\t1797584460\tA\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t700\t1\n";

TEST_F(stats, theslowestcharactersbytheirmedianrecall)
{
    write(timedlog);
    logstats st = read();
    EXPECT_EQ(st.damaged, 0);
    // 漢: 900, 1200, 400 -> 900; 字: 2100, 200, 3600 -> 2100 (the hinted
    // one left out); 雲 drilled twice.
    EXPECT_EQ(slowest(st, 15), "Slowest characters (median recall time; keys in the qwerty layout)\n"
                               "keys  drilled   median s  character\n"
                               " as         4        2.1  \xe5\xad\x97\n"
                               " qw         4        0.9  \xe6\xbc\xa2\n");
    EXPECT_EQ(slowest(st, 1).substr(slowest(st, 1).rfind(" as")), " as         4        2.1  \xe5\xad\x97\n");
    // A minute or more is shown as such; an old log has no times at all.
    write("varku-log\t2\tqwerty\n"
          "R\t1797584400\tA\tqwerty\t1234567890qwertyuiopasdfghjkl;zxcvbnm,./\t3.99999\n"
          "L\t1797584410\tA\tone\t\xe6\xbc\xa2\xe6\xbc\xa2\xe6\xbc\xa2\tqwqwqw\tqwqwqw\t0\t3\t3000\t111\t000\t"
          "1,60000,60001,120000,120001,999999\n");
    EXPECT_NE(slowest(read(), 15).find(" qw         3       >=60  \xe6\xbc\xa2\n"), std::string::npos)
        << slowest(read(), 15);
    write(fixture);
    EXPECT_EQ(slowest(read(), 15), "Slowest characters (median recall time; keys in the qwerty layout)\n"
                                   "none: no character with key times was drilled 3 times or more\n");
}

// The table beside the curves: every cell in its state's group, at the
// place the stroke chart gives it (its block the second stroke's key, its
// place in the block the first stroke's, the chart its hand order's), a
// legend with the counts, and the characters learned on a scale of their
// own in their colour.
TEST(statssvg, thetableisdrawnasthechartwitheverycellinitsstate)
{
    struct cellrow {
        int first, second;
        std::uint8_t state;
        const char *rect;   // x and y of its square
    };
    const cellrow cells[] = {
        {26, 13, 3, "x=\"797.5\" y=\"324.5\""},   // s then r: 1st R, 2nd L, block 1/3, cell 2/1
        {13, 26, 4, "x=\"1003.5\" y=\"158.5\""},  // r then s: 1st L, 2nd R, block 2/1, cell 1/3
        {0, 0, 2, "x=\"628.5\" y=\"62.5\""},      // 1 then 1: the first cell of all
        {39, 39, 1, "x=\"1172.5\" y=\"420.5\""},  // / then /: the last
    };
    std::vector<std::uint8_t> states(1600, 0);
    for (const cellrow &c : cells)
        states[static_cast<std::size_t>(c.first * 40 + c.second)] = c.state;
    logstats st = practisedon({20000, 20014});
    std::string svg = svgchart(st, {{ymdof(20000), 20}, {ymdof(20014), 162}}, states), why;
    EXPECT_TRUE(wellformed(svg, why)) << why;
    static const char *const fills[] = {"#e4e4e4", "#f0b429", "#2f8f2f", "#d62728", "#7b3fbf"};
    static const char *const legend[] = {">not taught 1596<", ">learning 1<", ">mastered 1<", ">due 1<", ">slow 1<"};
    for (std::size_t k = 0; k < 5; k++) {
        std::size_t at = svg.find(std::string("<g fill=\"") + fills[k] + "\">");
        ASSERT_NE(at, std::string::npos) << fills[k];
        std::string group = svg.substr(at, svg.find("</g>", at) - at);
        EXPECT_EQ(count(group, "<rect"), k == 0 ? 1596u : 1u) << fills[k];
        for (const cellrow &c : cells)
            if (c.state == k) {
                EXPECT_NE(group.find(c.rect), std::string::npos) << c.first << "," << c.second << "\n" << group;
            }
        EXPECT_NE(svg.find(legend[k]), std::string::npos) << legend[k];
    }
    for (const char *order : {">1st L, 2nd L<", ">1st L, 2nd R<", ">1st R, 2nd L<", ">1st R, 2nd R<"})
        EXPECT_NE(svg.find(order), std::string::npos) << order;
    // 162 learned: a green scale to 200, apart from the speed's, in blue.
    EXPECT_NE(svg.find("fill=\"#2f8f2f\">200</text>"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#2f8f2f\">learned</text>"), std::string::npos);
    EXPECT_NE(svg.find("fill=\"#1f5fbf\">100</text>"), std::string::npos) << "the speed's own top, 100 kpm";

    svg = svgchart(st);
    EXPECT_TRUE(wellformed(svg, why)) << why;
    EXPECT_NE(svg.find(">no course found: no table<"), std::string::npos);
    EXPECT_EQ(svg.find("<g fill="), std::string::npos);
}

struct charsetrow {
    const char *codeset;
    const char *text;
    std::string shown;
};

TEST(tocharset, writesthecharsetofthevarkuoutput)
{
    const charsetrow rows[] = {
        {"UTF-8", "a\xe6\xbc\xa2z", "a\xe6\xbc\xa2z"},           // a漢z
        {"CP932", "a\xe6\xbc\xa2z", "a\x8a\xbfz"},
        {"EUC-JP", "a\xe6\xbc\xa2z", "a\xb4\xc1z"},
        {"CP932", "a\xef\xbf\xbd", "a?"},             // U+FFFD has no Shift_JIS
        {"CP932", "a\xe6\xbc", "a??"},                 // cut short: one for each byte
        {"ASCII", "a\xe6\xbc\xa2z", "a?z"},
    };
    for (const charsetrow &r : rows)
        EXPECT_EQ(tocharset(r.text, r.codeset), r.shown) << r.codeset << " " << r.text;
}

}  // namespace
