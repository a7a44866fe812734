#pragma once
// Pieces the DXF and the DWG import share: splines turned into polylines,
// the test for a polyline that encloses nothing and the unit adjustment of
// the written drawing.
#include "engine/drawing/MakePolyline.h"
#include "engine/dxfimport/DxfRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct TPlotCtl;
class TDovCanvas;

// A text whose string is empty or blank is no figure on any import path:
// it is left out with this message.
inline constexpr const char* kTextWithoutString = "文字列のない文字は読込みません";
inline bool IsTextWithoutString(std::string_view s) {
    return DxfTrim(s).empty();
}

// A polyline with bulges (DXF axes; one bulge per vertex, the tangent of a
// quarter of the included angle of the arc from that vertex to the next,
// counter-clockwise when positive): each segment whose bulge is not 0 as
// an arc at the height of its first vertex ("折れ線と円弧を分割して扱います"
// added), the closing segment of a closed one included, and each run of
// straight segments between the arcs as a 3D polyline. tick is called
// before each figure. False, and nothing written, when every bulge is 0.
bool PlotBulgedPolyline(TDovCanvas& c, const TPointX* p, const double* bulges, int32_t n, bool closed,
                        TMesList& mes, const std::function<void()>& tick);

// A rational B-spline as a polyline (cleared first): weights other in number than the
// control points count as all 1 ("重みデータが不正(重みデータ無しとして扱います)"
// when some were given); the control points plus degree + 1 must equal the
// knot count, else "制御点数とノット数が不整合です(line行目)" and false. The
// curve is evaluated with steps points per knot span (below 1: its two
// ends) and simplified with capa when capa is above 0.
bool SplineToPolyline(const std::vector<TPointX>& ctrl, std::vector<double> weights,
                      const std::vector<double>& knots, int32_t degree, int32_t steps, double capa,
                      int64_t line, TMesList& mes, TMakePolyline& out);

// A single-line text's value without line breaks: only a binary DXF
// value or a DWG text can hold them, and a text line cannot (both imports
// leave them out).
inline void DropLineBreaks(std::string& text) {
    std::erase_if(text, [](char ch) { return ch == '\r' || ch == '\n'; });
}

// How the knots of a spline through fit points are spaced: by the chords
// between the fit points, by their square roots, or one apart. A spline's
// DXF flags (70) name it: 64 square root, 128 uniform, else (32) chord.
enum class TKnotSpacing { Chord, SqrtChord, Uniform };
TKnotSpacing KnotSpacingOfFlags(int32_t flags);

// The cubic B-spline through fit points, as a spline stored by its fit
// points is drawn: the knots at the fit points' accumulated spacing (the
// ends fourfold), the curve through every fit point; at an end with a
// tangent (not 0) it leaves along that direction at the speed of its first
// chord over its first knot span (unit speed with chord spacing), at an end
// without one it is free (no curvature there). With a fit tolerance above
// 0 the curve passes within it of the inner fit points instead: the one
// cubic span between the end fit points with the end derivatives of the
// curve through them, pulled to the tolerance of each inner fit point it
// misses by more, and drawn through those points with their own spacing.
// Repeated points count once. False when fewer than two distinct points
// remain or the points cannot be passed through; ctrl and knots are then
// empty.
bool FitPointSpline(std::vector<TPointX> fit, const TPointX& startTangent, const TPointX& endTangent,
                    std::vector<TPointX>& ctrl, std::vector<double>& knots,
                    TKnotSpacing spacing = TKnotSpacing::Chord, double tolerance = 0);

// True when the n points all lie on the first (n below 2 included), to the
// precision the DXF writer keeps (about 15 significant digits): a closed
// polyline of them encloses nothing, and both imports leave it out.
inline bool AllCoincide(const TPointX* p, int32_t n) {
    auto same = [](double a, double b) {
        return std::fabs(a - b) <= 1e-13 * std::max({1.0, std::fabs(a), std::fabs(b)});
    };
    for (int32_t i = 1; i < n; ++i)
        if (!same(p[i].dX, p[0].dX) || !same(p[i].dY, p[0].dY) || !same(p[i].dZ, p[0].dZ))
            return false;
    return true;
}

struct TUnitAdjust {
    int32_t SPDivCount = 20;
    int32_t FixedScale = 0;
    int32_t UnitFlg = 0; // 1: millimetres written as metres
    std::string Title;   // code-page bytes; at most 79 are kept
    // Text styles take the linear factor (else the text factor unless the
    // millimetre font mode is on).
    bool StylesByLinearFactor = false;
    // SXF texts, construction lines, filled areas and placed rasters are
    // adjusted too.
    bool AllKinds = false;
    // Called before each figure with (done, count); 0 stops the adjustment.
    std::function<int32_t(int64_t, int64_t)> Position;
};

// Adjusts the drawing in memory: spline division count, automatic scale,
// fixed scale, title, units of texts and figures (with the 3D switch
// marking figures off the ground), table entries no figure uses removed
// (each kind announced), the automatic scale again after a unit change.
// Returns 0, or 0x8000000 when Position stopped it (the drawing is then
// partly adjusted). factor receives the linear factor.
int32_t AdjustDrawingUnits(TPlotCtl* p, const TUnitAdjust& a, TMesList& mes, double* factor = nullptr);

} // namespace kel
