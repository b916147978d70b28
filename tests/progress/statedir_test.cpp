// The state folder: where the learner's files live, and how it is made.
#include "support/scratch.h"
#include "progress/progress.h"
#include "support/text.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace {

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
};

void setorunset(const char *name, const char *value)
{
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

TEST(statedir, wherethelearnersfileslive)
{
    std::string home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    for (const staterow &r : staterows) {
        setorunset("XDG_STATE_HOME", r.xdg);
        setorunset("HOME", r.home);
        setorunset("VARKULOG", r.varkulog);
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

}  // namespace
