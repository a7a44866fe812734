#pragma once
// Drop-down value lists: the Doubles offered as preset choices by edits and
// grid columns, and the per-grid collections of value lists and string
// lists (with the font names that font columns offer).
#include "core/base/Stream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kel {

class TKelGrid;

class TValueList {
public:
    using TCompare = int (*)(double, double);

    TValueList() = default;
    virtual ~TValueList() = default;
    TValueList(const TValueList&) = delete;
    TValueList& operator=(const TValueList&) = delete;

    int Count() const { return static_cast<int>(FList.size()); }
    bool Sorted() const { return FSorted; }
    // Turning sorting on sorts the list at once.
    void SetSorted(bool v);

    // Appends and, when sorted, sorts; returns the index before sorting.
    virtual int Add(double Value);
    virtual void Clear() { FList.clear(); }
    // EListError for an index out of range.
    virtual void Delete(int Index);
    virtual void Exchange(int Index1, int Index2);
    virtual int IndexOf(double Value) const;
    virtual void Insert(int Index, double Value);
    virtual void Sort() { CustomSort(nullptr, true); }
    // Stored form: Int32 count, count Doubles, one byte Sorted. A count that
    // does not match the bytes left raises EReadError and leaves the list.
    virtual void LoadFromStream(TStream& Stream);
    virtual void SaveToStream(TStream& Stream) const;

    double GetValues(int nIndex) const;
    double operator[](int nIndex) const { return GetValues(nIndex); }
    // Sorts with SortProc (by value when none), ascending when bFlg is true.
    void CustomSort(TCompare SortProc, bool bFlg);
    bool Equals(const TValueList& Src) const;
    void Assign(const TValueList& Source);

private:
    void CheckIndex(int i, int count) const;
    std::vector<double> FList;
    bool FSorted = true;
};

// A string list of the grid collections (text and font choices).
using TGridStrings = std::vector<std::string>;

// The font list's source: the installed TrueType fonts. Set by the UI layer
// (the logic library knows no font system); empty until then.
struct TFontNameInfo {
    std::string FullName;
    bool FixedPitch = false;
    bool ShiftJis = false; // has the Shift-JIS character set
};
using TFontEnumerator = std::function<std::vector<TFontNameInfo>()>;
void SetFontEnumerator(TFontEnumerator e);

// Adds the installed TrueType font names to List: vertical fonts ("@...")
// and names already present are skipped.
void EnumFontNames(TGridStrings& List, bool FixedOnly, bool SJisOnly);
// Names in Priority first, in its order; then case-insensitive alphabetical.
int ComparePriorityFontNames(const std::string& Name1, const std::string& Name2,
                             const TGridStrings& Priority);
void SortStringList(TGridStrings& List,
                    const std::function<int(const std::string&, const std::string&)>& Compare,
                    bool Ascending);

class TGridStaValues {
public:
    static constexpr int kCount = 256;
    explicit TGridStaValues(TKelGrid* AGrid = nullptr);
    TKelGrid* OwnerGrid() const { return FGrid; }
    // ERangeError "Range Error [StaAry]" outside 0..255.
    TValueList& GetStaValue(int Index);
    const TValueList& GetStaValue(int Index) const;
    void SetStaValue(int Index, const TValueList& Value) { GetStaValue(Index).Assign(Value); }
    bool Equals(const TGridStaValues* Src) const;
    void Assign(const TGridStaValues& Source);

private:
    TKelGrid* FGrid;
    std::array<std::unique_ptr<TValueList>, kCount> FStaValues;
};

class TGridOtherValues {
public:
    static constexpr int kCount = 32;
    explicit TGridOtherValues(TKelGrid* AGrid = nullptr);
    TKelGrid* OwnerGrid() const { return FGrid; }
    // ERangeError "Range Error [OtherAry]" outside 0..31.
    TGridStrings& GetOtherValue(int Index);
    const TGridStrings& GetOtherValue(int Index) const;
    void SetOtherValue(int Index, const TGridStrings& Value) { GetOtherValue(Index) = Value; }
    const TGridStrings& FontNameList() const { return FFontNameList; }
    bool FixedOnly() const { return FFixedOnly; }
    bool SJisOnly() const { return FSJisOnly; }
    void SetFixedOnly(bool v) { FFixedOnly = v; }
    void SetSJisOnly(bool v) { FSJisOnly = v; }
    const TGridStrings& PriorityFontName() const { return FPriorityFontName; }
    // Copies the list and rebuilds the font name list.
    void SetPriorityFontName(const TGridStrings& v);
    void UpdateFontNameList();
    bool Equals(const TGridOtherValues* Src) const;
    // Copies the lists, the font names and the priority list (not the switches).
    void Assign(const TGridOtherValues& Source);

private:
    TKelGrid* FGrid;
    std::array<TGridStrings, kCount> FOtherValues;
    TGridStrings FFontNameList;
    bool FFixedOnly = true;
    bool FSJisOnly = true;
    TGridStrings FPriorityFontName;
};

class TGridValues {
public:
    explicit TGridValues(TKelGrid* AGrid = nullptr);
    TKelGrid* OwnerGrid() const { return FGrid; }

    TGridStrings& MojiValues() { return FMojiValues; }
    TValueList& LengthValues() { return FLengthValues; }
    TValueList& AxisValues() { return FAxisValues; }
    TValueList& ParamValues() { return FParamValues; }
    TValueList& DegValues() { return FDegValues; }
    TValueList& IntegerValues() { return FIntegerValues; }
    TValueList& SlopeValues() { return FSlopeValues; }
    TValueList& HeightValues() { return FHeightValues; }
    TGridStaValues& StationValues() { return FStationValues; }
    TGridOtherValues& OtherValues() { return FOtherValues; }

    bool Equals(const TGridValues& Src) const;
    void Assign(const TGridValues& Source);

private:
    TKelGrid* FGrid;
    TGridStrings FMojiValues;
    TValueList FLengthValues, FAxisValues, FParamValues, FDegValues, FIntegerValues, FSlopeValues,
        FHeightValues;
    TGridStaValues FStationValues;
    TGridOtherValues FOtherValues;
};

} // namespace kel
