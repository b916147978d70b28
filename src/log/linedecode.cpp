// A line record decoded into its characters: the model text paired with
// the stroke pairs, each character with its keys, its marks and its
// recall time. varku-stats and varku-next both read a line through this,
// so that they agree on what a line holds and on which lines are damaged.
//
// The text is read by the program's one UTF-8 decoder (base/utf8.h).
#include "log/logread.h"
#include "base/utf8.h"

// Each whole pair's strokes are the first two adjacent bytes of the keys
// that match them, at or after the end of the whole pair before (from):
// the alignment keeps the order of the model. Its time runs from the key
// before its first stroke (or from the model line shown) to its second.
static std::int32_t recalltime(const linerecord &rec, std::string_view keys, char k1, char k2,
                               std::size_t &from)
{
    std::size_t a = from;
    while (a + 1 < keys.size() && !(keys[a] == k1 && keys[a + 1] == k2))
        a++;
    if (a + 1 >= keys.size() || a + 1 >= rec.ntimes)
        return -1;                     // no writer leaves a whole pair unfound
    from = a + 2;
    return rec.times[a + 1] - (a > 0 ? rec.times[a - 1] : 0);
}

bool decodeline(const linerecord &rec, const layoutpos *rl, decodedline &out)
{
    out.n = 0;
    std::string_view textfield, pairs;
    if (!logfieldbytes(rec.text, out.scratch[0], textfield) ||
        !logfieldbytes(rec.pairs, out.scratch[1], pairs) ||
        !logfieldbytes(rec.keys, out.scratch[2], out.keys) || out.keys.size() > maxlinekeys)
        return false;
    std::string_view whole = rec.whole, hinted = rec.hinted;
    if (whole.size() != (pairs.size() + 1) / 2)
        return false;
    bool timed = rec.timed && !out.keys.empty();
    std::size_t from = 0;
    const auto *text = reinterpret_cast<const unsigned char *>(textfield.data());
    std::size_t at = 0, tlen = textfield.size();
    for (std::size_t u = 0; u < whole.size(); u++) {
        if ((whole[u] != '0' && whole[u] != '1') ||
            (rec.timed && hinted[u] != '0' && hinted[u] != '1'))
            break;
        int p1 = rl ? (*rl)[static_cast<unsigned char>(pairs[2 * u])] : -1, p2 = -1;
        std::size_t unitlen = 1;
        if (2 * u + 1 < pairs.size()) {
            unitlen = 2;
            p2 = rl ? (*rl)[static_cast<unsigned char>(pairs[2 * u + 1])] : -1;
        }
        if (p1 >= 0 && p2 >= 0) {
            std::uint32_t cp = 0;
            std::size_t len = utf8decode(text + at, tlen - at, cp);
            if (len == 0 || out.n == maxlinechars) {
                out.n = 0;
                return false;
            }
            bool w = whole[u] == '1';
            std::int32_t recall = w && timed ? recalltime(rec, out.keys, pairs[2 * u], pairs[2 * u + 1], from) : -1;
            out.chars[out.n++] = linechar{cp, static_cast<std::int8_t>(p1), static_cast<std::int8_t>(p2), w,
                                          rec.timed && hinted[u] == '1', recall};
            at += len;
        } else {
            if (tlen - at < unitlen || textfield.compare(at, unitlen, pairs, 2 * u, unitlen) != 0) {
                out.n = 0;
                return false;
            }
            at += unitlen;
        }
        if (u + 1 == whole.size() && at == tlen)
            return true;
    }
    out.n = 0;
    return whole.empty() && tlen == 0;
}
