// The runs of a log by id, for the readers of varku-stats and varku-next:
// open addressing on the id's hash, with linear probing. A slot's 16 bits
// of the hash lie apart from its run's number, and the number, the id and
// its layout are looked at only when those bits match. So a lookup of a
// run never started, which a crafted log can make on every line, reads two
// bytes a slot: the tags of a hundred thousand runs take half a megabyte,
// where slots holding all of a run would take several and send every such
// line to memory, the more often the more runs the log names.
//
// Run numbers are 32 bits: a log of 2^32 runs would take hundreds of
// gigabytes.
#include "log/logread.h"

#include <algorithm>

static std::uint16_t tagof(std::uint64_t hash)
{
    auto tag = static_cast<std::uint16_t>(hash >> 48);
    return tag != 0 ? tag : 1;
}

// The slot of id, or the free slot where it would go; the index has slots.
static std::size_t findslot(const runindex &ri, std::string_view id, std::uint64_t hash)
{
    std::size_t mask = ri.tags.size() - 1;
    std::uint16_t tag = tagof(hash);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        if (ri.tags[i] == 0)
            return i;
        if (ri.tags[i] == tag) {
            const runentry &e = ri.runs[ri.slotrun[i]];
            if (e.hash == hash && std::string_view(ri.ids).substr(e.at, e.len) == id)
                return i;
        }
    }
}

static void growslots(runindex &ri)
{
    std::size_t size = std::max<std::size_t>(64, 2 * ri.tags.size());
    ri.tags.assign(size, 0);
    ri.slotrun.assign(size, 0);
    std::size_t mask = size - 1;
    for (std::size_t r = 0; r < ri.runs.size(); r++) {
        std::uint64_t hash = ri.runs[r].hash;
        std::size_t i = hash & mask;
        while (ri.tags[i] != 0)
            i = (i + 1) & mask;
        ri.tags[i] = tagof(hash);
        ri.slotrun[i] = static_cast<std::uint32_t>(r);
    }
}

// The hash of id, taken ahead when id is the run of the record in hand.
static std::uint64_t hashof(const runindex &ri, std::string_view id)
{
    if (id.data() == ri.nowid.data() && id.size() == ri.nowid.size())
        return ri.nowhash;
    return idhash{}(id);
}

// Runs mostly share the layout of the run before, whose number is kept.
static std::uint32_t layoutnumber(runindex &ri, std::string_view layout)
{
    if (!ri.lastlayout.empty() && ri.lastlayout == layout)
        return ri.lastlayoutat;
    auto it = ri.bylayout.find(layout);
    if (it == ri.bylayout.end()) {
        layoutpos pos;
        pos.fill(-1);
        for (int p = 0; p < layoutkeys; p++)
            pos[static_cast<unsigned char>(layout[static_cast<std::size_t>(p)])] = static_cast<std::int8_t>(p);
        ri.layouts.push_back(pos);
        it = ri.bylayout.emplace(layout, static_cast<std::uint32_t>(ri.layouts.size() - 1)).first;
    }
    ri.lastlayout = it->first;
    ri.lastlayoutat = it->second;
    return it->second;
}

void addrun(runindex &ri, std::string_view id, std::string_view layout)
{
    std::uint32_t l = layoutnumber(ri, layout);
    ri.last = nullptr;                 // layouts may have moved
    if (2 * (ri.runs.size() + 1) > ri.tags.size())
        growslots(ri);
    std::uint64_t hash = hashof(ri, id);
    std::size_t i = findslot(ri, id, hash);
    if (ri.tags[i] != 0) {
        ri.runs[ri.slotrun[i]].layout = l;
        return;
    }
    ri.tags[i] = tagof(hash);
    ri.slotrun[i] = static_cast<std::uint32_t>(ri.runs.size());
    // A run id is a field of a line, which is shorter than a block.
    ri.runs.push_back(runentry{hash, ri.ids.size(), static_cast<std::uint32_t>(id.size()), l});
    ri.ids.append(id);
}

// Records come mostly in runs of the same id, so the last answer is kept.
const layoutpos *runlayout(runindex &ri, std::string_view id)
{
    if (ri.last != nullptr && ri.lastid == id)
        return ri.last;
    if (ri.tags.empty())
        return nullptr;
    std::size_t i = findslot(ri, id, hashof(ri, id));
    if (ri.tags[i] == 0)
        return nullptr;
    ri.lastid = id;
    ri.last = &ri.layouts[ri.runs[ri.slotrun[i]].layout];
    return ri.last;
}

// Only a whole line is looked into: the next record is then that line
// where it stands now, and its run id the same bytes at the same place.
// A line still to be read in full may be moved before it is given, and
// other bytes may come to stand where its id stood.
void lookahead(runindex &ri, std::string_view next)
{
    ri.nowid = ri.aheadid;
    ri.nowhash = ri.aheadhash;
    ri.aheadid = {};
    std::size_t nl = next.find('\n');
    if (ri.tags.empty() || nl == std::string_view::npos)
        return;
    next = next.substr(0, nl);
    std::size_t from = next.find('\t');               // the id is the third field
    if (from != std::string_view::npos)
        from = next.find('\t', from + 1);
    std::size_t to = from == std::string_view::npos ? from : next.find('\t', from + 1);
    if (to == std::string_view::npos)
        return;
    ri.aheadid = next.substr(from + 1, to - from - 1);
    ri.aheadhash = idhash{}(ri.aheadid);
    std::size_t i = ri.aheadhash & (ri.tags.size() - 1);
    __builtin_prefetch(&ri.tags[i]);
    if (next[0] == 'R')
        __builtin_prefetch(&ri.slotrun[i], 1);
}
