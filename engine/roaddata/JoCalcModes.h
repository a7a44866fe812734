#pragma once
// Modes of the ground-line calculation from a drawing, a set held in one
// byte (bit n = mode n).
#include <cstdint>

namespace kel {

enum TJO_CalcMode : uint8_t {
    jocmSkipZero = 0,
    jocmShapeVect = 1,
    jocmShapeTIN = 2,
    jocmVertexOnly = 3,
    JocmHideProgress = 4,
};

struct TJO_CalcModes {
    uint8_t Bits = 0;

    constexpr TJO_CalcModes() = default;
    constexpr explicit TJO_CalcModes(uint8_t bits) : Bits(bits) {}
    constexpr TJO_CalcModes(TJO_CalcMode m) : Bits(uint8_t(1u << m)) {}
    constexpr bool Has(TJO_CalcMode m) const { return (Bits >> m) & 1u; }
    constexpr TJO_CalcModes& Include(TJO_CalcMode m) {
        Bits = uint8_t(Bits | (1u << m));
        return *this;
    }
    constexpr TJO_CalcModes& Exclude(TJO_CalcMode m) {
        Bits = uint8_t(Bits & ~(1u << m));
        return *this;
    }
    friend constexpr bool operator==(TJO_CalcModes a, TJO_CalcModes b) { return a.Bits == b.Bits; }
    friend constexpr TJO_CalcModes operator|(TJO_CalcModes s, TJO_CalcMode m) { return s.Include(m); }
};

// A set of modes written as `jocmShapeVect | jocmShapeTIN`.
constexpr TJO_CalcModes operator|(TJO_CalcMode a, TJO_CalcMode b) {
    return TJO_CalcModes().Include(a).Include(b);
}
static_assert(sizeof(TJO_CalcModes) == 1);

} // namespace kel
