#pragma once
// A grid's form description: what a form resource holds for a placed grid
// (dimensions, the counts of break tables 0-15, the title lines and the
// declared properties "nCellType" ... "ValueLists"), as a small file.
//
// Layout (little-endian): "KELGRID1"; Int32 ColCount, RowCount, FixedCols,
// FixedRows; 16 Int32 break-table counts; two title collections, each an
// Int32 item count and per item an Int32 string count and the strings
// (UInt32 length + code-page bytes); an Int32 property count and per
// property its name (UInt32 length + bytes) and data (UInt32 length + bytes).
#include "core/base/Stream.h"
#include "engine/controls/GridModel.h"

#include <string>

namespace kel {

void SaveGridForm(const TKelGridModel& Grid, TStream& S);
// Reads and checks the whole description first; a short, corrupt or
// foreign stream raises EReadError and leaves the grid as it was.
void LoadGridForm(TKelGridModel& Grid, TStream& S);
// Through a temporary file beside the target, renamed over it.
void SaveGridFormFile(const TKelGridModel& Grid, const std::string& FileName);
void LoadGridFormFile(TKelGridModel& Grid, const std::string& FileName);

} // namespace kel
