#pragma once
// Element kinds of alignment-element figures: the transition curves that
// are sampled along their abscissa and their abscissa forms.
#include <cstdint>

namespace kel {

// The transition kinds sampled along their abscissa: 7, 8, 11 and 12.
constexpr bool IsTclCurveType(std::int32_t Kind) noexcept {
    return Kind == 7 || Kind == 8 || Kind == 11 || Kind == 12;
}

// Their abscissa forms: 7 -> 9, 8 -> 10, 11 -> 13, 12 -> 14; others unchanged.
constexpr std::int32_t TclToXdCurveType(std::int32_t Kind) noexcept {
    switch (Kind) {
    case 7:
        return 9;
    case 8:
        return 10;
    case 11:
        return 13;
    case 12:
        return 14;
    default:
        return Kind;
    }
}

} // namespace kel
