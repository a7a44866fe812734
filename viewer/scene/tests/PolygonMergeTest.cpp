/*
 * Exercises the polygon and polyline merging routines on small outlines made by hand. Poly turns
 * coordinate pairs into a polyline, the routine under test changes that polyline or a list, and
 * the result is compared point by point or through measures computed here: ring area, point in
 * ring and repeated points. Those measures do not depend on where a ring starts, so a merged ring
 * may begin at any corner and still pass. The tests share no state; each builds its own polylines
 * and lists.
 */
#include "viewer/scene/PolygonMerge.h"

#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace kel {
namespace {

using Pts = std::vector<std::pair<double, double>>;

// Inserting at Count() appends, so the points keep the order of the pairs; an empty list gives a
// polyline without points.
TMakePolyline Poly(const Pts& pts, double z = 0) {
    TMakePolyline p;
    for (const auto& [x, y] : pts)
        p.InsPoint(p.Count(), x, y, z);
    return p;
}

// Area of the ring by the shoelace formula, independent of the polyline's
// own area routine.
double ShoelaceArea(const TMakePolyline& p) {
    // Collects twice the signed area. For the unit square the four terms are 0, 1, 1 and 0, so the
    // result is 2 / 2 = 1. The modulo adds the edge from last point to first, and the final
    // absolute value makes the ring's direction irrelevant.
    double a = 0;
    const int n = p.Count();
    for (int i = 0; i < n; ++i) {
        const TPointX& u = p.Points()[std::size_t(i)];
        const TPointX& v = p.Points()[std::size_t((i + 1) % n)];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return std::fabs(a) / 2;
}

// Crossing-number point-in-ring test.
bool Inside(const TMakePolyline& p, double x, double y) {
    bool in = false;
    const int n = p.Count();
    // j trails i by one and starts at the last point, so the closing edge is tested too.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        const TPointX& a = p.Points()[std::size_t(i)];
        const TPointX& b = p.Points()[std::size_t(j)];
        // An edge counts only if its ends lie on different sides of y, which also skips horizontal
        // edges and so avoids a division by zero. For (0.5, 0.5) in the unit square only the edge
        // at x = 1 lies to the right: one toggle, hence inside.
        if ((a.dY > y) != (b.dY > y) && x < (b.dX - a.dX) * (y - a.dY) / (b.dY - a.dY) + a.dX)
            in = !in;
    }
    return in;
}

// Compares each pair of points with the tolerance of SameXYZ. First and last are a pair as well,
// so a ring closed by repeating its start counts as having a repeated point.
bool HasRepeatedPoint(const TMakePolyline& p) {
    for (int i = 0; i < p.Count(); ++i)
        for (int j = i + 1; j < p.Count(); ++j)
            if (SameXYZ(p.Points()[std::size_t(i)], p.Points()[std::size_t(j)]))
                return true;
    return false;
}

// Squares of side 1, counter-clockwise, with their lower-left corner at x.
Pts Square(double x) {
    return {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
}

TEST(PolygonMerge, NearEqualityAndIndex) {
    // The tolerance lies between the tested differences: up to 9e-5 on an axis is equal, 2e-4 on
    // one axis alone is not.
    EXPECT_TRUE(SameXYZ({1, 2, 3}, {1 + 5e-5, 2 - 5e-5, 3 + 9e-5}));
    EXPECT_FALSE(SameXYZ({1, 2, 3}, {1, 2, 3 + 2e-4}));
    const TMakePolyline p = Poly({{0, 0}, {1, 0}, {1, 0}});
    // Points 1 and 2 both match; the lower index is the answer.
    EXPECT_EQ(IndexOfXYZ(p, {1.00005, 0, 0}), 1);
    EXPECT_EQ(IndexOfXYZ(p, {2, 0, 0}), -1);
}

TEST(PolygonMerge, RemoveSpikesAndRepeats) {
    struct Case {
        const char* what;
        Pts in, out;
        bool removed;
    };
    const std::vector<Case> cases = {
        {"spike A B A collapses to A", {{0, 0}, {5, 5}, {0, 0}}, {{0, 0}}, true},
        {"spike inside a line", {{0, 0}, {1, 0}, {2, 3}, {1, 0}, {3, 0}}, {{0, 0}, {1, 0}, {3, 0}}, true},
        {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}}, true},
        {"spike at the ring's closing point",
         {{9, 9}, {0, 0}, {1, 0}, {1, 1}, {0, 0}},
         {{0, 0}, {1, 0}, {1, 1}, {0, 0}},
         true},
        {"clean ring", Square(0), Square(0), false},
    };
    for (const Case& c : cases) {
        TMakePolyline p = Poly(c.in);
        // The expected points are those left once a call reports nothing more to remove, so the
        // table does not fix how much a single call takes away.
        while (RemoveSpikes(p)) {
        }
        const TMakePolyline want = Poly(c.out);
        ASSERT_EQ(p.Count(), want.Count()) << c.what;
        for (int i = 0; i < p.Count(); ++i)
            EXPECT_TRUE(SameXYZ(p[i], want[i])) << c.what << " point " << i;
        // A fresh copy is needed because p is already cleaned and would make the call return
        // false.
        TMakePolyline once = Poly(c.in);
        EXPECT_EQ(RemoveSpikes(once), c.removed) << c.what;
    }
}

TEST(PolygonMerge, RotateDropsClosingPoint) {
    TMakePolyline p = Poly({{0, 0}, {1, 0}, {1, 1}, {0, 0}});
    // Point 3 repeats point 0 and is dropped, leaving three distinct corners; the former point 2
    // becomes the first and the order then wraps to (0,0).
    RotatePolygon(p, 2);
    ASSERT_EQ(p.Count(), 3);
    EXPECT_EQ(p[0], (TPointX{1, 1, 0}));
    EXPECT_EQ(p[1], (TPointX{0, 0, 0}));
}

TEST(PolygonMerge, FindSharedEdgeIncludingClosingEdge) {
    TPolylineList list;
    list.Insert(0, Poly(Square(0)));
    int idx = 0, pos = 0;
    // Starts as the opposite of the first expected answer, so a search that left it unwritten
    // would fail.
    bool rev = true;
    // Edge (1,0)-(1,1) is points 1, 2 of the square.
    ASSERT_TRUE(FindSharedEdge(list, {1, 0, 0}, {1, 1, 0}, idx, pos, rev));
    EXPECT_EQ(idx, 0);
    EXPECT_EQ(pos, 1);
    EXPECT_FALSE(rev);
    ASSERT_TRUE(FindSharedEdge(list, {1, 1, 0}, {1, 0, 0}, idx, pos, rev));
    // The position is that of the point matching the first argument, here (1,1) at index 2, even
    // when the edge runs against the ring.
    EXPECT_EQ(pos, 2);
    EXPECT_TRUE(rev);
    // The closing edge (0,1) -> (0,0) in the ring's direction.
    ASSERT_TRUE(FindSharedEdge(list, {0, 1, 0}, {0, 0, 0}, idx, pos, rev));
    // Position 3 is the last point, whose successor wraps round to point 0.
    EXPECT_EQ(pos, 3);
    EXPECT_FALSE(rev);
    // A diagonal is no edge.
    EXPECT_FALSE(FindSharedEdge(list, {0, 0, 0}, {1, 1, 0}, idx, pos, rev));
    // A failed search overwrites the results of the previous one with -1.
    EXPECT_EQ(idx, -1);
    EXPECT_EQ(pos, -1);
}

// Merging polygons that tile a region gives one ring whose area is the
// tiles' total and which contains every tile's centre.
TEST(PolygonMerge, MergesTilesIntoOneRing) {
    struct Case {
        const char* what;
        std::vector<Pts> tiles;
        std::vector<std::pair<double, double>> centres;
        double area;
    };
    // The first square written so that its shared edge with the second one
    // is its closing edge (last point to first).
    const Pts closingEdgeFirst = {{1, 1}, {0, 1}, {0, 0}, {1, 0}};
    const std::vector<Case> cases = {
        {"two squares side by side", {Square(0), Square(1)}, {{0.5, 0.5}, {1.5, 0.5}}, 2.0},
        {"three squares in a row",
         {Square(0), Square(1), Square(2)},
         {{0.5, 0.5}, {1.5, 0.5}, {2.5, 0.5}},
         3.0},
        {"shared edge is the list ring's closing edge",
         {closingEdgeFirst, Square(1)},
         {{0.5, 0.5}, {1.5, 0.5}},
         2.0},
        {"square and triangle on top",
         {Square(0), {{1, 1}, {0.5, 2}, {0, 1}}},
         {{0.5, 0.5}, {0.5, 1.5}},
         1.5},
    };
    for (const Case& c : cases) {
        TPolylineList list;
        for (const Pts& t : c.tiles) {
            TMakePolyline p = Poly(t);
            MergePolygon(list, p);
        }
        // Each tile shares an edge with the ring built so far, so the list must stay at one entry.
        // In the row of three, Square(2) meets the edge at x = 2 that came in with Square(1).
        ASSERT_EQ(list.Count(), 1) << c.what;
        const TMakePolyline& ring = list[0];
        // For the triangle case the square gives 1 and the triangle, with base 1 and height 1,
        // gives 0.5.
        EXPECT_NEAR(ShoelaceArea(ring), c.area, 1e-12) << c.what;
        for (const auto& [x, y] : c.centres)
            EXPECT_TRUE(Inside(ring, x, y)) << c.what << " centre " << x << "," << y;
        // The ends of a shared edge belong to both tiles but may appear only once in the merged
        // ring.
        EXPECT_FALSE(HasRepeatedPoint(ring)) << c.what;
        EXPECT_FALSE(ring.HasCrossPoint()) << c.what;
    }
}

TEST(PolygonMerge, PolygonWithoutSharedEdgeIsAddedAsCleanedCopy) {
    TPolylineList list;
    TMakePolyline a = Poly(Square(0));
    MergePolygon(list, a);
    // Closed by a repeated first point and carrying a spike.
    TMakePolyline b = Poly({{5, 0}, {6, 0}, {7, 7}, {6, 0}, {6, 1}, {5, 1}, {5, 0}});
    MergePolygon(list, b);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(b.Count(), 4); // closing point and spike removed from the caller's polygon
    EXPECT_NEAR(ShoelaceArea(list[1]), 1.0, 1e-12);
    EXPECT_EQ(list[1].Count(), 4);
    // A polygon under three points changes nothing.
    TMakePolyline c = Poly({{0, 0}, {1, 0}});
    MergePolygon(list, c);
    EXPECT_EQ(list.Count(), 2);
}

TEST(PolygonMerge, JoinPolylinesInAnyDirection) {
    // Segments (0,0)-(1,0), (1,0)-(1,1), (1,1)-(2,1) given in every mix of
    // directions and orders join into one 4-point line.
    const Pts s1 = {{0, 0}, {1, 0}}, s2 = {{1, 0}, {1, 1}}, s3 = {{1, 1}, {2, 1}};
    auto rev = [](Pts p) { return Pts(p.rbegin(), p.rend()); };
    const std::vector<std::vector<Pts>> orders = {
        {s1, s2, s3}, {rev(s1), s2, rev(s3)}, {s3, rev(s1), s2}, {rev(s2), rev(s3), rev(s1)}, {s2, s1, s3},
    };
    for (std::size_t k = 0; k < orders.size(); ++k) {
        TPolylineList list;
        for (const Pts& s : orders[k])
            list.Insert(list.Count(), Poly(s));
        JoinPolylines(list);
        ASSERT_EQ(list.Count(), 1) << "order " << k;
        const TMakePolyline& l = list[0];
        // Three segments bring six points; the two joints are each held twice and must be merged,
        // giving four.
        ASSERT_EQ(l.Count(), 4) << "order " << k;
        // The direction of the joined line depends on the input, so either is accepted and the
        // expected points are chosen by its first point.
        const bool fwd = l.First() == TPointX{0, 0, 0};
        const Pts want = fwd ? Pts{{0, 0}, {1, 0}, {1, 1}, {2, 1}} : Pts{{2, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(l[i], (TPointX{want[std::size_t(i)].first, want[std::size_t(i)].second, 0}))
                << "order " << k;
    }
}

TEST(PolygonMerge, JoinPolylinesDropsShortLines) {
    TPolylineList list;
    list.Insert(0, Poly({{0, 0}}));
    list.Insert(1, Poly({{3, 3}, {4, 4}}));
    list.Insert(2, Poly({}));
    // Lines with one point or none are removed, while the two-point line stays although nothing
    // joins it.
    JoinPolylines(list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list[0].Count(), 2);
}

TEST(PolygonMerge, RemoveDupPoints) {
    TMakePolyline two = Poly({{1, 1}, {1, 1}});
    RemoveDupPoints(two);
    // Two equal points leave nothing, not a single point.
    EXPECT_EQ(two.Count(), 0);
    TMakePolyline p = Poly({{0, 0}, {0, 0}, {1, 0}, {1, 0.5e-4}});
    RemoveDupPoints(p); // exact equality: the near point stays
    EXPECT_EQ(p.Count(), 3);
}

TEST(PolygonMerge, SplitAndRemoveEdgeSegments) {
    TPolylineList segs;
    SplitToSegments(Poly({{0, 0}, {4, 0}, {4, 3}}), segs);
    // Three open points give three segments, the last running from the final point back to the
    // first.
    ASSERT_EQ(segs.Count(), 3);
    EXPECT_EQ(segs[2].First(), (TPointX{4, 3, 0}));
    EXPECT_EQ(segs[2].Last(), (TPointX{0, 0, 0}));
    // The list is refilled on each call; adding to the earlier segments would give six.
    SplitToSegments(Poly({{0, 0}, {4, 0}, {4, 3}, {0, 0}}), segs);
    EXPECT_EQ(segs.Count(), 3); // a closed ring has no extra closing segment
    SplitToSegments(Poly({{0, 0}, {4, 0}}), segs);
    // Two points enclose nothing, so there are no segments and the previous ones are gone as well.
    EXPECT_EQ(segs.Count(), 0);

    TPolylineList lines;
    lines.Insert(0, Poly({{4, 0}, {0, 0}}));         // edge, reversed
    lines.Insert(1, Poly({{4, 0}, {4, 3.00005}}));   // edge, near equal
    lines.Insert(2, Poly({{0, 0}, {2, 2}}));         // not an edge
    lines.Insert(3, Poly({{7, 7}, {8, 8}, {7, 7}})); // closed on itself
    lines.Insert(4, Poly({{0, 0}, {4, 0}, {5, 5}})); // starts on an edge, ends off it
    RemoveEdgeSegments(lines, Poly({{0, 0}, {4, 0}, {4, 3}}));
    ASSERT_EQ(lines.Count(), 2);
    EXPECT_EQ(lines[0].Last(), (TPointX{2, 2, 0}));
    EXPECT_EQ(lines[1].Count(), 3);
}

} // namespace
} // namespace kel
