#include "core/base/internal/Utf8Check.h"

#include "platform/sys/Codec.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kel::xmlutil {

namespace {

// Moves i past the ASCII bytes from text[i] on (to the first byte with its
// high bit set, or to the end), copying them to out[i...] when Copy and
// noting an '&' among them in amp.
template <bool Copy>
inline void SkipAscii(const char* p, std::size_t n, std::size_t& i, char* out, bool& amp) noexcept {
#if defined(__SSE2__)
    const __m128i ampersand = _mm_set1_epi8('&');
    __m128i ampSeen = _mm_setzero_si128();
    auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    auto store = [out](std::size_t at, __m128i v) {
        if constexpr (Copy)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), v);
    };
    // Long runs 64 bytes a step; the block of the first high byte 16 bytes
    // at a time, and within those 16 bytes to the high byte itself.
    while (i + 64 <= n) {
        const __m128i a = load(i), b = load(i + 16), c = load(i + 32), d = load(i + 48);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))))
            break;
        ampSeen = _mm_or_si128(
            ampSeen, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, ampersand), _mm_cmpeq_epi8(b, ampersand)),
                                  _mm_or_si128(_mm_cmpeq_epi8(c, ampersand), _mm_cmpeq_epi8(d, ampersand))));
        store(i, a);
        store(i + 16, b);
        store(i + 32, c);
        store(i + 48, d);
        i += 64;
    }
    while (i + 16 <= n) {
        const __m128i a = load(i);
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(a));
        if (high) {
            const unsigned k = static_cast<unsigned>(std::countr_zero(high));
            const unsigned before = (1u << k) - 1;
            if (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, ampersand))) & before)
                amp = true;
            if constexpr (Copy)
                std::memcpy(out + i, p + i, k);
            i += k;
            break;
        }
        ampSeen = _mm_or_si128(ampSeen, _mm_cmpeq_epi8(a, ampersand));
        store(i, a);
        i += 16;
    }
    if (_mm_movemask_epi8(ampSeen))
        amp = true;
#else
    // Two words of 8 bytes a step.
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    while (i + 16 <= n) {
        std::uint64_t a, b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        if ((a | b) & kHigh)
            break;
        if constexpr (Copy)
            std::memcpy(out + i, p + i, 16);
        if (!amp && std::memchr(p + i, '&', 16))
            amp = true;
        i += 16;
    }
#endif
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) {
        if (p[i] == '&')
            amp = true;
        if constexpr (Copy)
            out[i] = p[i];
        ++i;
    }
}

template <bool Copy> TUtf8Copy Scan(std::string_view text, char* out) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::size_t i = 0;
    bool amp = false;
    for (;;) {
        SkipAscii<Copy>(p, n, i, out, amp);
        if (i >= n)
            return {std::string_view::npos, amp};
        // Characters past a high byte, one at a time, until ASCII again.
        do {
            const std::size_t at = i;
            if (NextUtf8CodePoint(text, i) == 0xFFFD && i == at + 1)
                return {at, amp};
            if constexpr (Copy)
                std::memcpy(out + at, p + at, i - at);
        } while (i < n && static_cast<unsigned char>(p[i]) >= 0x80);
    }
}

} // namespace

std::size_t FindInvalidUtf8(std::string_view text) noexcept {
    return Scan<false>(text, nullptr).InvalidAt;
}

TUtf8Copy CopyCheckedUtf8(std::string_view text, char* out) noexcept {
    return Scan<true>(text, out);
}

TUtf8Copy CheckUtf8(std::string_view text) noexcept {
    return Scan<false>(text, nullptr);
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
