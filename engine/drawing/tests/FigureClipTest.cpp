/*
 * Tests the cutting of segments, polylines and polygons by polygons and rectangles, with the
 * helpers that join chains, remove spikes and test containment. A flag chooses whether the parts
 * inside or outside the clipping polygon are kept. Results go into arrays passed by the caller;
 * polylines in them are allocated and have to be freed by the caller, while segments are plain
 * values.
 */
#include "engine/drawing/FigureClip.h"

#include "platform/sys/KelError.h"

#include "PointListTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

namespace {
using testing_util::Line;
// The ring is left open: four corners, without repeating the first.
TMakePolyline Square(double x0, double y0, double x1, double y1) {
    return Line({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}
// Frees the result polylines when the test ends, also when a failed ASSERT leaves it early.
struct ArrayGuard {
    TMakePolyLineDynArray arr;
    ~ArrayGuard() { FreePolylineArray(arr); }
};
double AbsArea(const TMakePolyLineDynArray& a) {
    double s = 0;
    for (auto* p : a)
        s += p->Menseki();
    return s;
}
} // namespace

TEST(FigureClip, SegmentBySquareInOwnDirection) {
    const TMakePolyline sq = Square(0, 0, 10, 10);
    TFloatLineAry in, out;
    // The segment runs towards -X, so the inside piece starts at x = 10 and ends at 0. Pieces keep
    // the direction of the input.
    ClipSegmentByPolygon(sq, {15, 5, -5, 5}, true, in);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_NEAR(in[0].sx, 10, 1e-9);
    EXPECT_NEAR(in[0].ex, 0, 1e-9);
    ClipSegmentByPolygon(sq, {15, 5, -5, 5}, false, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].sx, 15, 1e-9);
    EXPECT_NEAR(out[0].ex, 10, 1e-9);
    EXPECT_NEAR(out[1].sx, 0, 1e-9);
    EXPECT_NEAR(out[1].ex, -5, 1e-9);
    EXPECT_EQ(sq.Count(), 4); // the caller's polygon stays open

    // Through the corner (10, 10): one vertex there, not two.
    ClipSegmentByPolygon(sq, {5, 5, 15, 15}, true, in);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_NEAR(in[0].ex, 10, 1e-9);
    ClipSegmentByPolygon(sq, {5, 5, 15, 15}, false, out);
    ASSERT_EQ(out.size(), 1u);

    TFloatLineZAry z;
    // Height rises from 0 to 300 over 30 units of x, 10 per unit. The border is met at x = 0 and x
    // = 10, hence heights 100 and 200.
    ClipSegmentByPolygonZ(sq, {-10, 5, 0}, {20, 5, 300}, true, z);
    ASSERT_EQ(z.size(), 1u);
    EXPECT_NEAR(z[0].stPnt.dZ, 100, 1e-9);
    EXPECT_NEAR(z[0].edPnt.dZ, 200, 1e-9);
    // A segment of no length gives no piece, even inside the polygon.
    ClipSegmentByPolygonZ(sq, {1, 1, 5}, {1, 1, 5}, true, z);
    EXPECT_TRUE(z.empty());
    ClipSegmentByPolygonZ(sq, {1, 1, 5}, {2, 2, 7}, true, z); // no crossing, inside
    ASSERT_EQ(z.size(), 1u);
    EXPECT_EQ(z[0].edPnt.dZ, 7);
}

TEST(FigureClip, PolylineLeavesAndReenters) {
    const TMakePolyline sq = Square(0, 0, 10, 10);
    ArrayGuard g;
    TMakePolyline line = Line({{2, 5}, {5, 5}, {5, 15}, {8, 15}, {8, 5}, {9, 5}});
    // The line leaves through the top edge at (5, 10) and comes back at (8, 10), which makes two
    // pieces.
    ASSERT_TRUE(ClipPolylineByPolygon(sq, line, true, g.arr));
    ASSERT_EQ(g.arr.size(), 2u);
    EXPECT_EQ(g.arr[0]->Count(), 3); // (2,5) (5,5) (5,10): consecutive inside pieces join
    EXPECT_NEAR(g.arr[0]->Last().dY, 10, 1e-9);
    EXPECT_NEAR(g.arr[1]->First().dY, 10, 1e-9);
    EXPECT_NEAR(g.arr[1]->Last().dX, 9, 1e-9);
    EXPECT_FALSE(ClipPolylineByPolygon(sq, Line({{1, 1}}), true, g.arr));

    // Two holes removed one after the other.
    TMakePolyline h1 = Square(2, -1, 4, 1), h2 = Square(6, -1, 8, 1);
    // Each hole takes 2 units out of 10. What remains is 0 to 2, 4 to 6 and 8 to 10, 6 units in
    // all.
    ASSERT_TRUE(ClipPolylineByPolygons({&h1, &h2}, Line({{0, 0}, {10, 0}}), false, g.arr));
    ASSERT_EQ(g.arr.size(), 3u);
    double len = 0;
    for (auto* p : g.arr)
        len += p->CalcLen();
    EXPECT_NEAR(len, 6, 1e-9);
}

TEST(FigureClip, PolygonByPolygon) {
    ArrayGuard g;
    ASSERT_TRUE(ClipPolygonByPolygon(Square(0, 0, 10, 10), Square(5, 5, 15, 15), true, g.arr));
    ASSERT_EQ(g.arr.size(), 1u);
    // The squares share 5 to 10 on both axes, an area of 25; keeping the outside leaves 100 - 25 =
    // 75.
    EXPECT_NEAR(AbsArea(g.arr), 25, 1e-9);
    TRectX r = g.arr[0]->Rect();
    EXPECT_NEAR(r.dX1, 5, 1e-9);
    EXPECT_NEAR(r.dX2, 10, 1e-9);
    ASSERT_TRUE(ClipPolygonByPolygon(Square(0, 0, 10, 10), Square(5, 5, 15, 15), false, g.arr));
    EXPECT_NEAR(AbsArea(g.arr), 75, 1e-9);

    ASSERT_TRUE(ClipPolygonByPolygon(Square(0, 0, 10, 10), Square(2, 2, 4, 4), true, g.arr));
    ASSERT_EQ(g.arr.size(), 1u);
    EXPECT_NEAR(AbsArea(g.arr), 4, 1e-9);
    // With B wholly inside A and the outside wanted, the call succeeds but yields no polygon. A
    // true result therefore does not promise any pieces.
    ASSERT_TRUE(ClipPolygonByPolygon(Square(0, 0, 10, 10), Square(2, 2, 4, 4), false, g.arr));
    EXPECT_TRUE(g.arr.empty());
    ASSERT_TRUE(ClipPolygonByPolygon(Square(2, 2, 4, 4), Square(0, 0, 10, 10), true, g.arr));
    ASSERT_EQ(g.arr.size(), 1u); // A inside B: A once, no duplicate
    // Polygons that do not meet give false when the common part is wanted.
    EXPECT_FALSE(ClipPolygonByPolygon(Square(0, 0, 1, 1), Square(5, 5, 6, 6), true, g.arr));
}

TEST(FigureClip, ChainsSpikesContainment) {
    TPolylineList l;
    // The first and third pieces both start at (0, 0), so one has to be turned round before all
    // three can form one chain.
    l.Insert(0, Line({{0, 0}, {1, 0}}));
    l.Insert(1, Line({{1, 0}, {1, 1}}));
    l.Insert(2, Line({{0, 0}, {0, 1}}));
    JoinPolylineChains(l);
    ASSERT_EQ(l.Count(), 1);
    std::vector<TPointX> want{{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    ASSERT_EQ(l[0].Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SamePoint2D(l[0].GetPoint(i), want[static_cast<size_t>(i)])) << i;

    // The ring runs out to (2, 0) and straight back to (1, 0). Removing the spike must also drop
    // the doubled (1, 0), which leaves three points.
    TMakePolyline ring = Line({{0, 0}, {1, 0}, {2, 0}, {1, 0}, {1, 1}});
    EXPECT_TRUE(RemovePolygonSpikes(ring));
    ASSERT_EQ(ring.Count(), 3);
    for (const auto& p : ring.Points())
        EXPECT_NE(p.dX, 2);
    TMakePolyline clean = Square(0, 0, 1, 1);
    EXPECT_FALSE(RemovePolygonSpikes(clean));
    EXPECT_EQ(clean.Count(), 4);

    // The outer polygon is the first argument, and the inner one may not touch its border.
    EXPECT_TRUE(PolygonInPolygon(Square(0, 0, 10, 10), Square(2, 2, 4, 4)));
    EXPECT_FALSE(PolygonInPolygon(Square(2, 2, 4, 4), Square(0, 0, 10, 10)));
    EXPECT_FALSE(PolygonInPolygon(Square(0, 0, 10, 10), Square(0, 2, 4, 4))); // touching edge
    EXPECT_TRUE(PolylineOnPolygonEdge(Square(0, 0, 10, 10), Line({{2, 0}, {7, 0}})));
    // Starting on the edge is not enough; the whole polyline has to lie on it.
    EXPECT_FALSE(PolylineOnPolygonEdge(Square(0, 0, 10, 10), Line({{2, 0}, {7, 1}})));
}

TEST(FigureClip, Rectangles) {
    const TFloatRect r{0, 0, 10, 10};
    TFloatPoint small[4];
    // Four points are too few for the result, and the call raises an error instead of writing past
    // the array.
    EXPECT_THROW(FloatRectToClpAry(r, small, 4), EKelError);
    // Each side has its own bit: 1 above, 2 left, 4 right, 8 below. Corner areas add two of them,
    // so above left is 1 + 2 = 3 and below right 8 + 4 = 12.
    struct Case {
        double x, y;
        int code;
    } cases[] = {{5, 5, 0}, {-1, 5, 2}, {5, 11, 1}, {11, 5, 4}, {5, -1, 8}, {-1, 11, 3}, {11, -1, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(RectOutCode(r, c.x, c.y, false), c.code) << c.x << "," << c.y;
    EXPECT_EQ(RectOutCode(r, 0, 5, false), 0);
    // The last argument decides whether the border itself counts as outside; x = 0 then gets the
    // left bit.
    EXPECT_EQ(RectOutCode(r, 0, 5, true), 2);

    TFloatLine s{-5, 5, 15, 5};
    ASSERT_TRUE(ClipSegmentToRect(r, s));
    EXPECT_NEAR(s.sx, 0, 1e-9);
    EXPECT_NEAR(s.ex, 10, 1e-9);
    TFloatLine beyond{-5, 1, -3, 9};
    EXPECT_FALSE(ClipSegmentToRect(r, beyond));
    // A segment that misses the rectangle is left as it was.
    EXPECT_EQ(beyond.sx, -5);

    TFloatLine chord;
    bool touched = false;
    // The line is given by a point and an angle and has no ends. Its chord follows the angle, so
    // with M_PI it starts at the right side.
    ASSERT_TRUE(ClipLineToRect(r, {5, 5, M_PI}, chord, touched)); // running to -X
    EXPECT_TRUE(touched);
    EXPECT_NEAR(chord.sx, 10, 1e-9);
    EXPECT_NEAR(chord.ex, 0, 1e-9);
    // The line satisfies x + y = 20 and meets the rectangle in one point. That gives no chord, and
    // only touched tells it apart from a miss.
    EXPECT_FALSE(ClipLineToRect(r, {20, 0, 3 * M_PI / 4}, chord, touched)); // touches corner (10, 10) only
    EXPECT_TRUE(touched);
    EXPECT_FALSE(ClipLineToRect(r, {0, 30, 0}, chord, touched));
    // touched was true after the call before, so a miss has to set it back.
    EXPECT_FALSE(touched);
}
