// The output helpers on the fake console, with readable terminal strings.
#include "support/fakeconsole.h"
#include "support/text.h"
#include "term/term.h"

#include <gtest/gtest.h>
#include <string>

TEST(termoutput, movetoandlines)
{
    tokenterm();
    fakeoutput();
    moveto(56, 0);
    moveto(0, 21);
    EXPECT_EQ(fakeoutput(), "<0,56><21,0>");
    // Counts of 0 or less delete nothing.
    dellines(0);
    dellines(-3);
    EXPECT_EQ(fakeoutput(), "");
    dellines(2);
    EXPECT_EQ(fakeoutput(), "<dl><dl>");
}

// The memo skips a colour already in force, compared as pointers.
TEST(termoutput, setcolormemo)
{
    tokenterm();
    resetcolor(NORMAL);
    fakeoutput();
    setcolor(CYAN);
    setcolor(CYAN);
    EXPECT_EQ(fakeoutput(), "<cyan>");
    setcolor(NORMAL);
    setcolor(CYAN);
    EXPECT_EQ(fakeoutput(), "<n><cyan>");
    // The same bytes in another string are another colour.
    static const char othercyan[] = "<cyan>";
    setcolor(othercyan);
    EXPECT_EQ(fakeoutput(), "<cyan>");
    // After a reset the chart's first colour is written even if it was
    // the last one before.
    resetcolor(NORMAL);
    setcolor(othercyan);
    EXPECT_EQ(fakeoutput(), "<cyan>");
}

// A lesson name far past 200 bytes comes out whole.
TEST(termoutput, putfmtlongtext)
{
    fakeoutput();
    std::string name(5000, 'x');
    name += "end";
    putfmt("lesson \"%s\" not found (%d).\n", name.c_str(), 42);
    EXPECT_EQ(fakeoutput(), "lesson \"" + name + "\" not found (42).\n");
    putfmt("%s", "");
    EXPECT_EQ(fakeoutput(), "");
}

// A cell cut short by the end of its file has a NUL second byte, which
// never reaches the terminal.
TEST(termoutput, putkanji)
{
    fakeoutput();
    putkanji(0x8a, 0xbf);
    putkanji(0x95, 0x5c);
    putkanji(0x88, 0x00);
    putstr("|");
    EXPECT_EQ(fakeoutput(), std::string("\x8a\xbf\x95\x5c\x88|"));
}

// A pair whose second byte is a control byte (a table cell; the table is
// a file like any other) is no character: it shows as "??", two columns
// wide, and the byte never reaches the terminal. The tab is one of them:
// it would move the columns after it.
TEST(termoutput, putkanjicontrolsecondbyte)
{
    fakeoutput();
    for (int c = 1; c < 0x20; c++)
        putkanji(0x89, static_cast<unsigned char>(c));
    putkanji(0x89, 0x7f);
    EXPECT_EQ(fakeoutput(), repeat("??", 0x20));
    // Everything else is written as it is, even if it is no character.
    putkanji(0x89, 0x20);
    putkanji(0x89, 0x80);
    putkanji(0xb1, 0x41);
    EXPECT_EQ(fakeoutput(), "\x89 \x89\x80\xb1\x41");
}

// getkey hands Return over as 13 and Ctrl-C as -1; end of input ends the
// program.
TEST(termoutput, getkey)
{
    fakekeys(std::string("\r\n\x03\xff", 4));
    EXPECT_EQ(getkey(), 13);
    EXPECT_EQ(getkey(), 10);
    EXPECT_EQ(getkey(), -1);
    EXPECT_EQ(getkey(), 255);
    EXPECT_EQ(fatalstatus([] { getkey(); }), 1);
}
