// The stroke table loader on arbitrary file bytes.
#include "common.h"
#include "table/table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    scratchdir();
    initkeypos();
    writefile("zekin.tbl", data, size);
    guarded([] { loadtable(); });
    return 0;
}
