#pragma once
// What a model builder needs of one width area of a route's current blocks:
// the blocks, the area, its offset lines (owned) and its width-master
// entries, for the normal and the margin widths.
#include "core/records/TeskJsf.h"
#include "core/records/TeskOfk.h"
#include "engine/roaddata/HeiData.h"

#include <cstdint>
#include <memory>

namespace kel {

struct TRDMakeModelInfo {
    std::int32_t OfkIdx = 0, AreaIdx = 0, JsfIdx = 0;
    double StaArea[2] = {0, 0};
    TTeskJSF_BLOCK* lpJsf = nullptr;
    std::int32_t OfkCount = 0;
    TTeskOFK_BLOCK* lpOfk = nullptr;
    TTeskOFK_AREA* lpOfkArea = nullptr;
    std::unique_ptr<THeiData> OfkHei;
    TTeskOFK_BLOCK* lpOfkY = nullptr;
    TTeskOFK_AREA* lpOfkAreaY = nullptr;
    std::unique_ptr<THeiData> OfkHeiY;
    // Left [0] and right [1] width-master entries of the area.
    TTeskOFK_MST_DATA FkMst[2] = {};
    TTeskOFK_MST_DATA FkMstY[2] = {};
};

} // namespace kel
