#include "engine/drawing/BSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kel;

namespace {

std::vector<TPointX> Eval(int32_t order, double step, const std::vector<TPointX>& ctrl) {
    TPolyLine out;
    EvaluateBSpline(order, step, static_cast<int32_t>(ctrl.size()), ctrl.data(), out);
    std::vector<TPointX> pts(out.lpPoint, out.lpPoint + out.nN);
    FreePolyLine(out);
    return pts;
}

void ExpectPoints(const std::vector<TPointX>& got, const std::vector<TPointX>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].dX, want[i].dX, 1e-12) << i;
        EXPECT_NEAR(got[i].dY, want[i].dY, 1e-12) << i;
        EXPECT_EQ(got[i].dZ, 0.0) << i;
    }
}

} // namespace

TEST(BSpline, TwoControlPointsAreTheCurve) {
    const std::vector<TPointX> two = {{1, 2, 5}, {3, 4, 6}};
    for (int32_t order : {0, 3, 50})
        ExpectPoints(Eval(order, 0.1, two), {{1, 2, 0}, {3, 4, 0}});
}

TEST(BSpline, OrderTwoRunsThroughEveryControlPoint) {
    // The linear spline starts at the first control point (the first point
    // is not dropped) and meets each control point at a whole parameter.
    const std::vector<TPointX> ctrl = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    ExpectPoints(Eval(2, 0.5, ctrl), {{0, 0, 0}, {0.5, 0, 0}, {1, 0, 0}, {1, 0.5, 0}, {1, 1, 0}});
}

TEST(BSpline, QuadraticOnALineStartsAtTheFirstPointAndEndsAtTheCurveEnd) {
    // Control points 0..3 on the X axis: the reflected points are -1 and 4,
    // the curve starts clamped at 0 and its last point, at the parameter
    // end 3, is the mean of the last two working points, 3.5.
    const std::vector<TPointX> ctrl = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    const auto pts = Eval(3, 0.25, ctrl);
    ASSERT_EQ(pts.size(), 13u);
    EXPECT_NEAR(pts.front().dX, 0.0, 1e-12);
    EXPECT_NEAR(pts.back().dX, 3.5, 1e-12);
    for (size_t i = 1; i < pts.size(); ++i) {
        EXPECT_GT(pts[i].dX, pts[i - 1].dX);
        EXPECT_NEAR(pts[i].dY, 0.0, 1e-12);
    }
    // A step beyond the whole range: the start and the end point.
    ExpectPoints(Eval(3, 100, ctrl), {{0, 0, 0}, {3.5, 0, 0}});
}

TEST(BSpline, BadStepsGiveTheControlPoints) {
    const std::vector<TPointX> ctrl = {{0, 0, 1}, {1, 2, 1}, {3, 1, 1}};
    for (double step : {0.0, -1.0, double(NAN), double(INFINITY), 1e-300})
        ExpectPoints(Eval(3, step, ctrl), {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}});
}

TEST(BSpline, OrdersOutsideTheBasisTableAreRefused) {
    const std::vector<TPointX> ctrl = {{0, 0, 0}, {1, 2, 0}, {3, 1, 0}, {4, 4, 0}};
    for (int32_t order : {0, -3, kMaxBSplineOrder + 1}) {
        TPolyLine out;
        EXPECT_THROW(EvaluateBSpline(order, 0.5, 4, ctrl.data(), out), ERangeError) << order;
    }
    // The largest order the table holds evaluates (with too few points for it
    // the control points come back).
    EXPECT_EQ(Eval(kMaxBSplineOrder, 0.5, ctrl).size(), 4u);
}
