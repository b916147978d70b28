// The file search (home expansion, the plain name, then the library
// directory; directories are no files) and text-mode reading in the
// pieces that line-based readers rely on.
#include "base/base.h"
#include "table/tablefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// What the stream findfile gave holds, or "none".
std::string found(const std::string &name)
{
    FILE *fp = findfile(name.c_str(), "r");
    if (fp == nullptr)
        return "none";
    std::string s;
    for (int c; (c = std::fgetc(fp)) != EOF;)
        s += static_cast<char>(c);
    std::fclose(fp);
    return s;
}

using findfiletest = withlibrary;

TEST_F(findfiletest, plainnamefirstthenlibrary)
{
    writefile("lib/l1", "library");
    EXPECT_EQ(found("l1"), "library");
    writefile("l1", "here");
    EXPECT_EQ(found("l1"), "here");
    EXPECT_EQ(found("l2"), "none");
    // A name with a directory in it is tried under the library as well.
    writefile("lib/sub/l3", "deep");
    EXPECT_EQ(found("sub/l3"), "deep");
}

// A directory opens for reading on this system, but reading it fails; it
// must count as not found so that the search goes on.
TEST_F(findfiletest, directoriesarenotfiles)
{
    std::filesystem::create_directory("l1");
    EXPECT_EQ(found("l1"), "none");
    writefile("lib/l1", "library");
    EXPECT_EQ(found("l1"), "library");
    std::filesystem::create_directory("lib/l2");
    EXPECT_EQ(found("l2"), "none");
}

struct homecase {
    const char *what;
    const char *home; // nullptr: HOME unset
    const char *name;
    const char *file; // where the file lies, relative to the scratch dir
};

const homecase homecases[] = {
    {"a leading tilde is HOME", "h", "~/l1", "h/l1"},
    {"every tilde is HOME, not only a leading one", "h", "~/a~b", "h/ahb"},
    {"a name without a tilde is kept", "h", "l1", "l1"},
    {"without HOME a tilde is the current directory", nullptr, "~/l1", "l1"},
    {"without HOME a tilde is a dot", nullptr, "x~y", "x.y"},
    {"the expanded name is tried under the library", nullptr, "~/l4", "lib/l4"},
    {"an empty HOME removes the tilde", "", "~l5", "l5"},
};

TEST_F(findfiletest, tildeexpansion)
{
    for (const homecase &c : homecases) {
        SCOPED_TRACE(c.what);
        envvar home("HOME", c.home);
        writefile(c.file, c.what);
        EXPECT_EQ(found(c.name), c.what);
        std::filesystem::remove(c.file);
    }
}

// An absolute HOME works the same; names longer than any fixed buffer
// are looked up whole and simply not found.
TEST_F(findfiletest, absolutehomeandlongnames)
{
    envvar home("HOME", dir.path.c_str());
    writefile("l1", "home");
    EXPECT_EQ(found("~/l1"), "home");
    EXPECT_EQ(found(std::string(3000, 'n')), "none");
    EXPECT_EQ(found(std::string(600, '~')), "none");
}

// readtext against the pieces fgets would cut from the same bytes in a
// file without carriage returns or Ctrl-Z.
std::vector<std::string> pieces(const std::string &bytes, int size)
{
    writefile("t", bytes);
    FILE *fp = std::fopen("t", "r");
    static textfile tf;
    textopen(tf, fp);
    std::vector<std::string> out;
    std::vector<char> buf(static_cast<std::size_t>(size));
    while (readtext(tf, buf.data(), size))
        out.emplace_back(buf.data());
    // The end stays the end.
    if (readtext(tf, buf.data(), size) || buf[0] != '\0')
        out.emplace_back("<read past end>");
    std::fclose(fp);
    return out;
}

struct textcase {
    const char *what;
    std::string bytes;
    int size;
    std::vector<std::string> want;
};

std::vector<textcase> textcases()
{
    std::string big(70000, 'a');
    // A CR LF pair split by a block's end (64 KiB, a whole number of blocks).
    std::string split = std::string(65535, 'b') + "\r\nc\n";
    return {
        {"lines up to and including the newline", "ab\ncd\n", 100, {"ab\n", "cd\n"}},
        {"a last line without newline", "ab\ncd", 100, {"ab\n", "cd"}},
        {"at most size - 1 bytes a piece", "abcdefg\n", 4, {"abc", "def", "g\n"}},
        {"a newline alone after a full piece", "abc\n", 4, {"abc", "\n"}},
        {"carriage returns are dropped", "a\r\nb\rc\r\n", 100, {"a\n", "bc\n"}},
        {"a Ctrl-Z ends the file", "a\nb\x1a" "c\nd\n", 100, {"a\n", "b"}},
        {"a Ctrl-Z at a line start", "a\n\x1a\n", 100, {"a\n"}},
        {"an empty file", "", 100, {}},
        {"a line longer than a block", big + "\n", 65536,
         {std::string(65535, 'a'), std::string(70000 - 65535, 'a') + "\n"}},
        {"CR LF across the block's end", split, 100000, {std::string(65535, 'b') + "\n", "c\n"}},
    };
}

TEST_F(findfiletest, readtextcutspieceslikefgets)
{
    for (const textcase &c : textcases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pieces(c.bytes, c.size), c.want);
    }
}

TEST(getmem, givesablockevenforzero)
{
    void *p = getmem(0);
    EXPECT_NE(p, nullptr);
    std::free(p);
}

} // namespace
