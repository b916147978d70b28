// The command-line reader on arbitrary argument vectors: the input split
// at NUL bytes is argv[1] on.
#include "common.h"
#include "drill/drill.h"
#include "driver/driver.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] { filltable(); return true; }();
    (void)ready;
    std::vector<std::string> words(1, "varku");
    std::string word;
    for (std::size_t i = 0; i < size; i++) {
        if (data[i] == 0) {
            words.push_back(word);
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    // Pushed even when empty, so empty input still gives one argument, the empty string.
    words.push_back(word);
    // Pointers are taken only once words is complete, since a later push_back could move the
    // strings.
    std::vector<char *> argv;
    for (std::string &w : words)
        argv.push_back(w.data());
    // The count passed below leaves out this closing null, as argc does.
    argv.push_back(nullptr);
    // Globals outlive a call, so each input must start from the same settings.
    blankecho = 0;
    endkey = noendkey;
    shuffleflag = 0;
    lessonlist.fill(lessonspec{nullptr, 0});
    fakekeys("");
    guarded([&] { readargs(static_cast<int>(argv.size() - 1), argv.data()); });
    return 0;
}
