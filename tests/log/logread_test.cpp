// The record-level reader that every program reading a log builds on: the
// lines of a log as they come from a descriptor, and each line taken apart
// into a checked record or refused.
#include "log/logread.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const std::string layout = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";

struct recordrow {
    std::string line;
    logkind kind;
};

const recordrow recordrows[] = {
    {"varku-log\t1\tqwerty", logkind::header},
    {"varku-log\t2\tqwerty", logkind::header},
    {"varku-log\t3\tqwerty", logkind::damaged},            // a later version
    {"varku-log\t0\tqwerty", logkind::damaged},
    {"varku-log\t1", logkind::damaged},
    {"R\t1766200000\t1766200000.42\tqwerty\t" + layout + "\t3.99999", logkind::run},
    {"R\t1766200000\t\tqwerty\t" + layout + "\t3.99999", logkind::damaged},  // no run
    {"R\t1766200000\tr\tqwerty\t" + layout.substr(1) + "2\t3.99999", logkind::damaged},  // a key twice
    {"R\t1766200000\tr\tqwerty\tshort\t3.99999", logkind::damaged},
    {"L\t1766200000\tr\tl\t\xe6\xbc\xa2\tab\tab\t0\t1\t1534\t1", logkind::line},
    {"L\t1766200000\tr\tl\tt\tab\tab\t-1\t1\t1534\t1", logkind::damaged},   // negative errors
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t-5\t1", logkind::damaged},      // negative millis
    {"L\t17x\tr\tl\tt\tab\tab\t0\t1\t5\t1", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5", logkind::damaged},          // a field short
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\tx", logkind::damaged},    // a field over
    {"P\t1766200000\tr\tl\t2\t3\t4\t1\t2\t1", logkind::pass},
    {"P\t1766200000\tr\tl\t2\t3\t4\t1\t2\t2", logkind::damaged},            // interrupted is 0 or 1
    {"P\t1766200000\tr\tl\t2\t3\t4\t1\t9999999999999999999\t0", logkind::damaged},
    {"X\t1766200000", logkind::damaged},
    {"", logkind::damaged},
};

TEST(parserecord, takeslinesapartorrefusesthem)
{
    for (const recordrow &r : recordrows) {
        logrecord rec;
        EXPECT_EQ(parserecord(r.line, rec), r.kind) << r.line;
        EXPECT_EQ(rec.kind, r.kind) << r.line;
    }
}

TEST(parserecord, fieldsstayescapedandnumbersareread)
{
    logrecord rec;
    ASSERT_EQ(parserecord("L\t1766200000\t7.1\tmy\\x09lesson\t\xe6\xbc\xa2\tab\ta\\x1bb\t3\t2\t1534\t10", rec),
              logkind::line);
    EXPECT_EQ(rec.line.time, 1766200000);
    EXPECT_EQ(rec.line.run, "7.1");
    EXPECT_EQ(rec.line.lesson, "my\\x09lesson");
    EXPECT_EQ(rec.line.text, "\xe6\xbc\xa2");
    EXPECT_EQ(rec.line.pairs, "ab");
    EXPECT_EQ(rec.line.keys, "a\\x1bb");
    EXPECT_EQ(rec.line.errors, 3);
    EXPECT_EQ(rec.line.seconds, 2);
    EXPECT_EQ(rec.line.millis, 1534);
    EXPECT_EQ(rec.line.whole, "10");
    std::string scratch;
    std::string_view bytes;
    ASSERT_TRUE(logfieldbytes(rec.line.keys, scratch, bytes));
    EXPECT_EQ(bytes, "a\x1b" "b");
    ASSERT_TRUE(logfieldbytes(rec.line.pairs, scratch, bytes));
    EXPECT_EQ(bytes.data(), rec.line.pairs.data()) << "a field without escapes is used in place";
    EXPECT_FALSE(logfieldbytes("a\\x1", scratch, bytes));

    ASSERT_EQ(parserecord("P\t5\tr\tl\t2\t3\t4\t1\t-2\t1", rec), logkind::pass);
    EXPECT_EQ(rec.pass.pass, 2);
    EXPECT_EQ(rec.pass.repeat, 3);
    EXPECT_EQ(rec.pass.keys, 4);
    EXPECT_EQ(rec.pass.errors, 1);
    EXPECT_EQ(rec.pass.seconds, -2);
    EXPECT_TRUE(rec.pass.interrupted);

    // The views point into the line, which must outlive them.
    const std::string run = "R\t5\tr\tdvorak\t" + layout + "\t3.99999";
    ASSERT_EQ(parserecord(run, rec), logkind::run);
    EXPECT_EQ(rec.run.layoutname, "dvorak");
    EXPECT_EQ(rec.run.layout, layout);
    EXPECT_EQ(rec.run.version, "3.99999");
}

// The lines as written through a pipe in pieces of every size, a line of
// more than a block among them, and a last line without its newline.
TEST(loglines, givesthelinesofthelog)
{
    std::string huge(3 << 20, 'x');
    std::string text = "one\n\ntwo\n" + huge + "\nthree\nfour";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        std::size_t at = 0, piece = 1;
        while (at < text.size()) {
            std::size_t n = std::min(piece, text.size() - at);
            if (write(fds[1], text.data() + at, n) < 0)
                break;
            at += n;
            piece = piece * 3 + 1;
        }
        close(fds[1]);
    });
    loglines lines(fds[0]);
    std::vector<std::string> got;
    std::string_view line;
    while (lines.next(line))
        got.emplace_back(line);
    writer.join();
    close(fds[0]);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "", "two", "three", "four"}));
    EXPECT_EQ(lines.toolong(), 1);
    EXPECT_EQ(lines.error(), 0);
    EXPECT_FALSE(lines.next(line)) << "the end stays the end";
}

TEST(loglines, areadfailureissaid)
{
    loglines lines(-1);
    std::string_view line;
    EXPECT_FALSE(lines.next(line));
    EXPECT_EQ(lines.error(), EBADF);
}

}  // namespace
