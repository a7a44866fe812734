#pragma once
// The order-keeping unsigned image of a finite double, the key of radix
// sorts by a coordinate: a < b exactly when OrderedBits(a) < OrderedBits(b);
// -0 and +0 alike.
#include <cstdint>
#include <cstring>

namespace kel {

inline uint64_t OrderedBits(double d) {
    if (d == 0)
        d = 0;
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return (b & 0x8000000000000000ULL) ? ~b : (b | 0x8000000000000000ULL);
}

} // namespace kel
