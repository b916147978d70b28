// The blocked words as one automaton over the course's characters, so
// that a line is checked in one pass over it, however long the blocklist:
// each state stands for the longest end of the text read so far that
// begins a blocked word, and says whether a blocked word ends there.
// Lines are checked as they are built, a character at a time, as well as
// whole.
#include "mkbook/course.h"

#include <algorithm>
#include <numeric>

static std::uint64_t edgekey(int state, int id)
{
    return static_cast<std::uint64_t>(state) << 32 | static_cast<std::uint32_t>(id);
}

static int child(const blockset &bs, int state, int id)
{
    auto it = bs.edges.find(edgekey(state, id));
    return it == bs.edges.end() ? -1 : it->second;
}

int blockstep(const blockset &bs, int state, int id)
{
    for (;;) {
        int next = child(bs, state, id);
        if (next >= 0)
            return next;
        if (state == 0)
            return 0;
        state = bs.fallback[state];
    }
}

bool blockends(const blockset &bs, int state)
{
    return bs.ends[state] != 0;
}

// The states in order of their depth, each with the state it came from and
// the character that led to it, so that every fallback is known before a
// deeper state needs it.
struct trieorder {
    std::vector<int> parent, via, depth;
};

void makeblockset(blockset &bs, const std::vector<idline> &words)
{
    bs = blockset{};
    trieorder t{{0}, {-1}, {0}};
    bs.ends.push_back(0);
    for (const idline &w : words) {
        int state = 0;
        for (int id : w) {
            int next = child(bs, state, id);
            if (next < 0) {
                next = static_cast<int>(bs.ends.size());
                bs.edges.emplace(edgekey(state, id), next);
                bs.ends.push_back(0);
                t.parent.push_back(state);
                t.via.push_back(id);
                t.depth.push_back(t.depth[state] + 1);
            }
            state = next;
        }
        bs.ends[state] = 1;
    }
    std::vector<int> order(bs.ends.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return t.depth[a] < t.depth[b]; });
    bs.fallback.assign(bs.ends.size(), 0);
    for (int s : order) {
        int p = t.parent[s];
        if (p <= 0)
            continue;       // the root, and the states one character deep, fall back to the root
        bs.fallback[s] = blockstep(bs, bs.fallback[p], t.via[s]);
        bs.ends[s] |= bs.ends[bs.fallback[s]];
    }
}

bool hasblocked(const course &cs, const idline &line)
{
    int state = 0;
    for (int id : line) {
        state = blockstep(cs.blocked, state, id);
        if (blockends(cs.blocked, state))
            return true;
    }
    return false;
}
