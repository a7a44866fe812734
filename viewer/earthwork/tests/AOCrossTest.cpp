// Crossing helpers of the cross-section code.
#include "viewer/earthwork/AOCross.h"

#include "core/values/StaList.h"
#include "engine/drawing/BrelUCS.h"
#include "engine/drawing/MakePolyline.h"
#include "viewer/tinclip/DMCrossPoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace kel {
namespace {

TMakePolyline Poly(std::initializer_list<TPointX> pts) {
    TMakePolyline p;
    for (const TPointX& q : pts)
        p.AddPoint(q.dX, q.dY, q.dZ);
    return p;
}

TEST(AOCross, NearStationIsStrictlyWithinFive) {
    TStaList l;
    EXPECT_FALSE(IsNearClSta(nullptr, 0));
    EXPECT_FALSE(IsNearClSta(&l, 0));
    l.Add(100);
    EXPECT_FALSE(IsNearClSta(&l, 105));
    EXPECT_FALSE(IsNearClSta(&l, 95));
    EXPECT_TRUE(IsNearClSta(&l, 104.999));
    EXPECT_TRUE(IsNearClSta(&l, 95.001));
}

TEST(AOCross, CrossPointsInPolylineOrder) {
    // The square 0..4 crossed by the line X = 1 (through (1, 0) across
    // direction 0): the bottom edge at Y 0 and the top edge at 4.
    const TMakePolyline sq = Poly({{0, 0, 1}, {4, 0, 1}, {4, 4, 3}, {0, 4, 3}});
    int n = -1;
    std::vector<TAOxPoint_Rec> pts;
    EXPECT_TRUE(GetCrossPoints(1, 0, 0, sq, true, n, pts));
    ASSERT_EQ(n, 2);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[0].CrossPnt.dY, 0, 1e-12);
    EXPECT_NEAR(pts[0].dHei, 1, 1e-12);
    EXPECT_NEAR(pts[1].CrossPnt.dY, 4, 1e-12);
    EXPECT_NEAR(pts[1].dLen, 4, 1e-12);
    EXPECT_NEAR(pts[1].CrossPnt.dZ, 3, 1e-12);
    // Across direction pi/2 (the line Y = 1) the open run misses the
    // closing edge at X 0.
    EXPECT_TRUE(GetCrossPoints(0, 1, M_PI / 2, sq, false, n, pts));
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(pts[0].CrossPnt.dX, 4, 1e-12);
    EXPECT_NEAR(pts[0].dHei, 1.5, 1e-12);
    EXPECT_TRUE(GetCrossPoints(0, 1, M_PI / 2, sq, true, n, pts));
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(pts[1].CrossPnt.dX, 0, 1e-12);
    EXPECT_NEAR(pts[1].dHei, 1.5, 1e-12);
    TDMCrossPoly c;
    EXPECT_TRUE(CrossPolyLine(1, 0, 0, sq, true, c));
    EXPECT_EQ(c.Count(), 2);
    // Fewer than two points: false, nothing.
    const TMakePolyline one = Poly({{1, 0, 0}});
    EXPECT_FALSE(GetCrossPoints(1, 0, 0, one, false, n, pts));
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(pts.empty());
}

TEST(AOCross, XRangeOfAClosedPolyline) {
    const TMakePolyline p = Poly({{0, 0, 0}, {2, 5, 0}, {6, 1, 0}});
    struct Case {
        double x;
        bool in;
    } cases[] = {{-1, false},      {0, true},        {1, true}, {6, true},
                 {6.000004, true}, {6.00001, false}, {7, false}};
    for (const Case& k : cases)
        EXPECT_EQ(IsInXRange(p, TPointX(k.x, 100, 0)), k.in) << k.x;
    // The closing edge counts: an open run 0 -> 2 -> 1 closes back from 1
    // to 0; 4 is beyond every edge.
    const TMakePolyline q = Poly({{5, 0, 0}, {8, 0, 0}, {6, 0, 0}});
    EXPECT_TRUE(IsInXRange(q, TPointX(5.5, 0, 0)));
    EXPECT_FALSE(IsInXRange(q, TPointX(4, 0, 0)));
    EXPECT_FALSE(IsInXRange(TMakePolyline(), TPointX(0, 0, 0)));
}

TEST(AOCross, CoordinateSystemOfThreePoints) {
    // A right angle at P1 = (1, 1, 0): P2 along +X, P0 along +Y.
    TBrelUCS u;
    MakePolyUCS(Poly({{1, 3, 0}, {1, 1, 0}, {4, 1, 0}}), u);
    auto near = [](const TPointX& a, double x, double y, double z) {
        return std::fabs(a.dX - x) < 1e-12 && std::fabs(a.dY - y) < 1e-12 && std::fabs(a.dZ - z) < 1e-12;
    };
    EXPECT_TRUE(near(u.InsPnt(), 1, 1, 0));
    EXPECT_TRUE(near(u.XAxis(), 1, 0, 0));
    EXPECT_TRUE(near(u.YAxis(), 0, 1, 0));
    // u x v = (0, 2, 0) x (3, 0, 0) = (0, 0, -6).
    EXPECT_TRUE(near(u.ZAxis(), 0, 0, -1));
}

TEST(AOCross, RoundingToFiveDecimals) {
    const TPointX p = RoundPnt5(TPointX(1.234564, -2.000006, 7));
    EXPECT_DOUBLE_EQ(p.dX, 1.23456);
    EXPECT_DOUBLE_EQ(p.dY, -2.00001);
    EXPECT_EQ(p.dZ, 0);
}

struct Counted {
    static int alive;
    Counted() { ++alive; }
    ~Counted() { --alive; }
};
int Counted::alive = 0;

// Seeded rows of (key, tag) ordered by key only: rising, falling, nearly
// sorted and shuffled, with keys all different and with keys repeated, of
// 0 to 60 rows: the order is std::sort's own, to the tags of equal keys.
TEST(AOCross, SortIntoStdSortsOrder) {
    std::mt19937 rng(20270101);
    using Row = std::pair<int, int>;
    auto less = [](const Row* a, const Row* b) { return a->first < b->first; };
    int ties = 0;
    for (int run = 0; run < 600; ++run) {
        const int n = static_cast<int>(rng() % 61);
        const bool repeated = run % 2 == 1;
        std::vector<Row> rows;
        for (int k = 0; k < n; ++k)
            rows.emplace_back(repeated ? static_cast<int>(rng() % 8) : k * 3, k);
        switch (run / 2 % 4) {
        case 1:
            std::reverse(rows.begin(), rows.end());
            break;
        case 2:
            for (int k = 0; k + 1 < n; k += 5)
                std::swap(rows[static_cast<std::size_t>(k)], rows[static_cast<std::size_t>(k) + 1]);
            break;
        case 3:
            std::shuffle(rows.begin(), rows.end(), rng);
            break;
        default:
            break;
        }
        std::vector<const Row*> want, got, was;
        for (const Row& r : rows)
            want.push_back(&r);
        got = want;
        std::sort(want.begin(), want.end(), less);
        SortAsStdSort(got, was, less);
        auto tags = [](const std::vector<const Row*>& v) {
            std::vector<int> t;
            for (const Row* r : v)
                t.push_back(r->second);
            return t;
        };
        ASSERT_EQ(tags(got), tags(want)) << "run " << run;
        for (std::size_t k = 1; k < want.size(); ++k)
            ties += want[k - 1]->first == want[k]->first;
    }
    EXPECT_GT(ties, 1000);
}

TEST(AOCross, ExtractingLeavesTheSlotEmptyAndTheObjectAlive) {
    std::vector<std::unique_ptr<Counted>> keep;
    {
        TAOxObjectList<Counted> l;
        for (int i = 0; i < 3; ++i)
            l.Add(std::make_unique<Counted>());
        EXPECT_EQ(l.ExtractIndexAndNil(-1), nullptr);
        EXPECT_EQ(l.Count(), 3);
        EXPECT_THROW(l.ExtractIndexAndNil(3), std::out_of_range);
        auto one = l.ExtractIndexAndNil(1);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(l.Count(), 3);
        EXPECT_EQ(l.Items(1), nullptr);
        keep.push_back(std::move(one));
        TAOxObjectList<Counted> dst;
        l.ExtractIndexRangeAndNilTo(dst);
        EXPECT_EQ(l.Count(), 3);
        EXPECT_EQ(dst.Count(), 3);
        EXPECT_EQ(dst.Items(1), nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(l.Items(i), nullptr);
        for (int i = 0; i < 3; ++i)
            if (auto p = dst.ExtractIndexAndNil(i))
                keep.push_back(std::move(p));
        l.ExtractIndexRangeAndNilTo(0, 0, dst);
        EXPECT_EQ(dst.Count(), 3);
    }
    // Freeing the lists freed none of the moved objects.
    EXPECT_EQ(Counted::alive, 3);
    keep.clear();
    EXPECT_EQ(Counted::alive, 0);
}

} // namespace
} // namespace kel
