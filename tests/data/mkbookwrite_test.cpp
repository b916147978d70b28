// How varku-mkbook puts its book down: an old book survives every failed
// write, a book file is replaced whole with its mode and its links kept,
// a FIFO or a device is written to directly, and a name taken while the
// book was made is still not overwritten. And which cells of a table it
// leaves out of the lessons.
#include "data/datafixture.h"
#include "data/mkbookrun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

using mkbookwrite = tablestate;

static mode_t modeof(const char *name)
{
    struct stat st{};
    stat(name, &st);
    return st.st_mode & 07777;
}

TEST_F(mkbookwrite, afailedwritekeepstheoldbook)
{
    writefile("zekin.tbl", tabletext());
    std::string book = mkbook("").out;
    ASSERT_GT(book.size(), 8192u) << "the book must outgrow the limit";
    writefile("book", "mine\n");
    std::set<std::string> before = names();

    runresult r = mkbook("-f -o book", "", 4096);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write book"), std::string::npos) << r.err;
    EXPECT_TRUE(slurp("book") == "mine\n") << "the old book, untouched";
    EXPECT_EQ(names(), before) << "no temporary file is left";

    r = mkbook("-o new", "", 4096);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(fs::exists("new")) << "no torn or empty book under the new name";
    EXPECT_EQ(names(), before);
    EXPECT_EQ(mkbook("-o new").status, 0) << "the name is free for the next try";
    EXPECT_TRUE(slurp("new") == book);
}

TEST_F(mkbookwrite, replacingkeepsthemodeandthelink)
{
    writefile("zekin.tbl", tabletext());
    std::string book = mkbook("").out;
    fs::create_directory("sub");
    writefile("sub/real", "mine\n");
    chmod("sub/real", 0640);
    fs::create_symlink("real", "sub/link");       // relative to the link's directory
    fs::create_symlink("sub/link", "book");       // a chain of two

    runresult r = mkbook("-f -o book");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink("book"));
    EXPECT_TRUE(fs::is_symlink("sub/link"));
    EXPECT_TRUE(slurp("sub/real") == book);
    EXPECT_EQ(modeof("sub/real"), 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator("sub"), fs::directory_iterator()), 2)
        << "the temporary file went beside the target, and away";

    r = mkbook("-o book");
    EXPECT_EQ(r.status, 1) << "a link to a book is a book";
    EXPECT_NE(r.err.find("book exists"), std::string::npos) << r.err;
}

// Opens a FIFO's other end for writing once the program has opened it
// for reading, giving up after a minute (a sanitizer build is slow) so
// that a program that never does cannot hang the test. -1 then.
static int openwriter(const char *name)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        int fd = open(name, O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

// Reads a FIFO until the program has written it and closed it. The
// reading end is open from the start, so the program's open never waits
// for it; a program that never writes is given up on after a minute.
static std::string readwriter(const char *name)
{
    std::string got;
    int fd = open(name, O_RDONLY | O_NONBLOCK);
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (auto now = std::chrono::steady_clock::now(); fd >= 0 && now < end; now = std::chrono::steady_clock::now()) {
        // Until a writer comes, poll reports nothing on Linux, and after
        // the writer has gone, POLLHUP with the end of the data.
        pollfd p{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        if (poll(&p, 1, static_cast<int>(left)) <= 0)
            continue;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0)
            got.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    if (fd >= 0)
        close(fd);
    return got;
}

// The word list is a FIFO, so the program waits for it after its first
// look at the name; meanwhile the name is taken.
TEST_F(mkbookwrite, anametakenmeanwhileisnotoverwritten)
{
    writefile("zekin.tbl", tabletext());
    ASSERT_EQ(mkfifo("words", 0600), 0);
    std::thread feeder([] {
        int fd = openwriter("words");
        writefile("book", "mine\n");
        if (fd >= 0)
            close(fd);
    });
    runresult r = mkbook("-w words -o book");
    feeder.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("book exists"), std::string::npos) << r.err;
    EXPECT_TRUE(slurp("book") == "mine\n");
    EXPECT_EQ(names(), (std::set<std::string>{"book", "lib", "words", "zekin.tbl"}));
}

TEST_F(mkbookwrite, aniforadeviceiswrittendirectly)
{
    writefile("zekin.tbl", tabletext());
    std::string book = mkbook("").out;
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    std::string got;
    std::thread reader([&] { got = readwriter("pipe"); });
    runresult r = mkbook("-o pipe");
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(got == book) << got.size() << " bytes of " << book.size();
    EXPECT_EQ(names(), (std::set<std::string>{"lib", "pipe", "zekin.tbl"}));

    struct row {
        const char *args;
        const char *says;
    };
    const row rows[] = {
        {"-o /dev/full", "cannot write /dev/full"},
        {"-f -o /dev/full", "cannot write /dev/full"},
        {">/dev/full", "cannot write standard output"},
    };
    for (const row &w : rows) {
        r = mkbook(w.args);
        EXPECT_EQ(r.status, 1) << w.args;
        EXPECT_NE(r.err.find(w.says), std::string::npos) << w.args << ": " << r.err;
    }
}

// A table whose cell 11 (the first) leads with 0x80, whose cell 64 holds
// the character of the earlier cell 38, and whose last line is one byte
// short, so that cell // ends in a NUL.
static std::string oddtable()
{
    std::string text = tabletext();
    auto at = [&](int j, int k) { return text.find('\n') + 1 + static_cast<std::size_t>(k) * 81 + 2 * j; };
    text[at(0, 0)] = '\x80';
    text.replace(at(5, 3), 2, sjiscell(2, 7));
    text.erase(text.size() - 2);               // the last cell's second byte and the newline
    return text;
}

// The characters of the lesson titles ("-- LR digit/digit, four fingers:
// ..."), each with its title's hand order.
static std::vector<std::pair<std::string, std::string>> taught(const std::string &book)
{
    std::vector<std::pair<std::string, std::string>> chars;
    std::istringstream in(book);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t colon = line.find(": ");
        if (line.rfind("-- ", 0) != 0 || line.rfind("-- Review", 0) == 0 || colon == std::string::npos)
            continue;
        for (std::size_t i = colon + 2; i + 1 < line.size(); i += 2)
            chars.emplace_back(line.substr(i, 2), line.substr(3, 2));
    }
    return chars;
}

TEST_F(mkbookwrite, cellsvarkucannotgivebackareleftoutandnamed)
{
    writefile("t.tbl", oddtable());
    runresult r = mkbook("t.tbl");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "varku-mkbook: left out the cell 11 (bytes 80 40): its first byte is no first byte to varku\n"
              "varku-mkbook: left out the cell 64 (bytes 83 47): its character is typed as the earlier cell 38\n"
              "varku-mkbook: left out the cell // (bytes A8 00): its second byte is NUL\n");
    EXPECT_EQ(r.out.find('\x80'), std::string::npos) << "no line holds the 0x80 cell";
    int seen = 0;
    for (const auto &[c, hands] : taught(r.out))
        if (c == sjiscell(2, 7)) {
            seen++;
            EXPECT_EQ(hands, "LR") << "taught where varku types it, at 38";
        }
    EXPECT_EQ(seen, 1);
    writefile("t.tbl", tabletext());
    EXPECT_EQ(mkbook("t.tbl").err, "") << "the plain table loses no cell";
}
