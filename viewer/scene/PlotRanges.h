#pragma once
// Station ranges along which a line on one offset line of an area is drawn,
// and offset-line blocks shifted sideways (the strands of composite lines).
#include "core/records/TeskHei.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/HeiData.h"
#include "viewer/roadmodel/RouteNoseRanges.h"

#include <cstdint>
#include <functional>

namespace kel {

// What the range rule takes of the route: its nose ranges per side (items
// whose upper 16 bits of Attr2 and Attr1 give the lowest and highest line
// position, counted from the left edge, that the range applies to), its
// road exclusion ranges and the width-element kind of an offset line
// (-1 when it has no width item; 16 is a lane).
struct TPlotRangeSource {
    const TStaRange* NoseRange[2] = {nullptr, nullptr};
    // A route's own nose range lists; used for a side instead of NoseRange.
    const TNoseStaRangeList* NoseList[2] = {nullptr, nullptr};
    const TStaRange* ExcludeRangeRD = nullptr;
    std::function<int(int FkIdx)> WidthKind;
};

inline constexpr int kWidthKindLane = 16;

// The ranges between ssta and esta in which the line on offset line fkIdx of
// OfkHei is drawn; Lnn is the centre element of the width composition.
void MakePlotRage2(const TPlotRangeSource& ARoute, TStaRange& AStaRange, const TTeskHEI* OfkHei, int fkIdx,
                   int Lnn, double ssta, double esta);

// Block n becomes a copy of Source (items whole, flag bytes included) with
// the offsets moved by Distance. ERangeError "OffsetHei : out of index" for
// a block outside the data.
void OffsetHei(THeiData& AHei, int n, const TTeskHEI_BLOCK& Source, double Distance);
// Three blocks: block i is Source moved by Distance[i].
void OffsetHei(THeiData& AHei, const TTeskHEI_BLOCK& Source, const double (&Distance)[3]);

// A model is written with the route block only when it exists.
template <class TModel> bool IsModelData(const TModel* aModel) {
    return aModel != nullptr;
}

} // namespace kel
