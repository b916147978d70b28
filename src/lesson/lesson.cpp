// Lesson files and the lesson book OKKRATXT: a lesson is found by name,
// first as a file of its own, then under its header in the book, and its
// lines are read into slots of the line table in stroke-pair form.
// The file search, text-mode reading and allocation are base/'s; the
// conversion of a line is table/'s.
// A line longer than one read (126 bytes with its newline) is read in
// pieces, and each piece is a line of its own: lessons are written to fit.
#include "lesson/lesson.h"
#include "lesson/fromutf8.h"
#include "lesson/lessonmsg.h"
#include "base/base.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// A piece is at most linesize - 1 bytes, its newline included, so that
// a line's stroke pairs stay within the 126 keys that an answer holds
// (drill/drill.h).
constexpr int linesize = 127;

// One lesson source is open at a time; its read block is too large for
// the stack.
static textfile lessonfile;

// Where the pieces of a lesson come from: the file as it is, or, once it
// proved to be UTF-8, its lines converted (lesson/fromutf8.h).
static converted conv;

// A fatal exit in the middle of a read leaves its stream open; where the
// program goes on after one (the tests do), the next open closes it.
static void openlesson(FILE *fp)
{
    if (lessonfile.fp != nullptr)
        std::fclose(lessonfile.fp);
    textopen(lessonfile, fp);
    conv = converted{};
}

static int nextpiece(textfile &tf, char *buf, int size)
{
    return readpiece(tf, conv, buf, size);
}

static void closelesson()
{
    std::fclose(lessonfile.fp);
    lessonfile.fp = nullptr;
}

// Messages go below the chart, which stays on the screen. A lesson read
// after a pass finds that pass's report ending one row below workrow, on
// its error rate; two lines deleted keep the message from covering it.
static void workline()
{
    scrollwork(2);
}

// The line table has a fixed size; a lesson, or the shuffled pool, that
// does not fit is refused rather than cut short.
[[noreturn]] static void toomany()
{
    workline();
    putfmt(msgtoomanylines, YELLOW, linetabsize - 1, NORMAL);
    fatal();
}

// Each line is its own block of exactly its size: freelesson gives them
// back one by one.
static char *copyline(const char *s, std::size_t len)
{
    char *c = static_cast<char *>(getmem(len + 1));
    std::memcpy(c, s, len + 1);
    return c;
}

// Where the last read stopped at an untypable character: its two bytes
// as they stood in the piece, and the piece's own line if converted.
static char untypedpair[2];

// A converted line stands for a character that no cell can hold with the
// two unheld bytes; the first of the line is the one met.
[[noreturn]] static void reportuntyped()
{
    if (conv.on && static_cast<unsigned char>(untypedpair[0]) == unheldbyte && !conv.unheld.empty())
        untypablecode(conv.unheld.front());
    untypableat(untypedpair);
}

// The slots always end in an end mark, also while lines are still being
// read, so that whatever was stored can be released. False when a line
// held an untypable character: reading stops there.
static bool readpieces(char **slots, int room, textfile &tf)
{
    if (room < 1)
        toomany();
    char buf[linesize];
    int n = 0;
    slots[0] = nullptr;
    while (nextpiece(tf, buf, linesize)) {
        if (buf[0] == '#')
            continue;
        // "L" is the first letter of the book's next header; a form feed
        // ends a lesson too, so that a file printed a lesson to a page
        // reads as its lessons.
        if (buf[0] == 'L' || buf[0] == '\f')
            break;
        // Only a newline is dropped: a last line without one, or a piece
        // of a long line, keeps its last character.
        std::size_t len = std::strlen(buf);
        if (len > 0 && buf[len - 1] == '\n')
            buf[--len] = '\0';
        if (n + 1 >= room)
            toomany();
        if (const char *bad = strokeline(buf)) {
            untypedpair[0] = bad[0];
            untypedpair[1] = bad[1];
            return false;
        }
        slots[n] = copyline(buf, len);
        slots[++n] = nullptr;
    }
    return true;
}

void readlines(char **slots, int room, textfile &tf)
{
    if (!readpieces(slots, room, tf))
        reportuntyped();
}

// Finds the first line that begins with the header text. The colon is part
// of it, so lesson 1 does not match the header of lesson 10.
static int findheader(textfile &tf, const std::string &header, char *buf)
{
    while (nextpiece(tf, buf, linesize))
        if (std::strncmp(buf, header.c_str(), header.size()) == 0)
            return 1;
    return 0;
}

// The marker is "%" and the two hand letters after the header's colon. A
// header that ends sooner gives what stands there: its newline, then NUL.
static char *makemarker(const char *buf, std::size_t at)
{
    char *m = static_cast<char *>(getmem(4));
    m[0] = '%';
    m[1] = buf[at];
    m[2] = buf[at] != '\0' ? buf[at + 1] : '\0';
    m[3] = '\0';
    return m;
}

// One reading of the open source: the lesson file whole (no header), or
// the book's lesson under header. 1 when read, 0 when the book has no
// such lesson, -1 when a line held an untypable character.
static int readonce(char **slots, int room, const std::string *header)
{
    if (header == nullptr)
        return readpieces(slots, room, lessonfile) ? 1 : -1;
    char buf[linesize];
    if (!findheader(lessonfile, *header, buf))
        return 0;
    if (room < 2) {
        closelesson();
        toomany();
    }
    slots[0] = makemarker(buf, header->size());
    slots[1] = nullptr;
    // The line under a header belongs to the book's layout, not the lesson.
    nextpiece(lessonfile, buf, linesize);
    return readpieces(slots + 1, room - 1, lessonfile) ? 1 : -1;
}

// A source that holds an untypable character as it is, but is UTF-8 from
// its start to its end, is read again from its start, converted: it was
// written by an editor of today, not in the table's encoding. Shift_JIS
// and EUC-JP text is almost never UTF-8 as well, and a lesson that reads
// as it is never comes here.
static bool utf8again()
{
    return readasutf8(lessonfile, conv);
}

static int readsource(char **slots, int room, const std::string *header)
{
    int r = readonce(slots, room, header);
    if (r < 0 && utf8again()) {
        freelesson(slots);
        r = readonce(slots, room, header);
    }
    if (r < 0)
        reportuntyped();
    return r;
}

int readbook(char **slots, int room, const char *dir, const char *name)
{
    std::string header = std::string("Lesson ") + name + ":";
    std::string path = std::string(dir) + "/OKKRATXT";
    FILE *fp = findfile(path.c_str(), "r");
    if (fp == nullptr)
        return 0;
    openlesson(fp);
    int r = readsource(slots, room, &header);
    closelesson();
    return r;
}

void readlesson(char **slots, int room, const char *name)
{
    if (FILE *fp = findfile(name, "r")) {
        openlesson(fp);
        readsource(slots, room, nullptr);
        closelesson();
        return;
    }
    if (readbook(slots, room, libdir, name))
        return;
    workline();
    putfmt(msgsearched, caretform(libdir).c_str());
    putfmt(msgnotfound, caretform(name).c_str());
    fatal();
}

// The slots are emptied as their lines go, so that nothing points at a
// released line.
void freelesson(char **slots)
{
    for (char **s = slots; *s != nullptr; s++) {
        std::free(*s);
        *s = nullptr;
    }
}
