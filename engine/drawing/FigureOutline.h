#pragma once
// Figure outlines as point lists (height tests, classes, connections), the
// division of circles and ellipses into their cached outlines, the plotting
// context of each block, the device rectangle of a world rectangle, and the
// error message box of the drawing file exports.
#include "engine/drawing/PlotCtl.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kel {

// The division count of a circle or ellipse of radius r: 4 up to 0.5, 8
// below 1, else round(log10(r) * 4 + 8); ten times more for mode 0.
int32_t CircleDivisionCount(double r, int32_t mode) noexcept;
// Fills c.PlotPoly (freeing its old points) with the points of the circle or
// arc from its start to its end angle, at the circle's Z.
void DivideCircleToPlotPoly(TCircle& c, int32_t mode);
// The same for an ellipse (the larger radius decides the count); the angles
// are the ellipse's own, the axes turned by dRad about the centre.
void DivideEllipseToPlotPoly(TEllipse& e, int32_t mode);
// The circle or arc divided so that no chord lies more than deviation from
// it, with at least four points per started quarter turn; out is taken as
// empty. False when the circle cannot be divided (no finite positive
// radius or deviation).
bool DivideCircleByDeviation(const TCircle& c, int32_t mode, double deviation, TPolyLine& out);

// The figure's points (out taken as empty): points twice, a point cloud's
// present points (index -1) or one point twice, lines, circles and
// ellipses divided (or their centre twice), polylines and polygons; an empty
// list for null and other kinds. The figure's own cached outlines stay.
void HeaderToPolyLineEx(const THeader* h, TPolyLine& out, bool divideArcs, int32_t index);
// Circles divided at a chord deviation of 0.1; others as above with arcs divided.
void HeaderToPolyLine(const THeader* h, TPolyLine& out);
// At least two points, all with the first point's Z (NaN is never equal).
bool PolyLineHasConstZ(const TPolyLine& p) noexcept;

// The device rectangle enclosing the four corners; a zero width or height
// becomes 1 (not at the largest int32); (0, 0, 0, 0) when the conversion fails.
void DRectToDeviceRect(TMgrCtrl* ctl, const TDRect& world, gdi::TGdiRect& device);

// A zero-filled block of size + alignment - 1 bytes (raw, freed with
// BrelFreeMem) and its first address that is a multiple of alignment.
void* AllocMemAligned(size_t size, void*& raw, size_t alignment);
// Gives every block of the drawing its plotting context derived from ctl.
void InitBlockMgrCtrls(const TMgrCtrl* ctl, TPlotCtl* plot);
void SetupBlockMgrCtrl(TMgrCtrl* target, const TMgrCtrl* window, const TPlotCtl* plot, const TBlock* block);
void SetupPaperMarginCtrl(TMgrCtrl* target, const TMgrCtrl* window, const TPlotCtl* plot);
void SetupPaperZeroCtrl(TMgrCtrl* target, const TMgrCtrl* window);

// Error messages of the drawing file exports go to the installed handler
// (the UI shows a modal error box with an OK button); without one they go
// to the debug output. Returns the previous handler.
using TErrorMessageHandler = std::function<void(const std::string& utf8)>;
TErrorMessageHandler SetErrorMessageHandler(TErrorMessageHandler handler);
void ShowErrorMessage(std::u16string_view text);
void ShowErrorMessageA(const AnsiString& text);

} // namespace kel
