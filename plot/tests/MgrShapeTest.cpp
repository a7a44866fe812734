// Filled polygons with holes, circles, arcs, sectors, ellipses, dots and
// the viewport clear.
#include "plot/internal/MgrDraw.h"
#include "plot/tests/PlotFixture.h"

#include <numbers>

namespace kel::test {
namespace {

constexpr double kPi = std::numbers::pi;

class Shape : public PlotFixture {
protected:
    // Largest and smallest distance of the drawn segment ends from a device point.
    void Radii(gdi::TGdiPoint c, double& lo, double& hi) const {
        // Starting values that the first segment end replaces. If nothing was drawn they stay 1e9
        // and 0, so the comparisons in CircleRadiusUnits fail instead of passing on an empty
        // device.
        lo = 1e9;
        hi = 0;
        for (const auto& s : dev.Segments())
            for (const auto& p : {s.from, s.to}) {
                const double d = std::hypot(p.x - c.x, p.y - c.y);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
    }
};

TEST_F(Shape, Fill2WithOneHolePaintsARing) {
    std::vector<TMgrPointX> outer = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
    std::vector<TMgrPointX> hole = {{20, 20, 0}, {50, 20, 0}, {50, 50, 0}, {20, 50, 0}};
    TMgrPolyLine o{4, outer.data()};
    TMgrPolyLine holes[2] = {{4, hole.data()}, {0, nullptr}}; // the empty hole is ignored
    mgrSetColor(&ctl, 0x0000FF);
    EXPECT_EQ(mgrPolygon_Fill2(&ctl, &o, 2, holes), -1);
    const auto fills = dev.Find(gdi::EGdiOp::FillRegion);
    ASSERT_EQ(fills.size(), 1u);
    const gdi::TGdiRegion* r = fills[0]->region.get();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(fills[0]->color, 0x0000FFu);
    // The recorded region is in device pixels, so world probes go through Dev first.
    const auto in = [&](double x, double y) {
        const auto p = Dev(x, y);
        return r->Contains(p.x, p.y);
    };
    // Outer square 10..60, hole 20..50: x = 15 and x = 55 lie in the left and right bands of the
    // ring, x = 70 beyond the outer edge.
    EXPECT_TRUE(in(15, 35));
    EXPECT_TRUE(in(55, 35));
    EXPECT_FALSE(in(35, 35)); // the hole
    EXPECT_FALSE(in(70, 35));
}

TEST_F(Shape, Fill2WithOnlyAnEmptyHolePaintsTheWhole) {
    std::vector<TMgrPointX> outer = {{10, 10, 0}, {60, 10, 0}, {60, 60, 0}, {10, 60, 0}};
    TMgrPolyLine o{4, outer.data()};
    TMgrPolyLine empty{0, nullptr};
    EXPECT_EQ(mgrPolygon_Fill2(&ctl, &o, 1, &empty), -1);
    const auto fills = dev.Find(gdi::EGdiOp::FillRegion);
    ASSERT_EQ(fills.size(), 1u);
    const auto p = Dev(35, 35);
    EXPECT_TRUE(fills[0]->region->Contains(p.x, p.y));
    TMgrPolyLine none{0, nullptr};
    // An outline without points, or none at all, gives 0 instead of -1.
    EXPECT_EQ(mgrPolygon_Fill2(&ctl, &none, 0, nullptr), 0);
    EXPECT_EQ(mgrPolygon_Fill2(&ctl, nullptr, 0, nullptr), 0);
}

// At 4 px per mm, mode 2 turns 5 at 1:500 into 2.5 world units (8 px each, 20 px). Mode 4 turns 5
// at 1:400 into 0.5 units (10 px each, 5 px). Mode 0 takes 20 as world units, 80 px at 1:1000.
TEST_F(Shape, CircleRadiusUnits) {
    struct Case {
        std::int32_t scale, mode;
        double r, world;
    } cases[] = {{500, 2, 5, 2.5}, {400, 4, 5, 0.5}, {1000, 0, 20, 20}};
    for (const Case& k : cases) {
        // Radii looks at every recorded segment, so the previous circle has to go first.
        dev.Clear();
        mgrSetScale(&ctl, k.scale);
        EXPECT_EQ(mgrCircle(&ctl, 10, 10, k.r, 0, 0, k.mode), -1);
        double lo, hi;
        double cx, cy;
        mgrConvAxis(&ctl, 10, 10, &cx, &cy);
        Radii({static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))}, lo, hi);
        const double px = k.world * ctl.dvpFact[0];
        // Bounding both distances puts every segment end on the circle; 1.5 px covers the rounding
        // of centre and ends to whole pixels.
        EXPECT_NEAR(hi, px, 1.5) << k.mode;
        EXPECT_NEAR(lo, px, 1.5) << k.mode;
    }
}

// Counterclockwise from 270 to 90 degrees is the right half of the circle. Running the other way
// would reach 80 px left of the centre, where only 1 px is allowed for rounding.
TEST_F(Shape, ArcFromThreeHalvesPiToHalfPiPassesAngleZero) {
    EXPECT_EQ(mgrCircle(&ctl, 100, 100, 20, 3 * kPi / 2, kPi / 2, 0), -1);
    const auto c = Dev(100, 100);
    ASSERT_FALSE(dev.Segments().empty());
    for (const auto& s : dev.Segments())
        for (const auto& p : {s.from, s.to})
            EXPECT_GE(p.x, c.x - 1);
}

TEST_F(Shape, FullSectorDrawsCircleAndRadius) {
    EXPECT_EQ(mgrCircle(&ctl, 100, 100, 20, 0, 2 * kPi, 1), -1);
    const auto c = Dev(100, 100);
    bool toCentre = false;
    // The circle itself stays 80 px from the centre, so an end within 1 px of it must belong to
    // the radius line.
    for (const auto& s : dev.Segments())
        toCentre |= (std::abs(s.to.x - c.x) <= 1 && std::abs(s.to.y - c.y) <= 1) ||
                    (std::abs(s.from.x - c.x) <= 1 && std::abs(s.from.y - c.y) <= 1);
    EXPECT_TRUE(toCentre);
}

TEST_F(Shape, DenseDashedArcIsDrawnSolid) {
    // 0.00005 mm is 0.0002 px at this scale, far too short to show as a dash.
    mgrSXFLineStyle(&ctl, 0, 2, std::array<double, 2>{0.00005, 0.00005}.data());
    ctl.nLinePtnCnt = 2;
    EXPECT_EQ(mgrCircle(&ctl, 100, 100, 10, 0, kPi / 2, 0), -1);
    // Solid: the segments join up end to end.
    const auto segs = dev.Segments();
    ASSERT_GT(segs.size(), 2u);
    for (std::size_t i = 1; i < segs.size(); ++i)
        EXPECT_EQ(segs[i].from, segs[i - 1].to);
}

TEST_F(Shape, ShapesOutsideTheViewReturnZero) {
    EXPECT_EQ(mgrPset(&ctl, 5000, 5000), 0);
    // The circle reaches only x = -490, while the view starts at x = 0.
    EXPECT_EQ(mgrCircle(&ctl, -500, 100, 10, 0, 0, 0), 0);
    EXPECT_TRUE(dev.Records().empty());
    // This circle lies inside the view; it is mode 6 that is refused.
    EXPECT_EQ(mgrCircle(&ctl, 100, 100, 10, 0, 0, 6), 0);
}

TEST_F(Shape, PsetAndPlotPointAreDiscs) {
    EXPECT_EQ(mgrPset(&ctl, 100, 100), -1);
    const auto e = dev.Find(gdi::EGdiOp::Ellipse);
    ASSERT_EQ(e.size(), 1u);
    // 0.5 mm on a 4 px/mm device: 2 px radius.
    EXPECT_NEAR(e[0]->rect.right - 1 - e[0]->rect.left, 4, 1);
    EXPECT_FALSE(e[0]->brushHollow);
}

TEST_F(Shape, VClsCoversTheViewport) {
    mgrSetBkColor(&ctl, 0x00FF00);
    EXPECT_EQ(mgrVCls(&ctl), -1);
    const auto r = dev.Find(gdi::EGdiOp::Rectangle);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->rect, (gdi::TGdiRect{-1, -1, 1001, 801}));
    EXPECT_EQ(r[0]->brushColor, 0x00FF00u);
    ctl.nModeFlag = 1;
    EXPECT_EQ(mgrVCls(&ctl), 0);
}

TEST_F(Shape, EllipseKindsAndRotation) {
    EXPECT_EQ(mgrEllipse(&ctl, 100, 100, 20, 10, 0, 0, 0, 4), 0);
    EXPECT_EQ(mgrEllipse(&ctl, 100, 100, 20, 10, 0, 0, kPi / 2, 0), -1);
    int minx = 1 << 30, maxx = -(1 << 30), miny = 1 << 30, maxy = -(1 << 30);
    for (const auto& s : dev.Segments())
        for (const auto& p : {s.from, s.to}) {
            minx = std::min(minx, p.x);
            maxx = std::max(maxx, p.x);
            miny = std::min(miny, p.y);
            maxy = std::max(maxy, p.y);
        }
    EXPECT_NEAR(maxy - miny, 160, 2); // the long axis (2 x 20 m x 4 px) along world Y
    EXPECT_NEAR(maxx - minx, 80, 2);
}

TEST_F(Shape, ExtentModeUsesArgumentsUnchanged) {
    mgrLimInit(&ctl);
    ctl.nModeFlag = 1;
    // Size 3 around 10 gives 7..13 directly in world units, with no scale conversion.
    EXPECT_EQ(mgrPlotPoint(&ctl, 10, 10, 3, 1), -1);
    EXPECT_NEAR(ctl.LimPoint[0], 7, 1e-9);
    EXPECT_NEAR(ctl.LimPoint[3], 13, 1e-9);
    // Extents add up over calls: this single point moves the largest x from 13 to 50, though one
    // point encloses no area.
    EXPECT_EQ(mgrPolygon_Fill(&ctl, 1, std::array<TMgrPointX, 1>{TMgrPointX{50, 60, 0}}.data()), -1);
    EXPECT_NEAR(ctl.LimPoint[2], 50, 1e-9);
    EXPECT_TRUE(dev.Records().empty());
}

TEST_F(Shape, RectIsAClosedOutline) {
    EXPECT_EQ(mgrRect(&ctl, 10, 10, 20, 30), -1);
    EXPECT_EQ(dev.Segments().size(), 4u);
    EXPECT_EQ(mgrRect(nullptr, 0, 0, 1, 1), 0);
}

} // namespace
} // namespace kel::test
