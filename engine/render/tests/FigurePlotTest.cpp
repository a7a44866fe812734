// Plot procedures against the same drawing made another way: a circle drawn
// through its division must give the device exactly what the division's
// points give as a polyline (the circle's path passes over points that stay
// in one pixel without converting them), and a circle whose division is due
// what the list of that division gives.
#include "RenderFixture.h"

#include "engine/drawing/CircleDivision.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/RecordingDevice.h"
#include "plot/Plotan.h"
#include "plot/PlotanPoint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kel::rtest {
namespace {

struct TView {
    const char* name;
    int32_t axis;  // 0 mathematical, 1 surveying
    int32_t scale; // 1:scale
    double angle;  // view rotation, radians
    double x0, y0; // world point at the paper origin
};

class CircleDivisionPlot : public RenderFixture {
protected:
    static constexpr int kW = 1200, kH = 900;

    void Setup(TMgrCtrl& ctl, gdi::TGdiDevice* dev, const TView& v) {
        mgrInit(&ctl, dev);
        mgrSetVVPort(&ctl, kW, kH);
        mgrSetVVSize(&ctl, kW * 25.4 / 96, kH * 25.4 / 96);
        mgrSetVPort(&ctl, 0, 0, kW, kH);
        mgrSetAxis(&ctl, v.axis);
        mgrSetScale(&ctl, v.scale);
        mgrSetV0Point(&ctl, 0, 0, v.x0, v.y0, v.angle);
    }

    // The records of one figure plotted alone (in a window of the device,
    // its segments clipped to it, when one is given).
    std::vector<gdi::TGdiRecord> Plot(const TView& v, THeader* h, const gdi::TGdiRect* window = nullptr) {
        gdi::TRecordingDevice dev(kW, kH, gdi::EGdiDeviceKind::Memory, 96);
        TMgrCtrl ctl{};
        Setup(ctl, &dev, v);
        TMgrRect saved{};
        mgrGetClipRect(&saved);
        if (window)
            mgrSetClipRect(window->left, window->top, window->right, window->bottom);
        brelOnePlotStd(&ctl, p_, h, nullptr);
        mgrSetClipRect(saved.left, saved.top, saved.right, saved.bottom);
        return dev.Records();
    }

    // A circle whose division is due and a polyline of every point that
    // division would hold, both in one line style and colour.
    std::pair<THeader*, THeader*> DueCircleAndItsPoints(double cx, double cy, double r, double s1, double s2,
                                                        int16_t style, int color) {
        THeader* circle = AddCircle(cx, cy, r, 0, s1, s2);
        auto* c = static_cast<TCircle*>(circle->lpData);
        EXPECT_TRUE(DivideCircleToPlotPoly(c));
        const std::vector<TPointX> pts(c->PlotPoly.lpPoint,
                                       c->PlotPoly.lpPoint + std::max(0, int(c->PlotPoly.nN)));
        BrelFreeMem(c->PlotPoly.lpPoint);
        MarkDivisionDue(c->PlotPoly);
        THeader* poly = AddPolyline(pts);
        for (THeader* h : {circle, poly}) {
            h->nAttr = style;
            h->nColor = decltype(h->nColor)(color);
        }
        return {circle, poly};
    }

    // The extent one figure gives in extent mode (x0, y0, x1, y1); false
    // when it gives none.
    bool Extent(const TView& v, THeader* h, double lim[4]) {
        gdi::TRecordingDevice dev(kW, kH, gdi::EGdiDeviceKind::Memory, 96);
        TMgrCtrl ctl{};
        Setup(ctl, &dev, v);
        ctl.nModeFlag = (ctl.nModeFlag & ~0xFF) | 1;
        mgrLimInit(&ctl);
        brelOnePlotStd(&ctl, p_, h, nullptr);
        for (int i = 0; i < 4; ++i)
            lim[i] = ctl.LimPoint[i];
        return lim[0] <= lim[2] && lim[1] <= lim[3];
    }
};

void ExpectSameRecords(const std::vector<gdi::TGdiRecord>& a, const std::vector<gdi::TGdiRecord>& b,
                       const std::string& what) {
    ASSERT_EQ(a.size(), b.size()) << what;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(int(a[i].op), int(b[i].op)) << what << " record " << i;
        EXPECT_EQ(a[i].penColor, b[i].penColor) << what << " record " << i;
        ASSERT_EQ(a[i].points.size(), b[i].points.size()) << what << " record " << i;
        for (size_t k = 0; k < a[i].points.size(); ++k) {
            EXPECT_EQ(a[i].points[k].x, b[i].points[k].x) << what << " record " << i << " point " << k;
            EXPECT_EQ(a[i].points[k].y, b[i].points[k].y) << what << " record " << i << " point " << k;
        }
    }
}

TEST_F(CircleDivisionPlot, CircleGivesTheDeviceWhatItsDivisionGivesAsAPolyline) {
    const TView views[] = {
        {"surveying 1:500", 1, 500, 0, 0, 0},
        {"surveying 1:5000 turned", 1, 5000, 0.7, 120, -80},
        {"mathematical 1:1000", 0, 1000, 0, 0, 0},
        {"mathematical 1:250 turned", 0, 250, -2.1, 30, 40},
        {"far coordinates 1:2000", 1, 2000, 0.3, -95000, 148000},
        {"coarse 1:50000", 1, 50000, 0, 0, 0},
    };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (const TView& v : views) {
        // Circles and arcs around the view's corner, from sub-pixel to much
        // larger than the view, solid (style 0) and dashed (style 1).
        const double span = 0.3 * v.scale;
        for (int k = 0; k < 40; ++k) {
            const double r = std::pow(10.0, -1 + 4 * unit(rng)) * v.scale / 1000;
            const double cx = v.x0 + span * unit(rng), cy = v.y0 + span * unit(rng);
            const double s1 = 2 * std::numbers::pi * unit(rng);
            const double s2 = k % 3 == 0 ? 0 : s1 + 0.05 + 6 * unit(rng);
            THeader* circle = AddCircle(cx, cy, r, 0, s1, s2);
            circle->nAttr = int16_t(k % 2);
            circle->nColor = 1 + k % 7;
            auto* c = static_cast<TCircle*>(circle->lpData);
            ASSERT_TRUE(DivideCircleToPlotPoly(c));
            ASSERT_GE(c->PlotPoly.nN, 3);
            const std::vector<TPointX> pts(c->PlotPoly.lpPoint, c->PlotPoly.lpPoint + c->PlotPoly.nN);
            THeader* poly = AddPolyline(pts);
            poly->nAttr = circle->nAttr;
            poly->nColor = circle->nColor;
            const auto fromCircle = Plot(v, circle), fromPolyline = Plot(v, poly);
            ExpectSameRecords(fromCircle, fromPolyline, std::string(v.name) + " circle " + std::to_string(k));
            compared += fromCircle.empty() ? 0 : 1;
        }
    }
    EXPECT_GT(compared, 100); // most circles leave ink in the view
}

// A circle whose division is due (as the rectangle pass leaves a circle
// sized in drawing units) is drawn from the points the division would hold,
// made one by one: the device gets exactly what it gets from the kept list
// the division makes, on thin, dashed and wide lines, and in extent mode;
// no list is kept by drawing it.
TEST_F(CircleDivisionPlot, DueDivisionGivesTheDeviceWhatItsKeptListGives) {
    const TView views[] = {
        {"surveying 1:500", 1, 500, 0, 0, 0},
        {"mathematical 1:250 turned", 0, 250, -2.1, 30, 40},
        {"far coordinates 1:2000", 1, 2000, 0.3, -95000, 148000},
        {"coarse 1:50000", 1, 50000, 0, 0, 0},
    };
    // Line weights of the default styles: thin, and wide (drawn through the
    // whole list, not the thin path).
    const int32_t weights[] = {0, 4};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (const int32_t weight : weights) {
        SetLineWeight(weight);
        for (const TView& v : views) {
            const double span = 0.3 * v.scale;
            for (int k = 0; k < 30; ++k) {
                // Sub-pixel to far larger than the view; whole circles, arcs
                // through angle 0 and arcs of a sliver.
                const double r = std::pow(10.0, -1.5 + 4.5 * unit(rng)) * v.scale / 1000;
                const double cx = v.x0 + span * unit(rng), cy = v.y0 + span * unit(rng);
                const double s1 = 2 * std::numbers::pi * unit(rng);
                const double s2 = k % 3 == 0 ? 0 : k % 3 == 1 ? s1 + 0.05 + 6 * unit(rng) : s1 + 1e-3;
                THeader* circle = AddCircle(cx, cy, r, k % 5 == 4 ? 1 : 0, s1,
                                            s2 > 2 * std::numbers::pi ? s2 - 2 * std::numbers::pi : s2);
                circle->nAttr = int16_t(k % 2); // solid, dashed
                circle->nColor = 1 + k % 7;
                auto* c = static_cast<TCircle*>(circle->lpData);
                const std::string what = std::string(v.name) + " weight " + std::to_string(weight) +
                                         " circle " + std::to_string(k) + " r " + std::to_string(r);
                MarkDivisionDue(c->PlotPoly);
                const auto fromDue = Plot(v, circle);
                EXPECT_TRUE(DivisionDue(c->PlotPoly)) << what;
                double dueLim[4];
                ASSERT_TRUE(Extent(v, circle, dueLim)) << what;
                EXPECT_TRUE(DivisionDue(c->PlotPoly)) << what;
                ASSERT_TRUE(EnsureCircleDivision(c)) << what;
                const auto fromList = Plot(v, circle);
                ExpectSameRecords(fromDue, fromList, what);
                double listLim[4];
                ASSERT_TRUE(Extent(v, circle, listLim)) << what;
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(dueLim[i], listLim[i]) << what << " extent " << i;
                compared += fromDue.empty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(compared, 150); // most circles leave ink in the view
}

// A circle whose division is due passes over the points that its device
// motion cannot carry out of the kept point's pixel: the device gets what
// every one of those points, made and drawn as a polyline, gives (a
// polyline's thin path looks at each point). Arcs of few and of many points
// a pixel, around the view's edges, with ends and quarter-turns on pixel
// edges (centres and radii of whole pixels), solid and dashed, drawn whole
// and through a window that cuts many of them.
TEST_F(CircleDivisionPlot, DueDivisionPassesOverOnlyPointsThatStayInTheKeptPixel) {
    const TView views[] = {
        {"mathematical 1:1000", 0, 1000, 0, 0, 0},
        {"surveying 1:500 turned", 1, 500, 0.7, 120, -80},
        {"mathematical 1:250 turned", 0, 250, -2.1, 30, 40},
        {"far coordinates 1:2000", 1, 2000, 0.3, -95000, 148000},
        {"coarse 1:50000", 1, 50000, 0, 0, 0},
    };
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0, cut = 0;
    for (const TView& v : views) {
        // One pixel in the world at this scale (96 dpi paper).
        const double pixel = 25.4 / 96 * v.scale / 1000;
        const double span = 0.3 * v.scale;
        for (int k = 0; k < 60; ++k) {
            const bool onEdges = k % 4 == 3 && v.angle == 0;
            double r = std::pow(10.0, -1.5 + 4.5 * unit(rng)) * v.scale / 1000;
            double cx = v.x0 + span * unit(rng), cy = v.y0 + span * unit(rng);
            double s1 = 2 * std::numbers::pi * unit(rng);
            double s2 = k % 3 == 0 ? 0 : s1 + 0.05 + 6 * unit(rng);
            if (onEdges) {
                r = std::max(1.0, std::round(r / pixel)) * pixel;
                cx = std::round(cx / pixel) * pixel;
                cy = std::round(cy / pixel) * pixel;
                s1 = std::numbers::pi / 2 * double(k % 7);
                s2 = s1 + std::numbers::pi / 2 * double(1 + k % 3);
            }
            if (s2 > 2 * std::numbers::pi)
                s2 -= 2 * std::numbers::pi;
            THeader* circle = AddCircle(cx, cy, r, 0, s1, s2);
            circle->nAttr = int16_t(k % 2); // solid, dashed
            circle->nColor = 1 + k % 7;
            auto* c = static_cast<TCircle*>(circle->lpData);
            ASSERT_TRUE(DivideCircleToPlotPoly(c));
            const std::vector<TPointX> pts(c->PlotPoly.lpPoint, c->PlotPoly.lpPoint + c->PlotPoly.nN);
            BrelFreeMem(c->PlotPoly.lpPoint);
            MarkDivisionDue(c->PlotPoly);
            THeader* poly = AddPolyline(pts);
            poly->nAttr = circle->nAttr;
            poly->nColor = circle->nColor;
            const std::string what = std::string(v.name) + " circle " + std::to_string(k) + " r " +
                                     std::to_string(r) + " points " + std::to_string(pts.size());
            const auto fromDue = Plot(v, circle), fromPolyline = Plot(v, poly);
            ExpectSameRecords(fromDue, fromPolyline, what);
            compared += fromDue.empty() ? 0 : 1;
            const gdi::TGdiRect window{kW / 5, kH / 4, kW / 2, kH * 2 / 3};
            const auto partDue = Plot(v, circle, &window), partPolyline = Plot(v, poly, &window);
            ExpectSameRecords(partDue, partPolyline, what + " in the window");
            const auto ink = [](const std::vector<gdi::TGdiRecord>& r) {
                size_t n = 0;
                for (const gdi::TGdiRecord& e : r)
                    n += e.points.size();
                return n;
            };
            cut += ink(partDue) > 0 && ink(partDue) < ink(fromDue) ? 1 : 0;
        }
    }
    EXPECT_GT(compared, 200); // most circles leave ink in the view
    EXPECT_GT(cut, 10);       // and some only part of it in the window
}

// Small circles of many division points a pixel (a tree or a manhole of a
// site plan at a plan's scale: 640 to 800 points round a few metres), in
// each of the five line styles, whole and in arcs, with centres and radii
// on pixel edges and off them, in views turned and not and far from the
// origin: the device gets from the due division exactly what every one of
// its points, made and drawn as a polyline, gives.
TEST_F(CircleDivisionPlot, DueDivisionOfDenseSmallCirclesGivesWhatEveryPointGives) {
    const TView views[] = {
        {"surveying 1:1260", 1, 1260, 0, 4000, 4000},
        {"surveying 1:1260 turned", 1, 1260, 0.4, 4000, 4000},
        {"mathematical 1:500 turned", 0, 500, -1.3, 20, -30},
        {"far coordinates 1:1000", 1, 1000, 2.2, -95000, 148000},
    };
    struct TArc {
        double r, s1, sweep; // sweep 0: whole
        bool onEdges;
    };
    const TArc arcs[] = {
        {0.3, 0, 0, false},           {0.6, 1.1, 0, true},         {1.0, 0.2, 0, false},
        {1.7, 4.0, 0, true},          {2.6, 2.5, 0, false},        {3.0, 0, 0, true},
        {1.4, 0.3, 1.5707963, false}, {5.5, 5.9, 1.5707963, true}, {7.0, 3.0, 0.01, false},
        {2.2, 6.0, 4.4, false},
    };
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (const TView& v : views) {
        const double pixel = 25.4 / 96 * v.scale / 1000;
        for (const TArc& a : arcs)
            for (int16_t style = 0; style < 5; ++style) {
                double cx = v.x0 + 0.2 * v.scale * unit(rng), cy = v.y0 + 0.2 * v.scale * unit(rng);
                double r = a.r;
                if (a.onEdges) {
                    cx = std::round(cx / pixel) * pixel;
                    cy = std::round(cy / pixel) * pixel;
                    r = std::max(1.0, std::round(r / pixel)) * pixel;
                }
                double s2 = a.sweep == 0 ? 0 : a.s1 + a.sweep;
                if (s2 > 2 * std::numbers::pi)
                    s2 -= 2 * std::numbers::pi;
                const auto [circle, poly] = DueCircleAndItsPoints(cx, cy, r, a.s1, s2, style, 1 + style);
                const std::string what = std::string(v.name) + " r " + std::to_string(r) + " from " +
                                         std::to_string(a.s1) + " style " + std::to_string(style);
                ExpectSameRecords(Plot(v, circle), Plot(v, poly), what);
                ++compared;
            }
    }
    EXPECT_EQ(compared, 4 * 10 * 5);
}

// Circles whose device positions reach far beyond the device (radii of a
// kilometre to a million, centres near the view and far from it; the
// largest beyond what a carried position's error bound covers): the
// device gets from the due division what every one of its points gives as
// a polyline.
TEST_F(CircleDivisionPlot, DueDivisionOfCirclesFarBeyondTheDeviceGivesWhatEveryPointGives) {
    const TView v{"surveying 1:500 turned", 1, 500, 0.3, 100, 200};
    int compared = 0;
    int ink = 0;
    for (const double r : {1e3, 3e3, 2e5, 3e6, 4e7, 1e9})
        for (const double off : {0.0, 0.999, 1.0001})
            for (int16_t style = 0; style < 2; ++style) {
                // The centre a radius away (less, more) from the view's
                // corner: the circle passes through the view or near it.
                const double cx = 100 + off * r * std::cos(0.7), cy = 200 + off * r * std::sin(0.7);
                const auto [circle, poly] = DueCircleAndItsPoints(cx, cy, r, 0, 0, style, 2 + style);
                const auto fromDue = Plot(v, circle);
                ExpectSameRecords(fromDue, Plot(v, poly),
                                  "r " + std::to_string(r) + " off " + std::to_string(off) + " style " +
                                      std::to_string(style));
                ++compared;
                ink += fromDue.empty() ? 0 : 1;
            }
    EXPECT_EQ(compared, 6 * 3 * 2);
    EXPECT_GT(ink, 12); // most pass through the view
}

// A thin solid circle whose division is due is drawn from the device points
// of the points the thin path keeps, most of them found from the carried
// positions without making the points: the device gets what every point,
// made and drawn as a polyline, gives. Centres on the device pixels'
// rounding steps (a half pixel less a two-hundredth) and on pixel edges,
// radii of whole pixels and not, from a pixel to far beyond the device, in
// views turned and not and far from the origin (where the carry's bound is
// widest).
TEST_F(CircleDivisionPlot, DueDivisionOfThinSolidCirclesGivesWhatEveryPointGives) {
    const TView views[] = {
        {"surveying 1:1260", 1, 1260, 0, 4000, 4000},
        {"mathematical 1:500 turned", 0, 500, -1.3, 20, -30},
        {"far coordinates 1:1000 turned", 1, 1000, 2.2, -95000, 148000},
        {"far coordinates 1:250", 0, 250, 0, 480000, -3900000},
    };
    std::mt19937 rng(53);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0, ink = 0;
    for (const TView& v : views) {
        gdi::TRecordingDevice dev(kW, kH, gdi::EGdiDeviceKind::Memory, 96);
        TMgrCtrl ctl{};
        Setup(ctl, &dev, v);
        const double pixel = 25.4 / 96 * v.scale / 1000;
        for (int k = 0; k < 48; ++k) {
            // The centre's device position: on a rounding step, on a pixel
            // edge, or anywhere.
            const double off = k % 3 == 0 ? 0.495 : k % 3 == 1 ? 0.0 : unit(rng);
            const double px = std::floor(kW * unit(rng)) + off, py = std::floor(kH * unit(rng)) + off;
            double cx = 0, cy = 0;
            mgrConvAxis2(&ctl, px, py, &cx, &cy);
            const double size = std::pow(10.0, 5 * unit(rng)); // pixels
            const double r = (k % 2 == 0 ? std::max(1.0, std::round(size)) : size) * pixel;
            const double s1 = k % 4 == 0 ? 0 : 2 * std::numbers::pi * unit(rng);
            double s2 = k % 4 < 2 ? 0 : s1 + 0.1 + 5 * unit(rng);
            if (s2 > 2 * std::numbers::pi)
                s2 -= 2 * std::numbers::pi;
            const auto [circle, poly] = DueCircleAndItsPoints(cx, cy, r, s1, s2, 0, 1 + k % 7);
            const auto fromDue = Plot(v, circle);
            ExpectSameRecords(fromDue, Plot(v, poly),
                              std::string(v.name) + " circle " + std::to_string(k) + " r " +
                                  std::to_string(r));
            ++compared;
            ink += fromDue.empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(compared, 4 * 48);
    EXPECT_GT(ink, 100); // most leave ink in the view
}

// A polyline is drawn through the points the thin path keeps: the first,
// the last and each one off the pixel (the floor of the device position)
// of the point kept before it. Polylines of steps from a third of a pixel
// to a few (all above a pixel, all but one, around one), in views turned
// and not and far from the origin, solid and dashed: the device gets what
// those points alone give.
TEST_F(CircleDivisionPlot, PolylineIsDrawnThroughThePointsOffThePixelKeptBefore) {
    const TView views[] = {
        {"surveying 1:1000", 1, 1000, 0, 0, 0},
        {"mathematical 1:500 turned", 0, 500, 0.9, 30, -20},
        {"far coordinates 1:2000 turned", 1, 2000, -2.4, -95000, 148000},
    };
    struct TSteps {
        double least, most; // in pixels
        int shortAt;        // a step of a third of a pixel there (-1: none)
    };
    const TSteps kinds[] = {{1.05, 4.0, -1}, {1.0, 1.1, -1}, {1.2, 3.0, 17}, {0.3, 1.5, -1}, {2.0, 9.0, 5}};
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0, thinned = 0;
    for (const TView& v : views) {
        const double pixel = 25.4 / 96 * v.scale / 1000;
        gdi::TRecordingDevice dev(kW, kH, gdi::EGdiDeviceKind::Memory, 96);
        TMgrCtrl ctl{};
        Setup(ctl, &dev, v);
        const auto cell = [&](const TPointX& q) {
            double dx = 0, dy = 0;
            mgr::Forward(&ctl, q.dX, q.dY, dx, dy);
            return std::make_pair(mgr::FloorNear(dx), mgr::FloorNear(dy));
        };
        for (const TSteps& k : kinds)
            for (int16_t style = 0; style < 2; ++style) {
                std::vector<TPointX> pts;
                double x = v.x0 + 0.2 * v.scale * unit(rng), y = v.y0 + 0.2 * v.scale * unit(rng);
                double dir = 2 * std::numbers::pi * unit(rng);
                for (int i = 0; i < 40; ++i) {
                    pts.emplace_back(x, y);
                    const double step =
                        (i == k.shortAt ? 0.33 : k.least + (k.most - k.least) * unit(rng)) * pixel;
                    dir += 0.6 * (unit(rng) - 0.5);
                    x += step * std::cos(dir);
                    y += step * std::sin(dir);
                }
                std::vector<TPointX> kept{pts[0]};
                for (size_t i = 1; i < pts.size(); ++i)
                    if (i + 1 == pts.size() || cell(pts[i]) != cell(kept.back()))
                        kept.push_back(pts[i]);
                thinned += kept.size() < pts.size() ? 1 : 0;
                THeader* all = AddPolyline(pts);
                THeader* few = AddPolyline(kept);
                all->nAttr = few->nAttr = style;
                all->nColor = few->nColor = 1 + style;
                const std::string what = std::string(v.name) + " steps " + std::to_string(k.least) + " to " +
                                         std::to_string(k.most) + " style " + std::to_string(style) +
                                         " kept " + std::to_string(kept.size());
                ExpectSameRecords(Plot(v, all), Plot(v, few), what);
                ++compared;
            }
    }
    EXPECT_EQ(compared, 3 * 5 * 2);
    EXPECT_GT(thinned, 10); // most but not all lines lose points
}

} // namespace
} // namespace kel::rtest
