// The course as varku would drill it: the stroke table and the lessons of
// the book, each line with the cells of its characters. The book is read
// the way varku reads a lesson from it (text mode, pieces of 126 bytes,
// "#" comments, the line under a header skipped, a line that begins with
// "L" or a form feed ends a lesson), so that a lesson holds here exactly
// the characters varku will show. Of two headers of one name the first
// counts, as in varku.
#include "progress/progress.h"
#include "progress/progressmsg.h"
#include "base/base.h"
#include "lesson/fromutf8.h"
#include "term/sys.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

constexpr int linesize = 127;
static const char headertext[] = "Lesson ";

// Opens name in dir, else in the library directory, as varku searches
// from the folder it runs in.
static FILE *openfrom(const std::string &dir, const char *name)
{
    if (!dir.empty())
        if (FILE *fp = findfile((dir + "/" + name).c_str(), "r"))
            return fp;
    return findfile((std::string(libdir) + "/" + name).c_str(), "r");
}

// The same conversion the log's writer applies to a cell, so that a
// record and the table agree on every character, U+FFFD included.
static std::uint32_t unicodeof(iconv_t cd, const unsigned char *cell)
{
    char in[2] = {static_cast<char>(cell[0]), static_cast<char>(cell[1])};
    unsigned char out[8];
    char *ip = in, *op = reinterpret_cast<char *>(out);
    std::size_t inleft = 2, outleft = sizeof out;
    if (cd == noconverter)
        return 0xfffd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &ip, &inleft, &op, &outleft) == static_cast<std::size_t>(-1) || inleft != 0 ||
        outleft != 4)
        return 0xfffd;
    return static_cast<std::uint32_t>(out[0]) << 24 | static_cast<std::uint32_t>(out[1]) << 16 |
           static_cast<std::uint32_t>(out[2]) << 8 | out[3];
}

static void cellcodes(course &c)
{
    iconv_t cd = openconverter("UTF-32BE", "CP932");
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++)
            c.code[static_cast<std::size_t>(a * nkeys + b)] = unicodeof(cd, showtab[a][b]);
    if (cd != noconverter)
        iconv_close(cd);
}

// A character in several cells types as the one with the lowest first
// stroke, then the lowest second stroke, as varku's conversion picks it.
static std::vector<std::int16_t> cellindex()
{
    std::vector<std::int16_t> index(65536, -1);
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++) {
            std::size_t code = static_cast<std::size_t>(stroketab[a][b][0] << 8 | stroketab[a][b][1]);
            if (index[code] < 0)
                index[code] = static_cast<std::int16_t>(a * nkeys + b);
        }
    return index;
}

// The walk of varku's conversion: two bytes at a time, a pair that does not
// lead with a byte above 0x80 is two single-byte characters.
static bool linecells(const std::string &line, const std::vector<std::int16_t> &index,
                      std::vector<std::int16_t> &cells)
{
    const auto *p = reinterpret_cast<const unsigned char *>(line.c_str());
    for (std::size_t i = 0; i < line.size(); i += 2) {
        if (p[i] <= 0x80) {
            if (p[i + 1] == 0)
                break;
            continue;
        }
        if (p[i + 1] == 0)
            return false;
        std::int16_t cell = index[static_cast<std::size_t>(p[i] << 8 | p[i + 1])];
        if (cell < 0)
            return false;
        cells.push_back(cell);
    }
    return true;
}

// False when the line holds a character the table cannot type.
static bool addline(courselesson &cl, const char *buf, const std::vector<std::int16_t> &index)
{
    std::string line = buf;
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    std::vector<std::int16_t> cells;
    bool typable = linecells(line, index, cells);
    if (!typable)
        cells.clear();
    for (std::int16_t cell : cells)
        if (std::find(cl.cells.begin(), cl.cells.end(), cell) == cl.cells.end())
            cl.cells.push_back(cell);
    cl.lines.push_back(line);
    cl.linecells.push_back(cells);
    return typable;
}

static bool isheader(const char *buf)
{
    return std::strncmp(buf, headertext, sizeof headertext - 1) == 0 &&
           std::strchr(buf + sizeof headertext - 1, ':') != nullptr;
}

static bool known(const std::vector<courselesson> &lessons, const std::string &name)
{
    for (const courselesson &cl : lessons)
        if (cl.name == name)
            return true;
    return false;
}

// The lessons of the book in order, the first of each name; untypable
// gets the names of those with a line the table cannot type.
static std::vector<courselesson> readbooklessons(textfile &tf, converted &conv,
                                                 std::vector<std::string> &untypable)
{
    std::vector<courselesson> out;
    std::vector<std::int16_t> index = cellindex();
    char buf[linesize];
    bool have = readpiece(tf, conv, buf, linesize) != 0;
    while (have) {
        if (!isheader(buf)) {
            have = readpiece(tf, conv, buf, linesize) != 0;
            continue;
        }
        const char *name = buf + sizeof headertext - 1;
        const char *colon = std::strchr(name, ':');
        courselesson cl;
        cl.name.assign(name, colon);
        cl.hands[0] = colon[1];
        cl.hands[1] = colon[1] != '\0' ? colon[2] : '\0';
        readpiece(tf, conv, buf, linesize);     // the line under the header
        bool typable = true;
        while ((have = readpiece(tf, conv, buf, linesize) != 0)) {
            if (buf[0] == '#')
                continue;
            if (buf[0] == 'L' || buf[0] == '\f')
                break;
            typable = addline(cl, buf, index) && typable;
        }
        if (cl.name.empty() || known(out, cl.name))
            continue;
        if (!typable)
            untypable.push_back(cl.name);
        out.push_back(std::move(cl));
    }
    return out;
}

// As varku reads a lesson: as it is, and a lesson that holds a character
// the table cannot type once more from a book that is UTF-8 throughout,
// converted into the table's encoding.
static void readbooklines(course &c, textfile &tf)
{
    converted conv;
    std::vector<std::string> untypable;
    c.lessons = readbooklessons(tf, conv, untypable);
    if (untypable.empty() || !readasutf8(tf, conv))
        return;
    std::vector<std::string> again;
    std::vector<courselesson> converted = readbooklessons(tf, conv, again);
    for (courselesson &cl : c.lessons) {
        if (std::find(untypable.begin(), untypable.end(), cl.name) == untypable.end())
            continue;
        for (courselesson &other : converted)
            if (other.name == cl.name) {
                cl = std::move(other);
                break;
            }
    }
}

bool readcourse(course &c, const std::string &dir, std::string &err)
{
    FILE *table = openfrom(dir, "zekin.tbl");
    if (table == nullptr) {
        err = msgnotable + std::string(libdir);
        return false;
    }
    readstrokes(table, "zekin.tbl");
    cellcodes(c);
    c.bookpath = std::string(libdir) + "/OKKRATXT";
    errno = 0;
    FILE *book = findfile(c.bookpath.c_str(), "r");
    if (book == nullptr) {
        // A directory opens, and is passed over without an errno of its own.
        err = msgopencourse + c.bookpath + ": " + std::strerror(errno != 0 ? errno : EISDIR);
        return false;
    }
    static textfile tf;
    textopen(tf, book);
    readbooklines(c, tf);
    bool failed = std::ferror(book) != 0;
    int readerr = errno;
    std::fclose(book);
    if (failed) {
        err = msgreadcourse + c.bookpath + ": " + std::strerror(readerr);
        return false;
    }
    return true;
}
