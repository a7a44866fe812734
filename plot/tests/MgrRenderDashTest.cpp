// Dashed and solid thin lines, polylines, arcs and circles plotted on an
// image give the pixels of the walker and device path they replaced: every
// dash put down on its own (MoveToEx, LineTo: the device's line-by-line
// path) with its ends found as that walker found them. The former walker
// is kept below as the reference; scenes run over scales, turns, both
// axis kinds, origins, device offsets, clip rectangles and patterns.
#include "platform/gdi/qt/QtPainterDevice.h"
#include "plot/Plotan.h"
#include "plot/internal/MgrInternal.h"

#include "platform/gdi/tests/GuiApp.h"
#include "platform/gdi/tests/ImageDiff.h"
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kel::mgr {
namespace {

// ---- the reference: the walker and the thin polyline as they were

void RefWalkDashes(TMgrCtrl* c, TLINEPTN& p, double x1, double y1, double x2, double y2,
                   const TStrokeRec* rec) {
    if (p.nCnt <= 1) {
        if (rec) {
            const TGdiPoint a = DevicePoint(c, x1, y1), b = DevicePoint(c, x2, y2);
            DispatchSegment(c, *rec, a.x, a.y, b.x, b.y);
        } else {
            DrawWorldSegment(c, x1, y1, x2, y2);
        }
        return;
    }
    // The distance as DirectionDistance gives it; the direction only once a
    // point inside the segment or a stroke direction needs it.
    const double ddx = x2 - x1, ddy = y2 - y1;
    const double L = std::hypot(ddx, ddy);
    if (!(L >= 1e-6) || !std::isfinite(L))
        return;
    double theta = 0, ct = 0, st = 0;
    bool haveDir = false;
    const auto direction = [&] {
        if (haveDir)
            return;
        theta = std::atan2(ddy, ddx);
        if (theta < 0)
            theta += kTwoPi;
        ct = std::cos(theta);
        st = std::sin(theta);
        haveDir = true;
    };
    const int cnt = std::min(p.nCnt, 10);
    const double w = HalfPenWidthPx(c);
    const bool outline = (c->nLineType & 0x200) != 0;
    if (Wide(c) || rec)
        direction();

    TStrokeRec plain;
    plain.kind = Wide(c) ? 1 : 0;
    plain.startCap = plain.endCap = -1;
    // Thin pieces are plain device lines: their stroke directions are
    // never read.
    plain.startDir = plain.kind != 0 || rec ? DeviceDir(c, theta) : 0.0;
    plain.startHalf = w;
    TStrokeRec first = plain, last = plain;
    if (rec) {
        first = *rec;
        first.endCap = -1;
        first.endDir = DeviceDir(c, theta);
        first.endHalf = w;
        last = *rec;
        last.startCap = -1;
        last.startDir = DeviceDir(c, theta);
        last.startHalf = w;
    }
    const auto at = [&](double h) {
        // The end of the segment: its end point's pixel, when the point the
        // direction gives (a few last bits away) is sure to round the same;
        // a point inside: the pixel of the point along the segment's own
        // ratios, on the same condition.
        TGdiPoint q;
        if (!haveDir) {
            if (h == L ? EndPixel(c, x1, y1, x2, y2, L, q)
                       : PixelOfNearPoint(c, x1, y1, x2, y2, x1 + h * (ddx / L), y1 + h * (ddy / L), L, q))
                return q;
        }
        direction();
        return DevicePoint(c, x1 + h * ct, y1 + h * st);
    };

    TGdiPoint pen = DevicePoint(c, x1, y1);
    const TStrokeRec* current = &first;
    int i = 0;
    double h = 0;
    if (p.nIdx >= 0) {
        const int idx = p.nIdx % cnt;
        if (outline)
            first.startCap = 0;
        h = p.dBlank;
        bool covered = false;
        double carry = 0;
        if (h >= L) {
            covered = true;
            carry = h - L;
            h = L;
            if (outline)
                first.endCap = 0;
        }
        const TGdiPoint q = at(h);
        if (idx & 1) {
            pen = q;
        } else {
            const TGdiPoint a = DevicePoint(c, x1, y1);
            DispatchSegment(c, first, a.x, a.y, q.x, q.y);
            pen = q;
        }
        if (covered) {
            p.dBlank = std::fabs(carry);
            return;
        }
        current = &plain;
        i = idx + 1;
    }
    // Each repeat advances by the pattern total (> 0), and the callers keep
    // segments below 10000 repeats; the bound only guards against misuse.
    const long long maxSteps = 10000LL * cnt * 4 + 64;
    for (long long step = 0; step < maxSteps; ++step) {
        i %= cnt;
        h += p.dLen[i];
        const TStrokeRec* r = current;
        bool end = false;
        double carry = 0;
        if (h >= L) {
            end = true;
            carry = h - L;
            h = L;
            if (outline)
                last.endCap = 0;
            r = &last;
        }
        const TGdiPoint q = at(h);
        if (i & 1) {
            pen = q;
        } else {
            DispatchSegment(c, *r, pen.x, pen.y, q.x, q.y);
            pen = q;
        }
        if (end) {
            p.nIdx = i;
            p.dBlank = std::fabs(carry);
            return;
        }
        current = &plain;
        ++i;
    }
    // Not reached for a sound pattern: finish the segment solid.
    const TGdiPoint q = at(L);
    DispatchSegment(c, last, pen.x, pen.y, q.x, q.y);
    p.nIdx = -1;
    p.dBlank = 0;
}

void RefThinSolidPolyline(TMgrCtrl* c, const TMgrPointX* pts, int n) {
    // One buffer per thread: a drawing has many short polylines.
    thread_local std::vector<TGdiPoint> d;
    DevicePointList(c, pts, n, d);
    if (d.size() == 1) {
        std::int32_t x1 = d[0].x, y1 = d[0].y, x2 = d[0].x + 1, y2 = d[0].y;
        if (ClipSegment(x1, y1, x2, y2) != 0)
            GdiSegment(c->vphDC, x1, y1, x2, y2);
        return;
    }
    for (std::size_t k = 1; k < d.size(); ++k) {
        std::int32_t x1 = d[k - 1].x, y1 = d[k - 1].y, x2 = d[k].x, y2 = d[k].y;
        if (ClipSegment(x1, y1, x2, y2) != 0)
            GdiSegment(c->vphDC, x1, y1, x2, y2);
    }
}

double RefReducedLength(const TMgrCtrl* c, const TMgrPointX* pts, int n) {
    TMgrPointX last = pts[0];
    double length = 0;
    for (int k = 1; k < n; ++k) {
        const double d = std::hypot(pts[k].X - last.X, pts[k].Y - last.Y);
        if (d >= c->Margin[6]) {
            last = pts[k];
            length += d;
        }
    }
    return length;
}

// mgrLine and the thin paths of mgrPolyline_Ptn over the reference walker.
void RefLine(TMgrCtrl* c, double x1, double y1, double x2, double y2) {
    TSelectGuard sel(c, true);
    if (c->nLinePtnCnt <= 1) {
        DrawWorldSegment(c, x1, y1, x2, y2);
        return;
    }
    TLINEPTN p{};
    double total = 0;
    const bool visible = FillLinePattern(c, p, total);
    if (!visible || !(std::hypot(x2 - x1, y2 - y1) / total < 10000)) {
        const std::int32_t saved = c->nLinePtnCnt;
        c->nLinePtnCnt = 1;
        DrawWorldSegment(c, x1, y1, x2, y2);
        c->nLinePtnCnt = saved;
        return;
    }
    RefWalkDashes(c, p, x1, y1, x2, y2, nullptr);
}

void RefPolyline(TMgrCtrl* c, int count, const TMgrPointX* pts, TLINEPTN& p) {
    ASSERT_FALSE(Wide(c));
    TSelectGuard sel(c, false);
    double total = 0;
    if (c->nLinePtnCnt > 1) {
        const bool resume = p.nCnt > 1;
        const std::int32_t idx = p.nIdx;
        const double blank = p.dBlank;
        FillLinePattern(c, p, total);
        if (resume && p.nCnt > 1 && idx >= 0 && idx < p.nCnt && std::isfinite(blank) && blank >= 0) {
            p.nIdx = idx;
            p.dBlank = std::min(blank, p.dLen[idx]);
        }
    } else {
        p.nCnt = 1;
        p.nIdx = -1;
        p.dBlank = 0;
    }
    if (p.nCnt <= 1 || !(RefReducedLength(c, pts, count) / total < 10000)) {
        RefThinSolidPolyline(c, pts, count);
        return;
    }
    for (int k = 1; k < count; ++k)
        RefWalkDashes(c, p, pts[k - 1].X, pts[k - 1].Y, pts[k].X, pts[k].Y, nullptr);
}

// ---- scenes

constexpr int kW = 400, kH = 300; // 100 x 75 mm of paper, 4 pixels a millimetre

struct TView {
    std::int32_t scale;
    std::int32_t axis;
    double angle;  // of the world on the paper
    double paperX; // where the world origin point lies on the paper (mm)
    double worldX, worldY;
    std::int32_t orgX, orgY; // device origin offset (mgrSetMgrOrg)
    TGdiRect clip;
};

struct TPattern {
    std::int32_t count;
    double lens[6];
};

void SetUpView(TMgrCtrl& c, gdi::TGdiDevice* dev, const TView& v) {
    mgrSetClipRect(v.clip.left, v.clip.top, v.clip.right, v.clip.bottom);
    mgrSetMgrOrg(v.orgX, v.orgY);
    mgrInit(&c, dev);
    mgrSetVVPort(&c, kW, kH);
    mgrSetVVSize(&c, 100, 75);
    mgrSetScale(&c, v.scale);
    mgrSetAxis(&c, v.axis);
    mgrSetV0Point(&c, v.paperX, v.paperX * 0.6, v.worldX, v.worldY, v.angle);
    mgrSetVPort(&c, 0, 0, kW, kH);
}

enum class EPath { Product, Reference };

// Seeded figures in the view (and beyond its edges): lines, polylines,
// arcs of the plotting library's division and finely divided circles (as a
// drawing keeps them), the pattern running on from figure to figure as in
// a plot; solid figures now and then.
QImage DrawScene(const TView& v, const TPattern& pat, unsigned seed, EPath path) {
    gdi::TQtImageDevice dev(kW, kH);
    TMgrCtrl c{};
    SetUpView(c, &dev, v);
    const double span = 100.0 * v.scale / 1000; // world width of the paper
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(-0.15 * span, 1.15 * span), step(-0.08 * span, 0.08 * span),
        radius(0.002 * span, 0.2 * span), turn(0, 2 * kPi);
    std::uniform_int_distribution<int> colour(0, 0xFFFFFF);
    // World points around the view's origin point.
    const auto P = [&](double x, double y) {
        return TMgrPointX{v.worldX + x - 0.3 * span, v.worldY + y - 0.3 * span, 0};
    };
    TLINEPTN running{};
    running.nCnt = -1;
    const auto polyline = [&](const std::vector<TMgrPointX>& pts) {
        if (path == EPath::Product)
            mgrPolyline_Ptn(&c, std::int32_t(pts.size()), pts.data(), &running, 0);
        else
            RefPolyline(&c, int(pts.size()), pts.data(), running);
    };
    for (int i = 0; i < 120; ++i) {
        if (i % 13 == 5)
            mgrSXFLineStyle(&c, 0, 0, nullptr);
        else
            mgrSXFLineStyle(&c, 0, pat.count, pat.lens);
        mgrSetPen(&c, 1, gdi::TColorRef(colour(rng)));
        if (i % 17 == 0)
            running.nCnt = -1; // a new figure starts the pattern afresh
        switch (i % 4) {
        case 0: {
            const TMgrPointX a = P(pos(rng), pos(rng));
            const TMgrPointX b =
                i % 8 ? TMgrPointX{a.X + step(rng), a.Y + step(rng), 0} : P(pos(rng), pos(rng));
            if (path == EPath::Product)
                mgrLine(&c, a.X, a.Y, b.X, b.Y);
            else
                RefLine(&c, a.X, a.Y, b.X, b.Y);
            break;
        }
        case 1: {
            std::vector<TMgrPointX> pts{P(pos(rng), pos(rng))};
            for (int k = 0; k < 10; ++k)
                pts.push_back({pts.back().X + step(rng), pts.back().Y + step(rng), 0});
            polyline(pts);
            break;
        }
        case 2: {
            const TMgrPointX m = P(pos(rng), pos(rng));
            const double a1 = turn(rng), a2 = i % 3 ? a1 + 1.5 : a1 + 2 * kPi;
            polyline(CircleArcPoints(&c, m.X, m.Y, radius(rng), a1, a2));
            break;
        }
        default: {
            // A circle divided far finer than its pixels, as a drawing's circles are.
            const TMgrPointX m = P(pos(rng), pos(rng));
            const double r = radius(rng), a1 = turn(rng), a2 = a1 + (i % 3 ? 1.5 : 2 * kPi);
            std::vector<TMgrPointX> pts;
            const int n = 250;
            for (int k = 0; k < n; ++k) {
                const double t = k + 1 < n ? a1 + (a2 - a1) / (n - 1) * k : a2;
                pts.push_back({m.X + r * std::cos(t), m.Y + r * std::sin(t), 0});
            }
            polyline(pts);
            break;
        }
        }
    }
    dev.End();
    mgrInitClipRect();
    mgrSetMgrOrg(0, 0);
    return dev.Image().copy();
}

int Ink(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

// A device value's pixel found without the division gives what the
// rounded hundredths rounded give: on every hundredth's edge and beside
// it (a last bit either way), both signs, from tiny values to the largest
// ones and beyond, the values neither takes as numbers, and values spread
// over every magnitude; the sure pixel of a value and its bound is that
// pixel wherever it is sure.
TEST(DevicePixels, EqualTheRoundedHundredthsRounded) {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1e-9,
                                  -1e-9,
                                  1e-8,
                                  -1e-8,
                                  0.004,
                                  0.005,
                                  0.0049999,
                                  -0.005,
                                  0.5,
                                  -0.5,
                                  0.495,
                                  0.505,
                                  -0.495,
                                  -0.505,
                                  1.5,
                                  -1.5,
                                  99999999.5,
                                  -99999999.5,
                                  1e8,
                                  -1e8,
                                  1e9,
                                  -1e9,
                                  5e9,
                                  1e13,
                                  -1e13,
                                  1e300,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    for (const double k : {0.0, 1.0, 7.0, 2999.0, 4000.0, 65535.0, 1234567.0, 99999998.0})
        for (const int r : {0, 1, 49, 50, 51, 99})
            for (const double sign : {1.0, -1.0}) {
                const double v = sign * (k + r / 100.0);
                for (const double e : {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300), v + 0.005,
                                       v - 0.005, std::nextafter(v + 0.005, 1e300),
                                       std::nextafter(v + 0.005, -1e300), std::nextafter(v - 0.005, -1e300)})
                    values.push_back(e);
            }
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < 200000; ++i)
        values.push_back((unit(rng) < 0.5 ? -1 : 1) * std::pow(10.0, -10 + 20 * unit(rng)));
    int sure = 0;
    for (const double v : values) {
        const std::int32_t want = DeviceInt(Round2(v));
        ASSERT_EQ(DevicePixel(v), want) << std::hexfloat << v;
        std::int32_t got = 0;
        if (CertainDeviceInt(v, 1e-9, got)) {
            ASSERT_EQ(got, want) << std::hexfloat << v;
            ++sure;
        }
    }
    EXPECT_GT(sure, 100000);
}

TEST(DashedPlotPixels, EqualTheDashByDashWalk) {
    kel::testing::EnsureGuiApp();
    const TGdiRect all{-16383, -16383, 16383, 16383};
    const TView views[] = {
        // scale, axis, angle, paper point, world point, device offset, clip
        {1000, 0, 0, 0, 0, 0, 0, 0, all},
        {200, 0, 0, 3.3, 17.25, -4.5, 0, 0, all},
        {2500, 1, 0, 12.7, 1000.3, 2000.7, 0, 0, all},
        {1261, 0, 0.7, 50, 4000, 4000, 0, 0, all},
        {5000, 1, 2.1, 7.1, -333.3, 71.9, 13, -7, all},
        {500, 0, 0, 0, 0, 0, -40, 25, {-3, -3, kW + 2, kH + 2}},
        {1000, 0, 0.3, 20, 0, 0, 0, 0, {37, 41, 301, 222}},
        {10000, 1, 4.4, 33.3, 123456.789, 98765.4321, 5, 5, {100, 0, 250, kH}},
        {1000, 0, 0, 1.234, 0.1, 0.1, 0, 0, {0, 120, kW, 121}},
    };
    const TPattern patterns[] = {
        {2, {2, 1}},
        {4, {3, 1, 0.5, 1}},
        {6, {5, 0.7, 0.3, 0.7, 0.3, 0.7}},
        {2, {0.25, 0.25}},
    };
    int viewNo = 0;
    for (const TView& v : views) {
        int patNo = 0;
        for (const TPattern& pat : patterns) {
            for (unsigned seed : {1u, 2u}) {
                const QImage ref = DrawScene(v, pat, seed, EPath::Reference);
                EXPECT_GT(Ink(ref), 20) << "view " << viewNo;
                EXPECT_EQ(kel::testing::DifferingRows(DrawScene(v, pat, seed, EPath::Product), ref), "")
                    << "view " << viewNo << ", pattern " << patNo << ", seed " << seed;
            }
            ++patNo;
        }
        ++viewNo;
    }
}

// Polylines about as long as 10000 repeats of the pattern, on either side of
// that bound (dashed below it, solid above): zigzags through the view, and
// lines with a burst of points stepping back and forth within half a pixel
// in their middle, so that all their points run far longer than the points
// kept do (dashed while those kept stay below the bound).
TEST(DashedPlotPixels, PathsNearTheRepeatBound) {
    kel::testing::EnsureGuiApp();
    const TView v{1000, 0, 0, 0, 0, 0, 0, 0, {-16383, -16383, 16383, 16383}};
    const TPattern pat{2, {0.5, 0.5}};
    struct TCase {
        bool burst;
        double f; // the length of all points over the bound
    };
    const TCase cases[] = {{false, 0.99}, {false, 0.9999999}, {false, 1.0000001}, {false, 1.01},
                           {true, 0.5},   {true, 1.5},        {true, 3}};
    const auto scene = [&](EPath path, const TCase& cs) {
        gdi::TQtImageDevice dev(kW, kH);
        TMgrCtrl c{};
        SetUpView(c, &dev, v);
        mgrSXFLineStyle(&c, 0, pat.count, pat.lens);
        mgrSetPen(&c, 1, gdi::TColorRef(0x203040));
        TLINEPTN probe{};
        double total = 0;
        FillLinePattern(&c, probe, total);
        EXPECT_GT(total, 0);
        const double bound = 10000 * total;
        std::vector<TMgrPointX> pts;
        if (!cs.burst) {
            // Strokes of 90 m two pixels (half a metre) apart, joined at
            // their ends, the last piece cut to the length.
            pts.push_back({5, 5, 0});
            double left = cs.f * bound;
            for (int k = 0; left > 0; ++k) {
                const TMgrPointX b = pts.back();
                const double d = std::min(k % 2 ? 0.5 : 90.0, left);
                if (k % 2)
                    pts.push_back({b.X, b.Y + d, 0});
                else
                    pts.push_back({k % 4 ? b.X - d : b.X + d, b.Y, 0});
                left -= d;
            }
        } else {
            // A pixel is a quarter metre here: steps of 0.4 pixels.
            const double jitter = 0.1;
            pts.push_back({10, 30, 0});
            const int n = int(cs.f * bound / jitter) + 2;
            for (int k = 0; k < n; ++k)
                pts.push_back({50 + (k % 2 ? jitter : 0), 30, 0});
            pts.push_back({90, 30, 0});
        }
        TLINEPTN p{};
        p.nCnt = -1;
        if (path == EPath::Product)
            mgrPolyline_Ptn(&c, std::int32_t(pts.size()), pts.data(), &p, 0);
        else
            RefPolyline(&c, int(pts.size()), pts.data(), p);
        dev.End();
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
        return dev.Image().copy();
    };
    for (const TCase& cs : cases) {
        const QImage ref = scene(EPath::Reference, cs);
        EXPECT_GT(Ink(ref), 50) << cs.burst << " " << cs.f;
        EXPECT_EQ(kel::testing::DifferingRows(scene(EPath::Product, cs), ref), "") << cs.burst << " " << cs.f;
    }
}

// Dashed polylines along the clip rectangle's sides, a few pixels beyond
// them and back inside, the pattern running on from piece to piece: the
// pixels of the dash-by-dash walk, and the pattern state it leaves, bit
// for bit. Patterns of pieces under a pixel (single-pixel dashes), of one
// pixel (long runs of pieces in one segment, more than one device run in
// a polyline) and coarser ones; views turned and not, with a device offset.
TEST(DashedPlotPixels, PolylinesBeyondAndAcrossTheClipRectangle) {
    kel::testing::EnsureGuiApp();
    const TGdiRect clip{60, 50, 340, 250};
    const TView views[] = {
        {1000, 0, 0, 0, 0, 0, 0, 0, clip},
        {1261, 1, 0.7, 50, 4000, 4000, 0, 0, clip},
        {500, 0, 2.1, 12.7, -333.3, 71.9, 13, -7, clip},
    };
    const TPattern patterns[] = {
        {2, {0.1, 0.15}},
        {2, {0.25, 0.25}},
        {4, {3, 1, 0.5, 1}},
        {6, {5, 0.7, 0.3, 0.7, 0.3, 0.7}},
    };
    // How far beyond a side a run goes (pixels; negative: inside).
    const double offsets[] = {-1, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.01, 4, 7};
    const auto scene = [&](const TView& v, const TPattern& pat, EPath path, std::vector<TLINEPTN>& states) {
        gdi::TQtImageDevice dev(kW, kH);
        TMgrCtrl c{};
        SetUpView(c, &dev, v);
        mgrSXFLineStyle(&c, 0, pat.count, pat.lens);
        // World points of device points (as the view maps them; the offset
        // moves the device).
        const auto world = [&](double dx, double dy) {
            TMgrPointX q{0, 0, 0};
            Inverse(&c, dx + v.orgX, dy + v.orgY, q.X, q.Y);
            return q;
        };
        const double l = clip.left, t = clip.top, r = clip.right, b = clip.bottom;
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> along(0, 1), jitter(-0.5, 0.5);
        TLINEPTN running{};
        running.nCnt = -1;
        int figure = 0;
        for (const double o : offsets) {
            // Runs along each side at o beyond it, entered and left across
            // the side; then one zigzag over the corners.
            std::vector<TMgrPointX> pts;
            const double u = along(rng), w = along(rng);
            pts.push_back(world(l + 20 + 30 * u, t + 30));
            pts.push_back(world(l + 25, t - o));
            pts.push_back(world(r - 25 - 30 * w, t - o + jitter(rng)));
            pts.push_back(world(r - 10, t - o));
            pts.push_back(world(r + o, t + 12));
            pts.push_back(world(r + o + jitter(rng), b - 40 * u));
            pts.push_back(world(r + o, b + o));
            pts.push_back(world(l + 100 * w, b + o));
            pts.push_back(world(l - o, b - 3));
            pts.push_back(world(l - o, t + 5 + 20 * u));
            pts.push_back(world(l - o - 1, t - o - 1));
            pts.push_back(world(l + 150, t + 80));
            mgrSetPen(&c, 1, gdi::TColorRef(0x102030 + 0x091307 * figure++));
            if (path == EPath::Product)
                mgrPolyline_Ptn(&c, std::int32_t(pts.size()), pts.data(), &running, 0);
            else
                RefPolyline(&c, int(pts.size()), pts.data(), running);
            states.push_back(running);
        }
        // Long segments wholly inside, crossing each other in two colours,
        // and a long one far beyond a side between two inside.
        for (int k = 0; k < 3; ++k) {
            const std::vector<TMgrPointX> pts{world(l + 2, t + 2 + 60 * k), world(r - 2, b - 2 - 50 * k),
                                              world(r - 2, t + 2),          world(r + 500, t - 200),
                                              world(l - 300, t - 150),      world(l + 3, b - 3)};
            mgrSetPen(&c, 1, gdi::TColorRef(k % 2 ? 0x0000C0 : 0xC00000));
            if (path == EPath::Product)
                mgrPolyline_Ptn(&c, std::int32_t(pts.size()), pts.data(), &running, 0);
            else
                RefPolyline(&c, int(pts.size()), pts.data(), running);
            states.push_back(running);
        }
        dev.End();
        mgrInitClipRect();
        mgrSetMgrOrg(0, 0);
        return dev.Image().copy();
    };
    int viewNo = 0;
    for (const TView& v : views) {
        int patNo = 0;
        for (const TPattern& pat : patterns) {
            std::vector<TLINEPTN> refStates, states;
            const QImage ref = scene(v, pat, EPath::Reference, refStates);
            EXPECT_GT(Ink(ref), 200) << "view " << viewNo << ", pattern " << patNo;
            EXPECT_EQ(kel::testing::DifferingRows(scene(v, pat, EPath::Product, states), ref), "")
                << "view " << viewNo << ", pattern " << patNo;
            ASSERT_EQ(states.size(), refStates.size());
            for (size_t k = 0; k < states.size(); ++k) {
                EXPECT_EQ(states[k].nIdx, refStates[k].nIdx) << "view " << viewNo << ", pattern " << patNo;
                const double got = states[k].dBlank, want = refStates[k].dBlank;
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
                    << "view " << viewNo << ", pattern " << patNo << ", figure " << k << ": " << got
                    << " against " << want;
            }
            ++patNo;
        }
        ++viewNo;
    }
}

} // namespace
} // namespace kel::mgr
