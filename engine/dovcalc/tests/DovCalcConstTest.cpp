#include "engine/dovcalc/DovCalcConst.h"

#include "DovCalcFixture.h"
#include "alignment/Sorvan.h"
#include "engine/tin/HalfEdge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace kel {
namespace {

using dctest::DrawingFixture;
using dctest::NewRecord;

constexpr double kPi = 3.141592653589793;

TMcLineRec Seg(double x1, double y1, double x2, double y2) {
    return LineRecFromPoints({x1, y1, 0}, {x2, y2, 0});
}

// Crossing primitives: each row one rule of the element crossings.
TEST(ElementCrossings, Rules) {
    TPointX p;
    double ta = -1, tb = -1;
    // A shared start point with different directions is returned as it is.
    EXPECT_EQ(LineRecsCross(Seg(1, 1, 5, 1), Seg(1, 1, 1, 7), p, ta, tb), kInterFound);
    EXPECT_EQ(p.dX, 1);
    EXPECT_EQ(p.dY, 1);
    EXPECT_EQ(ta, 0);
    EXPECT_EQ(tb, 0);
    // Parallel elements give nothing, also collinear and overlapping.
    EXPECT_EQ(LineRecsCross(Seg(0, 0, 10, 0), Seg(5, 0, 20, 0), p, ta, tb), kInterNone);
    EXPECT_EQ(LineRecsCross(Seg(0, 0, 10, 0), Seg(0, 1, 10, 1), p, ta, tb), kInterNone);
    // A proper crossing: distances along both.
    ASSERT_EQ(LineRecsCross(Seg(0, 0, 10, 0), Seg(4, -3, 4, 3), p, ta, tb), kInterFound);
    EXPECT_NEAR(ta, 4, 1e-12);
    EXPECT_NEAR(tb, 3, 1e-12);
    // Segments that do not meet.
    EXPECT_EQ(LineRecsCross(Seg(0, 0, 10, 0), Seg(4, 1, 4, 3), p, ta, tb), kInterNone);

    // A segment lying on the infinite line gives both of its end points.
    TMcCrossAnsList ans;
    ASSERT_EQ(LineCrossSegment(Seg(2, 0, 6, 0), LineRecInit(0, 0, 0, 0), ans), kInterFound);
    ASSERT_EQ(ans.size(), 2u);
    EXPECT_EQ(ans[0].d, 0);
    EXPECT_NEAR(ans[1].d, 4, 1e-12);
    EXPECT_NEAR(ans[1].param, 6, 1e-12);

    // A tangent line touches the circle twice at the same point.
    TPointX p1, p2;
    ASSERT_EQ(CircleLineCross(Seg(-10, 5, 10, 5), 0, 0, 5, p1, p2), kInterFound);
    EXPECT_NEAR(p1.dX, 0, 1e-9);
    EXPECT_NEAR(p1.dY, 5, 1e-9);
    EXPECT_NEAR(p2.dX, 0, 1e-9);
    EXPECT_EQ(CircleLineCross(Seg(-10, 6, 10, 6), 0, 0, 5, p1, p2), kInterNone);

    // The arc's own start point is at distance 0, not a full turn.
    TMcArcRec arc{0, 0, 5, 0, 5, 5 * kPi};
    EXPECT_EQ(ArcDistance(arc, {5, 0, 0}), 0);
    EXPECT_NEAR(ArcDistance(arc, {0, 5, 0}), 5 * kPi / 2, 1e-9);
    arc.r = -5; // clockwise: (0, 5) lies three quarters round
    EXPECT_NEAR(ArcDistance(arc, {0, 5, 0}), 5 * 3 * kPi / 2, 1e-9);
}

// Brute-force crossing of two segments, written independently.
bool BruteCross(const TPointX& a, const TPointX& b, const TPointX& c, const TPointX& d, double& x,
                double& y) {
    const double rX = b.dX - a.dX, rY = b.dY - a.dY, sX = d.dX - c.dX, sY = d.dY - c.dY;
    const double den = rX * sY - rY * sX;
    if (std::fabs(den) < 1e-12)
        return false;
    const double t = ((c.dX - a.dX) * sY - (c.dY - a.dY) * sX) / den;
    const double u = ((c.dX - a.dX) * rY - (c.dY - a.dY) * rX) / den;
    if (t < 0 || t > 1 || u < 0 || u > 1)
        return false;
    x = a.dX + t * rX;
    y = a.dY + t * rY;
    return true;
}

TEST(ElementCrossings, RandomPolylinesAgainstBruteForce) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 100);
    for (int round = 0; round < 30; ++round) {
        std::vector<TPointX> pa(12), pb(9);
        for (auto& p : pa)
            p = {u(rng), u(rng), 0};
        for (auto& p : pb)
            p = {u(rng), u(rng), 0};
        std::vector<TMcLineRec> a, b;
        for (size_t i = 0; i + 1 < pa.size(); ++i)
            a.push_back(LineRecFromPoints(pa[i], pa[i + 1]));
        for (size_t i = 0; i + 1 < pb.size(); ++i)
            b.push_back(LineRecFromPoints(pb[i], pb[i + 1]));
        std::vector<std::pair<double, double>> expect;
        for (size_t i = 0; i + 1 < pa.size(); ++i)
            for (size_t j = 0; j + 1 < pb.size(); ++j) {
                double x, y;
                if (BruteCross(pa[i], pa[i + 1], pb[j], pb[j + 1], x, y))
                    expect.push_back({x, y});
            }
        TMcCrossAnsList ans;
        PolylinesCross(a, b, ans);
        ASSERT_EQ(ans.size(), expect.size()) << round;
        std::vector<std::pair<double, double>> got;
        for (auto& x : ans)
            got.push_back({x.P.dX, x.P.dY});
        std::sort(got.begin(), got.end());
        std::sort(expect.begin(), expect.end());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, expect[i].first, 1e-7);
            EXPECT_NEAR(got[i].second, expect[i].second, 1e-7);
        }
    }
}

// Two zigzags crossing far more often than twice their element count: every
// crossing comes back (no fixed work array).
TEST(ElementCrossings, DenseCrossingsAreAllKept) {
    THeader ha{}, hb{};
    TPolyLine la{}, lb{};
    std::vector<TPointX> pa, pb;
    for (int i = 0; i <= 10; ++i) {
        pa.push_back({double(i) * 10, i % 2 ? 100.0 : 0.0, 0});
        pb.push_back({i % 2 ? 100.0 : 0.0, double(i) * 10, 0});
    }
    la.nN = lb.nN = 11;
    la.lpPoint = pa.data();
    lb.lpPoint = pb.data();
    ha.nType = hb.nType = BREL_POLYLINE;
    ha.lpData = &la;
    hb.lpData = &lb;
    TMcInterRec ra, rb;
    ASSERT_TRUE(InterRecFromFigure(&ha, ra, false, true));
    ASSERT_TRUE(InterRecFromFigure(&hb, rb, false, true));
    std::vector<double> sa, sb;
    ASSERT_EQ(IntersectInterRecs(ra, rb, sa, sb), kInterFound);
    int expect = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            double x, y;
            expect += BruteCross(pa[size_t(i)], pa[size_t(i) + 1], pb[size_t(j)], pb[size_t(j) + 1], x, y);
        }
    EXPECT_GT(expect, 2 * 10);
    EXPECT_EQ(int(sa.size()), expect);
    EXPECT_EQ(sa.size(), sb.size());
}

TEST(PolylineDivider, PieceCounts) {
    struct Case {
        int32_t n;
        bool polygon;
        bool divided;
        std::vector<std::pair<int32_t, int32_t>> pieces; // first point index, count
    };
    const Case cases[] = {
        {100, false, false, {}},
        {101, false, true, {{0, 100}, {99, 2}}},
        {199, false, true, {{0, 100}, {99, 100}}},
        {101, true, true, {{0, 100}, {99, 2}, {-1, 2}}},
    };
    for (const Case& c : cases) {
        std::vector<TPointX> pts;
        for (int32_t i = 0; i < c.n; ++i)
            pts.push_back({double(i), double(i % 7), 0});
        TPolyLine pl{c.n, pts.data()};
        THeader h{};
        h.nType = c.polygon ? BREL_POLYGON : BREL_POLYLINE;
        h.lpData = &pl;
        TMcPolylineDivider d;
        ASSERT_EQ(d.Init(&h), c.divided) << c.n;
        size_t k = 0;
        for (THeader* p = d.CurHead(); p; d.NextHead(), p = d.CurHead(), ++k) {
            ASSERT_LT(k, c.pieces.size());
            const auto* q = static_cast<const TPolyLine*>(p->lpData);
            const TPointX* qp = q->lpPoint;
            const int32_t qn = q->nN;
            EXPECT_EQ(uint32_t(p->nType), BREL_POLYLINE);
            EXPECT_EQ(qn, c.pieces[k].second);
            if (c.pieces[k].first >= 0) {
                EXPECT_EQ(qp, pts.data() + c.pieces[k].first);
            } else { // closing piece: last point to first
                EXPECT_EQ(qp[0], pts.back());
                EXPECT_EQ(qp[1], pts.front());
            }
            double r[4];
            HeaderDRect(p, r);
            EXPECT_LE(r[0], qp[0].dX);
            EXPECT_GE(r[2], qp[qn - 1].dX);
        }
        EXPECT_EQ(k, c.pieces.size());
    }
}

TEST(PolygonCentroid, SquareAndDegenerate) {
    std::vector<TPointX> sq = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    TPointX c;
    EXPECT_DOUBLE_EQ(PolygonCentroid(TPolyLine{4, sq.data()}, c), 1);
    EXPECT_DOUBLE_EQ(c.dX, 0.5);
    EXPECT_DOUBLE_EQ(c.dY, 0.5);
    // A triangle (0,0), (6,0), (0,3): centroid (2, 1), area 9.
    std::vector<TPointX> tri = {{0, 0, 0}, {6, 0, 0}, {0, 3, 0}};
    EXPECT_DOUBLE_EQ(PolygonCentroid(TPolyLine{3, tri.data()}, c), 9);
    EXPECT_NEAR(c.dX, 2, 1e-12);
    EXPECT_NEAR(c.dY, 1, 1e-12);
    std::vector<TPointX> line = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}};
    c = {5, 5, 5};
    EXPECT_EQ(PolygonCentroid(TPolyLine{3, line.data()}, c), 0);
    EXPECT_EQ(c, TPointX(0, 0, 0));
}

TEST(SortInterXYD, OrderAndSingleEntry) {
    std::vector<TInterXYD> v(6);
    const double keys[] = {3, -1, 7, 7, 0.5, 2};
    for (int i = 0; i < 6; ++i) {
        v[size_t(i)].Key = keys[i];
        v[size_t(i)].DataIdx = i;
    }
    brelSortInterXYD(1, v.data(), true);
    EXPECT_EQ(double(v[0].Key), 3);
    brelSortInterXYD(6, v.data(), false);
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_GE(double(v[size_t(i)].Key), double(v[size_t(i) + 1].Key));
    EXPECT_EQ(double(v[0].Key), 7);
    brelSortInterXYD(6, v.data(), true);
    for (int i = 0; i + 1 < 6; ++i)
        EXPECT_LE(double(v[size_t(i)].Key), double(v[size_t(i) + 1].Key));
    // Every entry moved whole: the key still belongs to its index.
    for (auto& e : v)
        EXPECT_EQ(double(e.Key), keys[e.DataIdx]);
}

TEST(AnswerGroup, LayersDuplicatesAndCallerBuffer) {
    TMcInterGroupRec g;
    g.SetLayerGroupAll(true);
    g.LayerGroup[LU_TIN] = 0;
    g.nn = -1;
    g.CreateAVLTree();
    EXPECT_TRUE(g.AddPoint(LU_TIN, true, 0, 5, 1, 2, 3));
    EXPECT_EQ(g.nIdx, 0);
    EXPECT_TRUE(g.AddPoint(0, false, 1, 10, 1, 2, 3));
    EXPECT_TRUE(g.AddPoint(0, false, 1, 10 + 1e-7, 1, 2, 3 + 1e-7)); // same after rounding
    EXPECT_TRUE(g.AddPoint(0, false, 1, 10 + 0.0005, 1, 2, 3));      // within the vertex tolerance
    EXPECT_EQ(g.nIdx, 1);
    EXPECT_TRUE(g.AddPoint(0, true, 1, 10, 1, 2, 4));     // another height
    EXPECT_TRUE(g.AddPoint(0, false, 1, 10.01, 1, 2, 3)); // beyond the tolerance
    EXPECT_EQ(g.nIdx, 3);
    ASSERT_NE(g.pBuf, nullptr);
    EXPECT_EQ(g.IsVertex.size(), 3u);
    EXPECT_TRUE(g.IsVertex[1]);
    BrelFreeMem(g.pBuf);

    // A caller buffer of 0 entries stores nothing and refuses every point.
    TMcInterGroupRec c;
    c.SetLayerGroupAll(true);
    c.nn = 0;
    TInterXYD dummy{};
    c.pBuf = &dummy;
    c.lpWk = c.pBuf;
    EXPECT_FALSE(c.AddPoint(0, false, 0, 1, 0, 0, 1));
    EXPECT_FALSE(c.AddPoint(0, false, 0, 2, 0, 0, 1));
    EXPECT_EQ(c.nIdx, 2);
    EXPECT_EQ(double(dummy.Key), 0);
}

TEST(HeaderToSyu, Conversions) {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    TTeskHEI_BLOCK hei{};
    std::vector<TTeskHEI_DATA> hr;
    auto convert = [&](uint32_t type, void* data) {
        THeader h{};
        h.nType = type;
        h.lpData = data;
        return brelHeaderToSyu(&h, syu, rows, hei, hr);
    };
    // A closed polygon of 4 points: 4 rows, no extra closing row.
    std::vector<TPointX> sq = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
    TPolyLine pl{4, sq.data()};
    ASSERT_TRUE(convert(BREL_POLYGON, &pl));
    EXPECT_EQ(double(syu.nn), 4);
    // An open polygon gets its first point again.
    std::vector<TPointX> tri = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    TPolyLine pt{3, tri.data()};
    ASSERT_TRUE(convert(BREL_POLYGON, &pt));
    EXPECT_EQ(double(syu.nn), 4);
    EXPECT_NEAR(double(syu.esta), 20 + std::sqrt(200.0), 1e-6);
    // A repeated point of a polyline is taken once.
    std::vector<TPointX> dup = {{0, 0, 0}, {5, 0, 0}, {5, 0, 0}, {5, 5, 0}};
    TPolyLine pd{4, dup.data()};
    ASSERT_TRUE(convert(BREL_POLYLINE, &pd));
    EXPECT_EQ(double(syu.nn), 3);
    EXPECT_NEAR(double(syu.esta), 10, 1e-9);
    // A rectangle is its closed outline.
    TRectX r{};
    r.dX1 = 0;
    r.dY1 = 0;
    r.dX2 = 4;
    r.dY2 = 3;
    ASSERT_TRUE(convert(BREL_RECT, &r));
    EXPECT_EQ(double(syu.nn), 5);
    EXPECT_NEAR(double(syu.esta), 14, 1e-9);
    // One point is too few.
    TPolyLine one{1, sq.data()};
    EXPECT_FALSE(convert(BREL_POLYLINE, &one));
    EXPECT_EQ(double(syu.nn), 0);
    EXPECT_EQ(syu.data, nullptr);

    // A clockwise circle starts at its end angle; every point of the
    // alignment lies on the circle.
    TCircle c{};
    c.dX = 100;
    c.dY = 50;
    c.dR = -20;
    c.dS1 = 0;
    c.dS2 = kPi / 2;
    ASSERT_TRUE(convert(BREL_CIRCLE, &c));
    EXPECT_NEAR(syu.esta - syu.ssta, 20 * kPi / 2, 1e-6);
    TTeskXYD x{};
    ASSERT_EQ(orvSyuXYD1(&syu, nullptr, syu.ssta, &x), 0);
    EXPECT_NEAR(x.xc, 100, 1e-6);
    EXPECT_NEAR(x.yc, 70, 1e-6);
    for (double f : {0.25, 0.5, 1.0}) {
        ASSERT_EQ(orvSyuXYD1(&syu, nullptr, syu.ssta + f * (syu.esta - syu.ssta), &x), 0);
        EXPECT_NEAR(std::hypot(x.xc - 100, x.yc - 50), 20, 1e-6) << f;
    }
    EXPECT_NEAR(x.xc, 120, 1e-6);
    EXPECT_NEAR(x.yc, 50, 1e-6);

    // Alignment elements with offsets: one linear item when both ends lie
    // outside, three when both lie inside.
    TOrvLine2R o{};
    o.nCurve = 1;
    o.dX = 0;
    o.dY = 0;
    o.dS = 0;
    o.dPara = 100;
    o.dD1 = 2;
    o.dD2 = 4;
    o.dL1 = -1;
    o.dL2 = 200;
    ASSERT_TRUE(convert(BREL_ORVLINE2R, &o));
    ASSERT_EQ(int(hei.NN), 1);
    EXPECT_EQ(double(hei.DATA[0].mode), 1);
    o.dL1 = 10;
    o.dL2 = 60;
    ASSERT_TRUE(convert(BREL_ORVLINE2R, &o));
    ASSERT_EQ(int(hei.NN), 3);
    EXPECT_EQ(double(hei.DATA[0].mode), 0);
    EXPECT_EQ(double(hei.DATA[0].d1), 2);
    EXPECT_EQ(double(hei.DATA[1].mode), 1);
    EXPECT_EQ(double(hei.DATA[2].lsta1), 60);
    EXPECT_NEAR(double(hei.DATA[2].lsta2), syu.esta + 1e-8, 1e-12);
}

TEST(Heights, PolylineZAt) {
    std::vector<TPointX> p = {{0, 0, 1}, {10, 0, 3}, {10, 0, 99}, {10, 10, 5}};
    EXPECT_EQ(PolylineZAt(p.data(), 4, -1, false), 1);
    EXPECT_NEAR(PolylineZAt(p.data(), 4, 5, false), 2, 1e-12);
    EXPECT_NEAR(PolylineZAt(p.data(), 4, 15, false), 99 + (5 - 99) * 0.5, 1e-12); // duplicate point skipped
    EXPECT_EQ(PolylineZAt(p.data(), 4, 50, false), 5);
}

class TinHeightTest : public DrawingFixture {};

TEST_F(TinHeightTest, TriangleAndEdge) {
    AddTri({0, 0, 10}, {10, 0, 20}, {0, 10, 30});
    AddTri({10, 0, 20}, {10, 10, 40}, {0, 10, 30});
    double z = -1;
    EXPECT_EQ(brelCalcTinHeight(p_, 2, 2, &z), 0); // no area index yet
    EXPECT_EQ(z, 0);
    Index();
    ASSERT_EQ(brelCalcTinHeight(p_, 2, 3, &z), 1);
    EXPECT_NEAR(z, 10 + 2 + 6, 1e-9);
    ASSERT_EQ(brelCalcTinHeight(p_, 5, 5, &z), 1); // on the shared edge
    EXPECT_NEAR(z, 25, 1e-9);
    ASSERT_EQ(brelCalcTinHeight(p_, 10, 10, &z), 1); // a corner
    EXPECT_NEAR(z, 40, 1e-9);
    EXPECT_EQ(brelCalcTinHeight(p_, 11, 5, &z), 0);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(brelCalcTinHeight(nullptr, 1, 1, &z), 0);
}

} // namespace
} // namespace kel
