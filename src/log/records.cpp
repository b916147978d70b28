// A log read line by line and each line taken apart into a record. The
// lines are cut in place in large blocks, and no field is copied unless it
// holds an escape, so a log of a million records takes a fraction of a
// second.
#include "log/logread.h"
#include "term/sys.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr std::size_t blocksize = 1 << 20;
constexpr int maxfields = 14;     // one more than a record has

int openlog(const char *path, int flags, bool &notafile)
{
    notafile = false;
    int fd = openunblocked(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | flags);
    struct stat st;
    // A directory opens, and its first read says what it is.
    if (fd < 0 || fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISDIR(st.st_mode))
        return fd;
    close(fd);
    notafile = true;
    errno = 0;
    return -1;
}

loglines::loglines(int descriptor) : fd(descriptor), buf(blocksize) {}

bool loglines::next(std::string_view &line)
{
    for (;;) {
        if (const void *nl = std::memchr(buf.data() + start, '\n', end - start)) {
            std::size_t at = static_cast<std::size_t>(static_cast<const char *>(nl) - buf.data());
            bool skipped = skipping;
            skipping = false;
            std::string_view l(buf.data() + start, at - start);
            start = at + 1;
            if (skipped)
                continue;
            line = l;
            return true;
        }
        if (eof) {
            bool last = start < end && !skipping;
            line = std::string_view(buf.data() + start, end - start);
            start = end;
            return last;
        }
        std::size_t have = end - start;
        if (have == buf.size()) {
            if (!skipping)
                longlines++;
            skipping = true;
            have = 0;
        } else if (start > 0) {
            std::memmove(buf.data(), buf.data() + start, have);
        }
        start = 0;
        end = have;
        ssize_t n;
        do
            n = read(fd, buf.data() + end, buf.size() - end);
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            err = errno;
            return false;
        }
        if (n == 0)
            eof = true;
        else
            end += static_cast<std::size_t>(n);
    }
}

namespace {

struct fields {
    std::array<std::string_view, maxfields> f;
    int n = 0;

    std::string_view operator[](int i) const { return f[static_cast<std::size_t>(i)]; }
};

}  // namespace

// A line record's last field, TIMES, is the longest, and it takes nothing
// but digits and commas: it is the rest of the line, unsearched, and a tab
// in it (a field too many) makes it no TIMES.
constexpr int timesfield = 12;

// The next tab at or after start, eight bytes at a time: most fields are
// a few bytes long, and a call of memchr for each costs more than they do.
static std::size_t findtab(std::string_view line, std::size_t start)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t i = start;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, line.data() + i, 8);
        x ^= ones * '\t';
        if (std::uint64_t hit = (x - ones) & ~x & highs)
            return i + static_cast<std::size_t>(__builtin_ctzll(hit)) / 8;
    }
    for (; i < line.size(); i++)
        if (line[i] == '\t')
            return i;
    return std::string_view::npos;
}

static void split(std::string_view line, fields &fs)
{
    fs.n = 0;
    std::size_t start = 0;
    for (;;) {
        if (fs.n == maxfields)
            return;
        if (fs.n == timesfield && fs.f[0] == "L") {
            fs.f[static_cast<std::size_t>(fs.n++)] = line.substr(start);
            return;
        }
        std::size_t tab = findtab(line, start);
        if (tab == std::string_view::npos) {
            fs.f[static_cast<std::size_t>(fs.n++)] = line.substr(start);
            return;
        }
        fs.f[static_cast<std::size_t>(fs.n++)] = line.substr(start, tab - start);
        start = tab + 1;
    }
}

static bool number(std::string_view s, std::int64_t &v)
{
    std::size_t i = 0;
    bool neg = !s.empty() && s[0] == '-';
    if (neg)
        i = 1;
    if (i == s.size() || s.size() - i > 18)
        return false;
    v = 0;
    for (; i < s.size(); i++) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        v = v * 10 + (s[i] - '0');
    }
    if (neg)
        v = -v;
    return true;
}

// What varku can have written. A pass holds at most 999 lines of at most
// 126 keys, a line's milliseconds fit a 32-bit count, and the clock reads
// within the years 1970 to 9999; SECONDS alone may be negative, when the
// clock was set back during an answer. Anything else is damage, and
// would overflow the sums and the calendar of the readers.
constexpr std::int64_t maxpasslines = 999;
constexpr std::int64_t maxmillis = 2147483647;
constexpr std::int64_t endtime = 253402300800;          // 10000-01-01 00:00 UTC

static bool intime(std::int64_t t)
{
    return t >= 0 && t < endtime;
}

static bool within(std::int64_t v, std::int64_t most)
{
    return v >= 0 && v <= most;
}

static bool validlayout(std::string_view layout)
{
    if (layout.size() != layoutkeys)
        return false;
    std::array<bool, 256> seen{};
    for (char c : layout) {
        auto b = static_cast<unsigned char>(c);
        if (b <= ' ' || b >= 0x7f || seen[b])
            return false;
        seen[b] = true;
    }
    return true;
}

static bool header(const fields &fs, headerrecord &h)
{
    if (fs.n != 3 || !number(fs[1], h.version) || h.version < oldestlogversion || h.version > newestlogversion)
        return false;
    h.layoutname = fs[2];
    return true;
}

static bool run(const fields &fs, runrecord &r)
{
    if (fs.n != 6 || !number(fs[1], r.time) || !intime(r.time) || fs[2].empty() || !validlayout(fs[4]))
        return false;
    r.run = fs[2];
    r.layoutname = fs[3];
    r.layout = fs[4];
    r.version = fs[5];
    return true;
}

// The bytes KEYS stands for, counted without unescaping it: an escape is
// four characters for one byte (a broken one is found when KEYS is read).
static std::size_t keybytes(std::string_view keys)
{
    auto escapes = static_cast<std::size_t>(std::count(keys.begin(), keys.end(), '\\'));
    return keys.size() >= 3 * escapes ? keys.size() - 3 * escapes : 0;
}

// TIMES: one number for each byte of KEYS, never decreasing, read in one
// tight pass: a log of a million records holds forty million of them.
static bool keytimes(std::string_view field, std::string_view keys, linerecord &l)
{
    l.ntimes = 0;
    if (field.empty())
        return keys.empty();
    const char *p = field.data(), *end = p + field.size();
    std::uint64_t before = 0;
    for (;;) {
        const char *start = p;
        std::uint64_t v = 0;
        unsigned d;
        // Ten digits at most (2^31 - 1 has ten) cannot overflow.
        while (p < end && (d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0')) <= 9 &&
               p - start < 11) {
            v = v * 10 + d;
            p++;
        }
        if (p == start || p - start > 10 || v > static_cast<std::uint64_t>(maxmillis) || v < before ||
            l.ntimes == l.times.size())
            return false;
        l.times[l.ntimes++] = static_cast<std::int32_t>(v);
        before = v;
        if (p == end)
            break;
        if (*p != ',' || ++p == end)
            return false;
    }
    return l.ntimes == keybytes(keys);
}

static bool line(const fields &fs, linerecord &l)
{
    if ((fs.n != 11 && fs.n != timesfield + 1) || !number(fs[1], l.time) || !number(fs[7], l.errors) ||
        !number(fs[8], l.seconds) || !number(fs[9], l.millis) || !intime(l.time) ||
        !within(l.errors, maxlinekeys) || !within(l.millis, maxmillis))
        return false;
    l.run = fs[2];
    l.lesson = fs[3];
    l.text = fs[4];
    l.pairs = fs[5];
    l.keys = fs[6];
    l.whole = fs[10];
    l.timed = fs.n == timesfield + 1;
    l.hinted = {};
    l.ntimes = 0;
    if (l.timed) {
        l.hinted = fs[11];
        if (l.hinted.size() != l.whole.size() || !keytimes(fs[timesfield], l.keys, l))
            return false;
    }
    return true;
}

static bool pass(const fields &fs, passrecord &p)
{
    if (fs.n != 10 || !number(fs[1], p.time) || !number(fs[4], p.pass) || !number(fs[5], p.repeat) ||
        !number(fs[6], p.keys) || !number(fs[7], p.errors) || !number(fs[8], p.seconds) ||
        !intime(p.time) || !within(p.keys, maxpasslines * maxlinekeys) ||
        !within(p.errors, maxpasslines * maxlinekeys))
        return false;
    if (fs[9] != "0" && fs[9] != "1")
        return false;
    p.run = fs[2];
    p.lesson = fs[3];
    p.interrupted = fs[9] == "1";
    return true;
}

logkind parserecord(std::string_view text, logrecord &rec)
{
    fields fs;
    split(text, fs);
    rec.kind = logkind::damaged;
    if (fs[0] == "L" && line(fs, rec.line))
        rec.kind = logkind::line;
    else if (fs[0] == "P" && pass(fs, rec.pass))
        rec.kind = logkind::pass;
    else if (fs[0] == "R" && run(fs, rec.run))
        rec.kind = logkind::run;
    else if (fs[0] == logmagic && header(fs, rec.header))
        rec.kind = logkind::header;
    return rec.kind;
}

// Eight bytes at a time, a word holds a byte that needs a look when one of
// its bytes is below 0x20, 0x7F or the backslash (the classic zero-byte
// tests; a false alarm only costs the byte-wise look).
static bool plainword(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    auto zero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    return (((x - ones * 0x20) & ~x & highs) | zero(x ^ (ones * 0x7f)) | zero(x ^ (ones * 0x5c))) == 0;
}

bool logfieldbytes(std::string_view field, std::string &scratch, std::string_view &bytes)
{
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, field.data() + i, 8);
        if (!plainword(x))
            break;
    }
    for (; i < field.size(); i++) {
        auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c == 0x7f || c == '\\') {
            scratch.clear();
            if (!logunescape(scratch, field))
                return false;
            bytes = scratch;
            return true;
        }
    }
    bytes = field;
    return true;
}
