#include "engine/drawing/SurfaceClip.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {
using testing_util::Line;
struct ArrayGuard {
    TMakePolyLineDynArray arr;
    ~ArrayGuard() { FreePolylineArray(arr); }
};
// The face z = x + 2y over (0,0)-(10,10).
TMakePolyline Face() {
    return Line({{0, 0, 0}, {10, 0, 10}, {10, 10, 30}, {0, 10, 20}});
}
double SignedSum(const TPolylineList& l) {
    double s = 0;
    for (int i = 0; i < l.Count(); ++i)
        s += l[i].MensekiRaw();
    return s;
}
} // namespace

TEST(Triangulate, EarsKeepOrientation) {
    TPolylineList out;
    TMakePolyline sq = Line({{0, 0}, {0, 10}, {10, 10}, {10, 0}}); // clockwise: positive area
    ASSERT_TRUE(TriangulatePolygonEars(sq, out, false));
    ASSERT_EQ(out.Count(), 2);
    for (int i = 0; i < out.Count(); ++i) {
        EXPECT_EQ(out[i].Count(), 3);
        EXPECT_GT(out[i].MensekiRaw(), 0) << i;
    }
    EXPECT_NEAR(SignedSum(out), 100, 1e-9);
    EXPECT_EQ(sq.Count(), 4);

    TMakePolyline penta;
    for (int k = 0; k < 5; ++k)
        penta.AddPoint(std::cos(2 * M_PI * k / 5), std::sin(2 * M_PI * k / 5), 0);
    ASSERT_TRUE(TriangulatePolygonEars(penta, out, false));
    EXPECT_EQ(out.Count(), 3);
    for (int i = 0; i < out.Count(); ++i)
        EXPECT_LT(out[i].MensekiRaw(), 0); // counter-clockwise input
    EXPECT_NEAR(SignedSum(out), penta.MensekiRaw(), 1e-12);

    TMakePolyline closed = sq;
    closed.AddPoint(sq.First());
    ASSERT_TRUE(TriangulatePolygonEars(closed, out, false));
    EXPECT_EQ(out.Count(), 2);

    // A non-convex L shape: every triangle inside, areas adding up.
    TMakePolyline L = Line({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}});
    ASSERT_TRUE(TriangulatePolygonEars(L, out, true));
    EXPECT_EQ(out.Count(), 4);
    EXPECT_NEAR(SignedSum(out), 4, 1e-9);
    for (int i = 0; i < out.Count(); ++i)
        EXPECT_GT(out[i].MensekiRaw(), 0);

    const int before = out.Count();
    EXPECT_FALSE(TriangulatePolygonEars(Line({{0, 0}, {1, 1}}), out, false));
    EXPECT_EQ(out.Count(), before); // left as it was
}

TEST(SurfaceClip, CornerOverlapTakesPlaneHeights) {
    ArrayGuard g;
    TMakePolyline outline = Line({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    TMakePolyline face = Face();
    ASSERT_TRUE(ClipSurfacePolygon(outline, face, true, g.arr));
    double area = 0;
    for (auto* p : g.arr) {
        area += p->Menseki();
        for (const auto& q : p->Points())
            EXPECT_NEAR(q.dZ, q.dX + 2 * q.dY, 1e-9) << q.dX << "," << q.dY;
    }
    EXPECT_NEAR(area, 25, 1e-9);
    EXPECT_EQ(face.Count(), 4); // inputs are not touched
    EXPECT_EQ(outline.Count(), 4);

    ASSERT_TRUE(ClipSurfacePolygon(outline, face, false, g.arr));
    area = 0;
    for (auto* p : g.arr) {
        area += p->Menseki();
        for (const auto& q : p->Points())
            EXPECT_NEAR(q.dZ, q.dX + 2 * q.dY, 1e-9);
    }
    EXPECT_NEAR(area, 75, 1e-9);
}

TEST(SurfaceClip, Containment) {
    ArrayGuard g;
    const TMakePolyline face = Face();
    const TMakePolyline big = Line({{-1, -1}, {11, -1}, {11, 11}, {-1, 11}});
    ASSERT_TRUE(ClipSurfacePolygon(big, face, true, g.arr));
    ASSERT_EQ(g.arr.size(), 1u);
    EXPECT_EQ(g.arr[0]->Count(), 4);
    ASSERT_TRUE(ClipSurfacePolygon(big, face, false, g.arr));
    EXPECT_TRUE(g.arr.empty());

    const TMakePolyline hole = Line({{4, 4, 99}, {6, 4, 99}, {6, 6, 99}, {4, 6, 99}});
    ASSERT_TRUE(ClipSurfacePolygon(hole, face, true, g.arr));
    ASSERT_EQ(g.arr.size(), 1u);
    for (const auto& q : g.arr[0]->Points())
        EXPECT_NEAR(q.dZ, q.dX + 2 * q.dY, 1e-9);
    ASSERT_TRUE(ClipSurfacePolygon(hole, face, false, g.arr));
    double area = 0;
    for (auto* p : g.arr) {
        area += p->Menseki();
        for (const auto& q : p->Points())
            EXPECT_NEAR(q.dZ, q.dX + 2 * q.dY, 1e-9);
    }
    EXPECT_NEAR(area, 96, 1e-9);

    EXPECT_FALSE(ClipSurfacePolygon(Line({{0, 0}}), face, true, g.arr));
    EXPECT_TRUE(g.arr.empty());
}

TEST(SurfaceClip, LargeKeptRegionComesBackAsTriangles) {
    ArrayGuard g;
    // A diamond cutting off the four corners of the face: an octagon remains.
    TMakePolyline diamond = Line({{5, -3}, {13, 5}, {5, 13}, {-3, 5}});
    ASSERT_TRUE(ClipSurfacePolygon(diamond, Face(), true, g.arr));
    ASSERT_GT(g.arr.size(), 1u);
    double area = 0;
    for (auto* p : g.arr) {
        EXPECT_EQ(p->Count(), 3);
        area += p->Menseki();
    }
    EXPECT_NEAR(area, 100 - 4 * 2, 1e-9); // each corner triangle has legs 2
}
