#include "viewer/scene/AreaStaLists.h"

#include "viewer/roadmodel/RDRouteData.h"

#include "alignment/Sorvan.h"
#include "engine/values/StaRange.h"

#include <algorithm>

namespace kel {

namespace {

constexpr double kHalfTol = 0.5e-6;

void AddRangeEnds(TStaList& L, const TStaRange& R, double st, double ed)
{
    const auto add = [&](double s) {
        if (s > st - kHalfTol && s < ed + kHalfTol) L.Add(s, 0, TStaKinds(kStaKindChange));
    };
    for (int i = 0; i < R.Count(); ++i) {
        add(R[i].ssta());
        add(R[i].esta());
    }
}

}  // namespace

void TRDAreaStaLists::Alloc(TRDRouteData& Route)
{
    FStaList.clear();
    FStaList.resize(static_cast<std::size_t>(std::max(0, Route.AreaCount())));
}

TStaList* TRDAreaStaLists::Get(TRDRouteData& Route, int nAreaIdx, bool DivLine)
{
    if (nAreaIdx < 0 || nAreaIdx >= Count()) return nullptr;
    auto& slot = FStaList[static_cast<std::size_t>(nAreaIdx)];
    if (!slot) {
        auto L = std::make_unique<TStaList>();
        Make(Route, nAreaIdx, DivLine, *L);
        slot = std::move(L);
    }
    return slot.get();
}

void TRDAreaStaLists::Make(TRDRouteData& Route, int nAreaIdx, bool DivLine, TStaList& L)
{
    TTeskSYU* syu = Route.Syu();
    TTeskOFK_BLOCK* ofkY = Route.CurOfkYoyuuBlock();
    if (!syu || !ofkY || nAreaIdx >= ofkY->nn) return;
    TTeskOFK_AREA* area = &ofkY->AREA[nAreaIdx];
    const bool last = nAreaIdx == ofkY->nn - 1;
    double st = nAreaIdx == 0 ? syu->ssta : area->sta;
    double ed = last ? syu->esta : ofkY->AREA[nAreaIdx + 1].sta;
    st = std::max(st, syu->ssta);
    ed = std::min(ed, syu->esta);
    st = std::max(st, Route.FPlotSSta);
    ed = std::min(ed, Route.FPlotESta);
    Route.GetRoundSta(L, Route.CurJsfBlock(), area, last, DivLine, Route.FDivPitch, st, ed);
    L.SetStSta(st);
    L.SetEdSta(ed);
    bool added = false;
    for (const TStaRange* R : {&Route.ExcludeRangeRD(), &Route.ExcludeRangeNR()})
        if (R->Count() > 0) {
            AddRangeEnds(L, *R, st, ed);
            added = true;
        }
    if (added) L.DeleteDup();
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

}  // namespace kel
