/*
 * Checks the measuring, containment and X-ordered operations of TMakePolyline on small lines whose
 * answers can be worked out by hand. SquareCW supplies a shared 10 by 10 square, and its corner
 * order decides the sign expected of the raw area. An open line is treated in two ways here: area
 * and containment act as if the last point joined the first, while length counts only the segments
 * present.
 */
#include "engine/drawing/MakePolyline.h"

#include "platform/sys/KelError.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

using namespace kel;

namespace {
using testing_util::Line;
// Clockwise with Y upwards, which MensekiRaw counts as positive. The fourth side is left open on
// purpose.
TMakePolyline SquareCW() {
    return Line({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
}
} // namespace

TEST(PointListMeasure, AreaLengthCentroidRect) {
    TMakePolyline sq = SquareCW();
    EXPECT_DOUBLE_EQ(sq.MensekiRaw(), 100);
    TMakePolyline ccw = sq;
    ccw.Reverse();
    EXPECT_DOUBLE_EQ(ccw.MensekiRaw(), -100);
    EXPECT_DOUBLE_EQ(ccw.Menseki(), 100);
    TMakePolyline closed = sq;
    closed.AddPoint(0, 0, 0);
    EXPECT_DOUBLE_EQ(closed.MensekiRaw(), 100);
    EXPECT_EQ(Line({{0, 0}, {5, 5}, {0, 0}}).MensekiRaw(), 0);
    EXPECT_DOUBLE_EQ(closed.CalcLen(), 40);
    EXPECT_DOUBLE_EQ(sq.CalcLen(), 30); // open: no closing segment

    // Height 7 is preset to show that Centroid writes only X and Y.
    TPointX c{0, 0, 7};
    ASSERT_TRUE(sq.Centroid(c));
    EXPECT_NEAR(c.dX, 5, 1e-12);
    EXPECT_NEAR(c.dY, 5, 1e-12);
    EXPECT_EQ(c.dZ, 7);
    // Collinear points enclose no area to divide by, so the call fails and d keeps its values.
    TPointX d{1, 1, 1};
    EXPECT_FALSE(Line({{0, 0}, {1, 1}, {2, 2}}).Centroid(d));
    EXPECT_EQ(d.dX, 1);
    // An L shape: the centroid is the area-weighted mean of its two rectangles.
    TMakePolyline L = Line({{0, 0}, {0, 2}, {1, 2}, {1, 1}, {3, 1}, {3, 0}});
    ASSERT_TRUE(L.Centroid(c));
    // Rectangle A (0..1, 1..2) of area 1 and B (0..3, 0..1) of area 3.
    EXPECT_NEAR(c.dX, (0.5 * 1 + 1.5 * 3) / 4.0, 1e-12);
    EXPECT_NEAR(c.dY, (1.5 * 1 + 0.5 * 3) / 4.0, 1e-12);

    TRectX r = Line({{3, -1, 9}, {-2, 4, 1}}).Rect();
    EXPECT_EQ(r.dX1, -2);
    EXPECT_EQ(r.dY1, -1);
    EXPECT_EQ(r.dX2, 3);
    EXPECT_EQ(r.dY2, 4);
    EXPECT_EQ(r.dZ, 0);
}

TEST(PointListMeasure, ContainmentAndOnLine) {
    TMakePolyline sq = SquareCW();
    EXPECT_TRUE(sq.PtInPolygon(5, 5));
    EXPECT_FALSE(sq.PtInPolygon(15, 5));
    // Winding twice around (5, 5): counts do not cancel.
    TMakePolyline twice = sq;
    twice.AddPoints(sq);
    EXPECT_TRUE(twice.PtInPolygon(5, 5));
    EXPECT_TRUE(sq.OnlineCheck({0, 5}));
    EXPECT_TRUE(sq.OnlineCheck({5, 0})); // closing side
    EXPECT_FALSE(sq.OnlineCheck({5, 5}));
    // (0, 11) is in line with the side from (0, 0) to (0, 10) but 1 past its end.
    EXPECT_FALSE(sq.Online_hani_Check(0, 1, {0, 11}));
}

TEST(PointListMeasure, XOrderedLists) {
    TMakePolyline p = Line({{0, 0}, {10, 100}, {20, 100}});
    struct Case {
        double dx;
        bool found;
        int index;
    } cases[] = {{10, true, 1}, {5, false, 1}, {25, false, 3}};
    for (const auto& c : cases) {
        int idx = -1;
        EXPECT_EQ(p.FinddX(c.dx, idx), c.found) << c.dx;
        EXPECT_EQ(idx, c.index) << c.dx;
    }
    EXPECT_EQ(p.IndexOfdX(5), -1);
    EXPECT_DOUBLE_EQ(p.FindXtoY(5), 50);
    // Outside the X range the nearest end's Y is returned, not an extrapolated one.
    EXPECT_DOUBLE_EQ(p.FindXtoY(-5), 0);
    EXPECT_DOUBLE_EQ(p.FindXtoY(25), 100);
    p.InsPointX({15, 1});
    // X 10 is already present, so this point is dropped and the old Y of 100 stays.
    p.InsPointX({10, 7});
    ASSERT_EQ(p.Count(), 4);
    EXPECT_EQ(p.GetPoint(2).dX, 15);
    EXPECT_EQ(p.GetPoint(1).dY, 100);

    TMakePolyline s = Line({{3, 0}, {1, 0}, {2, 0}});
    EXPECT_TRUE(s.SortX());
    EXPECT_EQ(s.GetPoint(0).dX, 1);
    EXPECT_EQ(s.GetPoint(2).dX, 3);
    EXPECT_FALSE(s.SortX());

    TMakePolyline c = Line({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    // Only whole points are dropped, 0 and 30; unlike TrimX, no new ends are made at 5 and 25.
    EXPECT_TRUE(c.ClipX(5, 25));
    EXPECT_EQ(c.Count(), 2);
    EXPECT_FALSE(c.ClipX(5, 25));
}

TEST(PointListMeasure, TrimX) {
    auto base = [] { return Line({{0, 0}, {10, 100}, {20, 200}}); };
    TMakePolyline p = base();
    EXPECT_TRUE(p.TrimX(5, 15));
    ASSERT_EQ(p.Count(), 3);
    EXPECT_DOUBLE_EQ(p.GetPoint(0).dX, 5);
    EXPECT_DOUBLE_EQ(p.GetPoint(0).dY, 50);
    EXPECT_DOUBLE_EQ(p.GetPoint(2).dX, 15);
    EXPECT_DOUBLE_EQ(p.GetPoint(2).dY, 150);
    p = base();
    EXPECT_FALSE(p.TrimX(0, 20));
    EXPECT_EQ(p.Count(), 3);
    // A range wholly beyond the line leaves it as it was rather than emptying it.
    EXPECT_FALSE(p.TrimX(30, 40));
    EXPECT_EQ(p.Count(), 3);
    p = base();
    EXPECT_TRUE(p.TrimX(15, 20));
    ASSERT_EQ(p.Count(), 2);
    EXPECT_DOUBLE_EQ(p.GetPoint(0).dY, 150);
}

TEST(PointListMeasure, ClipPolyLineByDistance) {
    const TMakePolyline p = Line({{0, 0}, {10, 0}, {10, 10}});
    auto check = [&](double s, double e, TMPCheckMode mode, std::vector<TPointX> want) {
        TMakePolyline d;
        d.CheckMode = mode;
        p.ClipPolyLine(d, s, e);
        ASSERT_EQ(d.Count(), static_cast<int>(want.size())) << s << ".." << e;
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_TRUE(SamePoint2D(d.Points()[i], want[i])) << i;
    };
    check(5, 15, mdpNone, {{5, 0}, {10, 0}, {10, 5}});
    check(10, 20, mdpNone, {{10, 0}, {10, 10}});
    // The end distance 10 falls on the corner, which is added once as vertex and once as end;
    // mdpSquare below drops the repeat.
    check(5, 10, mdpNone, {{5, 0}, {10, 0}, {10, 0}});
    check(5, 10, mdpSquare, {{5, 0}, {10, 0}});
    TMakePolyline one = Line({{0, 0}});
    // Starts with a point, so the zero count shows that the output is emptied even when the call
    // throws.
    TMakePolyline d = Line({{1, 1}});
    EXPECT_THROW(one.ClipPolyLine(d, 0, 1), EKelError);
    EXPECT_EQ(d.Count(), 0);
}
