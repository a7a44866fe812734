#pragma once
// Figure blocks on the paper: world points of a block in paper millimetres
// (from the paper's left and top margin), each block's extent there, and the
// table of move blocks with their extents and displacements.
#include "engine/drawing/DwaHeaderEnumerator.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>

namespace kel {

void BlockPointToPaper(const TBlock* block, double offX, double offY, double x, double y, double& px,
                       double& py);
// The block's extent on paper (clip rectangle, or its visible figures);
// false without one.
bool GetBlockPaperExtent(TPlotCtl* plot, TBlock* block, double offX, double offY, double& x, double& y,
                         double& w, double& h);

// The placed block an operate parameter names: its low byte is 0, it is at
// least 2^32 and its high 32 bits are the number of an existing block with a
// special placement; null otherwise.
TBlock* GetPlacedBlockOfParam(TPlotCtl* plot, int64_t param);

// Rebuilds the table of move blocks: the reference placement (the block
// the parameter names, else view 0), one entry per move block in block
// order, sorted by family, each parent widened over its children, and the
// displacement of every entry against the table as it was. A walk cut short
// by an exception keeps the entries filled so far. The context is not read.
void MakeMoveFigInfo(TMgrCtrl* ctx, TPlotCtl* plot, int64_t param, TMoveFigInfo& info);

// Orders the entries so that every family stands together under its root's
// number, parents before children (by depth, then number); the find list
// is rebuilt for the new order.
void brelSortModifiedInfo(TMoveFigInfo& info);

// The number of ancestors of an entry found through the find list and the
// topmost of them (null without one). A loop of parent links ends the walk.
int32_t GetFigInfoDepth(const TFigInfoBucketList* list, const TFigInfo* entry, TFigInfo*& root);
TFigInfo* FindFigInfo(const TFigInfoBucketList* list, int32_t no);

// A copy with its own entries and find list; dest must be cleared or built
// (what it held is freed once the copy is made).
void CopyMoveFigInfo(TMoveFigInfo& dest, const TMoveFigInfo& source);
// Frees the entries and the find list and clears the record; safe on a
// cleared record.
void FreeMoveFigInfo(TMoveFigInfo& info) noexcept;

} // namespace kel

extern "C" {
// The smallest paper x and y over all block extents (offset 0); true when
// any block has one (left and top stay at the largest double otherwise).
KEL_EXPORT bool brelDovLeftTop(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, double* left, double* top);
}
