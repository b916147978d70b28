// varku-mkbook's course on a table and a word list made from arbitrary
// bytes, read back by varku's own lesson reader: every lesson of the book
// must be found, every line must come out as keys alone, and no line may
// hold a blocked word. A line that the reader cannot convert would end a
// learner's run at its first pass.
//
// The table is a small one with cells overwritten by the input (three
// bytes a cell: which cell, then its two bytes) and goes through varku's
// loader, so that only tables varku takes make a book; what follows a
// NUL-NUL mark is more words and sentences, after a small fixed list of
// each. The small table makes a course of a few lessons, so that the
// target runs many times a second; the fixed words and sentences are
// made of its characters, so that every kind of line is made.
#include "common.h"
#include "driver/driver.h"
#include "lesson/lesson.h"
#include "mkbook/mkbook.h"
#include "table/table.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

static std::array<char *, linetabsize> slots;

static void release()
{
    for (char *&p : slots) {
        std::free(p);
        p = nullptr;
    }
}

// 60 hiragana and the marks 、。「」, each standing first in every 25th
// cell, in both hands and all rows, and again in the cells up to the
// next: varku types those as the earlier cell, and the course leaves
// them out.
constexpr int smallchars = 64;
static kchar smallchar(int i)
{
    static const kchar marks[] = {0x8141, 0x8142, 0x8175, 0x8176};
    if (i % 16 == 8)
        return marks[i / 16];
    return static_cast<kchar>(0x829F + i - (i + 8) / 16);
}

static void smalltable()
{
    initkeypos();
    for (int cell = 0; cell < nkeys * nkeys; cell++) {
        kchar c = smallchar(cell / (nkeys * nkeys / smallchars));
        unsigned char *s = stroketab[cell / nkeys][cell % nkeys], *w = showtab[cell / nkeys][cell % nkeys];
        s[0] = w[0] = static_cast<unsigned char>(c >> 8);
        s[1] = w[1] = static_cast<unsigned char>(c & 0xFF);
    }
}

static void put(std::string &s, kchar c)
{
    s += static_cast<char>(c >> 8);
    s += static_cast<char>(c & 0xFF);
}

// Words of two and three of the table's characters, one a line; and
// sentences of them, of 5 to 12 characters, closed by 。.
static std::string fixedwords()
{
    std::string s;
    for (int w = 0; w < 40; w++) {
        put(s, smallchar(w * 7 % smallchars));
        put(s, smallchar((w * 11 + 3) % smallchars));
        if (w % 3 == 0)
            put(s, smallchar((w * 13 + 5) % smallchars));
        s += '\n';
    }
    return s;
}

static std::string fixedsentences()
{
    std::string s;
    for (int n = 0; n < 12; n++) {
        for (int i = 0; i < 4 + n % 8; i++)
            put(s, smallchar((n * 17 + i * 5) % smallchars));
        put(s, 0x8142);
        s += '\n';
    }
    return s;
}

// Two words no line may hold, of characters the first lessons teach.
static const std::vector<bookword> blockedwords = {{0x82A0, 0x82A2}, {0x82A4, 0x82A0}};

static std::string tabletext(const std::uint8_t *data, std::size_t size)
{
    smalltable();
    for (std::size_t i = 0; i + 3 <= size; i += 3) {
        std::size_t cell = data[i] * 7u % (nkeys * nkeys);
        stroketab[cell / nkeys][cell % nkeys][0] = data[i + 1];
        stroketab[cell / nkeys][cell % nkeys][1] = data[i + 2];
    }
    std::string t = "zekin table\n";
    for (int k = 0; k < nkeys; k++) {
        for (int j = 0; j < nkeys; j++)
            t.append(reinterpret_cast<const char *>(stroketab[j][k]), 2);
        t += '\n';
    }
    return t;
}

static bool keysonly(const char *line)
{
    for (const char *p = line; *p != '\0'; p++)
        if (keyof(static_cast<unsigned char>(*p)) == nokey)
            return false;
    return true;
}

// Whether a line of the book holds a blocked word, at a character's start.
static bool holdsblocked(const std::string &line)
{
    for (const bookword &b : blockedwords) {
        std::string w;
        for (kchar c : b)
            put(w, c);
        for (std::size_t at = line.find(w); at != std::string::npos; at = line.find(w, at + 1))
            if (at % 2 == 0)
                return true;
    }
    return false;
}

static void checkblocked(const std::string &book)
{
    std::size_t at = 0;
    bool title = false;
    while (at < book.size()) {
        std::size_t end = book.find('\n', at);
        std::string line = book.substr(at, end == std::string::npos ? std::string::npos : end - at);
        bool header = line.rfind("Lesson ", 0) == 0;
        if (!header && !title && line[0] != '#' && holdsblocked(line))
            std::abort();
        title = header;
        at = end == std::string::npos ? book.size() : end + 1;
    }
}

// Reads back every lesson that the book's headers name. Each lesson is
// given to the reader in a book of its own, from its header to the next
// one, so that a book of many lessons is not searched once for each.
static void readback(const std::string &book)
{
    std::size_t at = book.find("\nLesson ");
    while (at != std::string::npos) {
        std::size_t next = book.find("\nLesson ", at + 1);
        std::string one = book.substr(at + 1, next == std::string::npos ? std::string::npos : next - at);
        writefile("OKKRATXT", reinterpret_cast<const std::uint8_t *>(one.data()), one.size());
        std::string name = one.substr(7, one.find(':') - 7);
        int found = 0;
        if (fatalstatus([&] { found = readbook(slots.data(), linetabsize, libdir, name.c_str()); }) != -1 ||
            found != 1)
            std::abort();
        for (std::size_t i = 1; slots[i] != nullptr; i++)
            if (!keysonly(slots[i]))
                std::abort();
        freelesson(slots.data());
        release();
        at = next;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scratchdir();
    initkeypos();
    std::size_t split = size;
    for (std::size_t i = 0; i + 1 < size; i++)
        if (data[i] == 0 && data[i + 1] == 0) {
            split = i;
            break;
        }
    std::string table = tabletext(data, split);
    writefile("table", reinterpret_cast<const std::uint8_t *>(table.data()), table.size());
    std::size_t words = split + 2 < size ? split + 2 : size;
    std::string more(reinterpret_cast<const char *>(data + words), size - words);
    std::string wordlist = fixedwords() + more, sentences = fixedsentences() + more;
    writefile("words", reinterpret_cast<const std::uint8_t *>(wordlist.data()), wordlist.size());
    writefile("sentences", reinterpret_cast<const std::uint8_t *>(sentences.data()), sentences.size());
    std::string book;
    bool made = fatalstatus([&] {
        readtable("table");
        // The same bytes serve as word list and sentence file: both
        // readers must cope with whatever the other one accepts.
        coursetext text;
        text.words = readwords("words", tableeuc);
        text.sentences = readsentences("sentences", tableeuc);
        text.blocked = blockedwords;
        book = makebook(text, {"# fuzz"});
    }) == -1;
    fakeoutput();
    if (made) {
        checkblocked(book);
        readback(book);
    }
    return 0;
}
