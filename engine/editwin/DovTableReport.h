#pragma once
// What the drawing-check dialog shows of a drawing in memory, without
// widgets: the figure counts and the bracket checks of its names and texts,
// the figure kinds of a block, the removal of empty blocks, and the modules
// loaded in the process.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kel {

// Empty for balanced brackets; "括弧の対応が取れていません(text)" when a
// ")" comes before its "(", "括弧の対応が取れていません : text" when one
// stays open.
std::string BracketCheck(const std::string& utf8);
// A whole number with thousands separators ("1,234").
std::string WithThousands(int64_t n);
// The lines of the page "要素数": counts, layer, block and text checks and
// the names of the SXF composite figures.
std::vector<std::string> DrawingCheckLines(TPlotCtl* plot);

// The figure kinds of a block in the tree's order, with their counts (only
// kinds present).
struct TFigureKindCount {
    uint32_t Type;
    const char* Name;
    int32_t Count;
};
std::vector<TFigureKindCount> BlockFigureKinds(const TBlock* block);
// The name of a figure type code of the tree's list; empty for others.
const char* FigureTypeName(uint32_t type);

// Removes every block without figures except blocks 0, 1 and 2 from the
// chain and the block index and frees it; the count removed.
int32_t RemoveEmptyBlocks(TPlotCtl* plot);

// The colour page: the grid row's R, G and B (each truncated to a whole
// number, its low 8 bits) as an RGB value R + G * 256 + B * 65536, and the
// colour number of the engine's palette nearest to it; the other way the
// three bytes of a colour number's colour.
uint32_t RgbOfRow(double r, double g, double b);
int32_t ColorNoOfRow(double r, double g, double b);
void RowOfColorNo(int32_t colorNo, int32_t& r, int32_t& g, int32_t& b);

// A module of the process: file name, start address and size of its
// loaded image.
struct TLoadedModule {
    std::string FileName;
    uintptr_t Start = 0;
    uintptr_t Size = 0;
};
// The loaded modules of the process, by the dynamic linker's own list,
// sorted by the text of their start addresses.
std::vector<TLoadedModule> LoadedModules();
// "$" and 8 (or 16 for addresses above 32 bits) hexadecimal digits.
std::string HexAddress(uintptr_t v);

} // namespace kel
