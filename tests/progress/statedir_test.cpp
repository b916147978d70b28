// The state folder: where the learner's files live, and how it is made.
#include "support/scratch.h"
#include "progress/progress.h"
#include "support/text.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One environment and the paths expected from it. A null input is a variable left unset, or no log
// named; an empty string is a variable set to nothing, which the rows keep apart from unset.
struct staterow {
    const char *xdg, *home, *varkulog, *named;
    const char *dir, *log;
};

// The log named, else VARKULOG, else the state folder's; a relative
// XDG_STATE_HOME is no setting.
const staterow staterows[] = {
    {nullptr, "/h", nullptr, nullptr, "/h/.local/state/varku", "/h/.local/state/varku/log"},
    {"/x", "/h", nullptr, nullptr, "/x/varku", "/x/varku/log"},
    {"rel", "/h", nullptr, nullptr, "/h/.local/state/varku", "/h/.local/state/varku/log"},
    {nullptr, "/h", "/v.log", nullptr, "/h/.local/state/varku", "/v.log"},
    {nullptr, "/h", "", nullptr, "/h/.local/state/varku", "/h/.local/state/varku/log"},
    {nullptr, "/h", "/v.log", "n.log", "/h/.local/state/varku", "n.log"},
    {nullptr, nullptr, nullptr, nullptr, "", ""},
    {"/x", nullptr, nullptr, nullptr, "/x/varku", "/x/varku/log"},
    {nullptr, "rel", nullptr, nullptr, "", ""},
};

// Removes the variable on null, so no row inherits a value from the row before it.
void setorunset(const char *name, const char *value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(statedir, wherethelearnersfileslive)
{
    // Copied into a string before the rows change HOME, because a pointer from getenv may not
    // outlive a later setenv.
    std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const staterow &r : staterows) {
        setorunset("XDG_STATE_HOME", r.xdg);
        setorunset("HOME", r.home);
        setorunset("VARKULOG", r.varkulog);
        // The dashes stand in for null, which must not be streamed as a C string.
        EXPECT_EQ(statedir(), r.dir) << (r.xdg ? r.xdg : "-") << " " << (r.home ? r.home : "-");
        EXPECT_EQ(logpath(r.named), r.log) << (r.varkulog ? r.varkulog : "-");
    }
    unsetenv("XDG_STATE_HOME");
    unsetenv("VARKULOG");
    setenv("HOME", home.c_str(), 1);
}

TEST(statedir, ismadeprivatewiththefoldersaboveit)
{
    scratch made("varkustate");
    std::string tmpl = made.str();
    std::string dir = tmpl + "/a/b/varku";
    ASSERT_TRUE(makestatedir(dir));
    ASSERT_TRUE(makestatedir(dir)) << "a second time finds it made";
    struct stat st;
    for (const std::string &d : {dir, std::string(tmpl) + "/a"}) {
        ASSERT_EQ(stat(d.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    writefile(std::string(tmpl) + "/file", "x");
    EXPECT_FALSE(makestatedir(std::string(tmpl) + "/file"));
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_FALSE(makestatedir(""));
}

// A folder that another user owns, or that others can write in, is
// refused, and so is a link to it that another user made: whoever can
// write there can plant a log that links to any of the learner's files.
TEST(statedir, afoldernotthelearnersownisrefused)
{
    scratch made("varkustate");
    const std::string d = made.str() + "/varku", prefix = "refusing the state folder " + d;
    const uid_t other = geteuid() + 4242;
    struct row {
        const char *what;
        mode_t mode;               // 0: not made
        bool others;               // owned by another user
        bool file;                 // a file, not a folder
        const char *says;          // after the prefix; null: trusted
    };
    const row rows[] = {
        {"not made yet", 0, false, false, nullptr},
        {"private", 0700, false, false, nullptr},
        {"readable by all", 0755, false, false, nullptr},
        {"open to all", 0777, false, false, ": others can write in it (mode 0777); chmod go-w it if it is yours"},
        {"open to the group", 0770, false, false, ": others can write in it (mode 0770); chmod go-w it if it is yours"},
        {"shared and sticky", 01777, false, false, ": others can write in it (mode 1777); chmod go-w it if it is yours"},
        {"another user's", 0700, true, false, nullptr},
        {"a file", 0600, false, true, ": it is not a folder"},
    };
    for (const row &r : rows) {
        std::filesystem::remove_all(d);
        if (r.file) {
            writefile(d, "x");
        } else if (r.mode != 0) {
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        }
        if (r.mode != 0) {
            ASSERT_EQ(chmod(d.c_str(), r.mode), 0);
        }
        std::string says = r.says != nullptr ? prefix + r.says : "";
        if (r.others) {
            if (chown(d.c_str(), other, static_cast<gid_t>(-1)) != 0)
                continue;          // only root can give a folder away
            says = prefix + ": it belongs to another user (uid " + std::to_string(other) + ")";
        }
        EXPECT_EQ(distrust(d), says) << r.what;
        EXPECT_EQ(makestatedir(d), says.empty() && !r.file) << r.what;
        if (!says.empty() && !r.file) {
            EXPECT_EQ(errno, EPERM) << r.what;
        }
    }
    // A link to a private folder of the learner's is the learner's choice,
    // unless another user made the link.
    std::filesystem::remove_all(d);
    const std::string real = made.str() + "/real";
    ASSERT_EQ(mkdir(real.c_str(), 0700), 0);
    ASSERT_EQ(symlink(real.c_str(), d.c_str()), 0);
    EXPECT_EQ(distrust(d), "");
    if (lchown(d.c_str(), other, static_cast<gid_t>(-1)) == 0) {
        EXPECT_EQ(distrust(d), prefix + ": it is a symbolic link that another user (uid " + std::to_string(other) +
                                   ") made");
    }
}

}  // namespace
