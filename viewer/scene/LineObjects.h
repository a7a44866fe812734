#pragma once
// The walk shared by the objects that run along one offset line of an
// area (white lines, noise barriers, guardrails): each row of the step's
// design data becomes the station ranges where its line exists, handed to
// the step's range painter; rows in the route's nose zones are painted on
// the ramp's nose lines and, where the design says so, continued on the
// main line's side of the nose.
#include "viewer/roadmodel/RouteHeights.h"

#include "core/values/StaRange.h"
#include "engine/roaddata/HeiData.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TRDRoute;
class TRDRouteData;
class TKel3DModel;
class TStaList;

// Paints the object of row Row over every range of Ranges along Block
// (line LineIdx of its offset-line data; Lnn the centre element).
using TWLineRangePainter = std::function<void(TKel3DModel& Model, TStaList& StaList, TRDCalcHeightRec& HRec,
                                              const TTeskHEI_BLOCK* Block, int LineIdx, int Lnn,
                                              TStaRange& Ranges, int Row, bool Reversed)>;

struct TWLineMakeParam {
    int Count = 0; // rows 0 .. Count - 1
    // The rows that lie on offset line LineIdx of the area.
    std::function<void(std::vector<int>& Rows, int OfkIdx, int AreaIdx, int LineIdx)> ElementList;
    // Row's width-element index and station range.
    std::function<void(int OfkIdx, int AreaIdx, int Row, int& WidthIdx, double& SSta, double& ESta)>
        ElementInfo;
    TWLineRangePainter Painter;
    // Per nose side: rows continue onto the main line, with that side's
    // painter bound to the main-line route.
    std::array<bool, 2> NoseFlag{false, false};
    std::array<TWLineRangePainter, 2> NosePainter;
    // Cut a 10 m stretch at each nose point out of the row the nose names.
    bool NoseExclusion = false;
};

// What the walk reads of one nose of a route.
struct TLineNose {
    bool Valid = false;            // a valid nose with complete data
    double NpStaR = 0, NpStaC = 0; // nose point on the ramp and on the main line
    int SgnLR = 1, SgnLC = 1;
    double FNpDistR = 0, FNpDistC = 0;
    int RampRowPos = -1, MainRowPos = -1;   // row positions of the nose line
    std::vector<std::pair<int, int>> Links; // line-link table: kind, row position
    bool SkipLinkedEntry = false;           // a nose shape that starts after the linked entry
    double RangeS = 0, RangeE = 0;          // the nose's station range on the ramp
    bool ContinuesOnMain = false;
    THeiData* HeiR = nullptr; // ramp-side lines
    THeiData* HeiT = nullptr; // main-line-side lines
    // Station range of width element w on the ramp / on the main line.
    std::function<bool(int w, double&s, double&e)> RampRange, MainRange;
    TRDRouteData* Main = nullptr; // the main-line route
    int MainIndex = -1;           // its index in the route list
    int MainArea = 0;             // the nose's area on the main line
    TRDCalcHeightRec RampHeights, MainHeights;
};

// The nose of side n of Route as the walk reads it.
using TLineNoseSource = std::function<TLineNose(TRDRoute& Route, int Side)>;
TLineNose LineNoseOf(TRDRoute& Route, int Side);

// Walks the rows of area AreaIdx (OfkHei: the area's offset lines).
// Nothing happens unless the element list, the element info and the
// painter are set and every side whose nose flag is set has its painter.
void MakeLineObjects(TRDRoute& Route, TKel3DModel& Model, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
                     const TWLineMakeParam& Param, const TLineNoseSource& Noses = LineNoseOf);

// A row position of the nose's line-link table as an offset-line index:
// left of the centre p + 1, the centre 0, right p; negative stays.
int NoseRowToLineIdx(int p, int Lnn);

} // namespace kel
