/*
 * Builds, for each width area of a route, the list of stations to work at, with the left and right
 * edge offsets stored at every station. Alloc sizes the per-area slots and prepares the
 * height-line data; Get then fills a slot on first request through Make and hands out the stored
 * list afterwards. Make gathers stations from several sources, so offsets are written again once
 * the last source has added its own.
 */
#include "viewer/scene/AreaStaLists.h"

#include "viewer/roadmodel/RDRouteData.h"

#include "alignment/Sorvan.h"
#include "core/values/StaRange.h"
#include "core/values/ToleranceMath.h"
#include "engine/rail/RailData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/section/OfkRecords.h"

#include <algorithm>

namespace kel {

namespace {

// Slack for station comparisons: with an end at 200, a station of 200.0000004 still counts as
// inside, 200.0000006 does not.
constexpr double kHalfTol = 0.5e-6;

void AddRangeEnds(TStaList& L, const TStaRange& R, double st, double ed) {
    const auto add = [&](double s) {
        if (s > st - kHalfTol && s < ed + kHalfTol)
            L.Add(s, 0, TStaKinds(kStaKindChange));
    };
    for (int i = 0; i < R.Count(); ++i) {
        add(R[i].ssta());
        add(R[i].esta());
    }
}

// Left and right edge offsets (shifted with the area) at every station.
void SetEdgeOffsets(TStaList& L, TTeskOFK_BLOCK* ofkY, TTeskOFK_AREA* area) {
    // Both edges get the same area shift, so left -3, right 4 and shift 0.5 are stored as -2.5 and
    // 4.5.
    for (int i = 0; i < L.Count(); ++i) {
        TStaRec& rec = L.StaRec(i);
        double left = 0, right = 0, shift = 0;
        orvOfk_ph(0, ofkY, rec.dSta, &left);
        orvOfk_ph(1, ofkY, rec.dSta, &right);
        orvArea_shift(area, rec.dSta, &shift);
        rec.dValue = left + shift;
        rec.dValue2 = right + shift;
    }
}

} // namespace

// Needs edge offsets already stored in L, since each pair of neighbouring stations becomes one
// straight edge segment per side.
void AddEdgeCrossStations(TStaList& L, const TTeskHEI* Hei, const TTeskSYU& Syu, double PlotS, double PlotE) {
    if (!Hei || L.Count() < 2)
        return;
    std::vector<TFloatLine> edges[2];
    for (int k = 0; k + 1 < L.Count(); ++k) {
        const TStaRec& a = L.StaRec(k);
        const TStaRec& b = L.StaRec(k + 1);
        edges[0].push_back({a.dSta, a.dValue, b.dSta, b.dValue});
        edges[1].push_back({a.dSta, a.dValue2, b.dSta, b.dValue2});
    }
    // Hits are collected first and added to L only after the search.
    std::vector<double> found;
    for (int h = 0; h < Hei->hnn; ++h) {
        const TTeskHEI_BLOCK& blk = Hei->Block[h];
        for (int i = 0; i < blk.NN; ++i) {
            const TTeskHEI_DATA& d = blk.DATA[i];
            const TFloatLine seg{d.lsta1, d.d1, d.lsta2, d.d2};
            for (const auto& side : edges)
                for (const TFloatLine& e : side) {
                    TFloatPoint p;
                    if (!SegmentCrossPoint(seg, e, p))
                        continue;
                    if (p.x > Syu.ssta - kHalfTol && p.x < Syu.esta + kHalfTol && p.x > PlotS - kHalfTol &&
                        p.x < PlotE + kHalfTol)
                        found.push_back(std::clamp(p.x, Syu.ssta, Syu.esta));
                }
        }
    }
    // One station can be hit more than once, for instance on both edges or where two segments
    // join, hence the duplicate removal afterwards.
    for (double s : found)
        L.Add(s, 0, TStaKinds(kStaKindEdgeCross));
    L.DeleteDup();
}

void TRDAreaStaLists::Alloc(TRDRouteData& Route) {
    FStaList.clear();
    FOfkHei.clear();
    const int n = std::max(0, Route.AreaCount());
    FStaList.resize(static_cast<std::size_t>(n));
    TTeskOFK_BLOCK* ofk = Route.CurOfkBlock();
    // An area without data still gets a null entry, keeping FOfkHei indexed by area number.
    for (int i = 0; i < n; ++i)
        FOfkHei.push_back(Route.Syu() && ofk && i < ofk->nn ? MakeHeiDataFromOfk(Route.Syu(), ofk, i)
                                                            : nullptr);
}

// DivLine takes effect only on the call that builds the list; later calls return the stored one
// until Alloc runs again.
TStaList* TRDAreaStaLists::Get(TRDRouteData& Route, int nAreaIdx, bool DivLine) {
    if (nAreaIdx < 0 || nAreaIdx >= Count())
        return nullptr;
    auto& slot = FStaList[static_cast<std::size_t>(nAreaIdx)];
    if (!slot) {
        auto L = std::make_unique<TStaList>();
        Make(Route, nAreaIdx, DivLine, *L);
        slot = std::move(L);
    }
    return slot.get();
}

void TRDAreaStaLists::Make(TRDRouteData& Route, int nAreaIdx, bool DivLine, TStaList& L) {
    TTeskSYU* syu = Route.Syu();
    TTeskOFK_BLOCK* ofkY = Route.CurOfkYoyuuBlock();
    if (!syu || !ofkY || nAreaIdx >= ofkY->nn)
        return;
    TTeskOFK_AREA* area = &ofkY->AREA[nAreaIdx];
    const bool last = nAreaIdx == ofkY->nn - 1;
    // The first area starts at the alignment's start, whatever its own station says. An area from
    // 100 to 200 with a plot range of 150 to 1000 yields 150 to 200.
    double st = nAreaIdx == 0 ? syu->ssta : area->sta;
    double ed = last ? syu->esta : ofkY->AREA[nAreaIdx + 1].sta;
    st = std::max(st, syu->ssta);
    ed = std::min(ed, syu->esta);
    st = std::max(st, Route.FPlotSSta);
    ed = std::min(ed, Route.FPlotESta);
    Route.GetRoundSta(L, Route.CurJsfBlock(), area, last, DivLine, Route.FDivPitch, st, ed);
    L.SetStSta(st);
    L.SetEdSta(ed);
    if (IsInsertFH(area->PH)) {
        // The crossing search reads these offsets, so they must be set before it.
        SetEdgeOffsets(L, ofkY, area);
        const THeiData* hei = FOfkHei[static_cast<std::size_t>(nAreaIdx)].get();
        AddEdgeCrossStations(L, hei ? hei->Memory() : nullptr, *syu, Route.FPlotSSta, Route.FPlotESta);
    }
    bool added = false;
    for (const TStaRange* R : {&Route.ExcludeRangeRD(), &Route.ExcludeRangeNR()})
        if (R->Count() > 0) {
            AddRangeEnds(L, *R, st, ed);
            added = true;
        }
    if (added)
        L.DeleteDup();
    if (TRailData* rail = Route.CurRailData()) {
        rail->AddStaList(L);
        L.DeleteDup();
    }
    // Stations added since the list was first made have no offsets yet.
    SetEdgeOffsets(L, ofkY, area);
}

} // namespace kel
