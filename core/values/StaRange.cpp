#include "core/values/StaRange.h"

#include "core/values/ToleranceMath.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <string>
#include <utility>

namespace kel {

bool TStaRangeItem::IsSame(const TStaRangeItem& Other) const {
    return CompareTol6(Other.Fssta, Fssta) == 0 && CompareTol6(Other.Festa, Festa) == 0 &&
           FAttr1 == Other.FAttr1 && FAttr2 == Other.FAttr2;
}

void TStaRangeItem::Assign(const TStaRangeItem& Source) {
    Fssta = Source.Fssta;
    Festa = Source.Festa;
    FAttr1 = Source.FAttr1;
    FAttr2 = Source.FAttr2;
}

TStaRange::TStaRange() : FItemClass(StaRangeItemClass<TStaRangeItem>()) {}

TStaRange::TStaRange(TStaRangeItemClass AItemClass)
    : FItemClass(AItemClass ? std::move(AItemClass) : StaRangeItemClass<TStaRangeItem>()) {}

TStaRangeItem& TStaRange::Items(int nIdx) {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲外です (" + std::to_string(nIdx) + ")");
    return *FItems[static_cast<size_t>(nIdx)];
}

const TStaRangeItem& TStaRange::Items(int nIdx) const {
    if (nIdx < 0 || nIdx >= Count())
        throw EListError("リストのインデックスが範囲外です (" + std::to_string(nIdx) + ")");
    return *FItems[static_cast<size_t>(nIdx)];
}

std::unique_ptr<TStaRangeItem> TStaRange::NewItem(double ssta, double esta, int32_t Attr1,
                                                  int32_t Attr2) const {
    auto item = FItemClass();
    if (!item)
        item = std::make_unique<TStaRangeItem>();
    item->Setssta(ssta);
    item->Setesta(esta);
    item->SetAttr1(Attr1);
    item->SetAttr2(Attr2);
    return item;
}

int TStaRange::Add(double ssta, double esta, int32_t Attr1, int32_t Attr2) {
    if (CompareTol6(ssta, esta) > 0) {
        std::swap(ssta, esta);
        std::swap(Attr1, Attr2);
    }
    if (FItems.empty() || CompareTol6(ssta, FItems.back()->esta()) > 0) {
        FItems.push_back(NewItem(ssta, esta, Attr1, Attr2));
        return Count() - 1;
    }
    if (CompareTol6(esta, FItems.front()->ssta()) < 0) {
        FItems.insert(FItems.begin(), NewItem(ssta, esta, Attr1, Attr2));
        return 0;
    }
    int f = -1, l = -1;
    GetCrossArea(ssta, esta, f, l);
    if (f < 0 && l < 0) {
        for (int i = 0; i < Count(); ++i) {
            if (CompareTol6(esta, FItems[static_cast<size_t>(i)]->ssta()) < 0) {
                FItems.insert(FItems.begin() + i, NewItem(ssta, esta, Attr1, Attr2));
                return i;
            }
        }
        throw EKelError("ERROR:TStaRange.Add");
    }
    if (f < 0 || l < 0)
        throw EKelError("ERROR:TStaRange.Add: nIdx < 0 ???");
    TStaRangeItem& first = *FItems[static_cast<size_t>(f)];
    const double newS = std::min(first.ssta(), ssta);
    const double newE = std::max(esta, FItems[static_cast<size_t>(l)]->esta());
    first.Setssta(newS);
    first.Setesta(newE);
    FItems.erase(FItems.begin() + f + 1, FItems.begin() + l + 1);
    return f;
}

void TStaRange::AddRange(const TStaRange* StaRange) {
    if (!StaRange)
        return;
    // A copy first, so adding a list to itself is safe.
    std::vector<std::pair<std::pair<double, double>, std::pair<int32_t, int32_t>>> rows;
    for (const auto& it : StaRange->FItems)
        rows.push_back({{it->ssta(), it->esta()}, {it->Attr1(), it->Attr2()}});
    for (const auto& r : rows)
        Add(r.first.first, r.first.second, r.second.first, r.second.second);
}

void TStaRange::Exclude(double ssta, double esta) {
    const double tol = kStaTolHalf;
    for (int i = Count() - 1; i >= 0; --i) {
        TStaRangeItem& r = *FItems[static_cast<size_t>(i)];
        const bool startIn = ssta - tol < r.ssta() && r.ssta() < esta + tol;
        const bool endIn = ssta - tol < r.esta() && r.esta() < esta + tol;
        if (startIn && endIn) {
            FItems.erase(FItems.begin() + i);
        } else if (startIn) {
            r.Setssta(esta);
        } else if (endIn) {
            r.Setesta(ssta);
        } else if (ssta > r.ssta() - tol && ssta < r.esta() + tol && esta > r.ssta() - tol &&
                   esta < r.esta() + tol) {
            auto tail = NewItem(esta, r.esta(), r.Attr1(), r.Attr2());
            r.Setesta(ssta);
            FItems.insert(FItems.begin() + i + 1, std::move(tail));
        }
    }
}

int TStaRange::IndexOfRange(double sta) const {
    for (int i = 0; i < Count(); ++i) {
        const TStaRangeItem& r = *FItems[static_cast<size_t>(i)];
        if (r.ssta() - kStaTolHalf < sta && sta < r.esta() + kStaTolHalf)
            return i;
    }
    return -1;
}

bool TStaRange::IsCross(int nIdx, double ssta, double esta) const {
    const TStaRangeItem& r = Items(nIdx);
    return !(CompareTol6(esta, r.ssta()) < 0 || CompareTol6(ssta, r.esta()) > 0);
}

bool TStaRange::IsCross(double ssta, double esta) const {
    for (int i = 0; i < Count(); ++i)
        if (IsCross(i, ssta, esta))
            return true;
    return false;
}

void TStaRange::GetCrossArea(double ssta, double esta, int& nIdx1, int& nIdx2) const {
    nIdx1 = nIdx2 = -1;
    for (int i = 0; i < Count(); ++i) {
        if (IsCross(i, ssta, esta)) {
            if (nIdx1 < 0)
                nIdx1 = i;
            nIdx2 = i;
        }
    }
}

bool TStaRange::Equal(const TStaRange& StaRange) const {
    if (Count() != StaRange.Count())
        return false;
    for (int i = 0; i < Count(); ++i)
        if (!FItems[static_cast<size_t>(i)]->IsSame(*StaRange.FItems[static_cast<size_t>(i)]))
            return false;
    return true;
}

void TStaRange::Delete(int nIdx) {
    Items(nIdx);
    FItems.erase(FItems.begin() + nIdx);
}

void TStaRange::Assign(const TStaRange& Source) {
    if (&Source == this)
        return;
    std::vector<std::unique_ptr<TStaRangeItem>> copy;
    for (const auto& src : Source.FItems) {
        auto item = NewItem(0, 0, 0, 0);
        item->Assign(*src);
        copy.push_back(std::move(item));
    }
    FItems = std::move(copy);
}

} // namespace kel
