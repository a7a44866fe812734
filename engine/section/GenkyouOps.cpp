// Searching, editing, clean-up and station transforms of the existing ground.
#include "core/base/DebugOutput.h"
#include "core/values/DebugMemo.h"
#include "engine/section/Genkyou.h"
#include "engine/section/internal/GenkyouSort.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kel {

namespace {

// Station equality at the station precision of the internal settings; SerchSta, Find and UniqSta
// share it, so they agree on what counts as the same station.
bool StaEqual(double a, double b) {
    return GetInternalPrec().PrecSta().Equal(a, b);
}

// Much tighter than StaEqual: the tolerance is 1e-12 of the smaller magnitude, but at least 1e-12.
// Around 1000 that is 1e-9, so stations 0.00001 apart stay distinct there.
bool SameValueRel(double a, double b) {
    const double tol = std::max(1e-12 * std::min(std::fabs(a), std::fabs(b)), 1e-12);
    return std::fabs(a - b) <= tol;
}

std::string CleanUpText(const std::string& name, int32_t from, int32_t to, bool withName) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%d->%d)", from, to);
    return (withName ? "[" + name + "]" : std::string()) + "TGenkyou:データの整理をしました" + buf;
}

} // namespace

// Call after the deletions: FCount is read here as the new count, so 12 sections cut to 10 report
// "(12->10)".
void TGenkyou::ReportCleanUp(int32_t oldCount, bool toMemo, bool withName) const {
    const std::string t = CleanUpText(FLastName, oldCount, FCount, withName);
    if (toMemo)
        DebugMemoOutput(t);
    else
        DebugWrite(t);
}

// Scans every section, so it needs no station order, and it also finds sections with a negative
// station type.
int32_t TGenkyou::SerchSta(double sta) const {
    for (int32_t i = 0; i < FCount; ++i)
        if (StaEqual(FData[size_t(i)]->sta(), sta))
            return i;
    return -1;
}

// Nearest section strictly before sta, or -1. Negative station types are skipped, no order is
// needed, and of two equally near sections the lower index wins.
int32_t TGenkyou::SerchStaBefor(double sta) const {
    int32_t best = -1;
    double bestD = 0;
    for (int32_t i = 0; i < FCount; ++i) {
        const TGenKyou_Data& d = *FData[size_t(i)];
        if (d.statype() < 0)
            continue;
        const double diff = sta - d.sta();
        if (diff > 0 && (best < 0 || diff < bestD)) {
            best = i;
            bestD = diff;
        }
    }
    return best;
}

// Needs ascending stations, because the scan stops at the first larger one. On a miss, index is
// where the station would be inserted: with 0, 20, 40, a search for 30 gives 2 and one for 50
// gives 3.
bool TGenkyou::Find(double Sta, int32_t& index) const {
    for (int32_t i = 0; i < FCount; ++i) {
        const double s = FData[size_t(i)]->sta();
        if (StaEqual(s, Sta)) {
            index = i;
            return true;
        }
        if (s > Sta) {
            index = i;
            return false;
        }
    }
    index = FCount;
    return false;
}

// The insertion index of a miss is dropped here, so a result of 0 or more is a real match.
int32_t TGenkyou::Find(double Sta) const {
    int32_t i = -1;
    return Find(Sta, i) ? i : -1;
}

TGenKyou_Data& TGenkyou::Add(double sta) {
    const int32_t i = SerchSta(sta);
    if (i >= 0)
        return *FData[size_t(i)];
    SetCount(FCount + 1);
    return *FData[size_t(FCount - 1)];
}

// SetCount appends an empty section at the end and rotate moves it to Idx, shifting the later ones
// up by one. The soil-layer list, which SetCount also lengthened, gets the same move by dropping
// its last entry and inserting one at Idx.
TGenKyou_Data& TGenkyou::Insert(int32_t Idx) {
    Idx = std::clamp(Idx, 0, FCount);
    SetCount(FCount + 1);
    std::rotate(FData.begin() + Idx, FData.begin() + FCount - 1, FData.begin() + FCount);
    FDosouList->Delete(FDosouList->Count() - 1);
    FDosouList->Insert(Idx);
    return *FData[size_t(Idx)];
}

void TGenkyou::Delete(int32_t Idx) {
    if (FCount == 0)
        return;
    // Called only for its range check, which throws before anything is changed.
    Getdata(Idx);
    FData.erase(FData.begin() + Idx);
    // The empty slot at the back keeps the storage length, and so Capacity, unchanged. Slots from
    // FCount on may therefore be null and must not be dereferenced.
    FData.push_back(nullptr);
    --FCount;
    if (Idx < FDosouList->Count())
        FDosouList->Delete(Idx);
}

void TGenkyou::ExChange(int32_t idx1, int32_t idx2) {
    // Both indexes are checked before the swap, so a bad one throws with the order untouched.
    Getdata(idx1);
    Getdata(idx2);
    std::swap(FData[size_t(idx1)], FData[size_t(idx2)]);
    if (idx1 < FDosouList->Count() && idx2 < FDosouList->Count())
        FDosouList->ExChange(idx1, idx2);
}

// Moves go through ExChange rather than a plain swap of sections, so that each soil-layer entry
// travels with its section.
bool TGenkyou::SortSta(bool bFlg) {
    return genkyou_detail::PlaceSort(
        FCount, [&](int32_t i) { return FData[size_t(i)]->sta(); },
        [&](int32_t a, int32_t b) { ExChange(a, b); }, bFlg);
}

// Compares neighbours only, so equal stations must already be adjacent, as after SortSta. Each
// station is compared with the one kept, not with the one just dropped, so a chain of small steps
// cannot merge without limit.
bool TGenkyou::UniqSta(bool /*bFlg*/) {
    const int32_t old = FCount;
    // One pass that keeps the first of each run of equal stations.
    int32_t keep = 0;
    std::vector<int32_t> dropped;
    for (int32_t i = 1; i < FCount; ++i) {
        if (StaEqual(FData[size_t(keep)]->sta(), FData[size_t(i)]->sta()))
            dropped.push_back(i);
        else
            keep = i;
    }
    // Deleting from the back keeps the collected indexes valid, since Delete shifts down
    // everything behind it.
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        Delete(*it);
    if (FCount != old)
        ReportCleanUp(old, false, true);
    return FCount != old;
}

bool TGenkyou::PurgeData() {
    const int32_t old = FCount;
    std::vector<int32_t> dropped;
    for (int32_t i = 0; i < FCount; ++i) {
        const TGenKyou_Data& d = *FData[size_t(i)];
        // Soil-layer entries are matched by index, so the two lists must be in step. A section
        // without ground points survives when its entry has a ground line.
        const bool soil = i < FDosouList->Count() && FDosouList->Items(i).GenLine().Count() > 0;
        if (!(d.statype() >= 0 && (d.Data(0).Count() > 0 || soil)))
            dropped.push_back(i);
    }
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
        Delete(*it);
    if (FCount != old)
        ReportCleanUp(old, true, true);
    return FCount != old;
}

bool TGenkyou::DeleteNotUse() {
    const int32_t old = FCount;
    // Runs backwards so that a deletion moves only sections already visited.
    for (int32_t i = FCount - 1; i >= 0; --i)
        if (FData[size_t(i)]->statype() < 0)
            Delete(i);
    if (FCount != old)
        ReportCleanUp(old, true, false);
    return FCount != old;
}

// Only marks sections outside the range with type -1; DeleteNotUse or PurgeData removes them
// later. Type 0 sections are left alone wherever they lie.
void TGenkyou::aowGenCheck(const double (&chksta)[2]) {
    const double tol = DefaultTolerance();
    for (int32_t i = 0; i < FCount; ++i) {
        TGenKyou_Data& d = *FData[size_t(i)];
        if (d.statype() > 0 && (d.sta() < chksta[0] || d.sta() > chksta[1] + tol))
            d.Setstatype(-1);
    }
}

bool TGenkyou::CheckLandXMLData() {
    const int32_t old = FCount;
    for (int32_t a = FCount - 1; a >= 1; --a)
        if (SameValueRel(FData[size_t(a)]->sta() - 0.00001, FData[size_t(a - 1)]->sta()) &&
            FData[size_t(a)]->SameData(*FData[size_t(a - 1)]))
            Delete(a);
    if (FCount != old)
        ReportCleanUp(old, false, true);
    return FCount != old;
}

// The same spacing test as CheckLandXMLData, but without comparing the data: the later section
// goes even if its ground differs.
void TGenkyou::PurgeJLXMLDBL() {
    for (int32_t a = FCount - 1; a >= 1; --a)
        if (SameValueRel(FData[size_t(a - 1)]->sta() + 0.00001, FData[size_t(a)]->sta()))
            Delete(a);
}

// A missing precision, or one finer than 6 digits, is replaced by the internal one. An exact match
// anywhere wins, because the bLand pass starts only after the first has failed.
int32_t TGenkyou::owSearchGen(const TOrvPrec* ApsPrec, double dSta, bool bLand) const {
    const TOrvPrec& prec =
        (ApsPrec == nullptr || ApsPrec->PrecSta().Precision() > 6) ? GetInternalPrec() : *ApsPrec;
    for (int32_t i = 0; i < FCount; ++i) {
        const TGenKyou_Data& d = *FData[size_t(i)];
        if (d.statype() >= 0 && prec.PrecSta().Equal(d.sta(), dSta))
            return i;
    }
    if (bLand)
        for (int32_t i = 0; i < FCount; ++i) {
            const TGenKyou_Data& d = *FData[size_t(i)];
            // For dSta 100 this accepts type 3 sections within 0.0001 of 99.99999.
            if (d.statype() == 3 && std::fabs(d.sta() - (dSta - 0.00001)) <= 0.0001)
                return i;
        }
    return -1;
}

// The first matching entry wins, not the nearest: with EPS 0.5 and the list 10, 10.4, a section at
// 10.3 becomes 10. Several sections can end up on one station; they are not merged here.
void TGenkyou::FixNearSta(const std::vector<double>& aFixList, double EPS) {
    for (int32_t i = 0; i < FCount; ++i) {
        TGenKyou_Data& d = *FData[size_t(i)];
        for (double f : aFixList) {
            const bool near = EPS == 0 ? SameValueRel(d.sta(), f) : std::fabs(d.sta() - f) <= EPS;
            if (near) {
                d.Setsta(f);
                break;
            }
        }
    }
}

bool TGenkyou::Optimize(bool Del0) {
    bool changed = false;
    // The call stands before "|| changed" so that short-circuiting cannot skip the remaining
    // sections once one has changed.
    for (int32_t i = 0; i < FCount; ++i)
        changed = FData[size_t(i)]->Optimize(Del0) || changed;
    return changed;
}

// An Index outside the sections means all of them. Each soil line is the line above lowered by its
// offset, so the lines must be built in order: ground 10 with offsets 1.5 and 2 gives 8.5, then
// 6.5. An offset of 0 empties its line, and a line below it then copies an empty one.
bool TGenkyou::OffsetCopy(int32_t Index) {
    const int32_t from = (Index < 0 || Index >= FCount) ? 0 : Index;
    const int32_t to = (Index < 0 || Index >= FCount) ? FCount : Index + 1;
    bool changed = false;
    for (int32_t s = from; s < to; ++s) {
        TGenKyou_Data& d = *FData[size_t(s)];
        for (int32_t k = 1; k < kGenkyouLineCount; ++k) {
            const double off = FOffset[size_t(k - 1)];
            std::vector<TM4_OP3_OreData> pts;
            if (off != 0) {
                pts = d.Data(k - 1).Points();
                for (auto& p : pts)
                    p.Hyoukou -= off;
            }
            auto& cur = d.Data(k).Points();
            const bool same =
                cur.size() == pts.size() &&
                std::equal(cur.begin(), cur.end(), pts.begin(), [](const auto& a, const auto& b) {
                    return a.Hanare == b.Hanare && a.Hyoukou == b.Hyoukou;
                });
            // Writing only on a real difference makes the result tell whether the stored data
            // changed.
            if (!same) {
                cur = std::move(pts);
                changed = true;
            }
        }
    }
    return changed;
}

// Mirrors stations about the middle of ssta and esta. The swap keeps the range ascending: for 0 to
// 100, a range of 20 to 60 becomes 40 to 80. The drawing offsets swap and change sign, as left and
// right trade places: -10 to 15 becomes -15 to 10.
void TGenkyou::ReverseSta(double ssta, double esta) {
    const double m = (ssta + esta) / 2;
    std::swap(dSta1, dSta2);
    dSta1 = 2 * m - dSta1;
    dSta2 = 2 * m - dSta2;
    std::swap(FPreData.StDD, FPreData.EdDD);
    FPreData.StDD = -FPreData.StDD;
    FPreData.EdDD = -FPreData.EdDD;
    // Stops at FCount, so the null slots behind the sections stay at the back.
    std::reverse(FData.begin(), FData.begin() + FCount);
    for (int32_t i = 0; i < FCount; ++i)
        FData[size_t(i)]->ReverseSta(ssta, esta);
    FDosouList->Reverse();
}

void TGenkyou::ShiftSta(double OldSta, double NewSta) {
    const double d = NewSta - OldSta;
    dSta1 += d;
    dSta2 += d;
    for (int32_t i = 0; i < FCount; ++i) {
        TGenKyou_Data& s = *FData[size_t(i)];
        s.Setsta(s.sta() + d);
        // The entry takes the section's new station rather than adding d, so the two agree exactly
        // afterwards.
        if (i < FDosouList->Count())
            FDosouList->Items(i).dSta = s.sta();
    }
}

void TGenkyou::SetDosouToGenkyou() {
    for (int32_t i = 0; i < FCount; ++i) {
        TGenKyou_Data& s = *FData[size_t(i)];
        if (s.statype() < 0)
            continue;
        // Matched by station, not by index. Testing IsCalced first matters, because DosouToGenData
        // clears its target before it looks at the entry.
        const int32_t k = FDosouList->SearchSta(s.sta());
        if (k >= 0 && FDosouList->Items(k).IsCalced)
            DosouToGenData(k, s);
    }
}

// Replaces the whole section, soil lines and centre offset included; only the memo and station
// type survive the clear.
void TGenkyou::DosouToGenData(int32_t StaIdx, TGenKyou_Data& AGenData) const {
    AGenData.clear();
    const TAowDosouData& e = FDosouList->Items(StaIdx);
    if (!e.StaEnabled() || !e.IsCalced)
        return;
    AGenData.Setsta(e.dSta);
    TGenkyou_Ore& g = AGenData.Data(0);
    // The axes change places: dY is the offset and dX the elevation.
    for (const TPointX& p : e.GenLine().Points())
        g.Add(p.dY, p.dX);
}

} // namespace kel
