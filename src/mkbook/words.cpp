// The word list: EDICT lines ("headword [reading] /gloss/.../") or one word
// a line, in EUC-JP or Shift_JIS, whichever the table is not, too. The
// words are turned into the table's encoding here, so that the course
// planner compares characters as the table's bytes.
#include "mkbook/mkbook.h"
#include "base/base.h"
#include "term/term.h"
#include "term/console.h"

#include <cstring>
#include <set>
#include <string_view>

// A word list longer than this is not a word list.
constexpr std::size_t maxwords = 1000000;
constexpr std::size_t maxchars = 12;   // a word must fit a drill line easily

// Conversions between the two encodings, JIS X 0208 by arithmetic; false
// when the character has no place in the other one.
static bool euctosjis(kchar in, kchar &out)
{
    unsigned char sjis[2];
    if (!euctosjis(static_cast<unsigned char>(in >> 8), static_cast<unsigned char>(in & 0xFF), sjis))
        return false;
    out = static_cast<kchar>(sjis[0] << 8 | sjis[1]);
    return true;
}

static bool sjistoeuc(kchar in, kchar &out)
{
    int s1 = in >> 8, s2 = in & 0xFF;
    if (!((s1 >= 0x81 && s1 <= 0x9F) || (s1 >= 0xE0 && s1 <= 0xEF)))
        return false;
    if (s2 < 0x40 || s2 == 0x7F || s2 > 0xFC)
        return false;
    int j1 = (s1 <= 0x9F ? s1 - 0x81 : s1 - 0xC1) * 2 + 0x21;
    int j2;
    if (s2 >= 0x9F) {
        j1++;
        j2 = s2 - 0x9F + 0x21;
    } else {
        j2 = s2 - (s2 >= 0x80 ? 0x41 : 0x40) + 0x21;
    }
    if (j1 > 0x7E)
        return false;
    out = static_cast<kchar>((j1 | 0x80) << 8 | (j2 | 0x80));
    return true;
}

// EUC-JP throughout, or else taken as Shift_JIS: Shift_JIS kana lead with
// 0x82 and 0x83, which EUC-JP never uses, so a real list tells itself.
static bool iseuc(const std::vector<std::string> &lines)
{
    for (const std::string &l : lines)
        for (std::size_t i = 0; i < l.size(); i++) {
            unsigned char c = static_cast<unsigned char>(l[i]);
            if (c < 0x80)
                continue;
            std::size_t need = c == 0x8F ? 2 : 1;
            if (c != 0x8E && c != 0x8F && (c < 0xA1 || c > 0xFE))
                return false;
            for (std::size_t n = 1; n <= need; n++) {
                unsigned char t = i + n < l.size() ? static_cast<unsigned char>(l[i + n]) : 0;
                if (t < 0xA1 || t > 0xFE)
                    return false;
            }
            i += need;
        }
    return true;
}

// The two-byte characters of a word, in the table's encoding; false when
// the word holds anything else (ASCII, half-width kana, JIS X 0212) or a
// character that the table's encoding cannot hold.
static bool splitword(std::string_view w, bool listeuc, bool tabeuc, bookword &out)
{
    out.clear();
    for (std::size_t i = 0; i < w.size(); i += 2) {
        unsigned char b1 = static_cast<unsigned char>(w[i]);
        if (i + 1 >= w.size() || b1 < 0x81 || (listeuc && b1 < 0xA1) || (!listeuc && b1 >= 0xA0 && b1 <= 0xDF))
            return false;
        kchar c = static_cast<kchar>(b1 << 8 | static_cast<unsigned char>(w[i + 1]));
        if (listeuc != tabeuc && !(listeuc ? euctosjis(c, c) : sjistoeuc(c, c)))
            return false;
        out.push_back(c);
    }
    return out.size() >= 2 && out.size() <= maxchars;
}

struct wordset {
    std::vector<bookword> words;
    std::set<bookword> seen;
    bool listeuc, tabeuc;
};

static void take(wordset &ws, std::string_view text)
{
    bookword w;
    if (splitword(text, ws.listeuc, ws.tabeuc, w) && ws.seen.insert(w).second)
        ws.words.push_back(w);
}

static std::vector<std::string> readlist(const char *name)
{
    FILE *fp = opennamed(name);
    static textfile tf;
    textopen(tf, fp);
    std::vector<std::string> lines;
    std::string cur;
    char buf[4096];
    while (readtext(tf, buf, sizeof buf) == 1) {
        std::size_t n = std::strlen(buf);
        bool whole = n > 0 && buf[n - 1] == '\n';
        cur.append(buf, whole ? n - 1 : n);
        if (whole) {
            lines.push_back(cur);
            cur.clear();
        }
        if (lines.size() > maxwords) {
            std::fclose(fp);
            putfmt("varku-mkbook: %s: more than %zu lines\n", name, maxwords);
            fatal();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    std::fclose(fp);
    return lines;
}

std::vector<bookword> readwords(const char *name, bool euc)
{
    std::vector<std::string> lines = readlist(name);
    bool listeuc = iseuc(lines);
    bool marked = false;
    for (const std::string &l : lines)
        if (l.find("/(P)/") != std::string::npos) {
            marked = true;
            break;
        }
    wordset ws{{}, {}, listeuc, euc};
    for (const std::string &l : lines) {
        std::string_view v(l);
        if (v.empty() || v[0] == '#')
            continue;
        std::size_t gloss = v.find(" /");
        if (gloss == std::string_view::npos) {
            // One word a line: blanks around it are not part of it.
            std::size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
            if (a != std::string_view::npos)
                take(ws, v.substr(a, b - a + 1));
            continue;
        }
        if (marked && v.find("/(P)/") == std::string_view::npos)
            continue;
        std::size_t blank = v.find(' ');
        take(ws, v.substr(0, blank));
        std::size_t open = v.find('[', blank);
        std::size_t close = v.find(']', blank);
        if (open != std::string_view::npos && open < gloss && close != std::string_view::npos && close > open)
            take(ws, v.substr(open + 1, close - open - 1));
    }
    return ws.words;
}
