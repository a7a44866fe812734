#include "viewer/roadmodel/IcStaList.h"

#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <string>

namespace kel {

TIcStaRec& TIcStaList::GetIcStaRec(std::int32_t nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲を超えています (" + std::to_string(nIdx) + ")");
    return FList[static_cast<std::size_t>(nIdx)];
}

void TIcStaList::Delete(std::int32_t nIdx) {
    (void)GetIcStaRec(nIdx);
    FList.erase(FList.begin() + nIdx);
}

std::int32_t TIcStaList::Add(std::uint8_t Mode, double dSta, TRDRouteData* NextRoute, double NextCSta,
                             std::int32_t NextDirect, TIcStaKinds Kinds) {
    FList.push_back(TIcStaRec{Mode, Kinds, dSta, NextRoute, NextCSta, NextDirect, 0});
    return Count() - 1;
}

void TIcStaList::AddStaList(const TIcStaList& A) {
    if (&A == this) {
        const auto copy = FList;
        FList.insert(FList.end(), copy.begin(), copy.end());
        return;
    }
    FList.insert(FList.end(), A.FList.begin(), A.FList.end());
}

void TIcStaList::AssignTo(TIcStaList& Dest) const {
    if (&Dest != this)
        Dest.FList = FList;
}

void TIcStaList::Sort() {
    // Stations within the tolerance are one station; the order among them
    // then comes from Mode alone. A stable sort keeps the insertion order of
    // equal keys.
    std::stable_sort(FList.begin(), FList.end(), [](const TIcStaRec& a, const TIcStaRec& b) {
        const int c = CompareTol6(a.dSta, b.dSta);
        if (c != 0)
            return c < 0;
        return a.Mode < b.Mode;
    });
}

void TIcStaList::ClearPassCount() {
    for (TIcStaRec& r : FList)
        r.PassCount = 0;
}

std::int32_t TIcStaList::FindIc(double dSta) const {
    std::int32_t i = 0;
    while (i < Count() && CompareTol6(dSta, FList[static_cast<std::size_t>(i)].dSta) > 0)
        ++i;
    while (i < Count() && FList[static_cast<std::size_t>(i)].PassCount > 0)
        ++i;
    return i;
}

std::int32_t TIcStaList::FindIcRev(double dSta) const {
    std::int32_t i = Count() - 1;
    while (i >= 0 && CompareTol6(FList[static_cast<std::size_t>(i)].dSta, dSta) > 0)
        --i;
    while (i >= 0 && FList[static_cast<std::size_t>(i)].PassCount > 0)
        --i;
    return i;
}

bool TIcStaList::IndexAreaOf(double dSta, std::int32_t& ist, std::int32_t& ied) const {
    ist = ied = -1;
    const auto lo = std::lower_bound(FList.begin(), FList.end(), dSta,
                                     [](const TIcStaRec& r, double s) { return CompareTol6(r.dSta, s) < 0; });
    if (lo == FList.end() || CompareTol6(lo->dSta, dSta) != 0)
        return false;
    const auto hi = std::upper_bound(lo, FList.end(), dSta,
                                     [](double s, const TIcStaRec& r) { return CompareTol6(s, r.dSta) < 0; });
    ist = static_cast<std::int32_t>(lo - FList.begin());
    ied = static_cast<std::int32_t>(hi - FList.begin()) - 1;
    return true;
}

} // namespace kel
