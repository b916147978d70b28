// The stroke table loader on arbitrary file bytes. A table that loads must
// also answer for itself: every cell's character converts into a pair of
// keys whose cell holds that same character, and shows as a character.
#include "common.h"
#include "table/table.h"

#include <cstdlib>

static void roundtrip()
{
    for (int a = 0; a < nkeys; a++)
        for (int b = 0; b < nkeys; b++) {
            const unsigned char *c = stroketab[a][b];
            if (c[0] < 0x81 || c[1] == 0)
                continue;
            char line[3] = {static_cast<char>(c[0]), static_cast<char>(c[1]), '\0'};
            tostroke(line);
            int p = keyof(static_cast<unsigned char>(line[0]));
            int q = keyof(static_cast<unsigned char>(line[1]));
            if (p == nokey || q == nokey || stroketab[p][q][0] != c[0] || stroketab[p][q][1] != c[1])
                std::abort();
            if (pairchar(static_cast<unsigned char>(line[0]), static_cast<unsigned char>(line[1])) == nullptr)
                std::abort();
        }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scratchdir();
    initkeypos();
    writefile("zekin.tbl", data, size);
    guarded([] {
        loadtable();
        roundtrip();
    });
    return 0;
}
