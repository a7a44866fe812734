/*
 * Checks the geometry helpers for alignments with an offset line: length along that line and its
 * inverse, offset lookup, nearest station and crossing with a straight line. The length tests pass
 * a cache with one entry per alignment element, which the helpers fill and reuse. The search tests
 * run the same question through the full scan and the faster local search, or through the plain
 * search and a TSyuSearchIndex, and compare the answers. SetSyuLocalSearch is a shared switch, so
 * the tests that change it end by turning it on again.
 */
#include "engine/roaddata/SyuGeoHelpers.h"
#include "RoadDataTestSupport.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/SyuSearchIndex.h"

#include <cmath>
#include <random>

namespace kel {
namespace {

using testing::Arc;
using testing::Clothoid;
using testing::Straight;
using testing::TestAlignment;
using testing::TestHei;

// An alignment of 100 + 100 + 150 + 100 + 80 = 530 m with an offset line over only part of it. The
// offset is 2 m from 50 to 120, grows evenly to 5 m at 300, is missing up to 305 and is 3 m from
// there to 420. The expected values below rest on these bounds.
struct Road {
    TestAlignment a;
    TestHei h;
    Road(double sta0 = 0) {
        a.Build({1000, 2000, 0.3}, sta0,
                {Straight(100), Clothoid(100, 0, 200), Arc(200, 150), Clothoid(100, 200, 0), Straight(80)});
        h.Add(sta0 + 50, 2, sta0 + 120, 2);
        h.Add(sta0 + 120, 2, sta0 + 300, 5);
        h.Add(sta0 + 305, 3, sta0 + 420, 3); // 5 m gap before it
    }
};

// Length by summed chords of offset points from the alignment library.
double ChordLength(Road& r, double from, double to) {
    double sum = 0, px = 0, py = 0;
    bool first = true;
    const double step = 0.01;
    // The small allowance keeps the last point in the sum, because adding 0.01 over and over does
    // not land exactly on the end.
    for (double s = from; s <= to + 1e-9; s += step) {
        TTeskXYD x{};
        EXPECT_EQ(0, orvSyuXYD1(&r.a.syu, &r.h.blk, s, &x));
        if (!first)
            sum += std::hypot(x.xx - px, x.yy - py);
        px = x.xx;
        py = x.yy;
        first = false;
    }
    return sum;
}

TEST(SyuGeo, LengthAlongTheOffsetLine) {
    Road r;
    // The cache has one slot per element, so it is sized from the element count of the alignment.
    TKfkLenAry cache(size_t(r.a.syu.nn));
    double len = 0;
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 30, len);
    EXPECT_EQ(30.0, len); // before the line: the station
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 280, len);
    // Up to station 50 the length equals the station, so the measured part of the line is added to
    // 50.
    EXPECT_NEAR(50 + ChordLength(r, 50, 280), len, 2e-4);
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 303, len);
    const double toLineEnd = 50 + ChordLength(r, 50, 300);
    EXPECT_NEAR(toLineEnd + 3, len, 2e-4); // inside the gap: the part of it
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 380, len);
    // Once the gap is passed, all its 5 m count as station difference, followed by the line
    // measured from 305.
    EXPECT_NEAR(toLineEnd + 5 + ChordLength(r, 305, 380), len, 2e-4);
    double end = 0, beyond = 0;
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 420, end);
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 500, beyond);
    // The length stops growing at the end of the offset line, so 420 and 500 give the same value.
    EXPECT_EQ(end, beyond);
    // Without an alignment the station itself is the length.
    KfkLenAtSta(nullptr, cache, &r.h.blk, 77, len);
    EXPECT_EQ(77.0, len);
}

TEST(SyuGeo, WholeElementsComeFromTheCache) {
    Road r;
    TKfkLenAry cache(size_t(r.a.syu.nn));
    double first = 0;
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 400, first);
    EXPECT_TRUE(cache[1].flg);
    // A planted value proves the cached element is not measured again.
    const double real = cache[2].Len;
    // The extra 1000 must show up in the next total. It also means that a cache fits one pair of
    // alignment and offset line only; after a change of either, a fresh one is needed.
    cache[2].Len = real + 1000;
    double again = 0;
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 400, again);
    EXPECT_NEAR(first + 1000, again, 1e-9);
    TKfkLenAry fresh(size_t(r.a.syu.nn));
    KfkLenAtSta(&r.a.syu, fresh, &r.h.blk, 400, again);
    // Filled or freshly computed, the cache must give exactly the same number, hence no tolerance.
    EXPECT_EQ(first, again);
}

TEST(SyuGeo, StationAtLengthInvertsTheLength) {
    Road r;
    TKfkLenAry cache(size_t(r.a.syu.nn));
    // The list includes the start of the line and 301, which lies inside the gap, so the inverse
    // has to work there as well.
    for (double s : {50.0, 60.5, 123.4, 250.0, 301.0, 333.3, 419.0}) {
        double len = 0, back = 0, len2 = 0;
        KfkLenAtSta(&r.a.syu, cache, &r.h.blk, s, len);
        KfkStaAtLen(&r.a.syu, cache, &r.h.blk, len, back);
        KfkLenAtSta(&r.a.syu, cache, &r.h.blk, back, len2);
        EXPECT_NEAR(len, len2, 1e-8) << s;
        EXPECT_NEAR(s, back, 1e-6) << s;
    }
    double sta = 0;
    // Lengths outside the line are held to its ends: 10 is below the start length 50 and gives
    // station 50, and a million gives 420.
    KfkStaAtLen(&r.a.syu, cache, &r.h.blk, 10, sta);
    EXPECT_EQ(50.0, sta); // below the line's start length
    KfkStaAtLen(&r.a.syu, cache, &r.h.blk, 1e6, sta);
    EXPECT_EQ(420.0, sta);
}

TEST(SyuGeo, NegativeStartCountsFromStationZero) {
    // The offset line now starts at station -50, yet length 0 belongs to station 0 and not to the
    // start of the line.
    Road r(-100);
    TKfkLenAry cache(size_t(r.a.syu.nn));
    double len = 1;
    KfkLenAtSta(&r.a.syu, cache, &r.h.blk, 0, len);
    EXPECT_NEAR(0, len, 1e-12);
}

TEST(SyuGeo, OffsetsItemsAndPieces) {
    Road r;
    EXPECT_EQ(0, HeiBlockFindItem(nullptr, &r.h.blk, 120, -1, -1)); // shared bound: the first item
    // Station 120 ends one item and begins the next. A direction of -1 picks the earlier item and
    // 1 the later.
    EXPECT_EQ(1, HeiBlockFindItem(nullptr, &r.h.blk, 120, 1, -1));
    EXPECT_EQ(-1, HeiBlockFindItem(nullptr, &r.h.blk, 302, -1, -1));
    double off = 0;
    EXPECT_TRUE(HeiBlockOffsetAt(nullptr, &r.h.blk, 210, off));
    // Station 210 is halfway between 120 and 300, so the offset is halfway between 2 and 5.
    EXPECT_DOUBLE_EQ(3.5, off);
    EXPECT_FALSE(HeiBlockOffsetAt(nullptr, &r.h.blk, 302, off));
    // In the gap the offset is also reset to 0, so the 3.5 of the previous call does not linger.
    EXPECT_EQ(0.0, off);

    TTeskXYD x{};
    ASSERT_EQ(0, SyuXYDWithOffset(nullptr, &r.a.syu, &r.h.blk, 210, x));
    const auto want = r.a.At(210, 3.5);
    EXPECT_NEAR(want.x, x.xx, 1e-6);
    EXPECT_NEAR(want.y, x.yy, 1e-6);

    int32_t item = 0;
    // The range reaches past the item's end at 120, so s2 is cut back to it and item moves on to 1
    // for the next piece. Positions in the piece count from the element start 100, which makes x2
    // = 20.
    double s1 = 100, s2 = 160;
    THeiPiece p{};
    ASSERT_EQ(0, HeiPieceOnElement(100, &r.h.blk, item, s1, s2, p));
    EXPECT_EQ(120.0, s2);
    EXPECT_EQ(1, item);
    EXPECT_DOUBLE_EQ(20.0, p.x2);
    EXPECT_DOUBLE_EQ(2.0, p.y2);
    // Both stations lie beyond the end of the offset line at 420, so no piece exists and an error
    // code comes back.
    s1 = 430;
    s2 = 440;
    EXPECT_EQ(3009, HeiPieceOnElement(400, &r.h.blk, item, s1, s2, p));
}

TEST(SyuGeo, NearestStationAndLineCrossing) {
    Road r;
    // The point lies 10 m off station 230 along the normal, so its foot must be that station.
    const auto p = r.a.At(230, 10);
    double sta = 0, xc = 0, yc = 0, dir = 0;
    ASSERT_TRUE(SyuNearestStaAll(nullptr, &r.a.syu, nullptr, p.x, p.y, sta, xc, yc, dir));
    EXPECT_NEAR(230, sta, 1e-5);
    const auto c = r.a.At(230);
    EXPECT_NEAR(c.x, xc, 1e-5);
    EXPECT_NEAR(c.y, yc, 1e-5);
    // A point on the normal at a main point that is no foot (the start).
    const auto q = r.a.At(0, -7);
    ASSERT_TRUE(SyuNearestSta(nullptr, &r.a.syu, nullptr, 0, 50, q.x, q.y, sta, xc, yc, dir));
    EXPECT_NEAR(0, sta, 1e-6);
    EXPECT_FALSE(SyuNearestSta(nullptr, nullptr, nullptr, 0, 1, 0, 0, sta, xc, yc, dir));

    // A line through two points of the curve crosses it twice; the one
    // nearer to the line's point is answered.
    const auto a = r.a.At(180), b = r.a.At(260);
    const double d = std::atan2(b.y - a.y, b.x - a.x);
    // The line's point is set 5 m before the first crossing, which makes 180 the nearer of the
    // two.
    const double ox = a.x - 5 * std::cos(d), oy = a.y - 5 * std::sin(d);
    TTeskXYD x{};
    ASSERT_TRUE(SyuLineIntersect(nullptr, &r.a.syu, nullptr, 0, 0, ox, oy, d, x));
    EXPECT_NEAR(180, x.sta, 1e-5);
    // The range 200 to 300 shuts out station 180, so the farther crossing at 260 becomes the
    // answer. Equal ends, as in the call above, mean the whole alignment.
    ASSERT_TRUE(SyuLineIntersect(nullptr, &r.a.syu, nullptr, 200, 300, ox, oy, d, x));
    EXPECT_NEAR(260, x.sta, 1e-5);
}

// A winding alignment that turns more than a full circle and crosses
// itself, with reverse curves: many elements lie near a given point.
void Winding(TestAlignment& a) {
    std::vector<testing::Elem> es;
    for (int k = 0; k < 7; ++k) {
        // Radii grow from 150 to 270 m and every third one is negative, which turns the curve the
        // other way. Each arc lies between two clothoids that lead its curvature in from zero and
        // out again.
        const double r = (k % 3 == 2 ? -1 : 1) * (150 + 20 * k);
        es.push_back(Straight(60 + 10 * k));
        es.push_back(Clothoid(100, 0, r));
        es.push_back(Arc(r, 120 + 15 * k));
        es.push_back(Clothoid(100, r, 0));
    }
    a.Build({0, 0, 0.2}, 500, es);
}

// The local searches answer what sampling every element answers, for
// points and lines anywhere around the alignment and for part ranges.
TEST(SyuGeo, LocalSearchesMatchTheFullScan) {
    TestAlignment a;
    Winding(a);
    TTeskSYU* syu = &a.syu;
    // Finds the extent of the alignment by sampling every 5 m; the random points are then drawn
    // from this box widened by 150 m on each side.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (double s = syu->ssta; s <= syu->esta; s += 5) {
        TTeskXYD p{};
        ASSERT_EQ(0, orvSyuXYD1(syu, nullptr, s, &p));
        const double x = p.xc, y = p.yc;
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    std::mt19937 rng(20261228);
    std::uniform_real_distribution<double> ux(x0 - 150, x1 + 150), uy(y0 - 150, y1 + 150);
    std::uniform_real_distribution<double> us(syu->ssta, syu->esta), ud(-4, 4), uo(-30, 30);
    struct TNear {
        bool ok;
        double sta, xc, yc, dir;
    };
    auto nearest = [&](bool local, double s1, double s2, double x, double y) {
        // The switch is set on every call because the full and the local search alternate for the
        // same question.
        SetSyuLocalSearch(local);
        TNear n{};
        n.ok = SyuNearestSta(nullptr, syu, nullptr, s1, s2, x, y, n.sta, n.xc, n.yc, n.dir);
        return n;
    };
    auto crossing = [&](bool local, double s1, double s2, double x, double y, double d, TTeskXYD& hit) {
        SetSyuLocalSearch(local);
        // Cleared first, so a result left from an earlier search cannot pass for a new one.
        hit = TTeskXYD{};
        return SyuLineIntersect(nullptr, syu, nullptr, s1, s2, x, y, d, hit);
    };
    int found = 0, crossed = 0;
    for (int k = 0; k < 1500; ++k) {
        // Free points, and points a little off the alignment (the case of
        // base-station conversions).
        double x = ux(rng), y = uy(rng);
        if (k % 2 == 1) {
            TTeskXYD p{};
            ASSERT_EQ(0, orvSyuXYD1(syu, nullptr, us(rng), &p));
            const double o = uo(rng);
            // Moves the point along the normal of the alignment, whose direction is (-sin, cos) of
            // the heading.
            x = p.xc - o * std::sin(p.sc);
            y = p.yc + o * std::cos(p.sc);
        }
        double s1 = syu->ssta, s2 = syu->esta;
        // Every fifth case searches a random part of the alignment, with its ends put in ascending
        // order.
        if (k % 5 == 4) {
            s1 = us(rng);
            s2 = us(rng);
            if (s1 > s2)
                std::swap(s1, s2);
        }
        SCOPED_TRACE(::testing::Message() << "case " << k << " at " << x << ", " << y);
        const TNear f = nearest(false, s1, s2, x, y), l = nearest(true, s1, s2, x, y);
        // Both searches must also agree on finding nothing; the positions are compared only when
        // there is an answer.
        ASSERT_EQ(f.ok, l.ok);
        if (f.ok) {
            ++found;
            EXPECT_NEAR(f.sta, l.sta, 1e-6);
            EXPECT_NEAR(f.xc, l.xc, 1e-6);
            EXPECT_NEAR(f.yc, l.yc, 1e-6);
            EXPECT_NEAR(f.dir, l.dir, 1e-9);
        }
        const double d = ud(rng);
        TTeskXYD hf{}, hl{};
        const bool cf = crossing(false, s1, s2, x, y, d, hf), cl = crossing(true, s1, s2, x, y, d, hl);
        ASSERT_EQ(cf, cl);
        if (cf) {
            ++crossed;
            const double fs = hf.sta, ls = hl.sta, fx = hf.xc, lx = hl.xc, fy = hf.yc, ly = hl.yc;
            EXPECT_NEAR(fs, ls, 1e-6);
            EXPECT_NEAR(fx, lx, 1e-6);
            EXPECT_NEAR(fy, ly, 1e-6);
        }
    }
    // Leaves the local search on for the tests that follow.
    SetSyuLocalSearch(true);
    // Both kinds of answer occurred often enough to mean something.
    EXPECT_GT(found, 1000);
    EXPECT_GT(crossed, 500);
}

// A caller's index gives the very answers of the searches over the whole
// alignment, for free points, points beside it and far beyond its ends, and
// for lines in any direction through them.
TEST(SyuGeo, SearchIndexAnswersAsTheSearches) {
    TestAlignment a;
    Winding(a);
    TTeskSYU* syu = &a.syu;
    TSyuSearchIndex ix;
    // The index must be built for the alignment before it is asked. Winding has 7 * 4 = 28
    // elements, enough for the index to be used.
    ix.Build(syu);
    ASSERT_TRUE(ix.Indexed());
    std::mt19937 rng(20261229);
    std::uniform_real_distribution<double> u01(0, 1);
    int found = 0, crossed = 0;
    for (int k = 0; k < 3000; ++k) {
        TTeskXYD p{};
        ASSERT_EQ(0, orvSyuXYD1(syu, nullptr, syu->ssta + (syu->esta - syu->ssta) * u01(rng), &p));
        // Beside the alignment near and far; every 7th far beyond an end.
        const double o = (u01(rng) - 0.5) * (k % 3 == 0 ? 4000 : 60);
        double x = p.xc - o * std::sin(p.sc), y = p.yc + o * std::cos(p.sc);
        if (k % 7 == 0) {
            TTeskXYD e{};
            ASSERT_EQ(0, orvSyuXYD1(syu, nullptr, k % 2 ? syu->ssta : syu->esta, &e));
            // Moves outwards along the heading, backwards from the start or forwards from the end,
            // by up to 300 m. The next lines add up to 20 m in x and y.
            const double along = (k % 2 ? -1 : 1) * 300 * u01(rng);
            x = e.xc + along * std::cos(e.sc) + (u01(rng) - 0.5) * 40;
            y = e.yc + along * std::sin(e.sc) + (u01(rng) - 0.5) * 40;
        }
        SCOPED_TRACE(::testing::Message() << "case " << k);
        double s1 = 0, x1 = 0, y1 = 0, d1 = 0, s2 = 0, x2 = 0, y2 = 0, d2 = 0;
        const bool n1 = SyuNearestStaAll(nullptr, syu, nullptr, x, y, s1, x1, y1, d1);
        const bool n2 = SyuNearestStaAll(ix, x, y, s2, x2, y2, d2);
        ASSERT_EQ(n1, n2);
        if (n1) {
            ++found;
            // Compared exactly, not within a tolerance: the index may only narrow down the
            // elements, while the final calculation must be the same.
            EXPECT_EQ(s1, s2);
            EXPECT_EQ(x1, x2);
            EXPECT_EQ(y1, y2);
            EXPECT_EQ(d1, d2);
        }
        // Odd cases run at right angles to the alignment at p, so those not moved beyond an end
        // pass through p itself; even cases take any direction.
        const double dir = k % 2 ? p.sc + std::acos(-1.0) / 2 : 6.283 * u01(rng);
        TTeskXYD h1{}, h2{};
        const bool c1 = SyuLineIntersect(nullptr, syu, nullptr, syu->ssta, syu->esta, x, y, dir, h1);
        const bool c2 = SyuLineIntersectAll(ix, x, y, dir, h2);
        ASSERT_EQ(c1, c2);
        if (c1) {
            ++crossed;
            const double a1 = h1.sta, a2 = h2.sta, hx1 = h1.xc, hx2 = h2.xc;
            EXPECT_EQ(a1, a2);
            EXPECT_EQ(hx1, hx2);
        }
    }
    EXPECT_GT(found, 2000);
    EXPECT_GT(crossed, 1500);
    // Too few elements: the searches themselves answer.
    TestAlignment small;
    small.Build({0, 0, 0}, 0, {Straight(100), Arc(300, 50)});
    // The same index object is rebuilt for two elements only. It reports that it is not indexed
    // but must still answer, here station 40 for a point 5 m beside the first straight.
    ix.Build(&small.syu);
    EXPECT_FALSE(ix.Indexed());
    double s = 0, xc = 0, yc = 0, d = 0;
    ASSERT_TRUE(SyuNearestStaAll(ix, 40, 5, s, xc, yc, d));
    EXPECT_NEAR(s, 40, 1e-9);
}

// A line that passes the alignment by finds no crossing.
TEST(SyuGeo, LineMissingTheAlignmentHasNoCrossing) {
    TestAlignment a;
    Winding(a);
    // Both search modes must report the miss, so that the local search does not invent a crossing
    // where the full scan has none.
    for (bool local : {false, true}) {
        SetSyuLocalSearch(local);
        TTeskXYD p{}, hit{};
        ASSERT_EQ(0, orvSyuXYD1(&a.syu, nullptr, a.syu.ssta, &p));
        // Far behind the start, parallel to the start's normal.
        const double bx = p.xc - 5000 * std::cos(p.sc), by = p.yc - 5000 * std::sin(p.sc);
        // The line is at right angles to the start heading and 5000 m behind it, farther away than
        // the winding alignment can reach back.
        EXPECT_FALSE(SyuLineIntersect(nullptr, &a.syu, nullptr, 0, 0, bx, by, p.sc + 1.5707963267948966, hit))
            << local;
    }
    SetSyuLocalSearch(true);
}

} // namespace
} // namespace kel
