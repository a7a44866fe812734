#pragma once
// The station lists at which a route's 3D models are sampled, one per area
// of its current cross-section block: the rounded pitch stations of the
// area, the ends of the excluded ranges, each station carrying the left
// (dValue) and right (dValue2) edge offsets of the margin cross-section.
// Made on first use between the start and the end of a build.
#include "engine/values/StaList.h"

#include <memory>
#include <vector>

namespace kel {

class TRDRouteData;

class TRDAreaStaLists {
public:
    // One empty slot per area of the route's current cross-section block.
    void Alloc(TRDRouteData& Route);
    void Free() { FStaList.clear(); }
    int Count() const noexcept { return static_cast<int>(FStaList.size()); }
    // The list of area nAreaIdx, made on the first call; nullptr for an
    // area outside the slots. DivLine is the route list's switch.
    TStaList* Get(TRDRouteData& Route, int nAreaIdx, bool DivLine);

private:
    void Make(TRDRouteData& Route, int nAreaIdx, bool DivLine, TStaList& L);
    std::vector<std::unique_ptr<TStaList>> FStaList;
};

// The station kind of a change station (structure ends, excluded-range ends).
inline constexpr std::uint32_t kStaKindChange = 0x1;

}  // namespace kel
