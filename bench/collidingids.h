// Run ids chosen to collide under the unseeded hash a run index once used
// (std::hash<std::string_view> of libstdc++ on a 64-bit machine, a
// Murmur-style hash of 8-byte words): a word is multiplied, shifted into
// itself and multiplied again, then xored into the state, which is
// multiplied once more. Two words whose mixed values differ only in bit
// 63 leave states that differ only in bit 63, since multiplying by an odd
// number keeps that bit alone; a second pair of such words cancels it. So
// a block of two words has two variants that hash alike whatever comes
// before them, and 16 blocks make 65,536 ids of 256 bytes with one hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace colliding {

constexpr std::uint64_t mul = 0xc6a4a7935bd1e995u;
constexpr int shift = 47;

// The inverse of mul modulo 2^64, by Newton's steps.
constexpr std::uint64_t inverse(std::uint64_t a)
{
    std::uint64_t x = a;
    for (int i = 0; i < 6; i++)
        x *= 2 - a * x;
    return x;
}

// The word whose mixed value is k: k = f(w * mul) * mul, f(x) = x ^ x >> 47.
inline std::uint64_t unmix(std::uint64_t k)
{
    std::uint64_t y = k * inverse(mul);
    std::uint64_t x = y ^ (y >> shift);        // f is its own inverse past 32 bits
    return x * inverse(mul);
}

inline bool fieldsafe(std::uint64_t w)
{
    for (int b = 0; b < 8; b++) {
        auto c = static_cast<unsigned char>(w >> (8 * b));
        if (c == '\t' || c == '\n' || c == '\r' || c == 0x1a || c == 0 || c == '\\' || c < 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

// Two 16-byte variants of each of 16 blocks, with no byte that ends a
// field, a line or a text file, none that needs an escape.
inline std::vector<std::string> blocks()
{
    std::vector<std::string> out;
    std::uint64_t k = 0x9e3779b97f4a7c15u;
    auto next = [&]() {
        for (;;) {
            k = k * 6364136223846793005u + 1442695040888963407u;
            std::uint64_t a = unmix(k), b = unmix(k ^ (std::uint64_t{1} << 63));
            if (fieldsafe(a) && fieldsafe(b))
                return std::pair{a, b};
        }
    };
    auto bytes = [](std::uint64_t w) {
        std::string s(8, '\0');
        for (int b = 0; b < 8; b++)
            s[static_cast<std::size_t>(b)] = static_cast<char>(w >> (8 * b));
        return s;
    };
    for (int i = 0; i < 16; i++) {
        auto [a0, a1] = next();
        auto [b0, b1] = next();
        out.push_back(bytes(a0) + bytes(b0));
        out.push_back(bytes(a1) + bytes(b1));
    }
    return out;
}

// The n-th of the 65,536 ids: bit i of n picks the variant of block i.
inline std::string id(const std::vector<std::string> &bl, std::uint32_t n)
{
    std::string s;
    for (std::size_t i = 0; i < 16; i++)
        s += bl[2 * i + (n >> i & 1)];
    return s;
}

// A log of a run record for each id, then a line of each of the last
// thousand runs, which an index that probes in order of insertion finds
// last: about 21 MB, in the shape of version 1 that every reader takes.
inline std::string log(const char *layout)
{
    std::vector<std::string> bl = blocks();
    std::string out = "varku-log\t1\tqwerty\n";
    for (std::uint32_t n = 0; n < 65536; n++)
        out += "R\t1797584400\t" + id(bl, n) + "\tqwerty\t" + layout + "\t3.99999\n";
    for (std::uint32_t n = 65535; n > 64535; n--)
        out += "L\t1797584410\t" + id(bl, n) + "\tone\t\xe6\xbc\xa2\tqw\tqw\t0\t1\t500\t1\n";
    return out;
}

}  // namespace colliding
