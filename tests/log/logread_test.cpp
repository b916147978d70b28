// The record-level reader that every program reading a log builds on: the
// lines of a log as they come from a descriptor, and each line taken apart
// into a checked record or refused.
#include "log/logread.h"
#include "collidingids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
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
    // version 2: HINTED as long as WHOLE, one time for each byte of KEYS
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,9", logkind::line},
    {"L\t1766200000\tr\tl\tt\tab\t\t0\t1\t5\t0\t0\t", logkind::line},      // no keys, no times
    {"L\t1766200000\tr\tl\tt\tab\ta\\x5cb\t0\t1\t5\t1\t1\t3,3,9", logkind::line},  // an escape is one byte
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3", logkind::damaged},      // a time short
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,9,9", logkind::damaged},  // a time over
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t9,3", logkind::damaged},    // decreasing
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t-1,3", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,2147483648", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,2147483647", logkind::line},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t12345678,123456789", logkind::line},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t123456789,12345678", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,00000000009", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,9x", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,:", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,\xb9", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,,9", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3, 9", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,9,", logkind::damaged},
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t00\t3,9", logkind::damaged},   // HINTED too long
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0", logkind::damaged},          // TIMES missing
    {"L\t1766200000\tr\tl\tt\tab\tab\t0\t1\t5\t1\t0\t3,9\tx", logkind::damaged},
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

    const std::string timed = "L\t1\tr\tl\tt\tabc\tabc\t0\t1\t5\t11\t01\t7,1234567890,1234567890";
    ASSERT_EQ(parserecord(timed, rec), logkind::line);
    EXPECT_TRUE(rec.line.timed);
    EXPECT_EQ(rec.line.hinted, "01");
    EXPECT_EQ(std::vector<std::int32_t>(rec.line.times.begin(), rec.line.times.begin() + rec.line.ntimes),
              (std::vector<std::int32_t>{7, 1234567890, 1234567890}));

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

// The decoder: a line record's characters, their keys, marks and recall
// times, or the record refused as damaged.
const std::string qwerty = "1234567890qwertyuiopasdfghjkl;zxcvbnm,./";

layoutpos positions(const std::string &keys)
{
    layoutpos pos;
    pos.fill(-1);
    for (std::size_t i = 0; i < keys.size(); i++)
        pos[static_cast<unsigned char>(keys[i])] = static_cast<std::int8_t>(i);
    return pos;
}

// 漢 types as qw, 字 as as, 雲 as z4 in the QWERTY layout.
const std::string kan = "\xe6\xbc\xa2", ji = "\xe5\xad\x97", un = "\xe9\x9b\xb2";

struct decoderow {
    const char *shows;
    std::string text, pairs, keys, whole, hinted, times;   // hinted "-": a version-1 record
    bool ok;
    std::vector<std::int32_t> recall;                     // of each character
};

const decoderow decoderows[] = {
    {"the first from the model shown, the next from the key before its first stroke",
     kan + ji, "qwas", "qwas", "11", "00", "500,900,1500,3000", true, {900, 2100}},
    {"a missed character has no time, and the next is found past it",
     kan + ji + un, "qwasz4", "qxasz4", "011", "000", "100,200,300,700,800,1000", true, {-1, 500, 300}},
    {"strokes are found left to right past a wrong key", kan + ji, "qwas", "qwxas", "11", "00",
     "10,20,30,40,50", true, {20, 20}},
    {"a hinted character keeps its time", kan, "qw", "qw", "1", "1", "3000,3100", true, {3100}},
    {"a version-1 record has no times", kan + ji, "qwas", "qwas", "11", "-", "", true, {-1, -1}},
    {"a doubled character: each its own strokes", kan + kan, "qwqw", "qwqw", "11", "00", "1,2,3,7", true,
     {2, 5}},
    {"a pair that is no key stands for itself", kan + "!!" + ji, "qw!!as", "qwas", "101", "000",
     "1,2,3,4", true, {2, 2}},
    {"text and pairs that tell different lines", kan, "qwas", "qwas", "11", "00", "1,2,3,4", false, {}},
    {"a whole mark not 0 or 1", kan, "qw", "qw", "x", "0", "1,2", false, {}},
    {"a hint mark not 0 or 1", kan, "qw", "qw", "1", "x", "1,2", false, {}},
    {"text that is no UTF-8", "\xe6\xbc", "qw", "qw", "1", "0", "1,2", false, {}},
    {"an overlong form is no character", "\xe0\x81\x81", "qw", "qw", "1", "0", "1,2", false, {}},
    {"a surrogate is no character", "\xed\xa0\x80", "qw", "qw", "1", "0", "1,2", false, {}},
};

TEST(decodeline, givesthecharactersoftheline)
{
    layoutpos pos = positions(qwerty);
    for (const decoderow &r : decoderows) {
        std::string line = "L\t1766200000\tr\tl\t" + r.text + "\t" + r.pairs + "\t" + r.keys +
                           "\t0\t1\t5\t" + r.whole;
        if (std::string(r.hinted) != "-")
            line += "\t" + r.hinted + "\t" + r.times;
        logrecord rec;
        ASSERT_EQ(parserecord(line, rec), logkind::line) << r.shows;
        decodedline dl;
        ASSERT_EQ(decodeline(rec.line, &pos, dl), r.ok) << r.shows;
        std::vector<std::int32_t> recall;
        for (std::size_t i = 0; i < dl.n; i++)
            recall.push_back(dl.chars[i].recall);
        EXPECT_EQ(recall, r.recall) << r.shows;
    }
}

TEST(decodeline, keysmarksandcodes)
{
    layoutpos pos = positions(qwerty);
    logrecord rec;
    // The views point into the line, which must outlive them.
    const std::string marked = "L\t1\tr\tl\t" + kan + un + "\tqwz4\tqwz\\x5c4\t0\t1\t5\t10\t01\t1,2,3,4,5";
    ASSERT_EQ(parserecord(marked, rec), logkind::line);
    decodedline dl;
    ASSERT_TRUE(decodeline(rec.line, &pos, dl));
    ASSERT_EQ(dl.n, 2u);
    EXPECT_EQ(dl.keys, "qwz\\4");
    EXPECT_EQ(dl.chars[0].code, 0x6f22u);
    EXPECT_EQ(dl.chars[0].first, 10);
    EXPECT_EQ(dl.chars[0].second, 11);
    EXPECT_TRUE(dl.chars[0].whole);
    EXPECT_FALSE(dl.chars[0].hinted);
    EXPECT_EQ(dl.chars[1].code, 0x96f2u);
    EXPECT_EQ(dl.chars[1].first, 30);
    EXPECT_EQ(dl.chars[1].second, 3);
    EXPECT_FALSE(dl.chars[1].whole);
    EXPECT_TRUE(dl.chars[1].hinted);
    // Without a run, no pair is keys: the text must be the pairs.
    EXPECT_FALSE(decodeline(rec.line, nullptr, dl));
    const std::string literal = "L\t1\tr\tl\tqw\tqw\tqw\t0\t1\t5\t1";
    ASSERT_EQ(parserecord(literal, rec), logkind::line);
    EXPECT_TRUE(decodeline(rec.line, nullptr, dl));
    EXPECT_EQ(dl.n, 0u);
    // More than 126 keys is no answer varku takes.
    const std::string toolong = "L\t1\tr\tl\t" + kan + "\tqw\t" + std::string(127, 'q') + "\t0\t1\t5\t1";
    ASSERT_EQ(parserecord(toolong, rec), logkind::line);
    EXPECT_FALSE(decodeline(rec.line, &pos, dl));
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

// Ids written to share one hash under an unkeyed function (the benchmark's
// crafted log) spread over the index like any others, and no two readers
// file an id alike, so a log cannot aim at the key either.
TEST(runindex, craftedidsdonotcollide)
{
    std::vector<std::string> bl = colliding::blocks();
    const std::uint32_t count = 4096;
    std::set<std::size_t> unkeyed;
    std::set<std::uint64_t> keyed;
    std::vector<int> slots(count);
    logreader r(-1), other(-1);
    int samekey = 0;
    for (std::uint32_t n = 0; n < count; n++) {
        std::string id = colliding::id(bl, n);
        unkeyed.insert(std::hash<std::string_view>{}(id));
        std::uint64_t h = runhash(r, id);
        keyed.insert(h);
        slots[h & (count - 1)]++;
        samekey += runhash(other, id) == h;
    }
    ASSERT_EQ(unkeyed.size(), 1u) << "the crafted ids no longer collide unkeyed: the test shows nothing";
    EXPECT_EQ(keyed.size(), count);
    // 4,096 ids in as many slots: a fair hash puts at most a handful in one.
    EXPECT_LE(*std::max_element(slots.begin(), slots.end()), 12);
    EXPECT_EQ(samekey, 0);
}
