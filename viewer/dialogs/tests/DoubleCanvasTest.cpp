#include "viewer/dialogs/DoubleCanvas.h"

#include "platform/gdi/RecordingDevice.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using gdi::EGdiOp;
using gdi::TGdiPoint;

namespace {
struct DoubleCanvasTest : ::testing::Test {
    gdi::TRecordingDevice dev{200, 100};
    TDoubleCanvas dc{&dev, 200, 100};
    void SetUp() override { dc.SetPixelMgn(4, 4, 4, 4); }
};
} // namespace

TEST_F(DoubleCanvasTest, MathematicalAxesMapCornersToMarginLines) {
    dc.SetViewport(0, 0, 192, 92);
    // (200 - 8) / 192 and (100 - 8) / 92: one pixel per unit.
    EXPECT_DOUBLE_EQ(dc.FactX(), 1.0);
    EXPECT_DOUBLE_EQ(dc.FactY(), 1.0);
    EXPECT_EQ(dc.ConvXY(0, 0), (TGdiPoint{4, 96}));
    EXPECT_EQ(dc.ConvXY(192, 92), (TGdiPoint{196, 4}));
}

TEST_F(DoubleCanvasTest, SurveyingAxesPutNorthUpAndEastRight) {
    dc.SetAxisCivil(true);
    dc.SetViewport(0, 0, 92, 192); // X (north) 0..92, Y (east) 0..192
    EXPECT_EQ(dc.ConvXY(92, 192), (TGdiPoint{196, 4}));
    EXPECT_EQ(dc.ConvXY(0, 0), (TGdiPoint{4, 96}));
    // Only north moves the point up.
    EXPECT_EQ(dc.ConvXY(50, 0), (TGdiPoint{4, 46}));
}

TEST_F(DoubleCanvasTest, AxisSwitchBackRestoresViewport) {
    dc.SetViewport(1, 2, 30, 40);
    const TViewPort before = dc.Viewport();
    dc.SetAxisCivil(true);
    EXPECT_EQ(dc.Viewport(), (TViewPort{2, 1, 40, 30}));
    dc.SetAxisCivil(true); // no change
    EXPECT_EQ(dc.Viewport(), (TViewPort{2, 1, 40, 30}));
    dc.SetAxisCivil(false);
    EXPECT_EQ(dc.Viewport(), before);
}

TEST(DoubleCanvasRounding, HalfGoesAwayFromZero) {
    struct {
        double v;
        int r;
    } cases[] = {{2.5, 3}, {-2.5, -3}, {2.4999, 2}, {-2.4999, -2}, {0.0, 0}, {-0.5, -1}, {0.5, 1}};
    for (auto c : cases)
        EXPECT_EQ(RoundAway(c.v), c.r) << c.v;
}

TEST_F(DoubleCanvasTest, RoundingInConversion) {
    // Factor 1 horizontally: 2.5 world units from MinX is 2.5 pixels -> 3.
    dc.SetViewport(0, 0, 192, 92);
    EXPECT_EQ(dc.ConvXY(2.5, 0).x, 4 + 3);
    EXPECT_EQ(dc.ConvXY(-2.5, 0).x, 4 - 3);
}

TEST_F(DoubleCanvasTest, VanishingSpanKeepsPixelCountAsFactor) {
    dc.SetViewport(5, 0, 5, 92);
    EXPECT_DOUBLE_EQ(dc.FactX(), 192.0);
    // A zero factor leaves the coordinate at 0 in the inverse.
    TDoubleCanvas z(nullptr, 8, 8);
    z.SetPixelMgn(4, 4, 4, 4); // no pixels left: factors 0
    z.SetViewport(0, 0, 10, 10);
    const TPointX w = z.ConvXYPix(3, 3);
    EXPECT_EQ(w.dX, 0.0);
    EXPECT_EQ(w.dY, 0.0);
}

TEST_F(DoubleCanvasTest, PixelToWorldInvertsWithinHalfPixel) {
    for (bool civil : {false, true}) {
        dc.SetAxisCivil(civil);
        dc.SetViewport(-13.7, 250.2, 88.1, 301.9);
        for (double x : {-13.7, 0.0, 40.3, 88.1})
            for (double y : {250.2, 270.0, 301.9}) {
                const TGdiPoint p = dc.ConvXY(x, y);
                const TPointX w = dc.ConvXYPix(p.x, p.y);
                const double hx = civil ? 0.5 / dc.FactY() : 0.5 / dc.FactX();
                const double hy = civil ? 0.5 / dc.FactX() : 0.5 / dc.FactY();
                EXPECT_NEAR(w.dX, x, hx + 1e-9) << civil;
                EXPECT_NEAR(w.dY, y, hy + 1e-9) << civil;
            }
    }
}

TEST_F(DoubleCanvasTest, ArcWhoseEndsShareAPixelIsOnePixelLine) {
    dc.SetViewport(0, 0, 100000, 100000); // about 0.002 pixels per metre
    // Start and end 1 mm apart: a full ellipse would be wrong.
    dc.Arc(50000, 50000, 100, 0.0, 0.001 / 100);
    EXPECT_EQ(dev.Count(EGdiOp::Arc), 0u);
    const auto lines = dev.Find(EGdiOp::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points[1].x, lines[0]->points[0].x + 1);
    EXPECT_EQ(lines[0]->points[1].y, lines[0]->points[0].y);

    dev.Clear();
    dc.SetViewport(0, 0, 192, 92);
    dc.Arc(50, 50, 20, 0.0, 1.5);
    EXPECT_EQ(dev.Count(EGdiOp::Arc), 1u);
}

TEST_F(DoubleCanvasTest, PolylineNeedsTwoPointsPolygonConverted) {
    dc.SetViewport(0, 0, 192, 92);
    std::vector<TPointX> one{TPointX(10, 10)};
    dc.Polyline(one);
    EXPECT_EQ(dev.Count(EGdiOp::Polyline), 0u);
    dc.Polygon({TPointX(10, 10), TPointX(20, 10), TPointX(20, 20)});
    const auto pg = dev.Find(EGdiOp::Polygon);
    ASSERT_EQ(pg.size(), 1u);
    EXPECT_EQ(pg[0]->points, (std::vector<TGdiPoint>{{14, 86}, {24, 86}, {24, 76}}));
    dc.Polyline({TPointX(0, 0), TPointX(192, 92)});
    const auto pl = dev.Find(EGdiOp::Polyline);
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0]->points, (std::vector<TGdiPoint>{{4, 96}, {196, 4}}));
}

TEST_F(DoubleCanvasTest, PointIsFilledWithPenColourAndBrushComesBack) {
    dc.SetViewport(0, 0, 192, 92);
    auto pen = gdi::TGdiPen::Create(gdi::PS_SOLID, 1, gdi::Rgb(10, 20, 30));
    auto brush = gdi::TGdiBrush::CreateSolid(gdi::Rgb(1, 2, 3));
    dev.SelectObject(pen.get());
    dev.SelectObject(brush.get());
    dc.Point(10, 10, 3);
    dc.PointBox(20, 20, 2);
    const auto e = dev.Find(EGdiOp::Ellipse);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->rect, (gdi::TGdiRect{14 - 3, 86 - 3, 14 + 4, 86 + 4}));
    EXPECT_EQ(e[0]->brushColor, gdi::Rgb(10, 20, 30));
    const auto r = dev.Find(EGdiOp::Rectangle);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->rect, (gdi::TGdiRect{24 - 2, 76 - 2, 24 + 3, 76 + 3}));
    EXPECT_EQ(dev.CurrentBrush(), brush.get());
}

TEST(DoubleCanvasErrors, NoCanvasAndShortDestination) {
    TDoubleCanvas dc(nullptr, 10, 10);
    try {
        dc.LineTo(1, 1);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "無効なCanvasオブジェクト");
    }
    EXPECT_THROW(dc.Polygon({TPointX(1, 1)}), EKelError);
    // Conversions work without a canvas.
    EXPECT_EQ(dc.ConvXY(0, 0), (TGdiPoint{0, 10}));
    TPointX src[3] = {TPointX(0, 0), TPointX(1, 1), TPointX(2, 2)};
    TGdiPoint dst[2];
    try {
        dc.ConvXY2(dst, 1, src, 2);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "Error: ConvXY2");
    }
}

TEST_F(DoubleCanvasTest, VertFontTurnsAndFollowsCanvasFont) {
    gdi::TLogFontA lf{};
    lf.lfHeight = -12;
    lf.lfCharSet = 128;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Sans");
    auto f = gdi::TGdiFont::Create(lf);
    dev.SelectObject(f.get());
    gdi::TGdiFont* v1 = dc.VertFont();
    EXPECT_EQ(v1->Desc().lfEscapement, 900);
    EXPECT_EQ(v1->Desc().lfOrientation, 900);
    EXPECT_EQ(v1->Desc().lfHeight, -12);
    // The same face in other letter case: kept.
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "SANS");
    auto f2 = gdi::TGdiFont::Create(lf);
    dev.SelectObject(f2.get());
    EXPECT_EQ(dc.VertFont(), v1);
    lf.lfHeight = -20;
    auto f3 = gdi::TGdiFont::Create(lf);
    dev.SelectObject(f3.get());
    EXPECT_EQ(dc.VertFont()->Desc().lfHeight, -20);
}
