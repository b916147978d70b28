// A whole pass over a small lesson, driven by arbitrary key bytes. The
// first byte picks the options -s and -c and the clock's step; with its
// bit 4 set, the next byte gives the length of one more model line taken
// from the input, bytes that need not be keys, of odd length or cut by a
// NUL, as a lesson file can hold after conversion.
#include "common.h"
#include "drill/drill.h"
#include "driver/driver.h"
#include "table/table.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] { filltable(); return true; }();
    (void)ready;
    if (size == 0)
        return 0;
    std::uint8_t flags = data[0];
    endkey = flags & 1 ? static_cast<unsigned char>(0x20) : noendkey;
    blankecho = flags & 2 ? 1 : 0;
    data++;
    size--;
    std::string model;
    if (flags & 0x10 && size > 0) {
        std::size_t n = data[0] % answersize;
        data++;
        size--;
        if (n > size)
            n = size;
        model.assign(reinterpret_cast<const char *>(data), n);
        model = model.c_str();
        data += n;
        size -= n;
    }
    // The marker, a typable line, a skipped line, a line with bytes that
    // are no keys, and a line of odd length.
    std::string lines[] = {"%RL", "jgkdjf", " skipped", "ja!?kd", "jgk", model};
    char *lesson[] = {lines[0].data(), lines[1].data(), lines[2].data(), lines[3].data(),
                      lines[4].data(), model.empty() ? nullptr : lines[5].data(), nullptr};
    fakekeys(std::string(reinterpret_cast<const char *>(data), size));
    fakeclock(0, flags >> 2 & 3);
    guarded([&] {
        lessonhead("f", 1, 1);
        drill(lesson);
        showstat();
    });
    return 0;
}
