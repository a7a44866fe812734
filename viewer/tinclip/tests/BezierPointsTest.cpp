#include "viewer/tinclip/BezierPoints.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

using namespace kel;

namespace {

constexpr double kPi = std::numbers::pi;

TMakePolyline Line(std::vector<TPointX> pts) {
    TMakePolyline p;
    p.Points() = pts;
    return p;
}

std::vector<double> Stations(const TAOExPoints& pts) {
    std::vector<double> s;
    for (int i = 0; i < pts.Count(); ++i)
        s.push_back(pts[i]->dSta);
    return s;
}

} // namespace

TEST(Bezier, CornerCurveOverTheCrossingOfTheEndDirections) {
    TMakePolyline c;
    ASSERT_TRUE(aoBezierCurve(c, 0, 0, 10, 0, 10, 10));
    ASSERT_EQ(c.Count(), 51);
    EXPECT_NEAR(c[25].dX, 7.5, 1e-12);
    EXPECT_NEAR(c[25].dY, 2.5, 1e-12);
    EXPECT_EQ(c[50].dX, 10);
    EXPECT_EQ(c[50].dY, 10);
    // Tangents: +X at the start, +Y at the end, 45 degrees halfway.
    EXPECT_NEAR(aoBezierAngle(0, 0, 0, 10, 0, 10, 10), 0, 1e-12);
    EXPECT_NEAR(aoBezierAngle(1, 0, 0, 10, 0, 10, 10), kPi / 2, 1e-12);
    EXPECT_NEAR(aoBezierAngle(0.5, 0, 0, 10, 0, 10, 10), kPi / 4, 1e-12);

    TAOExPoints pts;
    ASSERT_TRUE(aoBezierPolyLine({0, 0, 1}, {10, 10, 3}, 0, kPi / 2, 1.0, pts));
    for (int i = 0; i < pts.Count(); ++i) {
        // Every point lies on the curve x = 10 t (2 - t), y = 10 t^2 within
        // the sag of its 51-point chords.
        double best = 1e9;
        for (int k = 0; k <= 10000; ++k) {
            const double t = k / 10000.0;
            best = std::min(best, std::hypot(pts[i]->dx - 10 * t * (2 - t), pts[i]->dy - 10 * t * t));
        }
        EXPECT_LT(best, 2e-3);
        EXPECT_TRUE(pts[i]->IsMid);
        EXPECT_GT(pts[i]->MidFact, 0);
        EXPECT_LT(pts[i]->MidFact, 1);
    }
    // Parallel end directions: no corner.
    EXPECT_FALSE(aoBezierPolyLine({0, 0, 0}, {10, 10, 0}, 0, 0, 1.0, pts));
    EXPECT_EQ(pts.Count(), 0);
}

TEST(Bezier, DivisionCentresThePointsOnThePolyline) {
    struct Case {
        double len, pitch;
        std::vector<double> at;
    };
    const Case cases[] = {
        {10, 3, {2, 5, 8}},  // remainder 1 below half the pitch
        {10, 4, {1, 5, 9}},  // remainder 2 not below half the pitch
        {2.5, 4, {1.25}},    // shorter than the pitch: one point in the middle
        {12, 4, {2, 6, 10}}, // no remainder
    };
    for (const Case& c : cases) {
        // A bent polyline of the given plan length with height along it.
        const TMakePolyline p = Line({{0, 0, 0}, {c.len / 2, 0, 1}, {c.len / 2, c.len / 2, 2}});
        TAOExPoints pts;
        ASSERT_TRUE(aoDivPolyPitch(p, c.pitch, pts, [](double m) { return 10 * m; })) << c.len;
        const std::vector<double> s = Stations(pts);
        ASSERT_EQ(s.size(), c.at.size()) << c.len << " " << c.pitch;
        for (size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i], c.at[i], 1e-12);
            EXPECT_NEAR(pts[static_cast<int>(i)]->MidFact, c.at[i] / c.len, 1e-12);
            EXPECT_NEAR(pts[static_cast<int>(i)]->dSS, 10 * c.at[i] / c.len, 1e-12);
            EXPECT_NEAR(pts[static_cast<int>(i)]->dz, 2 * c.at[i] / c.len, 1e-12);
        }
    }
}

TEST(Bezier, HeightsRiseWithPlanLengthNotWithTheParameter) {
    TMakePolyline c;
    aoBezierCurve(c, 0, 0, 10, 0, 10, 10);
    aoSetLenHeight(c, 2, 12);
    double s = 0, L = 0;
    for (int i = 1; i < c.Count(); ++i)
        L += std::hypot(c[i].dX - c[i - 1].dX, c[i].dY - c[i - 1].dY);
    for (int i = 0; i < c.Count(); ++i) {
        if (i > 0)
            s += std::hypot(c[i].dX - c[i - 1].dX, c[i].dY - c[i - 1].dY);
        EXPECT_NEAR(c[i].dZ, 2 + 10 * s / L, 1e-9);
    }
}

TEST(Bezier, PointsAtLengthsAndMidLines) {
    const TMakePolyline p = Line({{0, 0, 0}, {4, 0, 4}, {4, 6, 10}});
    TMakePolyline r;
    aoGetLenPoints(p, {1, 4, 7, 10, 11}, r); // 10 is the whole length: no point
    ASSERT_EQ(r.Count(), 3);
    EXPECT_NEAR(r[0].dX, 1, 1e-12);
    EXPECT_NEAR(r[1].dX, 4, 1e-12);
    EXPECT_NEAR(r[1].dY, 0, 1e-12);
    EXPECT_NEAR(r[2].dY, 3, 1e-12);
    EXPECT_NEAR(r[2].dZ, 7, 1e-12);

    // Mid lines across two polylines at the division fractions 0.25, 0.75.
    TAOExPoints pts;
    aoDivPolyPitch(Line({{0, 0, 0}, {8, 0, 0}}), 4, pts, nullptr);
    ASSERT_EQ(pts.Count(), 2);
    TPolylineList polys(true), mids(true);
    polys.Items(polys.Add()).Points() = {{0, 0, 0}, {0, 20, 0}};
    polys.Items(polys.Add()).Points() = {{5, 0, 1}, {5, 40, 1}};
    polys.Items(polys.Add()).Points() = {{9, 9, 9}}; // no length: its point
    aoMakeMidLines(pts, polys, mids);
    ASSERT_EQ(mids.Count(), 2);
    ASSERT_EQ(mids[0].Count(), 3);
    EXPECT_NEAR(mids[0][0].dY, 5, 1e-12);
    EXPECT_NEAR(mids[0][1].dY, 10, 1e-12);
    EXPECT_NEAR(mids[1][0].dY, 15, 1e-12);
    EXPECT_NEAR(mids[1][1].dY, 30, 1e-12);
    EXPECT_EQ(mids[1][2].dX, 9);
}

TEST(Bezier, PairsOfEdgePoints) {
    // Two edge lines of two and three points: three curves, the last from
    // the last point of the first line.
    const TMakePolyline a = Line({{0, 0, 0}, {0, 1, 0}});
    const TMakePolyline b = Line({{10, 10, 0}, {10, 11, 0}, {10, 12, 0}});
    TAOExPoints pts;
    TPolylineList curves(true);
    ASSERT_TRUE(aoBezierPolyLine2(a, b, 0, kPi / 2, 2, pts, curves));
    ASSERT_EQ(curves.Count(), 3);
    EXPECT_EQ(curves[2].Count(), 51);
    EXPECT_EQ(curves[2][0].dY, 1);
    EXPECT_EQ(curves[2][50].dY, 12);
    // Parallel directions: each pair keeps its start point alone.
    ASSERT_FALSE(aoBezierPolyLine2(a, b, 0, 0, 2, pts, curves));
    EXPECT_EQ(curves[1].Count(), 1);
}

TEST(Bezier, InterpolatedPoints) {
    const TPointX P{0, 0, 0}, Q{10, 20, 30};
    const TPointX m = aoInterPoint(0, 10, 5, P, Q);
    EXPECT_NEAR(m.dY, 10, 1e-12);
    const TPointX beyond = aoInterPoint(0, 10, 15, P, Q);
    EXPECT_NEAR(beyond.dZ, 45, 1e-12);
    EXPECT_EQ(aoInterPointLimit(0, 10, -1, P, Q).dX, 0);
    EXPECT_EQ(aoInterPointLimit(0, 10, 11, P, Q).dZ, 30);
    EXPECT_NEAR(aoInterPointLimit(0, 10, 2, P, Q).dX, 2, 1e-12);
}

TEST(Bezier, PitchMustBePositive) {
    TAOExPoints pts;
    const double bad[] = {0, -1, std::nan("")};
    for (double p : bad) {
        EXPECT_THROW(aoDivPolyPitch(Line({{0, 0, 0}, {8, 0, 0}}), p, pts, nullptr), ERangeError);
        EXPECT_THROW(aoBezierPolyLine({0, 0, 0}, {10, 10, 0}, 0, kPi / 2, p, pts), ERangeError);
    }
}
