// The lesson reader and the book lookup, with the conversion into stroke
// pairs, on arbitrary lesson and book bytes. The first two bytes say how
// much of the rest is the lesson file; none means there is no file, so the
// book is searched.
#include "common.h"
#include "base/base.h"
#include "lesson/lesson.h"

#include <array>
#include <cstdio>
#include <cstdlib>

static std::array<char *, linetabsize> slots;

static void release()
{
    for (char *&p : slots) {
        std::free(p);
        p = nullptr;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] { scratchdir(); filltable(); return true; }();
    (void)ready;
    std::size_t split = 0;
    if (size >= 2) {
        split = (static_cast<std::size_t>(data[0]) << 8 | data[1]) % (size - 1);
        data += 2;
        size -= 2;
    }
    if (split > 0)
        writefile("1", data, split);
    else
        std::remove("1");
    writefile("OKKRATXT", data + split, size - split);
    guarded([] { readlesson(slots.data(), linetabsize, "1"); });
    release();
    return 0;
}
