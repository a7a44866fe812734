/*
 * Walks the line-object rows of one area and hands each to the caller's painter with the station
 * ranges to draw. MakeLineObjects first collects cut-outs at the noses, then paints the rows on
 * the area's own edge lines, and last repeats linked rows on the nose's ramp lines and, where they
 * reach the end of the nose range, on the main route's lines. LineNoseOf condenses a route's nose
 * data into a TLineNose, whose pointers and range functions refer to the route's own data and are
 * valid only while that data stays in place. The ID of the model's current attribute is shared
 * state that the walk changes and restores.
 */
#include "viewer/scene/LineObjects.h"

#include "core/base/ScopedSetter.h"
#include "viewer/scene/PlotRanges.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RouteSources.h"

#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene3d/FukuInfo.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

// Lets stations that differ only by arithmetic noise compare equal: 120.0000001 and 120 both give
// 120.
double Round6(double v) {
    return std::round(v * 1e6) / 1e6;
}

// The area's station range, clipped to the alignment and the build range.
void AreaRange(TRDRoute& Route, int AreaIdx, double& s, double& e) {
    const TTeskSYU* syu = Route.Syu();
    const double a0 = syu ? syu->ssta : 0, a1 = syu ? syu->esta : 0;
    s = a0;
    e = a1;
    if (const TTeskOFK_BLOCK* b = Route.CurOfkBlock(); b && b->AREA && AreaIdx >= 0 && AreaIdx < b->nn) {
        // An area runs from its own station to that of the next area; the first keeps the
        // alignment's start and the last its end.
        if (AreaIdx > 0)
            s = b->AREA[AreaIdx].sta;
        if (AreaIdx + 1 < b->nn)
            e = b->AREA[AreaIdx + 1].sta;
    }
    s = std::max(std::min(s, a1), a0);
    e = std::max(std::min(e, a1), a0);
    // This clip may leave s above e: an area of 200 .. 300 with a build range of 320 .. 400 gives
    // 320 .. 300. Callers must test s < e before using the ends.
    s = std::max(s, Route.FPlotSSta);
    e = std::min(e, Route.FPlotESta);
}

const TFukuInfo* AreaFuku(TRDRoute& Route, int AreaIdx) {
    const TFukuBlock* fb = Route.CurFukuData();
    return fb && AreaIdx >= 0 && AreaIdx < fb->Count() ? &fb->GetItems(AreaIdx) : nullptr;
}

TTeskHEI_BLOCK* BlockOf(THeiData* H, int i) {
    return H && i >= 0 && i < H->BlockCount() ? H->GetBlocks(i) : nullptr;
}

// A 10 m stretch from a nose point, ends ordered, named by its row.
void AddCutOut(TStaRange& R, double np, int sgn, int row) {
    // A nose at 100 with sign -1 gives 90 .. 100, with sign 1 100 .. 110.
    const double e = np + 10.0 * sgn;
    R.Add(std::min(np, e), std::max(np, e), row, 0);
}

void MarkRoute(TKel3DModel& Model, int Index) {
    TModelAttr_Rec* a = Model.CurAttr();
    if (a->Mode != 0)
        a->ID = Index;
}

} // namespace

// Converts a nose row to a cross-section line index. With Lnn 3, rows 0, 1 and 2 become 1, 2 and
// 3, row 3 becomes 0, and rows from 4 on stay as they are. Negative rows pass through unchanged.
int NoseRowToLineIdx(int p, int Lnn) {
    if (p < 0)
        return p;
    if (p < Lnn)
        return p + 1;
    return p == Lnn ? 0 : p;
}

// An absent or unusable nose comes back with Valid unset, which callers test before reading
// anything else.
TLineNose LineNoseOf(TRDRoute& Route, int Side) {
    TLineNose n;
    if (!Route.GetValidNose(Side))
        return n;
    TCNoseData& c = Route.GetCNoseData(Side);
    if (!c.OkFlg)
        return n;
    n.Valid = true;
    n.NpStaR = c.NpStaR();
    n.NpStaC = c.NpStaC();
    n.SgnLR = c.SgnLR();
    n.SgnLC = c.SgnLC();
    n.FNpDistR = c.FNpDistR();
    n.FNpDistC = c.FNpDistC();
    // The nose line: the first linked entry marked as the nose line on each side.
    for (int i = 0; i < c.DAT.NoseNN && i < kNoseMaxLines; ++i) {
        const TNoseFkRec& f = c.DAT.NoseFK[i];
        n.Links.emplace_back(f.Kind, f.Index);
        // Kind 1 entries belong to the ramp and kind 0 entries to the main route. The test for a
        // negative position keeps the first marked entry when several are marked.
        if (f.NoseLine && f.Kind == 1 && n.RampRowPos < 0)
            n.RampRowPos = f.Index;
        if (f.NoseLine && f.Kind == 0 && n.MainRowPos < 0)
            n.MainRowPos = f.Index;
    }
    n.SkipLinkedEntry = Route.IsNoseHiki(Side) || Route.IsNoseMode3(Side);
    const TNoseStaRange& r = Route.GetNoseStaRange(Side);
    n.RangeS = r.stRmp;
    n.RangeE = r.edRmp;
    n.ContinuesOnMain = c.DAT.HeiFlg;
    n.HeiR = c.HeiR.get();
    n.HeiT = c.HeiT.get();
    TCNoseData* cp = &c;
    // The returned functions hold pointers into the nose data, not copies. They answer false for a
    // line outside the tables or without its flag, and leave s and e untouched then.
    auto range = [](const TNoseRange* R, const bool* F) {
        return [R, F](int w, double& s, double& e) {
            if (w < 0 || w >= kNoseMaxLines || !F[w])
                return false;
            // The two stored stations may come in either order, so they are sorted for the s < e
            // tests of the walk.
            s = std::min(R[w][0], R[w][1]);
            e = std::max(R[w][0], R[w][1]);
            return true;
        };
    };
    n.RampRange = range(cp->DAT.HeiStaR, cp->DAT.HeiFlgR);
    n.MainRange = range(cp->DAT.HeiStaC, cp->DAT.HeiFlgC);
    n.Main = Route.GetNoseCL(Side);
    n.MainIndex = Route.GetNoseCL_Idx(Side);
    n.MainArea = c.AreaIdx;
    n.RampHeights = Route.MakeCalcHeightRec(TRDCalcHMode::chNose, Side);
    n.MainHeights = Route.MakeCalcHeightRec(TRDCalcHMode::chTp, Side);
    return n;
}

void MakeLineObjects(TRDRoute& Route, TKel3DModel& Model, TStaList& StaList, int AreaIdx, THeiData& OfkHei,
                     const TWLineMakeParam& P, const TLineNoseSource& Noses) {
    if (!P.ElementList || !P.ElementInfo || !P.Painter)
        return;
    // A flagged side without a painter ends the whole step before anything is drawn, not just that
    // side's continuation.
    for (int n = 0; n < 2; ++n)
        if (P.NoseFlag[static_cast<std::size_t>(n)] && !P.NosePainter[static_cast<std::size_t>(n)])
            return;

    // The route index written into the current attribute is taken back on
    // every way out.
    const TScopedSetter keepId(Model.CurAttr()->ID);
    TStaRange work, exclude;
    double areaS = 0, areaE = 0;
    AreaRange(Route, AreaIdx, areaS, areaE);
    const TFukuInfo* fuku = AreaFuku(Route, AreaIdx);
    const int Lnn = fuku ? fuku->Lnn() : 0;
    TRDCalcHeightRec hrec = Route.MakeCalcHeightRec(TRDCalcHMode::chARA, 0);
    const int selfIdx = Route.IndexOnList();
    MarkRoute(Model, selfIdx);

    TLineNose noses[2];
    for (int n = 0; n < 2; ++n)
        noses[n] = Noses(Route, n);

    if (P.NoseExclusion) {
        // A ramp cuts its own rows at its own noses, using the ramp-side station, sign and row.
        if (Route.FPlotRamp)
            for (const TLineNose& nz : noses)
                if (nz.Valid)
                    AddCutOut(exclude, nz.NpStaR, nz.SgnLR, nz.RampRowPos);
        // A route with a DataFileCtl looks for ramps joined to that route's index instead of its
        // own.
        const int me = Route.DataFileCtl() ? Route.IndexOfParentList(Route.DataFileCtl()) : selfIdx;
        if (TRDRouteList* list = Route.ParentList())
            for (int k = 0; k < list->Count(); ++k) {
                TRDRoute* other = list->Items(k);
                if (!other->FPlotRamp)
                    continue;
                for (int n = 0; n < 2; ++n) {
                    const TLineNose o = Noses(*other, n);
                    // The ramp joins this route, so the cut-out uses the main-side station, sign
                    // and row of its nose.
                    if (o.Valid && o.MainIndex >= 0 && o.MainIndex == me)
                        AddCutOut(exclude, o.NpStaC, o.SgnLC, o.MainRowPos);
                }
            }
    }

    const TPlotRangeSource src = PlotRangeSourceOf(Route, fuku);
    for (int k = 0; k < P.Count; ++k) {
        int w = 0;
        double s = 0, e = 0;
        P.ElementInfo(Route.OfkIdx(), AreaIdx, k, w, s, e);
        const int f = Route.FukuIdxToOfkIdx(Route.OfkIdx(), AreaIdx, w);
        s = std::max(s, areaS);
        e = std::min(e, areaE);
        // A row outside the area has nothing here (the range list would
        // otherwise turn the reversed ends into the gap between them).
        if (s < e)
            MakePlotRage2(src, work, OfkHei.Memory(), f, Lnn, s, e);
        else
            work.Clear();
        if (P.NoseExclusion)
            for (int x = 0; x < exclude.Count(); ++x) {
                const TStaRangeItem& it = exclude.Items(x);
                // A cut-out shortens only the row it was made for. One whose nose had no marked
                // line carries a negative row and matches no k.
                if (it.Attr1() == k)
                    work.Exclude(it.ssta(), it.esta());
            }
        // This call is made even when work is empty or the line has no block, so a painter has to
        // cope with both.
        P.Painter(Model, StaList, hrec, BlockOf(&OfkHei, f), f, Lnn, work, k, false);
    }

    std::vector<int> rows;
    for (int n = 0; n < 2; ++n) {
        const TLineNose& nz = noses[n];
        if (!nz.Valid)
            continue;
        int start = -1;
        // Searches backwards for the last link to the ramp's nose line. The walk below starts
        // there, so links before it are not repeated along the nose.
        for (int i = static_cast<int>(nz.Links.size()) - 1; i >= 0; --i)
            if (nz.Links[static_cast<std::size_t>(i)].first == 1 &&
                nz.Links[static_cast<std::size_t>(i)].second == nz.RampRowPos) {
                start = i;
                break;
            }
        if (start < 0)
            continue;
        // In these nose modes the nose line's own entry is left out and the walk begins with the
        // one after it.
        if (nz.SkipLinkedEntry)
            ++start;
        for (int i = start; i < static_cast<int>(nz.Links.size()); ++i) {
            if (nz.Links[static_cast<std::size_t>(i)].first != 1)
                continue;
            // What is painted from here on carries the main route's index, also on the ramp's
            // lines; keepId brings back the old ID at the end.
            MarkRoute(Model, nz.MainIndex);
            rows.clear();
            P.ElementList(rows, Route.OfkIdx(), AreaIdx,
                          NoseRowToLineIdx(nz.Links[static_cast<std::size_t>(i)].second, Lnn));
            for (int row : rows) {
                int w = 0;
                double s = 0, e = 0;
                P.ElementInfo(Route.OfkIdx(), AreaIdx, row, w, s, e);
                // The row is cut to the overlap of all ranges: a row of 80 .. 200, a nose range of
                // 100 .. 180 and an area of 0 .. 150 leave 100 .. 150. A line without a ramp range
                // is not narrowed further.
                s = std::max({s, nz.RangeS, areaS});
                e = std::min({e, nz.RangeE, areaE});
                double rs = 0, re = 0;
                if (nz.RampRange && nz.RampRange(w, rs, re)) {
                    s = std::max(s, rs);
                    e = std::min(e, re);
                }
                work.Clear();
                if (s < e) {
                    work.Add(s, e, 0, 0);
                    // Each row gets its own copy of the height record, so a painter that alters it
                    // cannot affect the next row.
                    TRDCalcHeightRec h = nz.RampHeights;
                    P.Painter(Model, StaList, h, BlockOf(nz.HeiR, w), w, Lnn, work, row, false);
                }
                const TWLineRangePainter& np = P.NosePainter[static_cast<std::size_t>(n)];
                if (!np || !nz.ContinuesOnMain || !nz.Main)
                    continue;
                // Side 0 is tested at the start of the nose range and side 1 at its end. With
                // RangeS 100, a row starting at 100 goes on along the main route, while one
                // starting at 105 stops on the ramp.
                const bool reaches = n == 0 ? P.NoseFlag[0] && Round6(nz.RangeS) == Round6(s)
                                            : P.NoseFlag[1] && Round6(nz.RangeE) == Round6(e);
                if (!reaches)
                    continue;
                // The continuation needs the main route's own station list, so it is skipped when
                // Main is not a TRDRoute or has no list for that area.
                auto* main = dynamic_cast<TRDRoute*>(nz.Main);
                TStaList* mainSta = main ? main->GetStaList(nz.MainArea) : nullptr;
                double ms = 0, me = 0;
                if (!mainSta || !nz.MainRange || !nz.MainRange(w, ms, me))
                    continue;
                // The ends are now stations of the main route, so its build range applies, not
                // this area's.
                ms = std::max(ms, nz.Main->FPlotSSta);
                me = std::min(me, nz.Main->FPlotESta);
                work.Clear();
                if (ms < me)
                    work.Add(ms, me, 0, 0);
                // Compares the signs of the two nose distances: equal signs, or a zero on either
                // side, give true. Distances of -2 and 3 give a product of -1 and so false.
                const bool reversed = (nz.FNpDistC < 0   ? -1
                                       : nz.FNpDistC > 0 ? 1
                                                         : 0) *
                                          (nz.FNpDistR < 0   ? -1
                                           : nz.FNpDistR > 0 ? 1
                                                             : 0) >=
                                      0;
                TRDCalcHeightRec h = nz.MainHeights;
                // Stations, heights and edge block all come from the main side here; mixing in the
                // ramp's would place the row wrongly. The call is made with an empty range too.
                np(Model, *mainSta, h, BlockOf(nz.HeiT, w), w, Lnn, work, row, reversed);
            }
        }
    }
}

} // namespace kel
