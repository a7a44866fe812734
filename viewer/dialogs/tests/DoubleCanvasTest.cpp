#include "viewer/dialogs/DoubleCanvas.h"

#include "engine/drawing/MakePolyline.h"
#include "platform/gdi/RecordingDevice.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// With the viewport (0, 0, 192, 92) every world unit is one pixel: world
// (x, y) goes to pixel (4 + x, 96 - y).
TEST_F(DoubleCanvasTest, ChordIsTheArcClosedByItsLine) {
    dc.SetViewport(0, 0, 192, 92);
    // The circle of radius 20 round world (20, 20): pixel centre (24, 76).
    // From the east radial counter-clockwise to the north one: the upper
    // right quarter, from pixel (44, 76) to (24, 56).
    dc.Chord(0, 0, 40, 40, 40, 20, 20, 40);
    const auto pg = dev.Find(EGdiOp::Polygon);
    ASSERT_EQ(pg.size(), 1u);
    const auto& pts = pg[0]->points;
    ASSERT_GE(pts.size(), 8u);
    EXPECT_EQ(pts.front(), (TGdiPoint{44, 76}));
    EXPECT_EQ(pts.back(), (TGdiPoint{24, 56}));
    for (const TGdiPoint& p : pts) {
        EXPECT_GE(p.x, 24);
        EXPECT_LE(p.y, 76);
        EXPECT_NEAR(std::hypot(p.x - 24.0, p.y - 76.0), 20, 0.75);
    }
    // Start and end on one radial: the whole ellipse.
    dev.Clear();
    dc.Chord(0, 0, 40, 40, 40, 20, 40, 20);
    const auto& ring = dev.Find(EGdiOp::Polygon).at(0)->points;
    EXPECT_EQ(ring.front(), ring.back());
    EXPECT_GT(ring.size(), 40u);
    int leftmost = 100;
    for (const TGdiPoint& p : ring)
        leftmost = std::min(leftmost, p.x);
    EXPECT_EQ(leftmost, 4);
}

TEST(DoubleCanvasChord, TheRadialMeetsAFlatEllipseOnItsOutline) {
    // Half axes 40 and 20 round (100, 100): the radial at 45 degrees (up
    // right) meets x^2/1600 + y^2/400 = 1 where x = y = sqrt(320) = 17.89.
    const auto pts = ChordOutline({60, 80, 140, 120}, {110, 90}, {60, 100});
    ASSERT_FALSE(pts.empty());
    EXPECT_EQ(pts.front(), (TGdiPoint{118, 82}));
    EXPECT_EQ(pts.back(), (TGdiPoint{60, 100})) << "the west end of the long axis";
    // An empty rectangle gives its centre only.
    EXPECT_EQ(ChordOutline({10, 10, 10, 30}, {0, 0}, {5, 5}), (std::vector<TGdiPoint>{{10, 20}}));
}

TEST_F(DoubleCanvasTest, BezierSegmentsAreFlattenedThroughTheirPoints) {
    dc.SetViewport(0, 0, 192, 92);
    // Pixels (4, 96), (4, 56), (44, 56), (44, 96): at t = 1/2 the curve is at
    // (4 + 44) / 2 = 24 and (96 + 3 * 56) / 4 = 66, its highest point.
    const TPointX arch[] = {TPointX(0, 0),  TPointX(0, 40),  TPointX(40, 40),
                            TPointX(40, 0), TPointX(99, 99), TPointX(99, 99)};
    dc.PolyBezier(arch, 5); // the last two points make no segment
    const auto pl = dev.Find(EGdiOp::Polyline);
    ASSERT_EQ(pl.size(), 1u);
    const auto& pts = pl[0]->points;
    EXPECT_EQ(pts.front(), (TGdiPoint{4, 96}));
    EXPECT_EQ(pts.back(), (TGdiPoint{44, 96}));
    EXPECT_NE(std::find(pts.begin(), pts.end(), TGdiPoint{24, 66}), pts.end());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_GE(pts[i].y, 66);
        EXPECT_LE(pts[i].y, 96);
        if (i > 0)
            EXPECT_LE(std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y), 3.5);
    }
    // No complete segment, no point: nothing.
    dev.Clear();
    dc.PolyBezier(arch, 2);
    dc.PolyBezier(arch, -1);
    EXPECT_EQ(dev.Count(EGdiOp::Polyline), 0u);
}

TEST_F(DoubleCanvasTest, BezierToStartsAtThePenAndLeavesItAtTheEnd) {
    dc.SetViewport(0, 0, 192, 92);
    dc.MoveTo(0, 0);
    const TPointX ctrl[] = {TPointX(0, 40), TPointX(40, 40), TPointX(40, 0)};
    dc.PolyBezierTo(ctrl, 2);
    dc.LineTo(40, 40);
    const auto pl = dev.Find(EGdiOp::Polyline);
    ASSERT_EQ(pl.size(), 1u);
    EXPECT_EQ(pl[0]->points.front(), (TGdiPoint{4, 96}));
    EXPECT_EQ(pl[0]->points.back(), (TGdiPoint{44, 96}));
    const auto lines = dev.Find(EGdiOp::LineTo);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points[0], (TGdiPoint{44, 96})) << "the pen moved to the curve's end";
    EXPECT_EQ(lines[0]->points[1], (TGdiPoint{44, 56}));
}

TEST_F(DoubleCanvasTest, PolylineObjectsNeedTwoPoints) {
    dc.SetViewport(0, 0, 192, 92);
    TMakePolyline one;
    one.AddPoint(TPointX(10, 10));
    dc.PolyLine2(one);
    dc.Polygon2(one);
    EXPECT_EQ(dev.Count(EGdiOp::Polyline) + dev.Count(EGdiOp::Polygon), 0u);
    TMakePolyline tri;
    for (const TPointX& p : {TPointX(10, 10), TPointX(20, 10), TPointX(20, 20)})
        tri.AddPoint(p);
    dc.PolyLine2(tri);
    dc.Polygon2(tri);
    const std::vector<TGdiPoint> px{{14, 86}, {24, 86}, {24, 76}};
    ASSERT_EQ(dev.Count(EGdiOp::Polyline), 1u);
    EXPECT_EQ(dev.Find(EGdiOp::Polyline)[0]->points, px);
    ASSERT_EQ(dev.Count(EGdiOp::Polygon), 1u);
    EXPECT_EQ(dev.Find(EGdiOp::Polygon)[0]->points, px);
    TDoubleCanvas none(nullptr, 10, 10);
    EXPECT_THROW(none.PolyLine2(tri), EKelError);
    EXPECT_THROW(none.PolyLine2(one), EKelError) << "the canvas is checked first";
}

TEST_F(DoubleCanvasTest, BitmapsAtAPointAndOverARectangle) {
    dc.SetViewport(0, 0, 192, 92);
    gdi::TBitmap bmp(3, 2, 24);
    dc.Draw(10, 20, bmp);
    auto b = dev.Find(EGdiOp::Bitmap);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->points[0], (TGdiPoint{14, 76}));
    EXPECT_EQ(b[0]->rect, (gdi::TGdiRect{0, 0, 3, 2}));
    EXPECT_EQ(b[0]->a, 0) << "no mask";
    bmp.SetMaskEnabled(true);
    bmp.UseMaskData();
    bmp.SetMaskData(1, 1, false);
    dc.Draw(10, 20, bmp);
    EXPECT_EQ(dev.Find(EGdiOp::Bitmap).at(1)->a, 1) << "the hole is left out";
    // World (10, 10)-(18, 14) covers pixels x 14..22 and y 82..86; the
    // corners in either order give the same upright picture.
    dev.Clear();
    dc.StretchDraw({10, 10, 18, 14}, bmp);
    dc.StretchDraw({18, 14, 10, 10}, bmp);
    b = dev.Find(EGdiOp::Bitmap);
    ASSERT_EQ(b.size(), 2u);
    for (const auto* r : b) {
        EXPECT_EQ(r->points[0], (TGdiPoint{14, 82}));
        EXPECT_EQ(r->rect, (gdi::TGdiRect{0, 0, 8, 4}));
        EXPECT_EQ(r->a, 1);
    }
    // Nothing over an empty rectangle.
    dev.Clear();
    dc.StretchDraw({10, 10, 10, 14}, bmp);
    EXPECT_EQ(dev.Count(EGdiOp::Bitmap), 0u);
}

TEST(DoubleCanvasStretch, EachPixelTakesTheSourcePixelUnderItsCentre) {
    // 2 x 2 colours A B / C D doubled across and kept down.
    gdi::TBitmap src(2, 2, 24);
    const gdi::TColorRef A = 0x0000FF, B = 0x00FF00, C = 0xFF0000, D = 0x808080;
    src.SetPixel(0, 0, A);
    src.SetPixel(1, 0, B);
    src.SetPixel(0, 1, C);
    src.SetPixel(1, 1, D);
    src.SetMaskEnabled(true);
    src.UseMaskData();
    src.SetMaskData(1, 1, false);
    const gdi::TBitmap out = StretchedBitmap(src, 4, 2);
    ASSERT_EQ(out.Width(), 4);
    ASSERT_EQ(out.Height(), 2);
    const gdi::TColorRef expect[2][4] = {{A, A, B, B}, {C, C, D, D}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(out.Pixel(x, y), expect[y][x]) << x << "," << y;
            EXPECT_EQ(out.GetMaskData(x, y), !(y == 1 && x >= 2)) << x << "," << y;
        }
    // Packed pixels: 1 bit, 0 1 0 1 stretched to three quarters (6 pixels).
    gdi::TBitmap bits(4, 1, 1);
    bits.ScanLine(0)[0] = 0x50; // 0101 0000
    const gdi::TBitmap six = StretchedBitmap(bits, 6, 1);
    // Centres 0.33, 1.0, 1.67, 2.33, 3.0, 3.67 of the source: 0 1 1 0 1 1.
    EXPECT_EQ(six.ScanLine(0)[0], 0x6C); // 0110 1100
}

TEST_F(DoubleCanvasTest, TextIsMeasuredByTheDevice) {
    // Without a font the device measures 16 pixels high, 8 a half-width
    // character and 16 a full-width one.
    EXPECT_EQ(dc.TextWidth("ab"), 16);
    EXPECT_EQ(dc.TextWidth("道路a"), 40);
    EXPECT_EQ(dc.TextHeight("道路"), 16);
    const gdi::TGdiSize sz = dc.TextExtent("");
    EXPECT_EQ(sz.cx, 0);
    TDoubleCanvas none(nullptr, 10, 10);
    EXPECT_THROW(none.TextWidth("a"), EKelError);
}

namespace {
// A recording device that keeps a copy of every bitmap it is handed.
class TBitmapKeeper : public gdi::TRecordingDevice {
public:
    using gdi::TRecordingDevice::TRecordingDevice;
    std::vector<gdi::TBitmap> drawn;

protected:
    void DoDrawBitmap(int x, int y, const gdi::TBitmap& bmp, const std::uint8_t* mask) override {
        drawn.push_back(bmp);
        gdi::TRecordingDevice::DoDrawBitmap(x, y, bmp, mask);
    }
};

// The picture behind the device: white, with a black frame round pixels
// 10..20 both ways.
struct ReadBackTest : ::testing::Test {
    TBitmapKeeper dev{200, 100};
    TDoubleCanvas dc{&dev, 200, 100};
    gdi::TBitmap image{200, 100, 24};
    void SetUp() override {
        dc.SetPixelMgn(4, 4, 4, 4);
        dc.SetViewport(0, 0, 192, 92); // world (x, y) at pixel (4 + x, 96 - y)
        image.Fill(0xFFFFFF);
        for (int i = 10; i <= 20; ++i)
            for (auto [x, y] : {std::pair{i, 10}, std::pair{i, 20}, std::pair{10, i}, std::pair{20, i}})
                image.SetPixel(x, y, 0);
        dc.PixelReader = [this](std::int32_t x, std::int32_t y) { return image.Pixel(x, y); };
        brush = gdi::TGdiBrush::CreateSolid(gdi::Rgb(0, 0, 255));
        dev.SelectObject(brush.get());
    }
    // Pixels covered by the recorded fills.
    std::int64_t Filled() const {
        std::int64_t n = 0;
        for (const auto* r : dev.Find(EGdiOp::FillRect))
            n += std::int64_t{r->rect.right - r->rect.left} * (r->rect.bottom - r->rect.top);
        return n;
    }
    gdi::TGdiRef<gdi::TGdiBrush> brush;
};
} // namespace

TEST_F(ReadBackTest, PixelsAreReadAtTheWorldPoint) {
    EXPECT_EQ(dc.GetPixel(6, 86), 0u) << "pixel (10, 10): the frame";
    EXPECT_EQ(dc.GetPixel(11, 81), 0xFFFFFFu) << "pixel (15, 15): inside";
    EXPECT_EQ(dc.GetPixel(-10, 0), kClrInvalid) << "left of the device";
    dc.PixelReader = nullptr;
    EXPECT_EQ(dc.GetPixel(11, 81), kClrInvalid);
}

TEST_F(ReadBackTest, FloodFillsInsideTheFrameOrAroundIt) {
    // From pixel (15, 15): the 9 x 9 inside, row by row, up to the black
    // border or over the white surface alike.
    for (TFillStyle style : {TFillStyle::fsBorder, TFillStyle::fsSurface}) {
        dev.Clear();
        dc.FloodFill(11, 81, style == TFillStyle::fsBorder ? 0 : 0xFFFFFF, style);
        const auto runs = dev.Find(EGdiOp::FillRect);
        ASSERT_EQ(runs.size(), 9u);
        for (const auto* r : runs) {
            EXPECT_EQ(r->rect.left, 11);
            EXPECT_EQ(r->rect.right, 20);
            EXPECT_EQ(r->rect.bottom - r->rect.top, 1);
            EXPECT_EQ(r->brushColor, gdi::Rgb(0, 0, 255));
        }
    }
    // From the corner: everything but the framed 11 x 11 block.
    dev.Clear();
    dc.FloodFill(-4, 96, 0xFFFFFF, TFillStyle::fsSurface);
    EXPECT_EQ(Filled(), 200 * 100 - 11 * 11);
    // On the frame's colour with fsSurface of white, outside the device,
    // with a hollow brush or without a reader: nothing.
    dev.Clear();
    dc.FloodFill(6, 86, 0xFFFFFF, TFillStyle::fsSurface);
    dc.FloodFill(6, 86, 0, TFillStyle::fsBorder);
    dc.FloodFill(500, 500, 0xFFFFFF, TFillStyle::fsSurface);
    auto hollow = gdi::TGdiBrush::CreateHollow();
    dev.SelectObject(hollow.get());
    dc.FloodFill(11, 81, 0, TFillStyle::fsBorder);
    dev.SelectObject(brush.get());
    dc.PixelReader = nullptr;
    dc.FloodFill(11, 81, 0, TFillStyle::fsBorder);
    EXPECT_EQ(dev.Count(EGdiOp::FillRect), 0u);
}

TEST_F(ReadBackTest, AFocusRectangleDrawnTwiceLeavesThePicture) {
    // World (0, 0)-(3, 3): pixels 4..7 across and 93..96 down; the frame of
    // 12 pixels, every other one (x + y even) inverted.
    const gdi::TBitmap before = image;
    for (int pass = 0; pass < 2; ++pass) {
        dev.Clear();
        dc.DrawFocusRect({0, 0, 4, 4});
        const auto px = dev.Find(EGdiOp::SetPixel);
        ASSERT_EQ(px.size(), 6u) << pass;
        for (const auto* r : px) {
            const TGdiPoint q = r->points[0];
            EXPECT_EQ((q.x + q.y) % 2, 0);
            EXPECT_TRUE(q.x == 4 || q.x == 7 || q.y == 92 || q.y == 95);
            EXPECT_EQ(r->color, pass == 0 ? 0u : 0xFFFFFFu);
            image.SetPixel(q.x, q.y, r->color); // what the device shows now
        }
    }
    for (int y = 90; y < 98; ++y)
        for (int x = 2; x < 10; ++x)
            EXPECT_EQ(image.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
}

TEST_F(ReadBackTest, CopiesOfABitmapsPixelsWithTheTransparentColourBrushed) {
    // Source pixels (0, 0)-(2, 2) are world (-4, 96)-(-2, 94); the target
    // world (10, 10)-(14, 14) is pixels 14..18 across and 82..86 down.
    gdi::TBitmap src(4, 4, 24);
    const gdi::TColorRef A = 0x112233, Key = 0x00FF00, C = 0x445566, D = 0x778899;
    src.Fill(0xFFFFFF);
    src.SetPixel(0, 0, A);
    src.SetPixel(1, 0, Key);
    src.SetPixel(0, 1, C);
    src.SetPixel(1, 1, D);
    dc.CopyRect({10, 10, 14, 14}, src, {-4, 96, -2, 94});
    dc.BrushCopy({10, 10, 14, 14}, src, {-4, 96, -2, 94}, Key);
    const auto b = dev.Find(EGdiOp::Bitmap);
    ASSERT_EQ(b.size(), 2u);
    ASSERT_EQ(dev.drawn.size(), 2u);
    const gdi::TColorRef blue = gdi::Rgb(0, 0, 255);
    // Each source pixel covers 2 x 2 target pixels; the copy keeps the key
    // colour, the brushed copy paints it blue.
    const auto expect = [&](int k, int x, int y) {
        const gdi::TColorRef row0[2] = {A, k == 0 ? Key : blue}, row1[2] = {C, D};
        return (y < 2 ? row0 : row1)[x < 2 ? 0 : 1];
    };
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(b[k]->points[0], (TGdiPoint{14, 82}));
        const gdi::TBitmap& got = dev.drawn[static_cast<std::size_t>(k)];
        ASSERT_EQ(got.Width(), 4);
        ASSERT_EQ(got.Height(), 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(got.Pixel(x, y), expect(k, x, y)) << k << " " << x << "," << y;
    }
    // A source wholly outside the bitmap: nothing.
    dev.Clear();
    dc.CopyRect({10, 10, 14, 14}, src, {100, 50, 110, 40});
    EXPECT_EQ(dev.Count(EGdiOp::Bitmap), 0u);
}
