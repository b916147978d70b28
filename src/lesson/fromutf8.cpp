// The check that a lesson source is UTF-8, and its conversion into the
// stroke table's encoding line by line (fromutf8.h).
#include "lesson/fromutf8.h"
#include "table/table.h"
#include "term/console.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iconv.h>
#include <sys/stat.h>

// Read in blocks; a sequence that a block cuts is carried into the next.
bool validutf8(FILE *fp)
{
    std::array<unsigned char, 65536 + 4> buf;
    std::size_t carry = 0;
    for (;;) {
        std::size_t n = std::fread(buf.data() + carry, 1, buf.size() - carry, fp);
        bool last = n == 0;
        n += carry;
        std::size_t i = 0;
        while (i < n) {
            // Plain ASCII is most of a lesson's bytes.
            if (buf[i] < 0x80) {
                i++;
                continue;
            }
            std::uint32_t cp;
            std::size_t len = utf8decode(buf.data() + i, n - i, cp);
            if (len == 0) {
                if (!last && n - i < 4)
                    break;
                return false;
            }
            i += len;
        }
        carry = n - i;
        for (std::size_t k = 0; k < carry; k++)
            buf[k] = buf[i + k];
        if (last)
            return carry == 0 && !std::ferror(fp);
    }
}

// One converter for each target, kept for the run: a lesson book is
// converted a line at a time.
static iconv_t converter(bool euc)
{
    static std::array<iconv_t, 2> cd = {reinterpret_cast<iconv_t>(-1), reinterpret_cast<iconv_t>(-1)};
    iconv_t &c = cd[euc ? 1 : 0];
    if (c == reinterpret_cast<iconv_t>(-1))
        c = iconv_open(euc ? "EUC-JP-MS" : "CP932", "UTF-8");
    return c;
}

// A cell holds one two-byte character: in EUC-JP both bytes 0xA1..0xFE,
// in Shift_JIS a lead byte and a trail byte. Half-width kana (one byte,
// or 0x8E and a byte in EUC-JP) and the three-byte characters of EUC-JP
// stand in no cell.
static bool cellcharacter(const char *s, std::size_t n, bool euc)
{
    if (n != 2)
        return false;
    auto b1 = static_cast<unsigned char>(s[0]), b2 = static_cast<unsigned char>(s[1]);
    if (euc)
        return b1 >= 0xa1 && b1 <= 0xfe && b2 >= 0xa1 && b2 <= 0xfe;
    return ((b1 >= 0x81 && b1 <= 0x9f) || (b1 >= 0xe0 && b1 <= 0xfc)) && b2 >= 0x40 && b2 != 0x7f;
}

bool fromutf8(const std::string &in, bool euc, std::string &out, std::vector<std::uint32_t> &unheld)
{
    iconv_t cd = converter(euc);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    for (std::size_t i = 0; i < in.size();) {
        std::uint32_t cp;
        std::size_t len = utf8decode(s + i, in.size() - i, cp);
        if (len == 1) {
            out += in[i++];
            continue;
        }
        // The source was checked whole, but a line may still end inside
        // a sequence that a read of the book cut; such bytes go as they are.
        if (len == 0) {
            out += in[i++];
            continue;
        }
        char shown[8];
        char *src = const_cast<char *>(in.data() + i), *dst = shown;
        std::size_t left = len, room = sizeof shown;
        bool ok = iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::size_t n = sizeof shown - room;
        if (ok && cellcharacter(shown, n, euc)) {
            out.append(shown, n);
        } else {
            out += static_cast<char>(unheldbyte);
            out += static_cast<char>(unheldbyte);
            unheld.push_back(cp);
        }
        i += len;
    }
    return true;
}

// The next whole line of the file, converted; false at the end of it.
static bool convertline(textfile &tf, converted &conv, int size)
{
    std::string raw;
    std::vector<char> piece(static_cast<std::size_t>(size));
    while (raw.empty() || raw.back() != '\n') {
        if (!readtext(tf, piece.data(), size))
            break;
        raw += piece.data();
        if (conv.start && raw.size() >= 3) {
            if (raw.compare(0, 3, "\xef\xbb\xbf") == 0)
                raw.erase(0, 3);
            conv.start = false;
        }
    }
    if (raw.empty())
        return false;
    conv.line.clear();
    conv.at = 0;
    conv.unheld.clear();
    fromutf8(raw, tableeuc, conv.line, conv.unheld);
    return true;
}

int readpiece(textfile &tf, converted &conv, char *buf, int size)
{
    if (!conv.on)
        return readtext(tf, buf, size);
    while (conv.at == conv.line.size())
        if (!convertline(tf, conv, size))
            return 0;
    std::size_t n = std::min(static_cast<std::size_t>(size - 1), conv.line.size() - conv.at);
    std::memcpy(buf, conv.line.data() + conv.at, n);
    buf[n] = '\0';
    conv.at += n;
    return 1;
}

bool readasutf8(textfile &tf, converted &conv)
{
    FILE *fp = tf.fp;
    struct stat st;
    if (conv.on || fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || std::fseek(fp, 0, SEEK_SET) != 0 ||
        !validutf8(fp) || std::fseek(fp, 0, SEEK_SET) != 0)
        return false;
    textopen(tf, fp);
    conv = converted{};
    conv.on = true;
    return true;
}
