#pragma once
// The station lists at which a route's 3D models are sampled, one per area
// of its current cross-section block: the rounded pitch stations of the
// area, the ends of the excluded ranges, each station carrying the left
// (dValue) and right (dValue2) edge offsets of the margin cross-section.
// Made on first use between the start and the end of a build.
#include "core/records/TeskSyu.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"

#include <memory>
#include <vector>

namespace kel {

class TRDRouteData;

class TRDAreaStaLists {
public:
    // One empty slot per area of the route's current cross-section block.
    void Alloc(TRDRouteData& Route);
    void Free() {
        FStaList.clear();
        FOfkHei.clear();
    }
    // The offset lines of area i made from the current cross-section block.
    const THeiData* OfkHei(int i) const {
        return i >= 0 && i < static_cast<int>(FOfkHei.size()) ? FOfkHei[static_cast<std::size_t>(i)].get()
                                                              : nullptr;
    }
    int Count() const noexcept { return static_cast<int>(FStaList.size()); }
    // The list of area nAreaIdx, made on the first call; nullptr for an
    // area outside the slots. DivLine is the route list's switch.
    TStaList* Get(TRDRouteData& Route, int nAreaIdx, bool DivLine);

private:
    void Make(TRDRouteData& Route, int nAreaIdx, bool DivLine, TStaList& L);
    std::vector<std::unique_ptr<TStaList>> FStaList;
    std::vector<std::unique_ptr<THeiData>> FOfkHei;
};

// The station kind of a change station (structure ends, excluded-range ends).
inline constexpr std::uint32_t kStaKindChange = 0x1;
// The station kind where an offset line crosses an edge of the area.
inline constexpr std::uint32_t kStaKindEdgeCross = 0x200000;

// Adds, with kind kStaKindEdgeCross, the stations where an item of Hei
// crosses the left (dValue) or right (dValue2) edge line through L's
// stations, in the station-offset plane: only those strictly inside Syu's
// range and the build range PlotS .. PlotE widened by 0.5e-6, clamped to
// Syu's range; then merges duplicates.
void AddEdgeCrossStations(TStaList& L, const TTeskHEI* Hei, const TTeskSYU& Syu, double PlotS, double PlotE);

} // namespace kel
