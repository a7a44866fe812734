/*
 * Checks the basic geometry types with literal values: comparison within a tolerance, vector
 * arithmetic, rounding, rectangles, arc and ellipse angles, and the allocation of point arrays.
 * The tests share no state. Many cases sit just inside or outside a limit, or use degenerate input
 * such as a zero vector, so a changed tolerance or angle range shows up here first.
 */
#include "engine/drawing/BrelPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kel;
namespace {
constexpr double kPi = std::numbers::pi;
}

TEST(PointX, EqualityAtTheDrawingTolerance) {
    struct Case {
        TPointX a, b;
        bool equal;
    } cases[] = {
        {{0, 0, NAN}, {0, 1e-9, 5}, true},    // 2D: Z ignored, squared distance 1e-18
        {{0, 0, 0}, {0, 0, 1e-7}, false},     // squared distance 1e-14
        {{0, 0, 0}, {0, 0, 1e-9}, true},      // 1e-18
        {{1, 2, 3}, {1, 2 + 2e-8, 3}, false}, // 4e-16
        {{5, 5, 1}, {5, 5, NAN}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, +c.equal) << c.a.dX << "," << c.a.dY << "," << c.a.dZ;
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    // SamePoint2D ignores Z even when both values are numbers, whereas == drops it only for NaN.
    // SameDouble accepts a gap of 5e-9 and refuses 2e-8.
    EXPECT_TRUE(SamePoint2D({0, 0, 0}, {0, 0, 9}));
    EXPECT_TRUE(SameDouble(1, 1 + 5e-9));
    EXPECT_FALSE(SameDouble(1, 1 + 2e-8));
}

TEST(PointX, VectorOperations) {
    // A zero vector has no direction and comes back unchanged; (3,0,4) is divided by its length of
    // 5.
    EXPECT_EQ(TPointX(0, 0, 0).Normalize(), TPointX(0, 0, 0));
    const TPointX n = TPointX(3, 0, 4).Normalize();
    // The unary plus passes a value, so the macro doesn't bind a reference to the member itself.
    EXPECT_DOUBLE_EQ(+n.dX, 0.6);
    EXPECT_DOUBLE_EQ(+n.dZ, 0.8);
    EXPECT_DOUBLE_EQ(TPointX(2, 3, 6).Distance(), 7);
    EXPECT_DOUBLE_EQ(TPointX(3, 4, 12).Distance2D(), 5);
    EXPECT_NEAR(TPointX(0, 1, 0).Angle2D(), kPi / 2, 1e-12);
    EXPECT_NEAR(TPointX(-1, 0, 0).Angle2D(), kPi, 1e-12);
    // Angle2D counts from 0 up to a full turn, so straight down is 3pi/2. AngleTo2D is signed, and
    // a quarter turn to the right gives -pi/2.
    EXPECT_NEAR(TPointX(0, -1, 0).Angle2D(), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(TPointX(1, 0, 0).AngleTo2D({0, 1, 0}), kPi / 2, 1e-12);
    EXPECT_NEAR(TPointX(1, 0, 0).AngleTo2D({0, -1, 0}), -kPi / 2, 1e-12);
    EXPECT_EQ(TPointX(1, 0, 0).CrossProduct({0, 1, 0}), TPointX(0, 0, 1));
    EXPECT_DOUBLE_EQ(TPointX(1, 2, 3).DotProduct({4, 5, 6}), 32);
    // By component: -1 + 2 - 0 = 1, -2 + 2 - 0 = 0 and -3 + 2 - 1 = -2.
    const TPointX d = -TPointX(1, 2, 3) + TPointX(1, 1, 1) * 2 - TPointX(0, 0, 2) / 2;
    EXPECT_EQ(d, TPointX(1, 0, -2));
    TPointX s(1, 2, 3);
    s.SwapXY();
    EXPECT_EQ(s, TPointX(2, 1, 3));
    const double two[] = {7, 8};
    EXPECT_EQ(TPointX::FromArray(two, 2), TPointX(7, 8, 0));
}

TEST(PointX, RoundingToDigits) {
    // The 2D form rounds X and Y to three decimals and sets Z to zero, while the 3D form rounds Z
    // as well, 7.0006 to 7.001.
    const TPointX r = TPointX(0.0004, 1.23456, 7).RoundKeta2D(3);
    EXPECT_EQ(+r.dX, 0.0);
    EXPECT_DOUBLE_EQ(+r.dY, 1.235);
    EXPECT_EQ(+r.dZ, 0.0);
    const TPointX r3 = TPointX(-2.6e-3, 0.001, 7.0006).ROundKeta3D(3);
    EXPECT_DOUBLE_EQ(+r3.dX, -0.003);
    EXPECT_EQ(+r3.dY, 0.0); // not above 10^-3
    EXPECT_DOUBLE_EQ(+r3.dZ, 7.001);
}

TEST(PointD, ToleranceAndConversions) {
    EXPECT_EQ(TPointD(0, 0), TPointD(4e-9, -4e-9));
    EXPECT_NE(TPointD(0, 0), TPointD(6e-9, 0));
    EXPECT_NEAR(TPointD(-1, 0).Angle(), kPi, 1e-15);
    // Unlike TPointX::Angle2D, the angle here goes negative below the X axis.
    EXPECT_NEAR(TPointD(0, -1).Angle(), -kPi / 2, 1e-15);
    EXPECT_EQ(TPointD(TPointX(1, 2, 3)).ToPointX(), TPointX(1, 2, 0));
    EXPECT_EQ(TPointD(0, 0).Normalize(), TPointD(0, 0));
    EXPECT_DOUBLE_EQ(TPointD(3, 4).Distance(), 5);
}

TEST(RectX, ClosedEdges) {
    const TRectX a{0, 0, 1, 1, 0};
    EXPECT_TRUE(a.IntersectRect({1, 0, 2, 1, 0})); // shares an edge
    EXPECT_TRUE(a.IntersectRect({1, 1, 2, 2, 0})); // shares a corner
    // The edges count as inside but there is no tolerance, so a gap of 1e-12 already separates the
    // rectangles.
    EXPECT_FALSE(a.IntersectRect({1 + 1e-12, 0, 2, 1, 0}));
    EXPECT_TRUE(a.PtInRect({1, 0.5, 0}));
    EXPECT_FALSE(a.PtInRect({1.01, 0.5, 0}));
    TRectX b = a;
    b.Offset(TPointD(2, -1));
    EXPECT_EQ(+b.dX1, 2);
    EXPECT_EQ(+b.dY2, 0);
    const TDRect r = {TPointD(0, 0), TPointD(2, 2)};
    EXPECT_TRUE(PtInDRect(r, 2, 0));
    EXPECT_FALSE(PtInDRect(r, 2, -0.1));
}

TEST(Circle, ArcAngles) {
    TCircle c;
    c.dR = 2;
    c.dS1 = 3 * kPi / 2;
    c.dS2 = kPi / 2;
    double s, e;
    // The end lies numerically before the start, so a full turn is added: pi/2 becomes 5pi/2. The
    // arc then spans pi, and with radius 2 its length is 2pi.
    c.AngleRange(false, s, e);
    EXPECT_DOUBLE_EQ(s, 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(e, 5 * kPi / 2);
    EXPECT_DOUBLE_EQ(c.ArcLen(), 2 * kPi);
    // Each angle a becomes pi - a and the ends change places: pi - pi/2 = pi/2 is the start, and
    // pi - 3pi/2 = -pi/2, raised by a turn, is the end.
    c.AngleRange(true, s, e); // mirrored: pi/2 .. 3pi/2
    EXPECT_DOUBLE_EQ(s, kPi / 2);
    EXPECT_DOUBLE_EQ(e, 3 * kPi / 2);

    c.dS1 = 0;
    // Exactly one full turn counts as a closed circle; falling short by 1e-7 is enough to make it
    // an arc.
    c.dS2 = 2 * kPi;
    EXPECT_FALSE(c.IsArc());
    c.dS2 = 2 * kPi - 1e-7;
    EXPECT_TRUE(c.IsArc());
}

TEST(Ellipse, AngleConversions) {
    EXPECT_NEAR(TEllipse::EllipseToCircleAngle(2, 1, kPi / 4), std::atan2(0.5, 1.0), 1e-12);
    EXPECT_NEAR(TEllipse::EllipseToCircleAngle(2, 1, kPi / 4), 0.4636, 1e-4);
    // Into [0, 2pi) and back again.
    const double a = TEllipse::EllipseToCircleAngle(2, 1, -kPi / 3);
    EXPECT_GE(a, 0);
    EXPECT_LT(a, 2 * kPi);
    EXPECT_NEAR(TEllipse::CircleToEllipseAngle(2, 1, a), 2 * kPi - kPi / 3, 1e-12);
    // An axis of zero, or one as small as 5e-9, gives angle 0 in both directions.
    EXPECT_EQ(TEllipse::EllipseToCircleAngle(0, 1, 1), 0);
    EXPECT_EQ(TEllipse::CircleToEllipseAngle(1, 5e-9, 1), 0);
}

TEST(PolyLineStorage, AllocCopyFree) {
    TPolyLine a;
    AllocPolyLine(a, 3);
    for (int i = 0; i < 3; ++i)
        a.lpPoint[i] = TPointX(i, -i, 0);
    TPolyLine b;
    // The copy gets its own points, so both records must be freed. Freeing also resets count and
    // pointer.
    CopyPolyLine(b, a);
    ASSERT_EQ(+b.nN, 3);
    EXPECT_NE(+b.lpPoint, +a.lpPoint);
    EXPECT_EQ(b.lpPoint[2], TPointX(2, -2, 0));
    FreePolyLine(a);
    FreePolyLine(b);
    EXPECT_EQ(+b.nN, 0);
    EXPECT_EQ(+b.lpPoint, nullptr);
}
