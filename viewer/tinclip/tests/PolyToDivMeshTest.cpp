#include "viewer/tinclip/PolyToDivMesh.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kel;

namespace {

TMakePolyline Outline(std::vector<TPointX> pts) {
    TMakePolyline p;
    p.Points() = pts;
    return p;
}

// Square of side 10 with heights z = x.
TMakePolyline Square() {
    return Outline({{0, 0, 0}, {10, 0, 10}, {10, 10, 10}, {0, 10, 0}});
}

} // namespace

TEST(PolyToDivMesh, InnerGridPointsWithWeightedHeights) {
    TDMPolyToDivMesh m;
    m.InitParam(2, 0.2, 1);
    EXPECT_EQ(m.MgnKeta(), 0);
    m.MakeDmyPnt(Square());
    // Inner nodes: x, y in {2, 4, 6, 8}. The weights 1/d of the crossings
    // on the two grid lines through a node give back z = x exactly: the
    // vertical line's crossings lie at z = x, the horizontal one's at 0
    // and 10 with weights 1/x and 1/(10 - x).
    int inner = 0;
    for (int k = 0; k < m.DupChecker().Count(); ++k)
        for (const TPointX& p : m.DupChecker().Items(k).Points())
            if (p.dX > 1e-9 && p.dX < 10 - 1e-9 && p.dY > 1e-9 && p.dY < 10 - 1e-9) {
                ++inner;
                EXPECT_NEAR(p.dZ, p.dX, 1e-12) << p.dX << "," << p.dY;
                EXPECT_NEAR(std::fmod(p.dX, 2.0), 0, 1e-9);
            }
    EXPECT_EQ(inner, 16);
    // Grid lines cross the outline where they meet its edges, with heights.
    EXPECT_TRUE(m.DupChecker().IsIncludePnt({4, 0, 4}, 1e-6));
    EXPECT_TRUE(m.DupChecker().IsIncludePnt({10, 6, 10}, 1e-6));
    EXPECT_TRUE(m.DupChecker().IsChkDup({4.1, 0.1, 0}));
    EXPECT_FALSE(m.DupChecker().IsChkDup({4.3, 0.1, 0})); // 0.1 > 2 * 0.2^2
}

TEST(PolyToDivMesh, MeshCoversTheOutline) {
    TDMPolyToDivMesh m;
    m.MakeMesh(Square());
    double area = 0;
    int n = 0;
    m.GetTinList([&](const TPointX* p, int c) {
        ASSERT_EQ(c, 3);
        area +=
            std::fabs((p[1].dX - p[0].dX) * (p[2].dY - p[0].dY) - (p[1].dY - p[0].dY) * (p[2].dX - p[0].dX)) /
            2;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(p[i].dZ, p[i].dX, 1e-9);
        ++n;
    });
    EXPECT_GT(n, 32);
    EXPECT_NEAR(area, 100, 1e-9);
}

TEST(PolyToDivMesh, EdgesDividedAtTheGridLines) {
    TDMPolyToDivMesh m;
    TPolylineList L(true);
    m.MakeDivPolyList(Outline({{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}), L);
    ASSERT_EQ(L.Count(), 3);
    // The base along y = 0: the lines x = 2 .. 8 divide it.
    ASSERT_EQ(L[0].Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(L[0][i].dX, 2.0 * i, 1e-9);
    // The diagonal meets the grid nodes (8, 2) .. (2, 8), each once.
    ASSERT_EQ(L[1].Count(), 6);
    EXPECT_NEAR(L[1][1].dX, 8, 1e-9);
    EXPECT_NEAR(L[1][4].dY, 8, 1e-9);
    // A triangle inside one grid cell keeps its edges whole.
    TPolylineList small(true);
    m.MakeDivPolyList(Outline({{0.2, 0.2, 0}, {0.8, 0.2, 0}, {0.2, 0.8, 0}}), small);
    ASSERT_EQ(small.Count(), 3);
    for (const TMakePolyline* p : small.List())
        EXPECT_EQ(p->Count(), 2);
}

TEST(PolyToDivMesh, RefusesParametersThatHangOrAreUndefined) {
    TDMPolyToDivMesh m;
    EXPECT_THROW(m.InitParam(0, 0.2, 1), ERangeError);
    EXPECT_THROW(m.InitParam(-2, 0.2, 1), ERangeError);
    EXPECT_THROW(m.InitParam(std::nan(""), 0.2, 1), ERangeError);
    EXPECT_THROW(m.InitParam(2, 0, 1), ERangeError);
    EXPECT_EQ(m.DivLen(), 2); // unchanged
    m.InitParam(0.01, 0.01, 1);
    EXPECT_EQ(m.MgnKeta(), 1);
    EXPECT_THROW(m.MakeDmyPnt(Outline({{0, 0, 0}, {1e5, 0, 0}, {1e5, 1e5, 0}})), ERangeError);
}
