#include "viewer/tinclip/TriangleCross.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kel;

namespace {

TMakePolyline Tri(std::vector<TPointX> pts, double ox = 0, double oy = 0) {
    TMakePolyline t;
    for (TPointX p : pts)
        t.AddPoint(p.dX + ox, p.dY + oy, p.dZ);
    return t;
}

// A horizontal right triangle with legs of 10 at height 0.
TMakePolyline Ground(double ox = 0, double oy = 0) {
    return Tri({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, ox, oy);
}

void ExpectPoint(const TPointX& p, double x, double y, double z, double tol = 1e-9) {
    EXPECT_NEAR(p.dX, x, tol);
    EXPECT_NEAR(p.dY, y, tol);
    EXPECT_NEAR(p.dZ, z, tol);
}

} // namespace

TEST(CrossTriangles, VerticalThroughHorizontalIsClippedToBoth) {
    // The wall x = 2 meets height 0 for y in [4, 14]; the ground triangle
    // spans y in [0, 8] at x = 2.
    const TMakePolyline wall = Tri({{2, -1, -3}, {2, 19, -3}, {2, 9, 3}});
    TPolylineList out;
    ASSERT_TRUE(CrossTriangles(Ground(), wall, out));
    ASSERT_EQ(out.Count(), 1);
    ASSERT_EQ(out[0].Count(), 2);
    // Ordered along the plane line, which runs towards +Y here.
    ExpectPoint(out[0][0], 2, 4, 0);
    ExpectPoint(out[0][1], 2, 8, 0);
}

TEST(CrossTriangles, FarFromTheOriginKeepsSurveyCoordinates) {
    const double ox = 1e6, oy = 2e6;
    const TMakePolyline wall = Tri({{2, -1, -3}, {2, 19, -3}, {2, 9, 3}}, ox, oy);
    TPolylineList out;
    ASSERT_TRUE(CrossTriangles(Ground(ox, oy), wall, out));
    ExpectPoint(out[0][0], ox + 2, oy + 4, 0, 1e-6);
    ExpectPoint(out[0][1], ox + 2, oy + 8, 0, 1e-6);
}

TEST(CrossTriangles, CrossingsAtEdgeEndsCount) {
    // The wall stands on the ground with one edge in it: its other two edges
    // meet the ground exactly at their ends.
    const TMakePolyline wall = Tri({{2, 1, 0}, {2, 6, 0}, {2, 3, 4}});
    TPolylineList out;
    ASSERT_TRUE(CrossTriangles(Ground(), wall, out));
    ExpectPoint(out[0][0], 2, 1, 0);
    ExpectPoint(out[0][1], 2, 6, 0);
}

TEST(CrossTriangles, NoSegmentCases) {
    struct Case {
        const char* name;
        TMakePolyline b;
    };
    TMakePolyline four = Tri({{2, -1, -3}, {2, 19, -3}, {2, 9, 3}});
    four.AddPoint(2, 0, 0);
    const Case cases[] = {
        {"missing", Tri({{20, -1, -3}, {20, 19, -3}, {20, 9, 3}})},
        {"vertex on the face", Tri({{2, 2, 0}, {2, 5, 5}, {5, 2, 5}})},
        {"shared vertex only", Tri({{0, 0, 0}, {-5, 0, 5}, {0, -5, 5}})},
        {"coplanar overlap", Tri({{1, 1, 0}, {20, 1, 0}, {1, 20, 0}})},
        {"parallel plane", Tri({{1, 1, 1}, {20, 1, 1}, {1, 20, 1}})},
        {"degenerate", Tri({{2, -1, -3}, {2, 4, 0}, {2, 9, 3}})},
        {"first equals third", Tri({{2, -1, -3}, {2, 19, -3}, {2, -1, -3}})},
        {"two points", Tri({{2, -1, -3}, {2, 19, 3}})},
        {"four points", std::move(four)},
        {"not a number", Tri({{2, std::nan(""), -3}, {2, 19, -3}, {2, 9, 3}})},
    };
    for (const Case& c : cases) {
        TPolylineList out;
        EXPECT_FALSE(CrossTriangles(Ground(), c.b, out)) << c.name;
        EXPECT_EQ(out.Count(), 0) << c.name;
    }
    TPolylineList out;
    EXPECT_FALSE(CrossTriangles(Tri({{0, 0, 0}, {1, 0, 0}}), Ground(), out));
}

TEST(CrossTriangles, ToleranceLetsNearMissesAtEdgeEndsThrough) {
    // The wall's lower vertex lies a hair above the ground: without a
    // tolerance its edges end before the ground plane.
    const double h = 1e-14;
    const TMakePolyline wall = Tri({{2, 3, h}, {2, 1, 4}, {2, 6, 4}});
    TPolylineList out;
    EXPECT_FALSE(CrossTriangles(Ground(), wall, out));
    // A touching point even with the tolerance: no segment.
    EXPECT_FALSE(CrossTriangles(Ground(), wall, out, 1e-13));
    // A wall across the ground whose crossings fall on edge ends.
    const TMakePolyline across = Tri({{2, 1, 0}, {2, 6, 0}, {2, 3, -4}});
    EXPECT_TRUE(CrossTriangles(Ground(), across, out, 1e-13));
    EXPECT_EQ(out.Count(), 1);
}

TEST(CrossTriangles, NearlyLevelGroundStillGivesItsCrossing) {
    // Ground z = e * x over the right triangle of legs 10, a face on the
    // plane z = y - 5: they meet on y = 5 + e * x, z = e * x, which leaves
    // the face through its edge x = y / 2 at x = 2.5 / (1 - e / 2) and the
    // ground through its edge x + y = 10 at x = 5 / (1 + e).
    const double slopes[] = {1e-18, 1e-16, 1e-15, 1e-13, 1e-12, 1e-9, 1e-3};
    const double offsets[] = {0.0, 1e6};
    for (double e : slopes) {
        for (double o : offsets) {
            const TMakePolyline ground = Tri({{0, 0, 0}, {10, 0, 10 * e}, {0, 10, 0}}, o, o);
            const TMakePolyline face = Tri({{0, 0, -5}, {10, 0, -5}, {5, 10, 5}}, o, o);
            TPolylineList out;
            ASSERT_TRUE(CrossTriangles(ground, face, out)) << e << " " << o;
            ASSERT_EQ(out[0].Count(), 2);
            TPointX a = out[0][0], b = out[0][1];
            if (a.dX > b.dX)
                std::swap(a, b);
            const double tol = o == 0 ? 1e-9 : 1e-6;
            const double xa = 2.5 / (1 - e / 2), xb = 5 / (1 + e);
            ExpectPoint(a, o + xa, o + 5 + e * xa, e * xa, tol);
            ExpectPoint(b, o + xb, o + 5 + e * xb, e * xb, tol);
        }
    }
}

TEST(CrossTriangles, GroundTiltedLikeTheFaceGivesTheLevelMeetingLine) {
    // In a frame (u, v) turned by phi in plan: ground z = g * v over the
    // right triangle of legs 10, a face on z = v - 5. They meet on the level
    // line v = 5 / (1 - g), z = g * v, from the face's edge u = v / 2 to the
    // ground's edge u + v = 10. The plane normals then differ only in their
    // tilt, so the Z component of the line's direction is rounding noise.
    const double tilts[] = {1e-6, 1e-3, 0.1};
    const double turns[] = {0.3, 1.1, 2.0};
    const double offsets[] = {0.0, 1e6};
    for (double g : tilts) {
        for (double phi : turns) {
            for (double o : offsets) {
                const double cs = std::cos(phi), sn = std::sin(phi);
                auto At = [&](double u, double v, double z) {
                    return TPointX(o + u * cs - v * sn, o + u * sn + v * cs, z);
                };
                const TMakePolyline ground = Tri({At(0, 0, 0), At(10, 0, 0), At(0, 10, 10 * g)});
                const TMakePolyline face = Tri({At(0, 0, -5), At(10, 0, -5), At(5, 10, 5)});
                TPolylineList out;
                ASSERT_TRUE(CrossTriangles(ground, face, out)) << g << " " << phi << " " << o;
                ASSERT_EQ(out[0].Count(), 2);
                const double v = 5 / (1 - g);
                const TPointX ea = At(v / 2, v, g * v), eb = At(10 - v, v, g * v);
                TPointX a = out[0][0], b = out[0][1];
                if ((a - ea).Distance() > (b - ea).Distance())
                    std::swap(a, b);
                const double tol = o == 0 ? 1e-9 : 1e-6;
                ExpectPoint(a, ea.dX, ea.dY, ea.dZ, tol);
                ExpectPoint(b, eb.dX, eb.dY, eb.dZ, tol);
            }
        }
    }
}
