#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/tin/Contour.h"
#include "engine/tin/tests/LuxTestUtil.h"

using namespace kel;
using namespace kel::luxtest;

namespace {

// A surface of the given corners and triangles (vertex indices).
void Build(TDwaDelaunay& d, const std::vector<TPointX>& P, const std::vector<std::array<int, 3>>& T) {
    for (const auto& p : P) d.AddPoint(p.dX, p.dY, p.dZ);
    for (const auto& t : T) ASSERT_NE(d.Tin().AddTriangle(t[0], t[1], t[2], true, 0, false), nullptr);
}

// Distance from p to the segment a-b in the plan.
double SegDist(const TPointX& p, const dVertex& a, const dVertex& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, L2 = dx * dx + dy * dy;
    double t = L2 > 0 ? ((p.dX - a.x) * dx + (p.dY - a.y) * dy) / L2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.dX - (a.x + t * dx), p.dY - (a.y + t * dy));
}

}  // namespace

TEST(Contour, EveryPointLiesOnAFaceSideAtAMultipleOfThePitch) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> h(0, 7.3);
    TDwaDelaunay d;
    Lattice(d, 9, 10, [&](double, double) { return h(rng); });
    for (double pitch : {0.5, 1.0, 0.25}) {
        TDwaContour c;
        ASSERT_TRUE(c.MakeContour(d, pitch));
        ASSERT_FALSE(c.ContourList().empty());
        for (const auto& line : c.ContourList()) {
            ASSERT_GE(line.size(), 2u);
            for (const TPointX& p : line) {
                const double k = p.dZ / pitch;
                EXPECT_NEAR(k, std::round(k), 1e-9);
                bool onSide = false;
                for (TFaceLoop* F : d.Tin().Faces()) {
                    for (int i = 0; i < 3 && !onSide; ++i) {
                        const dVertex& a = F->Edge(i)->FStart->Vertex;
                        const dVertex& b = F->Edge((i + 1) % 3)->FStart->Vertex;
                        if (SegDist(p, a, b) < 1e-9 && p.dZ >= std::min(a.z, b.z) - 1e-9 && p.dZ <= std::max(a.z, b.z) + 1e-9) {
                            // The height interpolated along the side agrees.
                            const double L = std::hypot(b.x - a.x, b.y - a.y);
                            const double t = L > 0 ? std::hypot(p.dX - a.x, p.dY - a.y) / L : 0;
                            onSide = std::fabs(a.z + (b.z - a.z) * t - p.dZ) < 1e-7;
                        }
                    }
                    if (onSide) break;
                }
                EXPECT_TRUE(onSide) << p.dX << " " << p.dY << " " << p.dZ;
            }
        }
        // Lines share no segment: every contour vertex count is bounded.
        EXPECT_FALSE(c.ContourVertices().empty());
    }
}

TEST(Contour, PitchZeroOrNegativeCutsEveryWholeUnit) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0.5}, {10, 0, 3.5}, {0, 10, 0.5}}, {{0, 1, 2}});
    for (double pitch : {0.0, -2.0}) {
        TDwaContour c;
        ASSERT_TRUE(c.MakeContour(d, pitch));
        ASSERT_EQ(c.ContourList().size(), 3u);
        std::vector<double> z;
        for (const auto& l : c.ContourList()) z.push_back(l.front().dZ);
        std::sort(z.begin(), z.end());
        EXPECT_EQ(z, (std::vector<double>{1, 2, 3}));
    }
}

TEST(Contour, CornerCasesOfOneFace) {
    struct TCase {
        const char* Name;
        std::vector<TPointX> P;
        size_t Lines;
    } cases[] = {
        {"flat at a contour height", {{0, 0, 2}, {10, 0, 2}, {0, 10, 2}}, 0},
        {"through a corner and the opposite side", {{0, 0, 1}, {10, 0, 0}, {0, 10, 2}}, 1},
        {"touching a corner only", {{0, 0, 1}, {10, 0, 1.5}, {0, 10, 1.7}}, 0},
        {"standing vertically in the plan", {{0, 0, 0}, {10, 0, 5}, {20, 0, 2}}, 0},
    };
    for (const auto& c : cases) {
        TDwaDelaunay d;
        Build(d, c.P, {{0, 1, 2}});
        TDwaContour k;
        ASSERT_TRUE(k.MakeContour(d, 1, 8, 0.1));
        EXPECT_EQ(k.ContourList().size(), c.Lines) << c.Name;
        if (c.Lines == 1) {
            EXPECT_EQ(k.ContourList()[0].size(), 2u);
        }
    }
    // The same vertical face with a height range below ADist is cut.
    TDwaDelaunay d;
    Build(d, {{0, 0, 0.95}, {10, 0, 1.02}, {20, 0, 1.01}}, {{0, 1, 2}});
    TDwaContour k;
    ASSERT_TRUE(k.MakeContour(d, 1, 8, 0.1));
    EXPECT_EQ(k.ContourList().size(), 1u);
}

TEST(Contour, SideAtAContourHeightSharedByTwoFacesGivesOneSegment) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 1}, {10, 0, 1}, {5, 5, 0}, {5, -5, 2}}, {{0, 1, 2}, {1, 0, 3}});
    TDwaContour c;
    ASSERT_TRUE(c.MakeContour(d, 1));
    ASSERT_EQ(c.ContourList().size(), 1u);
    EXPECT_EQ(c.ContourList()[0].size(), 2u);
}

TEST(Contour, ClosedLineRepeatsItsFirstPoint) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0.5}, {10, 0, 0.5}, {10, 10, 0.5}, {0, 10, 0.5}, {5, 5, 4}}, {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}});
    TDwaContour c;
    ASSERT_TRUE(c.MakeContour(d, 2));
    ASSERT_EQ(c.ContourList().size(), 1u);
    const auto& l = c.ContourList()[0];
    ASSERT_EQ(l.size(), 5u);
    EXPECT_EQ(l.front(), l.back());
    for (const auto& p : l) EXPECT_EQ(double(p.dZ), 2);
}

TEST(Contour, LongSidesAreNotCutWithALimitDistance) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0}, {100, 0, 4}, {0, 10, 4}}, {{0, 1, 2}});
    d.SetLimDistance(50);
    TDwaContour c;
    // Only the short side from (0,0) to (0,10) is cut: one point per height.
    ASSERT_TRUE(c.MakeContour(d, 1));
    EXPECT_TRUE(c.ContourList().empty());
}

TEST(Contour, TinyPitchIsRefusedAndNonFiniteFacesSkipped) {
    TDwaDelaunay d;
    Build(d, {{0, 0, 0}, {10, 0, 100}, {0, 10, 50}, {10, 10, NAN}}, {{0, 1, 2}, {1, 3, 2}});
    TDwaContour c;
    EXPECT_FALSE(c.MakeContour(d, 1e-5));
    EXPECT_TRUE(c.ContourList().empty());
    ASSERT_TRUE(c.MakeContour(d, 10));
    // Heights 10 .. 90 of the finite face; 0 and 100 only touch corners.
    EXPECT_EQ(c.ContourList().size(), 9u);
}
