// Grid fitting: the intersection of two grid lines (only line 1's extent
// counts without virtual intersections), the adjustment of each method with
// its refusals, the confirmation text, the stored pick mode, and the
// transform through the window that puts both grid points on their site
// coordinates.
#include "engine/subeditors/GridFitting.h"
#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/editwin/DwaUndo.h"
#include "engine/editwin/EditWindow.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {

TEST(GridFitting, IntersectionOfTwoGridLines) {
    struct Case {
        TPointD s1, e1, s2, e2;
        bool virtualOk, found;
        TPointD p;
    } cases[] = {
        {{0, 0}, {10, 0}, {5, -5}, {5, 5}, false, true, {5, 0}},    // crossing
        {{0, 0}, {10, 0}, {15, -5}, {15, 5}, false, false, {0, 0}}, // beyond line 1's end
        {{0, 0}, {10, 0}, {15, -5}, {15, 5}, true, true, {15, 0}},  // accepted as virtual
        {{0, 0}, {10, 0}, {5, 2}, {5, 8}, false, true, {5, 0}},     // beyond line 2: accepted
        {{0, 0}, {10, 0}, {0, 3}, {10, 3}, true, false, {0, 0}},    // parallel
    };
    for (const Case& c : cases) {
        TPointD p{-1, -1};
        EXPECT_EQ(InterLineCalc(c.s1, c.e1, c.s2, c.e2, c.virtualOk, p), c.found);
        EXPECT_NEAR(p.dX, c.p.dX, 1e-9);
        EXPECT_NEAR(p.dY, c.p.dY, 1e-9);
    }
}

TEST(GridFitting, MethodsAndTheirRefusals) {
    TGridAdjust a;
    // Two coordinates: scale 2, a quarter turn.
    EXPECT_EQ(GridAdjustment(kGridTwoPoints, imPoint, {0, 0}, {10, 0}, {100, 200}, {100, 220}, 0, 0, a), "");
    EXPECT_NEAR(a.s, 2, 1e-12);
    EXPECT_NEAR(std::fabs(a.r), M_PI / 2, 1e-12);
    EXPECT_EQ(a.mx, 100);
    EXPECT_EQ(a.my, 200);
    EXPECT_EQ(GridAdjustment(kGridTwoPoints, imLine, {1, 1}, {1, 1}, {0, 0}, {5, 5}, 0, 0, a),
              "２つの交点座標が同一です");
    EXPECT_EQ(GridAdjustment(kGridTwoPoints, imPoint, {1, 1}, {1, 1}, {0, 0}, {5, 5}, 0, 0, a),
              "２つの指定座標が同一です");
    EXPECT_EQ(GridAdjustment(kGridTwoPoints, imPoint, {0, 0}, {1, 1}, {5, 5}, {5, 5}, 0, 0, a),
              "現地座標が同一です");
    // The distance: no turn, the scale from the typed length.
    EXPECT_EQ(GridAdjustment(kGridDistance, imPoint, {0, 0}, {0, 4}, {1, 1}, {}, 10, 0, a), "");
    EXPECT_NEAR(a.s, 2.5, 1e-12);
    EXPECT_EQ(a.r, 0);
    // A coordinate and a scale: the typed factor.
    EXPECT_EQ(GridAdjustment(kGridScale, imPoint, {3, 4}, {}, {13, 14}, {}, 0, 0.5, a), "");
    EXPECT_EQ(a.s, 0.5);
    EXPECT_EQ(a.mx, 10);
    EXPECT_THROW(GridAdjustment(3, imPoint, {}, {}, {}, {}, 0, 0, a), EKelError);
}

TEST(GridFitting, ConfirmationTextAndStoredPickMode) {
    TGridAdjust a;
    a.mx = 1.5, a.my = -2, a.r = M_PI / 4, a.s = 1;
    EXPECT_EQ(GridConfirmText(a, false),
              "調整移動量 = 1.500000, -2.000000\r\n調整回転角 = 45.000000\r\n調整倍率   = 1.000000");
    EXPECT_EQ(GridConfirmText(a, true).substr(GridConfirmText(a, false).size()),
              "\r\n\r\nこの機能の実行結果は \"元に戻す\" を使用して\r\n以前の状態に戻す事ができません");
    const int32_t stored[5] = {0, 1, 2, 4, 3};
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(GridPickModeStored(i), stored[i]);
        EXPECT_EQ(GridPickModeStored(GridPickModeStored(i)), i);
    }
}

class GridFittingWindow : public dovtest::DrawingTestBase {};

TEST_F(GridFittingWindow, BothGridPointsLandOnTheirSiteCoordinates) {
    // A line from grid point 1 to grid point 2 and a text elsewhere.
    const TPointD G1{12.5, -3.25}, G2{40.75, 18.0}, N1{-1520.125, 30877.5}, N2{-1490.0, 30950.375};
    auto* l = dovtest::NewRecord<TLine>();
    l->dX1 = G1.dX, l->dY1 = G1.dY, l->dX2 = G2.dX, l->dY2 = G2.dY;
    AddFigure(0, BREL_LINE, l, 0);
    auto w = TEditWindow::Create(p_, false);
    // An earlier step, from before the transformation.
    w->GetUndoList()->AddUndoData(ueMovePnt)->AddUndoHead(p_->lpTopBlock->lpTop, -1);
    TGridAdjust a;
    ASSERT_EQ(GridAdjustment(kGridTwoPoints, imPoint, G1, G2, N1, N2, 0, 0, a), "");
    ApplyGridAdjust(*w, G1, a);
    EXPECT_NEAR(l->dX1, N1.dX, 1e-9);
    EXPECT_NEAR(l->dY1, N1.dY, 1e-9);
    EXPECT_NEAR(l->dX2, N2.dX, 1e-9);
    EXPECT_NEAR(l->dY2, N2.dY, 1e-9);
    EXPECT_TRUE(w->Modified());
    // The history holds nothing from before (the window's own view entry at
    // most): undoing everything leaves the figures where they are.
    for (int i = 0; i < 5 && w->UndoCommand(); ++i) {
    }
    EXPECT_NEAR(l->dX1, N1.dX, 1e-9) << "the earlier step is gone with the history";
    EXPECT_NEAR(l->dY2, N2.dY, 1e-9);
}

} // namespace
