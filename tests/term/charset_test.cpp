// The output charset: which locales convert, and the conversion itself.
#include "term/charset.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

// One locale setting and the codeset expected for it. The three inputs go to outcodeset in this
// order; null stands for a variable that is not set, "" for one set to nothing.
struct localerow {
    const char *lcall, *lctype, *lang;
    const char *codeset;   // null: unchanged
};

// The first non-empty value decides alone, even if it names no codeset: "POSIX" before
// "ja_JP.UTF-8" gives null, with no fall through to the second. Case, the hyphen and an "@euro"
// suffix make no difference to UTF-8.
TEST(termcharset, localepicksthecodeset)
{
    const localerow rows[] = {
        {nullptr, nullptr, "ja_JP.UTF-8", "UTF-8"},
        {nullptr, nullptr, "en_US.utf8", "UTF-8"},
        {nullptr, nullptr, "C.UTF-8", "UTF-8"},
        {nullptr, nullptr, "de_DE.Utf-8@euro", "UTF-8"},
        {nullptr, "ja_JP.eucJP", nullptr, "EUC-JP"},
        {nullptr, nullptr, "ja_JP.EUC-JP", "EUC-JP"},
        {nullptr, nullptr, "ja_JP.ujis", "EUC-JP"},
        {nullptr, nullptr, "ja_JP.SJIS", nullptr},
        {nullptr, nullptr, "ja_JP", nullptr},
        {"C", nullptr, "ja_JP.UTF-8", nullptr},       // LC_ALL wins
        {"POSIX", "ja_JP.UTF-8", nullptr, nullptr},
        {"", "ja_JP.eucJP", "ja_JP.UTF-8", "EUC-JP"},  // an empty one does not count
        {"", "", "", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
    };
    for (const localerow &r : rows) {
        const char *cs = outcodeset(r.lcall, r.lctype, r.lang);
        // A std::string cannot be built from null, so null becomes "(none)" on both sides, and the
        // names compare by content rather than by pointer.
        std::string got = cs ? cs : "(none)";
        std::string want = r.codeset ? r.codeset : "(none)";
        EXPECT_EQ(got, want) << (r.lcall ? r.lcall : "-") << " " << (r.lctype ? r.lctype : "-") << " "
                             << (r.lang ? r.lang : "-");
    }
}

// Each chunk is a write of its own, so a lead byte ending one chunk has to be held until the next.
static std::string convchunks(const char *codeset, const std::vector<std::string> &chunks)
{
    charsetopen(codeset);
    std::string out;
    for (const std::string &c : chunks)
        charsetconv(c.data(), c.size(), out);
    // The flush must come before the converter is reopened: it brings out a lead byte still held,
    // as "?" for "a\x8a".
    charsetflush(out);
    // The charset is global state; null puts it back to unchanged for the tests that follow.
    charsetopen(nullptr);
    return out;
}

struct convrow {
    const char *what;
    const char *codeset;
    std::vector<std::string> chunks;
    std::string shown;
};

// Literals such as "\x80" "b" are split because b is a hex digit and would otherwise join the
// escape.
TEST(termcharset, conversion)
{
    // 漢字 ｱ and the NEC circled one ①, which EUC-JP lacks; 表 has 0x5C as
    // its second byte.
    const convrow rows[] = {
        {"UTF-8", "UTF-8", {"a\x8a\xbf\x8e\x9a\xb1\n"}, "a\xe6\xbc\xa2\xe5\xad\x97\xef\xbd\xb1\n"},
        {"EUC-JP", "EUC-JP", {"a\x8a\xbf\x8e\x9a\xb1\n"}, "a\xb4\xc1\xbb\xfa\x8e\xb1\n"},
        {"unchanged", nullptr, {"a\x8a\xbf\x8e\x9a\xb1\x80\n"}, "a\x8a\xbf\x8e\x9a\xb1\x80\n"},
        {"trail byte 0x5C", "UTF-8", {"\x95\x5c"}, "\xe8\xa1\xa8"},
        {"lead byte at the end of a write", "UTF-8", {"x\x8a", "\xbf" "y"}, "x\xe6\xbc\xa2y"},
        {"lead byte alone in a write", "UTF-8", {"\x8a", "", "\xbf"}, "\xe6\xbc\xa2"},
        {"vendor character", "UTF-8", {"\x87\x40"}, "\xe2\x91\xa0"},
        {"byte that is no character", "UTF-8", {"a\x80" "b\xff" "c"}, "a?b?c"},
        {"lead byte before ASCII", "UTF-8", {"\x81\x20" "b"}, "? b"},
        {"lead byte left at the end", "UTF-8", {"a\x8a"}, "a?"},
        {"character the target lacks", "EUC-JP", {"a\x87\x40" "b"}, "a??b"},
        {"ASCII escape bytes", "UTF-8", {"\x1b[18;24r\x1b[0m"}, "\x1b[18;24r\x1b[0m"},
    };
    for (const convrow &r : rows)
        EXPECT_EQ(convchunks(r.codeset, r.chunks), r.shown) << r.what;
}

// Output far longer than the converter's own buffer comes out whole.
TEST(termcharset, longoutput)
{
    std::string in, want;
    // 6000 bytes go in as a single write and 9000 come out, three for each two-byte character.
    for (int i = 0; i < 3000; i++) {
        in += "\x8a\xbf";
        want += "\xe6\xbc\xa2";
    }
    EXPECT_EQ(convchunks("UTF-8", {in}), want);
}
