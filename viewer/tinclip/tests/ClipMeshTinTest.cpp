/*
 * Clips triangle meshes against polygons and checks the result mainly by conservation: the plan
 * areas kept inside and outside must add up to the mesh. The helpers build a curved mesh and a
 * fixed set of areas, run the clipper with chosen switches and trace each piece back to its source
 * triangle. Later tests compare the three modes, thread pool sizes, the handover of triangles,
 * Delaunay meshes as input and one clipper reused for many calls. Where order must not change,
 * results are compared exactly; elsewhere areas and heights are compared within a tolerance.
 */
#include "viewer/tinclip/KelClipMeshTin.h"

#include "engine/tin/DwaDelaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

using namespace kel;

namespace {

// A surface that is not planar across triangles, so that every triangle
// has its own plane.
double Surface(double x, double y) {
    // The x * y term bends each square: for a side of 5 the sums of heights at opposite corners
    // differ by 0.03 * 25 = 0.75. A height taken from the wrong triangle of a pair therefore shows
    // up.
    return 3 + 0.2 * x - 0.1 * y + 0.03 * x * y + 0.01 * x * x;
}

// An n x n grid of squares of size h from (x0, y0), each split into two
// triangles; a list that does not own its triangles (the caller keeps them
// in `store`).
struct Mesh {
    // Owns the triangles, while list holds bare pointers to the same objects. Growth of this
    // vector moves only the smart pointers, so those in list stay valid.
    std::vector<std::unique_ptr<TMakePolyline>> store;
    TPolylineList list{false};
    // Plan area of the regular grid only. Triangles that a test adds later through Add are not
    // counted.
    double area = 0;

    // Makes 2 * n * n triangles, both halves of a square running counter-clockwise and sharing the
    // diagonal from its lower left corner. With n = 0 the mesh is empty and its area is 0.
    Mesh(int n, double h, double x0 = 0, double y0 = 0) {
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double xa = x0 + i * h, ya = y0 + j * h, xb = xa + h, yb = ya + h;
                Add({xa, ya}, {xb, ya}, {xb, yb});
                Add({xa, ya}, {xb, yb}, {xa, yb});
            }
        area = n * n * h * h;
    }
    void Add(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c) {
        auto t = std::make_unique<TMakePolyline>();
        for (auto [x, y] : {a, b, c})
            t->AddPoint(x, y, Surface(x, y));
        // The bare pointer has to be taken before the move, which leaves t empty.
        list.Add_NoCopy(t.get());
        store.push_back(std::move(t));
    }
};

TMakePolyline Poly(std::vector<std::pair<double, double>> pts) {
    TMakePolyline p;
    for (auto [x, y] : pts)
        p.AddPoint(x, y, 0);
    return p;
}

// Runs counter-clockwise when x1 < x2 and y1 < y2.
TMakePolyline Rect(double x1, double y1, double x2, double y2) {
    return Poly({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// Shoelace sum over the ring, without heights. Taking the absolute value makes the direction of
// the ring irrelevant: Rect(0, 0, 10, 2) sums to 40 and gives 20. An empty polygon gives 0, and a
// coordinate that is not a number makes the result not a number.
double PlanArea(const TMakePolyline& p) {
    double a = 0;
    const int n = p.Count();
    for (int i = 0; i < n; ++i) {
        const TPointX &u = p.PointAry()[i], &v = p.PointAry()[(i + 1) % n];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return std::fabs(a) / 2;
}

// Overlapping pieces count twice, so an overlap shows up as too much area just as a gap shows up
// as too little. One piece that is not a number spoils the whole sum.
double TotalArea(const TPolylineList& l) {
    double a = 0;
    for (TMakePolyline* p : l.List())
        a += PlanArea(*p);
    return a;
}

// Height at (x, y) on the plane of triangle t, by barycentric coordinates.
double PlaneZ(const TMakePolyline& t, double x, double y) {
    // The weights l1, l2 and 1 - l1 - l2 add up to 1. The divisor d is twice the signed area, so a
    // triangle without area must not be passed; SourceOf cannot return one.
    const TPointX &a = t.PointAry()[0], &b = t.PointAry()[1], &c = t.PointAry()[2];
    const double d = (b.dY - c.dY) * (a.dX - c.dX) + (c.dX - b.dX) * (a.dY - c.dY);
    const double l1 = ((b.dY - c.dY) * (x - c.dX) + (c.dX - b.dX) * (y - c.dY)) / d;
    const double l2 = ((c.dY - a.dY) * (x - c.dX) + (a.dX - c.dX) * (y - c.dY)) / d;
    return l1 * a.dZ + l2 * b.dZ + (1 - l1 - l2) * c.dZ;
}

// The point must lie on the same side of all three edges, and either direction of the triangle is
// accepted. The limit e applies to a cross product, not to a distance. A point on a shared edge
// belongs to neither triangle, and a triangle without area contains nothing, because its three
// values add up to zero.
bool StrictlyInside(const TMakePolyline& t, double x, double y) {
    auto side = [&](int i) {
        const TPointX &a = t.PointAry()[i], &b = t.PointAry()[(i + 1) % 3];
        return (b.dX - a.dX) * (y - a.dY) - (b.dY - a.dY) * (x - a.dX);
    };
    const double s0 = side(0), s1 = side(1), s2 = side(2);
    const double e = 1e-9;
    return (s0 > e && s1 > e && s2 > e) || (s0 < -e && s1 < -e && s2 < -e);
}

// The source triangle holding the centroid of a piece (pieces of every mode
// lie inside one source triangle once divided).
const TMakePolyline* SourceOf(const Mesh& m, const TMakePolyline& piece) {
    // Uses the mean of the vertices, which lies inside any convex piece that has area. Callers ask
    // for divided results, so the pieces are triangles. Null means that no source triangle
    // strictly contains the point.
    double x = 0, y = 0;
    for (const TPointX& p : piece.Points())
        x += p.dX, y += p.dY;
    x /= piece.Count(), y /= piece.Count();
    for (const auto& t : m.store)
        if (StrictlyInside(*t, x, y))
            return t.get();
    return nullptr;
}

using Pts = std::vector<std::tuple<double, double, double>>;
// Keeps the order of polygons and vertices and the exact doubles, so comparing two dumps also
// checks order. A coordinate that is not a number never equals itself, and such results need a
// comparison by bits instead.
std::vector<Pts> Dump(const TPolylineList& l) {
    std::vector<Pts> d;
    for (TMakePolyline* p : l.List()) {
        Pts q;
        for (const TPointX& v : p->Points())
            q.emplace_back(v.dX, v.dY, v.dZ);
        d.push_back(q);
    }
    return d;
}

// Road-like areas over a mesh of 20 x 20 squares of 5: a rectangle along
// the grid lines, a slanted quadrilateral, a triangle inside one square and
// a ring made of four bars.
void FillAreas(TPolylineList& a) {
    // The polygons are created with new and nothing here frees them, so the list passed in must
    // own its items, as Areas does.
    a.Add_NoCopy(new TMakePolyline(Rect(10, 10, 30, 20)));
    a.Add_NoCopy(new TMakePolyline(Poly({{42.3, 3.1}, {71.7, 12.9}, {66.2, 31.4}, {47.9, 27.7}})));
    a.Add_NoCopy(new TMakePolyline(Poly({{86.1, 86.2}, {88.4, 86.3}, {86.5, 88.6}})));
    // The bars touch along edges without overlapping and enclose the hole from (15.1, 55.3) to
    // (34.2, 74.2).
    for (const TMakePolyline& r : {Rect(11.3, 51.1, 38.7, 55.3), Rect(11.3, 74.2, 38.7, 78.9),
                                   Rect(11.3, 55.3, 15.1, 74.2), Rect(34.2, 55.3, 38.7, 74.2)})
        a.Add_NoCopy(new TMakePolyline(r));
}
struct Areas : TPolylineList {
    Areas() : TPolylineList(true) { FillAreas(*this); }
};
// The plan area the union of Areas() covers.
double AreasArea() {
    // The areas do not overlap, so they simply add up. The ring counts as its outer rectangle less
    // its hole: 761.72 - 360.99 = 400.73.
    return 20 * 10 + PlanArea(Poly({{42.3, 3.1}, {71.7, 12.9}, {66.2, 31.4}, {47.9, 27.7}})) +
           PlanArea(Poly({{86.1, 86.2}, {88.4, 86.3}, {86.5, 88.6}})) + (38.7 - 11.3) * (78.9 - 51.1) -
           (34.2 - 15.1) * (74.2 - 55.3);
}

// Switches that Clip copies onto the clipper's fields. clipOut set to true keeps what lies inside
// the polygons, and false keeps what lies outside. divTri asks for triangles instead of polygons
// with more corners.
struct Opts {
    TMClip2DType mode;
    bool clipOut;
    bool divTri;
    bool chk;
};

class ClipMeshTin : public ::testing::Test {
protected:
    std::unique_ptr<TPolylineList> Clip(Mesh& m, const TPolylineList& areas, Opts r,
                                        TThreadPool* pool = nullptr) {
        TCMClip2DPolyTin c(true);
        c.FMode = r.mode;
        c.FIsClipOut = r.clipOut;
        c.FIsDivTri = r.divTri;
        c.FChkInValid = r.chk;
        c.FPool = pool;
        // The last argument leaves the triangles with the mesh, so a test can clip the same mesh
        // again.
        c.Calc(m.list, areas, true);
        // The clipper is destroyed on return, so the result goes into an owning list of its own.
        auto out = std::make_unique<TPolylineList>(true);
        out->AddLines(&c.FTinList);
        return out;
    }
};

} // namespace

TEST(ClipCategories, EachTriangleGoesToItsList) {
    TPolylineList polys(true);
    polys.Add_NoCopy(new TMakePolyline(Rect(0, 0, 10, 10)));
    polys.Add_NoCopy(new TMakePolyline(Rect(20, 0, 30, 10)));
    // Small enough to lie wholly within the triangle named holding, without touching any of its
    // edges. That case has a list of its own, div, apart from the crossing triangles.
    polys.Add_NoCopy(new TMakePolyline(Rect(50.5, 0.5, 51, 1)));
    TPolylineList tris(true);
    auto add = [&](std::vector<std::pair<double, double>> p) {
        // The list stores pointers, so the address returned below stays valid while more triangles
        // are added.
        TMakePolyline& t = tris.Items(tris.Add());
        t = Poly(p);
        return &t;
    };
    TMakePolyline* inside = add({{1, 1}, {4, 1}, {1, 4}});
    TMakePolyline* outside = add({{12, 1}, {18, 1}, {12, 4}});
    TMakePolyline* crossing = add({{8, 1}, {14, 1}, {8, 4}});
    TMakePolyline* holding = add({{49, -1}, {55, -1}, {49, 5}});
    // Crosses the second rectangle but lies wholly inside the first: inside.
    polys.Add_NoCopy(new TMakePolyline(Rect(2, 6, 3, 20)));
    // The new rectangle leaves this triangle through its long edge, at height 8.5 for x = 2. Lying
    // inside one polygon outweighs crossing another.
    TMakePolyline* insideOther = add({{1, 5}, {9, 5}, {1, 9}});
    // Three points on one line to the right of the second rectangle: a triangle without area is
    // still sorted, here to the outside.
    TMakePolyline* degenerate = add({{31, 1}, {32, 1}, {33, 1}});
    std::vector<TMakePolyline*> in, out, cross, vert, div;
    aoSetTinCategory(tris, polys, nullptr, in, out, cross, vert, div);
    EXPECT_EQ(in, (std::vector<TMakePolyline*>{inside, insideOther}));
    EXPECT_EQ(out, (std::vector<TMakePolyline*>{outside, degenerate}));
    EXPECT_EQ(cross, (std::vector<TMakePolyline*>{crossing}));
    EXPECT_EQ(div, (std::vector<TMakePolyline*>{holding}));
    EXPECT_TRUE(vert.empty());
}

TEST(ClipCategories, InsideAHoleIsOutside) {
    TPolylineList outer(true), holes(true);
    outer.Add_NoCopy(new TMakePolyline(Rect(0, 0, 100, 100)));
    holes.Add_NoCopy(new TMakePolyline(Rect(40, 40, 60, 60)));
    holes.Add_NoCopy(new TMakePolyline(Rect(70, 70, 80, 80)));
    TPolylineList tris(true);
    TMakePolyline* a = &tris.Items(tris.Add());
    *a = Poly({{10, 10}, {20, 10}, {10, 20}});
    TMakePolyline* b = &tris.Items(tris.Add());
    *b = Poly({{45, 45}, {50, 45}, {45, 50}});
    TMakePolyline* c = &tris.Items(tris.Add());
    *c = Poly({{72, 72}, {75, 72}, {72, 75}});
    // Wholly inside the outer polygon, but it crosses the hole's edge at x = 60, so it must be
    // cut.
    TMakePolyline* d = &tris.Items(tris.Add());
    *d = Poly({{55, 50}, {65, 50}, {55, 55}});
    std::vector<TMakePolyline*> in, out, cross, vert, div;
    aoSetTinCategory(tris, outer, &holes, in, out, cross, vert, div);
    EXPECT_EQ(in, (std::vector<TMakePolyline*>{a}));
    EXPECT_EQ(out, (std::vector<TMakePolyline*>{b, c}));
    EXPECT_EQ(cross, (std::vector<TMakePolyline*>{d}));
}

TEST(ClipMerge, RingGivesAHoleAndSliversAreDropped) {
    TPolylineList bars(true), outer(true), inter(true);
    for (const TMakePolyline& r :
         {Rect(0, 0, 10, 2), Rect(0, 8, 10, 10), Rect(0, 2, 2, 8), Rect(8, 2, 10, 8)})
        bars.Add_NoCopy(new TMakePolyline(r));
    // The four bars enclose a hole of 6 by 6, hence the area 36 below. The same two lists serve
    // the second merge, whose counts hold only if each call replaces their contents.
    aoMergeOuterCategory(bars, outer, inter, 9);
    ASSERT_EQ(outer.Count(), 1);
    ASSERT_EQ(inter.Count(), 1);
    EXPECT_NEAR(PlanArea(outer[0]), 100, 1e-6);
    EXPECT_NEAR(PlanArea(inter[0]), 36, 1e-6);
    // A gap of 1e-5 between two bars leaves a hole whose area over perimeter
    // is far below 1e-4.
    TPolylineList thin(true);
    // The two upright bars added last close the gap at x = 0.5 and x = 9.5. The hole is 9 long,
    // with area 9e-5 and a perimeter of about 18, so the ratio is 5e-6.
    thin.Add_NoCopy(new TMakePolyline(Rect(0, 0, 10, 1)));
    thin.Add_NoCopy(new TMakePolyline(Rect(0, 1.00001, 10, 2)));
    thin.Add_NoCopy(new TMakePolyline(Rect(-1, -1, 0.5, 3)));
    thin.Add_NoCopy(new TMakePolyline(Rect(9.5, -1, 11, 3)));
    aoMergeOuterCategory(thin, outer, inter, 9);
    EXPECT_EQ(outer.Count(), 1);
    EXPECT_EQ(inter.Count(), 0);
}

TEST_F(ClipMeshTin, AreasOfInsideAndOutsideAddUpInEveryMode) {
    const Areas areas;
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack})
        for (bool div : {false, true})
            for (bool chk : {false, true}) {
                Mesh m(20, 5);
                auto in = Clip(m, areas, {mode, true, div, chk});
                auto out = Clip(m, areas, {mode, false, div, chk});
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << " div " << div << " chk " << chk);
                EXPECT_NEAR(TotalArea(*in), AreasArea(), 1e-5);
                // The check before this one would not notice pieces lost outside the areas.
                // Against the full 10000, a gap or an overlap on either side shows.
                EXPECT_NEAR(TotalArea(*in) + TotalArea(*out), m.area, 1e-5);
                if (div) {
                    for (TMakePolyline* p : in->List())
                        EXPECT_EQ(p->Count(), 3);
                }
            }
}

TEST_F(ClipMeshTin, WithoutDivisionPiecesStayPolygons) {
    Mesh m(20, 5);
    auto out = Clip(m, Areas{}, {cm2dNormal, false, false, false});
    const auto many =
        std::count_if(out->List().begin(), out->List().end(), [](auto* p) { return p->Count() > 3; });
    // Cutting one corner off a triangle leaves four corners, so some pieces must have more than
    // three when division is off.
    EXPECT_GT(many, 0);
}

TEST_F(ClipMeshTin, NewVerticesLieOnTheirSourceTriangle) {
    const Areas areas;
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack})
        for (bool clipOut : {false, true}) {
            Mesh m(20, 5, 1000, 2000);
            for (auto& t : m.store) // move the surface with the offset mesh
                for (TPointX& p : t->Points())
                    p.dZ = Surface(p.dX - 1000, p.dY - 2000);
            TPolylineList shifted(true);
            // The areas are needed again at their old place in the next pass, so only the polygons
            // of this second list are moved.
            shifted.AddLines(&areas);
            shifted.OffesetPoints(1000, 2000, 0);
            auto res = Clip(m, shifted, {mode, clipOut, true, true});
            int checked = 0;
            for (TMakePolyline* p : res->List()) {
                // Matching is by position in plan, so the height check below compares a piece with
                // its own triangle and not with a neighbour.
                const TMakePolyline* src = SourceOf(m, *p);
                ASSERT_NE(src, nullptr);
                for (const TPointX& v : p->Points()) {
                    EXPECT_NEAR(v.dZ, PlaneZ(*src, v.dX, v.dY), 1e-6)
                        << "mode " << int(mode) << " at " << v.dX - 1000 << "," << v.dY - 2000 << " src "
                        << src->DebugList() << " clipout " << clipOut;
                    ++checked;
                }
            }
            // Without this, an empty result would pass, since the loop above would check nothing.
            EXPECT_GT(checked, 100);
        }
}

TEST_F(ClipMeshTin, ModesAndPoolSizesAgree) {
    const Areas areas;
    TThreadPool one(1), eight(8);
    for (bool clipOut : {false, true}) {
        Mesh m(20, 5);
        // The reference for the exact comparisons below.
        auto normal = Clip(m, areas, {cm2dNormal, clipOut, true, true}, &one);
        // One worker per triangle on the pool gives exactly the same list.
        EXPECT_EQ(Dump(*Clip(m, areas, {cm2dPara, clipOut, true, true}, &one)), Dump(*normal));
        // Dump keeps the order, so the order of the result must not depend on which thread
        // finishes first.
        EXPECT_EQ(Dump(*Clip(m, areas, {cm2dPara, clipOut, true, true}, &eight)), Dump(*normal));
        EXPECT_EQ(Dump(*Clip(m, areas, {cm2dNormal, clipOut, true, true}, &eight)), Dump(*normal));
        auto pack1 = Clip(m, areas, {cm2dPack, clipOut, true, true}, &one);
        EXPECT_EQ(Dump(*Clip(m, areas, {cm2dPack, clipOut, true, true}, &eight)), Dump(*pack1));
        // The bucket mode groups and orders its pieces differently: the same
        // area lies on every source triangle.
        std::vector<double> a(m.store.size()), b(m.store.size());
        // Adds up the piece area for each source triangle, with acc indexed like m.store. A failed
        // ASSERT leaves only this lambda, and the test goes on with incomplete sums.
        auto perSource = [&](const TPolylineList& l, std::vector<double>& acc) {
            for (TMakePolyline* p : l.List()) {
                const TMakePolyline* s = SourceOf(m, *p);
                ASSERT_NE(s, nullptr);
                for (size_t i = 0; i < m.store.size(); ++i)
                    if (m.store[i].get() == s)
                        acc[i] += PlanArea(*p);
            }
        };
        perSource(*normal, a);
        perSource(*pack1, b);
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_NEAR(a[i], b[i], 1e-6) << i;
    }
}

TEST_F(ClipMeshTin, PolygonInsideOneTriangleIsCutOut) {
    Mesh m(1, 10);
    TPolylineList areas(true);
    // Lies below the diagonal of the single square and touches no mesh edge. Its area is 1.5, so
    // 98.5 has to remain outside and 1.5 inside.
    const TMakePolyline small = Poly({{6, 2}, {8, 2}, {7.5, 3.5}});
    areas.Add_NoCopy(new TMakePolyline(small));
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack}) {
        auto out = Clip(m, areas, {mode, false, true, true});
        EXPECT_NEAR(TotalArea(*out), 100 - PlanArea(small), 1e-6);
        auto in = Clip(m, areas, {mode, true, true, true});
        EXPECT_NEAR(TotalArea(*in), PlanArea(small), 1e-6);
        // No piece covers the polygon's interior point.
        for (TMakePolyline* p : out->List())
            EXPECT_FALSE(p->PtInPolygon(7.2, 2.5)) << int(mode);
    }
}

TEST_F(ClipMeshTin, EmptyInputs) {
    Mesh none(0, 1);
    EXPECT_EQ(Clip(none, Areas{}, {cm2dPack, false, true, true})->Count(), 0);
    Mesh m(4, 5);
    TPolylineList noAreas(true);
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack}) {
        auto keep = Clip(m, noAreas, {mode, false, true, true});
        // With no polygon everything is outside: the triangles must come back unchanged and in the
        // same order, and a clip for the inside gives nothing.
        EXPECT_EQ(Dump(*keep), Dump(m.list));
        EXPECT_EQ(Clip(m, noAreas, {mode, true, true, true})->Count(), 0);
    }
}

TEST_F(ClipMeshTin, DegenerateAndNotANumberInputsDoNotBreakTheRest) {
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack}) {
        Mesh m(4, 5);
        m.Add({3, 3}, {4, 4}, {5, 5});            // zero area, crossing
        m.Add({3, 3}, {3, 3}, {3, 3});            // one point three times
        m.Add({std::nan(""), 1}, {2, 2}, {3, 1}); // not a number
        TPolylineList areas(true);
        areas.Add_NoCopy(new TMakePolyline(Rect(2, 2, 12, 12)));
        areas.Add_NoCopy(new TMakePolyline(Poly({{1, 1}, {5, 5}, {9, 9}}))); // zero area
        // Too few points for an area, so it must neither cut anything nor stop the other polygons
        // from cutting.
        areas.Add_NoCopy(new TMakePolyline(Poly({{1, 1}, {7, 3}})));         // two points
        areas.Add_NoCopy(new TMakePolyline(Poly({{std::nan(""), 1}, {7, 3}, {4, 8}})));
        auto in = Clip(m, areas, {mode, true, true, true});
        // The sum has no filter here, so one piece that is not a number among those kept inside
        // would fail the test.
        EXPECT_NEAR(TotalArea(*in), 100, 1e-6) << int(mode);
        auto out = Clip(m, areas, {mode, false, true, true});
        double finite = 0;
        for (TMakePolyline* p : out->List()) {
            const double a = PlanArea(*p);
            // The triangle with a coordinate that is not a number may be kept outside, so only
            // finite areas are added up.
            if (std::isfinite(a))
                finite += a;
        }
        EXPECT_NEAR(finite, 400 - 100, 1e-6) << int(mode);
    }
}

TEST_F(ClipMeshTin, HolesGivenByTheCaller) {
    Mesh m(10, 10);
    TPolylineList outer(true), holes(true);
    outer.Add_NoCopy(new TMakePolyline(Rect(5, 5, 95, 95)));
    holes.Add_NoCopy(new TMakePolyline(Rect(20, 20, 40, 40)));
    holes.Add_NoCopy(new TMakePolyline(Rect(61.5, 61.5, 78.5, 78.5)));
    TCMClip2DPolyTin c(true);
    c.FIsClipOut = true;
    c.FIsDivTri = true;
    c.FChkInValid = true;
    c.FMode = cm2dNormal;
    // The clip itself uses the outer polygons as given: holes go into the
    // categories and the validity check, and the clip polygons carry them
    // as reversed rings.
    TPolylineList clipPolys(true);
    clipPolys.AddLines(&outer);
    for (TMakePolyline* h : holes.List()) {
        TMakePolyline r(*h);
        // Two steps give the hole the opposite direction to the outline, whichever way it came:
        // first its signed area is made positive, then it is reversed again if the outline's is
        // positive too.
        if (r.MensekiRaw() < 0)
            r.Reverse();
        if (TMakePolyline(outer[0]).MensekiRaw() * r.MensekiRaw() > 0)
            r.Reverse();
        clipPolys.Add_NoCopy(new TMakePolyline(r));
    }
    // Handing in a list of holes makes the clipper use the outlines as given instead of merging
    // them.
    c.Calc(m.list, clipPolys, &holes, true, nullptr);
    // 8100 for the outline less 400 and 289 for the holes leaves 7411.
    EXPECT_NEAR(TotalArea(c.FTinList), 90 * 90 - 400 - 17 * 17, 1e-5);
    for (TMakePolyline* p : c.FTinList.List()) {
        EXPECT_FALSE(p->PtInPolygon(30, 30));
        EXPECT_FALSE(p->PtInPolygon(70, 70));
    }
}

// With holes handed in, a list none of whose triangles has a polygon near
// skips the categories: each triangle is kept or dropped whole, as the
// full path does with the same triangles beside one that crosses.
TEST_F(ClipMeshTin, TrianglesFarFromEveryPolygonGoWholeAsTheFullPathSendsThem) {
    TPolylineList outer(true), holes(true);
    outer.Add_NoCopy(new TMakePolyline(Rect(5, 5, 45, 45)));
    holes.Add_NoCopy(new TMakePolyline(Rect(20, 20, 30, 30)));
    // Copies the exact points of up to n polygons starting at index from, stopping at the end of a
    // shorter list.
    auto points = [](const TPolylineList& l, int from, int n) {
        std::vector<std::vector<TPointX>> out;
        for (int i = from; i < from + n && i < l.Count(); ++i)
            out.push_back(l[i].Points());
        return out;
    };
    for (bool clipOut : {false, true})
        for (bool takeOver : {false, true}) {
            SCOPED_TRACE(testing::Message() << "clipOut " << clipOut << " takeOver " << takeOver);
            // far and alone are equal meshes of 18 triangles well away from the outline. near is a
            // single square from 40 to 50, which the outline cuts at 45 and so sends its list down
            // the full path.
            Mesh far(3, 5, 300, -200), alone(3, 5, 300, -200), near(1, 10, 40, 40);
            // Far triangles first, then one square across the outline.
            TPolylineList both(false), only(false);
            // When Calc is to take the triangles over, the mesh has to give up its ownership
            // first, or they would be freed twice. The store keeps its size and then holds null
            // pointers.
            for (auto& t : far.store)
                both.Add_NoCopy(takeOver ? t.release() : t.get());
            for (auto& t : near.store)
                both.Add_NoCopy(takeOver ? t.release() : t.get());
            for (auto& t : alone.store)
                only.Add_NoCopy(takeOver ? t.release() : t.get());
            TCMClip2DPolyTin full(true), quick(true);
            for (TCMClip2DPolyTin* c : {&full, &quick}) {
                c->FIsClipOut = clipOut;
                c->FChkInValid = true;
            }
            TMakePolyline plane = Poly({{0, 0}, {100, 0}, {0, 100}});
            full.Calc(both, outer, &holes, !takeOver, &plane);
            quick.Calc(only, outer, &holes, !takeOver, &plane);
            ASSERT_EQ(alone.store.size(), 18u);
            if (clipOut) {
                EXPECT_EQ(quick.FTinList.Count(), 0);
                // Only pieces of the crossing square are kept.
                for (TMakePolyline* p : full.FTinList.List())
                    EXPECT_GE(p->Rect().dX1, 40 - 1e-9);
            } else {
                ASSERT_EQ(quick.FTinList.Count(), 18);
                // The far triangles were added first, so they must fill the first 18 places of the
                // full result as well.
                EXPECT_EQ(points(quick.FTinList, 0, 18), points(full.FTinList, 0, 18));
                EXPECT_GT(full.FTinList.Count(), 18);
            }
            if (takeOver) {
                EXPECT_EQ(both.Count(), 0);
                EXPECT_EQ(only.Count(), 0);
            }
            // The sanitizer's leak check sees every triangle not kept freed.
        }
}

TEST_F(ClipMeshTin, TakingTheTrianglesOverFreesEveryOneNotKept) {
    for (TMClip2DType mode : {cm2dNormal, cm2dPara, cm2dPack}) {
        Mesh m(20, 5);
        TPolylineList mine(false);
        // Leaves null pointers in the mesh's store. From here the triangles belong to whoever
        // takes the list.
        for (auto& t : m.store)
            mine.Add_NoCopy(t.release());
        const double total = m.area;
        TCMClip2DPolyTin c(true); // the result owns what it keeps
        c.FMode = mode;
        c.FIsDivTri = true;
        c.FChkInValid = true;
        // Passing false hands the triangles over, and the list comes back empty. FIsClipOut is
        // left at its default, which keeps the outside, hence the subtraction below.
        c.Calc(mine, Areas{}, false);
        EXPECT_EQ(mine.Count(), 0);
        EXPECT_NEAR(TotalArea(c.FTinList), total - AreasArea(), 1e-5);
        // The leak checker of the sanitizer run proves that every triangle
        // not in the result was freed, and none twice.
    }
    // An owning input list is copied from, never taken over.
    Mesh m(4, 5);
    TPolylineList owning(true);
    owning.AddLines(&m.list);
    TCMClip2DPolyTin c(true);
    // The list owns its triangles, so false has no effect on it: all 4 * 4 * 2 = 32 must still be
    // there.
    c.Calc(owning, Areas{}, false);
    EXPECT_EQ(owning.Count(), 32);
}

TEST_F(ClipMeshTin, OriginalPlaneAndModeRestore) {
    Mesh m(2, 10);
    TPolylineList areas(true);
    areas.Add_NoCopy(new TMakePolyline(Poly({{3, 3}, {17, 4}, {9, 16}})));
    TMakePolyline plane;
    // These three points define the plane z = 100 + x + 2 * y. The polygon corner (3, 3), for
    // example, must get the height 109 and not the height of the mesh surface there.
    plane.AddPoint(0, 0, 100);
    plane.AddPoint(1, 0, 101);
    plane.AddPoint(0, 1, 102);
    TCMClip2DPolyTin c(true);
    c.FIsClipOut = true;
    ASSERT_EQ(c.FMode, cm2dPack);
    c.Calc(m.list, areas, true, &plane);
    EXPECT_EQ(c.FMode, cm2dPack);
    int fromPlane = 0;
    for (TMakePolyline* p : c.FTinList.List())
        for (const TPointX& v : p->Points()) {
            // Corners of the mesh are recognised by their exact position and skipped, because only
            // the new vertices are to take the height of the given plane.
            bool vertex = false;
            for (auto& t : m.store)
                for (const TPointX& q : t->Points())
                    vertex = vertex || (q.dX == v.dX && q.dY == v.dY);
            if (vertex)
                continue;
            EXPECT_NEAR(v.dZ, 100 + v.dX + 2 * v.dY, 1e-6) << v.dX << "," << v.dY;
            ++fromPlane;
        }
    // Guards against a result without new vertices, for which the loop would check nothing.
    EXPECT_GT(fromPlane, 0);
}

// A Delaunay mesh of the surface over 11 x 11 points 3 apart, each row
// sheared a little.
static void ShearedMesh(TDwaDelaunay& d) {
    // After the shear the four corners of a cell no longer lie on one circle, so the choice of its
    // diagonal is not a tie.
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10; ++j)
            d.AddPoint(i * 3.0 + 0.01 * j, j * 3.0, Surface(i * 3.0 + 0.01 * j, j * 3.0));
    // A failed ASSERT leaves only this function, so the callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_GT(d.Mesh(nullptr), 0);
}

TEST_F(ClipMeshTin, DelaunayMeshCalcRunsTheBucketMode) {
    TDwaDelaunay d;
    ASSERT_NO_FATAL_FAILURE(ShearedMesh(d));
    TPolylineList faces(true);
    d.Tin().GetTinListA(faces);
    // Measured from the faces themselves, so the test needs no assumption about the outline that
    // the triangulation produces.
    const double meshArea = TotalArea(faces);
    TPolylineList areas(true);
    areas.Add_NoCopy(new TMakePolyline(Poly({{5.5, 4.5}, {22.2, 6.1}, {18.3, 21.7}})));
    TCMClip2DPolyTin c(true);
    // Set to another mode on purpose: the check after the call shows that clipping a Delaunay mesh
    // switches to cm2dPack and leaves it set.
    c.FMode = cm2dNormal;
    c.FIsDivTri = true;
    c.FChkInValid = true;
    c.Calc(d, areas);
    EXPECT_EQ(c.FMode, cm2dPack);
    EXPECT_NEAR(TotalArea(c.FTinList), meshArea - PlanArea(areas[0]), 1e-5);
    for (TMakePolyline* p : c.FTinList.List())
        EXPECT_EQ(p->Count(), 3);
}

// Listed faces of a mesh clip as the whole mesh's clip treats them: all of
// them listed give its result bit for bit, the kept ones marked and leading
// in the faces' order; a list without some far faces gives the same pieces.
TEST_F(ClipMeshTin, ListedFacesClipAsTheWholeMeshClipsThem) {
    TDwaDelaunay d;
    ASSERT_NO_FATAL_FAILURE(ShearedMesh(d));
    TPolylineList areas(true);
    areas.Add_NoCopy(new TMakePolyline(Poly({{5.5, 4.5}, {22.2, 6.1}, {18.3, 21.7}})));
    // Flattens the coordinates from the given polygon on into one row of doubles, nine for each
    // triangle.
    auto points = [](const TPolylineList& l, int from) {
        std::vector<double> v;
        for (int i = from; i < l.Count(); ++i)
            for (const TPointX& p : l[i].Points())
                v.insert(v.end(), {p.dX, p.dY, p.dZ});
        return v;
    };
    auto setup = [](TCMClip2DPolyTin& c) {
        c.FIsDivTri = true;
        c.FChkInValid = true;
    };
    TCMClip2DPolyTin whole(true), listed(true), fewer(true);
    setup(whole);
    setup(listed);
    setup(fewer);
    whole.Calc(d, areas);
    const std::vector<TFaceLoop*>& faces = d.Tin().Faces();
    std::vector<std::uint8_t> kept;
    // Calc fills kept with one mark for each listed face, in the order of the list.
    listed.Calc(d, faces, areas, kept);
    ASSERT_EQ(kept.size(), faces.size());
    EXPECT_EQ(points(listed.FTinList, 0), points(whole.FTinList, 0));
    TPolylineList keptFaces(true);
    std::vector<TFaceLoop*> near;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        if (kept[i]) {
            TPolylineList one(true);
            // Turns one face into a triangle in the same way as for a whole mesh, so the points
            // can be compared exactly.
            THalfEdgeTIN::GetTinListA({faces[i]}, one);
            keptFaces.Add_NoCopy(new TMakePolyline(one[0]));
        }
        // Every third kept face left out.
        if (!kept[i] || i % 3 != 0)
            near.push_back(faces[i]);
    }
    const int k = keptFaces.Count();
    ASSERT_GT(k, 0);
    // The result holds the k kept faces first and the cut pieces after them. Both parts must be
    // present for the comparisons below to mean anything.
    ASSERT_LT(k, whole.FTinList.Count());
    std::vector<double> lead = points(whole.FTinList, 0);
    // Cuts the row down to the part that the kept faces should fill.
    lead.resize(points(keptFaces, 0).size());
    EXPECT_EQ(lead, points(keptFaces, 0));
    std::vector<std::uint8_t> keptFewer;
    fewer.Calc(d, near, areas, keptFewer);
    // The number of cut pieces is the whole count less k. That many are taken from the end of the
    // shorter result, whose leading part has fewer kept faces.
    EXPECT_EQ(points(fewer.FTinList, fewer.FTinList.Count() - (whole.FTinList.Count() - k)),
              points(whole.FTinList, k));
}

TEST(ClipWorker, PointNearAVertexTakesTheVertex) {
    TMakePolyline tri = Poly({{0, 0}, {10, 0}, {0, 10}});
    tri.SetPoint(0, TPointX(0, 0, 5));
    tri.SetPoint(1, TPointX(10, 0, 7));
    tri.SetPoint(2, TPointX(0, 10, 9));
    TCMClip2DPolyTin c(true);
    // The first corner is 5e-7 away from the triangle's corner at the origin, so it takes that
    // corner's exact position and height. The others lie halfway along an edge: between 5 and 7
    // gives 6, and between 5 and 9 gives 7.
    TMakePolyline piece = Poly({{0.0000004, -0.0000003}, {5, 0}, {0, 5}});
    c.CalcPieceHeight(tri, piece);
    EXPECT_EQ(piece[0].dX, 0);
    EXPECT_EQ(piece[0].dY, 0);
    EXPECT_EQ(piece[0].dZ, 5);
    EXPECT_NEAR(piece[1].dZ, 6, 1e-12);
    EXPECT_NEAR(piece[2].dZ, 7, 1e-12);
}

TEST(ClipWorker, SnapMissesWithNothingNear) {
    TAOPointMapVertexs m;
    // The distances below fit this limit when squared: 1e-6 gives 1e-12, which is under it, and
    // 1e-5 gives 1e-10, which is over it.
    m.FEps = 5e-12;
    TPointX p(1, 1, 0);
    EXPECT_FALSE(m.SnapPoint(p));
    m.AddVertexs(Poly({{1.000001, 1}, {3, 3}}));
    // A hit overwrites the point with the stored vertex, while a miss leaves it as it was.
    EXPECT_TRUE(m.SnapPoint(p));
    EXPECT_EQ(p.dX, 1.000001);
    TPointX q(3.00001, 3, 0);
    EXPECT_FALSE(m.SnapPoint(q));
    EXPECT_EQ(q.dX, 3.00001);
}

TEST(ClipWorker, TriangulateKeepsTheAreaOfAPolygon) {
    // The corner (5, 4) makes a notch of area 30 in the square, so the area is 70. A triangle laid
    // across the notch would raise the total.
    const TMakePolyline l = Poly({{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}});
    TPolylineList tris(true);
    TriangulatePoly(l, tris, 9);
    EXPECT_NEAR(TotalArea(tris), PlanArea(l), 1e-9);
    // Points on one line may give no triangle or only flat ones. The list still holds the
    // triangles of the first call, so a total of 0 also shows that they were removed.
    TriangulatePoly(Poly({{0, 0}, {1, 1}, {2, 2}, {3, 3}}), tris, 9);
    EXPECT_NEAR(TotalArea(tris), 0, 1e-12);
}

TEST_F(ClipMeshTin, TrianglesTooLargeForTheBucketCellsAreStillClipped) {
    // With a cell size of 1 mm every triangle of 10 m would span 10^8 cells:
    // it is clipped on its own instead of being lost.
    Mesh m(2, 10);
    TPolylineList areas(true);
    areas.Add_NoCopy(new TMakePolyline(Poly({{3, 3}, {17, 4}, {9, 16}})));
    for (bool clipOut : {false, true}) {
        TCMClip2DPolyTin c(true);
        c.FBuketSize = 1e-3;
        c.FIsClipOut = clipOut;
        c.FIsDivTri = true;
        c.Calc(m.list, areas, true);
        const double poly = PlanArea(areas[0]);
        // The polygon measures 88, which leaves 312 of the 400 outside. A triangle lost for its
        // size would lower one of these sums.
        EXPECT_NEAR(TotalArea(c.FTinList), clipOut ? poly : 400 - poly, 1e-6);
    }
}

TEST_F(ClipMeshTin, ProgressCountsTheCrossingTriangles) {
    Mesh m(20, 5);
    for (TMClip2DType mode : {cm2dNormal, cm2dPack}) {
        TCMClip2DPolyTin c(true);
        c.FMode = mode;
        // Starting at -1 lets the checks fail if a callback is never called.
        int64_t max = -1, last = -1, calls = 0;
        c.FOnProgressMax = [&](int64_t v) { max = v; };
        c.FOnProgressPos = [&](int64_t v) { last = v, ++calls; };
        c.Calc(m.list, Areas{}, true);
        EXPECT_GT(max, 0);
        EXPECT_EQ(last, max);
        // As many calls as steps, with the last position at the maximum, in the direct mode and in
        // the bucket mode alike.
        EXPECT_EQ(calls, max);
    }
}

// One clipper run for call after call keeps its lists, index and worker: each
// call gives, bit for bit, what a fresh clipper gives, whatever the calls
// before it left behind (many pieces, outlines merged or handed in with
// holes, coordinates that are not numbers, no triangle near, nothing at all).
TEST_F(ClipMeshTin, OneClipperForManyCallsEqualsAFreshOneEachCall) {
    Mesh big(20, 5), small(2, 10), far(3, 4, 500, 500), none(0, 1);
    Mesh odd(4, 5);
    odd.Add({3, 3}, {4, 4}, {5, 5});
    odd.Add({std::nan(""), 1}, {2, 2}, {3, 1});
    const Areas areas;
    // An empty hole list is not the same as none: with noHoles the outlines are used as given,
    // while a null pointer makes the clipper merge them.
    TPolylineList outer(true), holes(true), noHoles(true), bad(true), noAreas(true);
    outer.Add_NoCopy(new TMakePolyline(Rect(5, 5, 95, 95)));
    holes.Add_NoCopy(new TMakePolyline(Rect(20, 20, 40, 40)));
    bad.Add_NoCopy(new TMakePolyline(Rect(2, 2, 12, 12)));
    bad.Add_NoCopy(new TMakePolyline(Poly({{std::nan(""), 1}, {7, 3}, {4, 8}})));
    TMakePolyline plane;
    plane.AddPoint(0, 0, 100);
    plane.AddPoint(1, 0, 101);
    plane.AddPoint(0, 1, 102);
    // Holds pointers to the test's own locals, and no call changes what they point to, so the
    // table can be run more than once.
    struct TCall {
        Mesh* M;
        const TPolylineList* Outer;
        const TPolylineList* Inter; // null: the clipper merges Outer
        Opts O;
        const TMakePolyline* Plane;
    };
    const std::vector<TCall> calls = {
        {&big, &areas, nullptr, {cm2dNormal, false, true, true}, nullptr},
        {&small, &outer, &holes, {cm2dNormal, false, false, true}, &plane},
        {&odd, &bad, nullptr, {cm2dNormal, true, true, true}, nullptr},
        {&small, &outer, &holes, {cm2dNormal, true, false, true}, &plane},
        {&big, &outer, &holes, {cm2dNormal, false, false, true}, &plane},
        {&far, &areas, &noHoles, {cm2dNormal, false, false, true}, &plane},
        {&odd, &bad, &noHoles, {cm2dNormal, false, false, true}, &plane},
        {&small, &areas, nullptr, {cm2dPack, true, true, true}, nullptr},
        {&none, &areas, &holes, {cm2dNormal, false, false, true}, &plane},
        {&big, &noAreas, nullptr, {cm2dNormal, true, true, false}, nullptr},
        {&small, &outer, &holes, {cm2dNormal, false, false, true}, &plane},
        {&big, &areas, &noHoles, {cm2dPara, true, true, true}, nullptr},
        {&small, &areas, nullptr, {cm2dNormal, false, true, true}, nullptr},
    };
    // The points bit for bit (not-a-number heights compare too).
    auto bits = [](const TPolylineList& l) {
        std::vector<std::vector<std::uint64_t>> out;
        for (const TMakePolyline* p : l.List()) {
            // Relies on a point being exactly three doubles with no padding, since the whole block
            // is copied at once. Comparing bits also tells 0 from -0.
            std::vector<std::uint64_t>& b = out.emplace_back(p->Points().size() * 3);
            if (!b.empty())
                std::memcpy(b.data(), p->Points().data(), b.size() * sizeof(std::uint64_t));
        }
        return out;
    };
    // Sets each switch anew, because the reused clipper still holds those of the call before.
    // Passing true leaves the mesh intact for the next run.
    auto run = [](TCMClip2DPolyTin& c, const TCall& k) {
        c.FMode = k.O.mode;
        c.FIsClipOut = k.O.clipOut;
        c.FIsDivTri = k.O.divTri;
        c.FChkInValid = k.O.chk;
        c.Calc(k.M->list, *k.Outer, k.Inter, true, k.Plane);
    };
    TCMClip2DPolyTin reused(true);
    // Twice through, so that every call also follows every other kind.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < calls.size(); ++i) {
            TCMClip2DPolyTin fresh(true);
            run(fresh, calls[i]);
            run(reused, calls[i]);
            // The reused clipper's result is not cleared by the test between calls, so equality
            // also requires Calc to replace the old pieces.
            ASSERT_EQ(bits(reused.FTinList), bits(fresh.FTinList)) << round << " " << i;
            EXPECT_EQ(reused.FMode, fresh.FMode) << i;
            EXPECT_EQ(reused.MergeOuter().Count(), fresh.MergeOuter().Count()) << i;
            EXPECT_EQ(reused.MergeInter().Count(), fresh.MergeInter().Count()) << i;
        }
    // The runs were not all empty.
    TCMClip2DPolyTin first(true);
    run(first, calls[0]);
    // The mesh has 800 triangles, so the first call must keep more than 400 pieces.
    EXPECT_GT(first.FTinList.Count(), big.list.Count() / 2);
}

// A clipper used again on the same polygon list (as a thread's clipper is
// for every face of a side) follows its polygons: moved in place, given
// another in a slot, one emptied, the cut is that of a fresh clipper.
TEST_F(ClipMeshTin, AClipperUsedAgainFollowsPolygonsChangedInTheSameList) {
    TPolylineList areas(true);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) // twenty: the polygons go into the grid
            areas.Add_NoCopy(new TMakePolyline(Rect(5 + 22 * i, 3 + 19 * j, 15 + 22 * i, 11 + 19 * j)));
    // The changes build on one another: each step starts from the polygons as the step before left
    // them. The first changes nothing, so the clipper meets an unmodified list first.
    const std::vector<std::function<void()>> changes = {
        [] {},
        [&] {
            for (TMakePolyline* p : areas.List())
                for (TPointX& q : p->Points())
                    q.dX += 4.25;
        },
        [&] { areas[3].Points() = Rect(40, 40, 60, 60).Points(); },
        [&] { areas[7].Points().clear(); },
        [&] {
            // The list and its count stay the same here, but slot 0 holds another polygon, so
            // comparing the list's address or size would not reveal the change.
            areas.Delete(0);
            areas.Insert(0, Rect(70, 70, 90, 90));
        },
        [&] { areas.Add_NoCopy(new TMakePolyline(Rect(1, 1, 4, 4))); },
    };
    TCMClip2DPolyTin reused(true);
    reused.FMode = cm2dNormal;
    reused.FIsClipOut = true;
    for (size_t k = 0; k < changes.size(); ++k) {
        SCOPED_TRACE(k);
        changes[k]();
        // Two equal meshes, so the reused clipper and the fresh one each work on triangles the
        // other has not touched.
        Mesh a(20, 5), b(20, 5);
        reused.Calc(a.list, areas, true);
        const auto fresh = Clip(b, areas, {cm2dNormal, true, false, false});
        EXPECT_EQ(Dump(reused.FTinList), Dump(*fresh));
        // Two empty results would also be equal, so the cut must have kept something in each step.
        EXPECT_GT(reused.FTinList.Count(), 0);
        reused.FTinList.Clear();
    }
}
