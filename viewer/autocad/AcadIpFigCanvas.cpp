#include "viewer/autocad/AcadIpFigCanvas.h"

#include "engine/controls/GdCellGrid.h"

namespace kel {

void TAcadIpFigCanvas::SXFSetDrawParam(const TCSXFSetLAYERS& ALayers, int ASxfNo) {
    if (ASxfNo < 0 || ASxfNo >= ALayers.Count())
        return;
    TCSXFSetLAYERS layers(ALayers);
    FCanvas.AddSXFLayers(layers);
    FCanvas.SXFSetDrawParam(layers, ASxfNo, true);
}

void TAcadIpFigCanvas::PlotIpFig(const TIpFigTable& ATable, double x, double y, double Angle, double TextH,
                                 bool DispM, double& ww, double& hh) {
    ww = hh = 0;
    if (ATable.ColCount < 1 || ATable.RowCount < 1)
        return;
    TGdCellGrid g;
    g.SetColCount(ATable.ColCount);
    g.SetRowCount(ATable.RowCount);
    for (int c = 0; c < ATable.ColCount; ++c)
        if (size_t(c) < ATable.ColWidth.size())
            g.SetColWidth(c, ATable.ColWidth[size_t(c)]);
    for (int r = 0; r < ATable.RowCount; ++r)
        if (size_t(r) < ATable.RowHeight.size())
            g.SetRowHeight(r, ATable.RowHeight[size_t(r)]);
    for (int r = 0; r < ATable.RowCount; ++r)
        for (int c = 0; c < ATable.ColCount; ++c) {
            const size_t i = size_t(r) * size_t(ATable.ColCount) + size_t(c);
            if (i < ATable.Cells.size())
                g.GetOrgCells(c, r).SetStrValue(ATable.Cells[i]);
        }
    FCanvas.PlotIpFig(g, x, y, Angle, TextH, DispM, ww, hh);
}

} // namespace kel
