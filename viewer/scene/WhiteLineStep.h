#pragma once
// The white-line step of one area of a road route: the stations the line
// builder walks (the area's stations with the zebra extension stations of
// the noses), the call-backs it takes, and the painting of one width
// element's line setting over its station ranges: a built-in kind (solid or
// dashed, white or yellow) or an entry of the road master's white-line list
// with up to three parallel strands.
#include "viewer/scene/WhiteLineStrip.h"

#include "viewer/roadmodel/RouteHeights.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/scene3d/RDMasterLists.h"

#include "core/records/TeskHei.h"
#include "core/values/StaRange.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TKel3DModel;
class TRDRouteData;
class TStaList;
class THeiData;
class TFukuInfo;

// The kind painted for a line setting: -4 .. -1 built in, k >= 0 master
// entry k; a setting beyond the master's entries paints kind -4. Only
// meaningful for a setting other than 0.
int WhiteLineKind(std::int32_t LStyle, int MasterCount);

// A built-in kind: the painted widths left and right of the offset line,
// its line type and colour index (0 white, 1 yellow).
struct TBuiltInLine {
    double Left = 0, Right = 0;
    TLineType Type = ltSolid;
    std::int32_t Color = 0;
};
TBuiltInLine BuiltInWhiteLine(int Kind, std::int32_t LPos, std::int32_t MstLR, bool Reversed);

// One strand of a master entry in painting order: its centre measured from
// the offset line and its setting.
struct TStrandPlan {
    double Centre = 0;
    TOneWLine Line;
};
std::array<TStrandPlan, 3> WhiteLineStrands(const TWLineInfo& Entry, std::int32_t LPos, std::int32_t MstLR,
                                            bool Reversed);

// What painting an element takes of its route.
struct TWLinePaintSource {
    TTeskSYU* Syu = nullptr;
    const TWLineList* Master = nullptr; // may be null: no master entries
    TRouteHeights3 Heights;             // road-surface heights of the area
    double PlotSSta = 0, PlotESta = 0;  // the build range
};

// Paints the element's line over every range of Ranges clipped to the build
// range; a range that is empty after clipping ends the painting. Nothing
// for a null block or record or LStyle 0. LineIdx and Lnn are not used.
void MakeWhiteLine_Ranges(const TWLinePaintSource& Route, TKel3DModel& Model, const TStaList& StaList,
                          const TTeskHEI_BLOCK* Block, int LineIdx, int Lnn, const TStaRange& Ranges,
                          const TFukuInfoRec* Rec, bool Reversed);

// Paints the line of width row Row over Ranges along Block (line LineIdx
// of the area's offset lines; Lnn the centre element).
using TWhiteLinePainter = std::function<void(TKel3DModel& Model, TStaList& StaList, TRDCalcHeightRec& HRec,
                                             const TTeskHEI_BLOCK* Block, int LineIdx, int Lnn,
                                             TStaRange& Ranges, int Row, bool Reversed)>;

// The call-backs the line builder takes, bound to the route (field for
// field what the line-object walk reads).
struct TWhiteLineCallbacks {
    int Count = 0; // width elements of the area less one: rows 0 .. Count - 1
    // The rows (element positions less one, from the second element on)
    // whose offset-line index is LineIdx.
    std::function<void(std::vector<int>& Rows, int OfkIdx, int AreaIdx, int LineIdx)> ElementList;
    // The row unchanged and the route's start and end stations.
    std::function<void(int OfkIdx, int AreaIdx, int Row, int& WidthIdx, double& SSta, double& ESta)>
        ElementInfo;
    TWhiteLinePainter Painter;
    // Per nose side: the ramp row's line flag, and the painter bound to the
    // nose's centre-line route.
    std::array<bool, 2> NoseFlag{false, false};
    std::array<TWhiteLinePainter, 2> NosePainter;
    bool NoseExclusion = true;
};

// The positions less one of the elements (from the second on) of Area
// whose offset-line index is HeiIdx.
std::vector<int> WhiteLineElements(const TFukuInfo* Area, int HeiIdx);

// Area's stations with, unless present, the zebra extension stations of
// Route's valid complete noses and of every listed route's nose whose
// centre line is Route (attribute 0, kind 1), sorted.
void WhiteLineStations(const TRDRouteData& Route, const TStaList& Area, TStaList& Out);

// The line builder of the area (model, stations, area, offset lines, call-backs).
using TWhiteLineBuilder = std::function<void(TKel3DModel& Model, TStaList& StaList, int Area,
                                             THeiData* OfkHei, const TWhiteLineCallbacks& Param)>;

// The step: clears the model's colours from index 2 on, marks its faces as
// road marking, gathers the stations and call-backs and runs Builder; the
// model's current attribute is restored on every exit.
void MakeWhiteLine(TRDRouteData& Route, TKel3DModel& Model, const TWLineList* Master, const TStaList& StaList,
                   int OfkIdx, int AreaIdx, THeiData* OfkHei, const TWhiteLineBuilder& Builder);

} // namespace kel
