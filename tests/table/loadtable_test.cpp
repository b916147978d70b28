// zekin.tbl: where it is found, how its lines are cut and checked, the
// line numbers its messages give, and the Shift_JIS form kept for showing
// an EUC-JP table.
#include "table/table.h"
#include "base/base.h"
#include "support/fakeconsole.h"
#include "term/term.h"
#include "table/tablefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class loadtabletest : public withlibrary {
protected:
    void SetUp() override
    {
        withlibrary::SetUp();
        initkeypos();
        tokenterm();
        fakeoutput();
    }
    // Other tests fill the table in code and take it for Shift_JIS.
    void TearDown() override
    {
        withlibrary::TearDown();
        tableeuc = false;
    }
};

// The table with data line k replaced.
std::string withrow(int k, const std::string &row)
{
    std::string text = "# zekin stroke table\n";
    for (int i = 0; i < 40; i++)
        text += (i == k ? row : tablerow(i)) + "\n";
    return text;
}

std::string firstrows(int n)
{
    std::string text = "# zekin stroke table\n";
    for (int i = 0; i < n; i++)
        text += tablerow(i) + "\n";
    return text;
}

struct tablecase {
    const char *what;
    std::string text;
    int badat; // 0: the table loads
};

std::vector<tablecase> tablecases()
{
    std::string row4 = tablerow(5);
    row4[8] = 'A';
    std::string asciitrail = tablerow(2);
    asciitrail[1] = 'A';
    std::string crlf;
    for (char c : tabletext()) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return {
        {"a whole table", tabletext(), 0},
        {"an ASCII letter as the fifth character of line 7", withrow(5, row4), 7},
        {"30 lines fail at the first missing one", firstrows(29), 31},
        {"an empty file fails at the first data line", "", 2},
        {"only the first line", "header\n", 2},
        {"a data line one character short", withrow(3, tablerow(3).substr(0, 78)), 5},
        // Its newline then stands as the last second byte, which any value may be.
        {"a data line one byte short", withrow(3, tablerow(3).substr(0, 79)), 0},
        {"18 comment bytes after the 80th are ignored", withrow(0, tablerow(0) + "  comment 12345678"), 0},
        // 80 + 19 bytes fill a whole read; the newline is the next data line.
        {"19 comment bytes push the newline into the next read", withrow(0, tablerow(0) + " comment 1234567890"), 3},
        {"a line 1 of 98 bytes fits one read", std::string(98, 'x') + tabletext().substr(tabletext().find('\n')), 0},
        {"a line 1 of 99 bytes spills its newline", std::string(99, 'x') + tabletext().substr(tabletext().find('\n')), 2},
        {"a long line 1 spills into data line 0", std::string(150, 'x') + tabletext().substr(tabletext().find('\n')), 2},
        {"a spilled line 1 can itself be data line 0",
         std::string(99, 'x') + tabletext().substr(tabletext().find('\n') + 1), 0},
        {"a second byte in the ASCII range", withrow(2, asciitrail), 0},
        {"lines after line 41 are not read", tabletext() + "junk\n\n\x01\x02\n", 0},
        {"carriage returns are dropped", crlf, 0},
        {"a Ctrl-Z ends the file", firstrows(20) + "\x1a" + tablerow(20) + "\n", 22},
        // The bytes of the line before must not stand in for the missing ones.
        {"a last line of odd length without its newline", firstrows(39) + tablerow(39).substr(0, 77), 41},
        {"a NUL where a first byte belongs", withrow(9, std::string(1, '\0') + tablerow(9).substr(1)), 11},
    };
}

TEST_F(loadtabletest, linesandtheirnumbers)
{
    for (const tablecase &c : tablecases()) {
        SCOPED_TRACE(c.what);
        writefile("zekin.tbl", c.text);
        int status = fatalstatus([] { loadtable(); });
        std::string out = fakeoutput();
        if (c.badat == 0) {
            EXPECT_EQ(status, -1);
            EXPECT_EQ(out, "");
        } else {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(out, badline(c.badat));
        }
    }
}

// Character j of data line k is the one whose first stroke is key j and
// whose second stroke is key k.
TEST_F(loadtabletest, cellsareindexedfirstthensecondstroke)
{
    writefile("zekin.tbl", tabletext());
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_FALSE(tableeuc);
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++) {
            std::string cell(reinterpret_cast<const char *>(stroketab[j][k]), 2);
            ASSERT_EQ(cell, sjiscell(j, k)) << j << "," << k;
            const unsigned char *shown = pairchar(static_cast<unsigned char>(keylayout[j]),
                                                  static_cast<unsigned char>(keylayout[k]));
            ASSERT_EQ(std::string(reinterpret_cast<const char *>(shown), 2), cell);
        }
}

// A last line one byte short and without its newline leaves a NUL second
// byte; it reaches the screen as the first byte alone.
TEST_F(loadtabletest, nulsecondbyteisnevershown)
{
    std::string text = tabletext();
    text.resize(text.size() - 2);
    writefile("zekin.tbl", text);
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    unsigned char last = static_cast<unsigned char>(keylayout[39]);
    const unsigned char *cell = pairchar(last, last);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell[0], 0x81 + 39);
    EXPECT_EQ(cell[1], 0);
    putkanji(cell[0], cell[1]);
    EXPECT_EQ(fakeoutput(), "\xa8");
}

TEST_F(loadtabletest, eucjptableisshowninshiftjis)
{
    writefile("zekin.tbl", tabletext(euccell));
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_TRUE(tableeuc);
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++) {
            // Lessons are matched in the table's own encoding.
            std::string cell(reinterpret_cast<const char *>(stroketab[j][k]), 2);
            ASSERT_EQ(cell, euccell(j, k));
            std::string shown(reinterpret_cast<const char *>(showtab[j][k]), 2);
            ASSERT_EQ(shown, convert(cell, "EUC-JP", "SHIFT_JIS").value_or("?")) << j << "," << k;
        }
}

// One cell outside 0xA1..0xFE makes the whole table Shift_JIS.
TEST_F(loadtabletest, onenoneuccellmeansshiftjis)
{
    std::string row = tablerow(39, euccell);
    row[79] = '\x40';
    std::string text = tabletext(euccell);
    text.replace(text.size() - 81, 80, row);
    writefile("zekin.tbl", text);
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_FALSE(tableeuc);
    EXPECT_EQ(showtab[0][0][0], stroketab[0][0][0]);
    EXPECT_EQ(showtab[0][0][1], stroketab[0][0][1]);
}

// The conversion against the C library's, over every JIS X 0208 code
// that it knows.
TEST(tosjis, matcheslibraryforallofjisx0208)
{
    bool saved = tableeuc;
    tableeuc = true;
    int checked = 0;
    for (int b1 = 0xA1; b1 <= 0xFE; b1++)
        for (int b2 = 0xA1; b2 <= 0xFE; b2++) {
            std::string euc{static_cast<char>(b1), static_cast<char>(b2)};
            auto want = convert(euc, "EUC-JP", "SHIFT_JIS");
            if (!want || want->size() != 2)
                continue;
            unsigned char out[2];
            tosjis(static_cast<unsigned char>(b1), static_cast<unsigned char>(b2), out);
            ASSERT_EQ(std::string(reinterpret_cast<char *>(out), 2), *want) << std::hex << b1 << " " << b2;
            checked++;
        }
    EXPECT_GT(checked, 6800);
    // A lone byte or a NUL second byte is no EUC pair and passes unchanged.
    unsigned char out[2];
    tosjis(0xB0, 0, out);
    EXPECT_EQ(out[0], 0xB0);
    EXPECT_EQ(out[1], 0);
    tableeuc = false;
    tosjis(0xB0, 0xA1, out);
    EXPECT_EQ(out[0], 0xB0);
    EXPECT_EQ(out[1], 0xA1);
    tableeuc = saved;
}

TEST_F(loadtabletest, cwdtableispreferred)
{
    writefile("zekin.tbl", tabletext());
    writefile("lib/zekin.tbl", tabletext(euccell));
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_FALSE(tableeuc);
}

TEST_F(loadtabletest, librarytableisthesecondplace)
{
    writefile("lib/zekin.tbl", tabletext(euccell));
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_TRUE(tableeuc);
}

// A directory of that name is no table: the search goes on.
TEST_F(loadtabletest, directoryinthewayisskipped)
{
    std::filesystem::create_directory("zekin.tbl");
    writefile("lib/zekin.tbl", tabletext(euccell));
    ASSERT_EQ(fatalstatus([] { loadtable(); }), -1);
    EXPECT_TRUE(tableeuc);
}

std::string notfound(const std::string &where)
{
    return "Zekinテーブルが見つかりません. \n"
           "ファイル \"zekin.tbl\"を現ディレクトリか, もしくは\n"
           "\"" + where + "\"に置いて下さい. \n";
}

TEST_F(loadtabletest, missingtablenamesthelibrary)
{
    EXPECT_EQ(fatalstatus([] { loadtable(); }), 1);
    EXPECT_EQ(fromsjis(fakeoutput()), notfound(lib));
    // Directories in both places are still nothing found.
    std::filesystem::create_directory("zekin.tbl");
    std::filesystem::create_directory("lib/zekin.tbl");
    EXPECT_EQ(fatalstatus([] { loadtable(); }), 1);
    EXPECT_EQ(fromsjis(fakeoutput()), notfound(lib));
}

// The message names zekin.tbl, not the path it was found under.
TEST_F(loadtabletest, badlibrarytablenamestheplainfile)
{
    writefile("lib/zekin.tbl", firstrows(5));
    EXPECT_EQ(fatalstatus([] { loadtable(); }), 1);
    EXPECT_EQ(fakeoutput(), badline(7));
}

} // namespace
