// The words and sentences the lines are made of, in the course's own
// characters, each with the lesson from which it can be drilled, and the
// blocked words that no line may hold; a word or a sentence that holds
// one is left out.
#include "mkbook/course.h"
#include "table/table.h"

#include <algorithm>
#include <set>

kchar commachar()
{
    return tableeuc ? 0xA1A2 : 0x8141;
}

// The characters of w, or nothing when one of them is not in the course.
static idline toids(const course &cs, const bookword &w)
{
    idline r;
    for (kchar c : w) {
        auto it = cs.idof.find(c);
        if (it == cs.idof.end())
            return {};
        r.push_back(it->second);
    }
    return r;
}

// The lesson by which every character of ids is taught, 0 for never.
static int readyby(const course &cs, const idline &ids)
{
    int r = 0;
    for (int id : ids) {
        if (cs.chars[id].taught == 0)
            return 0;
        r = std::max(r, cs.chars[id].taught);
    }
    return r;
}

// For each character, the items of list that hold it, each once.
static std::vector<std::vector<int>> itemswith(const course &cs, const std::vector<item> &list)
{
    std::vector<std::vector<int>> with(cs.chars.size());
    for (std::size_t i = 0; i < list.size(); i++) {
        std::set<int> distinct(list[i].ids.begin(), list[i].ids.end());
        for (int id : distinct)
            with[id].push_back(static_cast<int>(i));
    }
    return with;
}

static int findchar(const course &cs, kchar c)
{
    auto it = cs.idof.find(c);
    return it == cs.idof.end() ? -1 : it->second;
}

void readitems(course &cs, const coursetext &text)
{
    std::vector<idline> blocked;
    // A blocked word of one character (銃) is that word alone: the
    // character itself is taught and stands in other words and in drawn
    // lines like any other.
    std::set<idline> alone;
    for (const bookword &b : text.blocked) {
        idline ids = toids(cs, b);
        if (ids.size() == 1)
            alone.insert(ids);
        else if (!ids.empty())
            blocked.push_back(ids);
    }
    makeblockset(cs.blocked, blocked);
    for (const bookword &w : text.words) {
        idline ids = toids(cs, w);
        if (ids.empty() || alone.count(ids) || hasblocked(cs, ids) || readyby(cs, ids) == 0)
            continue;
        cs.words.push_back({ids, readyby(cs, ids)});
    }
    for (const bookword &s : text.sentences) {
        idline ids = toids(cs, s);
        if (ids.empty() || length(ids) > maxline || hasblocked(cs, ids) || readyby(cs, ids) == 0)
            continue;
        cs.sentences.push_back({ids, readyby(cs, ids)});
    }
    cs.wordswith = itemswith(cs, cs.words);
    cs.sentenceswith = itemswith(cs, cs.sentences);
    cs.comma = findchar(cs, commachar());
}
