// A lesson's lines. A lesson that teaches opens with each new character
// twice and a line drawn from them; then come lines of words, chosen for
// the characters the lesson teaches or brings back and for the chart it
// shows, and, once enough is taught, lines of whole sentences. Where the
// words run out, lines of drawn characters fill the lesson.
//
// Lesson lines hold only two-byte characters of the table, at most
// maxline of them, and never begin with a byte that the lesson reader
// acts on. Which hand order a lesson shows is book.cpp's choice: it
// builds a lesson once for each order it could show.
#include "mkbook/course.h"
#include "mkbook/mkbookmsg.h"
#include "base/base.h"
#include "table/table.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

constexpr int earlyline = 20;      // in the first lessons, while words are few and new
constexpr int earlylessons = 4;
constexpr int randline = 24;       // characters in a line of drawn characters
constexpr int minlines = 6;
constexpr int maxlines = 12;       // lines of a review
constexpr int teachlines = 12;     // lines of a lesson that teaches
constexpr int sentenceuses = 2;    // no sentence is drilled more often

// The weights of what a lesson still wants to bring: a character it
// teaches counts twice one it brings back, so that the new ones get the
// first words.
constexpr int freshweight = 6;
constexpr int dueweight = 3;

// The score of a word for the characters still wanted: what it brings of
// them, against how much of it is on the chart, against how often it was
// drilled already (up to maxreuse uses, beyond which it counts no more
// worn): a word that brings a wanted character wins over one that is
// merely all on the chart, unless it has been drilled often.
constexpr double wantedweight = 2;
constexpr double wantedshareweight = 12;
constexpr double reuseweight = 0.7;
constexpr int maxreuse = 5;
// The words that fill the lines once nothing is wanted: the chart's share
// counts most, the wear as above, and a word that the lesson makes
// possible for the first time gets a little more.
constexpr double fillshareweight = 8;
constexpr double newwordbonus = 1;
// A word fills a lesson only if one of its characters on the chart was
// taught at most this many lessons ago: older ones come back by review.
constexpr int fillrecent = 12;
// The word lines count as full when none has room for this many more
// characters: shorter words are few and would only repeat.
constexpr int fullmargin = 3;
// A sentence's score: what it brings of the wanted characters, with a
// character that no word holds worth wordlessweight times more, since
// only a sentence can bring it back; its share of the chart, which counts
// most; and a bonus for one never drilled, over one drilled once.
constexpr double wordlessweight = 8;
constexpr double sentenceshareweight = 60;
constexpr double unusedsentencebonus = 20;
constexpr double sentencewantweight = 4;
// A drawn line with a blocked word in it is drawn again, up to this many
// times, which keeps it as random as the others; then it is drawn a
// character at a time, passing over those that would end a blocked word.
constexpr int blockedtries = 20;
// A drawn line that must show every one of a few characters is drawn up
// to this many times, for the one that shows the most.
constexpr int covertries = 50;

// What the lines of one lesson are chosen with, as if its chart showed ho.
struct draft {
    const course &cs;
    usage &use;
    int n;                         // the lesson, from 1
    int ho;
    int width;                     // characters a line may hold
    std::map<int, int> want;       // characters still to bring, and their weight
    std::set<int> taken;           // words this lesson holds
    std::string stuck;             // why the lesson cannot be made, when it cannot
};

// The drawing is the program's own, so that a book comes out the same
// on every machine.
static std::uint32_t drawstate = 1;

void seeddraw(std::uint32_t seed)
{
    drawstate = seed;
}

static int draw(std::size_t n)
{
    drawstate ^= drawstate << 13;
    drawstate ^= drawstate >> 17;
    drawstate ^= drawstate << 5;
    return static_cast<int>(drawstate % static_cast<std::uint32_t>(n));
}

static bool onchart(const draft &d, int id) { return d.cs.chars[id].ho == d.ho; }

static double share(const draft &d, const idline &ids)
{
    int on = 0;
    for (int id : ids)
        on += onchart(d, id) ? 1 : 0;
    return ids.empty() ? 0 : static_cast<double>(on) / static_cast<double>(ids.size());
}

// Whether the character id (-1 for none) can stand in the lesson's lines.
static bool taughtbylesson(const draft &d, int id) { return id >= 0 && d.cs.chars[id].taught <= d.n; }

static bool commaready(const draft &d) { return taughtbylesson(d, d.cs.comma); }

// A word's share, with the comma that goes before it in a line.
static double wordshare(const draft &d, const idline &ids)
{
    idline w = ids;
    if (commaready(d))
        w.push_back(d.cs.comma);
    return share(d, w);
}

// What a word or a sentence brings of the characters still wanted.
static double needed(const draft &d, const idline &ids, bool sentence = false)
{
    double s = 0;
    std::set<int> seen;
    for (int id : ids) {
        auto it = d.want.find(id);
        if (it != d.want.end() && it->second > 0 && seen.insert(id).second)
            s += it->second * (sentence && d.cs.wordswith[id].empty() ? wordlessweight : 1);
    }
    return s;
}

static void met(draft &d, const idline &ids)
{
    for (int id : ids) {
        auto it = d.want.find(id);
        if (it != d.want.end())
            it->second = 0;
    }
}

static double wear(int uses) { return reuseweight * std::min(uses, maxreuse); }

static std::string formatted(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

static std::string formatted(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string s(static_cast<std::size_t>(std::max(n, 0)) + 1, '\0');
    va_start(ap, fmt);
    std::vsnprintf(s.data(), s.size(), fmt, ap);
    va_end(ap);
    s.pop_back();
    return s;
}

// The characters of a line, for a message: in Shift_JIS, which the
// console writes in the terminal's charset.
static std::string shown(const course &cs, const idline &ids)
{
    std::string s;
    for (int id : ids) {
        kchar c = cs.chars[id].c;
        unsigned char sj[2];
        if (tableeuc && euctosjis(static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF), sj))
            c = static_cast<kchar>(sj[0] << 8 | sj[1]);
        putchar2(s, c);
    }
    return s;
}

// Of from, from the drawn place at on, and then of other, the first
// character that follows the line's state without ending a blocked word,
// and is not last where another one does; -1 when every one would end a
// blocked word.
static int unblocked(const draft &d, int state, const idline &from, const idline &other, int at, int last)
{
    int found = -1;
    for (const idline *list : {&from, &other})
        for (std::size_t i = 0; i < list->size(); i++) {
            int c = (*list)[(static_cast<std::size_t>(at) + i) % list->size()];
            if (blockends(d.cs.blocked, blockstep(d.cs.blocked, state, c)))
                continue;
            if (c != last)
                return c;
            found = c;
        }
    return found;
}

// A drawn line of len characters in which no blocked word ends at any
// character, and so none stands; empty when none can be drawn.
static idline drawnfree(const draft &d, const idline &pick, const idline &also, int len)
{
    idline s;
    int last = -1, state = 0;
    while (length(s) < len) {
        bool fromalso = !also.empty() && draw(2) == 1;
        const idline &from = fromalso ? also : pick, &other = fromalso ? pick : also;
        int c = unblocked(d, state, from, other, draw(from.size()), last);
        if (c < 0)
            return {};
        state = blockstep(d.cs.blocked, state, c);
        s.push_back(c);
        last = c;
    }
    return s;
}

// Drawn characters of pick, one in two from also when it holds any,
// never the same one twice running when there is a choice.
static idline drawn(draft &d, const idline &pick, const idline &also, int len)
{
    for (int tries = 0; tries <= blockedtries; tries++) {
        idline s;
        int last = -1;
        while (length(s) < len) {
            const idline &from = !also.empty() && draw(2) == 1 ? also : pick;
            int c = from[draw(from.size())];
            if (c == last && from.size() > 1)
                continue;
            s.push_back(c);
            last = c;
        }
        if (!hasblocked(d.cs, s))
            return s;
    }
    idline s = drawnfree(d, pick, also, len);
    if (s.empty() && d.stuck.empty())
        d.stuck = formatted(msgnodrawn, d.n, shown(d.cs, pick).c_str());
    return s;
}

// A drawn line that holds every character of pick, where it can.
static idline drawnall(draft &d, const idline &pick, const idline &also, int len)
{
    idline best;
    std::size_t most = 0;
    // About every other character comes from also: more than half a
    // line of pick cannot all fit, and one drawing is as good as any.
    int tries = also.empty() || length(pick) * 2 <= len ? covertries : 1;
    while (tries-- > 0) {
        idline s = drawn(d, pick, also, len);
        std::size_t has = 0;
        for (int id : pick)
            has += std::find(s.begin(), s.end(), id) != s.end() ? 1 : 0;
        if (best.empty() || has > most) {
            best = s;
            most = has;
        }
        if (has == pick.size() || s.empty())
            break;
    }
    return best;
}

// Packs a word into the word lines, in the first that has room, or in a
// new one while there are fewer than room. Words stand between commas;
// before the comma is taught, each has a line of its own, since two
// words run together read as one that is not there.
static bool place(const draft &d, std::vector<idline> &wl, std::size_t room, const idline &word)
{
    if (commaready(d))
        for (idline &l : wl) {
            if (length(l) + 1 + length(word) > d.width)
                continue;
            idline t = l;
            t.push_back(d.cs.comma);
            t.insert(t.end(), word.begin(), word.end());
            if (hasblocked(d.cs, t))
                continue;
            l = t;
            return true;
        }
    if (wl.size() >= room || length(word) > d.width || hasblocked(d.cs, word))
        return false;
    wl.push_back(word);
    return true;
}

// The best word for the characters still wanted, of those not taken or
// refused, or -1.
static int bestwanted(const draft &d, const std::set<int> &refused)
{
    int best = -1;
    double bestscore = 0;
    for (const auto &[id, weight] : d.want) {
        if (weight <= 0)
            continue;
        for (int w : d.cs.wordswith[id]) {
            const item &it = d.cs.words[w];
            if (it.ready > d.n || d.taken.count(w) || refused.count(w))
                continue;
            double score = wantedweight * needed(d, it.ids) + wantedshareweight * wordshare(d, it.ids)
                - wear(d.use.words[w]);
            if (best < 0 || score > bestscore) {
                best = w;
                bestscore = score;
            }
        }
    }
    return best;
}

// Words for the characters still wanted, best first.
static void wantedwords(draft &d, std::vector<idline> &wl, std::size_t room)
{
    std::set<int> refused;
    for (int best; (best = bestwanted(d, refused)) >= 0;) {
        const item &it = d.cs.words[best];
        if (!place(d, wl, room, it.ids)) {
            refused.insert(best);
            continue;
        }
        d.taken.insert(best);
        d.use.words[best]++;
        met(d, it.ids);
    }
}

// Then the words of the chart's recent characters, the least drilled and
// the most on the chart first, while the lines have room.
static void fillwords(draft &d, std::vector<idline> &wl, std::size_t room)
{
    struct cand {
        int w;
        double score;
    };
    std::vector<cand> cands;
    std::set<int> seen;
    for (std::size_t id = 0; id < d.cs.chars.size(); id++) {
        const chr &ch = d.cs.chars[id];
        if (ch.ho != d.ho || ch.taught == 0 || ch.taught > d.n || ch.taught + fillrecent < d.n)
            continue;
        for (int w : d.cs.wordswith[id]) {
            const item &it = d.cs.words[w];
            if (it.ready > d.n || d.taken.count(w) || !seen.insert(w).second)
                continue;
            cands.push_back({w, fillshareweight * wordshare(d, it.ids) - wear(d.use.words[w])
                                    + (it.ready == d.n ? newwordbonus : 0)});
        }
    }
    std::stable_sort(cands.begin(), cands.end(), [](const cand &a, const cand &b) { return a.score > b.score; });
    auto full = [&](const idline &l) { return length(l) + fullmargin > d.width; };
    for (const cand &c : cands) {
        if (wl.size() == room && std::all_of(wl.begin(), wl.end(), full))
            break;
        if (place(d, wl, room, d.cs.words[c.w].ids)) {
            d.taken.insert(c.w);
            d.use.words[c.w]++;
        }
    }
}

static std::vector<idline> wordlines(draft &d, std::size_t room)
{
    std::vector<idline> wl;
    wantedwords(d, wl, room);
    fillwords(d, wl, room);
    return wl;
}

// Whether next, after a line that ends in state, makes a blocked word
// across the two.
static bool joinsblocked(const draft &d, int state, const idline &next)
{
    for (int id : next) {
        state = blockstep(d.cs.blocked, state, id);
        if (blockends(d.cs.blocked, state))
            return true;
    }
    return false;
}

static double sentencescore(const draft &d, int s)
{
    const item &it = d.cs.sentences[s];
    int uses = d.use.sentences[s];
    return sentencewantweight * needed(d, it.ids, true) + sentenceshareweight * share(d, it.ids)
        + (uses == 0 ? unusedsentencebonus : 0);
}

// The best sentence that is taught, not drilled too often, not in the
// lesson yet, and fits after the line so far without making a blocked
// word with it, or -1.
static int bestsentence(const draft &d, const std::set<int> &here, const idline &line)
{
    int room = d.width - length(line), state = 0;
    for (int id : line)
        state = blockstep(d.cs.blocked, state, id);
    int best = -1;
    double bestscore = 0;
    for (int s = 0; s < static_cast<int>(d.cs.sentences.size()); s++) {
        const item &it = d.cs.sentences[s];
        if (it.ready == 0 || it.ready > d.n || d.use.sentences[s] >= sentenceuses || here.count(s)
            || length(it.ids) > room)
            continue;
        if (!line.empty() && joinsblocked(d, state, it.ids))
            continue;
        double sc = sentencescore(d, s);
        if (best < 0 || sc > bestscore) {
            best = s;
            bestscore = sc;
        }
    }
    return best;
}

// Sentence lines: sentences all of whose characters are taught, for the
// characters still wanted and the chart, the least drilled first. A line
// is one line of the sentence file: two sentences run together would
// join what was not written to go together.
static std::vector<idline> sentencelines(draft &d, int count)
{
    std::vector<idline> sl;
    std::set<int> here;
    while (static_cast<int>(sl.size()) < count) {
        int best = bestsentence(d, here, {});
        if (best < 0)
            break;
        here.insert(best);
        d.use.sentences[best]++;
        met(d, d.cs.sentences[best].ids);
        sl.push_back(d.cs.sentences[best].ids);
    }
    return sl;
}

// The characters of hand order ho taught before lesson n (upto false) or
// by it, lesson n included (upto true).
static idline chartchars(const course &cs, int ho, int n, bool upto)
{
    idline ids;
    for (std::size_t id = 0; id < cs.chars.size(); id++) {
        const chr &ch = cs.chars[id];
        if (ch.ho == ho && ch.taught > 0 && (upto ? ch.taught <= n : ch.taught < n))
            ids.push_back(static_cast<int>(id));
    }
    return ids;
}

// The opening of a lesson that teaches: each new character twice, in the
// order of its count, then a line of them drawn among the older ones. A
// character blocked twice running is shown once, and a new line begins
// where the next one would make a blocked word with the one before.
static void teachinglines(draft &d, const lesson &ls, std::vector<idline> &lines)
{
    idline s;
    for (std::size_t c = 0; c < ls.fresh.size(); c++) {
        idline two = {ls.fresh[c], ls.fresh[c]};
        if (hasblocked(d.cs, two))
            two.pop_back();
        if (hasblocked(d.cs, two)) {
            if (d.stuck.empty())
                d.stuck = formatted(msgblockedchar, shown(d.cs, two).c_str(), d.n);
            return;
        }
        idline t = s;
        t.insert(t.end(), two.begin(), two.end());
        if (!s.empty() && hasblocked(d.cs, t)) {
            lines.push_back(s);
            t = two;
        }
        s = t;
        if (length(s) + 2 > d.width || c + 1 == ls.fresh.size()) {
            lines.push_back(s);
            s.clear();
        }
    }
    idline older = chartchars(d.cs, d.ho, d.n, false);
    lines.push_back(drawn(d, ls.fresh, older, std::min(randline, d.width)));
}

// A character that no word holds comes back in a sentence; where none is
// left to drill (ゎ and ヮ have none), or in the last lesson, it comes
// back drawn: one line of such characters, in place of a line of words,
// or in a closing review of a sentence.
struct wordless {
    idline ids;
    std::set<int> in;
};

static void addwordless(const course &cs, wordless &wl, int id)
{
    // The comma comes back with the words it joins.
    if (cs.wordswith[id].empty() && id != cs.comma && wl.in.insert(id).second)
        wl.ids.push_back(id);
}

// The characters due that no sentence left to drill holds.
static wordless unsaid(const draft &d, const lesson &ls)
{
    wordless wl;
    for (int id : ls.due) {
        const std::vector<int> &in = d.cs.sentenceswith[id];
        if (std::none_of(in.begin(), in.end(), [&](int s) { return d.use.sentences[s] < sentenceuses; }))
            addwordless(d.cs, wl, id);
    }
    return wl;
}

// In the last lesson, the characters due that its sentence lines left out.
static void addleftout(const course &cs, const lesson &ls, const std::vector<idline> &sl, wordless &wl)
{
    std::set<int> insl;
    for (const idline &l : sl)
        insl.insert(l.begin(), l.end());
    for (int id : ls.due)
        if (!insl.count(id))
            addwordless(cs, wl, id);
}

static void countchart(const draft &d, lessonlines &out)
{
    for (const idline &l : out.lines)
        for (int id : l) {
            out.typed++;
            out.onchart += onchart(d, id) ? 1 : 0;
        }
}

lessonlines buildlesson(const course &cs, usage &use, int n, int ho, int sentences)
{
    const lesson &ls = cs.lessons[n - 1];
    draft d{cs, use, n, ho, n <= earlylessons ? earlyline : maxline, {}, {}, {}};
    for (int id : ls.due)
        d.want[id] = dueweight;
    for (int id : ls.fresh)
        d.want[id] = freshweight;
    lessonlines out;
    std::vector<idline> &lines = out.lines;
    if (!ls.review)
        teachinglines(d, ls, lines);
    int total = ls.review ? maxlines : teachlines;
    idline known = chartchars(cs, ho, n, true);
    wordless wl = unsaid(d, ls);
    std::vector<idline> sl = sentencelines(d, sentences - (ls.review && !wl.ids.empty() && sentences > 0 ? 1 : 0));
    if (n == static_cast<int>(cs.lessons.size()))
        addleftout(cs, ls, sl, wl);
    if (!wl.ids.empty()) {
        idline l = drawnall(d, wl.ids, known, std::min(randline, d.width));
        lines.push_back(l);
        // Only the wordless characters count as brought back: the chart's
        // others drawn among them stand in no word, and a return that is
        // due for one of them must still come in a word or a sentence.
        for (int id : l)
            if (wl.in.count(id))
                out.brought.insert(id);
    }
    std::size_t room = static_cast<std::size_t>(std::max(0, total - static_cast<int>(lines.size() + sl.size())));
    std::vector<idline> words = wordlines(d, room);
    lines.insert(lines.end(), words.begin(), words.end());
    for (const std::vector<idline> *from : {&words, &sl})
        for (const idline &l : *from)
            out.brought.insert(l.begin(), l.end());
    // Too few words: lines drawn from the new characters and the chart's.
    idline pick = ls.review ? ls.due : ls.fresh;
    if (pick.empty())
        pick = known;
    while (lines.size() + sl.size() < minlines && !pick.empty())
        lines.push_back(drawn(d, pick, known, std::min(randline, d.width)));
    lines.insert(lines.end(), sl.begin(), sl.end());
    countchart(d, out);
    out.stuck = d.stuck;
    return out;
}
