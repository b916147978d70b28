// varku-stats on arbitrary log bytes: the reader, the day table, the
// weakest and slowest characters, the SVG and the conversion into each
// charset that varku-stats writes. A log is anyone's file, so no report
// may hold a byte that acts on the terminal: a C0 control other than the
// newline, DEL, or a C1 control in UTF-8 form. The first byte picks the
// options.
#include "common.h"
#include "varkustats/varkustats.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

static void checkshown(const std::string &report, bool utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(report.data());
    for (std::size_t i = 0; i < report.size(); i++) {
        if ((p[i] < 0x20 && p[i] != '\n') || p[i] == 0x7f)
            std::abort();
        if (utf8 && p[i] == 0xc2 && i + 1 < report.size() && p[i + 1] >= 0x80 && p[i + 1] < 0xa0)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool ready = [] {
        setenv("TZ", "UTC", 1);
        scratchdir();
        return true;
    }();
    (void)ready;
    statsquery q;
    if (size > 0) {
        q.lastrun = data[0] & 1;
        if (data[0] & 2)
            q.lesson = "one";
        if (data[0] & 4)
            q.fromday = 20261219;
        if (data[0] & 8)
            q.today = 20261218;
        data++;
        size--;
    }
    writefile("log", data, size);
    int fd = open("log", O_RDONLY);
    if (fd < 0)
        std::abort();
    logstats st;
    bool ok = readlog(fd, q, st);
    close(fd);
    if (!ok)
        std::abort();
    std::string report = daytable(st) + weakest(st, 15) + slowest(st, 15);
    checkshown(report, true);
    checkshown(svgchart(st), true);
    for (const char *codeset : {"UTF-8", "CP932", "EUC-JP"})
        checkshown(tocharset(report, codeset), false);
    return 0;
}
