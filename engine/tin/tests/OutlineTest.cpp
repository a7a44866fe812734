/*
 * Tests the exchange of polylines with a TIN: outlines read from its boundary, lines draped over
 * it, and lines intersected with it, plus the equal-height search of the elevation list. GridTin
 * builds the plane z = x + 2y, so an expected height follows from the position alone, whichever
 * triangle is hit. CalcPolyLineHeight runs between BeginCalcHeight and EndCalcHeight, while
 * ProjZPolyline and InterPolylineZ are called with no batch open.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/ElevationList.h"

using namespace kel;

namespace {
// Unit grid of n x n cells; cells listed in hole are left out.
void GridTin(TDwaDelaunay& d, int n, const std::vector<std::pair<int, int>>& hole = {}) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j)
            d.AddPoint(i, j, i + 2.0 * j, true);
    d.VertexList().SetAttr_ListIndex();
    // Matches the order of the AddPoint loops, where j runs fastest: for n = 3, point (1, 2) is
    // number 1 * 4 + 2 = 6. Changing either loop breaks the triangles.
    auto idx = [n](int i, int j) { return i * (n + 1) + j; };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (std::find(hole.begin(), hole.end(), std::make_pair(i, j)) != hole.end())
                continue;
            // Both triangles turn counterclockwise and share the diagonal from (i, j) to (i + 1, j
            // + 1). The drape test relies on that diagonal for its crossings at half units.
            d.Tin().AddTriangle(idx(i, j), idx(i + 1, j), idx(i + 1, j + 1), false, 0, true);
            d.Tin().AddTriangle(idx(i, j), idx(i + 1, j + 1), idx(i, j + 1), false, 0, true);
        }
}
} // namespace

TEST(Outer, SquareWithHoleGivesOuterAndHoleWithDepths) {
    TDwaDelaunay d;
    GridTin(d, 3, {{1, 1}});
    d.CheckTin();
    TPolylineList all;
    d.Tin().GetOuter(all, false);
    ASSERT_EQ(all.Count(), 2);
    // The outer loop encloses the full 3 x 3 square; the hole is not subtracted but comes as a
    // loop of its own with area 1.
    EXPECT_NEAR(all[0].Menseki(), 9, 1e-12);
    EXPECT_NEAR(all[1].Menseki(), 1, 1e-12);
    EXPECT_EQ(all[0].First(), all[0].Last());
    EXPECT_EQ(all[0].Count(), 13); // 12 boundary vertices, closed
    TPolylineList opt;
    d.Tin().GetOuter(opt, true);
    // With the flag set the hole's loop is not returned, only the outer one.
    ASSERT_EQ(opt.Count(), 1);
    EXPECT_LE(opt[0].Count(), 6); // collinear boundary points removed (the loop's start may stay)
    TPolylineList typed;
    d.Tin().GetOuterWithType(typed);
    ASSERT_EQ(typed.Count(), 2);
    EXPECT_EQ(typed[0].Tag, 0);
    EXPECT_EQ(typed[1].Tag, 1);
    TPolylineList faces;
    d.Tin().GetTinListA(faces);
    // Eight cells remain around the hole, two triangles each; the polylines are not closed, hence
    // 3 points.
    EXPECT_EQ(faces.Count(), 16);
    for (int i = 0; i < faces.Count(); ++i)
        EXPECT_EQ(faces[i].Count(), 3);
}

TEST(Outer, EmptyTinGivesNothing) {
    TDwaDelaunay d;
    TPolylineList l;
    d.Tin().GetOuter(l, true);
    EXPECT_EQ(l.Count(), 0);
    TMakePolyline p;
    // The point put in beforehand shows that GetOuter empties the polyline even when there is no
    // outline to write.
    p.AddPoint(1, 1, 1);
    d.Tin().GetOuter(p, false);
    EXPECT_EQ(p.Count(), 0);
}

TEST(Drape, EnteringPolylineGainsEveryCrossingInOrder) {
    TDwaDelaunay d;
    GridTin(d, 4);
    THalfEdgeTIN& tin = d.Tin();
    tin.BeginCalcHeight();
    TMakePolyline p;
    p.AddPoint(-2, 0.5, 0);
    p.AddPoint(2.5, 0.5, 0);
    tin.CalcPolyLineHeight(p, true, true, false);
    tin.EndCalcHeight();
    // Crossings at x = 0 (boundary), 0.5 (diagonal), 1, 1.5, 2 between the
    // two given points.
    ASSERT_EQ(p.Count(), 7);
    // Along y = 0.5 the grid lines are met at whole x and the diagonals at x + 0.5; the heights
    // are x + 2 * 0.5 = x + 1.
    const double xs[] = {-2, 0, 0.5, 1, 1.5, 2, 2.5};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(p[i].dX, xs[i], 1e-9);
        // The first point lies off the grid, where the plane would give -2 + 1 = -1; it takes the
        // height 1 found at x = 0 instead.
        if (i > 0) {
            EXPECT_NEAR(p[i].dZ, p[i].dX + 1.0, 1e-9);
        }
    }
    // The outside point takes the height of the nearest found one.
    EXPECT_NEAR(p[0].dZ, 1.0, 1e-9);
}

TEST(Drape, UnderZeroKeepsPositiveOwnHeights) {
    TDwaDelaunay d;
    GridTin(d, 2);
    TMakePolyline p;
    p.AddPoint(0.5, 0.25, 12.5);
    // A height of 0 counts as not given, so this point gets the ground: 0.75 + 2 * 0.25 = 1.25.
    p.AddPoint(0.75, 0.25, 0);
    d.Tin().BeginCalcHeight();
    d.Tin().CalcPolyLineHeight(p, false, false, true);
    d.Tin().EndCalcHeight();
    ASSERT_EQ(p.Count(), 2);
    EXPECT_EQ(p[0].dZ, 12.5);
    EXPECT_NEAR(p[1].dZ, 1.25, 1e-12);
    TMakePolyline src, prj;
    src.AddPoint(0.6, 0.1, 0);
    src.AddPoint(0.8, 0.1, 0);
    EXPECT_TRUE(d.Tin().ProjZPolyline(src, prj));
    ASSERT_EQ(prj.Count(), 2);
    EXPECT_NEAR(prj[1].dZ, 1.0, 1e-12);
    EXPECT_EQ(d.Tin().BeginCalcHeightCount(), 0);
}

TEST(ElevationList, EqualPointsAndCrossings) {
    struct TCase {
        std::vector<std::pair<double, double>> z; // Z1, Z2 at x = 0, 10, 20 ...
        std::vector<double> xs;                   // expected X of the equal points
    };
    // Z1 - Z2 decides. From 1 to -1 it vanishes halfway, at x = 5. A run of equal points reports
    // only its two ends, so 10 and 30 but not 20. A difference of 0.00001 still counts as equal,
    // 0.00002 does not.
    const std::vector<TCase> cases = {
        {{{10, 9}, {8, 9}}, {5}},
        {{{1, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, 0}}, {10, 30}},
        {{{0, 0}, {0, 0}, {0, 0}}, {0, 20}},
        {{{0.00001, 0}}, {0}},
        {{{0.00002, 0}}, {}},
    };
    for (const auto& c : cases) {
        TElevationPntList l;
        for (size_t i = 0; i < c.z.size(); ++i)
            static_cast<TElevationPnt&>(l.GetItems(l.Add()))
                .InitData(10.0 * i, 0, c.z[i].first, c.z[i].second);
        TMakePolyline out;
        EXPECT_EQ(l.EnumEqualZ(&out), !c.xs.empty());
        ASSERT_EQ(out.Count(), static_cast<int>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_NEAR(out[static_cast<int>(i)].dX, c.xs[i], 1e-12);
    }
    TElevationPntList l;
    static_cast<TElevationPnt&>(l.GetItems(l.Add())).InitData(0, 0, 10, 9);
    static_cast<TElevationPnt&>(l.GetItems(l.Add())).InitData(10, 0, 8, 9);
    TMakePolyline out;
    l.EnumEqualZ(&out);
    EXPECT_NEAR(out[0].dZ, 9, 1e-12);
    // Without an output list the result is false, although these two points do cross.
    EXPECT_FALSE(l.EnumEqualZ(nullptr));
}

TEST(InterPolylineZ, AboveGivesThreeAndTwoCrossingsGiveTheSecond) {
    TDwaDelaunay d;
    GridTin(d, 4); // z = x + 2y
    TMakePolyline above, out;
    above.AddPoint(0.5, 1, 100);
    above.AddPoint(3.5, 1, 100);
    // The ground under this line rises from 2.5 to 5.5, far below 100: the result is 3 and no
    // point is written.
    EXPECT_EQ(d.Tin().InterPolylineZ(above, 2, &out), 3);
    EXPECT_EQ(out.Count(), 0);
    // Along y = 1 the ground is x + 2; the line falls from 4 to 2 and rises
    // to 7, meeting the ground at x = 8/7 and x = 20/7.
    TMakePolyline v;
    v.AddPoint(0.5, 1, 4);
    v.AddPoint(2, 1, 2);
    v.AddPoint(3.5, 1, 7);
    // Asked for 1, the call returns the second crossing alone; asked for 2, it returns both in
    // line order. On the first leg 4 - 4/3 * (x - 0.5) = x + 2 gives x = 8/7.
    ASSERT_EQ(d.Tin().InterPolylineZ(v, 1, &out), 1);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(out[0].dX, 20.0 / 7.0, 1e-9);
    EXPECT_NEAR(out[0].dZ, 20.0 / 7.0 + 2, 1e-9);
    TMakePolyline all;
    ASSERT_EQ(d.Tin().InterPolylineZ(v, 2, &all), 1);
    ASSERT_EQ(all.Count(), 2);
    EXPECT_NEAR(all[0].dX, 8.0 / 7.0, 1e-9);
    EXPECT_EQ(d.Tin().InterPolylineZ(v, 2, nullptr), 0);
}
