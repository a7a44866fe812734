/*
 * Finds the segment shared by two triangles by reducing the problem to intervals on one line.
 * CrossTriangles moves both triangles near the origin, drops pairs that are clearly apart, and
 * builds the line where the two planes meet. Interval then gives the stretch of that line inside
 * each triangle, using EdgeOnLine for every edge, and the overlap of the two stretches is the
 * answer. Positions along the line are plain distances because its direction u has unit length, so
 * the stretches can be compared directly.
 */
#include "viewer/tinclip/TriangleCross.h"

#include "platform/sys/Vec3.h"

#include <cmath>
#include <limits>

namespace kel {

namespace {

using namespace vec3;

// An edge from A to B with D = B - A and L its length, which bounds the parameter t in EdgeOnLine.
struct Seg {
    V3 A, B, D;
    double L = 0;
};
// Edge i runs from P[i] to P[(i + 1) % 3]; the plane is the set of points X with Dot(N, X) = d.
struct Tri {
    V3 P[3];
    Seg E[3];
    V3 N;
    double d = 0;
};

Tri MakeTri(const TMakePolyline& t, const TPointX& o) {
    Tri r;
    for (int i = 0; i < 3; ++i) {
        const TPointX& p = t.PointAry()[i];
        r.P[i] = {p.dX - o.dX, p.dY - o.dY, p.dZ - o.dZ};
    }
    for (int i = 0; i < 3; ++i) {
        Seg& s = r.E[i];
        s.A = r.P[i];
        s.B = r.P[(i + 1) % 3];
        s.D = s.B - s.A;
        s.L = Len(s.D);
    }
    r.N = Unit(Cross(r.P[1] - r.P[0], r.P[2] - r.P[0]));
    r.d = Dot(r.N, r.P[0]);
    return r;
}

// A crossing of an edge with the line: X is the point and s its signed distance from the line's
// base point. Both mean something only when ok is set.
struct Hit {
    V3 X;
    double s = std::numeric_limits<double>::quiet_NaN();
    bool ok = false;
};

// Solves for the closest points of the two lines, at s along u and t along the edge, then accepts
// them if t falls on the edge lengthened by tol and the points nearly coincide.
Hit EdgeOnLine(const Seg& e, V3 point, V3 u, double tol) {
    Hit h;
    const V3 v = Unit(e.D);
    const double b = Dot(u, v);
    const double k = 1 - b * b;
    // Here b is the cosine between the directions, so k is 0 when they are exactly parallel and
    // there is no single closest pair to divide out.
    if (k == 0)
        return h;
    const V3 w = e.A - point;
    const double wu = Dot(w, u), wv = Dot(w, v);
    const double s = (wu - b * wv) / k;
    const double t = (b * wu - wv) / k;
    // Written as a negated test so that a NaN in t is refused too.
    if (!(t >= -tol && t <= e.L + tol))
        return h;
    const V3 X = point + u * s;
    const V3 Y = e.A + v * t;
    const V3 dd = X - Y;
    // The limit applies to the squared distance, so the points may be up to 1e-3 apart. The point
    // kept is the one on the line, which puts the hits of both triangles on the same line.
    if (!(Dot(dd, dd) < 1e-6))
        return h;
    h.X = X;
    h.s = s;
    h.ok = true;
    return h;
}

bool SamePt(V3 a, V3 b) {
    return TPointX(a.x, a.y, a.z) == TPointX(b.x, b.y, b.z);
}

// The interval of a triangle on the line: false with fewer than two crossings.
bool Interval(const Tri& t, V3 point, V3 u, double tol, Hit& h0, Hit& h1) {
    Hit h[3];
    int n = 0;
    for (int j = 0; j < 3; ++j) {
        h[j] = EdgeOnLine(t.E[j], point, u, tol);
        if (h[j].ok)
            ++n;
    }
    if (n < 2)
        return false;
    // At most one hit is missing at this point, so the first missing one leaves exactly the other
    // two.
    if (!h[0].ok) {
        h0 = h[1], h1 = h[2];
    } else if (!h[1].ok) {
        h0 = h[0], h1 = h[2];
    } else if (!h[2].ok) {
        h0 = h[0], h1 = h[1];
    } else if (SamePt(h[0].X, h[1].X)) {
        h0 = h[0], h1 = h[2];
        if (h0.s > h1.s)
            std::swap(h0, h1);
    } else if (SamePt(h[2].X, h[0].X) || SamePt(h[2].X, h[1].X)) {
        h0 = h[0], h1 = h[1];
    } else {
        h0 = h[0], h1 = h[1];
        if (h0.s > h1.s)
            std::swap(h0, h1);
        h1 = h[2];
    }
    if (h0.s > h1.s)
        std::swap(h0, h1);
    return true;
}

} // namespace

bool CrossTriangles(const TMakePolyline& ATriA, const TMakePolyline& ATriB, TPolylineList& AList,
                    double ATol) {
    if (ATriA.Count() != 3 || ATriB.Count() != 3)
        return false;
    if (ATriB.PointAry()[0] == ATriB.PointAry()[2])
        return false;
    // Catches a negative tolerance and NaN alike.
    if (!(ATol >= 0))
        ATol = 0;
    // Local origin: small numbers far from the survey origin.
    const TPointX O = ATriA.PointAry()[1];
    // Quick rejection: a triangle wholly on one side of the other's plane,
    // farther than an edge end can reach (its lengthening by ATol and the
    // 1e-3 acceptance of a crossing), cannot give a segment.
    {
        V3 a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            const TPointX& p = ATriA.PointAry()[i];
            const TPointX& q = ATriB.PointAry()[i];
            a[i] = {p.dX - O.dX, p.dY - O.dY, p.dZ - O.dZ};
            b[i] = {q.dX - O.dX, q.dY - O.dY, q.dZ - O.dZ};
        }
        // With ATol = 0.1 a triangle must clear the other's plane by more than 0.202 at all three
        // corners to be dropped here.
        const double reach = 2e-3 + 2 * ATol;
        auto Apart = [reach](const V3* t, const V3* other) {
            const V3 n = Unit(Cross(t[1] - t[0], t[2] - t[0]));
            // Without a usable normal there is no plane to be apart from, so the pair goes on to
            // the full computation.
            if (!(Dot(n, n) > 0))
                return false;
            const double d = Dot(n, t[0]);
            const double s0 = Dot(n, other[0]) - d, s1 = Dot(n, other[1]) - d, s2 = Dot(n, other[2]) - d;
            return (s0 > reach && s1 > reach && s2 > reach) || (s0 < -reach && s1 < -reach && s2 < -reach);
        };
        if (Apart(a, b) || Apart(b, a))
            return false;
    }
    const Tri t1 = MakeTri(ATriA, O), t2 = MakeTri(ATriB, O);
    const V3 N1 = t1.N, N2 = t2.N;
    const double d1 = t1.d, d2 = t2.d;
    // The direction of the common line. Its sign depends on the argument order: exchanging the
    // triangles reverses it, and with it the order of the two output points.
    const V3 c = Cross(N1, N2);
    // A point of the line where the planes meet, solved with the coordinate
    // of c's largest component set to 0: the best-conditioned of the three
    // systems (a nearly level pair keeps the point near the triangles).
    const double ax = std::fabs(c.x), ay = std::fabs(c.y), az = std::fabs(c.z);
    V3 point;
    if (az >= ax && az >= ay && az > 0) {
        point = {(d1 * N2.y - d2 * N1.y) / c.z, (d1 * N2.x - d2 * N1.x) / (-c.z), 0};
    } else if (ay >= ax && ay > 0) {
        // Example: the planes z = 0 (N1 = 0,0,1, d1 = 0) and x = 2 (N2 = 1,0,0, d2 = 2) give c =
        // (0,1,0); y is set to 0 and the point becomes x = (0 - 2) / -1 = 2, z = 0.
        point = {(d1 * N2.z - d2 * N1.z) / (-c.y), 0, (d1 * N2.x - d2 * N1.x) / c.y};
    } else if (ax > 0) {
        point = {0, (d1 * N2.z - d2 * N1.z) / c.x, (d1 * N2.y - d2 * N1.y) / (-c.x)};
    } else {
        // Parallel and coplanar planes end here, since c has no length.
        return false;
    }
    const V3 u = Unit(c);
    Hit a0, a1, b0, b1;
    if (!Interval(t1, point, u, ATol, a0, a1))
        return false;
    if (!Interval(t2, point, u, ATol, b0, b1))
        return false;
    // Interval returns its hits in rising s, so these two comparisons find separate stretches.
    // Stretches that only touch pass and are dropped by SamePt below.
    if (a0.s > b1.s || b0.s > a1.s)
        return false;
    // The overlap runs from the later start to the earlier end: 1 to 5 and 3 to 8 give 3 to 5,
    // with e0 from triangle B and e1 from triangle A.
    V3 e0 = a0.X, e1 = a1.X;
    if (b0.s > a0.s)
        e0 = b0.X;
    if (a1.s > b1.s)
        e1 = b1.X;
    if (SamePt(e0, e1))
        return false;
    // One infinite or NaN coordinate makes the whole sum non-finite. The test comes before
    // AList.Add so that a refused result leaves the list unchanged.
    if (!std::isfinite(e0.x + e0.y + e0.z + e1.x + e1.y + e1.z))
        return false;
    TMakePolyline& seg = AList.Items(AList.Add());
    // Adding O returns the local coordinates to the position of the input.
    seg.AddPoint(e0.x + O.dX, e0.y + O.dY, e0.z + O.dZ);
    seg.AddPoint(e1.x + O.dX, e1.y + O.dY, e1.z + O.dZ);
    return true;
}

} // namespace kel
