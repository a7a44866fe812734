#pragma once
// The 17 height line styles the height tools read from the user's settings:
// the built-in entries, then the stored list over them (the first entry's
// value, 5 by default, is the interval of the round-height condition).
#include "engine/drawing/EditRecords.h"

#include <array>

namespace kel {

inline constexpr int kHeightLineStyleCount = 17;
using THeightLineStyles = std::array<TLuLineStyle, kHeightLineStyleCount>;

THeightLineStyles ReadRegHeightLineStyles();

} // namespace kel
