// Point-count reduction of point lists: repeated and collinear points,
// split-at-farthest-point simplification, thinning by length and turn, and
// collapsing collinear runs in space.
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PointSimplify.h"
#include "engine/drawing/internal/PlaneLines.h"

#include <algorithm>
#include <cmath>

namespace kel {

// Compacts in place: w is the next slot to write and never passes a, so the points still to be
// read are intact. Each q is judged against the last kept point p, not its original neighbour.
// With (0,0), (5,0), (10,0) the middle point lies on the chord and goes. Both ends stay.
bool TMakePolyline::Optimization(double epsilon) {
    const int n0 = Count();
    if (n0 < 3)
        return false;
    const double eps = std::max(epsilon, 1e-8);
    size_t w = 1;
    for (size_t a = 1; a + 1 < FPoints.size(); ++a) {
        const TPointX p = FPoints[w - 1], q = FPoints[a], r = FPoints[a + 1];
        bool keep;
        if (SamePoint2D(q, p) || SamePoint2D(q, r)) {
            keep = false;
        } else if (SamePoint2D(p, r)) {
            // The path goes out to q and comes straight back; dropping q would lose the spike, and
            // p to r gives no line to measure from.
            keep = true;
        } else {
            double t = 0, d;
            const double chord = std::hypot(r.dX - p.dX, r.dY - p.dY);
            if (chord < 1e-4) {
                d = chord;
            } else {
                TFloatPoint foot, off;
                t = PerpendicularFoot({p.dX, p.dY}, {r.dX, r.dY}, {q.dX, q.dY}, foot, off);
                d = std::hypot(q.dX - foot.x, q.dY - foot.y);
            }
            // A point near the line but with its foot beyond p or r is a reversal, so it stays.
            keep = !(t >= 0 && t <= 1 && std::fabs(d) < eps);
        }
        if (keep)
            FPoints[w++] = q;
    }
    FPoints[w] = FPoints.back();
    FPoints.resize(w + 1);
    AdjustCapacity();
    return Count() != n0;
}

// BrelSimplify only marks the points to keep; the list is compacted here afterwards, whole points
// with their Z. When nothing is dropped the list is not touched.
bool TMakePolyline::Simply(double aeps) {
    std::vector<bool> keep;
    const bool dropped = BrelSimplify(
        aeps, Count(), [this](int i) { return TPointD(FPoints[static_cast<size_t>(i)]); }, {}, keep);
    if (!dropped)
        return false;
    size_t w = 0;
    for (size_t i = 0; i < FPoints.size(); ++i)
        if (keep[i])
            FPoints[w++] = FPoints[i];
    FPoints.resize(w);
    AdjustCapacity();
    return true;
}

bool TMakePolyline::OptPolyline(TMakePolyline& optPoly, bool closed, double aLen, double aRad,
                                uint8_t aOptMode) const {
    // The target is emptied before this list is read, so optPoly must be another object.
    optPoly.SetCount(0);
    if (FPoints.empty())
        return false;
    if (aOptMode == 0) {
        optPoly.AddPoints(*this);
        if (closed)
            optPoly.AddPoint(optPoly.First());
        return false;
    }
    std::vector<size_t> v(FPoints.size());
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = i;
    // Index 0 again at the end makes the closing side an ordinary one, and the result then repeats
    // its first point.
    if (closed)
        v.push_back(0);
    const size_t n = v.size();
    std::vector<double> len(n, 0), ang(n, 0), delta(n, 0);
    std::vector<bool> valid(n, false);
    for (size_t k = 0; k + 1 < n; ++k) {
        const TPointX& a = FPoints[v[k]];
        const TPointX& b = FPoints[v[k + 1]];
        len[k] = std::hypot(b.dX - a.dX, b.dY - a.dY);
        ang[k] = planelines::Direction(a.dX, a.dY, b.dX, b.dY);
    }
    for (size_t k = 0; k + 1 < n; ++k)
        delta[k] = NormalizeRad(M_PI - ang[k] + ang[k + 1]) - M_PI;
    // The ends are kept in each thinning mode, and so are both points of a side whose Z changes,
    // so a step in height stays where it is.
    valid.front() = valid.back() = true;
    for (size_t k = 1; k < n; ++k)
        if (FPoints[v[k - 1]].dZ != FPoints[v[k]].dZ)
            valid[k - 1] = valid[k] = true;
    // Mode 1 thins by turn and length, 3 by turn alone, 2 by length alone. The turn pass comes
    // first because the length pass restarts its distance at the points it kept.
    if (aOptMode == 1 || aOptMode == 3) {
        for (size_t l = 1; l + 1 < n; ++l)
            if (std::fabs(delta[l]) >= aRad)
                valid[l] = true;
        // Small turns add up with their sign since the last kept point, so a gentle curve still
        // keeps points while a zigzag cancels out.
        double s = 0;
        for (size_t l = 1; l + 1 < n; ++l) {
            if (valid[l]) {
                s = 0;
            } else if (std::fabs(s) >= aRad) {
                valid[l] = true;
                s = 0;
            }
            s += delta[l];
        }
    }
    if (aOptMode == 1 || aOptMode == 2) {
        // c is the path length from the last kept point to point l. With sides of 4 and aLen 10 it
        // reads 4, 8, 12, so the third point is kept and the count starts again.
        double c = len[0];
        for (size_t l = 1; l + 1 < n; ++l) {
            if (valid[l]) {
                c = 0;
            } else if (c >= aLen) {
                valid[l] = true;
                c = 0;
            }
            c += len[l];
        }
    }
    bool left = false;
    for (size_t k = 0; k < n; ++k) {
        if (valid[k])
            optPoly.AddPoint(FPoints[v[k]]);
        else
            left = true;
    }
    return left;
}

// Works in space and keeps the point count: each point of a straight run is moved onto the run's
// farthest one. (0,0,0), (1,0,0), (2,0,0), (2,5,0) becomes (0,0,0), (2,0,0), (2,0,0), (2,5,0).
// Runs are collected before any point moves, so the tests see the original coordinates.
bool TMakePolyline::OnlineFilter(bool aPolygon, double aTolerance, int aKeta) {
    const int n = Count();
    if (n <= 2)
        return false;
    const double m = 2 * std::pow(10.0, -aKeta);
    const int positions = n + ((aPolygon && !(FPoints.front() == FPoints.back())) ? 1 : 0);
    auto at = [&](int i) -> const TPointX& { return FPoints[static_cast<size_t>(i >= n ? 0 : i)]; };
    struct Entry {
        int idx;
        double dist;
    };
    std::vector<std::vector<Entry>> runs;
    bool open = false;
    TPointX R, U;
    double L = 0;
    // Starts again from the side ending at i: R is its start, U its unit direction, L its length.
    // A side shorter than m has no usable direction and gets a zero U.
    auto restart = [&](int i) {
        open = false;
        R = at(i - 1);
        TPointX V = at(i) - R;
        L = V.Distance();
        if (L < m) {
            L = 0;
            U = {0, 0, 0};
        } else {
            U = V / L;
        }
    };
    for (int i = 1; i < positions; ++i) {
        if (i == 1) {
            restart(i);
            continue;
        }
        TPointX V = at(i) - R;
        double D = V.Distance();
        if (D < m) {
            D = 0;
            V = {0, 0, 0};
        } else {
            V = V / D;
        }
        // Both vectors have unit length, so the absolute product is near 1 when they are parallel;
        // a point straight behind R passes as well.
        if (aTolerance > 1 - std::fabs(V.DotProduct(U))) {
            if (!open) {
                // No run is open, so the step before was a restart at i - 1, and L is that point's
                // distance from R.
                runs.push_back({{i - 1, L}});
                open = true;
            }
            runs.back().push_back({i >= n ? 0 : i, D});
        } else {
            restart(i);
        }
    }
    for (auto& run : runs) {
        std::stable_sort(run.begin(), run.end(),
                         [](const Entry& a, const Entry& b) { return a.dist < b.dist; });
        const TPointX far = FPoints[static_cast<size_t>(run.back().idx)];
        for (size_t k = 0; k + 1 < run.size(); ++k)
            FPoints[static_cast<size_t>(run[k].idx)] = far;
    }
    return !runs.empty();
}

} // namespace kel
