#pragma once
// Robust plane predicates: a floating filter with a forward error bound and
// an exact fallback in expansion arithmetic, so that the sign is always the
// sign of the exact determinant of the given doubles.

#include <cmath>
#include <limits>

namespace kel {

namespace predicates_detail {
constexpr double kEps = std::numeric_limits<double>::epsilon() / 2; // 2^-53
constexpr double kCcwBound = (3.0 + 16.0 * kEps) * kEps;
constexpr double kIccBound = (10.0 + 96.0 * kEps) * kEps;
double Orient2DExact(double ax, double ay, double bx, double by, double cx, double cy);
double InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy);
// The expansion stages alone, without the integer stage before them.
double Orient2DByExpansion(double ax, double ay, double bx, double by, double cx, double cy);
double InCircleByExpansion(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                           double dy);
} // namespace predicates_detail

// > 0 when a, b, c turn counter-clockwise in the mathematical XY plane,
// < 0 clockwise, 0 collinear. The magnitude is only an approximation.
inline double Orient2D(double ax, double ay, double bx, double by, double cx, double cy) {
    const double detleft = (ax - cx) * (by - cy);
    const double detright = (ay - cy) * (bx - cx);
    const double det = detleft - detright;
    const double detsum = std::fabs(detleft) + std::fabs(detright);
    if (std::fabs(det) > predicates_detail::kCcwBound * detsum || !std::isfinite(det))
        return det;
    return predicates_detail::Orient2DExact(ax, ay, bx, by, cx, cy);
}

// > 0 when d lies inside the circle through a, b, c given counter-clockwise
// (mathematical XY), < 0 outside, 0 on it.
inline double InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                       double dy) {
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    if (std::fabs(det) > predicates_detail::kIccBound * permanent || !std::isfinite(det))
        return det;
    return predicates_detail::InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

} // namespace kel
