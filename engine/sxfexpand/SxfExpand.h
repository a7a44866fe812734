#pragma once
// Expansion of SXF composite figures into drawing figures.
//
// A sheet block places one composite figure (its block's SFigParam); a
// composite places others through SFIG_LOCATE shapes. ExpandSFig copies
// every shape of the placed composite into a temporary output list with its
// feature record changed in place into sheet coordinates (nested placements
// applied innermost first, fills given their placed boundaries and their
// hatch as LINE shapes), then converts each placed shape into figures of
// the sheet block. Plain shapes bound for the sheet's own list are placed in
// scratch storage and converted at once, which makes the same figures in
// the same order without a copy each. Every figure made points back to the stored shape
// (OrgSxfShape, OrgSxfID numbering the parts of one shape) and is listed in
// that shape's SxfHeaderList, so that the drawing writer leaves it out and
// the drawing transform removes it.
//
// Calling order: the drawing layer (ExpandPaperSFig, engine/dov DovFile.h)
// fills a shared TSFigShapesList with the drawing's composites, clears its
// tables and calls ExpandSFigPlacement once per sheet; a deliverable
// installs that entry in its start list (InstallSFigExpansion).
//
// SXF axes are mathematical (x across, y up, angles counter-clockwise from
// +x); drawing figures get X = y, Y = x and mirrored angles.
//
// Bounds: a composite that places itself, directly or through others, is
// expanded only once along each path and nesting stops at kMaxSFigDepth;
// one expansion makes at most kMaxExpandShapes shapes. Beyond either the
// expansion stops with a debug line and the drawing stays loaded.
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/sxf/SFigShapes.h"
#include "engine/sxf/SxfFeature.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kel {

inline constexpr int32_t kMaxSFigDepth = 32;
inline constexpr int64_t kMaxExpandShapes = 500'000;

// One level of placement: the record (position, angle, ratios, layer), its
// sine and cosine and its number in the drawing's placement table.
struct TSFigPlace {
    TSfigloc_Struct Loc{};
    double Sin = 0;
    double Cos = 1;
    int32_t LocNo = -1;
};

// The identity placement (layer -1, ratios 1).
TSfigloc_Struct IdentitySfigLoc() noexcept;

// Working state of one ExpandSFig call.
struct TSFigExpandState {
    TPlotCtl* Ctl = nullptr;
    TSFigShapesList* List = nullptr;
    bool Solid = false;
    std::vector<int32_t> Path; // composites being expanded, outermost first
    int64_t Made = 0;
    bool Stopped = false;
    // Shapes placed into this list are converted into Block at once, the
    // ones kept for later work (fills, balloons) in their order; null: every
    // shape is copied into its list.
    TSFigShapes* Direct = nullptr;
    TBlock* Block = nullptr;
    int32_t DirectDone = 0; // shapes of Direct converted so far
    // Scratch of the direct conversion: owns nothing between shapes.
    TSFigShape Scratch;
    std::array<double, 72> Record{};
    std::vector<double> Xs, Ys;
    // Stops the expansion (once, with a debug line); false when stopped.
    bool Count(int64_t n);
};

// Expands composite index of list into block at the placement.
void ExpandSFig(TPlotCtl* ctl, TBlock* block, TSFigShapesList& list, int32_t index,
                const TSfigloc_Struct& loc, bool solid);
// The entry the drawing layer calls (the installed TExpandSFigPlacement).
void ExpandSFigPlacement(TPlotCtl* plot, TSFigShapesList& list, int32_t index, TBlock* block,
                         const TSfigloc_Struct& loc, bool solid);

// Places one source shape of composite index into out.
void ExpandSFigShape(TSFigExpandState& st, TSFigShapes* out, int32_t index, TSFigShape* shape,
                     const TSFigPlace& place, double scale);
// ExpandSFigShape for every shape of composite index.
void ExpandSFigShapes(TSFigExpandState& st, TSFigShapes* out, int32_t index, const TSFigPlace& place,
                      double scale);
// The layer of every ARC, ELLIPSE_ARC, POLYLINE and SPLINE shape.
void SetCurveShapesLayer(TSFigShapes* shapes, int32_t layer);

// A point of composite coordinates placed (unchanged for a composite of
// flag 3).
void PlacePoint(const TSFigPlace& place, bool flag3, double x, double y, double& px, double& py) noexcept;

// ---------------------------------------------------------------------------
// Ellipses under unequal ratios.

// The placed ellipse of (cx, cy, rx, ry, rotation in degrees).
void TransformEllipse(const TSFigPlace& place, bool flag3, double cx, double cy, double rx, double ry,
                      double rot, double& ocx, double& ocy, double& orx, double& ory, double& orot);
// An ellipse centred at (cx, cy) through four points with a tangent of the
// given angle (radians) at the first; false when none fits.
bool FitEllipse(double cx, double cy, double refAngle, const double px[4], const double py[4], double tangent,
                double& r1, double& r2, double& axis);

// ---------------------------------------------------------------------------
// Fills.

// A crossing of a line with a boundary: distance along the line and point.
struct TInterPointListItem {
    double Len, x, y;
};
class TInterPointList {
public:
    int32_t Count() const noexcept { return int32_t(FItems.size()); }
    // Sorted by Len: goes in front of the first item whose Len is >= its own.
    int32_t Add(double x, double y, double len);
    void Clear() { FItems.clear(); }
    const TInterPointListItem& GetInterPoint(int32_t i) const { return FItems.at(size_t(i)); }

private:
    std::vector<TInterPointListItem> FItems;
};

void ExpandSxfFillArea(TSFigExpandState& st, TSFigShapes* out, int32_t outIndex, int32_t index,
                       TSFigShape* shape, const TSFigPlace& place, int32_t layer, int32_t outerID,
                       int32_t innerCount, const int32_t* innerIDs, double scale);
// Hatch segments of the hatching record of shape (in the boundaries'
// coordinates) added to hatch as LINE shapes linked to source.
void FillHatchLines(TSFigShapes* hatch, TSFigShapesList& list, int32_t outer,
                    const std::vector<int32_t>& inner, const TFillArea_Style_Hatching_Struct& rec,
                    TSFigShape* source, int64_t budget = kMaxExpandShapes);
// Tile segments of the tile record clipped to the area.
void FillSymbolTiles(TPlotCtl* ctl, TSFigShapes* hatch, TSFigShapesList& list, int32_t outer,
                     const std::vector<int32_t>& inner, const TFillArea_Style_Tiles_Struct& rec,
                     TSFigShape* source, int64_t budget = kMaxExpandShapes);
// The closed ring of composite curve (no axis exchange).
void CurveToPolyline(TSFigShapesList& list, const TSFigShapes* curve, TMakePolyline& ring);
int32_t HatchStyleNumber(std::string_view name);
void StandardHatchRecord(const TPlotCtl* ctl, int32_t style, TFillArea_Style_Hatching_Struct& rec);
void SymbolHatchRecord(int32_t style, TFillArea_Style_Tiles_Struct& rec);
// The line-style entry index of the drawing with no pattern, width mode
// 1024 and the weight (1/100 mm), or fallback.
int32_t FindSolidLineStyle(const TPlotCtl* ctl, int32_t weight, int32_t fallback);

// Segments of a hatch symbol pattern (u along the pattern angle, v to its
// right), built around (0, 0).
struct TSxfSegment {
    double x1, y1, x2, y2;
};
std::vector<TSxfSegment> SymbolPattern1(double angle, double sx, double sy);
std::vector<TSxfSegment> SymbolPattern2(double angle, double sx, double sy);

// ---------------------------------------------------------------------------
// Conversion into figures.

// Converts shape index of the placed composite into figures of block.
void ConvertSxfShape(TSFigShapesList& list, TPlotCtl* ctl, TBlock* block, TSFigShapes* shapes, int32_t index);
void ConvertSxfShape(TSFigShapesList& list, TPlotCtl* ctl, TBlock* block, TSFigShape* shape);
// A new figure of the block linked to the shape (see the header note).
THeader* AddSxfFigureHeader(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id);

// A dimension or label terminator.
struct TSxfTerminator {
    int32_t Shape = 0;
    int32_t Place = 0;
    double X = 0, Y = 0;
    double Dir = 0; // radians, SXF axes
    double R = 0;
    int32_t Layer = 0, LineType = 0, Color = 0;
};
void DrawTerminator(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape, int32_t id,
                    const TSxfTerminator& t);
void ConvertSxfAnnotation(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape);
void ConvertSxfFill(TSFigShapesList& list, TPlotCtl* ctl, TBlock* block, TSFigShape* shape);
void ConvertSxfSymbol(TPlotCtl* ctl, TBlock* block, const TSFigShape* shape);

// Installs ExpandSFigPlacement as the drawing layer's expansion entry; the
// libraries holding the expansion call it when they are loaded.
void InstallSFigExpansion() noexcept;

} // namespace kel
