// varku-mkbook --text: any text as a lesson. The text is read as varku
// reads a lesson written in UTF-8 (lesson/fromutf8): a text in EUC-JP or
// Shift_JIS is first turned into UTF-8 by the program's own table
// (term/charset), so that there is one way from a text to the table's
// characters. Each line of the text is broken after its sentence ends
// (。．！？ and the closing brackets that follow them), a sentence longer
// than a lesson line after its commas (、，), packing as many clauses as
// fit, and a clause longer still into even pieces. Blanks, ASCII or the
// ideographic space, are dropped: they are no keys. A line that holds a
// character varku cannot type from the table is left out, and the
// characters that left lines out are named.
#include "mkbook/course.h"
#include "base/base.h"
#include "lesson/fromutf8.h"
#include "table/table.h"
#include "term/charset.h"

#include <algorithm>
#include <cstdio>
#include <set>

// One character of the text.
struct piece {
    kchar c;                       // its bytes in the table's encoding, 0 when it has none there
    std::uint32_t cp;              // else its code point (an ASCII byte is one too)
};

using textline = std::vector<piece>;

static kchar both(kchar euc, kchar sjis) { return tableeuc ? euc : sjis; }

static bool isend(const piece &p)
{
    return p.c != 0 && (p.c == both(0xA1A3, 0x8142) || p.c == both(0xA1A5, 0x8144) || p.c == both(0xA1AA, 0x8149)
                        || p.c == both(0xA1A9, 0x8148));
}

// 」』） close what an end mark stands in: they stay with its sentence.
static bool iscloser(const piece &p)
{
    return p.c != 0 && (p.c == both(0xA1D7, 0x8176) || p.c == both(0xA1D9, 0x8178) || p.c == both(0xA1CB, 0x816A));
}

static bool iscomma(const piece &p)
{
    return p.c != 0 && (p.c == both(0xA1A2, 0x8141) || p.c == both(0xA1A4, 0x8143));
}

static bool isblank(const piece &p)
{
    return p.c == 0 ? p.cp == ' ' || p.cp == '\t' || p.cp == '\r' : p.c == both(0xA1A1, 0x8140);
}

// A text that is not UTF-8, turned into it from EUC-JP or Shift_JIS by
// the program's own Shift_JIS table (EUC-JP's two-byte characters by way
// of Shift_JIS, its half-width kana as Shift_JIS's single bytes); a byte
// that is no character there becomes U+FFFD, which no table holds.
static std::string toutf8(const std::string &line, bool euc)
{
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        auto b1 = static_cast<unsigned char>(line[i]);
        auto b2 = static_cast<unsigned char>(i + 1 < line.size() ? line[i + 1] : 0);
        unsigned char sj[2] = {b1, 0};
        std::size_t len = 1;
        if (euc && b1 == 0x8E && b2 != 0) {
            sj[0] = b2;
            len = 2;
        } else if (euc && b1 >= 0xA1 && b2 != 0) {
            if (!euctosjis(b1, b2, sj))
                sj[0] = 0x80;      // no character
            len = 2;
        } else if (!euc && ((b1 >= 0x81 && b1 <= 0x9F) || b1 >= 0xE0) && b2 != 0) {
            sj[1] = b2;
            len = 2;
        }
        char u[3];
        std::size_t n = b1 < 0x80 ? 0 : sjisutf8(sj[0], sj[1], u);
        if (b1 < 0x80)
            out += static_cast<char>(b1);
        else if (n > 0)
            out.append(u, n);
        else
            out += "\xEF\xBF\xBD";
        i += len;
    }
    return out;
}

// The text's lines in UTF-8, whichever of the three encodings it is in.
static std::vector<std::string> readutf8(const char *name)
{
    std::vector<std::string> lines = readlist(name);
    std::string all;
    for (const std::string &l : lines)
        all += l + "\n";
    FILE *mem = fmemopen(all.data(), all.size(), "r");
    bool utf8 = mem == nullptr || all.empty() || validutf8(mem);
    if (mem != nullptr)
        std::fclose(mem);
    // A byte-order mark (Windows editors write one) heads the text; it is
    // no character of it, and varku passes over it in a lesson too.
    if (utf8 && !lines.empty() && lines[0].compare(0, 3, "\xEF\xBB\xBF") == 0)
        lines[0].erase(0, 3);
    if (utf8)
        return lines;
    bool euc = iseuc(lines);
    for (std::string &l : lines)
        l = toutf8(l, euc);
    return lines;
}

// A UTF-8 line as the table's characters, blanks dropped.
static textline topieces(const std::string &utf8)
{
    std::string conv;
    std::vector<std::uint32_t> unheld;
    textline out;
    fromutf8(utf8, tableeuc, conv, unheld);
    std::size_t next = 0;
    for (std::size_t i = 0; i < conv.size();) {
        auto b = static_cast<unsigned char>(conv[i]);
        piece p{0, b};
        if (b >= 0x80 && i + 1 < conv.size()) {
            auto b2 = static_cast<unsigned char>(conv[i + 1]);
            if (b == unheldbyte && b2 == unheldbyte)
                p.cp = next < unheld.size() ? unheld[next++] : 0xFFFD;
            else
                p.c = static_cast<kchar>(b << 8 | b2);
            i += 2;
        } else {
            i++;
        }
        if (!isblank(p))
            out.push_back(p);
    }
    return out;
}

// The pieces of a line cut after each character that ends one, with
// what follows that character and belongs to it.
static std::vector<textline> cutafter(const textline &l, bool (*ends)(const piece &), bool (*follows)(const piece &))
{
    std::vector<textline> out;
    textline cur;
    for (std::size_t i = 0; i < l.size(); i++) {
        cur.push_back(l[i]);
        if (!ends(l[i]))
            continue;
        while (i + 1 < l.size() && follows(l[i + 1]))
            cur.push_back(l[++i]);
        out.push_back(cur);
        cur.clear();
    }
    if (!cur.empty())
        out.push_back(cur);
    return out;
}

static bool never(const piece &) { return false; }

// A clause longer than a line, in as few even pieces as fit.
static void evenpieces(const textline &l, std::vector<textline> &out)
{
    std::size_t parts = (l.size() + maxline - 1) / maxline;
    std::size_t each = (l.size() + parts - 1) / parts;
    for (std::size_t at = 0; at < l.size(); at += each)
        out.emplace_back(l.begin() + static_cast<long>(at), l.begin() + static_cast<long>(std::min(l.size(), at + each)));
}

// A sentence longer than a line: as many of its clauses in each line as fit.
static void packclauses(const textline &sentence, std::vector<textline> &out)
{
    textline cur;
    for (const textline &clause : cutafter(sentence, iscomma, never)) {
        if (cur.size() + clause.size() <= static_cast<std::size_t>(maxline)) {
            cur.insert(cur.end(), clause.begin(), clause.end());
            continue;
        }
        if (!cur.empty())
            out.push_back(cur);
        cur.clear();
        if (clause.size() <= static_cast<std::size_t>(maxline))
            cur = clause;
        else
            evenpieces(clause, out);
    }
    if (!cur.empty())
        out.push_back(cur);
}

static std::vector<textline> breaklines(const textline &l)
{
    std::vector<textline> out;
    for (const textline &sentence : cutafter(l, isend, iscloser)) {
        if (sentence.size() <= static_cast<std::size_t>(maxline))
            out.push_back(sentence);
        else
            packclauses(sentence, out);
    }
    return out;
}

// A character for the message: its Shift_JIS bytes, which the console
// writes in the terminal's charset, or an ASCII one as it is, or its code
// point.
static std::string named(const piece &p)
{
    std::string s;
    kchar c = p.c;
    unsigned char sj[2];
    if (c != 0 && tableeuc && !euctosjis(static_cast<unsigned char>(c >> 8), static_cast<unsigned char>(c & 0xFF), sj))
        c = 0;
    else if (c != 0 && tableeuc)
        c = static_cast<kchar>(sj[0] << 8 | sj[1]);
    if (c != 0) {
        putchar2(s, c);
        return s;
    }
    if (p.c == 0 && p.cp > 0x20 && p.cp < 0x7F)
        return std::string(1, static_cast<char>(p.cp));
    char buf[16];
    if (p.c != 0)
        std::snprintf(buf, sizeof buf, "0x%04X", p.c);
    else
        std::snprintf(buf, sizeof buf, "U+%04X", p.cp);
    return buf;
}

textlesson maketext(const char *name)
{
    std::set<kchar> typable;
    for (int cell = 0; cell < nkeys * nkeys; cell++)
        if (kchar c = cellchar(cell))
            typable.insert(c);
    textlesson tl;
    std::set<std::pair<kchar, std::uint32_t>> seen;
    for (const std::string &utf8 : readutf8(name))
        for (const textline &l : breaklines(topieces(utf8))) {
            tl.lines++;
            std::string line;
            bool keep = true;
            for (const piece &p : l) {
                if (p.c != 0 && typable.count(p.c)) {
                    putchar2(line, p.c);
                    continue;
                }
                keep = false;
                if (seen.insert({p.c, p.cp}).second) {
                    if (!tl.missing.empty())
                        tl.missing += ' ';
                    tl.missing += named(p);
                }
            }
            if (keep)
                tl.lesson += line + "\n";
            else
                tl.leftout++;
        }
    return tl;
}
