// Alignment elements: sampling, drawing of the visible part, unbounded
// straights, arrowheads and extents.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include <cmath>

namespace kel::test {
namespace {

using mgr::SampleElement;

TSENKEId Element(std::int32_t mode, double x, double y, double s, double rs, double para, double re,
                 double len) {
    TSENKEId e{};
    e.mode = mode;
    e.x1 = x;
    e.y1 = y;
    e.s1 = s;
    e.rs = rs;
    e.para = para;
    e.re = re;
    e.len = len;
    return e;
}

// Point of a right-hand arc of radius R from (0, 0) heading +x (centre at
// (0, -R)) at station s with offset d towards the centre.
void ArcPoint(double R, double s, double d, double& x, double& y) {
    const double phi = s / R;
    x = (R - d) * std::sin(phi);
    y = -R + (R - d) * std::cos(phi);
}

class OrvLine : public PlotFixture {};

TEST_F(OrvLine, StraightGivesItsTwoEndsJustInside) {
    const TSENKEId e = Element(1, 0, 0, 0, 0, 0, 0, 100);
    const auto pts = SampleElement(&ctl, e, nullptr, 0, 0, 100);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[0].X, 1e-8, 1e-12);
    EXPECT_NEAR(pts[1].X, 100 - 1e-8, 1e-12);
    EXPECT_NEAR(pts[0].Y, 0, 1e-12);
}

TEST_F(OrvLine, ArcStepFollowsRadiusAndIsCappedByLength) {
    struct Case {
        double R, len, step;
    } cases[] = {{100, 10, 0.4}, {100, 500, 0.78125}, {-100, 500, 0.78125}, {1000, 2000, 6.25}};
    for (const Case& k : cases) {
        const TSENKEId e = Element(2, 0, 0, 0, k.R, 0, k.R, k.len);
        const auto pts = SampleElement(&ctl, e, nullptr, 0, 0, k.len);
        ASSERT_GT(pts.size(), 3u);
        const double R = std::fabs(k.R);
        const double chord = 2 * R * std::sin(k.step / R / 2);
        EXPECT_NEAR(std::hypot(pts[2].X - pts[1].X, pts[2].Y - pts[1].Y), chord, 1e-7) << k.R << " " << k.len;
        // Every vertex lies on the circle.
        const double cy = k.R > 0 ? -R : R;
        for (const auto& p : pts)
            EXPECT_NEAR(std::hypot(p.X, p.Y - cy), R, 1e-7);
    }
}

TEST_F(OrvLine, OffsetChangeGetsVerticesAtItsStations) {
    const TSENKEId e = Element(2, 0, 0, 0, 100, 0, 100, 60);
    THEIKOUd o{};
    o.SetData(20, 1.5, 40, 3.0);
    const auto pts = SampleElement(&ctl, e, &o, 0, 0, 60);
    for (const auto& [s, d] : {std::pair{20.0, 1.5}, std::pair{40.0, 3.0}}) {
        double x, y;
        ArcPoint(100, s, d, x, y);
        bool found = false;
        for (const auto& p : pts)
            found |= std::hypot(p.X - x, p.Y - y) < 1e-9;
        EXPECT_TRUE(found) << "station " << s;
    }
}

TEST_F(OrvLine, OffsetJumpGivesTwoVerticesAtOneStation) {
    const TSENKEId e = Element(2, 0, 0, 0, 100, 0, 100, 60);
    THEIKOUd o{};
    o.SetData(30, 1.0, 30, 2.0);
    const auto pts = SampleElement(&ctl, e, &o, 0, 0, 60);
    double x1, y1, x2, y2;
    ArcPoint(100, 30, 1.0, x1, y1);
    ArcPoint(100, 30, 2.0, x2, y2);
    bool pair = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
        pair |= std::hypot(pts[i].X - x1, pts[i].Y - y1) < 1e-9 &&
                std::hypot(pts[i + 1].X - x2, pts[i + 1].Y - y2) < 1e-9;
    EXPECT_TRUE(pair);
}

TEST_F(OrvLine, SharperStartIsSampledFromItsEndAndReturnedInOrder) {
    // A cubic-parabola transition from radius 150 to a straight is worked on
    // from its flat end: its points are those of the mirrored element (from
    // the end point backwards, straight to radius -150), in reverse order.
    const TSENKEId e = Element(7, 0, 0, 0, 150, 60, 0, 60);
    double ex = 0, ey = 0, ed = 0;
    ASSERT_EQ(nubSenkeiXYD1d(0, &e, nullptr, 60, &ex, &ey, &ed), 0);
    const TSENKEId r = Element(7, ex, ey, ed + std::numbers::pi, 0, 60, -150, 60);
    const auto pts = SampleElement(&ctl, e, nullptr, 0, 0, 60);
    const auto rev = SampleElement(&ctl, r, nullptr, 0, 0, 60);
    ASSERT_GT(pts.size(), 20u);
    ASSERT_EQ(pts.size(), rev.size());
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].X, rev[rev.size() - 1 - i].X, 1e-9);
        EXPECT_NEAR(pts[i].Y, rev[rev.size() - 1 - i].Y, 1e-9);
    }
    EXPECT_NEAR(pts.back().X, ex, 1e-6);
    EXPECT_NEAR(pts.back().Y, ey, 1e-6);
    EXPECT_LT(std::hypot(pts.front().X, pts.front().Y), 0.5); // near the element's start
}

TEST_F(OrvLine, ExtentCoversBothConstantOffsetCopies) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    // Straight along +x from (0, 0), offset from 1 (start) to 5 (end), right positive.
    EXPECT_EQ(mgrOrvLine(&ctl, 1, 0, 0, 0, 0, 100, 0, 1, 5), -1);
    EXPECT_TRUE(dev.Records().empty());
    EXPECT_NEAR(ctl.LimPoint[1], -5, 1e-9); // the copy at 5 reaches y = -5 at x = 0
    EXPECT_NEAR(ctl.LimPoint[3], -1, 1e-9); // the copy at 1 reaches y = -1 at x = 100
    EXPECT_NEAR(ctl.LimPoint[0], 0, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[2], 100, 1e-9);
}

TEST_F(OrvLine, ClothoidLengthComesFromItsParameter) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    // A = 100 from a straight to R = 200: L = A^2 / R = 50; the series gives
    // the end abscissa L - L^5 / (40 A^4).
    EXPECT_EQ(mgrOrvLine(&ctl, 3, 0, 0, 0, 0, 100, 200, 0, 0), -1);
    const double L = 50, A = 100;
    EXPECT_NEAR(ctl.LimPoint[2], L - std::pow(L, 5) / (40 * std::pow(A, 4)), 1e-3);
}

TEST_F(OrvLine, ArcForcesEndRadiusToStartRadius) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    // A quarter circle of radius 50 to the right: reaches y = -50 at x = 50.
    EXPECT_EQ(mgrOrvLine(&ctl, 2, 0, 0, 0, 50, 50 * std::numbers::pi / 2, 0, 0, 0), -1);
    EXPECT_NEAR(ctl.LimPoint[1], -50, 1e-6);
    EXPECT_NEAR(ctl.LimPoint[2], 50, 1e-6);
}

TEST_F(OrvLine, OnlyTheVisiblePartOfALongElementIsSampled) {
    // The view shows world 0..250 x 0..200. A gentle left-hand arc from x = -3000.
    const TSENKEId e = Element(2, -3000, 100, 0, -200000, 0, -200000, 6000);
    EXPECT_EQ(mgrOrvLine2(&ctl, &e, nullptr), -1);
    const auto segs = dev.Segments();
    ASSERT_FALSE(segs.empty());
    for (const auto& s : segs)
        for (const auto& p : {s.from, s.to}) {
            EXPECT_GE(p.x, -60);
            EXPECT_LE(p.x, 1060);
        }
}

TEST_F(OrvLine, ElementOutsideTheViewDrawsNothing) {
    const TSENKEId e = Element(2, 1000, 1000, 0, 50, 0, 50, 100);
    EXPECT_EQ(mgrOrvLine2(&ctl, &e, nullptr), -1);
    EXPECT_TRUE(dev.Segments().empty());
}

TEST_F(OrvLine, UnboundedStraightRunsBorderToBorder) {
    const TSENKEId e = Element(1, 100, 100, 0, 0, 0, 0, 0);
    THEIKOUd o{};
    o.SetData(0, 10, 0, 10);
    EXPECT_EQ(mgrOrvLine2(&ctl, &e, &o), -1);
    const auto segs = dev.Segments();
    ASSERT_FALSE(segs.empty());
    int minx = 100000, maxx = -100000;
    for (const auto& s : segs)
        for (const auto& p : {s.from, s.to}) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            EXPECT_NEAR(p.y, Dev(0, 90).y, 1); // offset 10 to the right of +x is y = 90
        }
    EXPECT_LE(minx, 1);
    EXPECT_GE(maxx, 999);
}

TEST_F(OrvLine, EqualStationsOnUnboundedStraightDrawForward) {
    const TSENKEId e = Element(1, 0, 100, 0, 0, 0, 0, 0);
    EXPECT_EQ(mgrOrvLine2r(&ctl, &e, nullptr, 100, 100), -1);
    const auto segs = dev.Segments();
    ASSERT_FALSE(segs.empty());
    for (const auto& s : segs)
        for (const auto& p : {s.from, s.to})
            EXPECT_GE(p.x, Dev(100, 0).x - 1);
}

TEST_F(OrvLine, ArrowheadsAtBothEndsPointOutwards) {
    mgrArrowSize(&ctl, 3, 30, 1, 1);
    EXPECT_EQ(mgrOrvArLine(&ctl, 1, 10, 100, 0, 0, 100, 0, 0, 0), -1);
    const auto segs = dev.Segments();
    const gdi::TGdiPoint a = Dev(10, 100), b = Dev(110, 100);
    int atStart = 0, atEnd = 0;
    for (const auto& s : segs) {
        if (std::abs(s.from.x - a.x) <= 1 && std::abs(s.from.y - a.y) <= 1 && s.to.x > a.x + 5 &&
            s.to.y != s.from.y)
            ++atStart;
        if (std::abs(s.from.x - b.x) <= 1 && std::abs(s.from.y - b.y) <= 1 && s.to.x < b.x - 5 &&
            s.to.y != s.from.y)
            ++atEnd;
    }
    EXPECT_EQ(atStart, 2);
    EXPECT_EQ(atEnd, 2);
}

TEST_F(OrvLine, NilContextOrElement) {
    EXPECT_EQ(mgrOrvLine(nullptr, 1, 0, 0, 0, 0, 10, 0, 0, 0), 0);
    EXPECT_EQ(mgrOrvLine2(&ctl, nullptr, nullptr), 0);
    EXPECT_EQ(mgrLimOrvLine2(nullptr, nullptr, nullptr), 0);
}

TEST_F(OrvLine, UnboundedStraightAnchoredOutsideTheViewKeepsItsRange) {
    // The line y = 100 through (-1000, 100) heading +x: station s lies at
    // world x = s - 1000, device x = 4 (s - 1000). The view shows stations
    // 1000 to 1250 (device 0 to 1000).
    TSENKEId e{};
    e.mode = 1;
    e.x1 = -1000;
    e.y1 = 100;
    struct Case {
        double from, to;
        bool visible;
        int lo, hi; // expected device span within the view
    } cases[] = {
        {100, 100, true, 0, 999},     // forward half-line from before the view
        {2000, 2000, false, 0, 0},    // forward half-line from beyond the view
        {1100, 1100, true, 400, 999}, // forward from inside the view
        {1100, 0, true, 0, 400},      // backward from inside the view
        {1300, 1500, false, 0, 0},    // a range beyond the view
        {0, 1000, false, 0, 0},       // a range ending at the view's border
        {1050, 1100, true, 200, 400},
    };
    for (const Case& k : cases) {
        dev.Clear();
        EXPECT_EQ(mgrOrvLine2r(&ctl, &e, nullptr, k.from, k.to), -1);
        int lo = 100000, hi = -100000;
        for (const auto& s : dev.Segments()) {
            const int a = std::max(std::min(s.from.x, s.to.x), 0),
                      b = std::min(std::max(s.from.x, s.to.x), 999);
            if (b - a < 2)
                continue; // nothing of it inside the view
            EXPECT_NEAR(s.from.y, Dev(0, 100).y, 1);
            lo = std::min(lo, a);
            hi = std::max(hi, b);
        }
        if (!k.visible) {
            EXPECT_GT(lo, hi) << k.from << " .. " << k.to << " drew " << lo << " .. " << hi;
            continue;
        }
        EXPECT_NEAR(lo, k.lo, 1) << k.from << " .. " << k.to;
        EXPECT_NEAR(hi, k.hi, 1) << k.from << " .. " << k.to;
    }
}

// Any non-zero axis type is surveying order: a context of type 2 draws an
// element, its visible part and its arrowheads exactly as one of type 1
// (world X up, Y to the right), never a mirrored curve under unmirrored
// arrows.
TEST_F(OrvLine, AxisTypeTwoDrawsAsSurveyingAxes) {
    mgrArrowSize(&ctl, 3, 30, 1, 1);
    // A right-hand arc from world (X 20, Y 100) heading north (+X, up the
    // device) that leaves the view at its top, and a clothoid inside it.
    const TSENKEId arc = Element(2, 20, 100, 0, 60, 0, 60, 400);
    const TSENKEId clo = Element(3, 50, 50, 0.5, 0, 60, 120, 30);
    THEIKOUd o{};
    o.SetData(0, 1.5, 30, 3.0);
    std::vector<gdi::TRecordingDevice::TSegment> seen[2];
    for (int axis : {1, 2}) {
        dev.Clear();
        ASSERT_EQ(mgrSetAxis(&ctl, axis), -1);
        ASSERT_EQ(mgrOrvArLine(&ctl, 2, arc.x1, arc.y1, arc.s1, arc.rs, arc.len, arc.re, 0, 0), -1);
        ASSERT_EQ(mgrOrvLine2(&ctl, &clo, &o), -1);
        seen[axis - 1] = dev.Segments();
    }
    ASSERT_FALSE(seen[0].empty());
    ASSERT_EQ(seen[0].size(), seen[1].size());
    for (std::size_t i = 0; i < seen[0].size(); ++i) {
        EXPECT_EQ(seen[0][i].from.x, seen[1][i].from.x) << i;
        EXPECT_EQ(seen[0][i].from.y, seen[1][i].from.y) << i;
        EXPECT_EQ(seen[0][i].to.x, seen[1][i].to.x) << i;
        EXPECT_EQ(seen[0][i].to.y, seen[1][i].to.y) << i;
    }
    // In surveying axes the arc starts at device (4 Y, 799 - 4 X) and the
    // start arrowhead's tip lies there too.
    const gdi::TGdiPoint start = Dev(100, 20);
    int near = 0;
    for (const auto& sg : seen[1])
        near += std::abs(sg.from.x - start.x) <= 1 && std::abs(sg.from.y - start.y) <= 1;
    EXPECT_GE(near, 3); // the curve and the two sides of the arrowhead
}

// A transition about 1e-15 m long drawn over a range of a few nanometres at
// station 100: the step falls below the spacing of doubles there, and the
// sampler still ends, with the element's fewest steps.
TEST_F(OrvLine, SamplingEndsWhereTheStepIsBelowTheSpacingOfDoubles) {
    const TSENKEId e = Element(3, 0, 0, 0, 100, 1e-6, 50, 1e-15);
    for (double span : {6e-9, 1e-14}) {
        const auto pts = SampleElement(&ctl, e, nullptr, 0, 100, 100 + span);
        EXPECT_GE(pts.size(), 2u) << span;
        EXPECT_LE(pts.size(), 27u) << span; // 25 steps: 24 inner points and the two ends
    }
}

// The sampler's own step holds while it is coarser than a quarter pixel;
// below that the curve gets four samples per pixel of its device length,
// never fewer than 25 steps.
TEST_F(OrvLine, SampleCountFollowsTheDeviceLength) {
    // A clothoid of 400 m: step 0.5 m. At 4 pixels per metre (1:1000) that
    // is 2 pixels: 799 inner points and the two ends.
    const TSENKEId e = Element(3, 0, 0, 0, 0, 400, 400, 400);
    EXPECT_EQ(SampleElement(&ctl, e, nullptr, 0, 0, 400).size(), 801u);
    // At 1:100,000 the clothoid is 16 pixels long: 64 samples, step 6.25.
    mgrSetScale(&ctl, 100000);
    const auto mid = SampleElement(&ctl, e, nullptr, 0, 0, 400);
    EXPECT_EQ(mid.size(), 65u);
    // At 1:10,000,000 it is 0.16 pixels: the fewest steps, 25.
    mgrSetScale(&ctl, 10000000);
    EXPECT_EQ(SampleElement(&ctl, e, nullptr, 0, 0, 400).size(), 26u);
}

// Corrupt records whose drawing once took minutes or wrote millions of
// device records: a clothoid of 37,000 km with an offset, seen whole in a
// view of 250,000 km, an arc of radius 20 winding 4.3e96 m round its
// circle inside the view, and a sine transition far shorter than its record
// says. Both calls return after a bounded number of
// samples: the clothoid's device length is at most 37,000 km x 4 pixels
// per 1000 km x (1 + 5 m / 1000 km), under 149 pixels, so it gets at most
// 4 x 149 steps; the arc, endlessly long on the device, gets a few thousand device
// segments where it got two million.
TEST_F(OrvLine, DrawingWorkIsBoundedByTheDevice) {
    mgrSetScale(&ctl, 1000000000); // 4 pixels per 1000 km
    const double A = std::sqrt(3.7e7 * 1e6);
    const TSENKEId clo = Element(3, 1e7, 1e7, 0.3, 0, A, 1e6, nubCloAtoLd(A, 0, 1e6));
    ASSERT_NEAR(clo.len, 3.7e7, 1);
    THEIKOUd o{};
    o.SetData(0, 5, clo.len, 5);
    const auto pts = SampleElement(&ctl, clo, &o, 0, 0, clo.len);
    EXPECT_LE(pts.size(), 4u * 149 + 2);
    EXPECT_EQ(mgrOrvLine(&ctl, 3, 1e7, 1e7, 0.3, 0, A, 1e6, 5, 5), -1);
    EXPECT_FALSE(dev.Segments().empty());

    mgrSetScale(&ctl, 1000);
    dev.Clear();
    const TSENKEId arc = Element(2, 100, 100, 0, 20, 0, 20, 4.3e96);
    EXPECT_EQ(mgrOrvLine2(&ctl, &arc, nullptr), -1);
    EXPECT_LE(dev.Segments().size(), 20000u);

    // A sine transition 1e-5 m long in a record that says 100 km: every
    // point beyond its extent once took an integration over thousands of
    // its half-waves.
    dev.Clear();
    const TSENKEId sine = Element(6, 100, 100, 0, 100, 1e-5, 50, 1e5);
    EXPECT_EQ(mgrOrvLine2(&ctl, &sine, nullptr), -1);
    EXPECT_LE(dev.Segments().size(), 20000u);
}

// A transition of parameter -5.46e-108 from a straight to R = 1 or 100 is
// about 1e-215 m long and turns through countless turns within the
// tolerance around its ends; its offset line jumps from 0 to 1e300 there,
// so its end lies outside the view and the view's edges are searched for
// its crossings. The math library refuses that search, and nothing is
// drawn of it: the offset line's end has no place in the view. With the
// offset kept (the end inside the view) it draws its one short segment.
TEST_F(OrvLine, TransitionShorterThanTheToleranceIsNotSearched) {
    for (const double re : {1.0, 100.0}) {
        SCOPED_TRACE(re);
        dev.Clear();
        EXPECT_EQ(mgrOrvLine(&ctl, 3, 10, 10, 0.5, 0, -5.46e-108, re, 0, 1e300), -1);
        EXPECT_TRUE(dev.Segments().empty());
        dev.Clear();
        EXPECT_EQ(mgrOrvLine(&ctl, 3, 10, 10, 0.5, 0, -5.46e-108, re, 0, 0), -1);
        const auto segs = dev.Segments();
        ASSERT_EQ(segs.size(), 1u);
        EXPECT_EQ(segs[0].from, Dev(10, 10));
    }
}

} // namespace
} // namespace kel::test
