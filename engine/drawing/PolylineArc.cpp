// Generated points of point lists: parallel (offset) polylines with mitred
// corners, divided circular and elliptic arcs, and the circle through three
// points.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/internal/PlaneLines.h"

#include <cmath>

namespace kel {

using namespace planelines;

// Gives the points per started eighth of a circle, growing with the logarithm of the radius. From
// 1 upwards the formula joins the fixed steps without a jump: r = 1 gives 8, r = 10 gives 12, r =
// 100 gives 16. The least value is 4, so the division by count - 1 in the arc loops cannot be by
// zero.
int TMakePolyline::ArcDivision(double r) {
    r = std::fabs(r);
    if (r <= 0.5)
        return 4;
    if (r < 1)
        return 8;
    return static_cast<int>(std::trunc(std::log10(r) * 4 + 8.5));
}

namespace {
// Number of points of an arc spanning span radians.
int ArcPointCount(double span, int c) {
    // A started eighth counts in full: with c = 12, a span of 100 degrees is 2.2 eighths and gives
    // 3 * 12 = 36 points.
    const double e = std::ceil(span / (M_PI / 4)) * c;
    // A span that is not finite or absurdly large gives the least count.
    if (!(e >= c) || e > 1e6)
        return c;
    return static_cast<int>(e);
}
} // namespace

void TMakePolyline::ArcToPolyLine(double dX, double dY, double dR, double dS1, double dS2) {
    Clear();
    // The arc runs with growing angles, so an end below the start moves on by one turn: 3pi/2 to
    // pi/2 becomes 3pi/2 to 5pi/2, a span of pi.
    if (dS1 > dS2)
        dS2 += 2 * M_PI;
    const int c = ArcDivision(dR);
    const int e = ArcPointCount(dS2 - dS1, c);
    for (int k = 0; k <= e - 2; ++k) {
        const double th = dS1 + (dS2 - dS1) / (e - 1) * k;
        AddPoint(dX + dR * std::cos(th), dY + dR * std::sin(th), 0);
    }
    AddPoint(dX + dR * std::cos(dS2), dY + dR * std::sin(dS2), 0);
    AdjustCapacity();
}

bool TMakePolyline::CalcArcCenter(const TPointX& p1, const TPointX& p2, const TPointX& p3, double& dx,
                                  double& dy, double& dr) {
    dx = dy = dr = 0;
    const double l12 = std::hypot(p2.dX - p1.dX, p2.dY - p1.dY);
    const double l23 = std::hypot(p3.dX - p2.dX, p3.dY - p2.dY);
    const double l31 = std::hypot(p1.dX - p3.dX, p1.dY - p3.dY);
    const double d12 = Direction(p1.dX, p1.dY, p2.dX, p2.dY);
    const double d23 = Direction(p2.dX, p2.dY, p3.dX, p3.dY);
    // Offset of p3 from the line p1 -> p2, positive on the right.
    const double h = (p3.dX - p1.dX) * std::sin(d12) - (p3.dY - p1.dY) * std::cos(d12);
    // Coincident or collinear points make a factor zero; the negated test also catches NaN. The
    // outputs then stay zero.
    if (!(std::fabs(l12 * l23 * l31 * h) > 1e-8))
        return false;
    double cx, cy;
    if (!InterLines((p1.dX + p2.dX) / 2, (p1.dY + p2.dY) / 2, d12 + M_PI / 2, 0, (p2.dX + p3.dX) / 2,
                    (p2.dY + p3.dY) / 2, d23 + M_PI / 2, 0, cx, cy))
        return false;
    dx = cx;
    dy = cy;
    // The sign carries the turn: (0,0), (1,1), (2,0) has p3 right of p1 -> p2, so centre (1,0)
    // comes with radius +1; a left turn gives a negative radius.
    dr = std::hypot(p1.dX - cx, p1.dY - cy) * (h > 0 ? 1 : -1);
    return true;
}

bool TMakePolyline::ArcToPolyLine(const TPointX& p1, const TPointX& p2, const TPointX& p3) {
    Clear();
    double cx, cy, r;
    if (!CalcArcCenter(p1, p2, p3, cx, cy, r))
        return false;
    double a1 = Direction(cx, cy, p1.dX, p1.dY), a3 = Direction(cx, cy, p3.dX, p3.dY);
    // The generator only follows growing angles, so a right turn is built from p3 back to p1 to
    // pass through p2. In the example of a half circle from pi over pi/2 to 0, the list runs from
    // 0 to pi.
    if (r >= 0)
        std::swap(a1, a3);
    ArcToPolyLine(cx, cy, std::fabs(r), a1, a3);
    return true;
}

void TMakePolyline::EllipseToPolyLine(double dX, double dY, double dR1, double dR2, double dRad, double dS1,
                                      double dS2) {
    Clear();
    if (dS1 > dS2)
        dS2 += 2 * M_PI;
    const int c = ArcDivision(std::max(std::fabs(dR1), std::fabs(dR2)));
    const int n = ArcPointCount(dS2 - dS1, c);
    SetCount(n);
    const double cr = std::cos(dRad), sr = std::sin(dRad);
    for (int k = 0; k < n; ++k) {
        // The angle is the ellipse's parameter before rotation by dRad, not the direction from the
        // centre. The last point uses dS2 itself, free of the step's rounding.
        const double th = k == n - 1 ? dS2 : dS1 + (dS2 - dS1) / (n - 1) * k;
        const double x = dR1 * std::cos(th), y = dR2 * std::sin(th);
        FPoints[static_cast<size_t>(k)] = {x * cr - y * sr + dX, x * sr + y * cr + dY, 0};
    }
}

void TMakePolyline::MakeParallel(TMakePolyline* dstPoly, double dDist, bool closed) const {
    if (!dstPoly)
        return;
    if (std::fabs(dDist) < 1e-8) {
        dstPoly->Assign(*this);
        return;
    }
    struct Vertex {
        double x, y;
        size_t first, last; // run of source points [first, last)
    };
    // Repeated points become one vertex, since a side of no length has no direction. The runs let
    // every source point get an output point: A, A, B gives A [0,2) and B [2,3).
    std::vector<Vertex> q;
    for (size_t i = 0; i < FPoints.size(); ++i) {
        const TPointX& p = FPoints[i];
        if (!q.empty() && SamePoint2D(TPointX{q.back().x, q.back().y, 0}, p)) {
            q.back().last = i + 1;
            continue;
        }
        q.push_back({p.dX, p.dY, i, i + 1});
    }
    // The run of a closing vertex equal to the first takes the first's point.
    std::vector<std::pair<size_t, size_t>> closingRun;
    if (closed && q.size() >= 3 &&
        SamePoint2D(TPointX{q.back().x, q.back().y, 0}, TPointX{q[0].x, q[0].y, 0})) {
        closingRun.emplace_back(q.back().first, q.back().last);
        q.pop_back();
    }
    const size_t a = q.size();
    if ((closed && a < 3) || (!closed && a < 2)) {
        dstPoly->Clear();
        return;
    }
    auto corner = [&](const Vertex& p, const Vertex& v, const Vertex& r, double& x, double& y) {
        const double d1 = Direction(p.x, p.y, v.x, v.y), d2 = Direction(v.x, v.y, r.x, r.y);
        if (!InterLines(p.x, p.y, d1, dDist, v.x, v.y, d2, dDist, x, y))
            LocalToGlobal(v.x, v.y, d1, 0, dDist, x, y);
    };
    TMakePolyline out;
    out.SetCount(Count());
    auto write = [&](size_t first, size_t last, double x, double y) {
        for (size_t i = first; i < last; ++i)
            out.FPoints[i] = {x, y, FPoints[i].dZ};
    };
    double fx = 0, fy = 0;
    for (size_t j = 0; j < a; ++j) {
        double x, y;
        if (j > 0 && j + 1 < a) {
            corner(q[j - 1], q[j], q[j + 1], x, y);
        } else if (closed) {
            corner(q[(j + a - 1) % a], q[j], q[(j + 1) % a], x, y);
        } else if (j == 0) {
            LocalToGlobal(q[0].x, q[0].y, Direction(q[0].x, q[0].y, q[1].x, q[1].y), 0, dDist, x, y);
        } else {
            // The direction here points backwards along the last side, so the distance is negated
            // to stay on the same side as the other vertices.
            LocalToGlobal(q[j].x, q[j].y, Direction(q[j].x, q[j].y, q[j - 1].x, q[j - 1].y), 0, -dDist, x, y);
        }
        if (j == 0) {
            fx = x;
            fy = y;
        }
        write(q[j].first, q[j].last, x, y);
    }
    for (const auto& run : closingRun)
        write(run.first, run.second, fx, fy);
    // The result is built apart, so dstPoly may be this list; the target's own Tag and CheckMode
    // survive the move.
    out.Tag = dstPoly->Tag;
    out.CheckMode = dstPoly->CheckMode;
    *dstPoly = std::move(out);
}

} // namespace kel
