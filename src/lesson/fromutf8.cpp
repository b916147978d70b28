// The check that a lesson source is UTF-8, and its conversion into the
// stroke table's encoding line by line (fromutf8.h).
#include "lesson/fromutf8.h"
#include "base/utf8.h"
#include "term/charset.h"
#include "table/table.h"

#include <algorithm>
#include <array>
#include <cstring>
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

void fromutf8(const std::string &in, bool euc, std::string &out, std::vector<std::uint32_t> &unheld)
{
    const auto *s = reinterpret_cast<const unsigned char *>(in.data());
    for (std::size_t i = 0; i < in.size();) {
        std::uint32_t cp;
        std::size_t len = utf8decode(s + i, in.size() - i, cp);
        // The source was checked whole, but a line may still end inside
        // a sequence that a read of the book cut; such bytes go as they are.
        if (len <= 1) {
            out += in[i++];
            continue;
        }
        if (std::uint16_t c = cellcharof(cp, euc)) {
            out += static_cast<char>(c >> 8);
            out += static_cast<char>(c & 0xff);
        } else {
            out += static_cast<char>(unheldbyte);
            out += static_cast<char>(unheldbyte);
            unheld.push_back(cp);
        }
        i += len;
    }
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
