// The word list: EDICT lines ("headword [reading] /gloss/.../") or one word
// a line (what follows a tab is not part of the word), in UTF-8, EUC-JP or
// Shift_JIS, whichever the table is not, too; and the sentence file and
// the character counts in the same encodings. Everything is turned into
// the table's encoding here, so that the course planner compares
// characters as the table's bytes.
#include "mkbook/mkbook.h"
#include "mkbook/mkbookmsg.h"
#include "base/base.h"
#include "base/utf8.h"
#include "table/table.h"
#include "term/term.h"
#include "term/console.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <set>
#include <string_view>

// A word list longer than this is not a word list.
constexpr std::size_t maxwords = 1000000;
constexpr std::size_t maxchars = 12;   // a word must fit a drill line easily
constexpr std::size_t maxsentence = 36;  // a sentence is a drill line of its own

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
bool iseuc(const std::vector<std::string> &lines)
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
    return true;
}

// UTF-8 text is read through the table itself: each character of the
// table, turned into UTF-8, stands for its cell, so a character the table
// lacks is simply not found. The two encodings' converters differ on a
// few signs (the wave dash above all), so both spellings are taken.
static std::map<std::string, kchar> utf8table()
{
    std::map<std::string, kchar> m;
    iconv_t cd = iconv_open("UTF-8", tableeuc ? "EUC-JP" : "CP932");
    if (cd == iconv_t(-1))
        return m;
    static const char *const twins[][2] = {
        {"\u301C", "\uFF5E"}, {"\u2212", "\uFF0D"}, {"\u2016", "\u2225"},
        {"\u00A2", "\uFFE0"}, {"\u00A3", "\uFFE1"}, {"\u00AC", "\uFFE2"}, {"\u2014", "\u2015"},
    };
    for (int j = 0; j < nkeys; j++)
        for (int k = 0; k < nkeys; k++) {
            char in[2] = {static_cast<char>(stroketab[j][k][0]), static_cast<char>(stroketab[j][k][1])};
            char out[8];
            char *ip = in, *op = out;
            std::size_t il = 2, ol = sizeof out;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            if (iconv(cd, &ip, &il, &op, &ol) == std::size_t(-1) || il != 0)
                continue;
            std::string u(out, sizeof out - ol);
            kchar c = static_cast<kchar>(static_cast<unsigned char>(in[0]) << 8 | static_cast<unsigned char>(in[1]));
            m.emplace(u, c);
            for (const auto &t : twins)
                for (int side = 0; side < 2; side++)
                    if (u == t[side])
                        m.emplace(t[1 - side], c);
        }
    iconv_close(cd);
    return m;
}

// Valid UTF-8 throughout with at least one character beyond ASCII: no
// real Shift_JIS or EUC-JP list is that.
static bool isutf8(const std::vector<std::string> &lines)
{
    bool wide = false;
    for (const std::string &l : lines)
        for (std::size_t i = 0; i < l.size();) {
            std::uint32_t cp;
            std::size_t n = utf8decode(reinterpret_cast<const unsigned char *>(l.data()) + i, l.size() - i, cp);
            if (n == 0)
                return false;
            wide = wide || n > 1;
            i += n;
        }
    return wide;
}

static bool splitutf8(std::string_view w, const std::map<std::string, kchar> &tab, bookword &out)
{
    out.clear();
    for (std::size_t i = 0; i < w.size();) {
        std::uint32_t cp;
        std::size_t n = utf8decode(reinterpret_cast<const unsigned char *>(w.data()) + i, w.size() - i, cp);
        if (n == 0)
            return false;
        auto it = tab.find(std::string(w.substr(i, n)));
        if (it == tab.end())
            return false;
        out.push_back(it->second);
        i += n;
    }
    return true;
}

// A list in any of the three encodings, line by line.
struct listreader {
    enum { utf8, euc, sjis } enc;
    std::map<std::string, kchar> tab;
    bool tabeuc;

    listreader(const std::vector<std::string> &lines, bool tableuc) : tabeuc(tableuc)
    {
        if (isutf8(lines)) {
            enc = utf8;
            tab = utf8table();
        } else {
            enc = iseuc(lines) ? euc : sjis;
        }
    }
    // The characters of a piece of text, false when one is not a
    // two-byte character the table's encoding holds.
    bool chars(std::string_view w, bookword &out) const;
};

bool listreader::chars(std::string_view w, bookword &out) const
{
    if (enc == utf8)
        return splitutf8(w, tab, out);
    return splitword(w, enc == euc, tabeuc, out);
}

struct wordset {
    std::vector<bookword> words;
    std::set<bookword> seen;
};

// A kanji is a word by itself (盾, 卵); a kana is not. Kanji begin at
// row 16 of JIS X 0208.
static bool iskanji(kchar c, bool euc)
{
    return (c >> 8) >= (euc ? 0xB0 : 0x88);
}

static void take(wordset &ws, const listreader &rd, std::string_view text)
{
    bookword w;
    if (rd.chars(text, w) && (w.size() >= 2 || (w.size() == 1 && iskanji(w[0], rd.tabeuc)))
        && w.size() <= maxchars && ws.seen.insert(w).second)
        ws.words.push_back(w);
}

std::vector<std::string> readlist(const char *name)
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
            putfmt(msgtoolong, name, maxwords);
            fatal();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    std::fclose(fp);
    return lines;
}

// A line's text without its blanks around it, up to a tab.
static std::string_view firstfield(std::string_view v)
{
    v = v.substr(0, v.find('\t'));
    std::size_t a = v.find_first_not_of(" \t"), b = v.find_last_not_of(" \t");
    return a == std::string_view::npos ? std::string_view() : v.substr(a, b - a + 1);
}

std::vector<bookword> readwords(const char *name, bool euc)
{
    std::vector<std::string> lines = readlist(name);
    listreader rd(lines, euc);
    bool marked = false;
    for (const std::string &l : lines)
        if (l.find("/(P)/") != std::string::npos) {
            marked = true;
            break;
        }
    wordset ws;
    for (const std::string &l : lines) {
        std::string_view v(l);
        if (v.empty() || v[0] == '#')
            continue;
        std::size_t gloss = v.find(" /");
        if (gloss == std::string_view::npos) {
            take(ws, rd, firstfield(v));
            continue;
        }
        if (marked && v.find("/(P)/") == std::string_view::npos)
            continue;
        std::size_t blank = v.find(' ');
        take(ws, rd, v.substr(0, blank));
        std::size_t open = v.find('[', blank);
        std::size_t close = v.find(']', blank);
        if (open != std::string_view::npos && open < gloss && close != std::string_view::npos && close > open)
            take(ws, rd, v.substr(open + 1, close - open - 1));
    }
    return ws.words;
}

std::vector<bookword> readsentences(const char *name, bool euc)
{
    std::vector<std::string> lines = readlist(name);
    listreader rd(lines, euc);
    // 。！？ in the table's encoding.
    const bookword ends = euc ? bookword{0xA1A3, 0xA1AA, 0xA1A9} : bookword{0x8142, 0x8149, 0x8148};
    std::vector<bookword> out;
    std::set<bookword> seen;
    for (const std::string &l : lines) {
        std::string_view v = firstfield(l);
        bookword s;
        if (v.empty() || v[0] == '#' || !rd.chars(v, s) || s.empty() || s.size() > maxsentence)
            continue;
        if (std::find(ends.begin(), ends.end(), s.back()) == ends.end() || !seen.insert(s).second)
            continue;
        out.push_back(s);
    }
    return out;
}

std::vector<bookword> readblocked(const char *name, bool euc)
{
    std::vector<std::string> lines = readlist(name);
    listreader rd(lines, euc);
    std::vector<bookword> out;
    for (const std::string &l : lines) {
        std::string_view v = firstfield(l);
        bookword w;
        if (!v.empty() && v[0] != '#' && rd.chars(v, w) && !w.empty())
            out.push_back(w);
    }
    return out;
}

std::map<kchar, long> readcounts(const char *name, bool euc)
{
    std::vector<std::string> lines = readlist(name);
    listreader rd(lines, euc);
    std::map<kchar, long> out;
    for (const std::string &l : lines) {
        std::string_view v(l);
        std::size_t tab = v.rfind('\t');
        bookword c;
        if (v.empty() || v[0] == '#' || tab == std::string_view::npos || !rd.chars(firstfield(v), c) || c.size() != 1)
            continue;
        // strtol gives LONG_MAX for a larger count, and a sum past it stays
        // there: the counts only order the characters.
        long n = std::strtol(std::string(v.substr(tab + 1)).c_str(), nullptr, 10);
        if (n <= 0)
            continue;
        long &sum = out[c[0]];
        sum = n > LONG_MAX - sum ? LONG_MAX : sum + n;
    }
    return out;
}
