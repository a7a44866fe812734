#include "platform/gdi/qt/QtPainterDevice.h"

#include "platform/gdi/tests/GuiApp.h"
#include "platform/sys/Codec.h"
#include <QFontInfo>
#include <QFontMetricsF>

#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace kel::gdi {
namespace {

class QtDeviceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kel::testing::EnsureGuiApp(); }
    static QRgb Px(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }
    // Pixels of the painter's picture that are not white, and pixels in
    // which the two pictures differ.
    struct TInkDiffer {
        int Ink = 0, Differ = 0;
    };
    static TInkDiffer Compare(const QImage& ours, const QImage& painter) {
        TInkDiffer r;
        for (int y = 0; y < painter.height(); ++y)
            for (int x = 0; x < painter.width(); ++x) {
                const QRgb a = Px(ours, x, y), b = Px(painter, x, y);
                r.Ink += b != 0xFFFFFFu;
                r.Differ += a != b;
            }
        return r;
    }
    // What play draws through a device on a painter of the caller's (the
    // painter draws it alone).
    template <class Play> static QImage PainterImage(int w, int h, Play&& play) {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter painter(&img);
        TQtPainterDevice dev(&painter, EGdiDeviceKind::Memory);
        play(dev);
        return img;
    }
};

// A large image starts white all over, also in the memory of one drawn
// on before and given back (a size of its own takes fresh memory), to the
// last byte of an image whose size is no whole count of cache lines.
TEST_F(QtDeviceTest, LargeImagesStartWhite) {
    const auto allWhite = [](const QImage& img) {
        for (int y = 0; y < img.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x)
                if (row[x] != 0xFFFFFFFFu)
                    return false;
        }
        return true;
    };
    for (const auto& [w, h] : {std::pair{2000, 1500}, std::pair{2000, 1500}, std::pair{2100, 1500},
                               std::pair{2001, 1501}, std::pair{2001, 1501}}) {
        TQtImageDevice dev(w, h);
        EXPECT_TRUE(allWhite(dev.Image())) << w << " x " << h;
        auto brush = TGdiBrush::CreateSolid(0x123456);
        dev.FillRect({0, 0, w, h}, brush.get());
        dev.Flush();
        EXPECT_EQ(dev.Image().pixel(w / 2, h / 2) & 0xFFFFFF, 0x563412u);
    }
}

TEST_F(QtDeviceTest, LinesExcludeTheirEndPixel) {
    TQtImageDevice dev(50, 50);
    EXPECT_EQ(dev.Technology(), DT_RASDISPLAY);
    EXPECT_EQ(dev.DeviceKind(), EGdiDeviceKind::Memory);
    dev.MoveToEx(10, 10, nullptr);
    dev.LineTo(20, 10);
    dev.MoveToEx(30, 30, nullptr);
    dev.LineTo(31, 31); // one pixel
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 10, 10), 0u);
    EXPECT_EQ(Px(img, 19, 10), 0u);
    EXPECT_EQ(Px(img, 20, 10), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 30, 30), 0u);
    EXPECT_EQ(Px(img, 31, 31), 0xFFFFFFu);
}

// The pixel a line stops at, before its end, found by the division of its
// way: one step back on the major axis, the minor coordinate there the
// start's plus that part of the minor extent, rounded.
TGdiPoint LastPixelByDivision(TGdiPoint from, TGdiPoint to) {
    const long long dx = static_cast<long long>(to.x) - from.x, dy = static_cast<long long>(to.y) - from.y;
    const long long adx = std::llabs(dx), ady = std::llabs(dy);
    if (adx == 0 && ady == 0)
        return to;
    if (adx <= 1 && ady <= 1)
        return from;
    if (adx >= ady) {
        const long long x = to.x - (dx > 0 ? 1 : -1);
        const double t = static_cast<double>(x - from.x) / static_cast<double>(dx);
        return {static_cast<int>(x), static_cast<int>(std::floor(from.y + t * dy + 0.5))};
    }
    const long long y = to.y - (dy > 0 ? 1 : -1);
    const double t = static_cast<double>(y - from.y) / static_cast<double>(dy);
    return {static_cast<int>(std::floor(from.x + t * dx + 0.5)), static_cast<int>(y)};
}

// Lines of every major extent from 2 to past 2,000 pixels, in the eight
// octants, with minor extents from none to the major one (halves of the
// way among them), each drawn alone and in a run of lines, put down the
// painter's pixels of the line from their start to the pixel one step back
// on their way.
TEST_F(QtDeviceTest, LinesStopAtThePixelOneStepBackOnTheirWay) {
    constexpr int kSize = 2200;
    std::mt19937 rng(77);
    struct TLine {
        TGdiPoint from, to;
        QRgb colour;
    };
    std::vector<TLine> lines;
    std::vector<int> majors;
    for (int m = 2; m < 64; ++m)
        majors.push_back(m);
    for (int m : {99, 100, 101, 511, 512, 1023, 1024, 1025, 2046, 2047, 2048, 2049, 2100})
        majors.push_back(m);
    for (const int m : majors)
        for (int octant = 0; octant < 8; ++octant) {
            std::uniform_int_distribution<int> minor(0, m);
            int n = minor(rng);
            if (octant == 3)
                n = m / 2; // a minor coordinate on a half
            const int a = octant & 1 ? n : m, b = octant & 1 ? m : n;
            const int sx = octant & 2 ? -1 : 1, sy = octant & 4 ? -1 : 1;
            const TGdiPoint from{sx > 0 ? 40 : kSize - 41, sy > 0 ? 40 : kSize - 41};
            lines.push_back({from,
                             {from.x + sx * std::min(a, kSize - 81), from.y + sy * std::min(b, kSize - 81)},
                             qRgb(int(rng() % 200), int(rng() % 200), int(rng() % 200))});
        }
    QImage want(kSize, kSize, QImage::Format_RGB32);
    want.fill(Qt::white);
    {
        QPainter painter(&want);
        for (const TLine& l : lines) {
            QPen pen{QColor(l.colour)};
            pen.setWidth(0);
            pen.setCosmetic(true);
            painter.setPen(pen);
            const TGdiPoint last = LastPixelByDivision(l.from, l.to);
            if (last == l.from)
                painter.drawPoint(l.from.x, l.from.y);
            else
                painter.drawLine(l.from.x, l.from.y, last.x, last.y);
        }
    }
    for (const bool asRun : {false, true}) {
        TQtImageDevice dev(kSize, kSize);
        std::vector<TGdiRef<TGdiPen>> pens;
        for (const TLine& l : lines) {
            pens.push_back(TGdiPen::Create(
                PS_SOLID, 1, TColorRef(qRed(l.colour) | qGreen(l.colour) << 8 | qBlue(l.colour) << 16)));
            dev.SelectObject(pens.back().get());
            if (asRun) {
                const TGdiPoint ends[] = {l.from, l.to};
                EXPECT_TRUE(dev.LineSegments(ends, 1));
            } else {
                dev.MoveToEx(l.from.x, l.from.y, nullptr);
                dev.LineTo(l.to.x, l.to.y);
            }
        }
        dev.End();
        const TInkDiffer r = Compare(dev.Image(), want);
        EXPECT_GT(r.Ink, 100000) << (asRun ? "in a run" : "alone");
        EXPECT_EQ(r.Differ, 0) << (asRun ? "in a run" : "alone");
    }
}

// A line one step long in any of the eight directions puts its start pixel
// alone, drawn on its own and in a run of lines.
TEST_F(QtDeviceTest, OneStepLinesPutTheirStartPixelAlone) {
    const TGdiPoint steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (const bool asRun : {false, true})
        for (const TGdiPoint d : steps) {
            TQtImageDevice dev(8, 8);
            const TGdiPoint ends[] = {{4, 4}, {4 + d.x, 4 + d.y}};
            if (asRun) {
                EXPECT_TRUE(dev.LineSegments(ends, 1));
            } else {
                dev.MoveToEx(ends[0].x, ends[0].y, nullptr);
                dev.LineTo(ends[1].x, ends[1].y);
            }
            dev.End();
            int ink = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    ink += Px(dev.Image(), x, y) != 0xFFFFFFu;
            EXPECT_EQ(Px(dev.Image(), 4, 4), 0u) << d.x << "," << d.y << (asRun ? " in a run" : "");
            EXPECT_EQ(ink, 1) << d.x << "," << d.y << (asRun ? " in a run" : "");
        }
}

// Thin solid lines on the device's own painter are drawn in runs; a device
// on a caller's painter draws each line at once. Random runs of lines (some
// joined, some of no length, some crossing the border, pens of two colours
// and a dashed one, a filled rectangle between) give the same pixels both ways.
TEST_F(QtDeviceTest, LineRunsGiveThePixelsOfSingleLines) {
    constexpr int kW = 300, kH = 200;
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> X(-40, kW + 40), Y(-40, kH + 40), step(-60, 60), pick(0, 9);
    struct TOp {
        int kind; // 0 line, 1 pen change, 2 rectangle
        TGdiPoint a, b;
        int pen;
    };
    for (int round = 0; round < 20; ++round) {
        std::vector<TOp> ops;
        TGdiPoint at{X(rng), Y(rng)};
        for (int i = 0; i < 400; ++i) {
            const int r = pick(rng);
            if (r == 0) {
                ops.push_back({1, {}, {}, pick(rng) % 3});
            } else if (r == 1 && i % 7 == 0) {
                ops.push_back({2, {X(rng), Y(rng)}, {X(rng), Y(rng)}, 0});
            } else {
                if (r == 2)
                    at = {X(rng), Y(rng)};
                const TGdiPoint to =
                    r == 3 ? TGdiPoint{at.x + 1, at.y} : TGdiPoint{at.x + step(rng), at.y + step(rng)};
                ops.push_back({0, at, to, 0});
                at = to;
            }
        }
        const TGdiRef<TGdiPen> pens[3] = {TGdiPen::Create(PS_SOLID, 1, 0x102030),
                                          TGdiPen::Create(PS_SOLID, 1, 0x0000FF),
                                          TGdiPen::Create(PS_DASH, 1, 0x00A000)};
        const TGdiRef<TGdiBrush> brush = TGdiBrush::CreateSolid(0xC0C0C0);
        const auto play = [&](TGdiDevice& dev) {
            dev.SelectObject(pens[0].get());
            dev.SelectObject(brush.get());
            for (const TOp& op : ops) {
                if (op.kind == 1) {
                    dev.SelectObject(pens[op.pen].get());
                } else if (op.kind == 2) {
                    dev.Rectangle(op.a.x, op.a.y, op.b.x, op.b.y);
                } else {
                    dev.MoveToEx(op.a.x, op.a.y, nullptr);
                    dev.LineTo(op.b.x, op.b.y);
                }
            }
        };
        TQtImageDevice runs(kW, kH);
        play(runs);
        runs.End();
        const QImage single = PainterImage(kW, kH, play);
        ASSERT_EQ(runs.Image(), single) << "round " << round;
    }
}

// Thin solid lines on an image inside the clip rectangle are put down by
// the device itself: they must be the painter's pixels in every direction
// and length (long shallow and steep ones, one and two pixels), in a
// rectangular clip region, across its edge (drawn by the painter), in a
// polygon region, and in order with the figures the painter fills. The
// reference is a device on a painter of the caller's, which the painter
// draws alone.
TEST_F(QtDeviceTest, ThinLinesOfTheImageDeviceAreThePaintersPixels) {
    constexpr int kW = 420, kH = 360;
    const TGdiRef<TGdiRegion> rect = TGdiRegion::CreateRect(30, 20, 390, 330);
    const TGdiPoint diamond[] = {{210, 5}, {415, 180}, {210, 355}, {5, 180}};
    const TGdiRef<TGdiRegion> polygon = TGdiRegion::CreatePolygon(diamond, 4, WINDING);
    const TGdiRef<TGdiBrush> brush = TGdiBrush::CreateSolid(0xC0C0C0);
    std::mt19937 rng(515);
    std::uniform_int_distribution<int> X(0, kW - 1), Y(0, kH - 1), len(0, 2), pick(0, 39);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    struct TOp {
        int kind; // 0 line, 1 clip, 2 rectangle
        int v[5];
    };
    std::vector<TOp> ops;
    for (int i = 0; i < 3000; ++i) {
        const int r = pick(rng);
        if (r == 0) {
            ops.push_back({1, {int(rng() % 3)}});
        } else if (r == 1) {
            ops.push_back({2, {X(rng), Y(rng), X(rng), Y(rng)}});
        } else {
            const int x = X(rng), y = Y(rng);
            const int reach[] = {2, 40, 400};
            const int d = reach[len(rng)];
            std::uniform_int_distribution<int> step(-d, d);
            ops.push_back({0, {x, y, x + step(rng), y + step(rng), int(rgb(rng))}});
        }
    }
    const auto play = [&](TGdiDevice& dev) {
        dev.SelectObject(brush.get());
        std::vector<TGdiRef<TGdiPen>> pens;
        for (const TOp& op : ops) {
            const int* v = op.v;
            if (op.kind == 1) {
                dev.SelectClipRgn(v[0] == 0 ? nullptr : v[0] == 1 ? rect.get() : polygon.get());
            } else if (op.kind == 2) {
                dev.Rectangle(v[0], v[1], v[2], v[3]);
            } else {
                pens.push_back(TGdiPen::Create(PS_SOLID, 1, TColorRef(v[4])));
                dev.SelectObject(pens.back().get());
                dev.MoveToEx(v[0], v[1], nullptr);
                dev.LineTo(v[2], v[3]);
            }
        }
    };
    TQtImageDevice direct(kW, kH);
    play(direct);
    direct.End();
    const QImage painted = PainterImage(kW, kH, play);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            differ += direct.Image().pixel(x, y) != painted.pixel(x, y);
    EXPECT_EQ(differ, 0);
}

// On an image of pixel ratio 2 the painter draws everything scaled: lines
// and texts of a device of its own there are the painter's too.
TEST_F(QtDeviceTest, ImageOfPixelRatioTwoIsDrawnByThePainter) {
    constexpr int kSide = 120;
    const TGdiRef<TGdiPen> pen = TGdiPen::Create(PS_SOLID, 1, 0x3050A0);
    TLogFontA lf{};
    lf.lfHeight = -12;
    lf.lfEscapement = 300;
    lf.lfQuality = 3;
    const TGdiRef<TGdiFont> font = TGdiFont::Create(lf);
    const auto play = [&](TGdiDevice& dev) {
        dev.SelectObject(pen.get());
        dev.SelectObject(font.get());
        dev.SetBkMode(TRANSPARENT);
        for (int k = 0; k < 20; ++k) {
            dev.MoveToEx(3 * k, 5, nullptr);
            dev.LineTo(50 - k, 55);
        }
        dev.TextOutW(20, 30, u"測点12", 4);
    };
    const auto image = [&] {
        QImage img(kSide, kSide, QImage::Format_RGB32);
        img.setDevicePixelRatio(2);
        img.fill(Qt::white);
        return img;
    };
    QImage own = image(), painted = image();
    {
        TQtPainterDevice dev(&own, EGdiDeviceKind::Memory);
        play(dev);
    }
    {
        QPainter painter(&painted);
        TQtPainterDevice dev(&painter, EGdiDeviceKind::Memory);
        play(dev);
    }
    EXPECT_EQ(own, painted);
    EXPECT_NE(own.pixel(90, 100), QColor(Qt::white).rgb()); // the lines reach the scaled place
}

// A large image (its own mapping) starts white, takes drawing, and its
// pixels outlive the device in a copy taken before the device goes; a
// copy changed afterwards leaves the first one alone.
TEST_F(QtDeviceTest, LargeImageOutlivesItsDevice) {
    constexpr int kW = 2100, kH = 1500; // 12.6 MB
    QImage kept;
    {
        TQtImageDevice dev(kW, kH);
        EXPECT_EQ(Px(dev.Image(), 0, 0), 0xFFFFFFu);
        EXPECT_EQ(Px(dev.Image(), kW - 1, kH - 1), 0xFFFFFFu);
        dev.MoveToEx(10, kH - 2, nullptr);
        dev.LineTo(kW - 10, kH - 2);
        dev.End();
        kept = dev.Image();
    }
    ASSERT_EQ(kept.size(), QSize(kW, kH));
    EXPECT_EQ(Px(kept, kW / 2, kH - 2), 0u);
    EXPECT_EQ(Px(kept, kW / 2, kH - 3), 0xFFFFFFu);
    QImage changed = kept;
    changed.setPixel(0, 0, 0xFF0000FFu);
    EXPECT_EQ(Px(kept, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Px(changed, 0, 0), 0x0000FFu);
}

// Pixels read while the painter is still active include the waiting lines.
TEST_F(QtDeviceTest, ImageShowsWaitingLines) {
    TQtImageDevice dev(20, 20);
    dev.MoveToEx(2, 5, nullptr);
    dev.LineTo(12, 5);
    EXPECT_EQ(Px(dev.Image(), 6, 5), 0u);
}

// A flush leaves the painter running: the image read after it holds exactly
// the pixels of a device that drew the same and ended, and drawing after it
// goes on with the pen, brush, modes and clip in force (the end result equals
// one device drawing everything without a flush).
TEST_F(QtDeviceTest, FlushShowsThePixelsOfAnEndedDeviceAndDrawingGoesOn) {
    constexpr int kW = 160, kH = 120;
    const TGdiRef<TGdiPen> solid = TGdiPen::Create(PS_SOLID, 1, 0x204080);
    const TGdiRef<TGdiPen> dashed = TGdiPen::Create(PS_DASH, 1, 0x00A000);
    const TGdiRef<TGdiPen> wide = TGdiPen::Create(PS_SOLID, 3, 0x0000FF);
    const TGdiRef<TGdiBrush> brush = TGdiBrush::CreateSolid(0xC0C0C0);
    const TGdiRef<TGdiRegion> clip = TGdiRegion::CreateRect(10, 8, 140, 110);
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> X(-10, kW + 10), Y(-10, kH + 10), kind(0, 7);
    struct TOp {
        int kind;
        int v[4];
    };
    std::vector<TOp> first, second;
    for (auto* ops : {&first, &second})
        for (int i = 0; i < 150; ++i)
            ops->push_back({kind(rng), {X(rng), Y(rng), X(rng), Y(rng)}});
    const auto play = [&](TGdiDevice& dev, const std::vector<TOp>& ops) {
        for (const TOp& op : ops) {
            const int* v = op.v;
            switch (op.kind) {
            case 0:
                dev.SelectObject((v[0] & 1 ? dashed : v[0] & 2 ? wide : solid).get());
                break;
            case 1:
                dev.Rectangle(v[0], v[1], v[2], v[3]);
                break;
            case 2:
                dev.Ellipse(v[0], v[1], v[2], v[3]);
                break;
            case 3:
                dev.SetPixel(v[0], v[1], 0x102030);
                break;
            case 4:
                dev.SelectClipRgn(v[0] & 1 ? clip.get() : nullptr);
                break;
            default:
                dev.MoveToEx(v[0], v[1], nullptr);
                dev.LineTo(v[2], v[3]);
                break;
            }
        }
    };
    const auto start = [&](TGdiDevice& dev) {
        dev.SelectObject(solid.get());
        dev.SelectObject(brush.get());
        dev.SetBkMode(TRANSPARENT);
    };
    TQtImageDevice flushed(kW, kH), firstOnly(kW, kH), whole(kW, kH);
    start(flushed);
    start(firstOnly);
    start(whole);
    play(flushed, first);
    flushed.Flush();
    play(firstOnly, first);
    firstOnly.End();
    ASSERT_EQ(flushed.Image(), firstOnly.Image());
    play(flushed, second);
    flushed.End();
    play(whole, first);
    play(whole, second);
    whole.End();
    EXPECT_EQ(flushed.Image(), whole.Image());
}

TEST_F(QtDeviceTest, RectangleAndPolygonFill) {
    TQtImageDevice dev(50, 50);
    auto brush = TGdiBrush::CreateSolid(0x0000FF);
    auto oldBrush = dev.SelectObject(brush.get());
    dev.Rectangle(5, 5, 15, 15); // black border on 5..14, red inside
    const TGdiPoint tri[] = {{20, 20}, {40, 20}, {20, 40}};
    dev.SelectObject(StockNullPen());
    dev.Polygon(tri, 3);
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 5, 5), 0u);
    EXPECT_EQ(Px(img, 14, 14), 0u);
    EXPECT_EQ(Px(img, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 10, 10), 0xFF0000u);
    EXPECT_EQ(Px(img, 24, 24), 0xFF0000u);
    EXPECT_EQ(Px(img, 38, 38), 0xFFFFFFu);
}

TEST_F(QtDeviceTest, RegionsFillAndClip) {
    TQtImageDevice dev(60, 60);
    auto outer = TGdiRegion::CreateRect(0, 0, 40, 40);
    auto hole = TGdiRegion::CreateRect(10, 10, 20, 20);
    auto ring = TGdiRegion::Combine(outer.get(), hole.get(), RGN_DIFF);
    auto green = TGdiBrush::CreateSolid(0x00FF00);
    dev.FillRgn(ring.get(), green.get());
    auto clip = TGdiRegion::CreateRect(45, 45, 50, 50);
    dev.SelectClipRgn(clip.get());
    dev.FillRect({40, 40, 60, 60}, green.get());
    dev.End();
    const QImage& img = dev.Image();
    EXPECT_EQ(Px(img, 5, 5), 0x00FF00u);
    EXPECT_EQ(Px(img, 15, 15), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 47, 47), 0x00FF00u);
    EXPECT_EQ(Px(img, 42, 42), 0xFFFFFFu);
    EXPECT_EQ(Px(img, 55, 55), 0xFFFFFFu);
}

// An arc runs from where the start radial meets the ellipse to where the end
// radial meets it; on a flat ellipse that point is not the one at the same
// angle on the stretched circle.
TEST_F(QtDeviceTest, ArcEndsWhereTheRadialsMeetTheEllipse) {
    // Box 0..100 x 0..50 (right and bottom excluded): centre (50, 25),
    // radii 50 and 25. Radials at 45 and 135 degrees, counter-clockwise: the
    // upper part of the ellipse between them.
    TQtImageDevice dev(110, 60);
    dev.Arc(0, 0, 101, 51, 100, -25, 0, -25);
    dev.End();
    const QImage& img = dev.Image();
    const auto blackNear = [&](double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int px = static_cast<int>(std::lround(x)) + dx,
                          py = static_cast<int>(std::lround(y)) + dy;
                if (img.valid(px, py) && Px(img, px, py) == 0)
                    return true;
            }
        return false;
    };
    // On the 45 degree radial: x = y = 50 * 25 / sqrt(50^2 + 25^2) from the centre.
    const double d = 50.0 * 25.0 / std::sqrt(50.0 * 50.0 + 25.0 * 25.0);
    EXPECT_TRUE(blackNear(50 + d, 25 - d));
    EXPECT_TRUE(blackNear(50 - d, 25 - d));
    EXPECT_TRUE(blackNear(50, 0));
    // The point at 45 degrees on the stretched circle lies at a radial angle
    // of about 26.6 degrees, outside the arc.
    const double c = std::sqrt(0.5);
    EXPECT_FALSE(blackNear(50 + 50 * c, 25 - 25 * c));
    EXPECT_FALSE(blackNear(50 - 50 * c, 25 - 25 * c));
}

// A polygon region holds the pixels whose centres lie inside the polygon:
// a square from (10, 10) to (20, 20) covers pixels 10 to 19, as the same
// rectangle region does, whether it clips or is filled.
TEST_F(QtDeviceTest, PolygonRegionCoversTheSamePixelsAsTheRectangle) {
    const TGdiPoint sq[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    auto poly = TGdiRegion::CreatePolygon(sq, 4, WINDING);
    auto green = TGdiBrush::CreateSolid(0x00FF00);
    for (bool clip : {true, false}) {
        SCOPED_TRACE(clip ? "clip" : "fill");
        TQtImageDevice dev(40, 40);
        if (clip) {
            dev.SelectClipRgn(poly.get());
            dev.FillRect({0, 0, 40, 40}, green.get());
        } else {
            dev.FillRgn(poly.get(), green.get());
        }
        dev.End();
        const QImage& img = dev.Image();
        for (int y = 5; y < 25; ++y)
            for (int x = 5; x < 25; ++x) {
                const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
                ASSERT_EQ(Px(img, x, y), inside ? 0x00FF00u : 0xFFFFFFu) << x << "," << y;
            }
    }
}

// Coordinates anywhere in the 32-bit range draw what is visible of the
// shape, without overflow or a stall.
TEST_F(QtDeviceTest, HugeCoordinatesDrawTheVisiblePart) {
    constexpr int H = INT32_MAX, L = INT32_MIN;
    struct TCase {
        const char* name;
        void (*draw)(TGdiDevice&);
        TGdiPoint black; // a pixel the visible part covers
    } cases[] = {
        {"diagonal line",
         [](TGdiDevice& d) {
             d.MoveToEx(L, L, nullptr);
             d.LineTo(H, H);
         },
         {20, 20}},
        {"flat line",
         [](TGdiDevice& d) {
             d.MoveToEx(10, 10, nullptr);
             d.LineTo(H, 10);
         },
         {60, 10}},
        {"rectangle", [](TGdiDevice& d) { d.Rectangle(-5, -5, H, 20); }, {30, 19}},
        {"full-range rectangle", [](TGdiDevice& d) { d.Rectangle(L, 30, H, 41); }, {30, 40}},
        {"round rectangle",
         [](TGdiDevice& d) {
             d.RoundRect(L, L, H, H, H, L);
             d.RoundRect(-5, -5, H, 20, 4, 4);
         },
         {30, 19}},
        {"flat ellipse", [](TGdiDevice& d) { d.Ellipse(-1000000000, 30, 1000000000, 61); }, {0, 30}},
        {"full-range ellipse", [](TGdiDevice& d) { d.Ellipse(L, L, H, H); }, {-1, -1}},
        {"arc", [](TGdiDevice& d) { d.Arc(L, L, H, H, 0, 0, H, L); }, {-1, -1}},
        {"polygon",
         [](TGdiDevice& d) {
             auto black = TGdiBrush::CreateSolid(0);
             d.SelectObject(black.get());
             const TGdiPoint p[] = {{L, L}, {H, 0}, {0, H}};
             d.Polygon(p, 3);
             d.SelectObject(StockWhiteBrush());
         },
         {5, 5}},
        {"wide pen",
         [](TGdiDevice& d) {
             auto pen = TGdiPen::Create(PS_SOLID, H, 0);
             d.SelectObject(pen.get());
             d.MoveToEx(L, 32, nullptr);
             d.LineTo(H, 32);
             d.SelectObject(StockBlackPen());
         },
         {0, 0}},
        {"frame and fill",
         [](TGdiDevice& d) {
             auto b = TGdiBrush::CreateSolid(0);
             d.FrameRect({L, 50, H, 60}, b.get());
             auto r = TGdiRegion::CreateRect(L, L, 5, H);
             d.FillRgn(r.get(), b.get());
         },
         {2, 30}},
        {"text",
         [](TGdiDevice& d) {
             TLogFontA lf{};
             lf.lfHeight = L;
             lf.lfWidth = L;
             lf.lfEscapement = L;
             lf.lfWeight = H;
             auto f = TGdiFont::Create(lf);
             d.SelectObject(f.get());
             const std::int32_t dx[] = {H, H};
             TGdiRect rc{L, L, H, H};
             d.ExtTextOutW(L, H, ETO_OPAQUE | ETO_CLIPPED, &rc, u"ab", 2, dx);
             d.DrawTextW(u"abc", 3, &rc, DT_CALCRECT);
             d.DrawTextW(u"abc", 3, &rc, DT_CENTER);
             d.SelectObject(StockSystemFont());
         },
         {-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TQtImageDevice dev(64, 64);
        c.draw(dev);
        dev.End();
        if (c.black.x >= 0) {
            EXPECT_EQ(Px(dev.Image(), c.black.x, c.black.y), 0u);
        }
        const std::string pdf = std::string(KEL_TEST_OUTPUT_DIR) + "/gdi-huge.pdf";
        std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
        TQtPdfDevice out(QString::fromStdString(pdf), 20, 20, 300);
        c.draw(out);
        out.End();
    }
}

// Gaps of styled pens show the background colour in opaque mode and what
// lies beneath in transparent mode.
TEST_F(QtDeviceTest, StyledPenGapsFollowTheBackgroundMode) {
    for (int mode : {OPAQUE, TRANSPARENT}) {
        SCOPED_TRACE(mode);
        TQtImageDevice dev(60, 10);
        auto red = TGdiBrush::CreateSolid(0x0000FF);
        dev.FillRect({0, 0, 60, 10}, red.get());
        auto pen = TGdiPen::Create(PS_DOT, 1, 0x000000);
        dev.SelectObject(pen.get());
        dev.SetBkMode(mode);
        dev.SetBkColor(0x00FF00);
        dev.MoveToEx(0, 5, nullptr);
        dev.LineTo(50, 5);
        dev.End();
        int dots = 0, gaps = 0, other = 0;
        for (int x = 0; x < 49; ++x) {
            const QRgb p = Px(dev.Image(), x, 5);
            if (p == 0)
                ++dots;
            else if (p == (mode == OPAQUE ? 0x00FF00u : 0xFF0000u))
                ++gaps;
            else
                ++other;
        }
        EXPECT_GT(dots, 15);
        EXPECT_GT(gaps, 15);
        EXPECT_EQ(other, 0);
        EXPECT_EQ(Px(dev.Image(), 50, 5), 0xFF0000u); // the end pixel is not drawn
    }
}

// Text fills its background only in opaque mode, whatever mode the lines
// drawn before it were drawn in.
TEST_F(QtDeviceTest, TextBackgroundFollowsTheModeAtTheText) {
    for (int mode : {TRANSPARENT, OPAQUE}) {
        SCOPED_TRACE(mode);
        TQtImageDevice dev(120, 40);
        auto red = TGdiBrush::CreateSolid(0x0000FF);
        dev.FillRect({0, 0, 120, 40}, red.get());
        dev.SetBkColor(0x00FF00);
        dev.SetBkMode(OPAQUE);
        dev.MoveToEx(0, 39, nullptr);
        dev.LineTo(120, 39);
        dev.SetBkMode(mode);
        TLogFontA lf{};
        lf.lfHeight = -20;
        auto font = TGdiFont::Create(lf);
        dev.SelectObject(font.get());
        dev.TextOutW(10, 5, u"WWW", 3);
        dev.End();
        int green = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
                if (Px(dev.Image(), x, y) == 0x00FF00u)
                    ++green;
        if (mode == TRANSPARENT)
            EXPECT_EQ(green, 0);
        else
            EXPECT_GT(green, 100);
    }
}

TEST_F(QtDeviceTest, JapaneseDefaultFacesResolveToNotoCjk) {
    TLogFontA lf{};
    lf.lfHeight = -24;
    lf.lfWeight = 700;
    // "ＭＳ ゴシック" in code page 932.
    const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53,
                                  0x83, 0x56, 0x83, 0x62, 0x83, 0x4E, 0};
    std::memcpy(lf.lfFaceName, face, sizeof(face));
    const QFont f = TQtPainterDevice::MakeFont(lf);
    EXPECT_EQ(f.pixelSize(), 24);
    EXPECT_EQ(f.weight(), QFont::Bold);
    EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("Noto Sans CJK JP"));
}

// Fonts are kept by description, yet a face alias set later takes effect.
TEST_F(QtDeviceTest, FaceAliasChangeReachesMadeFonts) {
    TLogFontA lf{};
    lf.lfHeight = -20;
    std::strcpy(lf.lfFaceName, "Alias Probe Face");
    const QString before = TQtPainterDevice::MakeFont(lf).family();
    SetFaceAlias("Alias Probe Face", "Noto Serif CJK JP");
    const QString after = TQtPainterDevice::MakeFont(lf).family();
    SetFaceAlias("Alias Probe Face", "");
    EXPECT_EQ(before, QStringLiteral("Alias Probe Face"));
    EXPECT_EQ(after, QStringLiteral("Noto Serif CJK JP"));
    EXPECT_EQ(TQtPainterDevice::MakeFont(lf).family(), QStringLiteral("Alias Probe Face"));
}

// The font of a description made right after another of the same
// description but for the code page its face is read in, or the case of
// the face's letters, is the family that face resolves to now.
TEST_F(QtDeviceTest, MadeFontsFollowTheFaceBytesAndTheCodePage) {
    const int saved = SystemCodePage();
    const std::string mincho932 = "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9";
    const struct {
        int codePage;
        std::string face;
    } steps[] = {
        {932, mincho932},    {932, mincho932},    {936, mincho932},    {936, mincho932}, {932, mincho932},
        {932, "Probe Face"}, {932, "PROBE FACE"}, {932, "Probe Face"}, {932, ""},        {932, mincho932},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.codePage);
        SCOPED_TRACE(step.face);
        SetSystemCodePage(step.codePage);
        TLogFontA lf{};
        lf.lfHeight = -20;
        lf.lfEscapement = 300;
        std::memcpy(lf.lfFaceName, step.face.data(), step.face.size());
        const std::string family = ResolveFaceName(TGdiFont::FaceNameOf(lf));
        EXPECT_EQ(TQtPainterDevice::MakeFont(lf).family(), QString::fromStdString(family));
    }
    SetSystemCodePage(saved);
}

// A face that is not installed (or none) is replaced by one of the pitch
// and family asked for: fixed pitch in the modern family gives a face whose
// characters all advance alike.
TEST_F(QtDeviceTest, PitchAndFamilyChooseTheFaceWhenTheNameIsUnknown) {
    for (const char* face : {"", "No Such Face"}) {
        SCOPED_TRACE(face);
        TLogFontA lf{};
        lf.lfHeight = -20;
        lf.lfPitchAndFamily = 0x31; // fixed pitch, modern
        std::memcpy(lf.lfFaceName, face, std::strlen(face));
        const QFontMetricsF fm(TQtPainterDevice::MakeFont(lf));
        EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QStringLiteral("iiii")),
                         fm.horizontalAdvance(QStringLiteral("WWWW")));
    }
}

TEST_F(QtDeviceTest, TextIsDrawnInTheTextColour) {
    TQtImageDevice dev(200, 60);
    TLogFontA lf{};
    lf.lfHeight = -32;
    std::memcpy(lf.lfFaceName, "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", 9); // "ＭＳ 明朝"
    auto font = TGdiFont::Create(lf);
    dev.SelectObject(font.get());
    dev.SetBkMode(TRANSPARENT);
    dev.SetTextColor(0x0000FF);
    dev.SetTextAlign(TA_TOP | TA_LEFT);
    dev.TextOutW(10, 10, u"道路", 2);
    TGdiSize sz{};
    ASSERT_TRUE(dev.GetTextExtentPoint32W(u"道路", 2, &sz));
    EXPECT_GE(sz.cx, 60); // two full-width characters of 32 pixels
    dev.End();
    int red = 0;
    const QImage& img = dev.Image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Px(img, x, y) == 0xFF0000u)
                ++red;
    EXPECT_GT(red, 50);
    // Nothing left of the start point or above the top.
    for (int y = 0; y < 60; ++y)
        EXPECT_EQ(Px(img, 5, y), 0xFFFFFFu);
    for (int x = 0; x < 200; ++x)
        EXPECT_EQ(Px(img, x, 5), 0xFFFFFFu);
}

// Escapement turns the text counter-clockwise about its reference point;
// the alignment places the reference point on the text's box in the text's
// own frame. Each case names the quadrant around the point that the ink
// must keep to.
TEST_F(QtDeviceTest, EscapementAndAlignmentPlaceTheText) {
    struct TCase {
        int escapement;
        std::uint32_t align;
        bool left, above; // ink left of / above the reference point (else right / below)
    } cases[] = {
        {0, TA_TOP | TA_LEFT, false, false},    {0, TA_BOTTOM | TA_RIGHT, true, true},
        {900, TA_TOP | TA_LEFT, false, true},   // runs upwards, glyphs to the right
        {900, TA_BOTTOM | TA_LEFT, true, true}, // runs upwards, glyphs to the left
        {2700, TA_TOP | TA_LEFT, true, false},  // runs downwards, glyphs to the left
        {1800, TA_TOP | TA_LEFT, true, true},   // upside down, running left
        {-900, TA_TOP | TA_LEFT, true, false},  // as 2700
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.escapement);
        SCOPED_TRACE(c.align);
        TQtImageDevice dev(200, 200);
        TLogFontA lf{};
        lf.lfHeight = -20;
        lf.lfEscapement = c.escapement;
        auto font = TGdiFont::Create(lf);
        dev.SelectObject(font.get());
        dev.SetBkMode(TRANSPARENT);
        dev.SetTextAlign(c.align);
        dev.TextOutW(100, 100, u"WWW", 3);
        dev.End();
        int ink = 0, stray = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                if (Px(dev.Image(), x, y) == 0xFFFFFFu)
                    continue;
                ++ink;
                // One pixel of slack at the reference lines.
                const bool okX = c.left ? x <= 100 : x >= 99;
                const bool okY = c.above ? y <= 100 : y >= 99;
                if (!okX || !okY)
                    ++stray;
            }
        EXPECT_GT(ink, 50);
        EXPECT_EQ(stray, 0);
    }
}

// Texts on images are put down from masks kept per font, turn, alignment
// and characters (straight into the image inside its clip rectangle, else
// through the painter when turned). Each text must come out with the pixels
// the painter gives it, also through a clip that cuts it: the reference is
// the same text drawn through a clip rectangle over the whole image, which
// the painter draws itself. Texts
// that share the kept key with another font, characters or alignment, and
// the same text again in another colour and place, catch a mask that is not
// told apart or not coloured anew.
TEST_F(QtDeviceTest, TextsFromMasksMatchThePainter) {
    constexpr int kSide = 160;
    struct TText {
        int height, escapement, x, y;
        const char* face;
        std::u16string text;
        std::uint32_t align;
        TColorRef color;
    };
    std::vector<TText> texts;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pos(40, kSide - 40);
    const int escapements[] = {10, 375, 1234, -455, 2999, 900, 0, 3600};
    const std::uint32_t aligns[] = {TA_TOP | TA_LEFT, TA_BOTTOM | TA_CENTER, TA_BOTTOM | TA_RIGHT,
                                    TA_BASELINE | TA_LEFT};
    for (int e : escapements)
        for (int h : {-9, -16})
            for (const char* face : {"", "MS Mincho"})
                texts.push_back(
                    {h, e, pos(rng), pos(rng), face, u"測点12", aligns[texts.size() % 4], 0x0000FF});
    // Same key as an earlier one but for one part each; the first again,
    // elsewhere and in another colour.
    const TText first = texts.front();
    texts.push_back({first.height, first.escapement, 50, 60, first.face, u"測点13", first.align, 0x00FF00});
    texts.push_back(
        {first.height - 1, first.escapement, 70, 40, first.face, first.text, first.align, 0x00FF00});
    texts.push_back(
        {first.height, first.escapement + 1, 60, 90, first.face, first.text, first.align, 0x00FF00});
    texts.push_back(
        {first.height, first.escapement, 90, 70, first.face, first.text, TA_BASELINE | TA_CENTER, 0x00FF00});
    texts.push_back(
        {first.height, first.escapement, 100, 100, first.face, first.text, first.align, 0xFF0000});
    TQtPainterDevice::ClearTextMasks();
    for (const TText& t : texts) {
        SCOPED_TRACE(t.escapement);
        SCOPED_TRACE(t.height);
        SCOPED_TRACE(t.face);
        TQtImageDevice masked(kSide, kSide), painted(kSide, kSide);
        TLogFontA lf{};
        lf.lfHeight = t.height;
        lf.lfEscapement = t.escapement;
        lf.lfQuality = 3; // aliased, as the plot asks
        std::strncpy(lf.lfFaceName, t.face, sizeof lf.lfFaceName - 1);
        auto font = TGdiFont::Create(lf);
        const TGdiRect whole{0, 0, kSide, kSide};
        // Every third text through a clip rectangle that cuts it.
        const bool cut = &t - texts.data() < 48 && (&t - texts.data()) % 3 == 0;
        const TGdiRef<TGdiRegion> clip = TGdiRegion::CreateRect(0, 0, t.x + 4, kSide);
        for (TQtImageDevice* d : {&masked, &painted}) {
            if (cut)
                d->SelectClipRgn(clip.get());
            d->SelectObject(font.get());
            d->SetBkMode(TRANSPARENT);
            d->SetTextAlign(t.align);
            d->SetTextColor(t.color);
        }
        masked.TextOutW(t.x, t.y, t.text.data(), static_cast<int>(t.text.size()));
        painted.ExtTextOutW(t.x, t.y, ETO_CLIPPED, &whole, t.text.data(), static_cast<int>(t.text.size()),
                            nullptr);
        masked.End();
        painted.End();
        const TInkDiffer c = Compare(masked.Image(), painted.Image());
        EXPECT_GT(c.Ink, cut ? 0 : 10);
        EXPECT_EQ(c.Differ, 0);
    }
    // The texts were drawn from masks (the aliased fonts give whole pixels).
    EXPECT_GE(TQtPainterDevice::TextMaskCount(), 20u);
}

// A kept mask is told apart by the face its font resolves to: the same
// text in the same description after a face alias changes is the new
// face's, as the painter draws it, and differs from the one before.
TEST_F(QtDeviceTest, TextMasksFollowAFaceAliasChange) {
    constexpr int kSide = 120;
    TLogFontA lf{};
    lf.lfHeight = -24;
    lf.lfEscapement = 300;
    lf.lfQuality = 3;
    std::strcpy(lf.lfFaceName, "Alias Probe Face");
    const auto font = TGdiFont::Create(lf);
    const auto draw = [&] {
        TQtImageDevice masked(kSide, kSide), painted(kSide, kSide);
        const TGdiRect whole{0, 0, kSide, kSide};
        for (TQtImageDevice* d : {&masked, &painted}) {
            d->SelectObject(font.get());
            d->SetBkMode(TRANSPARENT);
        }
        masked.TextOutW(20, 80, u"測点12", 4);
        painted.ExtTextOutW(20, 80, ETO_CLIPPED, &whole, u"測点12", 4, nullptr);
        masked.End();
        painted.End();
        const TInkDiffer c = Compare(masked.Image(), painted.Image());
        EXPECT_GT(c.Ink, 10);
        EXPECT_EQ(c.Differ, 0);
        return masked.Image();
    };
    TQtPainterDevice::ClearTextMasks();
    const QImage before = draw();
    SetFaceAlias("Alias Probe Face", "Noto Serif CJK JP");
    const QImage after = draw();
    SetFaceAlias("Alias Probe Face", "");
    const QImage again = draw();
    EXPECT_NE(before, after);
    EXPECT_EQ(before, again);
    EXPECT_GE(TQtPainterDevice::TextMaskCount(), 2u);
}

// Texts of a view zoomed far in: the kept masks stay within their byte
// budget however many large texts are drawn, and a text too large for a
// mask is drawn by the painter (same pixels) without a mask being kept.
TEST_F(QtDeviceTest, TextMasksStayWithinTheirMemory) {
    constexpr int kSide = 600;
    TQtPainterDevice::ClearTextMasks();
    const auto draw = [&](TQtImageDevice& d, int height, const std::u16string& text, bool viaMask) {
        TLogFontA lf{};
        lf.lfHeight = height;
        lf.lfEscapement = 300;
        lf.lfQuality = 3;
        auto font = TGdiFont::Create(lf);
        d.SelectObject(font.get());
        d.SetBkMode(TRANSPARENT);
        d.SetTextColor(0x0000FF);
        const TGdiRect whole{0, 0, kSide, kSide};
        if (viaMask)
            d.TextOutW(20, 300, text.data(), static_cast<int>(text.size()));
        else
            d.ExtTextOutW(20, 300, ETO_CLIPPED, &whole, text.data(), static_cast<int>(text.size()), nullptr);
        d.End();
    };
    // 400 distinct texts of about 300 x 120 pixels: over 100 MiB as masks.
    for (int i = 0; i < 400; ++i) {
        TQtImageDevice d(kSide, kSide);
        draw(d, -60,
             u"測点No." + std::u16string(1, char16_t(u'A' + i % 26)) +
                 std::u16string(1, char16_t(u'0' + i / 26)),
             true);
        ASSERT_LE(TQtPainterDevice::TextMaskBytes(), std::size_t(64) << 20);
    }
    EXPECT_GT(TQtPainterDevice::TextMaskCount(), 20u);
    EXPECT_GT(TQtPainterDevice::TextMaskBytes(), std::size_t(16) << 20)
        << "large masks are kept while they fit";

    // One text whose mask would be far over a mebibyte.
    TQtPainterDevice::ClearTextMasks();
    TQtImageDevice masked(kSide, kSide), painted(kSide, kSide);
    draw(masked, -400, u"測点", true);
    draw(painted, -400, u"測点", false);
    EXPECT_EQ(TQtPainterDevice::TextMaskCount(), 0u);
    const TInkDiffer c = Compare(masked.Image(), painted.Image());
    EXPECT_GT(c.Ink, 1000);
    EXPECT_EQ(c.Differ, 0);
}

// More distinct texts than a thread keeps masks of: the masks stay within
// their count, only the least used go (most stay), and a text whose mask
// went is drawn from a new mask with the painter's pixels.
TEST_F(QtDeviceTest, TextMasksPastTheirCountAreMadeAgainAlike) {
    constexpr int kSide = 64;
    constexpr std::size_t kKept = 8192;
    TQtPainterDevice::ClearTextMasks();
    const auto draw = [&](TQtImageDevice& d, int escapement, const std::u16string& text, bool viaMask) {
        TLogFontA lf{};
        lf.lfHeight = -12;
        lf.lfEscapement = escapement;
        lf.lfQuality = 3;
        auto font = TGdiFont::Create(lf);
        d.SelectObject(font.get());
        d.SetBkMode(TRANSPARENT);
        d.SetTextColor(0x00AA00);
        const TGdiRect whole{0, 0, kSide, kSide};
        if (viaMask)
            d.TextOutW(20, 40, text.data(), static_cast<int>(text.size()));
        else
            d.ExtTextOutW(20, 40, ETO_CLIPPED, &whole, text.data(), static_cast<int>(text.size()), nullptr);
        d.End();
    };
    const auto label = [](int i) {
        std::u16string s = u"No.";
        for (const char ch : std::to_string(i))
            s += char16_t(ch);
        return s;
    };
    TQtImageDevice first(kSide, kSide);
    draw(first, 450, label(0), true);
    ASSERT_EQ(TQtPainterDevice::TextMaskCount(), 1u);
    std::size_t most = 0;
    for (int i = 1; i < int(kKept) + 1500; ++i) {
        TQtImageDevice d(kSide, kSide);
        draw(d, 450 + i % 7, label(i), true);
        most = std::max(most, TQtPainterDevice::TextMaskCount());
    }
    EXPECT_LE(most, kKept);
    EXPECT_GT(TQtPainterDevice::TextMaskCount(), most / 2);
    // The last texts are the ones kept: drawn again, they are found and
    // add no mask, and are put down with the painter's pixels.
    const std::size_t kept = TQtPainterDevice::TextMaskCount();
    for (int i = int(kKept) + 1500 - 1000; i < int(kKept) + 1500; ++i) {
        TQtImageDevice again(kSide, kSide), painter(kSide, kSide);
        draw(again, 450 + i % 7, label(i), true);
        if (i % 97 == 0) {
            draw(painter, 450 + i % 7, label(i), false);
            EXPECT_EQ(Compare(again.Image(), painter.Image()).Differ, 0) << i;
        }
    }
    EXPECT_EQ(TQtPainterDevice::TextMaskCount(), kept);
    TQtImageDevice masked(kSide, kSide), painted(kSide, kSide);
    draw(masked, 450, label(0), true);
    draw(painted, 450, label(0), false);
    const TInkDiffer c = Compare(masked.Image(), painted.Image());
    EXPECT_GT(c.Ink, 10);
    EXPECT_EQ(c.Differ, 0);
}

// Texts of one image drawn again in the order of the last drawing, in
// another order, after the masks were cleared and after masks were dropped
// for room (those kept move): every image is the painter's, text for text.
TEST_F(QtDeviceTest, TextMasksAskedForInAnyOrderMatchThePainter) {
    constexpr int kW = 256, kH = 192, kTexts = 40;
    TQtPainterDevice::ClearTextMasks();
    const auto draw = [&](TQtImageDevice& d, const std::vector<int>& order, bool viaMask) {
        const TGdiRect whole{0, 0, kW, kH};
        for (const int i : order) {
            TLogFontA lf{};
            lf.lfHeight = -10 - i % 3;
            lf.lfEscapement = 300 * (i % 5);
            lf.lfQuality = 3;
            auto font = TGdiFont::Create(lf);
            d.SelectObject(font.get());
            d.SetBkMode(TRANSPARENT);
            d.SetTextColor(0x102030u * static_cast<std::uint32_t>(i % 7 + 1));
            std::u16string s = u"No.";
            for (const char ch : std::to_string(i))
                s += char16_t(ch);
            const int x = 20 + (i * 37) % (kW - 60), y = 20 + (i * 53) % (kH - 40);
            if (viaMask)
                d.TextOutW(x, y, s.data(), static_cast<int>(s.size()));
            else
                d.ExtTextOutW(x, y, ETO_CLIPPED, &whole, s.data(), static_cast<int>(s.size()), nullptr);
        }
        d.End();
    };
    std::vector<int> forward(kTexts), backward, odd;
    for (int i = 0; i < kTexts; ++i)
        forward[i] = i;
    backward.assign(forward.rbegin(), forward.rend());
    for (int i = 1; i < kTexts; i += 2)
        odd.push_back(i);
    const struct {
        const std::vector<int>* order;
        // 0: as they are, 1: cleared before, 2: 9000 other masks made
        // before, these texts asked for among them (kept, and moved)
        int clear;
    } passes[] = {{&forward, 0}, {&forward, 0}, {&backward, 0}, {&forward, 1},
                  {&odd, 0},     {&forward, 2}, {&forward, 0},  {&backward, 0}};
    for (const auto& pass : passes) {
        if (pass.clear == 1)
            TQtPainterDevice::ClearTextMasks();
        if (pass.clear == 2)
            for (int k = 0; k < 9000; ++k) {
                TQtImageDevice other(32, 32);
                TLogFontA lf{};
                lf.lfHeight = -12;
                lf.lfQuality = 3;
                auto font = TGdiFont::Create(lf);
                other.SelectObject(font.get());
                other.SetBkMode(TRANSPARENT);
                const std::u16string s = u"x" + std::u16string(1, char16_t(u'A' + k % 26)) +
                                         std::u16string(1, char16_t(u'a' + k / 26 % 26)) +
                                         std::u16string(1, char16_t(u'0' + k / 676));
                other.TextOutW(2, 20, s.data(), static_cast<int>(s.size()));
                other.End();
                if (k % 500 == 0) {
                    TQtImageDevice scratch(kW, kH);
                    draw(scratch, forward, true);
                }
            }
        TQtImageDevice masked(kW, kH), painted(kW, kH);
        draw(masked, *pass.order, true);
        draw(painted, *pass.order, false);
        const TInkDiffer c = Compare(masked.Image(), painted.Image());
        EXPECT_GT(c.Ink, 100) << pass.order->size() << " " << pass.clear;
        EXPECT_EQ(c.Differ, 0) << pass.order->size() << " " << pass.clear;
    }
    EXPECT_GT(TQtPainterDevice::TextMaskCount(), 0u);
}

// Text of a PDF as pdftotext (poppler) reads it back.
std::string PdfText(const std::string& file) {
    std::string text;
    FILE* p = popen(("pdftotext -enc UTF-8 '" + file + "' - 2>/dev/null").c_str(), "r");
    if (!p)
        return text;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        text.append(buf, n);
    pclose(p);
    return text;
}

// Latin letters and digits in the Japanese faces come back out of the PDF,
// whether the text is drawn whole or character by character with advances.
TEST_F(QtDeviceTest, PdfTextKeepsLatinAndDigitsInJapaneseFaces) {
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/gdi-pdf-text.pdf";
    std::filesystem::create_directories(KEL_TEST_OUTPUT_DIR);
    std::filesystem::remove(file);
    const char* faces[] = {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", // "ＭＳ ゴシック"
                           "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9"};                // "ＭＳ 明朝"
    const std::u16string lines[] = {u"測点 No.0123 EP", u"起点 BP 4567", u"KP 89+12.5"};
    {
        TQtPdfDevice dev(QString::fromStdString(file), 200, 150, 150);
        dev.SetBkMode(TRANSPARENT);
        dev.SetTextAlign(TA_TOP | TA_LEFT);
        int y = 20;
        for (const char* face : faces) {
            TLogFontA lf{};
            lf.lfHeight = -24;
            lf.lfQuality = 3;
            std::memcpy(lf.lfFaceName, face, std::strlen(face));
            auto font = TGdiFont::Create(lf);
            dev.SelectObject(font.get());
            for (const std::u16string& s : lines) {
                dev.TextOutW(20, y, s.data(), static_cast<int>(s.size()));
                // Per-character advances: 24 px for full-width, 12 for the others.
                std::vector<std::int32_t> dx;
                for (char16_t ch : s)
                    dx.push_back(ch >= 0x3000 ? 24 : 12);
                dev.ExtTextOutW(600, y, 0, nullptr, s.data(), static_cast<int>(s.size()), dx.data());
                y += 60;
            }
        }
        dev.End();
    }
    const std::string text = PdfText(file);
    for (const char* want : {"測点 No.0123 EP", "起点 BP 4567", "KP 89+12.5"}) {
        std::size_t count = 0;
        for (std::size_t at = text.find(want); at != std::string::npos; at = text.find(want, at + 1))
            ++count;
        EXPECT_GE(count, 2u) << want << "\n" << text; // at least the whole-string line in both faces
    }
    // The per-character lines: the same characters, whatever spacing the
    // reader puts between glyphs that the advances moved apart.
    std::string squeezed;
    for (char ch : text)
        if (ch != ' ')
            squeezed += ch;
    for (const char* want : {"測点No.0123EP", "起点BP4567", "KP89+12.5"}) {
        std::size_t count = 0;
        for (std::size_t at = squeezed.find(want); at != std::string::npos; at = squeezed.find(want, at + 1))
            ++count;
        EXPECT_EQ(count, 4u) << want << "\n" << text;
    }
}

} // namespace
} // namespace kel::gdi

// Fontconfig keeps its configuration for the life of the process; that is
// not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
