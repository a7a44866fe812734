#pragma once
// The railway IP tables drawn into a CAD document: each prepared table
// becomes a grid sheet of text cells with its column widths and row heights
// and goes through TAcadCanvas::PlotIpFig.
#include "viewer/autocad/AcadCanvas.h"
#include "viewer/railmodel/ZimSettings.h"

namespace kel {

class TAcadIpFigCanvas final : public IPlotIpFigCanvas {
public:
    explicit TAcadIpFigCanvas(TAcadCanvas& Canvas) : FCanvas(Canvas) {}
    // The drawing state of layer entry ASxfNo (nothing for an index outside the table).
    void SXFSetDrawParam(const TCSXFSetLAYERS& ALayers, int ASxfNo) override;
    void PlotIpFig(const TIpFigTable& ATable, double x, double y, double Angle, double TextH, bool DispM,
                   double& ww, double& hh) override;

private:
    TAcadCanvas& FCanvas;
};

} // namespace kel
