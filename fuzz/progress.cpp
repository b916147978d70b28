// The schedule's log reader on arbitrary log bytes, and the progress and
// review drawn from whatever it makes of them. A review must still hold
// at most twelve lines, each of taught characters only.
#include "next/next.h"

#include <cstdlib>
#include <ctime>
#include <sys/mman.h>
#include <unistd.h>

// Two lessons on the home rows, and the characters the log writer names
// the cells by: U+4E00 on, one per cell.
static course makecourse()
{
    course c;
    for (int cell = 0; cell < ncells; cell++)
        c.code[static_cast<std::size_t>(cell)] = 0x4e00u + static_cast<std::uint32_t>(cell);
    for (int n = 0; n < 2; n++) {
        courselesson cl{std::to_string(n + 1), {'R', 'L'}, {}, {}, {}};
        for (int line = 0; line < 6; line++) {
            std::vector<std::int16_t> cells;
            for (int k = 0; k < 5; k++)
                cells.push_back(static_cast<std::int16_t>((25 + (line + k) % 5) * nkeys + 20 + n * 5 + k));
            cl.lines.push_back("line " + std::to_string(line));
            cl.linecells.push_back(cells);
            for (std::int16_t cell : cells)
                cl.cells.push_back(cell);
        }
        c.lessons.push_back(cl);
    }
    return c;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const course c = makecourse();
    int fd = memfd_create("log", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0)
        std::abort();
    learner l;
    if (!readprogress(fd, c, l))
        std::abort();
    close(fd);
    progress p = assess(c, l, dayof(946771200), 30);
    review r = makereview(c, p);
    if (r.lines.size() > reviewmax || r.covered > p.due)
        std::abort();
    for (const std::string *line : r.lines)
        for (const courselesson &cl : c.lessons)
            for (std::size_t i = 0; i < cl.lines.size(); i++)
                if (&cl.lines[i] == line)
                    for (std::int16_t cell : cl.linecells[i])
                        if (!p.taughtcell[static_cast<std::size_t>(cell)])
                            std::abort();
    return 0;
}
