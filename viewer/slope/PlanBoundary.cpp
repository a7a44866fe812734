/*
 * Works out side margins along a route from its slope heads, and the stations where a line held at
 * a fixed offset from the road edge yields a boundary. MakeList fills the margin list in station
 * order, and GetYoyuu, IndexOf and SearchArea rely on that order. For boundaries, SetAra supplies
 * the road data first; SearchNearNR and SearchNearRD then set the side and the offset, which
 * GetSectPoint reads back for a given station. Both searches empty the caller's list before
 * filling it.
 */
#include "viewer/slope/PlanBoundary.h"

#include "core/base/Precision.h"
#include "core/values/ToleranceMath.h"
#include "engine/drawing/MakePolyline.h"
#include "platform/mathul/Mathul.h"
#include "viewer/slope/NoriEdgeLines.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/Norimen.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
// Stations closer than this count as the same: 100.0000004 matches 100, 100.000001 does not.
constexpr double kHalfSta = 0.5e-6;
} // namespace

// --- margins

TYoyuuList::TYoyuuList(const TOrvPrec* Prec) : FOrvPrec(Prec) {}

const TOrvPrec& TYoyuuList::Prec() const {
    return FOrvPrec ? *FOrvPrec : static_cast<const TOrvPrec&>(GetInternalPrec());
}

// Records are held by pointer, so the returned reference survives later inserts and sorts, until
// that record itself is deleted.
TYoyuuRec& TYoyuuList::Add() {
    FList.push_back(std::make_unique<TYoyuuRec>());
    return *FList.back();
}

TYoyuuRec& TYoyuuList::Insert(int nIdx) {
    // An index out of range is pulled in: -3 inserts at the front, one past the count appends.
    nIdx = std::clamp(nIdx, 0, Count());
    return **FList.insert(FList.begin() + nIdx, std::make_unique<TYoyuuRec>());
}

void TYoyuuList::Delete(int nIdx) {
    if (nIdx >= 0 && nIdx < Count())
        FList.erase(FList.begin() + nIdx);
}

void TYoyuuList::DeleteSta(double dSta) {
    // Runs from the end so that an erase does not shift records still to be visited.
    for (int i = Count() - 1; i >= 0; --i)
        if (std::fabs(FList[static_cast<std::size_t>(i)]->dSta - dSta) < kHalfSta)
            Delete(i);
}

void TYoyuuList::Sort() {
    // The precision goes into the comparison by capture: sorting one list
    // never depends on another list's settings.
    const TPrecision& p = Prec().PrecSta();
    // Stable, so records at equal stations keep the order in which they were added.
    std::stable_sort(FList.begin(), FList.end(),
                     [&p](const std::unique_ptr<TYoyuuRec>& a, const std::unique_ptr<TYoyuuRec>& b) {
                         return p.Compare(a->dSta, b->dSta) < 0;
                     });
}

bool TYoyuuList::EqualYoyuu(int nIdx1, int nIdx2) const {
    const TYoyuuRec& a = GetItems(nIdx1);
    const TYoyuuRec& b = GetItems(nIdx2);
    return std::fabs(a.Yoyuu[0] - b.Yoyuu[0]) < 1e-8 && std::fabs(a.Yoyuu[1] - b.Yoyuu[1]) < 1e-8;
}

void TYoyuuList::Optimization() {
    // Drops a record only when both neighbours have its margins; the first and last always stay.
    // Margins 1, 1, 1, 1 shrink to the two ends, while 1, 1, 2 stays whole because the middle
    // record marks where the change begins.
    for (int i = Count() - 2; i >= 1; --i)
        if (EqualYoyuu(i, i - 1) && EqualYoyuu(i, i + 1))
            Delete(i);
}

int TYoyuuList::IndexOf(double dSta) const {
    const TPrecision& p = Prec().PrecSta();
    // Needs the list sorted; among records with equal stations, whichever the halving meets first
    // is returned.
    int lo = 0, hi = Count() - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = p.Compare(GetItems(mid).dSta, dSta);
        if (c == 0)
            return mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return -1;
}

int TYoyuuList::SearchArea(double dSta) const {
    // Searches intervals, not records, hence Count() - 2; fewer than two records give -1. A shared
    // station fits both intervals: with 0, 20, 40, station 20 returns 0.
    int lo = 0, hi = Count() - 2;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const double a = GetItems(mid).dSta, b = GetItems(mid + 1).dSta;
        if (a - kHalfSta < dSta && dSta < b + kHalfSta)
            return mid;
        if (dSta <= a - kHalfSta)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

void TYoyuuList::GetYoyuu(double dSta, double& dL, double& dR) const {
    dL = dR = 0;
    if (Count() == 0)
        return;
    const TYoyuuRec& f = GetItems(0);
    // Beyond either end the end record's margins hold unchanged; an empty list gives 0 for both
    // sides.
    if (dSta <= f.dSta) {
        dL = f.Yoyuu[0];
        dR = f.Yoyuu[1];
        return;
    }
    const TYoyuuRec& l = GetItems(Count() - 1);
    if (dSta >= l.dSta) {
        dL = l.Yoyuu[0];
        dR = l.Yoyuu[1];
        return;
    }
    const int i = SearchArea(dSta);
    if (i < 0)
        return;
    const TYoyuuRec& a = GetItems(i);
    const TYoyuuRec& b = GetItems(i + 1);
    dL = nubHDaiked(a.dSta, a.Yoyuu[0], b.dSta, b.Yoyuu[0], dSta);
    dR = nubHDaiked(a.dSta, a.Yoyuu[1], b.dSta, b.Yoyuu[1], dSta);
}

void TYoyuuList::MakeList(const TTeskSYU* lpSyu, const TNorimen* lpNori) {
    Clear();
    if (!lpSyu)
        return;
    const double ssta = lpSyu->ssta, esta = lpSyu->esta;
    if (lpNori) {
        for (int i = 0; i < lpNori->Count(); ++i) {
            const TNoriHead& h = lpNori->GetNoriHead(i);
            if (!h.ValidStaType() || !(h.sta() > ssta - kHalfSta && h.sta() < esta + kHalfSta))
                continue;
            TYoyuuRec& r = Add();
            r.dSta = h.sta();
            for (int lr = 0; lr < 2; ++lr) {
                r.Yoyuu[lr] = std::fabs(h.GetYoyuu(lr));
                // Every nonzero pattern becomes 1, so the pass below sees a change only between
                // zero and nonzero.
                r.Pata[lr] = h.GetPata(lr) == 0 ? 0 : 1;
            }
        }
        Sort();
        // Going backwards, an insert at i + 1 leaves the pairs still to be compared in place, and
        // the new record is never compared itself.
        for (int i = Count() - 2; i >= 0; --i) {
            const TYoyuuRec a = GetItems(i);
            const TYoyuuRec b = GetItems(i + 1);
            if (a.Pata[0] == b.Pata[0] && a.Pata[1] == b.Pata[1])
                continue;
            // A side that changes pattern takes the margin of its pattern 1 record up to the
            // midpoint; an unchanged side takes the mean. Between 100 (left pattern 1, margin 1.0)
            // and 120 (left pattern 0, margin 0.5) the record at 110 gets left 1.0; right margins
            // 0.6 and 0.8 of one pattern give 0.7.
            TYoyuuRec& m = Insert(i + 1);
            m.dSta = (a.dSta + b.dSta) / 2;
            for (int lr = 0; lr < 2; ++lr) {
                if (a.Pata[lr] == b.Pata[lr])
                    m.Yoyuu[lr] = (a.Yoyuu[lr] + b.Yoyuu[lr]) / 2;
                else
                    m.Yoyuu[lr] = a.Pata[lr] == 1 ? a.Yoyuu[lr] : b.Yoyuu[lr];
            }
        }
    }
    // With a road given the list is never left empty, even when no head qualified.
    if (Count() == 0) {
        TYoyuuRec& r = Add();
        r.dSta = ssta;
        r.Pata[0] = r.Pata[1] = 1;
    }
    Optimization();
}

// --- the plan boundary

void TPlanBoundary::SetAra(TTeskSYU* ASyu, TTeskJSF_BLOCK* AJsfBlock, TTeskOFK_BLOCK* AOfkBlock,
                           TPlotCtl* APlotCtl) {
    SetSyu(ASyu);
    // Without a road the range set earlier stays in force.
    if (ASyu)
        SetRange(ASyu->ssta, ASyu->esta);
    SetPlotCtl(APlotCtl);
    FJsfBlock = AJsfBlock;
    FOfkBlock = AOfkBlock;
}

// Depends on Flr and FSectFromRDEdge, so a search must set both beforehand.
bool TPlanBoundary::GetSectPoint(double Sta, double& D, double& Z) {
    double oh = 0, od = 0;
    GetRoadEdge(Flr, Syu(), FJsfBlock, FOfkBlock, Sta, oh, od);
    D = od + FSectFromRDEdge.dd;
    Z = oh + FSectFromRDEdge.dh;
    return true;
}

bool TPlanBoundary::MakeStaList(TStaList& List) {
    List.Clear();
    List.SetStSta(ssta());
    List.SetEdSta(esta());
    if (CompareTol6(ssta(), esta()) >= 0)
        return false;
    AddBoundaryStations(List, Syu(), FJsfBlock, FOfkBlock, 0.05, ssta(), esta());
    List.DeleteDup();
    return List.Count() > 0;
}

bool TPlanBoundary::SearchNearNR(const TNoriHead* AHead, int ADanNo, int ALineNo, int Alr, bool GoForward,
                                 double Assta, double Aesta, TNoriBoundaryStaList* AList) {
    if (!AList)
        return false;
    AList->Clear();
    Flr = Alr;
    if ((Alr != 0 && Alr != 1) || !AHead)
        return false;
    const int kind = AHead->GetPata(Alr);
    if (kind != 0 && kind != 1)
        return false;
    double base = 0;
    const double h = GetNoriDH(*AHead, ADanNo, ALineNo, Alr, base);
    // The offset is stored relative to the road edge because GetSectPoint adds the edge at each
    // station. Distance 8.5 with edge 5.0 gives dd 3.5, and height 12.0 over base 10.0 gives dh
    // 2.0; where the edge is 5.2 and 10.4, the point becomes 8.7 and 12.4.
    FSectFromRDEdge.dd = GetNoriDD(*AHead, ADanNo, ALineNo, Alr) - AHead->GetOD(Alr);
    FSectFromRDEdge.dh = h - base;
    TMakePolyline poly;
    // Starts at the end the direction leaves from, and only the first point found is used.
    if (SearchBoundaryAt(GoForward ? Assta : Aesta, std::fabs(Aesta - Assta), GoForward, &poly) &&
        poly.Count() > 0) {
        const int i = AList->Add(poly.First().dX, 0, TStaKinds(1u));
        if (i >= 0)
            AList->GetBoundaryItems(i).SetTypeOfEarth(kind);
    }
    return AList->Count() > 0;
}

bool TPlanBoundary::SearchNearRD(const TNoriHead* APrevHead, const TNoriHead* ANextHead, int Alr,
                                 TNoriBoundaryStaList* AList, bool bForce) {
    if (!AList)
        return false;
    AList->Clear();
    Flr = Alr;
    if (!IsNoriChange(APrevHead, ANextHead, Alr, true))
        return false;
    const double s0 = APrevHead->sta(), s1 = ANextHead->sta();
    for (int i = 0; i < 2; ++i) {
        const TNoriHead& h = i == 0 ? *APrevHead : *ANextHead;
        double found = 0;
        bool have = false;
        // Such a head already marks the boundary, so its own station is taken without a search.
        if (h.IsBoundary() && IsZeroNori(h, Alr)) {
            found = h.sta();
            have = true;
        } else {
            // The margin is laid outwards at edge height: negative for side 0, positive for side
            // 1.
            FSectFromRDEdge.dd = Alr == 0 ? -h.GetYoyuu(Alr) : h.GetYoyuu(Alr);
            FSectFromRDEdge.dh = 0;
            TMakePolyline poly;
            if (SearchBoundary(s0, s1, true, i == 0, &poly) && poly.Count() > 0) {
                found = poly.First().dX;
                have = true;
            } else if (bForce) {
                // A forced result puts the two boundaries just either side of the middle, keeping
                // them apart and in order: heads at 100 and 120 with a step of 0.001 give 109.999
                // and 110.001.
                const double e = AList->AdjustEPS();
                found = (s0 + s1) / 2 + (i == 0 ? -e : e);
                have = true;
            }
        }
        if (!have)
            continue;
        const int k = AList->Add(found, 0, TStaKinds(1u));
        if (k < 0)
            continue;
        TNRBStaListItem& it = AList->GetBoundaryItems(k);
        it.SetTypeOfEarth(h.GetPata(Alr));
        // Records which head the boundary came from: 0 for the previous one, 1 for the next.
        it.SetPushDir(i);
        it.SetPushSta(h.sta());
    }
    return AList->Count() > 0;
}

} // namespace kel
