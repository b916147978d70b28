// zekin.tbl as users and accidents leave it: a file nobody may read or
// whose reads fail, binary bytes, NUL bytes, a last line cut short. Each
// ends with the table's own message, never with a table half made of
// whatever an earlier line left behind.
#include "table/table.h"
#include "base/base.h"
#include "support/fakeconsole.h"
#include "term/term.h"
#include "table/tablefile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A table loaded from the file as it stands: the status the program
// ended with (-1: loaded) and what it wrote.
struct loaded {
    int status;
    std::string out;
};

class badtabletest : public withlibrary {
protected:
    void TearDown() override
    {
        withlibrary::TearDown();
        tableeuc = false;
    }
    static loaded load(const std::string &text)
    {
        writefile("zekin.tbl", text);
        return load();
    }
    static loaded load()
    {
        initkeypos();
        tokenterm();
        fakeoutput();
        int status = fatalstatus([] { loadtable(); });
        return {status, fakeoutput()};
    }
};

// The whole table but its last data line, which is replaced by last.
std::string withlast(const std::string &last)
{
    std::string text = tabletext();
    text.resize(text.size() - tablerow(39).size() - 1);
    return text + last;
}

struct shortcase {
    const char *what;
    std::string text;
};

// A last line that stops after the first byte of a cell, with no newline
// behind it, holds nothing where the next cell's first byte belongs: the
// bytes of the line read before it must not stand in.
TEST_F(badtabletest, shortlastlinefailsatitsownnumber)
{
    const shortcase cases[] = {
        {"one lead byte and the end of the file", withlast("\x81")},
        {"three bytes and the end of the file", withlast(tablerow(39).substr(0, 3))},
        {"one lead byte and a Ctrl-Z", withlast("\x81\x1a" + tablerow(39).substr(1))},
    };
    for (const shortcase &c : cases) {
        SCOPED_TRACE(c.what);
        loaded l = load(c.text);
        EXPECT_EQ(l.status, 1);
        EXPECT_EQ(l.out, badline(41));
    }
}

// A file that cannot be opened is a table not found (a directory in the
// way is loadtable_test's).
TEST_F(badtabletest, unreadabletableisnotfound)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    writefile("zekin.tbl", tabletext());
    chmod("zekin.tbl", 0);
    loaded l = load();
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(fromsjis(l.out).find("Zekinテーブルが見つかりません. \n"), 0u) << fromsjis(l.out);
}

// A table that opens but whose reads fail reads as empty: the first data
// line is missing. (Reading /proc/self/mem at its start fails with EIO,
// for root too.)
TEST_F(badtabletest, failingreadsreadasanemptytable)
{
    ASSERT_EQ(symlink("/proc/self/mem", "zekin.tbl"), 0);
    loaded l = load();
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(l.out, badline(2));
}

// Bytes that are no text at all, of any length, end in the bad-line
// message at some line; NUL bytes are bytes like any other.
TEST_F(badtabletest, binaryandnulbytes)
{
    std::mt19937 gen(9);
    for (std::size_t size : {1u, 100u, 4096u, 1u << 20}) {
        std::string bytes(size, '\0');
        for (char &b : bytes)
            b = static_cast<char>(gen());
        loaded l = load(bytes);
        EXPECT_EQ(l.status, 1) << size;
        EXPECT_NE(fromsjis(l.out).find("Zekin表の漢字コードを再確認して下さい.\n"), std::string::npos)
            << fromsjis(l.out);
    }
    loaded nuls = load(std::string(1u << 16, '\0'));
    EXPECT_EQ(nuls.status, 1);
    EXPECT_EQ(nuls.out, badline(2));
    // A NUL as a second byte is a value like any other; the cell after it
    // is still read from the same line.
    std::string row = tablerow(7);
    row[1] = '\0';
    std::string text = tabletext();
    std::size_t at = text.find(tablerow(7));
    EXPECT_EQ(load(text.replace(at, row.size(), row)).status, -1);
    EXPECT_EQ(stroketab[0][7][1], 0);
    EXPECT_EQ(stroketab[1][7][0], 0x82);
}

} // namespace
