// A whole pass over a small lesson, driven by arbitrary key bytes. The
// first byte picks the options -s and -c.
#include "common.h"
#include "driver/driver.h"
#include "drill/drill.h"
#include "table/table.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] { filltable(); return true; }();
    (void)ready;
    if (size == 0)
        return 0;
    endkey = data[0] & 1 ? 0x20 : 0xFF;
    blankecho = data[0] & 2 ? 1 : 0;
    // The marker, a typable line, a skipped line, a line with bytes that
    // are no keys, and a line of odd length.
    static std::string lines[] = {"%RL", "jgkdjf", " skipped", "ja!?kd", "jgk"};
    static char *lesson[] = {lines[0].data(), lines[1].data(), lines[2].data(),
                             lines[3].data(), lines[4].data(), nullptr};
    fakekeys(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
    fakeclock(0, data[0] >> 2 & 3);
    guarded([] {
        lessonhead("f", 1, 1);
        drill(lesson);
        showstat();
    });
    return 0;
}
