#pragma once
// Grid fitting: a drawing moved, turned and scaled so that two grid points
// (intersections of two grid lines each, or picked or typed points) land
// on their site coordinates, through the window's whole-drawing transform.
// Here the calculations of the grid form without widgets: the intersection
// of two grid lines, the adjustment of each method with its refusals, the
// confirmation text, the stored pick mode, and the transform itself.
#include "engine/drawing/BrelPoint.h"

#include <cstdint>
#include <string>

namespace kel {

class TEditWindow;
struct THeader;

// How grid points are given (the stored "GridMode" is the value less 1).
enum TInputMode : int32_t { imNone, imLine, imPoint, imUserInput, imCirCent };
// The adjustment methods ("rgpMode"): two coordinates, the distance
// between two points, a coordinate and a scale.
inline constexpr int32_t kGridTwoPoints = 0, kGridDistance = 1, kGridScale = 2;

// The intersection of the infinite lines through the two segments; found
// when it exists and, unless virtualOk, lies within line 1's extent (line
// 2's extent is not tested). (0, 0) when not found.
bool InterLineCalc(TPointD s1, TPointD e1, TPointD s2, TPointD e2, bool virtualOk, TPointD& p);
// The same over two line figures, or the first succeeding pair of segments
// of two polyline figures; false for any other pair.
bool InterFigures(const THeader* a, const THeader* b, bool virtualOk, TPointD& p);

struct TGridAdjust {
    double mx = 0, my = 0; // translation N1 - G1
    double r = 0;          // rotation (radians)
    double s = 1;          // scale
};
// The adjustment of a method from the grid points G and their site
// coordinates N (length: the typed distance; mag: the typed scale). The
// refusal's message, empty when it can be run; "未知の調整方法" is raised for
// an unknown method.
std::string GridAdjustment(int32_t method, TInputMode mode, TPointD G1, TPointD G2, TPointD N1, TPointD N2,
                           double length, double mag, TGridAdjust& out);
// The question before the adjustment (with the notice that it cannot be
// undone when asked).
std::string GridConfirmText(const TGridAdjust& a, bool irreversibleNotice);
// The pick-mode index as stored and back: "円心" (3) and "直接入力" (4)
// exchange their numbers.
int32_t GridPickModeStored(int32_t index) noexcept;
// The whole drawing transformed about G1 (the undo history is cleared).
void ApplyGridAdjust(TEditWindow& w, TPointD G1, const TGridAdjust& a);

} // namespace kel
