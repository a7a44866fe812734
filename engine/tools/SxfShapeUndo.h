#pragma once
// Undo data for selected figures that carry an SXF shape. The edit window's
// item for figure points keeps a figure's own data and the height state of
// its SXF shape, not the shape itself; a command that also changes the
// shape's kind, record, points or height list records through this, so
// that one undo step brings the shape back with the figure and one redo
// step takes both forward again.
#include "engine/drawing/BrelInterface.h"

namespace kel {

// Records every entry of the selection as IBrelInterface's
// AddUndoBuffer_SelectShape(ueMovePnt) does, in one undo item that also
// holds a copy of each selected figure's SXF shape (feature name and kind,
// record, height state and heights). Without a shape among the selection,
// or without an undo list, it is AddUndoBuffer_SelectShape itself. False
// when nothing is selected (nothing is recorded then); a figure the item
// cannot record raises before anything is added to the history.
bool AddMovePntUndoWithSxf(IBrelInterface* w);

} // namespace kel
