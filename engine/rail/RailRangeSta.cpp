/*
 * Evaluates a list of station ranges at a given station: cant and ce, slack, clearance widening,
 * deviations from the curve radius and formation widening. A query first finds the items
 * containing the station, through a lazily built index, then works out each item's value from its
 * start and end values and its shape, and folds the results into left and right values by the sign
 * of the curve. Changing the list drops the index, and the next lookup builds it again. The
 * widening queries read cant, slack and curve sign from the record they fill, so those must be set
 * beforehand. The last part converts stations between an alignment and its base alignment and uses
 * that to measure shift lengths along the base.
 */
#include "engine/rail/RailRangeSta.h"

#include "core/values/ToleranceMath.h"
#include "engine/rail/RailCalc.h"
#include "engine/rail/RailData.h"
#include "engine/rail/RailInfo.h"
#include "engine/rail/internal/RailIO.h"
#include "engine/roaddata/SyuGeoHelpers.h"
#include "engine/roaddata/SyuSearchIndex.h"
#include "platform/mathul/Mathul.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace kel {

namespace {
// Half of this value widens each range in a lookup, and the whole of it is the length below which
// an item counts as empty. It is asked for anew on each use, so the lookup can notice a change.
double Tol() {
    return Epsilon(-1);
}
int SignI(double v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
// The value at Dist of the straight line through (0, V1) and (Len, V2).
double Linear(double Len, double Dist, double V1, double V2) {
    // A length of zero has no slope, so the start value is returned instead of dividing by it.
    // Otherwise, 100 to 40 over a length of 20 gives 100 - 60 * 0.25 = 85 at 5. Dist is not
    // clamped, so a station slightly outside the item extrapolates slightly.
    if (std::fabs(Len) < 1e-12)
        return V1;
    return V1 + (V2 - V1) * (Dist / Len);
}
// Index lists of the evaluations, kept between calls so that a lookup
// allocates nothing.
std::vector<int32_t>& Scratch(int k) {
    // Each slot belongs to one kind of query: 0 cant, 1 widening, 2 deviations, 3 formation. A
    // returned reference is emptied by the next call with the same slot on the same thread, so a
    // query must not start another one that shares its slot while it still reads the list.
    thread_local std::vector<int32_t> s[4];
    s[k].clear();
    return s[k];
}
// A half cosine wave with level ends. From 0 to 100 over 40, the value at 10 is 50 * (1 - cos
// 45°), about 14.6. A falling curve is computed as the rising one seen from the far end, so 100 to
// 0 gives about 85.4 at the same place.
double Sine(double Len, double Dist, double V1, double V2) {
    if (std::fabs(Len) < 1e-12)
        return V1;
    const double D = std::fabs(V2 - V1);
    const double inv = nubRecipd(Len);
    if (V1 <= V2)
        return V1 + D / 2 * (1 - std::cos(std::numbers::pi * Dist * inv));
    return V2 + D / 2 * (1 - std::cos(std::numbers::pi * (Len - Dist) * inv));
}
// Runs from -V1 at the start to V2 at the end, so the start magnitude counts as negative and the
// sign of the result tells the side. With 60 and 100 it goes from -60 to 100 and is 20 halfway.
double ReverseSine(double Len, double Dist, double V1, double V2) {
    if (std::fabs(Len) < 1e-12)
        return -V1;
    return (V2 - V1) / 2 - (V2 + V1) / 2 * std::cos(std::numbers::pi * Dist * nubRecipd(Len));
}
// RangeValue of one item at one station for many value pairs: a straight
// run-off (shape 0, neither constant nor split at a reversal) interpolates
// with the station's fraction taken once, operation for operation as the
// straight line does; every other item goes through RangeValue.
class TRangeAt {
public:
    TRangeAt(double Len, double Dist, double RLen, int Sgn1, int Sgn2, int Lmode, int mode)
        : FLen(Len), FDist(Dist), FRLen(RLen), FSgn1(Sgn1), FSgn2(Sgn2), FLmode(Lmode), FMode(mode),
          FFast(Lmode == 0 && mode != 3 && mode != 6 && !(std::fabs(Len) < 1e-12)),
          FQ(FFast ? Dist / Len : 0) {}
    double operator()(double a, double b, int& Sgn) const {
        if (!FFast)
            return TRailRangeSta::RangeValue(FLen, FDist, FRLen, a, b, FSgn1, FSgn2, FLmode, FMode, Sgn);
        // The end sign wins over the start sign, and when both are 0 the caller's value stays.
        // RangeValue begins with the same order, and the two must agree.
        if (FSgn1 != 0)
            Sgn = FSgn1;
        if (FSgn2 != 0)
            Sgn = FSgn2;
        return a + (b - a) * FQ;
    }

private:
    double FLen, FDist, FRLen;
    int FSgn1, FSgn2, FLmode, FMode;
    // Must be declared before FQ: members are initialised in the order of declaration, and the
    // initialiser of FQ reads this flag to avoid dividing by a length near zero.
    bool FFast;
    double FQ;
};

// The field must hold a start value before the first call, either 0 or -DBL_MAX; with 0, negative
// values are dropped.
void MaxInto(double& field, double v) {
    if (v > field)
        field = v;
}
} // namespace

// Called with 0 when no item applies, and with -DBL_MAX before maxima are collected, so that even
// a negative width can become the result. DL2, DL3, DR2 and DR3 are left out because HeniOfItems
// resets them itself.
void TRailD_Rec::FillKakuParam(double Value) {
    WL1 = WL2 = WL3 = WR1 = WR2 = WR3 = Value;
    DIB = DOB = DL1 = DR1 = Value;
    DQE = DQC = DH = DQL = DQR = DQEX = DQCX = DQEY = DQCY = DQLX = DQRX = DQLY = DQRY = Value;
}

// The data object is not owned and must outlive this list. Rejecting null here lets the other
// methods use the pointer without testing it.
TRailRangeSta::TRailRangeSta(TRailData* ARailData) : FRailData(ARailData) {
    if (!ARailData)
        throw EKelError("ARailDataがTRailDataではありません");
}

int TRailRangeSta::Add() {
    FList.push_back(std::make_unique<TRailRangeSta_Rec>());
    FIndexValid = false;
    return Count() - 1;
}
void TRailRangeSta::Insert(int nIndex) {
    if (nIndex < 0 || nIndex > Count())
        rail::IndexError(nIndex, Count());
    FList.insert(FList.begin() + nIndex, std::make_unique<TRailRangeSta_Rec>());
    FIndexValid = false;
}
void TRailRangeSta::Delete(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    FList.erase(FList.begin() + nIndex);
    FIndexValid = false;
}
void TRailRangeSta::Exchange(int nIndex1, int nIndex2) {
    rail::CheckIndex(nIndex1, Count());
    rail::CheckIndex(nIndex2, Count());
    std::swap(FList[nIndex1], FList[nIndex2]);
    FIndexValid = false;
}
// Dropping the index on access covers only changes made before the next lookup. A reference kept
// across a lookup must not be used to move stations; fetch the item again for that.
TRailRangeSta_Rec& TRailRangeSta::GetItem(int nIndex) {
    rail::CheckIndex(nIndex, Count());
    // The caller may change the stations of the item.
    FIndexValid = false;
    return *FList[nIndex];
}
const TRailRangeSta_Rec& TRailRangeSta::GetItem(int nIndex) const {
    rail::CheckIndex(nIndex, Count());
    return *FList[nIndex];
}
void TRailRangeSta::SetCount(int n) {
    if (n < 0)
        n = 0;
    while (Count() > n)
        Delete(Count() - 1);
    while (Count() < n)
        Add();
}
// Makes separate copies of the records, while Dest keeps its own rail data. The records bypass
// Add, so the index of Dest has to be dropped explicitly.
void TRailRangeSta::AssignTo(TRailRangeSta& Dest) const {
    Dest.Clear();
    for (auto& p : FList)
        Dest.FList.push_back(std::make_unique<TRailRangeSta_Rec>(*p));
    Dest.FIndexValid = false;
}
int32_t TRailRangeSta::CalcMode() const {
    return FRailData->RailInfo().CalcMode();
}
bool TRailRangeSta::CantPrcMode() const {
    return FRailData->RailInfo().CantPrcMode() != 0;
}

// Both ends are widened by half the tolerance and the comparison is strict. If the tolerance were
// 0.001, an item from 100 to 150 would contain 150.0004 but not 150.0005. Two adjoining items
// therefore both contain their common station, and callers must expect more than one hit.
bool TRailRangeSta::Contains(const TRailRangeSta_Rec& R, double ASta) const {
    const double h = Tol() / 2;
    return R.Sta1 - h < ASta && ASta < R.Sta2 + h;
}

// Works on a const object because the index is only a cache. The deviation cache is stored by item
// index, so it is dropped together with the old index.
void TRailRangeSta::BuildIndex() const {
    BuildSortedIndex();
    BuildCells();
    FHeniValid = false;
    FIndexValid = true;
}

// Gathers the settings on which the cached deviations depend. A setting newly read by
// CalcHenniTopValues or CalcPFHenniValues has to be added here, or the cache would outlive its
// change.
inline TRailRangeSta::THeniKey TRailRangeSta::HeniKeyOf(const TRailInfo& Info) {
    const TRailInfo_Rec& d = Info.Rec();
    return THeniKey{d.CalcMode,   d.HenCalcMode, d.Hen_Kit,    d.Hen_Kot,    d.PF_R,
                    d.PF_AboveWi, d.PF_AboveWo,  d.PF_UnderWi, d.PF_UnderWo, d.PF_UnderZi,
                    d.PF_UnderZo, d.TrainL0,     d.TrainL1,    d.TrainL2,    d.TrainB};
}

// The offsets depend on the item's radii and on the rail information only;
// they are worked again after any change of the items (which drops the
// index) or of the information they read.
inline const std::vector<TRailRangeSta::THeniOfItem>& TRailRangeSta::HeniOfList(TRailInfo& Info) const {
    if (FIndexValid && FHeniValid && HeniKeyOf(Info) == FHeniKey)
        return FHeni;
    BuildHeni(Info);
    return FHeni;
}

void TRailRangeSta::BuildHeni(TRailInfo& Info) const {
    // The index comes first, because BuildIndex clears FHeniValid; building it after the
    // deviations would discard them at once.
    if (!FIndexValid)
        BuildIndex();
    FHeni.resize(FList.size());
    for (size_t i = 0; i < FList.size(); ++i) {
        const TRailRangeSta_Rec& R = *FList[i];
        THeniOfItem& c = FHeni[i];
        const double ra = std::fabs(R.r1), rb = std::fabs(R.r2);
        CalcHenniTopValues(Info, ra, c.Top1[0], c.Top1[1]);
        CalcPFHenniValues(Info, ra, c.PF1[0], c.PF1[1]);
        // The calculations take the absolute radius only, so an item with equal radii at both
        // ends, such as one on a circular arc, reuses the first result.
        if (rb == ra) {
            std::copy(c.Top1, c.Top1 + 2, c.Top2);
            std::copy(c.PF1, c.PF1 + 2, c.PF2);
        } else {
            CalcHenniTopValues(Info, rb, c.Top2[0], c.Top2[1]);
            CalcPFHenniValues(Info, rb, c.PF2[0], c.PF2[1]);
        }
    }
    // Read after the work: the properties write back the defaults they give.
    FHeniKey = HeniKeyOf(Info);
    FHeniValid = true;
}

// Equal cells over the stations the items can contain, each listing in
// ascending order the items whose widened range touches it; left empty
// (the sorted lookup answers) when the items would fill too many cells.
void TRailRangeSta::BuildCells() const {
    // Cleared before any early return: an empty FCellStart is the signal that makes the lookup use
    // the sorted order.
    FCellStart.clear();
    FCellItems.clear();
    const int n = Count();
    if (n == 0)
        return;
    const double h = Tol() / 2;
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (const auto& p : FList) {
        lo = std::min(lo, p->Sta1 - h);
        hi = std::max(hi, p->Sta2 + h);
    }
    if (!(std::isfinite(lo) && std::isfinite(hi) && hi > lo))
        return;
    // About four cells per item, up to 1048576. Ten items give 56 cells; over a span of 560 the
    // factor inv is 0.1, and a station 125 beyond the start falls into cell 12.
    const int cells = std::min(4 * n + 16, 1 << 20);
    const double inv = cells / (hi - lo);
    if (!std::isfinite(inv) || !(inv > 0))
        return;
    // The clamp matters at the upper end: hi itself computes to the cell count, 56 in that
    // example, and belongs in the last cell, 55.
    auto cellOf = [&](double v) {
        return std::clamp(static_cast<int>(std::floor((v - lo) * inv)), 0, cells - 1);
    };
    // Bounds the memory for long overlapping items. Ten items may fill 1104 entries in total;
    // beyond that the method leaves with the cells still empty.
    const size_t limit = 8 * static_cast<size_t>(n) + 1024;
    std::vector<int32_t> count(static_cast<size_t>(cells) + 1, 0);
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        const TRailRangeSta_Rec& r = *FList[i];
        // An item whose end lies before its start by more than the tolerance can contain no
        // station, and the negated test also leaves out stations that are not numbers. The filling
        // loop below needs the same test, or its entries would not match the counts.
        if (!(r.Sta1 - h <= r.Sta2 + h))
            continue;
        const int a = cellOf(r.Sta1 - h), b = cellOf(r.Sta2 + h);
        total += static_cast<size_t>(b - a + 1);
        if (total > limit)
            return;
        for (int c = a; c <= b; ++c)
            ++count[static_cast<size_t>(c) + 1];
    }
    // The counts were stored one place further on, so a running sum turns them into start offsets.
    // Cells holding 2, 0 and 1 items become 0, 2, 2, 3: cell 1 is empty and cell 2 owns entry 2.
    for (int c = 0; c < cells; ++c)
        count[static_cast<size_t>(c) + 1] += count[static_cast<size_t>(c)];
    FCellItems.assign(total, 0);
    // The next free entry of each cell. Items are placed by rising index, which leaves every cell
    // in ascending order without a sort.
    std::vector<int32_t> fill(count.begin(), count.end() - 1);
    for (int i = 0; i < n; ++i) {
        const TRailRangeSta_Rec& r = *FList[i];
        if (!(r.Sta1 - h <= r.Sta2 + h))
            continue;
        for (int c = cellOf(r.Sta1 - h), b = cellOf(r.Sta2 + h); c <= b; ++c)
            FCellItems[static_cast<size_t>(fill[static_cast<size_t>(c)]++)] = i;
    }
    // Set only after the entries are complete, since a filled FCellStart tells the lookup that the
    // cells can be used.
    FCellStart = std::move(count);
    FCellH = h;
    FCellLo = lo;
    FCellHi = hi;
    FCellInv = inv;
}

// Prepares the lookup that works without cells: FOrder lists the items by start, FStart their
// starts, and FMaxEnd the largest end so far. Ranges 0-100, 10-20 and 30-40 give 100 in all three
// places of FMaxEnd, which keeps a search for station 50 going back to the long first item.
void TRailRangeSta::BuildSortedIndex() const {
    const int n = Count();
    FOrder.resize(n);
    for (int i = 0; i < n; ++i)
        FOrder[i] = i;
    std::stable_sort(FOrder.begin(), FOrder.end(),
                     [&](int32_t a, int32_t b) { return FList[a]->Sta1 < FList[b]->Sta1; });
    FStart.resize(n);
    FMaxEnd.resize(n);
    double m = -DBL_MAX;
    for (int i = 0; i < n; ++i) {
        const TRailRangeSta_Rec& r = *FList[FOrder[i]];
        FStart[i] = r.Sta1;
        m = std::max(m, r.Sta2);
        FMaxEnd[i] = m;
    }
}

// Calls f with the index of each containing item in ascending list order until f returns false.
// The plain scan, the cells and the sorted lookup all keep this order, on which the choice of the
// first item and of the last sign depends. f must not change the list, because the walk runs over
// the index.
template <class F> void TRailRangeSta::ForEachContaining(double ASta, F&& f) const {
    if (!FIndexed) {
        for (int i = 0; i < Count(); ++i)
            if (Contains(*FList[i], ASta) && !f(i))
                return;
        return;
    }
    const double h = Tol() / 2;
    // Cells built for another tolerance are built again.
    if (!FIndexValid || (!FCellStart.empty() && h != FCellH))
        BuildIndex();
    const auto contains = [&](int idx) {
        const TRailRangeSta_Rec& R = *FList[idx];
        return R.Sta1 - h < ASta && ASta < R.Sta2 + h;
    };
    if (!FCellStart.empty()) {
        // The cell's items, already in ascending order. A station outside
        // the cells lies in no item.
        if (!(FCellLo <= ASta && ASta <= FCellHi))
            return;
        // Not negative here, so the cast rounds down.
        const int cells = static_cast<int>(FCellStart.size()) - 1;
        // Uses the same subtraction and factor as cellOf in BuildCells, so rounding cannot place a
        // contained station outside the cells in which its item was entered.
        const int c = std::min(static_cast<int>((ASta - FCellLo) * FCellInv), cells - 1);
        for (int32_t k = FCellStart[static_cast<size_t>(c)]; k < FCellStart[static_cast<size_t>(c) + 1];
             ++k) {
            const int idx = FCellItems[static_cast<size_t>(k)];
            if (contains(idx) && !f(idx))
                return;
        }
        return;
    }
    // Items whose start lies before ASta + h; of those, scan back while the
    // running maximum of the ends still reaches ASta.
    const int p = static_cast<int>(std::lower_bound(FStart.begin(), FStart.end(), ASta + h) - FStart.begin());
    // Up to 64 hits stay on the stack, and further ones go to a vector that allocates only when it
    // is needed.
    int found[64];
    int nf = 0;
    std::vector<int> more;
    // Going back, the running maximum can only fall or stay equal, so once it no longer reaches
    // the station, no earlier item can contain it and the scan ends.
    for (int j = p - 1; j >= 0 && FMaxEnd[j] + h > ASta; --j) {
        const int idx = FOrder[j];
        if (contains(idx)) {
            if (nf < 64)
                found[nf++] = idx;
            else
                more.push_back(idx);
        }
    }
    if (!more.empty()) {
        // Hits arrive by falling start station, so both stores are merged and sorted to restore
        // list order before f sees them.
        more.insert(more.end(), found, found + nf);
        std::sort(more.begin(), more.end());
        for (int idx : more)
            if (!f(idx))
                return;
        return;
    }
    std::sort(found, found + nf);
    for (int k = 0; k < nf; ++k)
        if (!f(found[k]))
            return;
}

// Scans the list directly because the curve index has no bearing on the station index. The hits
// keep list order, and a negative stIdx starts at 0.
void TRailRangeSta::GetCvItem(int CvIdx, std::vector<int32_t>& AIndexList, int stIdx) const {
    AIndexList.clear();
    for (int i = std::max(stIdx, 0); i < Count(); ++i)
        if (FList[i]->CvIdx == CvIdx)
            AIndexList.push_back(i);
}

// Gives the first containing item in list order at or after stIdx, or -1. At a joint of two items
// this is the one with the lower index.
int TRailRangeSta::ItemOfSta(double ASta, int stIdx) const {
    int r = -1;
    ForEachContaining(ASta, [&](int idx) {
        if (idx < stIdx)
            return true;
        r = idx;
        return false;
    });
    return r;
}

int TRailRangeSta::ItemOfStaEx(double ASta, std::vector<int32_t>& AIndexList, int /*stIdx*/) const {
    AIndexList.clear();
    const double t = Tol();
    ForEachContaining(ASta, [&](int idx) {
        const TRailRangeSta_Rec& r = *FList[idx];
        // An item shorter than the tolerance would still be found through its widened ends, but it
        // has no usable slope, so it is passed over.
        if (std::fabs(r.Sta2 - r.Sta1) < t)
            return true;
        for (int32_t k : AIndexList) {
            const TRailRangeSta_Rec& q = *FList[k];
            // Items of the same curve, TMode and Lmode count once, and the first in the list
            // stands for them. For Lmode 2 the InCurve flag must match too, so the entry and the
            // exit of one curve both remain.
            if (q.CvIdx == r.CvIdx && q.TMode == r.TMode && q.Lmode == r.Lmode &&
                (q.Lmode != 2 || r.Lmode != 2 || q.InCurve == r.InCurve))
                return true;
        }
        AIndexList.push_back(idx);
        return true;
    });
    return AIndexList.empty() ? -1 : AIndexList.front();
}

// Removes overlaps between list neighbours; only adjacent items are compared, so the list has to
// be in station order. Items of mode 1 or 2 keep their range: with 0-100, then a mode 1 item
// 90-120, then 110-200, the first ends at 90 and the last starts at 120. Lmode 2 items then do the
// same on one side only, against the previous item when InCurve is false and against the next when
// it is true.
void TRailRangeSta::ResetData() {
    FIndexValid = false;
    const int n = Count();
    for (int i = 1; i < n; ++i)
        if ((FList[i]->mode == 1 || FList[i]->mode == 2) && FList[i - 1]->Sta2 > FList[i]->Sta1)
            FList[i - 1]->Sta2 = FList[i]->Sta1;
    for (int i = 0; i + 1 < n; ++i)
        if ((FList[i]->mode == 1 || FList[i]->mode == 2) && FList[i]->Sta2 > FList[i + 1]->Sta1)
            FList[i + 1]->Sta1 = FList[i]->Sta2;
    for (int i = 1; i < n; ++i)
        if (FList[i]->Lmode == 2 && !FList[i]->InCurve && FList[i - 1]->Sta2 > FList[i]->Sta1)
            FList[i - 1]->Sta2 = FList[i]->Sta1;
    for (int i = 0; i + 1 < n; ++i)
        if (FList[i]->Lmode == 2 && FList[i]->InCurve && FList[i]->Sta2 > FList[i + 1]->Sta1)
            FList[i + 1]->Sta1 = FList[i]->Sta2;
    const double t = Tol();
    // Items reduced to nothing by the trimming are erased, from the back so that the indices still
    // to be visited do not move.
    for (int i = n - 1; i >= 0; --i)
        if (std::fabs(FList[i]->Sta2 - FList[i]->Sta1) < t)
            FList.erase(FList.begin() + i);
}

// Drops an item only when both end values are exactly 0, since a run-off from or to 0 is still
// needed. The direct erasing needs no further index handling, because ResetData has already
// dropped the index and nothing in between builds it.
void TRailRangeSta::ResetDataC() {
    ResetData();
    for (int i = Count() - 1; i >= 0; --i)
        if (FList[i]->C1 == 0 && FList[i]->C2 == 0)
            FList.erase(FList.begin() + i);
}

void TRailRangeSta::ResetDataS() {
    ResetData();
    for (int i = Count() - 1; i >= 0; --i)
        if (FList[i]->S1 == 0 && FList[i]->S2 == 0)
            FList.erase(FList.begin() + i);
}

void TRailRangeSta::ResetDataW() {
    ResetData();
    // Only the base and top widths decide here; the platform widths and the deviations of the item
    // are not consulted.
    auto zero = [](const TRailKaku_Rec& k) { return k.Wib == 0 && k.Wob == 0 && k.Wit == 0 && k.Wot == 0; };
    for (int i = Count() - 1; i >= 0; --i)
        if (zero(FList[i]->Kaku1) && zero(FList[i]->Kaku2))
            FList.erase(FList.begin() + i);
}

void TRailRangeSta::ResetDataK() {
    ResetData();
    auto zero = [](const TRailFormKaku_Rec& k) { return k.K1 == 0 && k.K2 == 0; };
    for (int i = Count() - 1; i >= 0; --i)
        if (zero(FList[i]->FormKaku1) && zero(FList[i]->FormKaku2))
            FList.erase(FList.begin() + i);
}

// ---------------------------------------------------------------------------
// Shapes

double TRailRangeSta::TransitionValue(int Shape, double Len, double Dist, double V1, double V2) {
    switch (Shape) {
    case 1:
        return Sine(Len, Dist, V1, V2);
    case 2:
        return ReverseSine(Len, Dist, V1, V2);
    default:
        return Linear(Len, Dist, V1, V2);
    }
}

// The value at Dist of an item running from V1 to V2. Lmode 0 is straight and 1 is a sine, while
// any other value returns V1 unchanged. Mode 3 is a reverse curve whose value passes zero, and a
// straight mode 6 item keeps V1. Sgn receives the side that applies at this place, and keeps the
// caller's value if both signs are 0.
double TRailRangeSta::RangeValue(double Len, double Dist, double RLen, double V1, double V2, int Sgn1,
                                 int Sgn2, int Lmode, int mode, int& Sgn) {
    if (Sgn1 != 0)
        Sgn = Sgn1;
    if (Sgn2 != 0)
        Sgn = Sgn2;
    if (Lmode == 1) {
        if (mode != 3)
            return Sine(Len, Dist, V1, V2);
        const double t = Tol();
        // The result is negative on the first curve's side and positive on the second's, so its
        // sign selects Sgn1 or Sgn2, with 0 at the crossing. The value is returned with its sign,
        // and callers that need a magnitude must take it themselves.
        const double v = ReverseSine(Len, Dist, V1, V2);
        if (std::fabs(v) < t)
            Sgn = 0;
        else if (v <= t)
            Sgn = Sgn1;
        else
            Sgn = Sgn2;
        return v;
    }
    if (Lmode == 0) {
        if (mode == 6)
            return V1;
        if (mode == 3) {
            const double t = Tol();
            // A straight reverse run-off has two pieces that meet at zero at RLen. With Len 100,
            // RLen 40 and values 80 and 120, Dist 10 gives 60 on the first side, and Dist 70 gives
            // 120 * 30 / 60 = 60 on the second.
            if (std::fabs(RLen - Dist) < t) {
                Sgn = 0;
                return 0;
            }
            if (Dist >= RLen) {
                Sgn = Sgn2;
                return Linear(Len - RLen, Dist - RLen, 0, V2);
            }
            Sgn = Sgn1;
            return Linear(RLen, Dist, V1, 0);
        }
        return Linear(Len, Dist, V1, V2);
    }
    return V1;
}

// Passes through zero in one sweep, from V1 down to -V2, without using RLen. With 80 and 120 over
// 100 in a straight line, Dist 70 gives 80 - 140 = -60 and the side Sgn2; the crossing lies at 40.
double TRailRangeSta::ReverseRangeValue(double Len, double Dist, double V1, double V2, int Sgn1, int Sgn2,
                                        int Lmode, int& Sgn) {
    if (Lmode != 0 && Lmode != 1)
        return V1;
    const double v = V1 - (Lmode == 0 ? Linear(Len, Dist, 0, V1 + V2) : Sine(Len, Dist, 0, V1 + V2));
    Sgn = v < 0 ? Sgn2 : Sgn1;
    return v;
}

// Takes the sides from the signs of the radii. Rsgn stands in only when both radii are 0, where
// they give no side. The preferred side is that of the end: r1 = 0 with r2 = 400 gives 1, and r1 =
// -300 with r2 = 0 gives -1.
inline TRailRangeSta::TParam TRailRangeSta::ItemParam(const TRailRangeSta_Rec& R, double ASta) const {
    TParam p;
    p.Len = R.Sta2 - R.Sta1;
    p.Dist = ASta - R.Sta1;
    p.RLen = R.RLen;
    p.Sgn1 = SignI(R.r1);
    p.Sgn2 = SignI(R.r2);
    if (p.Sgn1 == 0 && p.Sgn2 == 0)
        p.Sgn1 = p.Sgn2 = R.Rsgn;
    p.Sgn = p.Sgn2 != 0 ? p.Sgn2 : p.Sgn1;
    return p;
}

// ---------------------------------------------------------------------------
// Cant, ce and slack

inline void TRailRangeSta::CantOfItem(const TRailRangeSta_Rec& R, double ASta, double& Left, double& Right,
                                      int& Sgn) const {
    TParam p = ItemParam(R, ASta);
    Sgn = p.Sgn;
    double g = 0, h = 0;
    const int32_t cm = CalcMode();
    // Both rails are used: g changes from C1 to H while h rises from 0 to H, and after RLen g goes
    // on to C2 while h returns to 0. At RLen both equal H, so the sides can change there without a
    // jump in either rail.
    if (R.mode == 6) {
        if (p.RLen >= p.Dist) {
            g = Linear(p.RLen, p.Dist, R.C1, R.H);
            h = Linear(p.RLen, p.Dist, 0, R.H);
            Sgn = p.Sgn1;
        } else {
            g = Linear(p.Len - p.RLen, p.Dist - p.RLen, R.H, R.C2);
            h = Linear(p.Len - p.RLen, p.Dist - p.RLen, R.H, 0);
            Sgn = p.Sgn2;
        }
    } else if (R.mode == 3 && IsCalcModeZim(cm) && !CantPrcMode()) {
        g = ReverseRangeValue(p.Len, p.Dist, R.C1, R.C2, p.Sgn1, p.Sgn2, R.Lmode, Sgn);
    } else {
        double Len = p.Len, Dist = p.Dist, RLen = p.RLen, C1 = R.C1, C2 = R.C2;
        // Outside the single sweep above, a reverse item is cut at RLen, and the half holding the
        // station is treated as an item of its own that ends or starts at 0. A sine shape thus
        // gets a full half wave on each side of the crossing.
        if (R.mode == 3) {
            if (Dist <= RLen) {
                Len = RLen;
                C2 = 0;
            } else {
                Len -= RLen;
                Dist -= RLen;
                RLen = 0;
                C1 = 0;
            }
        }
        g = RangeValue(Len, Dist, RLen, C1, C2, p.Sgn1, p.Sgn2, R.Lmode, R.mode, Sgn);
    }
    if (IsCalcModeSubway(cm)) {
        g = RoundHalfUp2(g);
        h = RoundHalfUp2(h);
    }
    // g belongs to the outer rail and h to the inner one, so a negative sign, a left curve, puts g
    // on the right. The magnitudes are taken because the reverse shapes can return negative
    // values.
    Left = Sgn < 0 ? std::fabs(h) : std::fabs(g);
    Right = Sgn < 0 ? std::fabs(g) : std::fabs(h);
}

inline double TRailRangeSta::CeOfItem(const TRailRangeSta_Rec& R, double ASta, double X, int RSgn,
                                      bool CeMode, bool CePrcMode) const {
    TParam p = ItemParam(R, ASta);
    int sgn = p.Sgn;
    // Must be the same condition by which CantOfItem chooses between the cut at RLen and the
    // single sweep; otherwise ce and cant would cross zero at different places.
    if (!(R.mode == 3 && IsCalcModeZim(CalcMode()) && !CantPrcMode())) {
        double Len = p.Len, Dist = p.Dist, RLen = p.RLen;
        double C1 = R.C1, C2 = R.C2, E1 = R.E1, E2 = R.E2;
        if (R.mode == 3) {
            if (Dist <= RLen) {
                Len = RLen;
                C2 = 0;
                E2 = 0;
            } else {
                Len -= RLen;
                Dist -= RLen;
                RLen = 0;
                C1 = 0;
                E1 = 0;
            }
        }
        // In this mode ce follows the cant X already found for the station and not the distance.
        // Equal cants at both ends define no slope, so E1 is returned.
        if (CeMode) {
            if (std::fabs(C2 - C1) < 1e-12)
                return E1;
            return nubHDaiked(C1, E1, C2, E2, X);
        }
        return std::fabs(RangeValue(Len, Dist, RLen, E1, E2, p.Sgn1, p.Sgn2, R.Lmode, R.mode, sgn));
    }
    // The side RSgn decides which end of the reverse item is used, and each end is paired with the
    // origin. A cant of zero at that end would give no line, hence the 0.
    if (CePrcMode) {
        if (RSgn == p.Sgn1)
            return std::fabs(R.C1) < 1e-12 ? 0 : nubHDaiked(R.C1, R.E1, 0, 0, X);
        return std::fabs(R.C2) < 1e-12 ? 0 : nubHDaiked(0, 0, R.C2, R.E2, X);
    }
    return std::fabs(ReverseRangeValue(p.Len, p.Dist, R.E1, R.E2, p.Sgn1, p.Sgn2, R.Lmode, sgn));
}

// A negative RoundMode ignores Keta and uses the rule of the calculation mode. Otherwise Keta is
// the number of decimals, and the factor is at least 1, so negative digits round to whole numbers.
// With Keta 1 and RoundMode 2, 12.34 becomes 123.9 before truncation and returns 12.3.
inline double TRailRangeSta::RoundKeta(double v, int Keta, int RoundMode) const {
    if (RoundMode < 0)
        return IsCalcModeZim(CalcMode()) ? RoundUpRailValue(v) : RoundHalfUp2(v);
    const float ff = std::max(std::pow(10.0f, static_cast<float>(Keta)), 1.0f);
    const double f = ff;
    if (RoundMode == 0)
        return RoundRailValue(v * f, 0, 0) / f;
    if (RoundMode == 1)
        return RoundRailValue(v * f, 0, 1) / f;
    return std::trunc(v * f + 0.500000001) / f;
}

void TRailRangeSta::GetCantEx(double ASta, TRailRangeMinMax AMinMax, int32_t& RSgn, TRailD_Rec& ARec,
                              int CKeta, int EKeta, int RoundMode, bool CeMode, bool CePrcMode) const {
    RSgn = 0;
    ARec.Cant = ARec.CantL = ARec.CantR = ARec.CantH = ARec.ce = 0;
    ARec.DQE = ARec.DQC = ARec.DH = ARec.DQL = ARec.DQR = ARec.DQEX = ARec.DQCX = ARec.DQEY = ARec.DQCY = 0;
    ARec.DQLX = ARec.DQRX = ARec.DQLY = ARec.DQRY = 0;
    bool first = true;
    // The hits are remembered because ce needs a second pass: it depends on the final cant and
    // sign, which are known only after all items were seen.
    std::vector<int32_t>& items = Scratch(0);
    ForEachContaining(ASta, [&](int idx) {
        items.push_back(idx);
        double l = 0, r = 0;
        int sgn = 0;
        CantOfItem(*FList[idx], ASta, l, r, sgn);
        // The first item sets both rails directly; comparing it with the initial 0 would hold
        // every minimum at 0.
        if (first) {
            ARec.CantL = l;
            ARec.CantR = r;
            first = false;
        } else if (AMinMax == rrsMaxCant) {
            ARec.CantL = std::max(ARec.CantL, l);
            ARec.CantR = std::max(ARec.CantR, r);
        } else {
            ARec.CantL = std::min(ARec.CantL, l);
            ARec.CantR = std::min(ARec.CantR, r);
        }
        if (sgn != 0)
            RSgn = sgn;
        return true;
    });
    // The cant is the height difference of the rails, and CantH is the lift they share. Rails at
    // 130 and 30 give a Cant of 100 and a CantH of 30. The limits are taken for each rail first,
    // and the difference afterwards.
    ARec.Cant = std::max(ARec.CantL, ARec.CantR) - std::min(ARec.CantL, ARec.CantR);
    ARec.CantH = std::min(ARec.CantL, ARec.CantR);
    ARec.Cant = RoundKeta(ARec.Cant, CKeta, RoundMode);
    double ce = 0;
    // Other calculation modes leave ce at 0. The largest ce is taken whichever limit was asked for
    // the cant.
    if (IsCalcModeZim(CalcMode())) {
        for (int idx : items)
            ce = std::max(ce, CeOfItem(*FList[idx], ASta, ARec.Cant, RSgn, CeMode, CePrcMode));
    }
    ARec.ce = RoundKeta(ce, EKeta, RoundMode);
}

// Finds both limits in one walk. As in GetCantEx, the extremes are kept for each rail and
// subtracted at the end, and the rounding is the one that belongs to the calculation mode.
void TRailRangeSta::GetCantMaxMin(double ASta, double& CantMax, double& CantMin) const {
    bool first = true;
    double lmax = 0, rmax = 0, lmin = 0, rmin = 0;
    ForEachContaining(ASta, [&](int idx) {
        double l = 0, r = 0;
        int sgn = 0;
        CantOfItem(*FList[idx], ASta, l, r, sgn);
        if (first) {
            lmax = lmin = l;
            rmax = rmin = r;
            first = false;
        } else {
            lmax = std::max(lmax, l);
            rmax = std::max(rmax, r);
            lmin = std::min(lmin, l);
            rmin = std::min(rmin, r);
        }
        return true;
    });
    CantMax = RoundKeta(std::max(lmax, rmax) - std::min(lmax, rmax), 0, -1);
    CantMin = RoundKeta(std::max(lmin, rmin) - std::min(lmin, rmin), 0, -1);
}

// Uses only the first containing item and puts its slack on the inner side, left for -1 and right
// for 1. At most one side is therefore filled, and both stay 0 when the sign is 0 or no item is
// found.
void TRailRangeSta::GetSLack(double ASta, double& SlackL, double& SlackR) const {
    SlackL = SlackR = 0;
    const int i = ItemOfSta(ASta, 0);
    if (i >= 0) {
        const TRailRangeSta_Rec& R = *FList[i];
        TParam p = ItemParam(R, ASta);
        int sgn = p.Sgn;
        const double a = RangeValue(p.Len, p.Dist, p.RLen, R.S1, R.S2, p.Sgn1, p.Sgn2, R.Lmode, R.mode, sgn);
        if (sgn == -1)
            SlackL = a;
        else if (sgn == 1)
            SlackR = a;
    }
    if (IsCalcModeZim(CalcMode())) {
        SlackL = RoundUpRailValue(SlackL);
        SlackR = RoundUpRailValue(SlackR);
    }
}

// ---------------------------------------------------------------------------
// Widening and deviations

namespace {

// The inner and outer deviation of a standard widening item at ASta (mm).
void StdWideDeviation(const TRailRangeSta_Rec& R, double ASta, double L, double c, double& Inner,
                      double& Outer) {
    const double g = L + c;
    const double h = g + R.tcl;
    // The distance counts towards the curve from BaseSta, so an exit is evaluated as a mirrored
    // entry. The arc's values and radius accordingly come from the end of an entry and from the
    // start of an exit.
    const double x = R.InCurve ? ASta - R.BaseSta : R.BaseSta - ASta;
    const TRailKaku_Rec& arc = R.InCurve ? R.Kaku2 : R.Kaku1;
    const double Mi = arc.Dib / 1000.0, Mo = arc.Dob / 1000.0;
    const double Rr = std::fabs(R.InCurve ? R.r2 : R.r1);
    const double A = R.A;
    double in = 0, out = 0;
    // Without a transition the arc begins abruptly at h. A radius near zero means a straight and
    // gives no deviation.
    if (R.tcl == 0) {
        if (Rr < 1e-8) {
            Inner = Outer = 0;
            return;
        }
        // The inner value is complete half of L past the start of the arc. With L 10 and radius
        // 200 it is 100 / 1600 = 0.0625 m, or 62.5 mm. The branch before it reaches L * L / (8 *
        // Rr) at the same place, so there is no step.
        if (x >= h + L / 2)
            in = L * L / (8 * Rr);
        else {
            const double t = 2 * std::pow(x - h + L, 3) / (27 * Rr * L);
            if (x >= h)
                in = t - (x - h) * (x - h) / (2 * Rr);
            else if (x >= h - L)
                in = t;
            else
                in = 0;
        }
        if (x >= h)
            out = c * (L + c) / (2 * Rr);
        else if (x >= h - c)
            out = (c * (L + c) - (x - h) * (x - h)) / (2 * Rr);
        else
            out = c * std::pow(x - h + L + c, 2) / (2 * Rr * L);
    } else {
        // P and G describe the build-up around the start of the transition, as a distance past g;
        // Q and H describe the approach to the full arc value, as a distance before h.
        // Neighbouring pieces meet at their limits, for example P(0) equals the fourth-power
        // branch used up to g.
        auto P = [&](double u) { return 27 * A * std::pow(u + L, 4) / (256 * L) - A * u * u * u; };
        auto Q = [&](double d) { return Mi - (A / 2) * std::pow(d + L / 2, 3) - A * d * d * d; };
        auto G = [&](double u) {
            return (A / L) * (c * std::pow(L + c + u, 3) - (L + c) * std::pow(c + u, 3));
        };
        auto H = [&](double d) { return Mo - A * d * d * d + A * (L + c) * std::pow(d - c, 3) / L; };
        auto r3 = [](double v) { return RoundUpRailValue3(v); };
        // inner
        if (x >= h + L / 2)
            in = Mi;
        else if (x <= g - L)
            in = 0;
        else {
            double v = 0;
            if (x >= h)
                v = std::max(0.0, Mi - (A / 2) * std::pow(h - x + L / 2, 3));
            else if (x >= h - L / 2)
                v = std::max(0.0, Q(h - x));
            // With a transition longer than L, the part between the two end zones is a straight
            // line over the remaining tcl - L. The guard keeps that length from being zero. With a
            // shorter one the zones overlap, and the larger of the two values is used.
            if (g + L / 2 < x && x < h - L / 2 && std::fabs(R.tcl - L) > 1e-12)
                v = std::max(v, r3(P(L / 2)) + (r3(Q(L / 2)) - r3(P(L / 2))) / (R.tcl - L) * (x - g - L / 2));
            if (x <= g)
                in = std::max(v, 27 * A * std::pow(x - g + L, 4) / (256 * L));
            else if (x <= g + L / 2)
                in = std::max(v, P(x - g));
            else
                in = v;
        }
        // outer
        if (x >= h)
            out = Mo;
        else if (x <= g - (L + c))
            out = 0;
        else {
            const double d = h - x;
            double v = 0;
            if (x >= h - c)
                v = std::max(0.0, Mo - A * d * d * d);
            else if (x >= h - (L + c))
                v = std::max(0.0, H(d));
            // The outer side is bridged in the same way, from G(0) at g to H(L + c) over the
            // length tcl - L - c.
            if (g < x && x < h - (L + c) && std::fabs(R.tcl - L - c) > 1e-12)
                v = std::max(v, r3(G(0)) + (r3(H(L + c)) - r3(G(0))) / (R.tcl - L - c) * (x - g));
            if (x <= g - c)
                out = std::max(v, A * c * std::pow(x - g + L + c, 3) / L);
            else if (x <= g)
                out = std::max(v, G(x - g));
            else
                out = v;
        }
    }
    Inner = in * 1000.0;
    Outer = out * 1000.0;
}

} // namespace

// ARec is input as well as output: the slack on both sides, and in subway mode also Cant and RSgn,
// must be filled in before this call.
void TRailRangeSta::GetKaku(double ASta, double AC, double ACexI, double ACexO, TRailD_Rec& ARec,
                            bool IsRound) const {
    std::vector<int32_t>& items = Scratch(1);
    ItemOfStaEx(ASta, items);
    KakuOfItems(items, ASta, AC, ACexI, ACexO, ARec, IsRound);
}

void TRailRangeSta::GetKakuHeni(double ASta, double AC, double ACexI, double ACexO, TRailD_Rec& ARec,
                                bool IsRound) const {
    // One lookup serves both calculations, and they fill different fields of the record, so the
    // result equals GetKaku followed by GetHeni.
    std::vector<int32_t>& items = Scratch(1);
    ItemOfStaEx(ASta, items);
    KakuOfItems(items, ASta, AC, ACexI, ACexO, ARec, IsRound);
    HeniOfItems(items, ASta, ARec);
}

void TRailRangeSta::KakuOfItems(const std::vector<int32_t>& items, double ASta, double AC, double ACexI,
                                double ACexO, TRailD_Rec& ARec, bool IsRound) const {
    if (items.empty()) {
        ARec.FillKakuParam(0);
        return;
    }
    // The first item resets the record to its lowest values, and the later ones can only raise
    // them. Without a reset, maxima of an earlier station would remain.
    for (size_t k = 0; k < items.size(); ++k)
        CalcKakuIdx(items[k], ASta, AC, ACexI, ACexO, k == 0, IsRound, ARec);
}

namespace {

// The clearance values of one item at a station: the widths W and the
// deviations D, inner (i) and outer (o), at the building limit's base (b)
// and top (t) heights and at the platform's (p).
struct TItemClearance {
    double Wit = 0, Wot = 0, Wip = 0, Wop = 0, Wib = 0, Wob = 0;
    double Dib = 0, Dob = 0, Dit = 0, Dot = 0, Dip = 0, Dop = 0;
};

// The deviations rounded up to the rail value step.
void RoundDeviations(TItemClearance& w) {
    w.Dib = RoundUpRailValue(w.Dib);
    w.Dob = RoundUpRailValue(w.Dob);
    w.Dit = RoundUpRailValue(w.Dit);
    w.Dot = RoundUpRailValue(w.Dot);
    w.Dip = RoundUpRailValue(w.Dip);
    w.Dop = RoundUpRailValue(w.Dop);
}

// The widths rounded up to the rail value step.
void RoundWidths(TItemClearance& w) {
    w.Wib = RoundUpRailValue(w.Wib);
    w.Wit = RoundUpRailValue(w.Wit);
    w.Wip = RoundUpRailValue(w.Wip);
    w.Wob = RoundUpRailValue(w.Wob);
    w.Wot = RoundUpRailValue(w.Wot);
    w.Wop = RoundUpRailValue(w.Wop);
}

// Where a side's widening follows a mode of the mode-2 family, its widths
// are the slack and the deviation with the cant's offset at each height
// (the outer ones not below 0 unless the settings allow it).
void WideCantMode2Widths(TItemClearance& w, TRailInfo& info, const TRailD_Rec& ARec, double AC, double ACexI,
                         double ACexO) {
    const int32_t mi = info.WideCantModeI(), mo = info.WideCantModeO();
    const int32_t pi = info.PF_WideCantModeI(), po = info.PF_WideCantModeO();
    if (!(IsWideCantMode2(mi) || IsWideCantMode2(mo) || IsWideCantMode2(pi) || IsWideCantMode2(po)))
        return;
    // The larger of the two sides is used, so the slack counts whichever way the curve turns.
    const double v = ARec.SlackL > ARec.SlackR ? ARec.SlackL : ARec.SlackR;
    const int32_t f = info.WideCantFormula();
    const double coef = info.WideCantCoef(), G = info.Gauge();
    const double HB = info.Ken_HB(), HT = info.Ken_HT(), PH = info.PF_H();
    auto oB = [&](double X) { return CantWideAtHeight(f, X, HB, G, coef); };
    auto oT = [&](double X) { return CantWideAtHeight(f, X, HT, G, coef); };
    auto oP = [&](double X) { return CantWideAtHeight(f, X, PH, G, coef); };
    // Inner widths add up: slack 10, deviation 25 and a cant offset of 40 give 75. The ex mode
    // differs only in the cant it starts from. With a mode not named here the widths keep their
    // interpolated values.
    if (mi == WIDE_MODE2 || mi == WIDE_MODE2ex) {
        const double X = mi == WIDE_MODE2 ? AC : ACexI;
        w.Wib = v + w.Dib + oB(X);
        w.Wit = v + w.Dit + oT(X);
    } else if (mi == WIDE_NONE_C) {
        w.Wib = v + w.Dib;
        w.Wit = v + w.Dit;
    }
    if (pi == WIDE_MODE2 || pi == WIDE_MODE2ex)
        w.Wip = v + w.Dip + oP(pi == WIDE_MODE2 ? AC : ACexI);
    else if (pi == WIDE_NONE_C)
        w.Wip = v + w.Dip;
    if (mo == WIDE_MODE2 || mo == WIDE_MODE2ex || mo == WIDE_NONE_C) {
        if (mo == WIDE_NONE_C) {
            w.Wob = w.Dob;
            w.Wot = w.Dot;
        } else {
            // On the outer side the cant leans the vehicle away, so its offset is subtracted: a
            // deviation of 20 and an offset of 35 give -15, which becomes 0 unless negative widths
            // are allowed.
            const double X = mo == WIDE_MODE2 ? AC : ACexO;
            w.Wob = w.Dob - oB(X);
            w.Wot = w.Dot - oT(X);
        }
        if (!info.WideOutMinus()) {
            if (w.Wob < 1e-8)
                w.Wob = 0;
            if (w.Wot < 1e-8)
                w.Wot = 0;
        }
    }
    if (po == WIDE_MODE2 || po == WIDE_MODE2ex || po == WIDE_NONE_C) {
        w.Wop = po == WIDE_NONE_C ? w.Dop : w.Dop - oP(po == WIDE_MODE2 ? AC : ACexO);
        if (!info.WideOutMinus() && w.Wop < 1e-8)
            w.Wop = 0;
    }
}

// The stored subway values of a curve.
void StoredMetroParam(const TRailCant_Rec& c, TMetroParam& m) {
    m.qc = c.qc;
    m.qe = c.qe;
    m.h = c.h;
    m.qcx = c.qcx;
    m.qex = c.qex;
    m.qcy = c.qcy;
    m.qey = c.qey;
}

// The subway values of curve cvIdx: calculated from its inserted cant, else
// stored; zero for no curve.
TMetroParam CurveMetroParam(TRailData& data, TRailInfo& info, int32_t cvIdx) {
    // Starts with zeros, which are the answer for an index outside the cant list.
    TMetroParam m{};
    if (cvIdx < 0 || cvIdx >= data.RailCant().Count())
        return m;
    const TRailCant_Rec& c = data.RailCant().GetItem(cvIdx);
    if (data.RailCant().HasInsCant(cvIdx)) {
        // The slack list has its own bounds test, and a curve without a slack entry is calculated
        // with 0.
        const int32_t s = cvIdx < data.RailSlack().Count() ? data.RailSlack().GetItem(cvIdx).Slack : 0;
        CalcMetroKen(info, c.InsCant, s, m);
        return m;
    }
    StoredMetroParam(c, m);
    return m;
}

// The subway values of one item into the record's maxima: a constant item
// takes the calculated values; a run-off takes them for a side whose cant
// mode is of the mode-2 family and the interpolated ones otherwise (inner
// values by the inner mode, outer values by the outer mode).
template <class Lin>
void SubwayValues(TRailData& data, TRailInfo& info, const TRailRangeSta_Rec& R, const Lin& lin,
                  TRailD_Rec& ARec) {
    TMetroParam calc;
    CalcMetroKen(info, ARec.Cant, std::max(ARec.SlackL, ARec.SlackR), calc);
    const TMetroParam a = CurveMetroParam(data, info, R.Kaku1.Index);
    // The end curve contributes its stored values.
    TMetroParam b{};
    if (R.Kaku2.Index >= 0 && R.Kaku2.Index < data.RailCant().Count())
        StoredMetroParam(data.RailCant().GetItem(R.Kaku2.Index), b);
    TMetroParam interp;
    interp.qc = RoundUpRailValue(lin(a.qc, b.qc));
    interp.qe = RoundUpRailValue(lin(a.qe, b.qe));
    interp.h = RoundUpRailValue(lin(a.h, b.h));
    interp.qcx = RoundUpRailValue(lin(a.qcx, b.qcx));
    interp.qex = RoundUpRailValue(lin(a.qex, b.qex));
    interp.qcy = RoundUpRailValue(lin(a.qcy, b.qcy));
    interp.qey = RoundUpRailValue(lin(a.qey, b.qey));
    // A negative mode marks a constant item, which has nothing to interpolate.
    const bool constant = R.mode < 0;
    const bool ci = constant || IsWideCantMode2(info.WideCantModeI());
    const bool co = constant || IsWideCantMode2(info.WideCantModeO());
    TMetroParam q;
    q.qc = ci ? calc.qc : interp.qc;
    q.qcx = ci ? calc.qcx : interp.qcx;
    q.qcy = ci ? calc.qcy : interp.qcy;
    q.qe = co ? calc.qe : interp.qe;
    q.qex = co ? calc.qex : interp.qex;
    q.qey = co ? calc.qey : interp.qey;
    q.h = co ? calc.h : interp.h;
    MaxInto(ARec.DQC, q.qc);
    MaxInto(ARec.DQE, q.qe);
    MaxInto(ARec.DH, q.h);
    MaxInto(ARec.DQCX, q.qcx);
    MaxInto(ARec.DQEX, q.qex);
    MaxInto(ARec.DQCY, q.qcy);
    MaxInto(ARec.DQEY, q.qey);
    // The side comes from the record's RSgn, found with the cant, and not from the item. On a left
    // curve the inner values (qc) go left and the outer ones (qe) right.
    if (ARec.RSgn < 0) {
        MaxInto(ARec.DQL, q.qc);
        MaxInto(ARec.DQR, q.qe);
        MaxInto(ARec.DQLX, q.qcx);
        MaxInto(ARec.DQRX, q.qex);
        MaxInto(ARec.DQLY, q.qcy);
        MaxInto(ARec.DQRY, q.qey);
    } else {
        MaxInto(ARec.DQL, q.qe);
        MaxInto(ARec.DQR, q.qc);
        MaxInto(ARec.DQLX, q.qex);
        MaxInto(ARec.DQRX, q.qcx);
        MaxInto(ARec.DQLY, q.qey);
        MaxInto(ARec.DQRY, q.qcy);
    }
}

// The item's values into the record's maxima, the inner side on the
// curve's side sgn (-1: left).
void StoreKakuValues(TRailD_Rec& ARec, const TItemClearance& w, int sgn) {
    MaxInto(ARec.DIB, w.Dib);
    MaxInto(ARec.DOB, w.Dob);
    // Only -1 means left; a sign of 0 is stored as a right curve. HeniOfItems and GetFormKaku
    // divide the sides in the same way.
    if (sgn == -1) {
        MaxInto(ARec.WL1, w.Wib);
        MaxInto(ARec.WL2, w.Wit);
        MaxInto(ARec.WL3, w.Wip);
        MaxInto(ARec.WR1, w.Wob);
        MaxInto(ARec.WR2, w.Wot);
        MaxInto(ARec.WR3, w.Wop);
        MaxInto(ARec.DL1, w.Dib);
        MaxInto(ARec.DR1, w.Dob);
    } else {
        MaxInto(ARec.WR1, w.Wib);
        MaxInto(ARec.WR2, w.Wit);
        MaxInto(ARec.WR3, w.Wip);
        MaxInto(ARec.WL1, w.Wob);
        MaxInto(ARec.WL2, w.Wot);
        MaxInto(ARec.WL3, w.Wop);
        MaxInto(ARec.DR1, w.Dib);
        MaxInto(ARec.DL1, w.Dob);
    }
}

} // namespace

void TRailRangeSta::CalcKakuIdx(int Index, double ASta, double AC, double ACexI, double ACexO, bool InitRec,
                                bool IsRound, TRailD_Rec& ARec) const {
    // Needed for the first item of a station only; a reset at a later one would lose the maxima
    // collected so far.
    if (InitRec)
        ARec.FillKakuParam(-DBL_MAX);
    const TRailRangeSta_Rec& R = GetItem(Index);
    TRailInfo& info = FRailData->RailInfo();
    const int32_t cm = info.CalcMode();
    TParam p = ItemParam(R, ASta);
    int sgn = p.Sgn;
    const TRailKaku_Rec K1 = R.Kaku1, K2 = R.Kaku2;
    // The straight version ignores the item's Lmode, and the shaped one follows it. Both can
    // update sgn, which later decides the side on which the values are stored.
    const TRangeAt linAt(p.Len, p.Dist, p.RLen, p.Sgn1, p.Sgn2, 0, R.mode);
    const TRangeAt shapedAt(p.Len, p.Dist, p.RLen, p.Sgn1, p.Sgn2, R.Lmode, R.mode);
    auto lin = [&](double a, double b) { return linAt(a, b, sgn); };
    auto shaped = [&](double a, double b) { return shapedAt(a, b, sgn); };
    TItemClearance w;
    w.Wit = lin(K1.Wit, K2.Wit);
    w.Wot = lin(K1.Wot, K2.Wot);
    w.Wip = lin(K1.Wip, K2.Wip);
    w.Wop = lin(K1.Wop, K2.Wop);
    w.Dib = lin(K1.Dib, K2.Dib);
    w.Dob = lin(K1.Dob, K2.Dob);
    w.Dit = lin(K1.Dit, K2.Dit);
    w.Dot = lin(K1.Dot, K2.Dot);
    w.Dip = lin(K1.Dip, K2.Dip);
    w.Dop = lin(K1.Dop, K2.Dop);
    // These items follow the vehicle formula and not an interpolation, so the base deviations are
    // replaced before any width is built from them.
    if (R.Lmode == 2) {
        const TRailCalcModeRow& row = CalcModeRow(cm);
        StdWideDeviation(R, ASta, row.CarL1, row.CarB, w.Dib, w.Dob);
    }
    if (IsCalcModeZim(cm)) {
        w.Wib = shaped(K1.Wib, K2.Wib);
        w.Wob = shaped(K1.Wob, K2.Wob);
        // The order matters: the widths of the mode-2 family are built from the deviations already
        // rounded up, and are then rounded up themselves.
        if (IsRound)
            RoundDeviations(w);
        WideCantMode2Widths(w, info, ARec, AC, ACexI, ACexO);
        if (IsRound)
            RoundWidths(w);
    } else if (IsCalcModeSubway(cm)) {
        SubwayValues(*FRailData, info, R, lin, ARec);
        w.Dib = RoundUpRailValue(w.Dib);
        w.Dob = RoundUpRailValue(w.Dob);
        // SubwayValues must run first, since DQC and DQE are read here as the maxima up to this
        // item. A deviation of 20, a DQC of 35 and a slack of 10 on one side give 65.
        w.Wib = w.Dib + ARec.DQC + ARec.SlackL + ARec.SlackR;
        w.Wob = w.Dob - ARec.DQE;
    } else {
        throw EKelError("TRailRangeSta.GetKaku: CalcMode未実装");
    }
    StoreKakuValues(ARec, w, sgn);
}

void TRailRangeSta::GetHeni(double ASta, TRailD_Rec& ARec) const {
    std::vector<int32_t>& items = Scratch(2);
    ItemOfStaEx(ASta, items);
    HeniOfItems(items, ASta, ARec);
}

void TRailRangeSta::HeniOfItems(const std::vector<int32_t>& items, double ASta, TRailD_Rec& ARec) const {
    // Starts from 0, so a negative platform deviation is reported as 0, and the fields are also
    // valid when no item is found.
    ARec.DL2 = ARec.DL3 = ARec.DR2 = ARec.DR3 = 0;
    if (items.empty())
        return;
    TRailInfo& info = FRailData->RailInfo();
    const int32_t cm = info.CalcMode();
    const std::vector<THeniOfItem>* heni = IsCalcModeZim(cm) ? &HeniOfList(info) : nullptr;
    for (int32_t idx : items) {
        const TRailRangeSta_Rec& R = GetItem(idx);
        TParam p = ItemParam(R, ASta);
        int sgn = p.Sgn;
        const TRangeAt shapedAt(p.Len, p.Dist, p.RLen, p.Sgn1, p.Sgn2, R.Lmode, R.mode);
        auto shaped = [&](double a, double b) { return shapedAt(a, b, sgn); };
        double h = 0, g = 0, e = 0, f = 0;
        const double ra = std::fabs(R.r1), rb = std::fabs(R.r2);
        if (IsCalcModeZim(cm)) {
            // The cache is indexed by list position, which is what the lookup returns. Reading
            // items through the const GetItem keeps the index, and with it this cache, valid
            // during the loop.
            const THeniOfItem& c = (*heni)[static_cast<size_t>(idx)];
            h = RoundUpRailValue(shaped(c.Top1[0], c.Top2[0]));
            g = RoundUpRailValue(shaped(c.Top1[1], c.Top2[1]));
            e = RoundUpRailValue(shaped(c.PF1[0], c.PF2[0]));
            f = RoundUpRailValue(shaped(c.PF1[1], c.PF2[1]));
        } else if (IsCalcModeSubway(cm)) {
            // Divides by the radius and adds the offset; 24000 at radius 300 with an offset of -30
            // gives 80 - 30 = 50. A straight end yields 0 without the offset, which would
            // otherwise leave a negative value there.
            auto term = [](double N, double r, double o) { return r < 1e-8 ? 0.0 : N * nubRecipd(r) + o; };
            h = shaped(term(info.Hen_Kit(), ra, 0), term(info.Hen_Kit(), rb, 0));
            g = shaped(term(info.Hen_Kot(), ra, 0), term(info.Hen_Kot(), rb, 0));
            // The larger radius of the two ends selects the formula for the whole item, so one
            // run-off does not mix both. The small margin keeps a radius equal to the limit in the
            // upper group.
            if (std::max(ra, rb) >= info.PF_R() - 1e-4) {
                e = shaped(term(info.PF_AboveWi(), ra, 0), term(info.PF_AboveWi(), rb, 0));
                f = shaped(term(info.PF_AboveWo(), ra, 0), term(info.PF_AboveWo(), rb, 0));
            } else {
                e = shaped(term(info.PF_UnderWi(), ra, -info.PF_UnderZi()),
                           term(info.PF_UnderWi(), rb, -info.PF_UnderZi()));
                f = shaped(term(info.PF_UnderWo(), ra, -info.PF_UnderZo()),
                           term(info.PF_UnderWo(), rb, -info.PF_UnderZo()));
            }
        }
        if (sgn == -1) {
            MaxInto(ARec.DL2, h);
            MaxInto(ARec.DL3, e);
            MaxInto(ARec.DR2, g);
            MaxInto(ARec.DR3, f);
        } else {
            MaxInto(ARec.DR2, h);
            MaxInto(ARec.DR3, e);
            MaxInto(ARec.DL2, g);
            MaxInto(ARec.DL3, f);
        }
    }
}

void TRailRangeSta::GetFormKaku(double ASta, double AC, double ACexI, double ACexO, double S, double& KL,
                                double& KR) const {
    std::vector<int32_t>& items = Scratch(3);
    ItemOfStaEx(ASta, items);
    if (items.empty()) {
        KL = KR = 0;
        return;
    }
    TRailInfo& info = FRailData->RailInfo();
    const int32_t f = info.WideCantFormula();
    const double coef = info.WideCantCoef(), G = info.Gauge(), PH = info.PF_H();
    // At least one item follows, so this start value is always replaced, and a negative outer
    // width can survive when the settings permit it.
    KL = KR = -DBL_MAX;
    const int32_t mi = info.PF_WideCantModeI(), mo = info.PF_WideCantModeO();
    // The platform-height shifts of the cants the side modes take.
    const double bC = mi == WIDE_MODE2 || mo == WIDE_MODE2 ? CantWideAtHeight(f, AC, PH, G, coef) : 0.0;
    const double bI = mi == WIDE_MODE2ex ? CantWideAtHeight(f, ACexI, PH, G, coef) : 0.0;
    const double bO = mo == WIDE_MODE2ex ? CantWideAtHeight(f, ACexO, PH, G, coef) : 0.0;
    for (int32_t idx : items) {
        const TRailRangeSta_Rec& R = GetItem(idx);
        TParam p = ItemParam(R, ASta);
        int sgn = p.Sgn;
        const TRangeAt shapedAt(p.Len, p.Dist, p.RLen, p.Sgn1, p.Sgn2, R.Lmode, R.mode);
        auto shaped = [&](double a, double b) { return shapedAt(a, b, sgn); };
        double inner = shaped(R.FormKaku1.K1, R.FormKaku2.K1);
        double outer = shaped(R.FormKaku1.K2, R.FormKaku2.K2);
        // For this family the interpolated K1 is discarded, and the width is the rounded deviation
        // plus slack S plus the cant's shift. A mode of the family with no shift of its own adds
        // 0.
        if (IsWideCantMode2(mi)) {
            const double m = RoundUpRailValue(shaped(R.FormKaku1.Kd1, R.FormKaku2.Kd1));
            inner = m + S + (mi == WIDE_MODE2 ? bC : mi == WIDE_MODE2ex ? bI : 0.0);
        }
        if (IsWideCantMode2(mo)) {
            const double m = RoundUpRailValue(shaped(R.FormKaku1.Kd2, R.FormKaku2.Kd2));
            outer = m - (mo == WIDE_MODE2 ? bC : mo == WIDE_MODE2ex ? bO : 0.0);
        }
        if (!info.PF_WideOutMinus() && outer < 0)
            outer = 0;
        if (sgn == -1) {
            MaxInto(KL, inner);
            MaxInto(KR, outer);
        } else {
            MaxInto(KL, outer);
            MaxInto(KR, inner);
        }
    }
    if (IsCalcModeZim(info.CalcMode())) {
        KL = RoundUpRailValue(KL);
        KR = RoundUpRailValue(KR);
    }
}

// ---------------------------------------------------------------------------
// Base stations

namespace {
// A possible station on a straight extension of the base line, with its offset from that
// extension.
struct TConvPnt {
    double Sta, Dist;
};
} // namespace

// Takes the point of the alignment at ASta and finds the nearest station on the base alignment.
// The answer is preset to ASta, so a caller that ignores a false result continues with the
// unconverted station.
bool TRailCalcBaseSta::CalcBaseSta(double ASta, double& AnsBaseSta) const {
    AnsBaseSta = ASta;
    if (!FSyu || !FBaseSyu || !FBaseSyu->data || FBaseSyu->nn <= 0)
        return false;
    TTeskXYD xyd;
    if (SyuXYDWithOffset(nullptr, FSyu, nullptr, ASta, xyd) != 0)
        return false;
    double sta = 0, xc = 0, yc = 0, dir = 0;
    // The prepared search index is used only if it was built for this very base alignment;
    // otherwise the slower direct search answers.
    const bool near = FBaseIx && FBaseIx->Syu() == FBaseSyu
                          ? SyuNearestStaAll(*FBaseIx, xyd.xc, xyd.yc, sta, xc, yc, dir)
                          : SyuNearestStaAll(nullptr, FBaseSyu, nullptr, xyd.xc, xyd.yc, sta, xc, yc, dir);
    if (near) {
        AnsBaseSta = sta;
        return true;
    }
    std::vector<TConvPnt> cand;
    const TTeskSYU_DATA& f = FBaseSyu->data[0];
    const TTeskSYU_DATA& l = FBaseSyu->data[FBaseSyu->nn - 1];
    double u = 0, v = 0;
    // With no nearest station found, the first and last elements are extended as straights. Only a
    // position before the start or past the end counts: a start at station 100 with u = -12 gives
    // 88.
    XYToStaOfsAng(f.x1, f.y1, f.s1, xyd.xc, xyd.yc, u, v);
    if (u < 0)
        cand.push_back({f.sta + u, v});
    XYToStaOfsAng(l.x1, l.y1, l.s1, xyd.xc, xyd.yc, u, v);
    if (u > 0)
        cand.push_back({l.sta + u, v});
    if (cand.empty())
        return false;
    // The extension with the smaller offset wins, and on a tie the stable sort prefers the one
    // before the start.
    std::stable_sort(cand.begin(), cand.end(), [](const TConvPnt& a, const TConvPnt& b) {
        return std::fabs(a.Dist) < std::fabs(b.Dist);
    });
    AnsBaseSta = cand.front().Sta;
    return true;
}

// The way back: a line at right angles to the base at ABaseSta is intersected with the alignment.
// On failure the answer remains ABaseSta.
bool TRailCalcBaseSta::RestoreBaseSta(double ABaseSta, double& AnsSta) const {
    AnsSta = ABaseSta;
    if (!FBaseSyu || !FBaseSyu->data || FBaseSyu->nn <= 0 || !FSyu)
        return false;
    TTeskXYD xyd;
    double x = 0, y = 0, dir = 0;
    if (SyuXYDWithOffset(nullptr, FBaseSyu, nullptr, ABaseSta, xyd) == 0) {
        x = xyd.xc;
        y = xyd.yc;
        dir = xyd.sc;
    } else {
        const TTeskSYU_DATA& f = FBaseSyu->data[0];
        const TTeskSYU_DATA& l = FBaseSyu->data[FBaseSyu->nn - 1];
        // Stations beyond either end are placed on the straight extension, matching what
        // CalcBaseSta can return. A failure inside the range has no such substitute and ends the
        // conversion.
        if (ABaseSta < FBaseSyu->ssta) {
            StaOffsetToXY(f.x1, f.y1, f.s1, ABaseSta - FBaseSyu->ssta, 0, x, y);
            dir = f.s1;
        } else if (ABaseSta > FBaseSyu->esta) {
            StaOffsetToXY(l.x1, l.y1, l.s1, ABaseSta - FBaseSyu->esta, 0, x, y);
            dir = l.s1;
        } else {
            return false;
        }
    }
    TTeskXYD hit;
    const double normal = dir + std::numbers::pi / 2;
    const bool crossed =
        FSyuIx && FSyuIx->Syu() == FSyu
            ? SyuLineIntersectAll(*FSyuIx, x, y, normal, hit)
            : SyuLineIntersect(nullptr, FSyu, nullptr, FSyu->ssta, FSyu->esta, x, y, normal, hit);
    if (crossed) {
        AnsSta = hit.sta;
        return true;
    }
    return false;
}

// Moves a station by a length measured along the base alignment. If station 200 lies opposite base
// 190, an offset of -15 looks for the station opposite base 175. When either conversion fails the
// length is added directly; the result is false only if the first one failed.
bool TRailCalcBaseSta::OffsetSta_BaseLen(double ASSta, double AOffsetLen, double& AnsSta) const {
    double b = 0;
    if (!CalcBaseSta(ASSta, b)) {
        AnsSta = ASSta + AOffsetLen;
        return false;
    }
    double s = 0;
    AnsSta = RestoreBaseSta(b + AOffsetLen, s) ? s : ASSta + AOffsetLen;
    return true;
}

bool TWShiftParam::ConvertBaseLen(TRailCalcBaseSta& C) {
    double s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    C.OffsetSta_BaseLen(Sta1, -B1, s1);
    C.OffsetSta_BaseLen(Sta2, B2, s2);
    C.OffsetSta_BaseLen(Sta1 - Tcl1, -A1, s3);
    const bool r = C.OffsetSta_BaseLen(Sta2 + Tcl2, A2, s4);
    // The lengths are differences of converted stations. Where no conversion applies, Len1 becomes
    // Tcl1 + A1 - B1, so 30, 10 and 4 give 36.
    Len1 = s1 - s3;
    Len2 = s4 - s2;
    // Passes the distances B1 and B2 as they come out on the alignment itself, so they are in the
    // same measure as Len1 and Len2.
    UpdateAlpha(Sta1 - s1, s2 - Sta2);
    return r;
}

} // namespace kel
