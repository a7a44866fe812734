#pragma once
// Plain helpers of the route unit that the build steps, the route data and
// the road viewer's dialogs share: station drop-downs of station edits and
// grid columns, the combined offset-line index of an area, offsets on an
// offset-line block, the sign texture folders, the railway-host test and a
// list refill. None of them keeps state.
#include "core/records/TeskHei.h"
#include "core/records/TeskOfk.h"
#include "core/records/TeskSyu.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kel {

// What a station edit takes from a route: station style, breaks, range and
// the stations of its drop-down. A widget applies it as it stands.
struct TStaEditSetup {
    int32_t Pitch = 0;
    int32_t StaStyle = 0; // soksyu1
    int32_t LessSta = 0;  // soksyu2
    int Decimals = 6;
    bool AutoSelect = true;
    int ButtonWidth = 16;
    int DropDownCount = 20;
    std::vector<std::pair<double, double>> Breaks; // (bsta1, bsta2)
    double Min = 0;
    double Max = 0;
    std::vector<double> Values; // ascending, without duplicates
    // The edit offers its values as a drop-down (when it is enabled and
    // writable and the list is not empty).
    bool DropDown(bool Enabled, bool ReadOnly) const { return !Values.empty() && Enabled && !ReadOnly; }
};

// Configures AEdit from the alignment: nothing (false) when ASyu is null.
// AMin = AMax means the whole alignment; otherwise the range is clamped to it.
// The values are the main points and, with AOfk, the area starts strictly
// inside the range widened by 0.5e-6.
bool SetStaEditStations(const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk, TStaEditSetup& AEdit, double AMin,
                        double AMax);
inline bool SetStaEditFromRoute(const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk, TStaEditSetup& AEdit,
                                double AMin, double AMax) {
    return SetStaEditStations(ASyu, AOfk, AEdit, AMin, AMax);
}

// Station columns 1 to 15 of a grid (column ACol uses entry ACol - 1).
using TStaGridColumns = std::array<TStaEditSetup, 15>;
// The same for station column ACol; other columns (and a null ASyu) are ignored.
bool SetGridStaColumn(int ACol, const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk, TStaGridColumns& AGrid,
                      double AMin, double AMax);
inline bool SetGridStaItems(int ACol, const TTeskSYU* ASyu, const TTeskOFK_BLOCK* AOfk,
                            TStaGridColumns& AGrid, double AMin, double AMax) {
    return SetGridStaColumn(ACol, ASyu, AOfk, AGrid, AMin, AMax);
}

// Offset-line numbering of an area: the centre block is line 0, left block
// k is line k + 1, right blocks keep their number; negative indices pass.
void SplitHeiIndex(int AIndex, int ALeftCount, int& ALine, int& ASide);
int JoinHeiIndex(int ALine, int ALeftCount);

// The element of ABlock whose range holds ASta (0.5e-6 margin, binary
// search), -1 when none or ABlock is null.
int FindHeiData(const TTeskHEI_BLOCK* ABlock, double ASta);
// The offset of the block at ASta; false (offset 0) outside its elements.
bool HeiBlockOffsetIdx(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset, int& AIndex);
bool HeiBlockOffset(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset);
inline bool HeiBlockHeight(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset) {
    return HeiBlockOffset(ABlock, ASta, AOffset);
}
inline bool HeiBlockHeight(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset, int& AIndex) {
    return HeiBlockOffsetIdx(ABlock, ASta, AOffset, AIndex);
}
// Also the element's flag byte (the last character of its comment); offset
// and flag 0 when not found.
bool HeiBlockOffsetFlag(const TTeskHEI_BLOCK* ABlock, double ASta, double& AOffset, uint8_t& AFlag);
// Deletes every element of block ABlock whose flag byte has the upper four
// bits 0xA, when that block has more than one element.
void DeleteFlaggedHeiData(TTeskHEI* AHei, int ABlock);

// Sign texture folder below a program folder: "TEXTURE/案内標識/" (guide
// signs) or "TEXTURE/補助標識/" (auxiliary signs), each name matched without
// case and kept as it stands on disk; AAppFolder itself when the folder does
// not exist. AAppFolder ends with '/'.
std::string SignTextureFolderIn(const std::string& AAppFolder, bool AGuide);
// The same below the host program's folder.
std::string GetSignTextureFolder(bool AGuide);
inline std::string GetTextureFolder(bool AGuide) {
    return GetSignTextureFolder(AGuide);
}

// True when the host is the railway design program or a CAD host.
bool IsRailwayHost();

// A list box's items and selection.
struct TListBoxItems {
    std::vector<std::string> Items;
    int ItemIndex = -1;
};
// Clears the list; with AStrings not empty, copies them and selects the
// previously selected index clamped to the new list.
void AssignListBoxItems(TListBoxItems& AListBox, const std::vector<std::string>& AStrings);

} // namespace kel
