#pragma once
// Station lists: the stations at which a calculation evaluates something,
// with an optional accepted interval, sorting, merging of stations equal
// within 0.5e-6 and searches. TStaList holds plain records; TCustomStaList
// holds items of an item class that descendants choose.
#include "core/base/Stream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

// A set of 32 kinds (0..31); the producer gives the bits their meaning.
struct TStaKinds {
    uint32_t Bits = 0;
    TStaKinds() = default;
    constexpr explicit TStaKinds(uint32_t bits) : Bits(bits) {}
    constexpr TStaKinds(std::initializer_list<int> kinds) {
        for (int k : kinds)
            if (k >= 0 && k < 32)
                Bits |= 1u << k;
    }
    bool Has(int k) const { return k >= 0 && k < 32 && (Bits >> k) & 1u; }
    bool Intersects(TStaKinds o) const { return (Bits & o.Bits) != 0; }
    bool Empty() const { return Bits == 0; }
    TStaKinds& operator|=(TStaKinds o) {
        Bits |= o.Bits;
        return *this;
    }
    void Remove(TStaKinds o) { Bits &= ~o.Bits; }
    friend bool operator==(TStaKinds a, TStaKinds b) { return a.Bits == b.Bits; }
};

struct TStaRec {
    double dSta = 0;
    int32_t Attr = 0;
    std::string Text;
    bool Calced = false;
    double dX = 0, dY = 0, dZ = 0;
    double dS = 0;
    double dCos = 0, dSin = 0;
    double dValue = 0, dValue2 = 0;
    TStaKinds Kinds;
};

// Three-way comparison with the station tolerance (0.5e-6).
int CompareStaTol(double A, double B);
// Sta > StSta - 0.5e-6 and Sta < EdSta + 0.5e-6.
bool IsStaInRange(double StSta, double EdSta, double Sta);

class TStaList {
public:
    TStaList() = default;
    TStaList(const TStaList&) = delete;
    TStaList& operator=(const TStaList&) = delete;
    virtual ~TStaList() = default;

    int Count() const { return static_cast<int>(FList.size()); }
    double StSta() const { return FStSta; }
    double EdSta() const { return FEdSta; }
    void SetStSta(double v) { FStSta = v; }
    void SetEdSta(double v) { FEdSta = v; }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t v) { FTag = v; }
    const std::string& StrTag() const { return FStrTag; }
    void SetStrTag(const std::string& v) { FStrTag = v; }

    // Indexed properties; EListError for an index out of range.
    double Items(int nIdx) const { return At(nIdx).dSta; }
    double operator[](int nIdx) const { return Items(nIdx); }
    TStaRec& StaRec(int nIdx) { return At(nIdx); }
    const TStaRec& StaRec(int nIdx) const { return At(nIdx); }
    TStaKinds Kinds(int nIdx) const { return At(nIdx).Kinds; }
    void SetKinds(int nIdx, TStaKinds k) { At(nIdx).Kinds = k; }
    int32_t Attr(int nIdx) const { return At(nIdx).Attr; }
    void SetAttr(int nIdx, int32_t a) { At(nIdx).Attr = a; }

    // -1 when the station lies outside the accepted interval.
    int Add(double dSta, int32_t Attr = 0, TStaKinds Kinds = {}, double dValue = 0);
    bool Insert(int Index, double dSta, int32_t Attr = 0, TStaKinds Kinds = {}, double dValue = 0);
    void AddStaList(const TStaList& AStaList);
    void Delete(int nIdx);
    void DeleteKind(TStaKinds AKinds);
    void Clear() { FList.clear(); }
    // Ascending by station, exact comparison; stable, so entries with equal
    // stations keep their order.
    void Sort();
    void CustomSort(int (*ACompare)(const TStaRec&, const TStaRec&));
    void CustomSortList(const std::function<int(const TStaRec&, const TStaRec&)>& ACompare);
    void DeleteDup();
    int IndexOf(double dSta) const;
    int BinarySearch(double dSta) const;
    int IndexOfSortPos(double dSta, bool bInsFornt) const;
    void Assign(const TStaList& Source);

    virtual int CompareSta(double A, double B) const { return CompareStaTol(A, B); }
    virtual bool IsInRange(double StSta, double EdSta, double Sta) const {
        return IsStaInRange(StSta, EdSta, Sta);
    }

private:
    TStaRec& At(int i);
    const TStaRec& At(int i) const;
    bool Accepts(double dSta) const;

    std::vector<TStaRec> FList;
    double FStSta = 0, FEdSta = 0;
    std::string FStrTag;
    int32_t FTag = 0;
};

class TCustomStaListItem {
public:
    TCustomStaListItem() = default;
    virtual ~TCustomStaListItem() = default;
    TCustomStaListItem(const TCustomStaListItem&) = delete;
    TCustomStaListItem& operator=(const TCustomStaListItem&) = delete;

    double Sta() const { return FSta; }
    void SetSta(double v) { FSta = v; }
    int32_t Attr() const { return FAttr; }
    void SetAttr(int32_t v) { FAttr = v; }
    const std::string& Text() const { return FText; }
    void SetText(const std::string& v) { FText = v; }
    TStaKinds Kinds() const { return FKinds; }
    // Adds the kinds; never removes any.
    void SetKinds(TStaKinds k) { FKinds |= k; }
    void RemoveKinds(TStaKinds k) { FKinds.Remove(k); }
    void ReplaceKinds(TStaKinds k) { FKinds = k; }

    // Copies all four fields (the kind set is replaced). Descendants extend it.
    virtual void Assign(const TCustomStaListItem& Source);

    // Sta (8), Attr (4), Text (ANSI string), Kinds (count byte 4 + 4 bytes).
    void SaveToStream_DefParam(TStream& AStm) const;
    void LoadFromStream_DefParam(TStream& AStm);

private:
    double FSta = 0;
    int32_t FAttr = 0;
    std::string FText;
    TStaKinds FKinds;
};

// The item class of a list: makes a new item of that class.
using TCustomStaListItemClass = std::function<std::unique_ptr<TCustomStaListItem>()>;
template <class T> TCustomStaListItemClass StaListItemClass() {
    return [] { return std::unique_ptr<TCustomStaListItem>(std::make_unique<T>()); };
}

class TCustomStaList {
public:
    TCustomStaList() = default;
    // A list whose items are of the given class.
    explicit TCustomStaList(TCustomStaListItemClass AItemClass) : FItemClass(std::move(AItemClass)) {}
    TCustomStaList(const TCustomStaList&) = delete;
    TCustomStaList& operator=(const TCustomStaList&) = delete;
    virtual ~TCustomStaList() = default;

    virtual TCustomStaListItemClass GetItemClass() const { return StaListItemClass<TCustomStaListItem>(); }
    virtual int CompareSta(double A, double B) const { return CompareStaTol(A, B); }
    virtual bool IsInRange(double StSta, double EdSta, double Sta) const {
        return IsStaInRange(StSta, EdSta, Sta);
    }

    int Count() const { return static_cast<int>(FItems.size()); }
    double StSta() const { return FStSta; }
    double EdSta() const { return FEdSta; }
    void SetStSta(double v) { FStSta = v; }
    void SetEdSta(double v) { FEdSta = v; }
    int32_t Tag() const { return FTag; }
    void SetTag(int32_t v) { FTag = v; }
    const std::string& StrTag() const { return FStrTag; }
    void SetStrTag(const std::string& v) { FStrTag = v; }

    double Sta(int nIdx) const { return At(nIdx).Sta(); }
    double operator[](int nIdx) const { return Sta(nIdx); }
    TStaKinds Kinds(int nIdx) const { return At(nIdx).Kinds(); }
    // Adds the kinds through the item.
    void SetKinds(int nIdx, TStaKinds k) { At(nIdx).SetKinds(k); }
    int32_t Attr(int nIdx) const { return At(nIdx).Attr(); }
    void SetAttr(int nIdx, int32_t a) { At(nIdx).SetAttr(a); }
    TCustomStaListItem& Items(int nIdx) { return At(nIdx); }
    const TCustomStaListItem& Items(int nIdx) const { return At(nIdx); }

    int Add(double dSta, int32_t Attr = 0, TStaKinds Kinds = {});
    bool Insert(int Index, double dSta, int32_t Attr = 0, TStaKinds Kinds = {});
    void AddStaList(const TCustomStaList& AStaList);
    void Delete(int nIdx);
    void DeleteKind(TStaKinds AKinds);
    void Clear() { FItems.clear(); }
    void Sort();
    void CustomSort(int (*ACompare)(const TCustomStaListItem&, const TCustomStaListItem&));
    void
    CustomSortList(const std::function<int(const TCustomStaListItem&, const TCustomStaListItem&)>& ACompare);
    void DeleteDup();
    int BinarySearch(double dSta) const;
    int IndexOfSortPos(double dSta, bool bInsFornt) const;
    void Assign(const TCustomStaList& Source);

private:
    TCustomStaListItem& At(int i);
    const TCustomStaListItem& At(int i) const;
    std::unique_ptr<TCustomStaListItem> NewItem() const;
    bool Accepts(double dSta) const;

    mutable TCustomStaListItemClass FItemClass;
    std::vector<std::unique_ptr<TCustomStaListItem>> FItems;
    double FStSta = 0, FEdSta = 0;
    std::string FStrTag;
    int32_t FTag = 0;
};

} // namespace kel
