#pragma once
// Pattern rows of the cross-section earthwork model: a station range with a
// mode at each end plus the data of its kind, lists of rows of one kind for
// one side, pairs of such lists for both sides, and the sorted station list
// that caches width edges by station.
#include "core/values/StaList.h"
#include "engine/drawing/MakePolyline.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TStream;
class TAOPtnListBase;
class TAOPtnListLRBase;
class TAOStaList;

enum TStaEdgeMode : std::uint8_t { semInclude = 0, semExclude = 1 };

// One row: a station range with the mode of each end. The two stations are
// kept as given; Sta1 reads the smaller and Sta2 the larger.
class TAOPtnDataBase {
public:
    explicit TAOPtnDataBase(TAOPtnListBase* AOwner);
    virtual ~TAOPtnDataBase();
    TAOPtnDataBase(const TAOPtnDataBase&) = delete;
    TAOPtnDataBase& operator=(const TAOPtnDataBase&) = delete;

    TAOPtnListBase* Owner() const noexcept { return FOwner; }

    double Sta1() const noexcept { return FSta1 < FSta2 ? FSta1 : FSta2; }
    double Sta2() const noexcept { return FSta1 < FSta2 ? FSta2 : FSta1; }
    void SetSta1(double v) noexcept { FSta1 = v; }
    void SetSta2(double v) noexcept { FSta2 = v; }
    // The stations as stored (in the order given).
    double RawSta1() const noexcept { return FSta1; }
    double RawSta2() const noexcept { return FSta2; }
    TStaEdgeMode StaEdge1() const noexcept { return FStaEdge1; }
    TStaEdgeMode StaEdge2() const noexcept { return FStaEdge2; }
    void SetStaEdge1(TStaEdgeMode v) noexcept { FStaEdge1 = v; }
    void SetStaEdge2(TStaEdgeMode v) noexcept { FStaEdge2 = v; }
    std::int32_t StaEdgeIndex1() const noexcept { return FStaEdge1 == semExclude ? 1 : 0; }
    std::int32_t StaEdgeIndex2() const noexcept { return FStaEdge2 == semExclude ? 1 : 0; }
    void SetStaEdgeIndex1(std::int32_t v) noexcept { FStaEdge1 = v != 0 ? semExclude : semInclude; }
    void SetStaEdgeIndex2(std::int32_t v) noexcept { FStaEdge2 = v != 0 ? semExclude : semInclude; }

    // -1 before the range, 0 inside, 1 after it. An included end counts as
    // inside up to 1e-8 beyond it; an excluded end is outside together with
    // the 1e-8 inside it.
    int IsRange(double ASta) const noexcept;
    int IsCross(double ASta1, double ASta2) const noexcept { return IsRange(ASta1) * IsRange(ASta2); }
    // Takes the new range; an end that moves by at most 5e-7 keeps its value.
    void SetMgData(double dSta1, double dSta2) noexcept;
    double GetSta(int se) const noexcept { return se == 0 ? Sta1() : Sta2(); }
    void SetSta(int se, double Value) noexcept {
        if (se == 0)
            FSta1 = Value;
        else
            FSta2 = Value;
    }
    TStaEdgeMode GetStaEdge(int se) const noexcept { return se == 0 ? FStaEdge1 : FStaEdge2; }

    // Called by the list's ReverseSta after the stations were mirrored.
    virtual void ReverseData(double /*ssta*/, double /*esta*/) {}
    // The row record of the kind; the base has none and raises.
    virtual void SaveToStream(TStream& AStream) const;
    virtual void LoadFromStream(TStream& AStream);
    virtual void ChangeFileName(const std::vector<std::string>& /*AOldName*/,
                                const std::vector<std::string>& /*ANewName*/) {}
    // Through the stream form: the source's record read by this row's reader.
    void Assign(const TAOPtnDataBase& Source);

protected:
    // The four range fields in the Int32-mode record form shared by most kinds.
    void SaveRange32(TStream& S) const;
    void LoadRange32(TStream& S);

private:
    friend class TAOPtnListBase;
    TAOPtnListBase* FOwner = nullptr;
    double FSta1 = 0, FSta2 = 0;
    TStaEdgeMode FStaEdge1 = semInclude, FStaEdge2 = semInclude;
};

// The rows of one kind for one side; owns them.
class TAOPtnListBase {
public:
    TAOPtnListBase() = default;
    virtual ~TAOPtnListBase();
    TAOPtnListBase(const TAOPtnListBase&) = delete;
    TAOPtnListBase& operator=(const TAOPtnListBase&) = delete;

    // A new row of the list's kind, owned by this list.
    virtual std::unique_ptr<TAOPtnDataBase> NewItem();

    void SetOwner(TAOPtnListLRBase* AOwner, int ALR) noexcept {
        FOwner = AOwner;
        FLR = ALR;
    }
    TAOPtnListLRBase* Owner() const noexcept { return FOwner; }
    int LR() const noexcept { return FLR; }
    int Count() const noexcept { return static_cast<int>(FList.size()); }

    int Add(double dSta1, double dSta2) { return Add(dSta1, dSta2, semInclude); }
    int Add(double dSta1, double dSta2, TStaEdgeMode StaEdge);
    // EListError outside 0..Count.
    void Insert(int nIndex);
    // Invalid indexes are ignored.
    void Delete(int nIdx);
    void Exchange(int idx1, int idx2);
    // EListError on an empty list or an invalid index.
    TAOPtnDataBase& Last() const;
    TAOPtnDataBase& GetItems(int nIdx) const;

    int FindSta(double ASta) const;
    int IncludeItems(double ASta1, double ASta2) const;
    void MakeSta(TAOStaList& StaList) const;
    bool DeleteOverlap();
    bool DeleteZeroLen();
    bool MergeOverlap();

    virtual void ReverseSta(double ssta, double esta);
    virtual void ShiftSta(double OldSta, double NewSta);
    virtual void Clear() { ClearList(); }
    virtual void Sort();
    void ClearList() { FList.clear(); }
    void ChangeFileName(const std::vector<std::string>& AOldName, const std::vector<std::string>& ANewName);

    // Int32 row count, then one block per row.
    void ComSaveToStream(TStream& AStream) const;
    void ComLoadFromStream(TStream& AStream);
    // The list stream of the kind; the base has none and raises.
    virtual void SaveToStream(TStream& AStream) const;
    virtual void LoadFromStream(TStream& AStream);
    void Assign(const TAOPtnListBase& Source);

protected:
    void SortBy(const std::function<bool(const TAOPtnDataBase&, const TAOPtnDataBase&)>& Less);
    std::vector<std::unique_ptr<TAOPtnDataBase>>& List() noexcept { return FList; }

private:
    TAOPtnListLRBase* FOwner = nullptr;
    int FLR = 0;
    std::vector<std::unique_ptr<TAOPtnDataBase>> FList;
};

// A pair of lists of one kind: 0 the left side, 1 the right side.
class TAOPtnListLRBase {
public:
    using TListFactory = std::function<std::unique_ptr<TAOPtnListBase>()>;
    explicit TAOPtnListLRBase(const TListFactory& AListClass);
    virtual ~TAOPtnListLRBase();
    TAOPtnListLRBase(const TAOPtnListLRBase&) = delete;
    TAOPtnListLRBase& operator=(const TAOPtnListLRBase&) = delete;

    TAOPtnListBase& GetItems(int nlr) const { return *FList[nlr != 0 ? 1 : 0]; }
    int FindSta(int ALr, double ASta) const { return GetItems(ALr).FindSta(ASta); }
    void Clear();
    void ReverseSta(double ssta, double esta);
    void ShiftSta(double OldSta, double NewSta);
    void ComSaveToStream(TStream& AStream) const;
    void ComLoadFromStream(TStream& AStream);
    virtual void SaveToStream(TStream& AStream) const;
    virtual void LoadFromStream(TStream& AStream);
    void Assign(const TAOPtnListLRBase& Source);

private:
    std::array<std::unique_ptr<TAOPtnListBase>, 2> FList;
};

// One station of the width-edge cache.
class TAOStaData : public TCustomStaListItem {
public:
    std::array<std::int32_t, 2> FIdx{-1, -1};
    TPointX FFkEdge{0, 0, 0};
    double FSlp = 0;
    double FDir = 0;
    void Assign(const TCustomStaListItem& Source) override;
};

// A sorted station list with stations equal within 5e-9.
class TAOStaList : public TCustomStaList {
public:
    TAOStaList() : TCustomStaList(StaListItemClass<TAOStaData>()) {}
    TCustomStaListItemClass GetItemClass() const override { return StaListItemClass<TAOStaData>(); }
    int CompareSta(double A, double B) const override;
    bool IsInRange(double StSta, double EdSta, double Sta) const override;

    // The insertion index of dSta; bFind when the item there holds dSta
    // within 1e-8. -1 only for an unsorted list.
    int IndexOfSta(double dSta, bool& bFind) const;
    bool IndexOfSta(double dSta, int& Index) const {
        bool f = false;
        Index = IndexOfSta(dSta, f);
        return f;
    }
    void InsertSta(int Idx, double dSta, TStaKinds Kinds);
    int Add2(double ASta, TStaKinds AKinds);
    void GetStaList(std::vector<double>& StaList) const;

    TAOStaData& Data(int idx) { return static_cast<TAOStaData&>(Items(idx)); }
    const TAOStaData& Data(int idx) const { return static_cast<const TAOStaData&>(Items(idx)); }
    std::int32_t GetLrIndex(int lr, int idx) const { return Data(idx).FIdx[lr != 0 ? 1 : 0]; }
    void SetLrIndex(int lr, int idx, std::int32_t Value) { Data(idx).FIdx[lr != 0 ? 1 : 0] = Value; }
    TPointX GetFkEdge(int idx) const { return Data(idx).FFkEdge; }
    void SetFkEdge(int idx, const TPointX& Value) { Data(idx).FFkEdge = Value; }
    double GetSlp(int idx) const { return Data(idx).FSlp; }
    void SetSlp(int idx, double Value) { Data(idx).FSlp = Value; }
    double GetDir(int idx) const { return Data(idx).FDir; }
    void SetDir(int idx, double Value) { Data(idx).FDir = Value; }
};

} // namespace kel
