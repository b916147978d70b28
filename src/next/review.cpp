// The review lesson: due characters gathered into as few course lines as
// will hold them, the most overdue first, then the slow characters in the
// room left, and written as a lesson file.
#include "next/next.h"
#include "term/sys.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <set>
#include <unistd.h>

struct candidate {
    const std::string *line;
    const std::vector<std::int16_t> *cells;
    bool chosen = false;
};

// The lines a review may take: every distinct course line that holds a
// character and nothing that is not yet taught.
static std::vector<candidate> candidates(const course &c, const progress &p)
{
    std::vector<candidate> out;
    std::set<std::string_view> seen;
    for (const courselesson &cl : c.lessons)
        for (std::size_t i = 0; i < cl.lines.size(); i++) {
            const std::vector<std::int16_t> &cells = cl.linecells[i];
            bool usable = !cells.empty();
            for (std::int16_t cell : cells)
                usable = usable && p.taughtcell[static_cast<std::size_t>(cell)];
            if (usable && seen.insert(cl.lines[i]).second)
                out.push_back(candidate{&cl.lines[i], &cells});
        }
    return out;
}

// How many of the cells still wanted a line holds, each counted once.
static std::size_t gain(const candidate &cd, const std::vector<bool> &wanted)
{
    std::size_t n = 0;
    std::array<bool, ncells> counted{};
    for (std::int16_t cell : *cd.cells) {
        auto i = static_cast<std::size_t>(cell);
        if (wanted[i] && !counted[i]) {
            counted[i] = true;
            n++;
        }
    }
    return n;
}

static bool holds(const candidate &cd, std::int16_t cell)
{
    for (std::int16_t x : *cd.cells)
        if (x == cell)
            return true;
    return false;
}

// Of the lines not yet chosen (holding must, unless it is -1), the one
// that serves the most wanted cells; of equals the shorter, then the
// earlier in the course.
static candidate *best(std::vector<candidate> &cds, const std::vector<bool> &wanted, int must)
{
    candidate *pick = nullptr;
    std::size_t pickgain = 0;
    for (candidate &cd : cds) {
        if (cd.chosen || (must >= 0 && !holds(cd, static_cast<std::int16_t>(must))))
            continue;
        std::size_t g = gain(cd, wanted);
        if (pick == nullptr || g > pickgain ||
            (g == pickgain && cd.cells->size() < pick->cells->size())) {
            pick = &cd;
            pickgain = g;
        }
    }
    return pick;
}

// covered counts the wanted cells the line holds.
static void take(review &r, candidate &cd, std::vector<bool> &wanted, std::size_t &covered)
{
    cd.chosen = true;
    r.lines.push_back(cd.line);
    for (std::int16_t cell : *cd.cells)
        if (wanted[static_cast<std::size_t>(cell)]) {
            wanted[static_cast<std::size_t>(cell)] = false;
            covered++;
        }
}

// The chart shows one hand order; the one most of the review's due
// characters are typed in puts the most of them on it.
static void handorder(review &r, const progress &p, const std::vector<bool> &left)
{
    static const char orders[4][2] = {{'R', 'L'}, {'L', 'R'}, {'R', 'R'}, {'L', 'L'}};
    std::array<std::size_t, 4> count{};
    for (std::int16_t cell : p.duecells) {
        if (left[static_cast<std::size_t>(cell)])
            continue;
        char h1 = "LR"[handof(cell / nkeys)], h2 = "LR"[handof(cell % nkeys)];
        for (std::size_t o = 0; o < 4; o++)
            if (orders[o][0] == h1 && orders[o][1] == h2)
                count[o]++;
    }
    std::size_t top = 0;
    for (std::size_t o = 1; o < 4; o++)
        if (count[o] > count[top])
            top = o;
    r.hands[0] = orders[top][0];
    r.hands[1] = orders[top][1];
}

// For each of cells in turn that is still wanted, the best line that holds
// it, while the review has room.
static void cover(review &r, std::vector<candidate> &cds, const std::vector<std::int16_t> &cells,
                  std::vector<bool> &wanted, std::size_t &covered)
{
    for (std::int16_t cell : cells) {
        if (r.lines.size() == reviewmax)
            break;
        if (!wanted[static_cast<std::size_t>(cell)])
            continue;
        if (candidate *cd = best(cds, wanted, cell))
            take(r, *cd, wanted, covered);
    }
}

review makereview(const course &c, const progress &p)
{
    review r;
    std::vector<candidate> cds = candidates(c, p);
    std::vector<bool> wanted(ncells, false);
    for (std::int16_t cell : p.duecells)
        wanted[static_cast<std::size_t>(cell)] = true;
    cover(r, cds, p.duecells, wanted, r.covered);
    handorder(r, p, wanted);
    // Then the slow characters, recalled but not yet at the learner's pace,
    // in the lines left, each that the lines so far do not hold.
    std::vector<bool> slow(ncells, false);
    for (std::int16_t cell : p.slowcells)
        slow[static_cast<std::size_t>(cell)] = true;
    for (const std::string *line : r.lines)
        for (const candidate &cd : cds)
            if (cd.line == line)
                for (std::int16_t cell : *cd.cells)
                    if (slow[static_cast<std::size_t>(cell)]) {
                        slow[static_cast<std::size_t>(cell)] = false;
                        r.slowcovered++;
                    }
    cover(r, cds, p.slowcells, slow, r.slowcovered);
    // A short review is filled up with more lines of the due characters,
    // so that each comes more than once.
    std::vector<bool> due(ncells, false);
    for (std::int16_t cell : p.duecells)
        due[static_cast<std::size_t>(cell)] = true;
    while (r.lines.size() < reviewmin) {
        candidate *cd = best(cds, due, -1);
        if (cd == nullptr || gain(*cd, due) == 0)
            break;
        cd->chosen = true;
        r.lines.push_back(cd->line);
    }
    return r;
}

bool writereview(const std::string &path, const review &r)
{
    std::string text = "%";
    text += r.hands[0];
    text += r.hands[1];
    text += '\n';
    for (const std::string *line : r.lines)
        text += *line + "\n";
    return replacefile(path, text, 0600);
}
