// The runs of a log by id, for the readers of varku-stats and varku-next:
// open addressing on the id's hash, with linear probing. A slot's 16 bits
// of the hash lie apart from its run's number, and the number, the id and
// its layout are looked at only when those bits match. So a lookup of a
// run never started, which a crafted log can make on every line, reads two
// bytes a slot: the tags of a hundred thousand runs take half a megabyte,
// where slots holding all of a run would take several and send every such
// line to memory, the more often the more runs the log names.
//
// A log is anyone's file, and ids chosen to share a hash would make every
// lookup walk every slot. The hash is SipHash-1-3 under a key drawn at
// random for each reader, so that no log can be written to collide.
//
// Run numbers are 32 bits: a log of 2^32 runs would take hundreds of
// gigabytes.
#include "log/logread.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

namespace {

struct runentry {
    std::uint64_t hash;                // of the id
    std::uint64_t at;                  // the id in runindex::ids
    std::uint32_t len;
    std::uint32_t layout;              // into runindex::layouts
};

struct layouthash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct runindex {
    std::uint64_t key[2];              // of the hash
    std::string ids;                   // every id, one after another
    std::vector<runentry> runs;
    // The slots: a power of two, at most half used. A slot's tag is 16
    // bits of its run's hash, 0 for a free slot; its run, an index into
    // runs, is looked at only when the tag matches.
    std::vector<std::uint16_t> tags;
    std::vector<std::uint32_t> slotrun;
    // A log has few layouts, however many runs: the runs share them. The
    // layouts come from run records, which a log can hold any number of,
    // but 40 distinct keys of 94 make layouts that only a log naming them
    // all could collide, and then only as many as it names.
    std::unordered_map<std::string, std::uint32_t, layouthash, std::equal_to<>> bylayout;
    std::vector<layoutpos> layouts;
    std::string_view lastlayout;       // a key of bylayout, met last
    std::uint32_t lastlayoutat = 0;
    std::string lastid;                // the run of the last lookup
    const layoutpos *last = nullptr;
    // The runs of the record in hand and of the next, hashed ahead
    // (lookahead); they point into the lines.
    std::string_view nowid, aheadid;
    std::uint64_t nowhash = 0, aheadhash = 0;
    bool nowhashed = false, aheadhashed = false;
};

static std::uint64_t rotl(std::uint64_t x, int b)
{
    return x << b | x >> (64 - b);
}

static void sipround(std::uint64_t v[4])
{
    v[0] += v[1];
    v[1] = rotl(v[1], 13) ^ v[0];
    v[0] = rotl(v[0], 32);
    v[2] += v[3];
    v[3] = rotl(v[3], 16) ^ v[2];
    v[0] += v[3];
    v[3] = rotl(v[3], 21) ^ v[0];
    v[2] += v[1];
    v[1] = rotl(v[1], 17) ^ v[2];
    v[2] = rotl(v[2], 32);
}

// SipHash-1-3: one round per word, three at the end. Words are read little
// end first, whatever the machine, so that a hash is the same everywhere.
static std::uint64_t siphash(const std::uint64_t key[2], std::string_view s)
{
    std::uint64_t v[4] = {key[0] ^ 0x736f6d6570736575u, key[1] ^ 0x646f72616e646f6du,
                          key[0] ^ 0x6c7967656e657261u, key[1] ^ 0x7465646279746573u};
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    std::size_t n = s.size(), i = 0;
    auto word = [&](std::size_t at, std::size_t len) {
        std::uint64_t w = 0;
        for (std::size_t b = 0; b < len; b++)
            w |= std::uint64_t{p[at + b]} << (8 * b);
        return w;
    };
    for (; i + 8 <= n; i += 8) {
        std::uint64_t m = word(i, 8);
        v[3] ^= m;
        sipround(v);
        v[0] ^= m;
    }
    std::uint64_t m = word(i, n - i) | std::uint64_t{n & 0xff} << 56;
    v[3] ^= m;
    sipround(v);
    v[0] ^= m;
    v[2] ^= 0xff;
    sipround(v);
    sipround(v);
    sipround(v);
    return v[0] ^ v[1] ^ v[2] ^ v[3];
}

// A key no one reading the log can know. Where the kernel gives no random
// bytes, the clock, the process and the stack's place stand in: weaker,
// but still nothing a log written beforehand can aim at.
static void newkey(std::uint64_t key[2])
{
    if (getrandom(key, 2 * sizeof key[0], GRND_NONBLOCK) == static_cast<ssize_t>(2 * sizeof key[0]))
        return;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::uint64_t seed[2] = {static_cast<std::uint64_t>(ts.tv_nsec) ^ static_cast<std::uint64_t>(time(nullptr)) << 30,
                             static_cast<std::uint64_t>(getpid()) ^ reinterpret_cast<std::uintptr_t>(&ts)};
    key[0] = siphash(seed, "varku run index 0");
    key[1] = siphash(seed, "varku run index 1");
}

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
    if (ri.nowhashed && id.data() == ri.nowid.data() && id.size() == ri.nowid.size())
        return ri.nowhash;
    return siphash(ri.key, id);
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

// A run record: its id now names layout (40 distinct keys, as the record
// check leaves it); an id met again names the layout of its latest run.
static void addrun(runindex &ri, std::string_view id, std::string_view layout)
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

std::uint64_t runhash(const logreader &r, std::string_view run)
{
    return siphash(r.runs->key, run);
}

// Records come mostly in runs of the same id, so the last answer is kept.
const layoutpos *runlayout(logreader &r, std::string_view id)
{
    runindex &ri = *r.runs;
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

// Called before each record with the bytes after it (loglines::ahead):
// the slot of the next record's run is asked of memory while this record
// is counted, and the id's hash kept for when that record comes. A log of
// a new run on every other line otherwise waits for memory on every line,
// and longer the more runs it names, as the slots outgrow the cache.
//
// Only a whole line is looked into: the next record is then that line
// where it stands now, and its run id the same bytes at the same place.
// A line still to be read in full may be moved before it is given, and
// other bytes may come to stand where its id stood. The run of the last
// lookup, which most records share, needs no hash.
static void lookahead(runindex &ri, std::string_view next)
{
    ri.nowid = ri.aheadid;
    ri.nowhash = ri.aheadhash;
    ri.nowhashed = ri.aheadhashed;
    ri.aheadid = {};
    ri.aheadhashed = false;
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
    if (next[0] != 'R' && ri.last != nullptr && ri.aheadid == ri.lastid)
        return;
    ri.aheadhash = siphash(ri.key, ri.aheadid);
    ri.aheadhashed = true;
    std::size_t i = ri.aheadhash & (ri.tags.size() - 1);
    __builtin_prefetch(&ri.tags[i]);
    if (next[0] == 'R')
        __builtin_prefetch(&ri.slotrun[i], 1);
}

logreader::logreader(int fd) : lines(fd), runs(new runindex{})
{
    newkey(runs->key);
}

logreader::~logreader()
{
    delete runs;
}

bool nextrecord(logreader &r, logrecord &rec)
{
    std::string_view line;
    if (!r.lines.next(line))
        return false;
    lookahead(*r.runs, r.lines.ahead());
    if (parserecord(line, rec) == logkind::run)
        addrun(*r.runs, rec.run.run, rec.run.layout);
    return true;
}
