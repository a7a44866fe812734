#pragma once
// The cells of the suite's data grid that do not show their texts whole,
// in the manner of CaptionFit.h: each text's width in the grid's font
// against its cell (the grid draws its texts 2 pixels inside the cell).
#include "engine/controls/tests/ui/CaptionFit.h"
#include "engine/controls/ui/KelGrid.h"

namespace kel::uitest {

inline std::vector<std::string> CutGridCells(const TKelGrid& grid) {
    std::vector<std::string> cut;
    const QFontMetrics fm(grid.font());
    for (int32_t c = 0; c < grid.ColCount(); ++c)
        for (int32_t r = 0; r < grid.RowCount(); ++r) {
            const QString text = QString::fromStdString(grid.GetCells(c, r));
            const QRect rect = grid.CellRect(c, r);
            if (text.isEmpty() || rect.width() <= 0 || !grid.viewport()->rect().intersects(rect))
                continue;
            CheckFits(cut, &grid, text, TextWidth(fm, text) + 4, rect.width());
        }
    return cut;
}

} // namespace kel::uitest
