#pragma once
// Merging one drawing (the source) into another (the destination): the
// source's tables are renumbered into the destination (equal records shared,
// new ones in free slots), its block names made unique against the
// destination's, its blocks added or matched by name and modes, and every
// figure copied with its table references rewritten.
//
// The source keeps its content apart from renamed blocks. Route table
// records are copied deep (alignment, offset lines and widths) by the copier
// the drawing file module registers; without it a source holding routes is
// refused before anything changes.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

class TEnumRenum;

// First block in chain order with the name (case-insensitive), or null.
TBlock* FindBlockByName(TPlotCtl* p, const char* name);
// Appends a copy of the figure and its sub-figures (division pieces not) to
// the block, the references rewritten by the renumbering.
THeader* MergeHeader(TPlotCtl* dest, TBlock* block, const THeader& source, const TEnumRenum& renum);
// Throw on failure (EKelError); the destination may be partly merged then.
void MergeDrawing(TPlotCtl* dest, TPlotCtl* source, bool withPaperLine, bool withViews);
void MergeDrawingIntoBlock(TPlotCtl* dest, TPlotCtl* source, int32_t blockNo, bool withPaperLine);

} // namespace kel

extern "C" {

// False, changing nothing, for null drawings, a drawing merged into itself
// or a source with routes while route records cannot be copied; false after
// a failure part way (the destination is then partly merged).
KEL_EXPORT bool brelMergeDov(kel::TPlotCtl* dest, kel::TPlotCtl* source, bool withPaperLine, bool withViews);
// False, changing nothing, when the destination has no block blockNo.
KEL_EXPORT bool brelMergeDov_BlockNo(kel::TPlotCtl* dest, kel::TPlotCtl* source, std::int32_t blockNo,
                                     bool withPaperLine);

} // extern "C"
