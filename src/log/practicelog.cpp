// The practice log that VARKULOG asks for. The record format is shared with
// its readers (log/logread.h); this file only fills it in.
//
// Every record is built whole and handed to one write(2) on a descriptor
// opened for append: a run that ends in any way keeps each record written
// before it, and the records of two runs appending at once never mix.
// Nothing here writes to the screen except the messages that end the run.
#include "log/practicelog.h"
#include "log/logmsg.h"
#include "log/logread.h"
#include "base/base.h"
#include "table/table.h"
#include "term/charset.h"
#include "term/console.h"
#include "term/sys.h"
#include "term/term.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

static int logfd = -1;
static std::string logpath;
static std::string runid;
static std::string lessonfield;       // the pass's lesson name, escaped
static std::int32_t passnumber, passrepeat;

[[noreturn]] static void logfail(const char *what, int err)
{
    if (logfd >= 0)
        close(logfd);
    logfd = -1;
    std::string msg = "\n";
    msg += what;
    logescape(msg, logpath, false);
    msg += ": ";
    logescape(msg, std::strerror(err), false);
    msg += "\n";
    putstr(msg.c_str());
    fatal();
}

static void writewhole(const std::string &rec)
{
    ssize_t w;
    do
        w = write(logfd, rec.data(), rec.size());
    while (w < 0 && errno == EINTR);
    if (w == static_cast<ssize_t>(rec.size()))
        return;
    // A short write to a file means that the disk or the file size limit is
    // full. The torn record is ended, so that the next one starts a line.
    int err = w < 0 ? errno : ENOSPC;
    if (w > 0 && write(logfd, "\n", 1) < 0)
        err = errno;
    logfail(msglogwrite, err);
}

// Records go out under a shared lock, which runs hold side by side; a run
// that opens the log takes it alone, and so sees no record half written.
static void writerecord(const std::string &rec)
{
    bool locked = flock(logfd, LOCK_SH) == 0;
    writewhole(rec);
    if (locked)
        flock(logfd, LOCK_UN);
}

static void addnumber(std::string &rec, long long v)
{
    rec += '\t';
    rec += std::to_string(v);
}

static void addfield(std::string &rec, std::string_view s)
{
    rec += '\t';
    logescape(rec, s);
}

static void recordstart(std::string &rec, char tag)
{
    rec = tag;
    addnumber(rec, conclock());
    rec += '\t';
    rec += runid;
}

// The records of a pass also name its lesson.
static void passrecordstart(std::string &rec, char tag)
{
    recordstart(rec, tag);
    rec += '\t';
    rec += lessonfield;
}

// A run that ended while the disk was full can leave its last record torn;
// it is ended here, so that this run's records start on lines of their own.
// The log is only read for that one byte, and only where it is a file.
static void endtornrecord(off_t size)
{
    int rfd = open(logpath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (rfd < 0)
        return;
    char last;
    bool torn = pread(rfd, &last, 1, size - 1) == 1 && last != '\n';
    close(rfd);
    if (torn)
        writewhole("\n");
}

// Only the header's writer may find the log empty: the exclusive lock keeps
// a second run that opens the new log at the same moment from writing first.
static void writeheader()
{
    bool locked = flock(logfd, LOCK_EX) == 0;
    struct stat sb;
    bool known = fstat(logfd, &sb) == 0;
    if (known && sb.st_size == 0) {
        std::string head = logmagic;
        addnumber(head, logversion);
        addfield(head, layoutinuse->name);
        head += '\n';
        writewhole(head);
    } else if (known && S_ISREG(sb.st_mode)) {
        endtornrecord(sb.st_size);
    }
    std::string rec;
    recordstart(rec, 'R');
    addfield(rec, layoutinuse->name);
    addfield(rec, keylayout);
    addfield(rec, version);
    rec += '\n';
    writewhole(rec);
    if (locked)
        flock(logfd, LOCK_UN);
}

// Called again it starts afresh with what VARKULOG says then.
void logopen()
{
    if (logfd >= 0)
        close(logfd);
    logfd = -1;
    const char *path = std::getenv("VARKULOG");
    if (path == nullptr || *path == '\0')
        return;
    logpath = path;
    // A FIFO without a reader fails at once instead of hanging before the
    // first lesson.
    // The state folder's own log is never a link: a link there, planted
    // while the folder was open to others, would have a record appended
    // to any file of the learner's.
    int nofollow = isdefaultlog(logpath) ? O_NOFOLLOW : 0;
    logfd = openunblocked(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | nofollow, 0600);
    if (logfd < 0)
        logfail(msglogopen, errno);
    runid = std::to_string(conclock()) + "." + std::to_string(getpid());
    lessonfield.clear();
    writeheader();
}

void logpassbegin(const char *name, std::int16_t remaining, std::int16_t total)
{
    if (logfd < 0)
        return;
    lessonfield.clear();
    logescape(lessonfield, name);
    passrepeat = total;
    passnumber = total - remaining + 1;
}

// One cell of the stroke table as exactly one character, through the
// output conversion's own table, so that the log costs no converter; what
// is no one character there becomes U+FFFD, so that varku-stats can still
// pair every character with its strokes.
static void addcell(std::string &text, const unsigned char *cell)
{
    static const char replacement[] = "\xef\xbf\xbd";
    char out[3];
    std::size_t len = sjisutf8(cell[0], cell[1], out);
    const auto *u = reinterpret_cast<const unsigned char *>(out);
    if (len == 0 || (u[0] >= 0x80 ? utf8seq(u, len) : 1) != len)
        text += replacement;
    else
        text.append(out, len);
}

static void addmodeltext(std::string &rec, const char *model)
{
    std::string text;
    for (std::size_t i = 0; model[i] != '\0'; i += 2) {
        auto c1 = static_cast<unsigned char>(model[i]);
        auto c2 = static_cast<unsigned char>(model[i + 1]);
        if (c2 == '\0') {
            text += model[i];
            break;
        }
        if (const unsigned char *cell = pairchar(c1, c2)) {
            addcell(text, cell);
        } else {
            text += model[i];
            text += model[i + 1];
        }
    }
    addfield(rec, text);
}

// One 1 or 0 for every pair of the model; a pair past the model's end
// cannot be one of its characters and is passed over.
static void addpairmask(std::string &rec, std::size_t modelbytes, std::span<const std::int16_t> pairs)
{
    std::string mask((modelbytes + 1) / 2, '0');
    for (std::int16_t pair : pairs)
        if (pair >= 0 && static_cast<std::size_t>(pair) < mask.size())
            mask[static_cast<std::size_t>(pair)] = '1';
    rec += '\t';
    rec += mask;
}

// One time for every byte of the answer, joined by commas; the readers
// take a record whose times are fewer, more or falling as damaged.
static void addtimes(std::string &rec, std::size_t answerbytes, std::span<const std::int32_t> keytimes)
{
    rec += '\t';
    std::int32_t before = 0;
    for (std::size_t i = 0; i < answerbytes; i++) {
        std::int32_t t = std::max(before, i < keytimes.size() ? keytimes[i] : before);
        if (i > 0)
            rec += ',';
        rec += std::to_string(t);
        before = t;
    }
}

void logline(const char *model, const char *answer, std::span<const std::int16_t> wholepairs,
             std::span<const std::int16_t> hintedpairs, std::span<const std::int32_t> keytimes,
             std::int32_t errors, std::int32_t seconds, std::int64_t millis)
{
    if (logfd < 0)
        return;
    std::string rec;
    passrecordstart(rec, 'L');
    addmodeltext(rec, model);
    addfield(rec, model);
    addfield(rec, answer);
    addnumber(rec, errors);
    addnumber(rec, seconds);
    addnumber(rec, millis);
    addpairmask(rec, std::strlen(model), wholepairs);
    addpairmask(rec, std::strlen(model), hintedpairs);
    addtimes(rec, std::strlen(answer), keytimes);
    rec += '\n';
    writerecord(rec);
}

void logpassend(bool interrupted, std::int32_t keys, std::int32_t errors, std::int32_t seconds)
{
    if (logfd < 0)
        return;
    std::string rec;
    passrecordstart(rec, 'P');
    addnumber(rec, passnumber);
    addnumber(rec, passrepeat);
    addnumber(rec, keys);
    addnumber(rec, errors);
    addnumber(rec, seconds);
    addnumber(rec, interrupted ? 1 : 0);
    rec += '\n';
    writerecord(rec);
}
