#include "core/base/internal/Utf8Check.h"

#include "platform/sys/Codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace kel::xmlutil {

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

inline std::uint64_t Word(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// Index (0..7) of the first byte in memory order of a word's high-bit mask.
inline std::size_t FirstHighByte(std::uint64_t mask) noexcept {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(std::countr_zero(mask)) / 8;
    else
        return static_cast<std::size_t>(std::countl_zero(mask)) / 8;
}

// Moves i past the ASCII bytes from text[i] on: to the first byte with its
// high bit set, or to the end.
inline void SkipAscii(const char* p, std::size_t n, std::size_t& i) noexcept {
    // Long runs 64 bytes a step, the block of the first high byte found
    // 16 bytes at a time, and each 16 bytes as two words.
    while (i + 64 <= n) {
        const char* q = p + i;
        const std::uint64_t any = Word(q) | Word(q + 8) | Word(q + 16) | Word(q + 24) | Word(q + 32) |
                                  Word(q + 40) | Word(q + 48) | Word(q + 56);
        if (any & kHighBits)
            break;
        i += 64;
    }
    while (i + 16 <= n) {
        const std::uint64_t a = Word(p + i) & kHighBits;
        const std::uint64_t b = Word(p + i + 8) & kHighBits;
        if (a) {
            i += FirstHighByte(a);
            return;
        }
        if (b) {
            i += 8 + FirstHighByte(b);
            return;
        }
        i += 16;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80)
        ++i;
}

} // namespace

std::size_t FindInvalidUtf8(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    for (;;) {
        SkipAscii(p, n, i);
        if (i >= n)
            return std::string_view::npos;
        // Characters past a high byte, one at a time, until ASCII again.
        do {
            const std::size_t at = i;
            if (NextUtf8CodePoint(text, i) == 0xFFFD && i == at + 1)
                return at;
        } while (i < n && static_cast<unsigned char>(p[i]) >= 0x80);
    }
}

std::size_t FindInvalidUtf8PerChar(std::string_view text) noexcept {
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        if (NextUtf8CodePoint(text, i) == 0xFFFD && i == at + 1)
            return at;
    }
    return std::string_view::npos;
}

} // namespace kel::xmlutil
