// varku-mkbook's course on a table and a word list made from arbitrary
// bytes, read back by varku's own lesson reader: every lesson of the book
// must be found, and every line must come out as keys alone. A line that
// the reader cannot convert would end a learner's run at its first pass.
//
// The table is a valid one with cells overwritten by the input (three
// bytes a cell: which cell, then its two bytes) and goes through varku's
// loader, so that only tables varku takes make a book; what follows a
// NUL-NUL mark is the word list.
#include "common.h"
#include "driver/driver.h"
#include "lesson/lesson.h"
#include "mkbook/mkbook.h"
#include "table/table.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::array<char *, linetabsize> slots;

static void release()
{
    for (char *&p : slots) {
        std::free(p);
        p = nullptr;
    }
}

static std::string tabletext(const std::uint8_t *data, std::size_t size)
{
    filltable();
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
    writefile("words", data + words, size - words);
    std::string book;
    bool made = fatalstatus([&] {
        readtable("table");
        book = makebook(readwords("words", tableeuc), {"# fuzz"});
    }) == -1;
    fakeoutput();
    if (made)
        readback(book);
    return 0;
}
