/*
 * Turns a route's alignment, width and offset records into lines a drive can follow. The geometry
 * class picks a width area and its running item, RunLineOfItem turns that item into a boundary
 * block and a half-width shift, and RunDriveLine builds the line object from both. That object
 * owns its shifted offset items and hands the same block to the alignment routines for points,
 * lengths and circle hits, so the answers describe one line. It holds only a reference to the
 * route and asks it for alignment, profile and widths as calls need them, so the route must
 * outlive the line.
 */
#include "viewer/roadmodel/DriveGeometry.h"

#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene3d/FukuInfo.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskOfkMst.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkRecords.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace kel {

namespace {

// The master widths of one side, read without assuming alignment.
std::vector<double> SideWidths(const TTeskOFK_MST_BLOCK* mst, int lr) {
    std::vector<double> out;
    if (!mst)
        return out;
    // Both sides are copied out first, so lr must be 0 (left) or 1 (right). A side with no widths
    // yields an empty vector.
    TTeskOFK_MST_DATA side[2]{};
    std::memcpy(side, reinterpret_cast<const char*>(mst) + offsetof(TTeskOFK_MST_BLOCK, DATA), sizeof side);
    const TTeskOFK_MST_DATA& d = side[lr];
    if (d.nl <= 0 || !d.dd)
        return out;
    out.resize(static_cast<std::size_t>(d.nl));
    std::memcpy(out.data(), d.dd, out.size() * sizeof(double));
    return out;
}

// An index outside the array counts as width 0, so an item without a recorded width runs exactly
// on its boundary line.
double WidthAt(const double* dd, std::int32_t n, std::int32_t k) {
    return dd && k >= 0 && k < n ? dd[k] : 0.0;
}

} // namespace

// The running line is the middle of the item, reached by going half its width outward from its
// inner edge. With Lnn 3, left item 1 starts from block 2, the outer edge of its inner neighbour,
// and moves by -LeftDD[2] / 2. Item 3 touches the centre, so it starts from block 0 and moves by
// -LeftDD[0] / 2.
TRunLine RunLineOfItem(std::int32_t RunFkIdx, std::int32_t Lnn, const double* LeftDD, std::int32_t nLeft,
                       const double* RightDD, std::int32_t nRight) {
    TRunLine r;
    if (RunFkIdx <= 0)
        return r;
    if (RunFkIdx <= Lnn) {
        r.Block = RunFkIdx == Lnn ? 0 : RunFkIdx + 1;
        r.Shift = -WidthAt(LeftDD, nLeft, Lnn - RunFkIdx) / 2;
    } else {
        // Right items are numbered outward, so the inner neighbour is one lower: with Lnn 3, item
        // 6 takes block 5 and RightDD[2] / 2, item 4 takes block 0 and RightDD[0] / 2.
        r.Block = RunFkIdx == Lnn + 1 ? 0 : RunFkIdx - 1;
        r.Shift = WidthAt(RightDD, nRight, RunFkIdx - Lnn - 1) / 2;
    }
    return r;
}

TRouteDriveLine::TRouteDriveLine(TRDRouteData& Route, const TTeskHEI_BLOCK* Boundary, double Shift,
                                 double Sta1, double Sta2)
    : FRoute(Route) {
    if (Boundary && Boundary->NN > 0 && Boundary->DATA) {
        // The items are copied, so the caller may release or reuse Boundary once the constructor
        // returns.
        FItems.assign(Boundary->DATA, Boundary->DATA + Boundary->NN);
        std::memcpy(FBlock.Comment, Boundary->Comment, sizeof FBlock.Comment);
        FBlock.Flg = Boundary->Flg;
        FBlock.Ssta = Boundary->Ssta;
        FBlock.Esta = Boundary->Esta;
        for (TTeskHEI_DATA& d : FItems) {
            d.d1 += Shift;
            d.d2 += Shift;
        }
    } else {
        TTeskHEI_DATA d{};
        d.mode = 0;
        // The stations may come in either order; the item needs them ascending.
        d.lsta1 = std::min(Sta1, Sta2);
        d.lsta2 = std::max(Sta1, Sta2);
        FItems.push_back(d);
    }
    FBlock.NN = static_cast<std::int32_t>(FItems.size());
    // FBlock points into FItems, so FItems must not be resized or reassigned after this without
    // setting DATA and NN again.
    FBlock.DATA = FItems.data();
    if (TTeskSYU* syu = FRoute.Syu())
        FKfkLen.assign(static_cast<std::size_t>(std::max(syu->nn, 0)), TKfkLen{});
}

// Without an alignment the station itself is returned as the length, and StaAtLen mirrors this, so
// the two still invert each other.
double TRouteDriveLine::LenAtSta(double Sta) {
    double len = Sta;
    if (TTeskSYU* syu = FRoute.Syu())
        KfkLenAtSta(syu, FKfkLen, &FBlock, Sta, len);
    return len;
}

double TRouteDriveLine::StaAtLen(double Len) {
    double sta = Len;
    if (TTeskSYU* syu = FRoute.Syu())
        KfkStaAtLen(syu, FKfkLen, &FBlock, Len, sta);
    return sta;
}

double TRouteDriveLine::OffsetAt(double Sta) const {
    double off = 0;
    if (!HeiBlockOffsetAt(nullptr, &FBlock, Sta, off))
        off = 0;
    return off;
}

// Without an alignment xyd is left as the caller passed it and only the grade is reset to 0. The
// grade also stays 0 when the route has no profile or the profile lookup fails.
void TRouteDriveLine::PointAt(double Sta, TRDXYD& xyd, double& GradePercent) {
    GradePercent = 0;
    TTeskSYU* syu = FRoute.Syu();
    if (!syu)
        return;
    TTeskXYD p;
    std::memset(&p, 0, sizeof p);
    orvSyuXYD1(syu, &FBlock, Sta, &p);
    xyd.xc = p.xc;
    xyd.yc = p.yc;
    xyd.sc = p.sc;
    xyd.xx = p.xx;
    xyd.yy = p.yy;
    xyd.dd = p.dd;
    double gh = 0, h = 0, g = 0;
    if (TTeskJSF_BLOCK* jsf = FRoute.CurJsfBlock(); jsf && orvSyuXYD3_Plot(syu, jsf, Sta, &gh, &h, &g) == 0)
        GradePercent = g;
}

double TRouteDriveLine::HeightAt(double Sta) {
    // A route without widths (a scene route read with its models only)
    // drives at its profile's planned height.
    if (!FRoute.CurOfkBlock()) {
        double gh = 0, h = 0, g = 0;
        TTeskSYU* syu = FRoute.Syu();
        TTeskJSF_BLOCK* jsf = FRoute.CurJsfBlock();
        return syu && jsf && orvSyuXYD3(syu, jsf, Sta, &gh, &h, &g) == 0 ? h : 0.0;
    }
    // Inside a ramp nose the nose's surface, else the route's own section.
    const TRDCalcHeightRec rec = FRoute.MakeCalcHeightRec_Sta(Sta);
    return FRoute.RouteCalcH(rec, Sta, OffsetAt(Sta));
}

void TRouteDriveLine::Extent(double Sta1, double Sta2, double& x1, double& y1, double& x2, double& y2) {
    x1 = y1 = x2 = y2 = 0;
    TTeskSYU* syu = FRoute.Syu();
    if (!syu)
        return;
    // Samples at every main point inside the range and at even steps. The
    // line between two samples is no longer than the step plus its offset
    // times the turn between them (at most half a turn), so it stays within
    // half that of the samples.
    const double lo = std::min(Sta1, Sta2), hi = std::max(Sta1, Sta2);
    constexpr int kSteps = 64;
    std::vector<double> stas;
    for (int i = 0; i <= kSteps; ++i)
        stas.push_back(lo + (hi - lo) * i / kSteps);
    // The ends are already sampled, so only main points strictly between them are added. The list
    // need not be sorted, because a bounding box does not depend on order.
    for (std::int32_t i = 0; syu->data && i < syu->nn; ++i)
        if (syu->data[i].sta > lo && syu->data[i].sta < hi)
            stas.push_back(syu->data[i].sta);
    TRDXYD q;
    double g = 0;
    bool first = true;
    for (double s : stas) {
        PointAt(s, q, g);
        if (first) {
            x1 = x2 = q.xx;
            y1 = y2 = q.yy;
            first = false;
        }
        x1 = std::min(x1, q.xx), x2 = std::max(x2, q.xx);
        y1 = std::min(y1, q.yy), y2 = std::max(y2, q.yy);
    }
    double dmax = 0;
    for (const TTeskHEI_DATA& d : FItems)
        dmax = std::max({dmax, std::fabs(d.d1), std::fabs(d.d2)});
    // With a range of 640 the step is 10; if the largest offset is 4, the pad is (10 + 4 * pi) /
    // 2, about 11.3 on each side.
    const double pad = ((hi - lo) / kSteps + dmax * 3.141592653589793) / 2;
    x1 -= pad, y1 -= pad, x2 += pad, y2 += pad;
}

// Hits are appended to Out, which is left unchanged when there is no alignment or the search
// fails.
void TRouteDriveLine::CircleStations(double cx, double cy, double r, double Sta1, double Sta2,
                                     std::vector<double>& Out) {
    TTeskSYU* syu = FRoute.Syu();
    if (!syu || syu->nn <= 0)
        return;
    double range[2] = {std::min(Sta1, Sta2), std::max(Sta1, Sta2)};
    double circle[3] = {cx, cy, r};
    // At least one element, so data() and the capacity passed below are usable even if the
    // estimate is 0.
    std::vector<double> st(
        static_cast<std::size_t>(std::max<std::uint64_t>(sorvan::StationRoom(syu, &FBlock, 6), 1)));
    // Goes in as the room in st and comes back as the number of stations found; the clamp below
    // keeps the copy inside the buffer.
    std::int32_t n = static_cast<std::int32_t>(st.size());
    if (orvSyuArc(syu, &FBlock, range, circle, &n, st.data()) != 0)
        return;
    n = std::clamp(n, 0, static_cast<std::int32_t>(st.size()));
    Out.insert(Out.end(), st.begin(), st.begin() + n);
}

std::int32_t TRDDriveRouteGeometry::AreaCount(const TRDRouteData& Route) {
    const TTeskOFK_BLOCK* ofk = Route.CurOfkBlock();
    return ofk ? std::max(ofk->nn, 0) : 0;
}

// An area index out of range, or missing records, gives the whole route's range instead of an
// error.
void TRDDriveRouteGeometry::AreaRange(const TRDRouteData& Route, std::int32_t Area, double& s, double& e) {
    s = Route.ssta();
    e = Route.esta();
    const TTeskOFK_BLOCK* ofk = Route.CurOfkBlock();
    const TTeskSYU* syu = Route.Syu();
    if (!ofk || !syu || Area < 0 || Area >= ofk->nn)
        return;
    double r[2] = {s, e};
    OfkAreaStaRange(*syu, *ofk, Area, r);
    s = r[0];
    e = r[1];
}

namespace {

// The drive line along the running item of width area Info (its record
// AreaRec for the widths) over AlignRoute's alignment, from the boundary
// lines Lines; the centre line without a run item or boundary.
std::unique_ptr<IDriveLine> RunDriveLine(TRDRouteData& AlignRoute, THeiData* Lines,
                                         const TTeskOFK_AREA& AreaRec, const TFukuInfo& Info,
                                         std::int32_t Run, double Offset, double s, double e) {
    if (Run < 0)
        return std::make_unique<TRouteDriveLine>(AlignRoute, nullptr, 0, s, e);
    const std::vector<double> left = SideWidths(AreaRec.FK.MstBlk, 0),
                              right = SideWidths(AreaRec.FK.MstBlk, 1);
    const TRunLine line = RunLineOfItem(Run, Info.Lnn(), left.data(), static_cast<std::int32_t>(left.size()),
                                        right.data(), static_cast<std::int32_t>(right.size()));
    // The block number comes from the width item and may exceed the lines present, so it is
    // checked before use.
    const TTeskHEI_BLOCK* boundary =
        Lines && line.Block >= 0 && line.Block < Lines->BlockCount() ? Lines->GetBlocks(line.Block) : nullptr;
    if (boundary)
        return std::make_unique<TRouteDriveLine>(AlignRoute, boundary, line.Shift + Offset, s, e);
    // No such boundary line: the centre line moved by the same amount.
    TTeskHEI_DATA d{};
    d.mode = 0;
    d.lsta1 = s;
    d.lsta2 = e;
    // This block points at a local item, which works only because the TRouteDriveLine constructor
    // copies the items.
    TTeskHEI_BLOCK b{};
    b.NN = 1;
    b.DATA = &d;
    return std::make_unique<TRouteDriveLine>(AlignRoute, &b, line.Shift + Offset, s, e);
}

// The run item of an area driven forward or reversed (a Rvin-data route
// runs on its centre forward).
std::int32_t RunItem(const TRDRouteData& Route, const TFukuInfo& Info, bool Reversed) {
    if (Info.Count() == 0)
        return 0;
    // The reverse case is tested first, so the centre rule for Rvin data applies to forward
    // driving only.
    if (Reversed)
        return Info.RunFkIdxRev();
    return Route.IsRvinData() ? 0 : Info.RunFkIdx();
}

} // namespace

std::unique_ptr<IDriveLine> TRDDriveRouteGeometry::DriveLine(TRDRouteData& Route, std::int32_t Area,
                                                             bool Reversed, double Offset) {
    double s = 0, e = 0;
    AreaRange(Route, Area, s, e);
    TTeskOFK_BLOCK* ofk = Route.CurOfkBlock();
    TFukuBlock* fuku = Route.CurFukuData();
    // The width block and the Fuku data are separate lists, so the area must exist in both;
    // otherwise the line is the plain centre line over the range.
    if (!ofk || Area < 0 || Area >= ofk->nn || !fuku || Area >= fuku->Count())
        return std::make_unique<TRouteDriveLine>(Route, nullptr, 0, s, e);
    const TFukuInfo& info = fuku->GetItems(Area);
    std::unique_ptr<THeiData> hei = MakeHeiDataFromOfk(Route.Syu(), ofk, Area);
    return RunDriveLine(Route, hei.get(), ofk->AREA[Area], info, RunItem(Route, info, Reversed), Offset, s,
                        e);
}

std::unique_ptr<IDriveLine> TRDDriveRouteGeometry::TaperDriveLine(TRDRouteData& CL, TRDRouteData& Ramp,
                                                                  std::int32_t Nose, std::int32_t RampArea,
                                                                  bool Reversed, double Offset) {
    // Unlike DriveLine, this returns null when the nose, its taper lines or the ramp area is
    // absent, so callers must test the result.
    if (Nose < 0 || Nose > 1)
        return nullptr;
    const TCNoseData& nose = Ramp.GetCNoseData(Nose);
    TTeskOFK_BLOCK* ofk = Ramp.CurOfkBlock();
    TFukuBlock* fuku = Ramp.CurFukuData();
    if (!nose.HeiT || !ofk || RampArea < 0 || RampArea >= ofk->nn || !fuku || RampArea >= fuku->Count())
        return nullptr;
    const TFukuInfo& info = fuku->GetItems(RampArea);
    // The taper lines with the ramp area's centre boundary (block Lnn)
    // brought to the front, the others keeping their order.
    THeiData lines;
    lines.Assign(*nose.HeiT);
    // RunLineOfItem expects the centre line in block 0. With Lnn 2, blocks A B C D become A C B D
    // and then C A B D. The min keeps the index inside the list, and an empty list skips the loop.
    for (std::int32_t k = std::min(info.Lnn(), lines.BlockCount() - 1); k >= 1; --k)
        lines.BlockExchange(k, k - 1);
    // Widths and running item come from the ramp, while the alignment and station range are those
    // of CL.
    return RunDriveLine(CL, &lines, ofk->AREA[RampArea], info, RunItem(Ramp, info, Reversed), Offset,
                        CL.ssta(), CL.esta());
}

double TRDDriveRouteGeometry::PlotSSta(const TRDRouteData& Route) {
    return Route.FPlotSSta;
}
double TRDDriveRouteGeometry::PlotESta(const TRDRouteData& Route) {
    return Route.FPlotESta;
}

} // namespace kel
