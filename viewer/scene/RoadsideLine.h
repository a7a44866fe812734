#pragma once
// What the noise-barrier and guardrail steps share: the route services a
// painter takes, the stepping of master pitches, the stations of one
// object along its offset line, and the set-up of the line-object walk
// over the step's rows (rows of one area, on one offset line, continued
// across the route's noses where the ramp row says so).
#include "viewer/scene/LineObjects.h"
#include "viewer/scene/RDRoute.h"

#include "viewer/roadmodel/RoadsideRows.h"
#include "viewer/roadmodel/RouteHeights.h"
#include "viewer/scene3d/Kel3DModel.h"

#include "core/records/TeskHei.h"
#include "core/records/TeskSyu.h"
#include "core/values/StaRange.h"
#include "engine/roaddata/HeiData.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace kel {

class TStaList;
class TRDRouteData;
class TRDMST;

// The route a painter builds along: its alignment, its road height at a
// station and offset, and its build range.
struct TRoadsidePaintSource {
    TTeskSYU* Syu = nullptr;
    std::function<double(double Sta, double Offset)> Height;
    double PlotSSta = 0, PlotESta = 0;
};

// Route's services through the height record Rec (both must outlive the
// result).
TRoadsidePaintSource RoadsidePaintSourceOf(const TRDRouteData& Route, const TRDCalcHeightRec& Rec);

// The step of a master pitch: its size, or 0 when it is below 1e-8 or not
// a number (the loops then take no intermediate steps). A negative pitch
// would otherwise never advance.
double StepPitch(double Pitch);

// Most steps a pitch loop takes: a pitch tiny against its length stops
// here instead of exhausting memory.
inline constexpr int kMaxPitchStations = 200000; // along the route
inline constexpr int kMaxPitchPoints = 1000;     // up a section

// Start + k * Step for k = First, First + 1, ... while below Below, at most
// Limit values (none for a zero step).
std::vector<double> PitchStations(double Start, double Step, double Below, int First, int Limit);
// The number of k >= 1 with k * Step < Length (0 for a zero step), at most Limit.
int PitchCount(double Length, double Step, int Limit);

// The stations of one object along its line: each with its attribute
// (bit 0: a cross outline or a post there) and the line's offset.
struct TRoadsideStation {
    double Sta = 0;
    std::int32_t Attr = 0;
    double Offset = 0;
};
class TRoadsideStations {
public:
    int Count() const noexcept { return static_cast<int>(FItems.size()); }
    const TRoadsideStation& operator[](int i) const { return FItems[static_cast<std::size_t>(i)]; }
    TRoadsideStation& At(int i) { return FItems[static_cast<std::size_t>(i)]; }
    void Add(double Sta, std::int32_t Attr, double Offset = 0) { FItems.push_back({Sta, Attr, Offset}); }
    // Adds Sta when it lies strictly within StSta .. EdSta and the build
    // range widened by half the default tolerance and Block has an item
    // containing it, with the offset there; false when refused.
    bool AddOnLine(const TRoadsidePaintSource& Src, const TTeskHEI_BLOCK* Block, double StSta, double EdSta,
                   double Sta, std::int32_t Attr);
    // Sorted; a station equal (within half the default tolerance) to the
    // one before it is merged into the first of its run, attributes OR-ed.
    void Merge();

private:
    std::vector<TRoadsideStation> FItems;
};

// The side of a row's object (1 right, 0 left): right when the line lies
// right of the centre element; a reversed call exchanges it.
int RoadsideSide(int FkIdx, int Lnn, bool Reversed);
// Calls Paint for every range of Ranges in order with Block moved by Dist
// (by -Dist when reversed), the range's ends and the object's side.
using TRoadsideRangePaint =
    std::function<void(const TTeskHEI_BLOCK* Shifted, double SSta, double ESta, int LR)>;
void PaintRoadsideRanges(const TTeskHEI_BLOCK& Block, double Dist, int FkIdx, int Lnn, bool Reversed,
                         const TStaRange& Ranges, const TRoadsideRangePaint& Paint);

// The rows of block OfkIdx, area AreaIdx of a route's row data; null when
// there are none.
template <class Data>
auto AreaRowList(Data& D, int OfkIdx, int AreaIdx) -> decltype(&D.GetItems(0).GetItems(0)) {
    if (OfkIdx < 0 || OfkIdx >= D.Count())
        return nullptr;
    auto& B = D.GetItems(OfkIdx);
    if (AreaIdx < 0 || AreaIdx >= B.Count())
        return nullptr;
    return &B.GetItems(AreaIdx);
}

// A quadrilateral face: two-sided on a lit model, one-sided otherwise.
void AddRoadsideQuad(TKel3DModel& Model, bool Lit, const TM3DPoint (&Q)[4], std::int32_t Color);

// The road master the route builds with: the one lent for the build, else
// its list's; null when neither exists.
TRDMST* RoadsideMaster(const TRDRoute& Route);

// Paints row Row of master list Master over Ranges along Block, on the
// route of Src (a step's range painter).
template <class Rec, class List>
using TRoadsidePainter = void (*)(const TRoadsidePaintSource& Src, TKel3DModel& Model,
                                  const TStaList& StaList, const TTeskHEI_BLOCK* Block, int FkIdx, int Lnn,
                                  const TStaRange& Ranges, const Rec& Row, const List* Master, bool Reversed);

// Walks the rows of area AreaIdx (Rows: the route's row data; Style: the
// row's index into Master; NoseFlag: the ramp row's switch for continuing
// onto the main line). Each range list goes to Painter with the services
// of the route it lies on.
template <class Rec, class Data, class List>
void MakeRoadsideLines(TRDRoute& Route, TKel3DModel& Model, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
                       Data& Rows, const List* Master, std::int32_t Rec::*Style,
                       std::uint8_t TRampInfoRec::*NoseFlag, TRoadsidePainter<Rec, List> Painter,
                       const TLineNoseSource& Noses) {
    const int MasterCount = Master ? Master->Count() : 0;
    TRDRoute* self = &Route;
    Data* rows = &Rows;
    const auto rowAt = [rows](int Ofk, int Area, int Row) -> const Rec* {
        auto* L = AreaRowList(*rows, Ofk, Area);
        return L && Row >= 0 && Row < L->Count() ? L->GetItem(Row) : nullptr;
    };
    TWLineMakeParam P;
    const auto* own = AreaRowList(Rows, Route.OfkIdx(), AreaIdx);
    P.Count = own ? own->Count() : 0;
    P.ElementList = [self, rows, MasterCount, Style](std::vector<int>& Out, int Ofk, int Area, int LineIdx) {
        Out.clear();
        auto* L = AreaRowList(*rows, Ofk, Area);
        for (int k = 0; L && k < L->Count(); ++k) {
            const Rec& r = *L->GetItem(k);
            if (r.*Style >= 0 && r.*Style < MasterCount &&
                self->FukuIdxToOfkIdx(Ofk, Area, r.FkIndex) == LineIdx)
                Out.push_back(k);
        }
    };
    P.ElementInfo = [rowAt](int Ofk, int Area, int Row, int& WidthIdx, double& SSta, double& ESta) {
        const Rec* r = rowAt(Ofk, Area, Row);
        WidthIdx = r ? r->FkIndex : -1;
        SSta = r ? r->SSta : 0;
        ESta = r ? r->ESta : 0;
    };
    // The rows are the route's own; the geometry that of the route painted on.
    const int ofk = Route.OfkIdx();
    const auto painter = [=](TRDRouteData* On) -> TWLineRangePainter {
        return [=](TKel3DModel& M, TStaList& L, TRDCalcHeightRec& HRec, const TTeskHEI_BLOCK* Block,
                   int LineIdx, int Lnn, TStaRange& Ranges, int Row, bool Rev) {
            const Rec* r = rowAt(ofk, AreaIdx, Row);
            if (!r)
                return;
            Painter(RoadsidePaintSourceOf(*On, HRec), M, L, Block, LineIdx, Lnn, Ranges, *r, Master, Rev);
        };
    };
    P.Painter = painter(self);
    for (int se = 0; se < 2; ++se) {
        TRDRouteData* cl = Route.GetNoseCL(se);
        if (!cl || Route.RampData().Count() <= se)
            continue;
        P.NoseFlag[static_cast<std::size_t>(se)] = Route.RampData().GetItem(se)->*NoseFlag != 0;
        P.NosePainter[static_cast<std::size_t>(se)] = painter(cl);
    }
    P.NoseExclusion = false;
    MakeLineObjects(Route, Model, StaList, AreaIdx, OfkHei, P, Noses);
}

} // namespace kel
