// The options record: the field transform and its inverse, units, angles,
// sizes, the block-field derivation and the record of a drawing's sheet.
// Expectations are worked by hand from the transform's steps.
#include "export/options/DxfOutInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace kel {
namespace {

constexpr double kPi = std::numbers::pi;

void ExpectPoint(const TPointX& p, double x, double y, const char* what) {
    EXPECT_NEAR(p.dX, x, 1e-9) << what;
    EXPECT_NEAR(p.dY, y, 1e-9) << what;
}

TEST(DxfOutInfoTest, ZeroRecordCarriesPointsToThemselves) {
    const TDxfOutInfo f = ZeroDxfOutInfo();
    ExpectPoint(FieldPoint(&f, 3.5, -7), 3.5, -7, "zero");
    ExpectPoint(FieldPoint(nullptr, 3.5, -7), 3.5, -7, "null");
    EXPECT_EQ(f.NShapeMode(), 0xFFFFFFFFu);
}

TEST(DxfOutInfoTest, SurveyAxesUnitAndMirror) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    ExpectPoint(FieldPoint(&f, 3, 4), 4, 3, "axes exchanged");
    f.bSurvey = 0;
    f.UnitFlg = 1;
    ExpectPoint(FieldPoint(&f, 1.5, 2), 1500, 2000, "millimetres");
    EXPECT_DOUBLE_EQ(FieldPoint3(&f, 0, 0, 0.25).dZ, 250);
    f.UnitFlg = 0;
    f.RevY = 1;
    f.dCy = 10;
    ExpectPoint(FieldPoint(&f, 3, 4), 3, 16, "mirrored about y = 10");
}

TEST(DxfOutInfoTest, RotationAndMoveAboutTheCentre) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.dCx = 10;
    f.dCy = 20;
    f.AngleFlg = 1;
    f.dAngle = kPi / 2;
    f.dCos = 0;
    f.dSin = 1;
    // (11, 20) is 1 east of the centre; a quarter turn puts it 1 north.
    double x, y;
    FieldXY(&f, 11, 20, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 21, 1e-12);
    f.MoveFlg = 1;
    FieldXY(&f, 11, 20, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);
}

TEST(DxfOutInfoTest, PlacedBlockAtHalfTheViewScaleDoublesItsCoordinates) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.lScale = 1000;
    f.lBlkScale = 500;
    f.MoveFlg = 1;
    f.dBlkX0 = 1;
    f.dBlkY0 = 1;
    f.dXm = 10;
    f.dYm = 20;
    double x, y;
    // (2, 3) - (1, 1) = (1, 2), doubled (2, 4), placed at (10, 20).
    FieldXY(&f, 2, 3, x, y);
    EXPECT_NEAR(x, 12, 1e-12);
    EXPECT_NEAR(y, 24, 1e-12);
    // With a quarter turn of the block: (2, 4) becomes (-4, 2).
    f.dBlkAngle = kPi / 2;
    f.dBlkCos = 0;
    f.dBlkSin = 1;
    FieldXY(&f, 2, 3, x, y);
    EXPECT_NEAR(x, 6, 1e-12);
    EXPECT_NEAR(y, 22, 1e-12);
}

TEST(DxfOutInfoTest, InverseUndoesTheTransformOnRandomRecords) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(-1000, 1000), a(-7, 7);
    for (int i = 0; i < 500; ++i) {
        TDxfOutInfo f = ZeroDxfOutInfo();
        f.MoveFlg = rng() % 2;
        f.AngleFlg = rng() % 2;
        f.RevY = rng() % 2;
        f.dCx = u(rng);
        f.dCy = u(rng);
        f.dAngle = a(rng);
        f.dCos = std::cos(f.dAngle);
        f.dSin = std::sin(f.dAngle);
        f.lScale = 100 + int(rng() % 1000);
        if (rng() % 2) {
            f.lBlkScale = 100 + int(rng() % 1000);
            f.dBlkAngle = a(rng);
            f.dBlkCos = std::cos(f.dBlkAngle);
            f.dBlkSin = std::sin(f.dBlkAngle);
            f.dBlkX0 = u(rng);
            f.dBlkY0 = u(rng);
            f.dXm = u(rng);
            f.dYm = u(rng);
        }
        const double X = u(rng), Y = u(rng);
        double ox, oy, bx, by;
        FieldXY(&f, X, Y, ox, oy);
        FieldInverseXY(&f, ox, oy, bx, by);
        EXPECT_NEAR(bx, X, 1e-7) << i;
        EXPECT_NEAR(by, Y, 1e-7) << i;
    }
}

TEST(DxfOutInfoTest, Angles) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    EXPECT_NEAR(FieldOutAngle(&f, -kPi / 2), 3 * kPi / 2, 1e-12);
    f.bSurvey = 2;
    // Surveying axes: angle from north clockwise becomes the mathematical one.
    EXPECT_NEAR(FieldOutAngle(&f, kPi / 6), kPi / 3, 1e-12);
    f.dAngle = 0.5;
    f.dBlkAngle = 0.25;
    double r, v;
    FieldAngle(&f, 1, r, v);
    EXPECT_NEAR(r, 1.25, 1e-12); // rotation off: only the block's angle
    EXPECT_NEAR(v, 1.75, 1e-12);
    f.RevY = 1;
    f.dBlkAngle = 0;
    FieldTextAngle(&f, 1, r, v);
    EXPECT_NEAR(r, 2 * kPi - 1, 1e-12);
    EXPECT_NEAR(v, 2 * kPi - 0.5, 1e-12);
    FieldDimAngle(&f, 1, r, v);
    EXPECT_NEAR(r, 2 * kPi - 1.5, 1e-12);
    EXPECT_NEAR(v, 1, 1e-12);
    f.AngleFlg = 1;
    FieldDimAngle(&f, 1, r, v);
    EXPECT_NEAR(r, 2 * kPi - 1, 1e-12);
}

TEST(DxfOutInfoTest, Sizes) {
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.lScale = 500;
    TCircle c;
    c.dR = 5;
    c.nMode = 2;
    EXPECT_DOUBLE_EQ(FieldCircleRadius(&f, nullptr, c), 2.5);
    c.nMode = 0;
    EXPECT_DOUBLE_EQ(FieldCircleRadius(&f, nullptr, c), 5);
    c.nMode = 0x10002; // the fill mark above the size mode
    EXPECT_DOUBLE_EQ(FieldCircleRadius(&f, nullptr, c), 2.5);

    f.lScale = 1000;
    TSetLine s{};
    s.LWMode = 0x100;
    s.LineWeight = 5;
    EXPECT_DOUBLE_EQ(FieldLineWidth(&f, nullptr, s), 0.5);
    s.LWMode = 0x400;
    s.LineWeight = 35;
    EXPECT_DOUBLE_EQ(FieldLineWidth(&f, nullptr, s), 0.35);
    s.LWMode = 0;
    s.LineWeight = 1;
    EXPECT_DOUBLE_EQ(FieldLineWidth(&f, nullptr, s), 0);
    s.LineWeight = 3;
    EXPECT_DOUBLE_EQ(FieldLineWidth(&f, nullptr, s), 3);

    TBlock b{};
    b.nSpMode = 1;
    b.SpInfo.SpScale = 250;
    f.lBlkScale = 250;
    EXPECT_DOUBLE_EQ(FieldFigureScale(&f, &b), 0.25);
    EXPECT_DOUBLE_EQ(FieldPaperLength(&f, &b, 4), 1);
    EXPECT_DOUBLE_EQ(FieldLength(&f, &b, 1), 4);
    EXPECT_DOUBLE_EQ(FieldLength2(&f, &b, 1), 4);
    f.RevY = 1;
    EXPECT_DOUBLE_EQ(FieldFigureScale(&f, nullptr), 1);
    EXPECT_DOUBLE_EQ(FieldLength(&f, nullptr, 2), 2);
}

// A sheet of 420 x 297 with margins top 5, bottom 15, left 20, right 10, its
// corner at north 1000, east 2000 in surveying axes, unrotated, 1:1000.
TSetViewAngle Sheet(int scale = 1000) {
    TSetViewAngle v{};
    v.PaperSize.nWidth = 420;
    v.PaperSize.nHeight = 297;
    v.PaperSize.nTop = 5;
    v.PaperSize.nBottom = 15;
    v.PaperSize.nLeft = 20;
    v.PaperSize.nRight = 10;
    v.nScale = scale;
    v.dX = 1000;
    v.dY = 2000;
    return v;
}

TEST(DxfOutInfoTest, SheetFieldOfADrawing) {
    TPlotCtl* p = NewPlotCtl();
    TSetViewAngle view = Sheet();
    TSetViewAngle* saved = p->lpViewAngle[0];
    p->lpViewAngle[0] = &view;
    TDxfOutInfo f;
    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 0, 1, 0, 1, &f));
    EXPECT_EQ(f.MoveFlg, 0);
    EXPECT_DOUBLE_EQ(f.dCx, 1000);
    EXPECT_DOUBLE_EQ(f.dCy, 2000);
    EXPECT_DOUBLE_EQ(f.dXm, 20);
    EXPECT_DOUBLE_EQ(f.dYm, 292);
    EXPECT_EQ(f.FieldFlg, 1);
    // Along the sheet's 297 northwards, across its 420 eastwards.
    ExpectPoint(f.FieldRect[0], 1000, 2000, "P0");
    ExpectPoint(f.FieldRect[1], 1297, 2000, "P1");
    ExpectPoint(f.FieldRect[2], 1297, 2420, "P2");
    ExpectPoint(f.FieldRect[3], 1000, 2420, "P3");
    ExpectPoint(f.ClipRect[0], 1015, 2020, "C0");
    ExpectPoint(f.ClipRect[1], 1292, 2020, "C1");
    ExpectPoint(f.ClipRect[2], 1292, 2410, "C2");
    ExpectPoint(f.ClipRect[3], 1015, 2410, "C3");
    EXPECT_EQ(f.ClipFlg, 1);
    EXPECT_EQ(f.ArcFlg, 1);
    EXPECT_EQ(f.lScale, 1000);
    EXPECT_DOUBLE_EQ(f.dBlkCos, 1);
    EXPECT_EQ(f.SubClip, nullptr);

    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 1, 0, 0, 0, &f));
    EXPECT_EQ(f.MoveFlg, 1);
    EXPECT_DOUBLE_EQ(f.dCx, 1000);

    // Lower left of the sheet, then the middle of the drawable area.
    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 0x310, 0, 0, 0, &f));
    EXPECT_EQ(f.MoveFlg, 1);
    EXPECT_DOUBLE_EQ(f.dCx, 1000);
    EXPECT_DOUBLE_EQ(f.dCy, 2000);
    EXPECT_DOUBLE_EQ(f.dXm, 20);
    EXPECT_DOUBLE_EQ(f.dYm, 292);
    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 0x220, 0, 0, 0, &f));
    EXPECT_NEAR(f.dCx, 1153.5, 1e-9);
    EXPECT_NEAR(f.dCy, 2215, 1e-9);
    EXPECT_DOUBLE_EQ(f.dXm, 20);

    // At 1:500 every size is halved.
    view = Sheet(500);
    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 0, 0, 0, 0, &f));
    ExpectPoint(f.FieldRect[2], 1148.5, 2210, "P2 at 1:500");

    // No margins: the drawable area is the sheet.
    view = Sheet();
    view.PaperSize.nTop = view.PaperSize.nBottom = view.PaperSize.nLeft = view.PaperSize.nRight = 0;
    ASSERT_TRUE(PlotCtlToFieldAlign(p, 2, 0, 0, 0, 0, &f));
    for (int i = 0; i < 4; ++i)
        ExpectPoint(f.ClipRect[i], f.FieldRect[i].dX, f.FieldRect[i].dY, "no margins");

    TDxfOutInfo untouched = ZeroDxfOutInfo();
    untouched.lScale = 77;
    EXPECT_FALSE(PlotCtlToFieldAlign(nullptr, 2, 0, 0, 0, 0, &untouched));
    EXPECT_EQ(untouched.lScale, 77);
    EXPECT_FALSE(PlotCtlToFieldAlign(p, 2, 0, 0, 0, 0, nullptr));
    EXPECT_EQ(::PlotCtlToFieldAlign(p, 2, 0, 0, 0, 0, &f), -1);
    EXPECT_EQ(::PlotCtlToFieldAlign(nullptr, 2, 0, 0, 0, 0, &f), 0);
    p->lpViewAngle[0] = saved;
    DeletePlotCtl(p);
}

TEST(DxfOutInfoTest, BlockFields) {
    const TSetViewAngle view = Sheet();
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    f.dCx = 1000;
    f.dCy = 2000;
    f.lScale = 1000;
    TDxfOutInfo g = ZeroDxfOutInfo();

    // A sheet block: millimetre axes, Y mirrored, the drawable area from 0.
    TBlock b{};
    b.nPlotMode = 1;
    b.nClpMode = 2;
    b.dClpRect[0] = {10, 20};
    b.dClpRect[1] = {30, 50};
    MakeBlockFieldAlign(view, b, f, g);
    EXPECT_EQ(g.bSurvey, 0);
    EXPECT_EQ(g.RevY, 1);
    EXPECT_EQ(g.lBlkScale, 1000);
    EXPECT_DOUBLE_EQ(g.dCx, 2000);
    EXPECT_DOUBLE_EQ(g.dCy, 1000);
    EXPECT_EQ(g.AngleFlg, 1); // the drawing's rotation is off, so the block's is on
    ExpectPoint(g.ClipRect[2], 390, 277, "drawable area");
    ASSERT_NE(g.SubClip, nullptr);
    ExpectPoint(g.SubClip[0], 10, 20, "S0");
    ExpectPoint(g.SubClip[1], 30, 20, "S1");
    ExpectPoint(g.SubClip[2], 30, 50, "S2");
    ExpectPoint(g.SubClip[3], 10, 50, "S3");

    // A field block clipped by a rectangle of drawing coordinates.
    b.nPlotMode = 0;
    b.nClpMode = 1;
    MakeBlockFieldAlign(view, b, f, g);
    EXPECT_EQ(g.RevY, 0);
    EXPECT_EQ(g.lBlkScale, 0);
    EXPECT_EQ(g.bSurvey, 2);
    ASSERT_NE(g.SubClip, nullptr);
    ExpectPoint(g.SubClip[2], 30, 50, "field block S2");

    // An empty clip rectangle leaves no window, whatever the mode.
    b.dClpRect[1] = {30, 20};
    for (int mode : {1, 2}) {
        b.nClpMode = mode;
        MakeBlockFieldAlign(view, b, f, g);
        EXPECT_EQ(g.SubClip, nullptr) << mode;
    }
    FreeSubClip(g);
}

TEST(DxfOutInfoTest, PlacedFieldBlock) {
    // A block placed at sheet millimetres (100, 50) at 1:500 on the 1:1000
    // sheet, unrotated, its own origin at (0, 0).
    const TSetViewAngle view = Sheet();
    TDxfOutInfo f = ZeroDxfOutInfo();
    f.bSurvey = 2;
    f.lScale = 1000;
    f.dAngle = 0.25;
    TBlock b{};
    b.nSpMode = 1;
    b.SpInfo.SpScale = 500;
    b.SpInfo.dSpX = 100;
    b.SpInfo.dSpY = 50;
    TDxfOutInfo g = ZeroDxfOutInfo();
    MakeBlockFieldAlign(view, b, f, g);
    EXPECT_EQ(g.bSurvey, 2);
    EXPECT_EQ(g.RevY, 0);
    EXPECT_EQ(g.lBlkScale, 500);
    EXPECT_EQ(g.AngleFlg, 1);
    EXPECT_DOUBLE_EQ(g.dAngle, -0.25);
    // Origin: (100, 297 - 50) sheet millimetres, exchanged for surveying axes.
    EXPECT_DOUBLE_EQ(g.dXm, 247);
    EXPECT_DOUBLE_EQ(g.dYm, 100);
    // The drawable area in the block's own coordinates (k = 0.5): 22.5 north
    // and 40 west of its origin, then 390 x 277 sheet millimetres halved.
    ExpectPoint(g.ClipRect[0], 22.5, -40, "C0");
    ExpectPoint(g.ClipRect[1], 22.5, 155, "C1");
    ExpectPoint(g.ClipRect[2], -116, 155, "C2");
    ExpectPoint(g.ClipRect[3], -116, -40, "C3");
    EXPECT_EQ(g.SubClip, nullptr);
}

} // namespace
} // namespace kel
