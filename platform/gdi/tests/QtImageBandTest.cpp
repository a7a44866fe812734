// Bands of an image device, each drawing its rows from a thread of its own,
// give the pixels the whole device gives, for every kind of primitive over
// band edges and under every kind of clip.
#include "platform/gdi/qt/QtPainterDevice.h"
#include "platform/gdi/tests/GuiApp.h"
#include "platform/gdi/tests/ImageDiff.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace kel::gdi {
namespace {

constexpr int kW = 420, kH = 300;

enum class EClip { None, Rect, Polygon };

void SelectClip(TGdiDevice& d, EClip clip) {
    if (clip == EClip::Rect) {
        auto r = TGdiRegion::CreateRect(31, 17, kW - 45, kH - 23);
        d.SelectClipRgn(r.get());
    } else if (clip == EClip::Polygon) {
        const TGdiPoint pts[] = {{10, 5}, {kW - 20, 40}, {kW - 60, kH - 10}, {40, kH - 50}, {kW / 2, kH / 2}};
        auto r = TGdiRegion::CreatePolygon(pts, 5, ALTERNATE);
        d.SelectClipRgn(r.get());
    }
}

// A seeded scene of every primitive the device draws, many of them over
// the image's edges; the same seed draws the same scene on any device.
void DrawScene(TGdiDevice& d, unsigned seed, EClip clip) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(-40, kW + 40), y(-40, kH + 40), small(1, 60), colour(0, 0xFFFFFF);
    SelectClip(d, clip);
    const int penStyles[] = {PS_SOLID, PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT};
    const char* faces[] = {"ＭＳ ゴシック", "Arial"};
    for (int i = 0; i < 400; ++i) {
        const int kind = i % 12;
        const int width = i % 7 == 0 ? 1 + small(rng) % 9 : 1;
        auto pen = TGdiPen::Create(penStyles[i % 5], width, TColorRef(colour(rng)));
        d.SelectObject(pen.get());
        auto brush = i % 3 == 0 ? TGdiBrush::CreateHollow() : TGdiBrush::CreateSolid(TColorRef(colour(rng)));
        d.SelectObject(brush.get());
        d.SetBkMode(i % 4 == 0 ? OPAQUE : TRANSPARENT);
        d.SetBkColor(TColorRef(colour(rng)));
        const int x0 = x(rng), y0 = y(rng);
        switch (kind) {
        case 0:
        case 1: {
            // Lines of every slope and length, some along band edges.
            d.MoveToEx(x0, i % 5 == 0 ? (i * 37) % kH : y0, nullptr);
            d.LineTo(x(rng), i % 5 == 0 ? (i * 37) % kH : y(rng));
            break;
        }
        case 2: {
            TGdiPoint pts[7];
            for (auto& p : pts)
                p = {x0 + small(rng) - 30, y0 + 3 * small(rng) - 90};
            d.Polyline(pts, 7);
            break;
        }
        case 3: {
            TGdiPoint pts[6];
            for (auto& p : pts)
                p = {x0 + 2 * small(rng) - 60, y0 + 2 * small(rng) - 60};
            d.SetPolyFillMode(i % 2 ? WINDING : ALTERNATE);
            d.Polygon(pts, 6);
            break;
        }
        case 4:
            d.Rectangle(x0, y0, x0 + 2 * small(rng), y0 + 2 * small(rng));
            break;
        case 5:
            d.RoundRect(x0, y0, x0 + 2 * small(rng), y0 + 2 * small(rng), small(rng), small(rng));
            break;
        case 6:
            d.Ellipse(x0, y0, x0 + 3 * small(rng), y0 + 3 * small(rng));
            break;
        case 7: {
            const int w = 3 * small(rng), h = 3 * small(rng);
            if (i % 2)
                d.Arc(x0, y0, x0 + w, y0 + h, x(rng), y(rng), x(rng), y(rng));
            else
                d.Pie(x0, y0, x0 + w, y0 + h, x(rng), y(rng), x(rng), y(rng));
            break;
        }
        case 8: {
            const TGdiRect rc{x0, y0, x0 + small(rng), y0 + small(rng)};
            d.FillRect(rc, brush.get());
            d.SetPixel(x(rng) % kW, y(rng) % kH, TColorRef(colour(rng)));
            break;
        }
        case 9: {
            const TGdiPoint pts[] = {{x0, y0}, {x0 + 50, y0 + 10}, {x0 + 20, y0 + 70}};
            auto rgn = TGdiRegion::CreatePolygon(pts, 3, ALTERNATE);
            d.FillRgn(rgn.get(), brush.get());
            break;
        }
        case 10:
        case 11: {
            // Texts: aliased and smooth fonts, turned, Japanese.
            TLogFontA lf{};
            lf.lfHeight = -(8 + small(rng) % 40);
            lf.lfEscapement = i % 3 == 0 ? (small(rng) * 61) % 3600 : 0;
            lf.lfQuality = i % 2 ? 3 : 0;
            lf.lfCharSet = 128;
            std::strncpy(lf.lfFaceName, faces[i % 2], sizeof lf.lfFaceName - 1);
            auto font = TGdiFont::Create(lf);
            d.SelectObject(font.get());
            d.SetTextColor(TColorRef(colour(rng)));
            d.SetTextAlign(i % 4 == 0 ? TA_CENTER | TA_BASELINE : TA_LEFT | TA_TOP);
            const std::u16string s = i % 2 ? u"道路 No.12" : u"ABCgjy";
            if (i % 5 == 0) {
                const TGdiRect rc{x0 - 10, y0 - 10, x0 + 80, y0 + 30};
                d.ExtTextOutW(x0, y0, ETO_OPAQUE, &rc, s.data(), int(s.size()), nullptr);
            } else if (i % 7 == 0) {
                TGdiRect rc{x0, y0, x0 + 90, y0 + 60};
                d.DrawTextW(s.data(), int(s.size()), &rc, DT_CENTER | DT_WORDBREAK);
            } else {
                d.TextOutW(x0, y0, s.data(), int(s.size()));
            }
            break;
        }
        }
    }
    d.SelectClipRgn(nullptr);
}

QImage Whole(unsigned seed, EClip clip) {
    TQtImageDevice dev(kW, kH);
    DrawScene(dev, seed, clip);
    dev.End();
    return dev.Image().copy();
}

QImage Banded(unsigned seed, EClip clip, const std::vector<int>& edges) {
    TQtImageDevice dev(kW, kH);
    EXPECT_TRUE(dev.CanSplitBands());
    std::vector<std::unique_ptr<TGdiDevice>> bands;
    for (size_t k = 0; k + 1 < edges.size(); ++k)
        bands.push_back(dev.MakeBand(edges[k], edges[k + 1]));
    std::vector<std::thread> threads;
    for (auto& b : bands)
        threads.emplace_back([&, band = b.get()] {
            DrawScene(*band, seed, clip);
            band->Flush();
        });
    for (auto& t : threads)
        t.join();
    bands.clear();
    dev.End();
    return dev.Image().copy();
}

// Seeded runs of separate lines: thin solid ones (put into the image's
// pixels) of every slope and length down to a single pixel, inside, across
// and outside the clip and the image, now and then in a styled or wide pen
// (drawn by the painter); as runs through LineSegments or one by one.
void DrawLineRuns(TGdiDevice& d, unsigned seed, EClip clip, bool asRuns) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> x(-40, kW + 40), y(-40, kH + 40), step(-4, 4), colour(0, 0xFFFFFF);
    SelectClip(d, clip);
    std::vector<TGdiPoint> ends;
    for (int run = 0; run < 120; ++run) {
        const int style = run % 9 == 4 ? PS_DASH : PS_SOLID, width = run % 11 == 7 ? 3 : 1;
        auto pen = TGdiPen::Create(style, width, TColorRef(colour(rng)));
        d.SelectObject(pen.get());
        ends.clear();
        TGdiPoint at{x(rng), y(rng)};
        const int n = 1 + run % 40;
        for (int k = 0; k < n; ++k) {
            TGdiPoint to;
            switch ((run + k) % 6) {
            case 0: // far, of any slope
                to = {x(rng), y(rng)};
                break;
            case 1: // along a row or a column
                to = k % 2 ? TGdiPoint{at.x, y(rng)} : TGdiPoint{x(rng), at.y};
                break;
            case 2: // no length
                to = at;
                break;
            default: // a few pixels on, as the pieces of a curve
                to = {at.x + step(rng), at.y + step(rng)};
                break;
            }
            ends.push_back(at);
            ends.push_back(to);
            at = k % 3 ? to : TGdiPoint{x(rng), y(rng)};
        }
        if (asRuns) {
            EXPECT_TRUE(d.LineSegments(ends.data(), int(ends.size() / 2)));
        } else {
            for (size_t k = 0; k < ends.size(); k += 2) {
                d.MoveToEx(ends[k].x, ends[k].y, nullptr);
                d.LineTo(ends[k + 1].x, ends[k + 1].y);
            }
        }
        EXPECT_EQ(d.CurrentPosition(), ends.back());
    }
    d.SelectClipRgn(nullptr);
}

QImage LineRuns(unsigned seed, EClip clip, bool asRuns, const std::vector<int>& edges) {
    TQtImageDevice dev(kW, kH);
    if (edges.size() <= 2) {
        DrawLineRuns(dev, seed, clip, asRuns);
    } else {
        std::vector<std::unique_ptr<TGdiDevice>> bands;
        for (size_t k = 0; k + 1 < edges.size(); ++k)
            bands.push_back(dev.MakeBand(edges[k], edges[k + 1]));
        for (auto& b : bands) {
            DrawLineRuns(*b, seed, clip, asRuns);
            b->Flush();
        }
    }
    dev.End();
    return dev.Image().copy();
}

TEST(QtImageBands, LineRunsDrawTheLinesOneByOne) {
    testing::EnsureGuiApp();
    const std::vector<std::vector<int>> splits = {
        {0, kH}, {0, 150, kH}, {0, 1, 37, 38, 120, 121, 250, 299, kH}};
    for (EClip clip : {EClip::None, EClip::Rect, EClip::Polygon})
        for (unsigned seed : {1u, 2u, 3u, 4u}) {
            const QImage ref = LineRuns(seed, clip, false, {0, kH});
            for (const auto& edges : splits)
                EXPECT_EQ(testing::DifferingRows(LineRuns(seed, clip, true, edges), ref), "")
                    << "clip " << int(clip) << ", seed " << seed << ", " << edges.size() - 1 << " bands";
        }
    // Nothing to draw.
    TQtImageDevice dev(8, 8);
    EXPECT_FALSE(dev.LineSegments(nullptr, 1));
    const TGdiPoint one[] = {{1, 1}, {5, 5}};
    EXPECT_FALSE(dev.LineSegments(one, 0));
}

TEST(QtImageBands, BandsDrawThePixelsOfTheWholeDevice) {
    testing::EnsureGuiApp();
    const std::vector<std::vector<int>> splits = {
        {0, kH},
        {0, 150, kH},
        {0, 100, 200, kH},
        {0, 1, 37, 38, 120, 121, 250, 299, kH},
        {0, 19, 38, 57, 76, 95, 114, 133, 152, 171, 190, 209, 228, 247, 266, 285, kH},
    };
    for (EClip clip : {EClip::None, EClip::Rect, EClip::Polygon})
        for (unsigned seed : {1u, 2u, 3u}) {
            const QImage ref = Whole(seed, clip);
            for (const auto& edges : splits)
                EXPECT_EQ(testing::DifferingRows(Banded(seed, clip, edges), ref), "")
                    << "clip " << int(clip) << ", seed " << seed << ", " << edges.size() - 1 << " bands";
        }
}

// The rows a band puts back are the ones it found: on a fresh image (one
// colour throughout), with a dot in the band's first or last row or just
// outside it, and with a line across it.
TEST(QtImageBands, BandsPutBackTheirRowsAndReportInkBeyondTheirFigure) {
    testing::EnsureGuiApp();
    struct TCase {
        const char* name;
        TGdiPoint from, to; // drawn on the device before the band (none when equal)
    };
    const TCase cases[] = {
        {"fresh", {0, 0}, {0, 0}},
        {"dot in the first row", {7, 100}, {8, 100}},
        {"dot in the last row", {kW - 1, 199}, {kW, 199}},
        {"dot above", {7, 99}, {8, 99}},
        {"dot below", {7, 200}, {8, 200}},
        {"line across", {0, 90}, {kW, 210}},
    };
    for (const TCase& c : cases) {
        TQtImageDevice dev(kW, kH);
        if (!(c.from == c.to)) {
            dev.MoveToEx(c.from.x, c.from.y, nullptr);
            dev.LineTo(c.to.x, c.to.y);
            dev.Flush();
        }
        const QImage before = dev.Image().copy();
        auto band = dev.MakeBand(100, 200);
        ASSERT_NE(band, nullptr);
        const int top = 120, bottom = 140;
        band->SetBandInkRows(&top, &bottom);
        band->MoveToEx(10, 125, nullptr);
        band->LineTo(300, 135);
        EXPECT_FALSE(band->BandInkOutside()) << c.name;
        band->MoveToEx(10, 110, nullptr);
        band->LineTo(300, 135);
        band->MoveToEx(kW - 1, 100, nullptr);
        band->LineTo(kW - 1, 200);
        EXPECT_TRUE(band->BandInkOutside()) << c.name;
        band->Flush();
        EXPECT_NE(dev.Image(), before) << c.name;
        band->RestoreBandRows();
        EXPECT_EQ(testing::DifferingRows(dev.Image(), before), "") << c.name;
    }
    // A band made while a pen is lent to the device holds it itself: it
    // draws with it after the loan has ended and the lender dropped it.
    {
        TQtImageDevice dev(kW, kH);
        auto pen = TGdiPen::Create(PS_SOLID, 1, 0x0000FF);
        auto prev = dev.LendObject(pen.get());
        auto band = dev.MakeBand(100, 200);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(pen->RefCount(), 2);
        dev.EndLoan(std::move(prev));
        pen.reset();
        EXPECT_EQ(band->CurrentPen()->Color(), 0x0000FFu);
        band->MoveToEx(0, 150, nullptr);
        band->LineTo(kW, 150);
        band->Flush();
        EXPECT_EQ(dev.Image().pixel(10, 150) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(dev.CurrentPen(), StockBlackPen());
    }
    // Devices that draw elsewhere than their own image are not split.
    QImage img(50, 50, QImage::Format_RGB32);
    QPainter p(&img);
    TQtPainterDevice onPainter(&p, EGdiDeviceKind::Display);
    EXPECT_FALSE(onPainter.CanSplitBands());
    EXPECT_EQ(onPainter.MakeBand(0, 10), nullptr);
}

} // namespace
} // namespace kel::gdi
