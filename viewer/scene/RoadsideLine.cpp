/*
 * Steps master pitches, gathers an object's stations along its offset line and supplies the moved
 * line block that painters draw on. AddOnLine checks a station against the object, the build range
 * and the block before storing it, and stations may arrive in any order. Merge then sorts them and
 * folds duplicates, so it belongs after the last add and before the stations are read as a
 * sequence. PaintRoadsideRanges hands its moved block to a callback, one range at a time.
 */
#include "viewer/scene/RoadsideLine.h"

#include "viewer/scene/PlotRanges.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/scene3d/RDMST.h"

#include "core/values/StaList.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Half of a 1e-6 tolerance: for a line starting at 100, station 99.9999996 still counts as on it,
// 99.9999990 does not.
constexpr double kHalfTol = 0.5e-6;

} // namespace

TRoadsidePaintSource RoadsidePaintSourceOf(const TRDRouteData& Route, const TRDCalcHeightRec& Rec) {
    TRoadsidePaintSource s;
    s.Syu = Route.Syu();
    const TRDRouteData* r = &Route;
    const TRDCalcHeightRec* rec = &Rec;
    s.Height = [r, rec](double Sta, double Offset) { return r->RouteCalcH(*rec, Sta, Offset); };
    s.PlotSSta = Route.FPlotSSta;
    s.PlotESta = Route.FPlotESta;
    return s;
}

double StepPitch(double Pitch) {
    const double p = std::fabs(Pitch);
    return p >= 1e-8 && std::isfinite(p) ? p : 0.0;
}

std::vector<double> PitchStations(double Start, double Step, double Below, int First, int Limit) {
    std::vector<double> r;
    if (!(Step > 0))
        return r;
    // Each value from its index: a sum of steps would stop growing once
    // the step is lost against the station.
    for (int k = First; static_cast<int>(r.size()) < Limit; ++k) {
        const double s = Start + k * Step;
        // Negated so that a NaN station ends the loop as well.
        if (!(s < Below))
            break;
        r.push_back(s);
    }
    return r;
}

int PitchCount(double Length, double Step, int Limit) {
    if (!(Step > 0))
        return 0;
    // Length 1 with Step 0.3 gives 3 (0.3, 0.6, 0.9); with Step 0.5 it gives 1, as a step landing
    // on the far end is not counted.
    int n = 0;
    while (n < Limit && (n + 1) * Step < Length)
        ++n;
    return n;
}

bool TRoadsideStations::AddOnLine(const TRoadsidePaintSource& Src, const TTeskHEI_BLOCK* Block, double StSta,
                                  double EdSta, double Sta, std::int32_t Attr) {
    if (!(Sta > StSta - kHalfTol && Sta < EdSta + kHalfTol))
        return false;
    if (!(Sta > Src.PlotSSta - kHalfTol && Sta < Src.PlotESta + kHalfTol))
        return false;
    double d = 0;
    if (!HeiBlockOffsetAt(nullptr, Block, Sta, d))
        return false;
    Add(Sta, Attr, d);
    return true;
}

void TRoadsideStations::Merge() {
    std::stable_sort(FItems.begin(), FItems.end(),
                     [](const TRoadsideStation& a, const TRoadsideStation& b) { return a.Sta < b.Sta; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        // The write position never passes the read position, so the item before still holds its
        // sorted station, and a run is followed from neighbour to neighbour.
        if (i > 0 && CompareStaTol(FItems[i].Sta, FItems[i - 1].Sta) == 0) {
            FItems[out - 1].Attr |= FItems[i].Attr;
            continue;
        }
        FItems[out++] = FItems[i];
    }
    FItems.resize(out);
}

void AddRoadsideQuad(TKel3DModel& Model, bool Lit, const TM3DPoint (&Q)[4], std::int32_t Color) {
    if (Lit)
        Model.AddFaceBoth({Q[0], Q[1], Q[2], Q[3]}, Color, -1);
    else
        Model.AddFace(Q, 4, Color, -1);
}

TRDMST* RoadsideMaster(const TRDRoute& Route) {
    if (TRDMST* m = Route.RDMST())
        return m;
    return Route.MstGetter()();
}

int RoadsideSide(int FkIdx, int Lnn, bool Reversed) {
    const int lr = FkIdx > Lnn ? 1 : 0;
    return Reversed ? 1 - lr : lr;
}

void PaintRoadsideRanges(const TTeskHEI_BLOCK& Block, double Dist, int FkIdx, int Lnn, bool Reversed,
                         const TStaRange& Ranges, const TRoadsideRangePaint& Paint) {
    // The moved block lives in this local, so Paint must not keep the pointer after it returns.
    THeiData shifted;
    shifted.SetBlockCount(1);
    OffsetHei(shifted, 0, Block, Reversed ? -Dist : Dist);
    const int LR = RoadsideSide(FkIdx, Lnn, Reversed);
    for (int r = 0; r < Ranges.Count(); ++r)
        Paint(shifted.GetBlocks(0), Ranges[r].ssta(), Ranges[r].esta(), LR);
}

} // namespace kel
