#include "engine/controls/ValueList.h"

#include "engine/controls/EditStyle.h"
#include "platform/sys/KelError.h"

#include <algorithm>
#include <cctype>
#include <mutex>

namespace kel {

// ---------------------------------------------------------------------------
// TValueList

void TValueList::CheckIndex(int i, int count) const {
    if (i < 0 || i >= count)
        throw EListError("リストのインデックスが範囲外です (" + std::to_string(i) + ")");
}

void TValueList::SetSorted(bool v) {
    if (v == FSorted)
        return;
    FSorted = v;
    if (v)
        Sort();
}

int TValueList::Add(double Value) {
    FList.push_back(Value);
    const int index = Count() - 1;
    if (FSorted)
        Sort();
    return index;
}

void TValueList::Delete(int Index) {
    CheckIndex(Index, Count());
    FList.erase(FList.begin() + Index);
}

void TValueList::Exchange(int Index1, int Index2) {
    CheckIndex(Index1, Count());
    CheckIndex(Index2, Count());
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

int TValueList::IndexOf(double Value) const {
    for (int i = 0; i < Count(); ++i)
        if (FList[static_cast<size_t>(i)] == Value)
            return i;
    return -1;
}

void TValueList::Insert(int Index, double Value) {
    CheckIndex(Index, Count() + 1);
    FList.insert(FList.begin() + Index, Value);
    if (FSorted)
        Sort();
}

double TValueList::GetValues(int nIndex) const {
    CheckIndex(nIndex, Count());
    return FList[static_cast<size_t>(nIndex)];
}

void TValueList::CustomSort(TCompare SortProc, bool bFlg) {
    if (FList.empty())
        return;
    auto cmp = [SortProc](double a, double b) {
        if (SortProc)
            return SortProc(a, b);
        return a < b ? -1 : (a > b ? 1 : 0);
    };
    if (bFlg)
        std::stable_sort(FList.begin(), FList.end(), [&](double a, double b) { return cmp(a, b) < 0; });
    else
        std::stable_sort(FList.begin(), FList.end(), [&](double a, double b) { return cmp(a, b) > 0; });
}

bool TValueList::Equals(const TValueList& Src) const {
    return FSorted == Src.FSorted && FList == Src.FList;
}

void TValueList::Assign(const TValueList& Source) {
    if (&Source == this)
        return;
    const std::vector<double> values = Source.FList;
    FSorted = false;
    Clear();
    for (double v : values)
        Add(v);
    SetSorted(Source.FSorted);
}

void TValueList::SaveToStream(TStream& Stream) const {
    WriteValue(Stream, static_cast<int32_t>(FList.size()));
    for (double v : FList)
        WriteValue(Stream, v);
    WriteValue(Stream, static_cast<uint8_t>(FSorted ? 1 : 0));
}

void TValueList::LoadFromStream(TStream& Stream) {
    int32_t count = 0;
    ReadValue(Stream, count);
    if (count < 0 || static_cast<int64_t>(count) * 8 + 1 > BytesLeft(Stream))
        throw EReadError("値リストの件数が不正です: " + std::to_string(count));
    std::vector<double> values(static_cast<size_t>(count));
    for (double& v : values)
        ReadValue(Stream, v);
    uint8_t sorted = 0;
    ReadValue(Stream, sorted);
    FSorted = false;
    Clear();
    for (double v : values)
        Add(v);
    SetSorted(sorted != 0);
}

// ---------------------------------------------------------------------------
// Font names

namespace {
std::mutex gFontMutex;
TFontEnumerator gFontEnumerator;

int CompareNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
} // namespace

void SetFontEnumerator(TFontEnumerator e) {
    std::lock_guard lock(gFontMutex);
    gFontEnumerator = std::move(e);
}

void EnumFontNames(TGridStrings& List, bool FixedOnly, bool SJisOnly) {
    TFontEnumerator e;
    {
        std::lock_guard lock(gFontMutex);
        e = gFontEnumerator;
    }
    if (!e)
        return;
    for (const TFontNameInfo& f : e()) {
        if (f.FullName.empty() || f.FullName[0] == '@')
            continue;
        if (FixedOnly && !f.FixedPitch)
            continue;
        if (SJisOnly && !f.ShiftJis)
            continue;
        if (std::find(List.begin(), List.end(), f.FullName) != List.end())
            continue;
        List.push_back(f.FullName);
    }
}

int ComparePriorityFontNames(const std::string& Name1, const std::string& Name2,
                             const TGridStrings& Priority) {
    const auto p1 = std::find(Priority.begin(), Priority.end(), Name1);
    const auto p2 = std::find(Priority.begin(), Priority.end(), Name2);
    const bool in1 = p1 != Priority.end(), in2 = p2 != Priority.end();
    if (in1 && in2)
        return p1 < p2 ? -1 : (p1 > p2 ? 1 : 0);
    if (in1)
        return -1;
    if (in2)
        return 1;
    return CompareNoCase(Name1, Name2);
}

void SortStringList(TGridStrings& List,
                    const std::function<int(const std::string&, const std::string&)>& Compare,
                    bool Ascending) {
    auto cmp = [&](const std::string& a, const std::string& b) {
        return Compare ? Compare(a, b) : CompareNoCase(a, b);
    };
    std::stable_sort(List.begin(), List.end(), [&](const std::string& a, const std::string& b) {
        return Ascending ? cmp(a, b) < 0 : cmp(a, b) > 0;
    });
}

// ---------------------------------------------------------------------------
// Grid collections

TGridStaValues::TGridStaValues(TKelGrid* AGrid) : FGrid(AGrid) {
    for (auto& l : FStaValues)
        l = std::make_unique<TValueList>();
}

TValueList& TGridStaValues::GetStaValue(int Index) {
    if (Index < 0 || Index >= kCount)
        throw ERangeError("Range Error [StaAry]");
    return *FStaValues[static_cast<size_t>(Index)];
}

const TValueList& TGridStaValues::GetStaValue(int Index) const {
    if (Index < 0 || Index >= kCount)
        throw ERangeError("Range Error [StaAry]");
    return *FStaValues[static_cast<size_t>(Index)];
}

bool TGridStaValues::Equals(const TGridStaValues* Src) const {
    if (!Src)
        return false;
    for (int i = 0; i < kCount; ++i)
        if (!GetStaValue(i).Equals(Src->GetStaValue(i)))
            return false;
    return true;
}

void TGridStaValues::Assign(const TGridStaValues& Source) {
    for (int i = 0; i < kCount; ++i)
        GetStaValue(i).Assign(Source.GetStaValue(i));
}

TGridOtherValues::TGridOtherValues(TKelGrid* AGrid) : FGrid(AGrid) {
    if (IsSimplifiedChineseLocale()) {
        FPriorityFontName = {"黑体", "宋体", "楷体_GB2312", "仿宋_GB2312"};
        FFixedOnly = true;
        FSJisOnly = false;
    } else if (IsEnglishLocale()) {
        FPriorityFontName = {"Tahoma", "MS Sans Serif"};
        FFixedOnly = false;
        FSJisOnly = false;
    } else {
        FPriorityFontName = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック", "ＭＳ Ｐ明朝"};
        FFixedOnly = true;
        FSJisOnly = true;
    }
    UpdateFontNameList();
}

TGridStrings& TGridOtherValues::GetOtherValue(int Index) {
    if (Index < 0 || Index >= kCount)
        throw ERangeError("Range Error [OtherAry]");
    return FOtherValues[static_cast<size_t>(Index)];
}

const TGridStrings& TGridOtherValues::GetOtherValue(int Index) const {
    if (Index < 0 || Index >= kCount)
        throw ERangeError("Range Error [OtherAry]");
    return FOtherValues[static_cast<size_t>(Index)];
}

void TGridOtherValues::SetPriorityFontName(const TGridStrings& v) {
    FPriorityFontName = v;
    UpdateFontNameList();
}

void TGridOtherValues::UpdateFontNameList() {
    TGridStrings list;
    EnumFontNames(list, FFixedOnly, FSJisOnly && !IsNonJapaneseLocale());
    const TGridStrings priority = FPriorityFontName;
    SortStringList(
        list,
        [&priority](const std::string& a, const std::string& b) {
            return ComparePriorityFontNames(a, b, priority);
        },
        true);
    FFontNameList = std::move(list);
}

bool TGridOtherValues::Equals(const TGridOtherValues* Src) const {
    if (!Src)
        return false;
    return FOtherValues == Src->FOtherValues && FFontNameList == Src->FFontNameList &&
           FPriorityFontName == Src->FPriorityFontName;
}

void TGridOtherValues::Assign(const TGridOtherValues& Source) {
    FOtherValues = Source.FOtherValues;
    FFontNameList = Source.FFontNameList;
    FPriorityFontName = Source.FPriorityFontName;
}

TGridValues::TGridValues(TKelGrid* AGrid) : FGrid(AGrid), FStationValues(AGrid), FOtherValues(AGrid) {}

bool TGridValues::Equals(const TGridValues& Src) const {
    return FMojiValues == Src.FMojiValues && FLengthValues.Equals(Src.FLengthValues) &&
           FAxisValues.Equals(Src.FAxisValues) && FParamValues.Equals(Src.FParamValues) &&
           FDegValues.Equals(Src.FDegValues) && FIntegerValues.Equals(Src.FIntegerValues) &&
           FSlopeValues.Equals(Src.FSlopeValues) && FHeightValues.Equals(Src.FHeightValues) &&
           FStationValues.Equals(&Src.FStationValues) && FOtherValues.Equals(&Src.FOtherValues);
}

void TGridValues::Assign(const TGridValues& Source) {
    if (&Source == this)
        return;
    FMojiValues = Source.FMojiValues;
    FLengthValues.Assign(Source.FLengthValues);
    FAxisValues.Assign(Source.FAxisValues);
    FParamValues.Assign(Source.FParamValues);
    FDegValues.Assign(Source.FDegValues);
    FIntegerValues.Assign(Source.FIntegerValues);
    FSlopeValues.Assign(Source.FSlopeValues);
    FHeightValues.Assign(Source.FHeightValues);
    FStationValues.Assign(Source.FStationValues);
    FOtherValues.Assign(Source.FOtherValues);
}

} // namespace kel
