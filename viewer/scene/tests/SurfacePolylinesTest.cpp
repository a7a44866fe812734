// Edge dictionaries, offset-line search, outline cuts with cross-section
// heights and chain joining.
#include "viewer/scene/SurfacePolylines.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/HeiData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

using namespace kel;
using namespace kel::rdpoly;

namespace {

TMakePolyline Poly(std::initializer_list<std::array<double, 2>> pts, double z = 0) {
    TMakePolyline p;
    for (const auto& q : pts)
        p.AddPoint(q[0], q[1], z);
    return p;
}

double Area(const TMakePolyline& p) {
    double a = 0;
    for (int i = 0; i < p.Count(); ++i) {
        const TPointX &u = p[i], &v = p[(i + 1) % p.Count()];
        a += u.dX * v.dY - v.dX * u.dY;
    }
    return a / 2;
}

TEST(SurfacePolylines, Dictionaries) {
    TNREdgeDictionary nr;
    EXPECT_EQ(nr.Count(), 3);
    EXPECT_TRUE(nr.ContainsKey(2));
    TRDEdgeDictionary rd;
    EXPECT_EQ(rd.Count(), 1);
    nr.Next(5);
    nr.Next(6);
    for (int k : {0, 1, 2})
        EXPECT_EQ(nr.Items(k).Count(), 2);
    nr.Items(1)[0].AddPoint(1, 2, 3); // attribute 5 on key 1
    nr.Items(2)[1].AddPoint(4, 5, 6); // attribute 6 on key 2
    nr.Items(0)[1].AddPoint(7, 8, 9); // attribute 6 on key 0
    TPolylineList out;
    nr.GetValues(5, &out);
    ASSERT_EQ(out.Count(), 1); // the empty pieces of attribute 5 are skipped
    EXPECT_EQ(out[0].First().dX, 1);
    nr.GetValues(6, &out);
    ASSERT_EQ(out.Count(), 3);
    EXPECT_EQ(out[1].First().dX, 7); // key order
    EXPECT_EQ(out[2].First().dX, 4);
    nr.GetValues(6, nullptr);
}

struct Hei {
    TTeskHEI* rec = nullptr;
    explicit Hei(const std::vector<double>& offsets, double sta1 = 0, double sta2 = 1000) {
        rec = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
        rec->hnn = static_cast<int32_t>(offsets.size());
        rec->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(offsets.size(), sizeof(TTeskHEI_BLOCK)));
        for (std::size_t i = 0; i < offsets.size(); ++i) {
            HeiBlockSetDataCount(rec->Block[i], 1);
            TTeskHEI_DATA& d = rec->Block[i].DATA[0];
            d.lsta1 = sta1;
            d.lsta2 = sta2;
            d.d1 = d.d2 = offsets[i];
        }
    }
    ~Hei() { TeskHEI_Free(rec); }
};

TEST(SurfacePolylines, FindOfkHeiIdx) {
    Hei h({-3.5, 0, 3.5, 3.5});
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {}, 50, 3.5), 2);
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {}, 50, 3.5 + 0.5e-9), 2);
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {}, 50, 3.5 + 2e-9), -1);
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {3, 0}, 50, 3.5), 3);
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {0, 1}, 50, 3.5), -1);
    EXPECT_EQ(FindOfkHeiIdx(h.rec, {}, 2000, 0), -1); // no block covers the station
    EXPECT_EQ(FindOfkHeiIdx(nullptr, {}, 50, 0), -1);
}

TEST(SurfacePolylines, CutPointHeightModes) {
    TCutHeightSource src;
    src.CachedSection = [](double, double, int& k, double(&z)[2]) {
        k = 2;
        z[0] = 1.2;
        z[1] = 1.0;
        return true;
    };
    struct Case {
        std::array<int, 2> idx, modes;
        double z;
    };
    const Case cases[] = {
        {{2, 5}, {1, 0}, 1.2}, {{2, 5}, {0, 1}, 1.0}, {{5, 2}, {0, 0}, 1.0},
        {{5, 2}, {0, 1}, 1.2}, {{2, 5}, {7, 0}, 1.2}, {{4, 5}, {0, 0}, 1.2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutPointHeight(src, c.idx, c.modes, 0, 0), c.z);

    // Not on a cached section and no alignment: height 0.
    src.CachedSection = nullptr;
    EXPECT_EQ(CutPointHeight(src, {0, 1}, {0, 0}, 10, 10), 0);

    // Through the alignment: a point 3.5 m right of a straight route lies on
    // block 2, whose break (left count 1) is JoinHeiIndex(2, 1) = 2.
    kel::testing::TestAlignment a;
    a.Build({100, 200, 0}, 0, {kel::testing::Straight(500)});
    Hei h({-3.5, 0, 3.5});
    src.Syu = &a.syu;
    src.OfkHeiY = h.rec;
    src.LeftCount = 1;
    int brk = -1;
    double atSta = -1, atOff = -1;
    src.HeightsAtBreak = [&](int b, double s, double(&z)[2]) {
        brk = b;
        atSta = s;
        z[0] = 10;
        z[1] = 10.15; // a kerb
    };
    src.HeightsAtOffset = [&](double s, double o, double(&z)[2]) {
        atSta = s;
        atOff = o;
        z[0] = z[1] = 9;
    };
    EXPECT_NEAR(CutPointHeight(src, {2, 0}, {1, 0}, 100 + 120, 200 + 3.5), 10.15, 1e-12);
    EXPECT_EQ(brk, 2);
    EXPECT_NEAR(atSta, 120, 1e-6);
    EXPECT_NEAR(CutPointHeight(src, {2, 0}, {0, 0}, 100 + 120, 200 + 3.5), 10, 1e-12);
    // Between lines: the heights at the offset.
    EXPECT_EQ(CutPointHeight(src, {2, 0}, {1, 0}, 100 + 80, 200 + 2), 9);
    EXPECT_NEAR(atOff, 2, 1e-6);
}

TEST(SurfacePolylines, CutFacesByLine) {
    TPolylineList src;
    src.Insert(0, Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));            // open square
    src.Insert(1, Poly({{20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}})); // closed, not crossed
    src.Insert(2, TMakePolyline());                                       // empty: skipped
    TPolylineList out;
    out.Add(); // emptied first
    CutFacesByLine(out, src, Poly({{5, -5}, {5, 15}}), [](double x, double y) { return x + y / 100; });
    ASSERT_EQ(out.Count(), 3);
    EXPECT_NEAR(std::fabs(Area(out[0])) + std::fabs(Area(out[1])), 100, 1e-9);
    EXPECT_NEAR(std::fabs(Area(out[0])), 50, 1e-9);
    // The cut points carry the heights of the source.
    int cutPoints = 0;
    for (int i = 0; i < out[0].Count(); ++i)
        if (std::fabs(out[0][i].dX - 5) < 1e-9) {
            ++cutPoints;
            EXPECT_NEAR(out[0][i].dZ, 5 + out[0][i].dY / 100, 1e-12);
        }
    EXPECT_EQ(cutPoints, 2);
    EXPECT_NEAR(std::fabs(Area(out[2])), 100, 1e-9);

    // A line ending inside crosses once: the outline passes unchanged.
    TPolylineList one;
    one.Insert(0, Poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    CutFacesByLine(out, one, Poly({{5, 5}, {5, 15}}), [](double, double) { return 0.0; });
    ASSERT_EQ(out.Count(), 1);
    EXPECT_NEAR(std::fabs(Area(out[0])), 100, 1e-9);
    // A zigzag crossing four times is cut at its first two crossings only.
    CutFacesByLine(out, one, Poly({{2, -5}, {2, 15}, {8, 15}, {8, -5}}), [](double, double) { return 0.0; });
    // Along the outline the first two lie on its bottom side, (2, 0) and
    // (8, 0); the crossings of the top side make no points.
    ASSERT_EQ(out.Count(), 2);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < out[k].Count(); ++i) {
            const TPointX& q = out[k][i];
            EXPECT_FALSE(q.dY == 10 && (q.dX == 2 || q.dX == 8)) << k << " " << i;
        }
    ASSERT_EQ(out[1].Count(), 2);
    EXPECT_NEAR(out[1][0].dY, 0, 1e-12);
    EXPECT_NEAR(out[1][1].dY, 0, 1e-12);
    EXPECT_NEAR(std::fabs(out[1][0].dX - out[1][1].dX), 6, 1e-9);
}

TEST(SurfacePolylines, JoinAtNearestEnd) {
    struct Case {
        std::array<double, 2> a, b; // Other's first and last point
        double gap;
        bool joined;
        std::array<double, 2> first, last; // Target's ends after the join
    };
    // Target runs (0, 0) -> (10, 0).
    const Case cases[] = {
        {{0, 0.9e-5}, {-5, 0}, 0.9e-5, true, {-5, 0}, {10, 0}}, // first to first: reversed in front
        {{-5, 0}, {0, 0.9e-5}, 0.9e-5, true, {-5, 0}, {10, 0}}, // first to last: in front
        {{10, 0.9e-5}, {15, 0}, 0.9e-5, true, {0, 0}, {15, 0}}, // last to first: appended
        {{15, 0}, {10, 0.9e-5}, 0.9e-5, true, {0, 0}, {15, 0}}, // last to last: reversed, appended
        {{10, 1e-5}, {15, 0}, 1e-5, false, {0, 0}, {10, 0}},    // at the limit: not joined
    };
    for (const Case& c : cases) {
        TMakePolyline t = Poly({{0, 0}, {10, 0}});
        const TMakePolyline o = Poly({c.a, {3, 50}, c.b});
        EXPECT_EQ(JoinAtNearestEnd(t, &o, 1e-5), c.joined) << c.a[0];
        EXPECT_EQ(t.Count(), c.joined ? 5 : 2);
        EXPECT_EQ(t.First().dX, c.first[0]);
        EXPECT_EQ(t.Last().dX, c.last[0]);
    }
    TMakePolyline t;
    const TMakePolyline o = Poly({{1, 1}, {2, 2}});
    EXPECT_TRUE(JoinAtNearestEnd(t, &o, 1e-5)); // an empty target takes the points
    EXPECT_EQ(t.Count(), 2);
    EXPECT_FALSE(JoinAtNearestEnd(t, nullptr, 1e-5));
    const TMakePolyline none;
    EXPECT_FALSE(JoinAtNearestEnd(t, &none, 1e-5));
}

TEST(SurfacePolylines, JoinPolylineChains) {
    TPolylineList l;
    l.Insert(0, Poly({{10, 0.5e-5}, {20, 10}}));
    l.Insert(1, Poly({{100, 100}, {110, 100}})); // meets nothing
    l.Insert(2, TMakePolyline());                // empty
    l.Insert(3, Poly({{0, 0}, {10, 0}}));
    l.Insert(4, Poly({{30, 10}, {20, 10}}));
    JoinPolylineChains(l);
    ASSERT_EQ(l.Count(), 2);
    int longOne = l[0].Count() > l[1].Count() ? 0 : 1;
    const TMakePolyline& c = l[longOne];
    // (0, 0) .. (30, 10) through all four pieces.
    std::set<double> xs;
    for (int i = 0; i < c.Count(); ++i)
        xs.insert(std::round(c[i].dX));
    EXPECT_EQ(xs, (std::set<double>{0, 10, 20, 30}));
    EXPECT_EQ(std::fabs(c.First().dX - c.Last().dX), 30);
    EXPECT_EQ(l[1 - longOne].Count(), 2);

    TPolylineList apart;
    for (int i = 0; i < 4; ++i)
        apart.Insert(i, Poly({{i * 10.0, 0}, {i * 10.0, 5}}));
    JoinPolylineChains(apart);
    EXPECT_EQ(apart.Count(), 4);
}

// The sides of a 20 m x 10 m paved outline (heights rising 1 m a corner)
// that the cut leaves bare: a slope area along half the far side and a
// tunnel's road beyond the end leave the rest, in pieces of at most 2 m,
// each with the outline on its left, in either turning sense of the ring.
TEST(SurfacePolylines, BareSidesAreThoseWhereTheCutLeavesTheGroundBeside) {
    const std::vector<std::array<double, 3>> corners = {{0, 0, 5}, {20, 0, 6}, {20, 10, 7}, {0, 10, 8}};
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise ? "clockwise" : "counter-clockwise");
        TPolylineList outlines, cut, tunnel, out;
        TMakePolyline& ring = outlines[outlines.Add()];
        for (const auto& c : corners)
            ring.AddPoint(c[0], c[1], c[2]);
        ring.AddPoint(0, 0, 5); // a closing point is no side of its own
        if (clockwise)
            ring.Reverse();
        cut.Insert(0, ring);
        cut.Insert(1, Poly({{0, 10}, {10, 10}, {10, 15}, {0, 15}}));
        tunnel.Insert(0, Poly({{20, 0}, {30, 0}, {30, 10}, {20, 10}}));
        outlines.Insert(1, Poly({{0, 0}, {5, 5}})); // too few points: no sides
        BareOutlineSides(outlines, cut, {&tunnel, nullptr}, out);
        // The near side, the uncovered half of the far side, the start.
        ASSERT_EQ(out.Count(), 3);
        double length = 0;
        for (int i = 0; i < out.Count(); ++i) {
            const TMakePolyline& p = out[i];
            ASSERT_GE(p.Count(), 2);
            for (int k = 0; k + 1 < p.Count(); ++k) {
                const double d = std::hypot(p[k + 1].dX - p[k].dX, p[k + 1].dY - p[k].dY);
                EXPECT_LE(d, 2 + 1e-9);
                length += d;
                // The outline on the left of every piece.
                const double mx = (p[k].dX + p[k + 1].dX) / 2, my = (p[k].dY + p[k + 1].dY) / 2;
                EXPECT_TRUE(ring.PtInPolygon(mx - (p[k + 1].dY - p[k].dY) / d * 0.5,
                                             my + (p[k + 1].dX - p[k].dX) / d * 0.5));
            }
            // Points on the sides with the sides' heights.
            for (const TPointX& q : p.Points()) {
                const bool onSide = q.dY == 0 || q.dY == 10 || q.dX == 0;
                EXPECT_TRUE(onSide) << q.dX << " " << q.dY;
                if (q.dY == 0)
                    EXPECT_NEAR(q.dZ, 5 + q.dX / 20, 1e-9);
                if (q.dX == 0)
                    EXPECT_NEAR(q.dZ, 8 - 3 * (10 - q.dY) / 10, 1e-9);
            }
        }
        EXPECT_NEAR(length, 20 + 10 + 10, 1e-9);
    }
}

} // namespace
