#pragma once
// A surface handed to the rest of the system: written into a drawing on four
// fixed layers through a drawing canvas, turned into face, edge and vertex
// polylines, and drawn on a device.
#include <cstdint>
#include <vector>

#include "engine/drawing/BrelPoint.h"
#include "engine/tin/Contour.h"
#include "engine/tin/DwaDelaunay.h"

namespace kel {

namespace gdi {
class TGdiDevice;
}

// What the fixed-layer output needs of the drawing canvas.
class ITinDrawingCanvas {
public:
    virtual ~ITinDrawingCanvas() = default;
    // The number of the layer of that name (made when missing).
    virtual int32_t AddLayer(const char* AName, int32_t AColor, int32_t ALineNo) = 0;
    virtual void SetLayerNo(int32_t ALayer) = 0;
    virtual void PlotArcZ(double dX, double dY, double dZ, double dR, double dS1, double dS2,
                          int32_t nMode) = 0;
    virtual void PlotPolygon(const std::vector<TPointX>& APoints) = 0;
    virtual void PlotPolyLine(const std::vector<TPointX>& APoints) = 0;
};

// Vertex and contour-vertex circles: radius 0.5, a whole turn, mode 0x10002.
inline constexpr int32_t kTinCircleMode = 65538;

// Layers "$Kel-CP" 1, "$Kel-TIN" 4, "$Kel-GOMA" 2, "$Kel-CONTOUR" 3 in that
// order, each made current before its content. AContour may be null (no
// contour vertices or lines; the layers are still made).
void PlotDov(TDwaDelaunay& AMesh, const TDwaContour* AContour, ITinDrawingCanvas& ACanvas);
void PlotDovCP(TDwaDelaunay& AMesh, ITinDrawingCanvas& ACanvas);
void PlotDovTin(TDwaDelaunay& AMesh, ITinDrawingCanvas& ACanvas);
void PlotDovGoma(const TDwaContour& AContour, ITinDrawingCanvas& ACanvas);
void PlotDovContour(const TDwaContour& AContour, ITinDrawingCanvas& ACanvas);

using TPointLists = std::vector<std::vector<TPointX>>;
// Every inner edge once (in the direction of the first face reaching it),
// every boundary edge once; half-edge marks are cleared first.
void GetEdgeListA(TDwaDelaunay& AMesh, TPointLists& AList);
void GetVertexListA(TDwaDelaunay& AMesh, std::vector<TPointX>& APoly);
// Faces registered in the location grid cells that ARect covers whose
// bounding rectangles overlap or touch ARect (inside a height batch only).
void GetTinRectToList(TDwaDelaunay& AMesh, const TRectX& ARect, TPointLists& AList);
// Triangles filled on the device, coordinates truncated to integers; with
// no face a line from the first vertex to the second (two or more).
void Draw(TDwaDelaunay& AMesh, gdi::TGdiDevice& ACanvas);

} // namespace kel
