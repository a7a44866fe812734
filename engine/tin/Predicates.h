#pragma once
// Robust plane predicates: a floating filter with a forward error bound and
// an exact fallback in expansion arithmetic, so that the sign is always the
// sign of the exact determinant of the given doubles.

namespace kel {

// > 0 when a, b, c turn counter-clockwise in the mathematical XY plane,
// < 0 clockwise, 0 collinear. The magnitude is only an approximation.
double Orient2D(double ax, double ay, double bx, double by, double cx, double cy);

// > 0 when d lies inside the circle through a, b, c given counter-clockwise
// (mathematical XY), < 0 outside, 0 on it.
double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);

}  // namespace kel
