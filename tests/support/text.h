// Files and text for the tests' fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iconv.h>
#include <optional>
#include <string>

// Writes bytes as the whole of the file at path, making its directories;
// a fixture that cannot be written fails the test that wanted it.
inline void writefile(const std::filesystem::path &path, const std::string &bytes)
{
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

// The whole of the file at path; empty when it cannot be read, which the
// test's comparison then shows.
inline std::string slurp(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// s written n times over.
inline std::string repeat(const std::string &s, int n)
{
    std::string r;
    for (int i = 0; i < n; i++)
        r += s;
    return r;
}

// How often what occurs in text, overlapping occurrences included.
inline std::size_t count(const std::string &text, const std::string &what)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

// Text converted between two encodings by the C library; nullopt when a
// character has no place in the target.
inline std::optional<std::string> convert(const std::string &s, const char *from, const char *to)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in = s, out(s.size() * 4 + 4, '\0');
    char *ip = in.data(), *op = out.data();
    std::size_t il = in.size(), ol = out.size();
    std::size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - ol);
    return out;
}

// The Shift_JIS bytes of readable UTF-8 text.
inline std::string sjis(const std::string &utf8)
{
    return convert(utf8, "UTF-8", "CP932").value_or("<no cp932>");
}

// Output in the codeset of its locale (Shift_JIS, CP932, by default) as
// UTF-8, to compare with readable text: a failed comparison then shows
// the text, not its bytes. ASCII, escape sequences included, is left as
// it is; a byte that starts no character shows as \xNN, so that it cannot
// pass for one.
inline std::string asutf8(const std::string &bytes, const char *codeset = "CP932")
{
    iconv_t cd = iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "(no converter from " + std::string(codeset) + ") " + bytes;
    std::string out;
    std::string in = bytes;
    char *ip = in.data();
    std::size_t il = in.size();
    while (il > 0) {
        char buf[256];
        char *op = buf;
        std::size_t ol = sizeof buf;
        std::size_t r = iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, sizeof buf - ol);
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(*ip));
            out += hex;
            ip++;
            il--;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

inline std::string fromsjis(const std::string &bytes)
{
    return asutf8(bytes, "CP932");
}
