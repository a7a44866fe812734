#pragma once
// Plane line helpers of the point-list operations: offset points and line
// intersections by direction, a positive offset lying to the left of the
// direction (X to the right, Y up).
#include <cmath>

namespace kel::planelines {

// The point at distance along and offset across direction dir from (x, y).
inline void LocalToGlobal(double x, double y, double dir, double along, double offset, double& ox,
                          double& oy) {
    const double c = std::cos(dir), s = std::sin(dir);
    ox = x + along * c - offset * s;
    oy = y + along * s + offset * c;
}

// Intersection of the line through (x1, y1) with direction d1 shifted by
// off1 and the line through (x2, y2) with direction d2 shifted by off2;
// false for parallel or coincident lines.
inline bool InterLines(double x1, double y1, double d1, double off1, double x2, double y2, double d2,
                       double off2, double& x, double& y) {
    double ax, ay, bx, by;
    LocalToGlobal(x1, y1, d1, 0, off1, ax, ay);
    LocalToGlobal(x2, y2, d2, 0, off2, bx, by);
    const double ux = std::cos(d1), uy = std::sin(d1), vx = std::cos(d2), vy = std::sin(d2);
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < 1e-12)
        return false;
    const double t = ((bx - ax) * vy - (by - ay) * vx) / det;
    x = ax + t * ux;
    y = ay + t * uy;
    return std::isfinite(x) && std::isfinite(y);
}

// Direction from (x1, y1) to (x2, y2) in [0, 2pi); 0 for equal points.
inline double Direction(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return 0;
    double a = std::atan2(dy, dx);
    if (a < 0)
        a += 2 * M_PI;
    return a;
}

} // namespace kel::planelines
