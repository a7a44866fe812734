#pragma once
// The division of circles and arcs into the point lists (PlotPoly) through
// which they are drawn, measured and intersected, and the process-wide
// division mode (0: the fine division of circles sized in drawing units, any
// other value the coarse one).
//
// A circle sized in drawing units may carry its division as due instead
// (DivisionDue): the rectangle pass computes its rectangle from the points
// the division would give without making them, drawing takes the points
// one by one from TArcDivision without keeping them, and
// EnsureCircleDivision makes the list for the readers that want it.
#include "engine/drawing/BrelPoint.h"

#include <cmath>
#include <cstdint>

namespace kel {

// The base point count of a radius: 4 up to 0.5, 8 below 1, otherwise
// Trunc(log10 |r| x 4 + 8.5); for a circle (fine) in division mode 0 and
// size modes 0 and 1 that last case is ten times more. 0 for a radius that
// is not finite.
int32_t ArcBaseCount(double r, bool fine) noexcept;
// max(n x k, n), k the number of started 45-degree sectors of the sweep.
int32_t ArcTotalCount(int32_t n, double sweep) noexcept;
// N points from a1 to a2 on the circle (cx, cy, r) at height cz, the last at
// exactly a2; poly is taken as empty. False when the points cannot be made.
bool ArcPoints(double cx, double cy, double cz, double r, double a1, double a2, int32_t count,
               TPolyLine& poly);
// The division of the circle's own radius into its PlotPoly (taken as
// empty); false, with no points, when it cannot be made.
bool DivideCircleToPlotPoly(TCircle* c);

// The points of a division without their list: Count points at evenly
// spaced angles from A1, the last at exactly A2, as ArcPoints makes them
// (Point(i) is ArcPoints' point i bit for bit).
struct TArcDivision {
    double Cx = 0, Cy = 0, Cz = 0, R = 0, A1 = 0, A2 = 0, Step = 0;
    int32_t Count = 0;

    TArcDivision() = default;
    TArcDivision(double cx, double cy, double cz, double r, double a1, double a2, int32_t count) noexcept
        : Cx(cx), Cy(cy), Cz(cz), R(r), A1(a1), A2(a2), Step(count > 1 ? (a2 - a1) / (count - 1) : 0),
          Count(count) {}
    double Angle(int64_t i) const noexcept { return i < Count - 1 ? A1 + Step * double(i) : A2; }
    TPointX Point(int64_t i) const noexcept {
        const double t = Angle(i);
        return TPointX(Cx + R * std::cos(t), Cy + R * std::sin(t), Cz);
    }
};
// The division DivideCircleToPlotPoly makes of the circle; false (Count 0)
// when it makes none.
bool CircleDivisionOf(const TCircle& c, TArcDivision& d) noexcept;

// The point count and angles of that division; false when it has no points.
bool CircleDivisionPlan(const TCircle& c, double r, int32_t& count, double& a1, double& a2) noexcept;
// The bounding box (x0, y0, x1, y1) of exactly the points ArcPoints gives
// for the plan, found from the few that can be extreme (the ends and those
// beside each quarter-turn angle). NaN when any of them is.
void ArcPointsBox(double cx, double cy, double r, double a1, double a2, int32_t count,
                  double box[4]) noexcept;

// The mark of a division that is due: no points, a count of -1.
constexpr int32_t kDivisionDue = -1;
inline bool DivisionDue(const TPolyLine& p) noexcept {
    return p.nN == kDivisionDue && !p.lpPoint;
}
inline void MarkDivisionDue(TPolyLine& p) noexcept {
    p.nN = kDivisionDue;
    p.lpPoint = nullptr;
}
// Makes a due division of the circle (its own radius); true when its
// PlotPoly holds points afterwards.
bool EnsureCircleDivision(TCircle* c);

void SetDivArcMode(int32_t mode) noexcept;
int32_t DivArcMode() noexcept;

} // namespace kel
