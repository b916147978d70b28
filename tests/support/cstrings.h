// A null-ended array of C strings built from readable strings, the form
// in which the program takes both its command line (argv) and a lesson
// (the slots of the line table, ended by a null slot). The strings are
// owned here, so the array stays valid for the object's life.
#pragma once

#include <string>
#include <vector>

struct cstrings {
    std::vector<std::string> words;
    std::vector<char *> ptrs;
    explicit cstrings(std::vector<std::string> w) : words(std::move(w))
    {
        for (std::string &s : words)
            ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    // The pointers point into words: a copy would point into the original.
    cstrings(const cstrings &) = delete;
    cstrings &operator=(const cstrings &) = delete;
    char **get() { return ptrs.data(); }
    int count() const { return static_cast<int>(words.size()); }
};
