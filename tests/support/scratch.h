// A fresh directory under the system's temporary directory for one test,
// one suite or one program, removed with all it holds when it goes. A test
// that cannot have one fails rather than writing elsewhere.
#pragma once

#include "support/text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

struct scratch {
    std::filesystem::path path;

    // what names the directory, so that one left behind by a killed run
    // says whose it was.
    explicit scratch(const std::string &what = "varku")
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (what + "-XXXXXX")).string();
        if (mkdtemp(tmpl.data()) == nullptr) {
            ADD_FAILURE() << "cannot make a scratch directory " << tmpl << ": " << std::strerror(errno);
            return;
        }
        path = tmpl;
    }
    ~scratch()
    {
        if (path.empty())
            return;
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    scratch(const scratch &) = delete;
    scratch &operator=(const scratch &) = delete;

    std::string str() const { return path.string(); }
    // The name of a file in it.
    std::string operator/(const std::string &name) const { return (path / name).string(); }
    void write(const std::string &name, const std::string &bytes) const { writefile(path / name, bytes); }
};
