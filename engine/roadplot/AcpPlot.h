#pragma once
// Control-point sets drawn into a drawing being produced: the points with
// the line through them raised 0.1 m, or the points with square posts.
#include "engine/roaddata/AcpData.h"

namespace kel {

class TDovCanvas;

// The control-point drawing's view of a drawing canvas.
class TAcpDovCanvas : public IAcpCanvas {
public:
    explicit TAcpDovCanvas(TDovCanvas& Canvas) : FCanvas(Canvas) {}
    void PlotPointZ(double X, double Y, double Z, int AAllowZ) override;
    void PlotPolyLineZ(const std::vector<TPointX>& Points) override;
    void PlotPolygonZ(const std::vector<TPointX>& Points) override;

private:
    TDovCanvas& FCanvas;
};

void PlotLineExToDOV(const TACPData& Data, TDovCanvas& aDOV);
void PlotPntExToDOV(const TACPData& Data, TDovCanvas& aDOV);

} // namespace kel
