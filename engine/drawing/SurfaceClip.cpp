/*
 * Cuts a planar face in space by a plan outline and splits larger results into triangles.
 * ClipSurfacePolygon closes both rings and hands them to ClipSurface, which settles containment
 * first and otherwise collects the pieces of both borders as chains. Points taken from the outline
 * get their height from the face's plane through PlaneHeight. Chains of more than four points go
 * through TriangulatePolygonEars, and Push stores each result as a heap copy that the caller owns.
 */
#include "engine/drawing/SurfaceClip.h"

#include <cmath>
#include <memory>

namespace kel {

using namespace figureclip;

double PlaneHeight(const TPointX& p0, const TPointX& p1, const TPointX& p2, double x, double y) {
    const double ux = p1.dX - p0.dX, uy = p1.dY - p0.dY, uz = p1.dZ - p0.dZ;
    const double vx = p2.dX - p0.dX, vy = p2.dY - p0.dY, vz = p2.dZ - p0.dZ;
    // Normal of the plane as the cross product u x v. For (0,0,0), (1,0,1), (0,1,0) it is (-1, 0,
    // 1), so the height at (0.5, 0) comes out as 0.5.
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double scale = std::max({std::fabs(ux), std::fabs(uy), std::fabs(vx), std::fabs(vy), 1e-300});
    // nz is twice the triangle's plan area, so the limit grows with the square of the side length.
    // Below it the division by nz would blow up.
    if (std::fabs(nz) <= 1e-12 * scale * scale)
        return (p0.dZ + p1.dZ + p2.dZ) / 3;
    return p0.dZ - (nx * (x - p0.dX) + ny * (y - p0.dY)) / nz;
}

bool TriangulatePolygonEars(const TMakePolyline& polygon, TPolylineList& out, bool optimise) {
    if (polygon.Count() <= 2)
        return false;
    TMakePolyline w(polygon);
    w.CheckMode = mdpNone;
    out.Clear();
    if (optimise)
        w.Optimization(1e-8);
    // Neighbours are taken modulo the count, so a repeated first point would give a corner a
    // neighbour at its own place.
    if (w.Count() > 1 && SamePointXY(w.First().dX, w.First().dY, w.Last().dX, w.Last().dY))
        w.DeleteLast();
    bool reversed = false;
    int i = 0;
    for (;;) {
        if (w.Count() < 4) {
            // After an odd number of cuts w runs backwards. A square is cut once, and its last
            // triangle is turned back here to match the input.
            if (reversed)
                w.Reverse();
            out.Insert(out.Count(), w);
            return true;
        }
        // A full round found no ear, so the triangles already gathered are dropped too.
        if (i >= w.Count()) {
            out.Clear();
            return false;
        }
        const int n = w.Count();
        const TPointX a = w.GetPoint((i + n - 1) % n), b = w.GetPoint(i), c = w.GetPoint((i + 1) % n);
        const TMakePolyline closed = ClosedCopy(w);
        TFloatLineZAry pieces;
        SegmentByClosedPolygon(closed, c, a, true, false, pieces);
        bool ear = false;
        if (pieces.size() == 1) {
            const TPointX& s = pieces[0].stPnt;
            const TPointX& e = pieces[0].edPnt;
            const bool ends = (SamePointXY(s.dX, s.dY, c.dX, c.dY) && SamePointXY(e.dX, e.dY, a.dX, a.dY)) ||
                              (SamePointXY(s.dX, s.dY, a.dX, a.dY) && SamePointXY(e.dX, e.dY, c.dX, c.dY));
            const TPointX mid{(s.dX + e.dX) / 2, (s.dY + e.dY) / 2, 0};
            // The corner at b is an ear only when the diagonal c-a survives the clipping in one
            // piece from end to end. The midpoint test then rejects a diagonal outside the ring,
            // while one running along a side passes.
            ear = ends && (closed.OnlineCheck(mid) || closed.PtInPolygon(mid, 1e-8));
        }
        if (!ear) {
            ++i;
            continue;
        }
        TMakePolyline t;
        t.AddPoint(a);
        t.AddPoint(b);
        t.AddPoint(c);
        if (reversed)
            t.Reverse();
        out.Insert(out.Count(), t);
        w.DelPoint(i, 1);
        if (optimise)
            w.Optimization(1e-8);
        w.Reverse();
        reversed = !reversed;
        i = 0;
    }
}

namespace {
void Push(TMakePolyLineDynArray& out, const TMakePolyline& p) {
    auto c = std::make_unique<TMakePolyline>(p);
    DropClosingPoint(*c);
    // The unique_ptr keeps the copy until push_back has succeeded. Releasing it earlier would leak
    // the copy if the vector failed to grow.
    out.push_back(c.get());
    c.release();
}

bool ClipSurface(const TMakePolyline& a, const TMakePolyline& b, bool keepInside,
                 TMakePolyLineDynArray& out) {
    const TPointX p0 = b.GetPoint(0), p1 = b.GetPoint(1), p2 = b.Count() > 2 ? b.GetPoint(2) : b.GetPoint(1);
    auto lift = [&](TPointX p) {
        p.dZ = PlaneHeight(p0, p1, p2, p.dX, p.dY);
        return p;
    };
    if (PolygonInPolygon(a, b)) {
        if (keepInside)
            Push(out, b);
        return true;
    }
    if (PolygonInPolygon(b, a)) {
        if (keepInside) {
            TMakePolyline lifted(a);
            for (auto& p : lifted.Points())
                p = lift(p);
            Push(out, lifted);
            return true;
        }
        // The face with the outline cut away: the fan of triangles from the
        // outline's first point (on the face's plane), each cut by the outline.
        TMakePolyline ring(b);
        // Each ring point is paired with the one before it, the first with the last. A closing
        // point would add a pair of equal points and a flat triangle.
        DropClosingPoint(ring);
        const TPointX apex = lift(a.First());
        for (int i = 0; i < ring.Count(); ++i) {
            TMakePolyline tri;
            tri.AddPoint(ring.GetPoint(i == 0 ? ring.Count() - 1 : i - 1));
            tri.AddPoint(apex);
            tri.AddPoint(ring.GetPoint(i));
            tri.AddPoint(tri.First());
            ClipSurface(a, tri, false, out);
        }
        return true;
    }
    TPolylineList chains;
    TFloatLineZAry pieces;
    for (int i = 0; i + 1 < b.Count(); ++i) {
        SegmentByClosedPolygon(a, b.GetPoint(i), b.GetPoint(i + 1), keepInside, true, pieces);
        for (const auto& pc : pieces) {
            TMakePolyline& c = chains[chains.Add()];
            c.AddPoint(pc.stPnt);
            c.AddPoint(pc.edPnt);
        }
    }
    for (int i = 0; i + 1 < a.Count(); ++i) {
        const TPointX s = a.GetPoint(i), e = a.GetPoint(i + 1);
        // The outline's sides inside the face are wanted whichever part is kept, because the cut
        // borders both. They are clipped at height 0 and lifted afterwards.
        SegmentByClosedPolygon(b, {s.dX, s.dY, 0}, {e.dX, e.dY, 0}, true, false, pieces);
        for (const auto& pc : pieces) {
            TMakePolyline& c = chains[chains.Add()];
            c.AddPoint(lift(pc.stPnt));
            c.AddPoint(lift(pc.edPnt));
        }
    }
    if (chains.Count() == 0)
        return false;
    CleanChains(chains, a);
    const bool result = chains.Count() > 0;
    for (int i = 0; i < chains.Count(); ++i) {
        const TMakePolyline& c = chains[i];
        if (c.Count() < 3)
            continue;
        // Push drops a closing point, so a closed triangle of four points is stored as three.
        if (c.Count() <= 4) {
            Push(out, c);
            continue;
        }
        TPolylineList tris;
        if (TriangulatePolygonEars(c, tris, true))
            for (int t = 0; t < tris.Count(); ++t)
                Push(out, tris[t]);
    }
    return result;
}
} // namespace

bool ClipSurfacePolygon(const TMakePolyline& a, const TMakePolyline& b, bool keepInside,
                        TMakePolyLineDynArray& out) {
    // Done before the inputs are checked, so an earlier call's objects are released even when this
    // call returns false.
    FreePolylineArray(out);
    if (a.Count() < 2 || b.Count() < 2)
        return false;
    try {
        return ClipSurface(ClosedCopy(a), ClosedCopy(b), keepInside, out);
    } catch (...) {
        FreePolylineArray(out);
        throw;
    }
}

} // namespace kel
