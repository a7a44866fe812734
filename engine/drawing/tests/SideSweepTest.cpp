// The side sweep of the clipping grid against brute force: on rings of the
// input families the facade meets (smooth outlines of random waves, outlines
// with random radii, thin road strips with their vertices moved at random, a
// serpentine of long straight legs, runs along the axes) it visits every two
// sides that meet once and only pairs whose ranges overlap, and the
// crossings come in the order of the side-by-side strip scan, which decides
// where the facade's result rings start. The own overlay gives the same
// rings to the last point with the crossings searched either way, and the
// facade's results on the same families agree with GEOS's overlay in area
// and are valid polygons to it.
#include "engine/drawing/internal/SideSweep.h"
#include "bench/ClipFamilies.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/internal/OwnOverlay.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace kel;
using namespace kel::clipping;

namespace {
using namespace kel::clipfamilies;

// A comb of axis-parallel runs: teeth of vertical sides split into short
// pieces (chains of sides that run straight along an axis), shifted by dx.
TMakePolyline Comb(int teeth, double dx) {
    TMakePolyline p;
    for (int t = 0; t < teeth; ++t) {
        const double x = dx + 4 * t;
        for (int k = 0; k <= 6; ++k)
            p.AddPoint(x, 3.0 * k, 0);
        for (int k = 6; k >= 0; --k)
            p.AddPoint(x + 2, 3.0 * k + 1, 0);
    }
    p.AddPoint(dx + 4 * teeth, -5, 0);
    p.AddPoint(dx, -5, 0);
    return p;
}

// Onto a micrometre grid, repeated corners dropped.
std::vector<TGridPt> Grid(const TMakePolyline& p) {
    std::vector<TGridPt> q;
    for (const TPointX& pt : p.Points()) {
        const TGridPt v{static_cast<int64_t>(std::floor(pt.dX * 1e6)),
                        static_cast<int64_t>(std::floor(pt.dY * 1e6))};
        if (q.empty() || !(q.back() == v))
            q.push_back(v);
    }
    while (q.size() > 1 && q.front() == q.back())
        q.pop_back();
    return q;
}

struct TCase {
    std::string name;
    TMakePolyline a, b;
};

std::vector<TCase> Cases() {
    std::vector<TCase> c;
    for (const int n : {400, 3000}) {
        const double spacing = 2 * M_PI * 100 / n, roadSpacing = 900.0 / (n / 2 - 1);
        const std::string at = " " + std::to_string(n);
        c.push_back({"smooth stars" + at, RandomStar(n, 0, 0, 7, 1, 0), RandomStar(n, 4, -3, 8, 2, 0)});
        c.push_back({"random stars" + at, RandomStar(n, 0, 0, 7, 1, 3), RandomStar(n, 4, -3, 8, 2, 3)});
        c.push_back({"stars along each other" + at, RandomStar(n, 0, 0, 7, 1, 3),
                     RandomStar(n, 1.3 * spacing, 0.6 * spacing, 7, 2, 3)});
        c.push_back({"road and serpentine" + at, Road(n, 0, 0, 1), Serpentine(n, 0, 0)});
        c.push_back({"roads along each other" + at, Road(n, 0, 0, 1),
                     Road(n, 0.37 * roadSpacing, 1.1 * roadSpacing, 2)});
        c.push_back({"smooth star and random star" + at, RandomStar(n, 0, 0, 7, 1, 0),
                     RandomStar(n, 4, -3, 8, 2, 3)});
    }
    c.push_back({"combs", Comb(30, 0), Comb(30, 1)});
    return c;
}

bool BoxesOverlap(const TSideSweep::TSide& a, const TSideSweep::TSide& b) {
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

// Whether two sides of different rings have a point in common.
bool SegmentsMeet(const TGridPt& a, const TGridPt& b, const TGridPt& c, const TGridPt& d) {
    const int o1 = Orient(a, b, c), o2 = Orient(a, b, d), o3 = Orient(c, d, a), o4 = Orient(c, d, b);
    if (o1 * o2 < 0 && o3 * o4 < 0)
        return true;
    return (o1 == 0 && Within(a, b, c)) || (o2 == 0 && Within(a, b, d)) || (o3 == 0 && Within(c, d, a)) ||
           (o4 == 0 && Within(c, d, b));
}

// The pairs of the side-by-side strip scan in its order: the sides in the
// strips of ScanOrder, each strip by (coarsened least X, side), each side
// with the later ones whose coarsened X reaches and whose Y range overlaps,
// a pair kept in the lowest strip both reach.
std::vector<std::pair<size_t, size_t>> ScanPairs(const TSideSweep& s) {
    const TSideSweep::TScanOrder o = s.ScanOrder();
    std::map<uint64_t, std::vector<std::pair<uint64_t, size_t>>> strips;
    for (size_t i = 0; i < s.Sides(); ++i) {
        const TSideSweep::TSide q = s.Side(i);
        for (uint64_t st = o.Strip(q.y0); st <= o.Strip(q.y1); ++st)
            strips[st].emplace_back(o.CoarseX(q.x0), i);
    }
    std::vector<std::pair<size_t, size_t>> pairs;
    for (auto& [st, e] : strips) {
        std::sort(e.begin(), e.end());
        for (size_t k = 0; k < e.size(); ++k) {
            const TSideSweep::TSide a = s.Side(e[k].second);
            for (size_t j = k + 1; j < e.size() && e[j].first <= o.CoarseX(a.x1); ++j) {
                const TSideSweep::TSide b = s.Side(e[j].second);
                if (b.y0 <= a.y1 && a.y0 <= b.y1 && o.Strip(std::max(a.y0, b.y0)) == st)
                    pairs.emplace_back(e[k].second, e[j].second);
            }
        }
    }
    return pairs;
}
} // namespace

TEST(SideSweep, VisitsEveryMeetingPairOnceInTheScanOrder) {
    int chained = 0, scanned = 0;
    for (const TCase& k : Cases()) {
        SCOPED_TRACE(k.name);
        const std::vector<TGridPt> a = Grid(k.a), b = Grid(k.b);
        const size_t nA = a.size();
        TSideSweep sweep(a, &b);
        std::set<std::pair<size_t, size_t>> seen;
        std::vector<std::pair<size_t, size_t>> crossings; // sides of both rings that meet, as visited
        bool overlapping = true, once = true;
        ASSERT_TRUE(sweep.Run([&](size_t s, size_t t) {
            const auto key = std::minmax(s, t);
            once &= seen.insert(key).second;
            overlapping &= BoxesOverlap(sweep.Side(s), sweep.Side(t));
            if ((s < nA) != (t < nA) && SegmentsMeet(sweep.From(s), sweep.To(s), sweep.From(t), sweep.To(t)))
                crossings.push_back(key);
            return true;
        }));
        ++(sweep.Chained() ? chained : scanned);
        EXPECT_TRUE(once);
        EXPECT_TRUE(overlapping);
        // Brute force: every two sides that meet (sides of one ring other
        // than neighbours at their corner) are among the visits.
        size_t meeting = 0, missed = 0;
        const size_t n = sweep.Sides();
        auto next = [&](size_t i) { return i < nA ? (i + 1 == nA ? 0 : i + 1) : (i + 1 == n ? nA : i + 1); };
        std::vector<TGridPt> all(a);
        all.insert(all.end(), b.begin(), b.end());
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j) {
                if (!BoxesOverlap(sweep.Side(i), sweep.Side(j)))
                    continue;
                const bool meet = (i < nA) == (j < nA)
                                      ? SidesMeetBy(all, next, i, j)
                                      : SegmentsMeet(all[i], all[next(i)], all[j], all[next(j)]);
                if (!meet)
                    continue;
                ++meeting;
                missed += seen.count({i, j}) == 0;
            }
        EXPECT_EQ(missed, 0u) << meeting << " pairs meet";
        // The crossings in the scan's order: as visited when the sweep
        // scanned sides, after sorting by the scan order when it paired
        // chains.
        std::vector<std::pair<size_t, size_t>> want;
        for (const auto& p : ScanPairs(sweep))
            if ((p.first < nA) != (p.second < nA) &&
                SegmentsMeet(all[p.first], all[next(p.first)], all[p.second], all[next(p.second)]))
                want.push_back(std::minmax(p.first, p.second));
        ASSERT_EQ(crossings.size(), want.size());
        if (sweep.Chained()) {
            const TSideSweep::TScanOrder o = sweep.ScanOrder();
            auto rank = [&](size_t i) { return std::make_pair(o.CoarseX(sweep.Side(i).x0), i); };
            std::sort(crossings.begin(), crossings.end(), [&](const auto& u, const auto& v) {
                const auto ku = std::make_tuple(
                    o.Strip(std::max(sweep.Side(u.first).y0, sweep.Side(u.second).y0)),
                    std::min(rank(u.first), rank(u.second)), std::max(rank(u.first), rank(u.second)));
                const auto kv = std::make_tuple(
                    o.Strip(std::max(sweep.Side(v.first).y0, sweep.Side(v.second).y0)),
                    std::min(rank(v.first), rank(v.second)), std::max(rank(v.first), rank(v.second)));
                return ku < kv;
            });
        }
        EXPECT_EQ(crossings, want);
    }
    // Both ways of the sweep were taken.
    EXPECT_GT(chained, 0);
    EXPECT_GT(scanned, 0);
}

// Rings zigzagging along a thin band, so that the side-by-side scan's strips
// hold thousands of sides each (sorted digit by digit rather than by
// comparison): every pair in the scan's order, as the strips sorted by
// (coarsened least X, side) give it.
TEST(SideSweep, LongStripsAreScannedInTheScanOrder) {
    std::mt19937_64 g(5);
    for (const int n : {3000, 12000}) {
        SCOPED_TRACE(n);
        auto band = [&g, n](int64_t dx, int64_t dy) {
            std::vector<TGridPt> r;
            std::uniform_int_distribution<int64_t> step(1, 7), lift(0, 5);
            int64_t x = dx;
            for (int i = 0; i < n; ++i, x += step(g))
                r.push_back({x, dy + (i % 2 ? 6 + lift(g) : lift(g))});
            for (int i = 0; i < n; ++i, x -= step(g))
                r.push_back({x, dy + 20 + (i % 2 ? 6 + lift(g) : lift(g))});
            return r;
        };
        const std::vector<TGridPt> a = band(0, 0), b = band(3, 4);
        TSideSweep sweep(a, &b);
        std::vector<std::pair<size_t, size_t>> visits;
        ASSERT_TRUE(sweep.Run(
            [&](size_t s, size_t t) {
                visits.emplace_back(s, t);
                return true;
            },
            TSideSweep::TWay::Sides));
        // Strips long enough to be sorted by digits.
        const TSideSweep::TScanOrder o = sweep.ScanOrder();
        std::map<uint64_t, size_t> strip;
        for (size_t i = 0; i < sweep.Sides(); ++i)
            for (uint64_t st = o.Strip(sweep.Side(i).y0); st <= o.Strip(sweep.Side(i).y1); ++st)
                ++strip[st];
        size_t longest = 0;
        for (const auto& [st, count] : strip)
            longest = std::max(longest, count);
        EXPECT_GE(longest, 2 * kSweepRadixFrom);
        EXPECT_EQ(visits, ScanPairs(sweep));
    }
}

// Sets of rings (side k to corner next[k]): a chain never runs from one ring
// into the next, even where the next ring starts on the last side of the
// one before and goes on in its direction, and the sides that meet are
// found: that corner on the side, and a bow tie's crossing.
TEST(SideSweep, RingsOfASetAreChainedApart) {
    const std::vector<TGridPt> p = {{0, 0},   {10, 0}, {10, 10}, {0, 10},  {0, 5},  {-1, -5},
                                    {-5, -5}, {-5, 5}, {40, 0},  {50, 10}, {50, 0}, {40, 10}};
    const std::vector<uint32_t> next = {1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8};
    for (TSideSweep::TWay way : {TSideSweep::TWay::Chains, TSideSweep::TWay::Sides}) {
        std::set<std::pair<size_t, size_t>> met;
        TSideSweep(p, nullptr, &next)
            .Run(
                [&](size_t i, size_t j) {
                    if (SidesMeetBy(
                            p, [&](size_t k) { return next[k]; }, i, j))
                        met.insert(std::minmax(i, j));
                    return true;
                },
                way);
        // Side 3 (0,10)-(0,0) with sides 4 and 7 at (0,5); the bow tie's
        // sides 8 (40,0)-(50,10) and 10 (50,0)-(40,10).
        EXPECT_EQ(met, (std::set<std::pair<size_t, size_t>>{{3, 4}, {3, 7}, {8, 10}}));
    }
}

namespace {
TMakePolyline Polyline(const TMakePolyline& p) {
    TMakePolyline q;
    for (const TPointX& v : p.Points())
        q.AddPoint(-12000 + v.dX, 25000 + v.dY, 0);
    return q;
}

GEOSGeometry* GeosRing(GEOSContextHandle_t h, const TMakePolyline& p) {
    const auto& q = p.Points();
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(q.size() + 1), 2);
    for (size_t k = 0; k <= q.size(); ++k)
        GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), q[k % q.size()].dX, q[k % q.size()].dY);
    return GEOSGeom_createLinearRing_r(h, s);
}

// Twice the signed area of a ring round (-12000, 25000).
double Area2(const TMakePolyline& p) {
    const auto& q = p.Points();
    double a = 0;
    for (size_t k = 0; k < q.size(); ++k) {
        const TPointX &u = q[k], &v = q[(k + 1) % q.size()];
        a += (u.dX + 12000) * (v.dY - 25000) - (v.dX + 12000) * (u.dY - 25000);
    }
    return a;
}
} // namespace

// The default call's intersection, union and difference of the families'
// rings: each outer ring (counter-clockwise) with the holes inside it is a
// valid polygon to GEOS, and the area is GEOS's overlay's to what the
// micrometre grid moves.
TEST(SideSweep, FamiliesThroughTheFacadeAgreeWithGeos) {
    GEOSContextHandle_t h = GEOS_init_r();
    for (const TCase& k : Cases()) {
        if (k.name == "combs")
            continue;
        const TMakePolyline a = Polyline(k.a), b = Polyline(k.b);
        GEOSGeometry* ga = GEOSGeom_createPolygon_r(h, GeosRing(h, a), nullptr, 0);
        GEOSGeometry* gb = GEOSGeom_createPolygon_r(h, GeosRing(h, b), nullptr, 0);
        for (TClipType type : {ctIntersection, ctUnion, ctDifference}) {
            SCOPED_TRACE(testing::Message() << k.name << " " << type);
            TCKelClip c(false);
            c.ClipType = type;
            c.AddPoly(a);
            c.AddClip(b);
            TPolylineList out;
            ASSERT_TRUE(c.Execute(out));
            double area = 0, perimeter = 0;
            std::vector<const TMakePolyline*> outer, holes;
            for (int i = 0; i < out.Count(); ++i) {
                const double a2 = Area2(out[i]);
                area += a2 / 2;
                (a2 > 0 ? outer : holes).push_back(&out[i]);
                const auto& q = out[i].Points();
                for (size_t j = 0; j < q.size(); ++j)
                    perimeter +=
                        std::hypot(q[(j + 1) % q.size()].dX - q[j].dX, q[(j + 1) % q.size()].dY - q[j].dY);
            }
            ASSERT_FALSE(outer.empty());
            // Each hole goes with the smallest outer ring round its first
            // corner.
            std::vector<std::vector<GEOSGeometry*>> inner(outer.size());
            std::vector<GEOSGeometry*> shells;
            std::vector<const GEOSPreparedGeometry*> prepared;
            for (const TMakePolyline* o : outer) {
                shells.push_back(GEOSGeom_createPolygon_r(h, GeosRing(h, *o), nullptr, 0));
                prepared.push_back(GEOSPrepare_r(h, shells.back()));
            }
            for (const TMakePolyline* hole : holes) {
                GEOSGeometry* pt = GEOSGeom_createPointFromXY_r(h, hole->First().dX, hole->First().dY);
                size_t best = outer.size();
                for (size_t o = 0; o < outer.size(); ++o)
                    if (GEOSPreparedIntersects_r(h, prepared[o], pt) &&
                        (best == outer.size() ||
                         std::fabs(Area2(*outer[o])) < std::fabs(Area2(*outer[best]))))
                        best = o;
                GEOSGeom_destroy_r(h, pt);
                ASSERT_LT(best, outer.size());
                inner[best].push_back(GeosRing(h, *hole));
            }
            for (size_t o = 0; o < outer.size(); ++o) {
                GEOSPreparedGeom_destroy_r(h, prepared[o]);
                GEOSGeom_destroy_r(h, shells[o]);
                GEOSGeometry* poly = GEOSGeom_createPolygon_r(h, GeosRing(h, *outer[o]), inner[o].data(),
                                                              static_cast<unsigned>(inner[o].size()));
                EXPECT_EQ(GEOSisValid_r(h, poly), 1) << "ring " << o;
                GEOSGeom_destroy_r(h, poly);
            }
            GEOSGeometry* r = type == ctIntersection ? GEOSIntersection_r(h, ga, gb)
                              : type == ctUnion      ? GEOSUnion_r(h, ga, gb)
                                                     : GEOSDifference_r(h, ga, gb);
            ASSERT_NE(r, nullptr);
            double want = 0;
            GEOSArea_r(h, r, &want);
            GEOSGeom_destroy_r(h, r);
            // Every corner moves by less than a grid step (1e-6 m) in X and
            // Y, which moves the area by less than 1.5e-6 m times the
            // perimeter.
            EXPECT_NEAR(area, want, 1.5e-6 * perimeter + 1e-9 * want);
        }
        GEOSGeom_destroy_r(h, ga);
        GEOSGeom_destroy_r(h, gb);
    }
    GEOS_finish_r(h);
}

namespace {
ClipperLib::Path Path(const std::vector<TGridPt>& p) {
    ClipperLib::Path q;
    for (const TGridPt& v : p)
        q.emplace_back(v.x, v.y);
    return q;
}
} // namespace

// The own overlay's results with the crossings searched in chains and side
// by side (the scan the chains replaced) are the same to the last point: the
// rings, their order, where each starts, for each operation and fill rule,
// on the families and on rings with holes.
TEST(SideSweep, OverlayIsTheSameInChainsAndSideBySide) {
    using TWay = TSideSweep::TWay;
    std::vector<std::pair<std::string, std::pair<ClipperLib::Paths, ClipperLib::Paths>>> pairs;
    for (const TCase& k : Cases())
        pairs.push_back({k.name, {{Path(Grid(k.a))}, {Path(Grid(k.b))}}});
    // A smooth star with a smaller one inside as its hole, against a random
    // star.
    TMakePolyline hole;
    const TMakePolyline star = RandomStar(1500, 0, 0, 9, 3, 0);
    for (int k = star.Count() - 1; k >= 0; --k)
        hole.AddPoint(star.GetPoint(k).dX / 2, star.GetPoint(k).dY / 2, 0);
    pairs.push_back({"ring with a hole",
                     {{Path(Grid(RandomStar(3000, 0, 0, 7, 1, 0))), Path(Grid(hole))},
                      {Path(Grid(RandomStar(3000, 4, -3, 8, 2, 3)))}}});
    int done = 0;
    for (const auto& [name, p] : pairs)
        for (TClipType type : {ctIntersection, ctUnion, ctDifference})
            for (TFillRule fill : {frNonZero, frEvenOdd}) {
                SCOPED_TRACE(testing::Message() << name << " " << type << " " << fill);
                ClipperLib::Paths chains, sides;
                const TOwnOverlay a = RunOwnOverlay(p.first, p.second, type, fill, chains, TWay::Chains);
                const TOwnOverlay b = RunOwnOverlay(p.first, p.second, type, fill, sides, TWay::Sides);
                EXPECT_EQ(a, b);
                EXPECT_EQ(chains, sides);
                done += a == TOwnOverlay::Done;
            }
    EXPECT_GT(done, 60);
}
