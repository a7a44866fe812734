/*
 * Fills station drop-downs from alignment and area records, looks up offsets on a block by
 * station, and holds small index, folder and list helpers. Packed records are read through byte
 * copies, with HeiCount and HeiItem as the access to a block's elements. The offset functions are
 * layered: FindHeiData picks the element, HeiBlockOffsetIdx works out the offset in it, and the
 * others wrap that.
 */
#include "viewer/scene/RouteUnit.h"

#include "viewer/scene/SceneMath.h"

#include "core/base/AppPaths.h"
#include "core/values/StaList.h"
#include "engine/roaddata/HeiData.h"
#include "platform/win/FileSystem.h"
#include "viewer/util/HostVersion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kel {

namespace {

// Tolerance in station units, shared by the range filter and the element search: 20.0000004 still
// belongs to an element that ends at 20.
constexpr double kHalfTol = 0.5e-6;

// Copies of packed records: fields are never bound by reference.
template <class T> T RowCopy(const T* rows, int i) {
    // Neither rows nor i is checked, so callers test the pointer and the count first.
    T r;
    std::memcpy(static_cast<void*>(&r), rows + i, sizeof r);
    return r;
}

TTeskHEI_DATA HeiItem(const TTeskHEI_BLOCK* b, int i) {
    TTeskHEI_DATA* data = nullptr;
    std::memcpy(&data, reinterpret_cast<const char*>(b) + offsetof(TTeskHEI_BLOCK, DATA), sizeof data);
    return RowCopy(data, i);
}

int32_t HeiCount(const TTeskHEI_BLOCK* b) {
    int32_t n = 0;
    std::memcpy(&n, reinterpret_cast<const char*>(b) + offsetof(TTeskHEI_BLOCK, NN), sizeof n);
    TTeskHEI_DATA* data = nullptr;
    std::memcpy(&data, reinterpret_cast<const char*>(b) + offsetof(TTeskHEI_BLOCK, DATA), sizeof data);
    // Without a data pointer the block counts as empty whatever NN says, and a negative NN counts
    // as 0, so loops bounded by this count never read through null.
    return data ? std::max<int32_t>(n, 0) : 0;
}

uint8_t FlagByte(const TTeskHEI_DATA& d) {
    return static_cast<uint8_t>(d.comment[sizeof d.comment - 1]);
}

} // namespace

bool SetStaEditStations(const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk, TStaEditSetup& AEdit, double AMin,
                        double AMax) {
    if (!ASyu)
        return false;
    TTeskSYU syu;
    // A shallow copy: break_ and data still point at the rows of the caller's alignment.
    std::memcpy(static_cast<void*>(&syu), ASyu, sizeof syu);
    AEdit.Pitch = syu.sokpit;
    AEdit.StaStyle = syu.soksyu1;
    AEdit.LessSta = syu.soksyu2;
    AEdit.Decimals = 6;
    AEdit.AutoSelect = true;
    AEdit.Breaks.clear();
    if (syu.bnn > 0 && syu.break_)
        for (int i = 0; i < syu.bnn; ++i) {
            const TTeskSYU_BREAK b = RowCopy(syu.break_, i);
            const double b1 = b.bsta1, b2 = b.bsta2;
            AEdit.Breaks.emplace_back(b1, b2);
        }
    const double ssta = syu.ssta, esta = syu.esta;
    double lo = ssta, hi = esta;
    // Differing limits (a NaN differs from everything) narrow the alignment's range.
    if (!(AMin == AMax)) {
        // A NaN limit leaves that side at the alignment's end.
        lo = std::isnan(AMin) ? ssta : std::max(AMin, ssta);
        // On an alignment from 0 to 500, limits 100 and 900 give 100 to 500, and two NaN limits
        // give 0 to 500.
        hi = std::isnan(AMax) ? esta : std::min(AMax, esta);
    }
    AEdit.Min = lo;
    AEdit.Max = hi;
    TStaList list;
    const auto inside = [&](double s) { return s > lo - kHalfTol && s < hi + kHalfTol; };
    if (syu.data)
        for (int i = 0; i < syu.nn; ++i) {
            const double s = RowCopy(syu.data, i).sta;
            if (inside(s))
                list.Add(s);
        }
    if (AOfk) {
        TTeskOFK_BLOCK blk;
        std::memcpy(static_cast<void*>(&blk), AOfk, sizeof blk);
        if (blk.AREA)
            for (int i = 0; i < blk.nn; ++i) {
                double s = 0;
                std::memcpy(&s, reinterpret_cast<const char*>(blk.AREA + i) + offsetof(TTeskOFK_AREA, sta),
                            sizeof s);
                if (inside(s))
                    list.Add(s);
            }
    }
    // An area often starts at a main point, which would otherwise be offered twice; sorting first
    // puts equal stations side by side.
    list.Sort();
    list.DeleteDup();
    AEdit.Values.clear();
    for (int i = 0; i < list.Count(); ++i)
        AEdit.Values.push_back(list[i]);
    AEdit.ButtonWidth = 16;
    AEdit.DropDownCount = 20;
    return true;
}

bool SetGridStaColumn(int ACol, const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk, TStaGridColumns& AGrid,
                      double AMin, double AMax) {
    // Tested before the cast below, where column 0 would become a huge unsigned index.
    if (ACol < 1 || ACol > static_cast<int>(AGrid.size()))
        return false;
    return SetStaEditStations(ASyu, AOfk, AGrid[static_cast<std::size_t>(ACol - 1)], AMin, AMax);
}

void SplitHeiIndex(int AIndex, int ALeftCount, int& ALine, int& ASide) {
    if (AIndex < 0) {
        ALine = AIndex;
        ASide = 0;
    } else if (AIndex < ALeftCount) {
        ALine = AIndex + 1;
        ASide = -1;
    } else if (AIndex > ALeftCount) {
        ALine = AIndex;
        ASide = 1;
    } else {
        ALine = 0;
        ASide = 0;
    }
}

int JoinHeiIndex(int ALine, int ALeftCount) {
    if (ALine < 0)
        return ALine;
    if (ALine == 0)
        return ALeftCount;
    return ALine - 1 < ALeftCount ? ALine - 1 : ALine;
}

// The halving relies on elements in ascending station order. A station in a gap between elements,
// or a NaN, matches nothing and ends with -1.
int FindHeiData(const TTeskHEI_BLOCK* ABlock, double ASta) {
    if (!ABlock)
        return -1;
    int lo = 0, hi = HeiCount(ABlock) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const TTeskHEI_DATA d = HeiItem(ABlock, mid);
        // At a station shared by two elements both match, and the one probed first wins. For
        // station 10, elements 0-10 and 10-20 give index 0, but with a third element 20-30 the
        // search starts at index 1 and returns that.
        if (ASta > d.lsta1 - kHalfTol && ASta < d.lsta2 + kHalfTol)
            return mid;
        if (ASta < d.lsta1)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return -1;
}

bool HeiBlockOffsetIdx(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset, int& AIndex) {
    AOffset = 0;
    AIndex = FindHeiData(ABlock, ASta);
    if (AIndex < 0)
        return false;
    const TTeskHEI_DATA d = HeiItem(ABlock, AIndex);
    // ASta may lie just outside the element here, by less than the search tolerance.
    AOffset = scenemath::LineValueAt(d.lsta1, d.d1, d.lsta2, d.d2, ASta);
    return true;
}

bool HeiBlockOffset(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset) {
    int idx = -1;
    return HeiBlockOffsetIdx(ABlock, ASta, AOffset, idx);
}

bool HeiBlockOffsetFlag(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset, uint8_t& AFlag) {
    int idx = -1;
    AFlag = 0;
    if (!HeiBlockOffsetIdx(ABlock, ASta, AOffset, idx))
        return false;
    // Uses the index the offset came from, so both values describe the same element even where two
    // elements meet.
    AFlag = FlagByte(HeiItem(ABlock, idx));
    return true;
}

void DeleteFlaggedHeiData(TTeskHEI* AHei, int ABlock) {
    if (!AHei || !AHei->Block || ABlock < 0 || ABlock >= AHei->hnn)
        return;
    TTeskHEI_BLOCK& b = AHei->Block[ABlock];
    if (HeiCount(&b) <= 1)
        return;
    // Runs from the last element down, so a deletion does not shift those still to be tested. Only
    // the upper half of the flag byte counts: 0xA3 matches, 0xB3 does not.
    for (int i = HeiCount(&b) - 1; i >= 0; --i)
        if ((FlagByte(HeiItem(&b, i)) & 0xF0) == 0xA0)
            HeiBlockDelete(b, i);
}

std::string SignTextureFolderIn(const std::string& AAppFolder, bool AGuide) {
    const char* const parts[] = {"TEXTURE", AGuide ? "案内標識" : "補助標識"};
    std::string folder = win::IncludeTrailingDelimiter(AAppFolder);
    for (const char* part : parts) {
        std::vector<std::string> found = win::FindNamesNoCase(folder, part);
        // Several names may differ only in case; sorting makes the choice independent of the order
        // in which they were found.
        std::sort(found.begin(), found.end());
        // A plain file with a matching name is passed over.
        const auto dir = std::find_if(found.begin(), found.end(),
                                      [&](const std::string& n) { return win::DirectoryExists(folder + n); });
        // Falls back to the program folder even when the first level was found, never to a
        // half-built path.
        if (dir == found.end())
            return win::IncludeTrailingDelimiter(AAppFolder);
        folder += *dir + "/";
    }
    return folder;
}

std::string GetSignTextureFolder(bool AGuide) {
    return SignTextureFolderIn(win::ExtractFilePath(dwaGetAppFileName(true, kRailwayProgramName)), AGuide);
}

bool IsRailwayHost() {
    return GetHostProductCode() == kRailwayProductCode || IsHostAcad();
}

void AssignListBoxItems(TListBoxItems& AListBox, const std::vector<std::string>& AStrings) {
    const int previous = AListBox.ItemIndex;
    // AStrings must not be this list's own Items, which are emptied here before the copy.
    AListBox.Items.clear();
    AListBox.ItemIndex = -1;
    if (AStrings.empty())
        return;
    AListBox.Items = AStrings;
    // With 3 new strings, a previous index of 5 becomes 2 and -1 becomes 0, so a filled list
    // always has a selection. The return above keeps the upper bound from falling below 0, which
    // std::clamp does not allow.
    AListBox.ItemIndex = std::clamp(previous, 0, static_cast<int>(AStrings.size()) - 1);
}

} // namespace kel
