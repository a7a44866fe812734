#pragma once
// Main points into fixed-element rows, shared by the conversions and the
// ramp construction (which converts into a scratch list of its own).
#include <cstdint>
#include <vector>

#include "core/records/TeskSyu.h"

namespace kel::solve {

// ramp false: fixed by points (orvCvToFIX); true: by point and direction
// (orvRmToFIX, dirFlg as given). Returns 0, 30, 35, 36 or 99.
std::int32_t MainPointsToFix(bool ramp, std::int32_t dirFlg, const TTeskSYU* syu, std::int32_t& curve,
                             std::vector<TTeskFIX_DATA>& out);

} // namespace kel::solve
