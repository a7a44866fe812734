#include "viewer/tinclip/OrvODNClipInter2D.h"

#include <gtest/gtest.h>

#include <random>

namespace kel {
namespace {

TMakePolyline Poly(std::initializer_list<TPointX> pts) {
    TMakePolyline p;
    p.Points() = pts;
    return p;
}

// Segment 0 (0,0)-(10,0) is crossed at (5, 0) by segment 3 (5,5)-(5,-5):
// 5 along each; heights 0 -> 10 give 5 on pass 0, 2 -> 4 give 3 on pass 1;
// the loop (5,0) (10,0) (10,5) (5,0) measures 25 + 25 + 50.
TMakePolyline OneLoop() {
    return Poly({{0, 0, 0}, {10, 0, 10}, {10, 5, 0}, {5, 5, 2}, {5, -5, 4}});
}

TEST(ClipInter2D, OneCrossingAndItsPasses) {
    TAOClipInter2D c;
    c.SetHeightMode(ihmHi);
    const TMakePolyline out = OneLoop();
    ASSERT_TRUE(c.Calc(out, out, {}));
    ASSERT_EQ(c.xPntList().Count(), 1);
    const T2dXPntData& x = c.xPntList().Items(0);
    EXPECT_EQ(x.idx(0), 0);
    EXPECT_EQ(x.idx(1), 3);
    EXPECT_NEAR(x.Len(0), 5, 1e-12);
    EXPECT_NEAR(x.Len(1), 5, 1e-12);
    EXPECT_NEAR(x.Fdz[0], 5, 1e-12);
    EXPECT_NEAR(x.Fdz[1], 3, 1e-12);
    EXPECT_NEAR(x.TrimLen(), 100, 1e-9);
    // The higher pass (0) keeps its height; pass 1 blends over 1.0 from the
    // crossing towards (5, -5): to (5, -1) at 3.2.
    EXPECT_NEAR(x.PntX().dZ, 5, 1e-12);
    EXPECT_EQ(x.Data(0).idx, -1);
    EXPECT_EQ(x.Data(1).idx, 4);
    EXPECT_NEAR(x.Data(1).xPnt.dY, -1, 1e-12);
    EXPECT_NEAR(x.Data(1).xPnt.dZ, 3.2, 1e-12);
    EXPECT_NEAR(x.Data(1).dLen, 5, 1e-12);
    EXPECT_NEAR(x.Data(1).xLen, 6, 1e-12);
    double len = 0, dz = 0;
    x.CalcRoundHeight(1, x.PntX(), TPointX{5, -0.5, 0}, len, dz);
    EXPECT_NEAR(len, 0.5, 1e-12);
    EXPECT_NEAR(dz, 4.1, 1e-12);
    x.CalcRoundHeight(1, TPointX{5, -0.5, 0}, TPointX{5, -1, 0}, len, dz);
    EXPECT_NEAR(dz, 3.2, 1e-12);

    // The lower pass is kept in ihmLow: pass 0 blends back towards (0, 0).
    c.SetHeightMode(ihmLow);
    ASSERT_TRUE(c.Calc(out, out, {}));
    const T2dXPntData& y = c.xPntList().Items(0);
    EXPECT_NEAR(y.PntX().dZ, 3, 1e-12);
    EXPECT_EQ(y.Data(1).idx, -1);
    EXPECT_EQ(y.Data(0).idx, 1);
    EXPECT_NEAR(y.Data(0).xPnt.dX, 4, 1e-12);
    EXPECT_NEAR(y.Data(0).xPnt.dZ, 4, 1e-12);

    // ihmDiv: both passes 0.5 from the crossing, height the mean.
    c.SetHeightMode(ihmDiv);
    ASSERT_TRUE(c.Calc(out, out, {}));
    const T2dXPntData& z = c.xPntList().Items(0);
    EXPECT_NEAR(z.PntX().dZ, 4, 1e-12);
    EXPECT_NEAR(z.Data(0).xPnt.dX, 4.5, 1e-12);
    EXPECT_NEAR(z.Data(1).xPnt.dY, -0.5, 1e-12);
    // No height for ihmNone and ihmDivFact.
    EXPECT_EQ(z.PntX(ihmNone).dZ, 0);
    EXPECT_EQ(z.PntX(ihmDivFact).dZ, 0);
}

TEST(ClipInter2D, NestedLoopsAndEnds) {
    TAOClipInter2D c;
    c.SetHeightMode(ihmHi);
    // An outer loop (segments 0 and 7) holding an inner one (segments 2 and 5).
    const TMakePolyline nested = Poly({{0, 0, 0},
                                       {20, 0, 0},
                                       {20, 10, 0},
                                       {14, 10, 0},
                                       {14, 4, 0},
                                       {18, 4, 0},
                                       {18, 12, 0},
                                       {6, 12, 0},
                                       {6, -6, 0}});
    ASSERT_TRUE(c.Calc(nested, nested, {}));
    ASSERT_EQ(c.xPntList().Count(), 1);
    EXPECT_EQ(c.xPntList().Items(0).idx(0), 0);
    EXPECT_EQ(c.xPntList().Items(0).idx(1), 7);
    // A blend longer than the rest of the line ends on its end vertex.
    c.SetRoundLen(100);
    ASSERT_TRUE(c.Calc(nested, nested, {}));
    const T2dXPntData& x = c.xPntList().Items(0);
    const int se = x.Data(0).idx >= 0 ? 0 : 1;
    EXPECT_NEAR(x.Data(se).xPnt.dX, se == 0 ? 0 : 6, 1e-12);
    EXPECT_NEAR(x.Data(se).xPnt.dY, se == 0 ? 0 : -6, 1e-12);
    // A line without crossings.
    const TMakePolyline plain = Poly({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 3, 0}});
    EXPECT_FALSE(c.Calc(plain, plain, {}));
    EXPECT_EQ(c.xPntList().Count(), 0);
}

// Two loops with blends overlapping between them: the facing ends are
// exchanged and take heights on the grade between the two crossings.
TEST(ClipInter2D, OverlappingBlendsAreExchanged) {
    TAOClipInter2D c;
    c.SetHeightMode(ihmDiv);
    c.SetRoundLen(6);
    // Loop 1 crosses at (2, 0), loop 2 at (5, 0), along the line y = 0.
    const TMakePolyline two = Poly({{0, 0, 0},
                                    {3, 0, 0},
                                    {3, 2, 0},
                                    {2, 2, 0},
                                    {2, -1, 0},
                                    {4, -1, 0},
                                    {4, 0, 0},
                                    {6, 0, 3},
                                    {6, 2, 3},
                                    {5, 2, 3},
                                    {5, -3, 3},
                                    {5, -20, 3}});
    ASSERT_TRUE(c.Calc(two, two, {}));
    ASSERT_EQ(c.xPntList().Count(), 2);
    const T2dXPntData& a = c.xPntList().Items(0);
    const T2dXPntData& b = c.xPntList().Items(1);
    // Blends of 3 (half of 6 for ihmDiv): loop 1's pass 1 runs from (2, 0)
    // down to (2, -1) and along to (4, -1); loop 2's pass 0 runs back from
    // (5, 0) to (4, 0), (4, -1) and on to (3, -1). They overlap on the
    // segment (2, -1)-(4, -1), so they are exchanged; along the path of
    // length 5 between the crossings (heights 0 and 2.25) the ends lie at
    // 2 and 3.
    EXPECT_NEAR(a.PntX().dZ, 0, 1e-12);
    EXPECT_NEAR(b.PntX().dZ, 2.25, 1e-12);
    EXPECT_NEAR(a.Data(1).xPnt.dX, 3, 1e-12);
    EXPECT_NEAR(a.Data(1).xPnt.dY, -1, 1e-12);
    EXPECT_NEAR(a.Data(1).xPnt.dZ, 0.9, 1e-12);
    EXPECT_NEAR(b.Data(0).xPnt.dX, 4, 1e-12);
    EXPECT_NEAR(b.Data(0).xPnt.dZ, 1.35, 1e-12);
    EXPECT_EQ(a.Data(1).idx, 5);
    EXPECT_EQ(b.Data(0).idx, 5);
}

// The pair search that skips segment pairs with distant bounding boxes
// gives what the plain search gives, on random walks with many crossings,
// closed rings and touching vertices.
TEST(ClipInter2D, BoxSkippingMatchesPlainSearch) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::uniform_int_distribution<int> len(3, 90);
    int crossings = 0;
    for (int t = 0; t < 400; ++t) {
        TMakePolyline p;
        const int n = len(rng);
        double x = 0, y = 0;
        for (int i = 0; i < n; ++i) {
            // Every tenth line on a coarse grid, so that vertices and
            // segments touch exactly.
            if (t % 10 == 0) {
                x += std::round(3 * u(rng));
                y += std::round(3 * u(rng));
            } else {
                x += 4 * u(rng);
                y += 4 * u(rng);
            }
            p.Points().push_back(TPointX{x, y, u(rng)});
        }
        if (t % 7 == 0 && n > 3)
            p.Points().push_back(p.Points().front());
        TCrossIndex i1, i2;
        const TMakePolyline a = p.CrossPoint(i1);
        const TMakePolyline b = SelfCrossPoints(p, i2);
        ASSERT_EQ(a.Count(), b.Count()) << t;
        EXPECT_EQ(i1, i2) << t;
        for (int k = 0; k < a.Count(); ++k) {
            EXPECT_EQ(a.Points()[static_cast<std::size_t>(k)].dX, b.Points()[static_cast<std::size_t>(k)].dX);
            EXPECT_EQ(a.Points()[static_cast<std::size_t>(k)].dY, b.Points()[static_cast<std::size_t>(k)].dY);
        }
        crossings += a.Count();
    }
    EXPECT_GT(crossings, 1000);
}

// The debugging texts of a crossing and of its blending end; the dump is
// switched off.
TEST(ClipInter2D, DebugTexts) {
    TAOClipInter2D c;
    c.SetHeightMode(ihmHi);
    const TMakePolyline out = OneLoop();
    ASSERT_TRUE(c.Calc(out, out, {}));
    T2dXPntData& x = c.xPntList().Items(0);
    EXPECT_EQ(T2dXPntData::DebugText(), "idx,Len,dz,idx,Len,dz,dx,dy");
    EXPECT_EQ(x.DebugTextStr(), "0,5.00000000,5.00000000,3,5.00000000,3.00000000,5.00000000,0.00000000");
    EXPECT_EQ(x.Getidx(1), 3);
    EXPECT_EQ(x.GetLen(0), x.Len(0));
    EXPECT_EQ(&x.GetData(1), &x.Data(1));
    EXPECT_EQ(T2dXRoundData::DebugText(), "idx,Pos,dLen,xLen,dx,dy,dz");
    EXPECT_EQ(x.Data(1).DebugTextStr(), "4,middle,5.00000000,6.00000000,5.00000000,-1.00000000,3.20000000");
    T2dXRoundData r;
    r.SetPosType(0);
    EXPECT_EQ(r.DebugTextStr().substr(0, 9), "-1,begin,");
    r.SetPosType(1);
    EXPECT_EQ(r.DebugTextStr().substr(0, 7), "-1,End,");
    EXPECT_EQ(c.SaveToFile("/nonexistent/dir/dump.txt"), "");
}

} // namespace
} // namespace kel
