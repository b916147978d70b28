// The alignment and the marked answer on arbitrary model and answer
// strings of the lengths the drill can hand it.
#include "common.h"
#include "base/base.h"
#include "drill/drill.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] { filltable(); return true; }();
    (void)ready;
    if (size == 0)
        return 0;
    std::size_t split = data[0] % 127;
    data++;
    size--;
    if (split > size)
        split = size;
    std::string model(reinterpret_cast<const char *>(data), split);
    std::string answer(reinterpret_cast<const char *>(data + split), size - split);
    if (answer.size() > 126)
        answer.resize(126);
    passerrors = 0;
    guarded([&] {
        align(model.c_str(), answer.c_str());
        showresult(answer.c_str(), wholekanji);
    });
    return 0;
}
