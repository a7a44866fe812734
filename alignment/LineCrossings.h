#pragma once
// The crossings of a straight line with an alignment (or one of its offset
// lines) together with the points there, for callers of our own libraries
// that would otherwise list the stations (orvSyuLine) and then evaluate each
// of them (orvSyuXYD1): one call, one read of the records, the same results.
#include <cstdint>
#include <vector>

#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"

namespace kel::sorvan {

// A station where the line crosses, with the point there.
struct LineCrossing {
    double Sta = 0;        // as orvSyuLine lists it
    std::int32_t Code = 0; // orvSyuXYD1's result at Sta
    TTeskXYD Xyd{};        // and its record
};

// orvSyuLine over Range with Line (X, Y, direction), then orvSyuXYD1 at
// each station it lists: the same stations in the same order, each with
// the code and the record orvSyuXYD1 gives, to the bit. Returns orvSyuLine's
// code; Crossings is empty where that is not 0. No exception leaves it (an
// internal failure gives 3009, as at the exports).
std::int32_t SyuLineXYD(TTeskSYU* Syu, TTeskHEI_BLOCK* Block, const double (&Range)[2],
                        const double (&Line)[3], std::vector<LineCrossing>& Crossings) noexcept;

} // namespace kel::sorvan
