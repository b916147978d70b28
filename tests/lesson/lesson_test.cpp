// Lesson files and the lesson book, read from fixtures written into a
// fresh directory: the current directory for lesson files, lib/ below it
// as the library directory.
#include "support/scratch.h"
#include "support/text.h"
#include "lesson/lesson.h"
#include "lesson/strokefixture.h"
#include "support/fakeconsole.h"
#include "table/table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// `%s'を検索しましたが, \n
const std::string searched1 = "`";
// The tests rebuild the whole message as searched1, library directory, searched2, notfound1,
// lesson name, notfound2.
const std::string searched2 =
    "'\x82\xf0\x8c\x9f\x8d\xf5\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa, \n";
// テキスト "%s"を見つけることができませんでした.\n
const std::string notfound1 = "\x83" "e\x83L\x83X\x83g \"";
// Raw Shift_JIS bytes, since the messages are compared byte for byte with what the program writes.
const std::string notfound2 =
    "\"\x82\xf0\x8c\xa9\x82\xc2\x82\xaf\x82\xe9\x82\xb1\x82\xc6\x82\xaa\x82\xc5"
    "\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd.\n";
// レッスンの行が多すぎます. 行は全部で <yellow>999<n> 行までです.\n
const std::string toomany =
    "<17,0><dl><dl><21,0>\x83\x8c\x83" "b\x83X\x83\x93\x82\xcc\x8ds\x82\xaa\x91\xbd"
    "\x82\xb7\x82\xac\x82\xdc\x82\xb7. \x8ds\x82\xcd\x91S\x95\x94\x82\xc5 "
    "<yellow>999<n> \x8ds\x82\xdc\x82\xc5\x82\xc5\x82\xb7.\n";

using lines = std::vector<std::string>;

// readfile opens it anew on each file, so one object serves every row.
textfile tf;  // too large for the stack

// Gives each test a fresh directory as the current one, with lib/ in it as the library directory,
// a filled stroke table and an empty line table. The current directory and libdir belong to the
// whole process, so TearDown must put both back before the members they depend on go away.
class lessontest : public ::testing::Test {
protected:
    scratch made{"varkulesson"};
    // Initialised from made, so it has to be declared after it.
    fs::path dir = made.path, lib, oldcwd;
    const char *oldlib = nullptr;
    // Owns the characters libdir points to while a test runs; it must not change or go away before
    // TearDown restores libdir.
    std::string libname;
    // Starts out all null, because a null slot marks the end of a lesson: stored() walks up to the
    // first one. A blank line is an empty string, not a null, and so does not end it.
    std::vector<char *> slots = std::vector<char *>(linetabsize, nullptr);

    void SetUp() override
    {
        fillstroketable();
        tokenterm();
        // Reading the fake output also empties it; called here for that effect, so that a test
        // sees just what it caused itself.
        fakeoutput();
        lib = dir / "lib";
        fs::create_directory(lib);
        // Saved before the change of directory below, which makes relative names such as "f" and
        // "p" resolve in the fresh directory.
        oldcwd = fs::current_path();
        fs::current_path(dir);
        libname = lib.string();
        oldlib = libdir;
        libdir = libname.c_str();
    }
    void TearDown() override
    {
        // Releases whatever the test left in the table, as after a fatal exit that kept the lines
        // read so far.
        freelesson(slots.data());
        libdir = oldlib;
        fs::current_path(oldcwd);
        // The index is made from the table's cells, so it is dropped lest the next test look
        // characters up in the cells of this one.
        dropstrokeindex();
    }
    static void write(const fs::path &p, const std::string &text)
    {
        writefile(p, text);
    }
    // Replaces the whole book; the tests call it repeatedly and expect nothing of the earlier text
    // to remain.
    void book(const std::string &text) { write(lib / "OKKRATXT", text); }
    // Copies the lines from slot from up to the first null. The copies stay valid after
    // freelesson, which lets a test free the slots and compare later.
    lines stored(int from = 0) const
    {
        lines r;
        for (int i = from; slots[i] != nullptr; i++)
            r.push_back(slots[i]);
        return r;
    }
    // readlines on a file holding text, from the first slot.
    lines readfile(const std::string &text)
    {
        write(dir / "f", text);
        FILE *fp = std::fopen("f", "r");
        textopen(tf, fp);
        // Called directly, with no search for a lesson by name, so the rows test the line reader
        // alone.
        readlines(slots.data(), linetabsize, tf);
        std::fclose(fp);
        // The copy has to be taken before the slots are freed on the next line.
        lines r = stored();
        freelesson(slots.data());
        return r;
    }
};

// A file's text and the lesson read from it.
struct textrow {
    std::string text;
    lines want;
    const char *why;
};

// A typable kanji is stored as its two keys, ASCII as it stands. A read takes at most 126 bytes:
// 200 letters come as 126 and 74; 62 kanji are 124 bytes and leave room for the newline; 63 fill
// all 126, so the newline is read alone and gives an empty line; of 64, the last comes with the
// newline as a second line.
TEST_F(lessontest, readsalessonfile)
{
    const std::string n = keys(12, 3), h = keys(5, 20);
    const std::vector<textrow> rows = {
        {"%RL\n# from the right\n" + nichi + hon + "\n\n" + ren + shu + "\n",
         {"%RL", n + h, "", keys(39, 0) + keys(20, 21)},
         "the marker is a line like any other; comments go, blank lines stay"},
        {"", {}, "an empty file"},
        {"# one\n# two\n", {}, "comments only"},
        {"L\n" + nichi + "\n", {}, "a first line beginning with L"},
        {nichi + "\nLine of ASCII\n" + hon + "\n", {n}, "any line beginning with L ends it"},
        {nichi + "\n\f\n" + hon + "\n", {n}, "a form feed line ends it"},
        {nichi + "\r\n" + hon + "\r\n", {n, h}, "carriage returns are dropped"},
        {nichi + "\n" + hon + "\x1a" + go + "\n" + ren + "\n", {n, h}, "a Ctrl-Z ends the file"},
        {nichi + "\n" + hon, {n, h}, "a last line without a newline keeps its last kanji"},
        {"abc", {"abc"}, "and its last ASCII byte"},
        {repeat("a", 200) + "\n", {repeat("a", 126), repeat("a", 74)},
         "a long line is read in pieces of 126 bytes"},
        {repeat(nichi, 62) + "\n", {repeat(n, 62)}, "62 kanji and the newline fit one read"},
        // The first piece is 63 whole kanji without a newline; it is kept
        // whole, and the newline comes as a piece of its own.
        {repeat(nichi, 63) + "\n", {repeat(n, 63), ""}, "63 kanji"},
        {repeat(nichi, 64) + "\n", {repeat(n, 63), n}, "64 kanji"},
    };
    for (const textrow &r : rows)
        EXPECT_EQ(readfile(r.text), r.want) << r.why;
}

struct sourcerow {
    // Where a lesson named p exists for the row: the current directory, the library directory, the
    // book.
    bool incwd, inlib, inbook;
    lines want;
    const char *why;
};

TEST_F(lessontest, lessonfilecomesbeforethebook)
{
    // Each place holds a different kanji, so the stored keys tell which one was read; the book's
    // lesson also starts with its marker.
    const lines fromcwd = {keys(0, 39)}, fromlib = {keys(39, 0)};
    const lines frombook = {"%RL", keys(1, 2)};
    const std::vector<sourcerow> rows = {
        {true, false, false, fromcwd, "a file in the current directory"},
        {true, true, true, fromcwd, "the current directory first"},
        {false, true, true, fromlib, "then the library directory"},
        {false, false, true, frombook, "then the book"},
    };
    for (const sourcerow &r : rows) {
        // The files of the row before must go first, or they would be found again. Removing a file
        // that is not there is no error.
        fs::remove(dir / "p");
        fs::remove(lib / "p");
        if (r.incwd)
            write(dir / "p", go + "\n");
        if (r.inlib)
            write(lib / "p", ren + "\n");
        // Written in every row, empty when the lesson is not to be in it, so that the book of an
        // earlier row does not linger.
        book(r.inbook ? "Lesson p:RL\n-\n" + kan + "\n" : "");
        readlesson(slots.data(), linetabsize, "p");
        EXPECT_EQ(stored(), r.want) << r.why;
        freelesson(slots.data());
    }
}

// A directory named like the lesson is not a lesson file.
TEST_F(lessontest, directoryisnotalessonfile)
{
    // On Linux, opening a directory for reading with fopen succeeds and only the read fails, so a
    // search that merely tried to open p would stop here with no lines. The search has to go on to
    // the book.
    fs::create_directory(dir / "p");
    book("Lesson p:LR\n-\n" + kan + "\n");
    readlesson(slots.data(), linetabsize, "p");
    EXPECT_EQ(stored(), (lines{"%LR", keys(1, 2)}));
}

TEST_F(lessontest, namesoneandtenfindtheirownheaders)
{
    const std::string ten = "Lesson 10:LL\n-\n" + kan + "\n";
    const std::string one = "Lesson 1:RL\n-\n" + ji + "\n";
    // "1" is the beginning of "10", so a comparison by prefix would take the wrong header whenever
    // lesson 10 stands first. Both orders are tried, and both marker and kanji differ between the
    // two lessons.
    for (const std::string &text : {ten + one, one + ten}) {
        book(text);
        EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "1"), 1);
        EXPECT_EQ(stored(), (lines{"%RL", keys(2, 1)}));
        freelesson(slots.data());
        EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "10"), 1);
        EXPECT_EQ(stored(), (lines{"%LL", keys(1, 2)}));
        freelesson(slots.data());
    }
}

// The first slot gets a percent sign and up to two bytes after the colon, whatever they are:
// "Lesson 3:R" and a newline give "%R" with the newline in it, while a colon at the end of the
// file gives the sign alone. The line after the header is skipped, and the lesson runs to the next
// line beginning with L, a form feed line or the end of the file.
TEST_F(lessontest, readsalessonfromthebook)
{
    const std::string n = keys(12, 3), h = keys(5, 20);
    const std::vector<textrow> rows = {
        {"Lesson 2:LL\n" + go + "\nLesson 3:RL\n================\n# review\n" + nichi +
             "\n" + hon + "\nLesson 4:LR\n" + ren + "\n",
         {"%RL", n, h}, "the lines of lesson 3 alone"},
        {ren + "\nLesson 3:RL\n" + nichi + "\n" + hon + "\n", {"%RL", h},
         "the line after the header is skipped, whatever it holds"},
        {"Lesson 3:\n-\n" + hon + "\n", {"%\n", h}, "nothing after the colon"},
        {"Lesson 3:R\n-\n" + hon + "\n", {"%R\n", h}, "one letter after the colon"},
        {"Lesson 3:LR", {"%LR"}, "the header as the last line, without a newline"},
        {"Lesson 3:", {"%"}, "nothing after the colon at the end of the file"},
        {"Lesson 3:RR\n", {"%RR"}, "the header as the last line"},
        {"Lesson 3:RR\n-\n" + nichi + "\n\f\n" + hon + "\n", {"%RR", n}, "a form feed ends it"},
        {"Lesson 3:RR\n-\n# only\n", {"%RR"}, "comments only"},
        {"Lesson 3:RL\n-\n" + nichi + "\nLesson 3:LL\n-\n" + hon + "\n", {"%RL", n},
         "the first matching header"},
    };
    for (const textrow &r : rows) {
        book(r.text);
        EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "3"), 1) << r.why;
        EXPECT_EQ(stored(), r.want) << r.why;
        freelesson(slots.data());
    }
}

TEST_F(lessontest, bookwithoutthelesson)
{
    // Has to come before the first call of book(), while the library directory is still empty.
    EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "3"), 0) << "no book";
    // An empty book, a longer number that begins with 3, a small l, and a space before the colon:
    // none is the header of lesson 3. The result is 0 and no slot is touched, not even for the
    // marker.
    for (const char *text : {"", "Lesson 30:RL\n-\n", "lesson 3:RL\n-\n", "Lesson 3 :RL\n"}) {
        book(text);
        EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "3"), 0) << text;
        EXPECT_EQ(slots[0], nullptr);
    }
}

// The book's path goes through the file search, which expands "~".
TEST_F(lessontest, bookpathexpandshome)
{
    const char *home = std::getenv("HOME");
    // A copy, because the setenv below may invalidate the string getenv returned. After that, home
    // serves just to tell whether HOME was set.
    std::string oldhome = home != nullptr ? home : "";
    setenv("HOME", dir.c_str(), 1);
    book("Lesson 3:RL\n-\n" + hon + "\n");
    // With HOME set to the test's directory, "~/lib" is the folder book() wrote to. The result is
    // kept so that HOME is restored before anything is checked.
    int found = readbook(slots.data(), linetabsize, "~/lib", "3");
    if (home != nullptr)
        setenv("HOME", oldhome.c_str(), 1);
    else
        unsetenv("HOME");
    EXPECT_EQ(found, 1);
    EXPECT_EQ(stored(), (lines{"%RL", keys(5, 20)}));
}

TEST_F(lessontest, missinglessonendstheprogram)
{
    // A lesson that is in the book is read first, which shows that the book can be found and that
    // the failures below come from the name.
    book("Lesson 1:RL\n-\n" + nichi + "\n");
    readlesson(slots.data(), linetabsize, "1");
    freelesson(slots.data());
    fakeoutput();
    // Longer than the 255 bytes a file name may usually have on Linux; the message must still show
    // it in full.
    const std::string longname = repeat("x", 300);
    for (const std::string &name : {std::string("nothere"), longname}) {
        // fatalstatus runs the call and gives the status of the fatal exit, or -1 if the call
        // returned normally.
        EXPECT_EQ(fatalstatus([&] { readlesson(slots.data(), linetabsize, name.c_str()); }), 1);
        EXPECT_EQ(fakeoutput(), "<17,0><dl><dl><21,0>" + searched1 + libname + searched2 +
                                    notfound1 + name + notfound2);
    }
}

TEST_F(lessontest, untypablelineendstheprogram)
{
    // The third line holds a kanji that is in no cell. The two before it are stored by then, and
    // the fourth is never reached.
    write(dir / "p", nichi + "\n" + hon + "\n" + hyo + "\n" + go + "\n");
    EXPECT_EQ(fatalstatus([&] { readlesson(slots.data(), linetabsize, "p"); }), 1);
    EXPECT_EQ(fakeoutput(), untypablehead + hyo + untypabletail);
    // what was stored is still a lesson, and released in TearDown
    EXPECT_EQ(stored(), (lines{keys(12, 3), keys(5, 20)}));
}

// Counts the entries of /proc/self/fd, so it needs Linux. The descriptor of the directory being
// listed is counted too, in every call alike, so the numbers are good for comparing with each
// other.
static int openfiles()
{
    int n = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator("/proc/self/fd"))
        n++;
    return n;
}

// Where the program goes on after a fatal exit (tests, fuzzing), the
// stream that was being read does not stay open.
TEST_F(lessontest, fatalexitleavesnostreamopen)
{
    // One fatal exit while reading a lesson file and, with the book below, one while reading the
    // book, since both streams have to be closed.
    write(dir / "bad", nichi + "\n" + hyo + "\n");
    write(dir / "good", nichi + "\n");
    book("Lesson b:RL\n-\n" + hyo + "\n");
    // an earlier test may have left one open: this read closes it
    readlesson(slots.data(), linetabsize, "good");
    freelesson(slots.data());
    const int before = openfiles();
    for (const char *name : {"bad", "b"}) {
        EXPECT_EQ(fatalstatus([&] { readlesson(slots.data(), linetabsize, name); }), 1);
        freelesson(slots.data());
    }
    // The stream of the last fatal exit is closed by the next read, so a good lesson is read
    // before counting.
    readlesson(slots.data(), linetabsize, "good");
    EXPECT_EQ(openfiles(), before);
}

TEST_F(lessontest, linetableholds999entries)
{
    const std::string line = nichi + "\n";
    // The table is full after 999 lines. The comment and the line beginning with L need no slot,
    // and the line after them is not read, so this is no overflow.
    write(dir / "full", repeat(line, 999) + "# more\nL\n" + line);
    readlesson(slots.data(), linetabsize, "full");
    EXPECT_EQ(stored().size(), 999u);
    freelesson(slots.data());

    write(dir / "over", repeat(line, 1000));
    EXPECT_EQ(fatalstatus([&] { readlesson(slots.data(), linetabsize, "over"); }), 1);
    EXPECT_EQ(fakeoutput(), toomany);
    // The lines that fitted stay stored, and the slot behind them stays null.
    EXPECT_EQ(stored().size(), 999u);
    freelesson(slots.data());

    // the marker takes a slot too
    book("Lesson b:RL\n-\n" + repeat(line, 998));
    readlesson(slots.data(), linetabsize, "b");
    EXPECT_EQ(stored().size(), 999u);
    freelesson(slots.data());
    book("Lesson b:RL\n-\n" + repeat(line, 999));
    EXPECT_EQ(fatalstatus([&] { readlesson(slots.data(), linetabsize, "b"); }), 1);
    EXPECT_EQ(fakeoutput(), toomany);
    EXPECT_EQ(stored().size(), 999u);
}

// A lesson pooled behind others gets only the room that is left.
TEST_F(lessontest, pooledlessonmustfit)
{
    const std::string line = nichi + "\n";
    write(dir / "nine", repeat(line, 9));
    write(dir / "ten", repeat(line, 10));
    // Slots 990 to 999 are ten, one of which must remain null as the end: nine lines fit, ten do
    // not.
    char **at = slots.data() + 990;
    readlesson(at, 10, "nine");
    EXPECT_EQ(stored(990).size(), 9u);
    freelesson(at);
    EXPECT_EQ(fatalstatus([&] { readlesson(at, 10, "ten"); }), 1);
    EXPECT_EQ(fakeoutput(), toomany);
    // The line that did not fit must not have been put into the last slot, or the table would have
    // no end.
    EXPECT_EQ(slots[999], nullptr);
    freelesson(at);
    book("Lesson b:RL\n-\n");
    // With room for one slot, which the ending null needs, even the marker of a lesson without
    // lines is too much.
    EXPECT_EQ(fatalstatus([&] { readlesson(slots.data() + 999, 1, "b"); }), 1);
    EXPECT_EQ(fakeoutput(), toomany);
}

TEST_F(lessontest, freelessonreleaseseveryline)
{
    book("Lesson 3:RL\n-\n" + nichi + "\n\n" + hon + "\n");
    readlesson(slots.data(), linetabsize, "3");
    // The marker, two lines of kanji and the blank line between them.
    ASSERT_EQ(stored().size(), 4u);
    freelesson(slots.data());
    // Five slots: the four that were used and the null behind them.
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(slots[i], nullptr);
}

// The fixture's kanji and a few more, in UTF-8.
const std::string u8nichi = "\xe6\x97\xa5";    // 日
const std::string u8hon = "\xe6\x9c\xac";      // 本
const std::string u8hyo = "\xe8\xa1\xa8";      // 表: in no cell
// The wave dash and the full-width tilde below are two code points for one Shift_JIS character,
// 0x81 0x60; which of them a text holds depends on the program that wrote it.
const std::string u8wave = "\xe3\x80\x9c";     // 〜 U+301C
const std::string u8tilde = "\xef\xbd\x9e";    // ～ U+FF5E
const std::string u8minus = "\xef\xbc\x8d";    // － U+FF0D
const std::string u8kana = "\xef\xbd\xb1";     // ｱ U+FF71, a half-width kana
const std::string u8eacute = "\xc3\xa9";       // é: no character of either table
const std::string u8smile = "\xf0\x9f\x98\x80";  // U+1F600
const std::string bom = "\xef\xbb\xbf";

// Lessons written in UTF-8: read again converted into the table's
// encoding when, read as they are, they hold a character that the table
// cannot type. A lesson in the table's encoding never gets here.
class utf8test : public lessontest {
protected:
    void SetUp() override
    {
        // Goes first because it fills the table; the two cells below are then put over the
        // filling.
        lessontest::SetUp();
        putcell(10, 10, "\x81\x60");   // ～ in Shift_JIS
        putcell(11, 11, "\x81\x7c");   // －
        // An index made before the cells changed would not know the new characters.
        dropstrokeindex();
    }
    // The lesson read from a file of this text, and what was written.
    lines read(const std::string &text, std::string &shown, int &status)
    {
        write(dir / "u", text);
        // Gives -1 when the lesson was read to its end and 1 after a fatal exit; the lines stored
        // up to then are returned in either case.
        status = fatalstatus([&] { readlesson(slots.data(), linetabsize, "u"); });
        shown = fakeoutput();
        lines r = stored();
        freelesson(slots.data());
        return r;
    }
    // For texts that must be readable: a fatal exit fails the test and shows the message.
    lines read(const std::string &text)
    {
        std::string shown;
        int status;
        lines r = read(text, shown, status);
        EXPECT_EQ(status, -1) << shown;
        return r;
    }
};

struct utf8row {
    std::string text;
    lines want;
    const char *why;
};

TEST_F(utf8test, utf8lessonsreadasthetablesencoding)
{
    const std::string n = keys(12, 3), h = keys(5, 20), t = keys(10, 10), m = keys(11, 11);
    const std::vector<utf8row> rows = {
        {"%RL\n# " + u8hyo + "\n" + u8nichi + u8hon + "\n\n" + u8nichi + "\n", {"%RL", n + h, "", n},
         "a lesson file in UTF-8: comments go, blank lines stay"},
        {bom + u8nichi + "\n", {n}, "a byte-order mark is dropped"},
        {bom + "# " + u8hon + "\n" + u8nichi + "\n", {n}, "also before a comment"},
        {u8wave + u8tilde + u8minus + "\n", {t + t + m}, "the wave dash and the full-width tilde are one"},
        {u8nichi + "\r\n" + u8hon + "\r\n", {n, h}, "carriage returns are dropped"},
        {u8nichi + "\n" + u8hon, {n, h}, "a last line without a newline"},
        // The limits are those of the table's encoding: 62 kanji fit a
        // read, as in a Shift_JIS file, though they take 186 bytes here.
        {repeat(u8nichi, 62) + "\n", {repeat(n, 62)}, "62 kanji, one line"},
        {repeat(u8nichi, 63) + "\n", {repeat(n, 63), ""}, "63 kanji, as in Shift_JIS"},
        {repeat(u8nichi, 64) + "\n" + u8hon + "\n", {repeat(n, 63), n, h}, "64 kanji, as in Shift_JIS"},
        {"ab" + u8nichi + "\n", {"ab" + n}, "ASCII before a kanji"},
    };
    // Limits count converted bytes: 63 kanji are 189 bytes in UTF-8 but 126 in Shift_JIS, and so
    // split from their newline just as there.
    for (const utf8row &r : rows)
        EXPECT_EQ(read(r.text), r.want) << r.why;
    // The same lessons in Shift_JIS read as they always did.
    EXPECT_EQ(read(nichi + hon + "\n" + "\x81\x60\n"), (lines{n + h, t}));
}

struct untypedrow {
    std::string text;
    std::string shown;   // between the quotes of the message
    lines stored;        // what the converted reading had stored by then
    const char *why;
};

// The message names the first character that cannot be typed, as Shift_JIS bytes where it has a
// two-byte form and as U+ with the code point otherwise. A file with a single line that is not
// UTF-8 is not converted at all: its first kanji, E6 97 A5, is then read as the pair E6 97, which
// is in no cell, and nothing is stored.
TEST_F(utf8test, untypablecharactersarenamedastheyareseen)
{
    const std::string n = keys(12, 3);
    const std::vector<untypedrow> rows = {
        {u8nichi + "\n" + u8hyo + "\n", hyo, {n}, "a kanji of no cell, in Shift_JIS as the terminal shows it"},
        {u8nichi + u8eacute + "\n", "U+00E9", {}, "a character Shift_JIS lacks, by its code point"},
        {u8smile + "\n", "U+1F600", {}, "one beyond the BMP"},
        {"a" + u8kana + u8nichi + "\n", "U+FF71", {}, "a half-width kana, which no cell holds"},
        {u8nichi + u8hyo + u8eacute + "\n", hyo, {}, "the first of two"},
        {u8eacute + u8hyo + "\n", "U+00E9", {}, "the first of two, the other way"},
        {"x" + bom + u8nichi + "\n", "U+FEFF", {}, "a byte-order mark that is not the first"},
        // Not UTF-8 at all: the character as it stands, as always.
        {nichi + "\n" + hyo + "\n", hyo, {n}, "Shift_JIS"},
        {u8nichi + "\n" + hyo + "\n", std::string("\xe6\x97"), {}, "UTF-8 but one line Shift_JIS"},
    };
    for (const untypedrow &r : rows) {
        std::string shown;
        int status;
        lines stored = read(r.text, shown, status);
        EXPECT_EQ(status, 1) << r.why;
        EXPECT_EQ(shown, untypablehead + r.shown + untypabletail) << r.why;
        EXPECT_EQ(stored, r.stored) << r.why;
    }
}

TEST_F(utf8test, utf8bookreadsasthetablesencoding)
{
    // The untypable kanji stands in a comment, in the skipped line after a header and in the text
    // of lesson 2. The first two do no harm to lesson 1; the third ends the reading of lesson 2.
    book("# " + u8hyo + "\nLesson 1:RL\n" + u8hyo + "\n" + u8nichi + u8hon +
                                        "\nLesson 2:LR\n-\n" + u8hyo + "\n");
    // The output is read, and thereby emptied, only if the check fails.
    EXPECT_EQ(readbook(slots.data(), linetabsize, libdir, "1"), 1) << fakeoutput();
    EXPECT_EQ(stored(), (lines{"%RL", keys(12, 3) + keys(5, 20)}));
    freelesson(slots.data());
    EXPECT_EQ(fatalstatus([&] { readbook(slots.data(), linetabsize, libdir, "2"); }), 1);
    EXPECT_EQ(fakeoutput(), untypablehead + hyo + untypabletail);
}

// An EUC-JP table takes the full-width tilde and minus through EUC-JP-MS,
// where plain EUC-JP has three bytes and nothing.
TEST_F(utf8test, eucjptablesreadthroughtheirmsform)
{
    // From here on the cells are taken as EUC-JP, so those this lesson needs are written again in
    // that encoding.
    tableeuc = true;
    putcell(12, 3, "\xc6\xfc");    // 日
    putcell(10, 10, "\xa1\xc1");   // ～
    putcell(11, 11, "\xa1\xdd");   // －
    dropstrokeindex();
    // Both the wave dash and the tilde must arrive at the one cell A1 C1, hence the same keys
    // twice.
    EXPECT_EQ(read(u8nichi + u8wave + u8tilde + u8minus + "\n"),
              (lines{keys(12, 3) + keys(10, 10) + keys(10, 10) + keys(11, 11)}));
    std::string shown;
    int status;
    read(u8hyo + "\n", shown, status);
    EXPECT_EQ(shown, untypablehead + hyo + untypabletail) << "shown in Shift_JIS";
    read(u8kana + "\n", shown, status);
    EXPECT_EQ(shown, untypablehead + "U+FF71" + untypabletail) << "a half-width kana is two bytes in EUC-JP, but no cell";
    read("\xc2\xa6\n", shown, status);
    EXPECT_EQ(shown, untypablehead + "U+00A6" + untypabletail) << "a three-byte character of EUC-JP-MS";
}


} // namespace
