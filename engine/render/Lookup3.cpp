#include "engine/render/Lookup3.h"

namespace kel {

namespace {

constexpr uint32_t Rot(uint32_t x, int k) noexcept {
    return (x << k) | (x >> (32 - k));
}

inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) noexcept {
    a -= c;
    a ^= Rot(c, 4);
    c += b;
    b -= a;
    b ^= Rot(a, 6);
    a += c;
    c -= b;
    c ^= Rot(b, 8);
    b += a;
    a -= c;
    a ^= Rot(c, 16);
    c += b;
    b -= a;
    b ^= Rot(a, 19);
    a += c;
    c -= b;
    c ^= Rot(b, 4);
    b += a;
}

inline void Final(uint32_t& a, uint32_t& b, uint32_t& c) noexcept {
    c ^= b;
    c -= Rot(b, 14);
    a ^= c;
    a -= Rot(c, 11);
    b ^= a;
    b -= Rot(a, 25);
    c ^= b;
    c -= Rot(b, 16);
    a ^= c;
    a -= Rot(c, 4);
    b ^= a;
    b -= Rot(a, 14);
    c ^= b;
    c -= Rot(b, 24);
}

// Four bytes as a little-endian word (n of them, the rest zero).
inline uint32_t Word(const uint8_t* k, size_t n) noexcept {
    uint32_t v = 0;
    for (size_t i = 0; i < n && i < 4; ++i)
        v |= uint32_t(k[i]) << (8 * i);
    return v;
}

// Four bytes as a little-endian word.
inline uint32_t Word4(const uint8_t* k) noexcept {
    return uint32_t(k[0]) | uint32_t(k[1]) << 8 | uint32_t(k[2]) << 16 | uint32_t(k[3]) << 24;
}

} // namespace

uint32_t hashlittle24(const void* key, uint32_t initval) noexcept {
    // One full block mixed, the second one as the final block.
    const auto* k = static_cast<const uint8_t*>(key);
    uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + 24u + initval;
    a += Word4(k);
    b += Word4(k + 4);
    c += Word4(k + 8);
    Mix(a, b, c);
    a += Word4(k + 12);
    b += Word4(k + 16);
    c += Word4(k + 20);
    Final(a, b, c);
    return c;
}

// Bytes are read one at a time, so the result is that of the little-endian
// algorithm on any alignment and any machine.
uint32_t hashlittle(const void* key, size_t length, uint32_t initval) noexcept {
    const auto* k = static_cast<const uint8_t*>(key);
    uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + uint32_t(length) + initval;
    while (length > 12) {
        a += Word(k, 4);
        b += Word(k + 4, 4);
        c += Word(k + 8, 4);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    if (length == 0)
        return c;
    a += Word(k, length);
    if (length > 4)
        b += Word(k + 4, length - 4);
    if (length > 8)
        c += Word(k + 8, length - 8);
    Final(a, b, c);
    return c;
}

} // namespace kel
