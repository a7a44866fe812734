#include "engine/dov/ArcDivision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

struct ModeGuard {
    int32_t old = brelGetDivArcMode();
    ~ModeGuard() { brelSetDivArcMode(old); }
};

TCircle Circle(double r, double s1, double s2, int32_t mode = 0) {
    TCircle c;
    c.dX = 10;
    c.dY = -5;
    c.dZ = 2;
    c.dR = r;
    c.dS1 = s1;
    c.dS2 = s2;
    c.nMode = mode;
    return c;
}

TEST(ArcDivision, BaseCountsByRadius) {
    ModeGuard g;
    brelSetDivArcMode(1);
    const struct {
        double r;
        int32_t n;
    } cases[] = {{0.3, 4}, {0.5, 4}, {0.75, 8}, {1, 8}, {10, 12}, {100, 16}, {1000, 20}, {-10, 12}};
    for (const auto& c : cases) {
        EXPECT_EQ(ArcBaseCount(c.r, true), c.n) << c.r;
        EXPECT_EQ(ArcBaseCount(c.r, false), c.n) << c.r;
    }
    brelSetDivArcMode(0);
    EXPECT_EQ(ArcBaseCount(1, true), 80);
    EXPECT_EQ(ArcBaseCount(1000, true), 200);
    EXPECT_EQ(ArcBaseCount(0.75, true), 8); // only the third case is refined
    EXPECT_EQ(ArcBaseCount(1000, false), 20);
    EXPECT_EQ(ArcBaseCount(std::nan(""), true), 0);
}

TEST(ArcDivision, FullCircleByModeAndSizeMode) {
    ModeGuard g;
    const struct {
        int32_t divMode, sizeMode, points;
    } cases[] = {{0, 0, 960}, {1, 0, 96}, {0, 1, 960}, {0, 2, 96}, {7, 2, 96}};
    for (const auto& c : cases) {
        brelSetDivArcMode(c.divMode);
        TCircle circle = Circle(10, 0.25, 0.25 + 2 * kPi, c.sizeMode);
        ASSERT_TRUE(DivideCircleToPlotPoly(&circle));
        ASSERT_EQ(circle.PlotPoly.nN, c.points) << c.divMode << "/" << c.sizeMode;
        const TPointX& first = circle.PlotPoly.lpPoint[0];
        const TPointX& last = circle.PlotPoly.lpPoint[c.points - 1];
        EXPECT_NEAR(first.dX, 10 + 10 * std::cos(0.25), 1e-12);
        EXPECT_NEAR(first.dY, -5 + 10 * std::sin(0.25), 1e-12);
        EXPECT_DOUBLE_EQ(last.dX, 10 + 10 * std::cos(0.25 + 2 * kPi));
        EXPECT_DOUBLE_EQ(last.dZ, 2);
        // Every point on the circle.
        for (int32_t i = 0; i < c.points; ++i)
            EXPECT_NEAR(std::hypot(circle.PlotPoly.lpPoint[i].dX - 10, circle.PlotPoly.lpPoint[i].dY + 5), 10,
                        1e-9);
        FreePolyLine(circle.PlotPoly);
    }
}

TEST(ArcDivision, WrappedAndSmallArcs) {
    ModeGuard g;
    brelSetDivArcMode(1);
    // 350 to 10 degrees: 20 degrees over zero, one sector.
    TCircle wrap = Circle(10, 350 * kPi / 180, 10 * kPi / 180);
    ASSERT_TRUE(DivideCircleToPlotPoly(&wrap));
    EXPECT_EQ(wrap.PlotPoly.nN, 12);
    EXPECT_NEAR(wrap.PlotPoly.lpPoint[11].dX, 10 + 10 * std::cos(10 * kPi / 180), 1e-12);
    EXPECT_NEAR(wrap.PlotPoly.lpPoint[11].dY, -5 + 10 * std::sin(10 * kPi / 180), 1e-12);
    FreePolyLine(wrap.PlotPoly);
    // 90 degrees of radius 0.3: n 4, two sectors.
    TCircle small = Circle(0.3, 0, kPi / 2);
    ASSERT_TRUE(DivideCircleToPlotPoly(&small));
    EXPECT_EQ(small.PlotPoly.nN, 8);
    FreePolyLine(small.PlotPoly);
    EXPECT_FALSE(DivideCircleToPlotPoly(nullptr));
}

TEST(ArcDivision, EllipsePointsLieOnTheTurnedEllipse) {
    TEllipse e;
    e.dX = 3;
    e.dY = 4;
    e.dZ = 1;
    e.dR1 = 4;
    e.dR2 = 1;
    e.dRad = kPi / 6;
    e.dS1 = 0;
    e.dS2 = 2 * kPi;
    ASSERT_TRUE(DivideEllipseToPlotPoly(&e));
    ASSERT_EQ(e.PlotPoly.nN, 80); // n = Trunc(log10 4 x 4 + 8.5) = 10, 8 sectors
    const double c = std::cos(-e.dRad), s = std::sin(-e.dRad);
    for (int32_t i = 0; i < e.PlotPoly.nN; ++i) {
        const double dx = e.PlotPoly.lpPoint[i].dX - 3, dy = e.PlotPoly.lpPoint[i].dY - 4;
        const double u = dx * c - dy * s, v = dx * s + dy * c;
        EXPECT_NEAR(u * u / 16 + v * v, 1, 1e-9);
    }
    TPointX a, b;
    EllipseArcEndPoints(e, a, b);
    EXPECT_NEAR(a.dX, 3 + 4 * std::cos(e.dRad), 1e-12);
    EXPECT_NEAR(a.dY, 4 + 4 * std::sin(e.dRad), 1e-12);
    EXPECT_NEAR(b.dX, a.dX, 1e-12);
    FreePolyLine(e.PlotPoly);
}

TEST(ArcDivision, FailedEllipseLeavesNoCount) {
    TEllipse e;
    e.dR1 = std::nan("");
    e.dR2 = std::nan("");
    e.dS2 = kPi;
    e.PlotPoly.nN = 5; // stale values of an earlier list (not owned here)
    EXPECT_FALSE(DivideEllipseToPlotPoly(&e));
    EXPECT_EQ(e.PlotPoly.nN, 0);
    EXPECT_EQ(e.PlotPoly.lpPoint, nullptr);
}

TEST(ArcDivision, ByToleranceKeepsChordsClose) {
    TCircle c = Circle(10, 0, 2 * kPi);
    TPolyLine p;
    ASSERT_TRUE(DivideArcByTolerance(&c, 0.01, p));
    // Every chord's middle stays within the tolerance of the arc.
    for (int32_t i = 1; i < p.nN; ++i) {
        const double mx = (p.lpPoint[i].dX + p.lpPoint[i - 1].dX) / 2 - 10;
        const double my = (p.lpPoint[i].dY + p.lpPoint[i - 1].dY) / 2 + 5;
        EXPECT_LE(10 - std::hypot(mx, my), 0.01 + 1e-12);
    }
    EXPECT_GT(p.nN, 16);
    FreePolyLine(p);
    // A tolerance beyond the radius falls back to four points a quarter.
    ASSERT_TRUE(DivideArcByTolerance(&c, 20, p));
    EXPECT_EQ(p.nN, 16);
    FreePolyLine(p);
    EXPECT_FALSE(DivideArcByTolerance(nullptr, 1, p));
    EXPECT_EQ(p.nN, 0);
}

} // namespace
} // namespace kel
