#pragma once
// Station ranges: a sorted list of disjoint station intervals along one
// alignment. Adding a range merges it with every range it touches (within
// 0.5e-6); excluding an interval cuts it out. Each range carries two
// integer attributes.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kel {

class TStaRangeItem {
public:
    TStaRangeItem() = default;
    virtual ~TStaRangeItem() = default;
    TStaRangeItem(const TStaRangeItem&) = delete;
    TStaRangeItem& operator=(const TStaRangeItem&) = delete;

    double ssta() const { return Fssta; }
    double esta() const { return Festa; }
    int32_t Attr1() const { return FAttr1; }
    int32_t Attr2() const { return FAttr2; }
    void Setssta(double v) { Fssta = v; }
    void Setesta(double v) { Festa = v; }
    void SetAttr1(int32_t v) { FAttr1 = v; }
    void SetAttr2(int32_t v) { FAttr2 = v; }

    // Both ends equal within 0.5e-6 and both attributes equal.
    virtual bool IsSame(const TStaRangeItem& Other) const;
    // Copies the four fields; descendants extend it for their own.
    virtual void Assign(const TStaRangeItem& Source);

private:
    double Fssta = 0;
    double Festa = 0;
    int32_t FAttr2 = 0;
    int32_t FAttr1 = 0;
};

using TStaRangeItemClass = std::function<std::unique_ptr<TStaRangeItem>()>;
template <class T> TStaRangeItemClass StaRangeItemClass() {
    return [] { return std::unique_ptr<TStaRangeItem>(std::make_unique<T>()); };
}

class TStaRange {
public:
    TStaRange();
    explicit TStaRange(TStaRangeItemClass AItemClass);
    TStaRange(const TStaRange&) = delete;
    TStaRange& operator=(const TStaRange&) = delete;
    virtual ~TStaRange() = default;

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError for an index out of range.
    TStaRangeItem& Items(int nIdx);
    const TStaRangeItem& Items(int nIdx) const;
    const TStaRangeItem& operator[](int nIdx) const { return Items(nIdx); }

    int Add(double ssta, double esta) { return Add(ssta, esta, 0, 0); }
    // Returns the index of the range that now holds the added one.
    int Add(double ssta, double esta, int32_t Attr1, int32_t Attr2);
    void AddRange(const TStaRange* StaRange);
    void Exclude(double ssta, double esta);
    int IndexOfRange(double sta) const;
    bool IsCross(double ssta, double esta) const;
    bool IsCross(int nIdx, double ssta, double esta) const;
    void GetCrossArea(double ssta, double esta, int& nIdx1, int& nIdx2) const;
    bool Equal(const TStaRange& StaRange) const;
    void Delete(int nIdx);
    void Clear() { FItems.clear(); }
    void Assign(const TStaRange& Source);

private:
    std::unique_ptr<TStaRangeItem> NewItem(double ssta, double esta, int32_t Attr1, int32_t Attr2) const;

    TStaRangeItemClass FItemClass;
    std::vector<std::unique_ptr<TStaRangeItem>> FItems;
};

} // namespace kel
