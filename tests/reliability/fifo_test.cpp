// A FIFO where a file is looked for. Nobody writing it must not hold the
// program at the open for ever, with the keyboard raw and no key that
// ends it: it reads as an empty file. One that is written to still
// gives what it is sent. Each case runs in a child process, so that a
// hang fails the test instead of stopping the suite.
#include "base/base.h"
#include "lesson/lesson.h"
#include "lesson/strokefixture.h"
#include "support/fakeconsole.h"
#include "table/table.h"
#include "table/tablefile.h"
#include "term/term.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The child's exit status, or -1 when it was still running after the
// given time and was killed.
int inchild(const std::function<int()> &f, int seconds)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(f());
    for (int i = 0; i < seconds * 100; i++) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

class fifotest : public withlibrary {
protected:
    void SetUp() override
    {
        withlibrary::SetUp();
        tokenterm();
        fakeoutput();
    }
};

// Exit statuses of the children: what they found.
constexpr int emptytable = 10, emptylesson = 11, twolinelesson = 12, other = 13;

TEST_F(fifotest, nowriterreadsasempty)
{
    ASSERT_EQ(mkfifo("zekin.tbl", 0600), 0);
    ASSERT_EQ(mkfifo("lesson", 0600), 0);
    EXPECT_EQ(inchild([] {
                  initkeypos();
                  bool failed = fatalstatus([] { loadtable(); }) == 1;
                  bool atline2 = fakeoutput().find("\"zekin.tbl\", 2") == 0;
                  return failed && atline2 ? emptytable : other;
              }, 10),
              emptytable);
    EXPECT_EQ(inchild([] {
                  std::vector<char *> slots(linetabsize, nullptr);
                  readlesson(slots.data(), linetabsize, "lesson");
                  return slots[0] == nullptr ? emptylesson : other;
              }, 10),
              emptylesson);
}

// Whether process pid has the file path open for reading only: the
// writer's descriptor that a child inherits is open for both.
bool readsfrom(pid_t pid, const std::string &path)
{
    std::error_code ec;
    std::string proc = "/proc/" + std::to_string(pid);
    for (const auto &fd : std::filesystem::directory_iterator(proc + "/fd", ec)) {
        std::filesystem::path target = std::filesystem::read_symlink(fd.path(), ec);
        if (ec || target != path)
            continue;
        std::ifstream info(proc + "/fdinfo/" + fd.path().filename().string());
        std::string key, flags;
        while (info >> key >> flags)
            if (key == "flags:" && (std::stoi(flags, nullptr, 8) & O_ACCMODE) == O_RDONLY)
                return true;
    }
    return false;
}

// The text is in the FIFO before the reader comes, and its writer goes
// only once the reader has it open, so the reader reads the text and then
// the end.
TEST_F(fifotest, writtenfifoisread)
{
    ASSERT_EQ(mkfifo("lesson", 0600), 0);
    std::string path = std::filesystem::absolute("lesson").string();
    int w = open("lesson", O_RDWR);
    ASSERT_GE(w, 0);
    std::string text = nichi + "\n" + hon + "\n";
    ASSERT_EQ(write(w, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    pid_t pid = fork();
    if (pid == 0) {
        close(w);
        fillstroketable();
        std::vector<char *> slots(linetabsize, nullptr);
        readlesson(slots.data(), linetabsize, "lesson");
        _exit(slots[0] != nullptr && slots[1] != nullptr && slots[2] == nullptr ? twolinelesson : other);
    }
    for (int i = 0; i < 1000 && !readsfrom(pid, path); i++)
        usleep(10000);
    close(w);
    int status = -1;
    for (int i = 0; i < 1000 && waitpid(pid, &status, WNOHANG) != pid; i++)
        usleep(10000);
    if (!WIFEXITED(status)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), twolinelesson);
}

} // namespace
