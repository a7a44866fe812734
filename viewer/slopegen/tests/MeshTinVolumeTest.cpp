#include "viewer/slopegen/MeshTinVolume.h"

#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/KelError.h"
#include "viewer/tinclip/KelClipRectBuket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kel;

namespace {

void AddTri(TPolylineList& L, TPointX a, TPointX b, TPointX c) {
    L.Items(L.Add()).Points() = {a, b, c};
}

// Quads of a surface z(x) over [x0, x1] x [0, len], split in triangles.
template <class F> void Strip(TPolylineList& L, double x0, double x1, double len, int n, F z, double o = 0) {
    for (int j = 0; j < n; ++j) {
        const double y0 = len * j / n, y1 = len * (j + 1) / n;
        const TPointX a{o + x0, o + y0, z(x0)}, b{o + x1, o + y0, z(x1)}, c{o + x1, o + y1, z(x1)},
            d{o + x0, o + y1, z(x0)};
        AddTri(L, a, b, c);
        AddTri(L, a, c, d);
    }
}

// The cutting: formation 10 m wide at height 0, 1:1 slopes up to the
// ground at height 2, 100 m long. Its section is a trapezoid of 10 m and
// 14 m widths and 2 m depth: 24 m2, so 2400 m3 over the length.
void Cutting(TPolylineList& L, double o = 0, int n = 10) {
    Strip(
        L, -7, -5, 100, n, [](double x) { return -x - 5; }, o);
    Strip(
        L, -5, 5, 100, n, [](double) { return 0.0; }, o);
    Strip(
        L, 5, 7, 100, n, [](double x) { return x - 5; }, o);
}

// Level ground at 2 on a jittered grid around the cutting.
void LevelGround(TDwaDelaunay& d, double o, double seed) {
    for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 60; ++j) {
            const bool edge = i == 0 || i == 24 || j == 0 || j == 60;
            const double jx = edge ? 0 : 0.7 * std::sin(seed * i + 1.3 * j);
            const double jy = edge ? 0 : 0.7 * std::cos(1.7 * i - seed * j);
            d.AddPoint(o - 12 + i + jx, o - 10 + 2 * j + jy, 2);
        }
    ASSERT_GT(d.Mesh(nullptr), 0);
}

} // namespace

TEST(VolumeData, OneTriangle) {
    struct Case {
        const char* name;
        std::vector<TPointX> tri; // heights are the differences; top 0
        bool ok;
        double moriA, moriV, kiriA, kiriV;
    };
    const double third = 1.0 / 3;
    const std::vector<Case> cases = {
        {"1,-1,-1", {{0, 0, 1}, {2, 0, -1}, {0, 1, -1}}, true, 0.25, 1.0 / 12, 0.75, 5.0 / 12},
        {"-1,1,-1", {{0, 0, -1}, {2, 0, 1}, {0, 1, -1}}, true, 0.25, 1.0 / 12, 0.75, 5.0 / 12},
        {"1,1,-1", {{0, 0, 1}, {2, 0, 1}, {0, 1, -1}}, true, 0.75, 5.0 / 12, 0.25, 1.0 / 12},
        {"2,0,-2", {{0, 0, 2}, {2, 0, 0}, {0, 1, -2}}, true, 0.5, third, 0.5, third},
        {"0,2,-2", {{0, 0, 0}, {2, 0, 2}, {0, 1, -2}}, true, 0.5, third, 0.5, third},
        {"1,1,1 on 6", {{0, 0, 1}, {4, 0, 1}, {0, 3, 1}}, true, 6, 6, 0, 0},
        {"-1,-2,-3 on 6", {{0, 0, -1}, {4, 0, -2}, {0, 3, -3}}, true, 0, 0, 6, 12},
        {"all below 1e-10", {{0, 0, 1e-11}, {4, 0, -1e-11}, {0, 3, 0}}, false, 0, 0, 0, 0},
        {"vertical", {{0, 0, 0}, {4, 0, 0}, {2, 0, 5}}, false, 0, 0, 0, 0},
        {"four points", {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}}, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TMakePolyline t;
        t.Points() = c.tri;
        const double top[4] = {0, 0, 0, 0};
        TCMVolumeData v;
        EXPECT_EQ(v.CalcVolume(t, top), c.ok) << c.name;
        EXPECT_NEAR(v.MoriArea(), c.moriA, 1e-12) << c.name;
        EXPECT_NEAR(v.MoriVolume(), c.moriV, 1e-12) << c.name;
        EXPECT_NEAR(v.KiriArea(), c.kiriA, 1e-12) << c.name;
        EXPECT_NEAR(v.KiriVolume(), c.kiriV, 1e-12) << c.name;
    }
}

TEST(MeshVolume, CuttingGivesItsVolumeOnAnyGround) {
    const double offsets[] = {0.0, 1e5};
    const double seeds[] = {0.9, 2.3};
    for (double o : offsets)
        for (double seed : seeds) {
            TDwaDelaunay ground;
            LevelGround(ground, o, seed);
            TPolylineList design(true);
            Cutting(design, o);
            TCMVolumeMeshTin p;
            p.CalcPrismoidal(ground, design);
            EXPECT_NEAR(p.GetVolume(1), 2400, 1e-6) << o << " " << seed;
            EXPECT_NEAR(p.GetVolume(0), 0, 1e-9);
            EXPECT_NEAR(p.GetArea(1), 1400, 1e-6);
            EXPECT_NEAR(p.GetArea(0), 0, 1e-9);
            EXPECT_NEAR(p.GetUncoveredArea(), 0, 1e-6);
            TCMVolumeMeshTin s;
            s.CalcSimple(ground, design);
            EXPECT_NEAR(s.GetVolume(1), 2400, 1e-6);
            EXPECT_NEAR(s.GetArea(1), 1400, 1e-6);
            // Against the level plane itself.
            TCMVolumeMeshTin b;
            b.CalcBaseTIN(design, 2);
            EXPECT_NEAR(b.GetVolume(1), 2400, 1e-6);
        }
}

TEST(MeshVolume, SwappingDesignAndGroundSwapsFillAndCut) {
    TPolylineList cutting(true), level(true);
    Cutting(cutting);
    Strip(level, -7, 7, 100, 7, [](double) { return 2.0; });
    TCMVolumeMeshTin a, b;
    a.CalcPrismoidal(level, cutting);
    b.CalcPrismoidal(cutting, level);
    EXPECT_NEAR(a.GetVolume(1), 2400, 1e-6);
    EXPECT_NEAR(b.GetVolume(0), 2400, 1e-6);
    EXPECT_NEAR(b.GetVolume(1), 0, 1e-9);
    EXPECT_NEAR(b.GetArea(0), 1400, 1e-6);
}

TEST(MeshVolume, PrismoidalUnderOneGroundTriangle) {
    // A designed triangle 1 below the ground triangle holding it: cut of its
    // plan area and volume, no fill.
    TPolylineList grd(true), des(true);
    AddTri(grd, {0, 0, 10}, {100, 0, 15}, {0, 100, 20});
    AddTri(des, {10, 10, 9 + 0.05 * 10 + 0.1 * 10}, {30, 10, 9 + 0.05 * 30 + 0.1 * 10},
           {10, 40, 9 + 0.05 * 10 + 0.1 * 40});
    des[0].Tag = -7;
    TCMVolumeSummary sum;
    TCMVolumeMeshTin v;
    v.PSummary = &sum;
    v.CalcPrismoidal(grd, des);
    EXPECT_NEAR(v.GetArea(1), 300, 1e-9);
    EXPECT_NEAR(v.GetVolume(1), 300, 1e-9);
    EXPECT_EQ(v.GetArea(0), 0);
    EXPECT_EQ(des[0].Tag, -7); // restored
    ASSERT_EQ(sum.TopPoly().Count(), 1);
    ASSERT_EQ(sum.BasePoly().Count(), 1);
    // The entry holds the ground side as points, the design as top heights.
    EXPECT_NEAR(sum.BasePoly()[0][0].dZ, 10 + 0.05 * 10 + 0.1 * 10, 1e-9);
    EXPECT_NEAR(sum.Topheight()[0][0], des[0][0].dZ, 1e-12);
}

TEST(MeshVolume, EarlierTotalsKeepTheirSides) {
    // A fill of 6 against a plane, then a cut of 300 by the prismoidal
    // method: the fill stays fill.
    TPolylineList plane(true), grd(true), des(true);
    AddTri(plane, {0, 0, 1}, {4, 0, 1}, {0, 3, 1});
    AddTri(grd, {0, 0, 10}, {100, 0, 10}, {0, 100, 10});
    AddTri(des, {10, 10, 9}, {30, 10, 9}, {10, 40, 9});
    TCMVolumeMeshTin v;
    v.CalcBaseTIN(plane, 0);
    v.CalcPrismoidal(grd, des);
    EXPECT_NEAR(v.GetVolume(0), 6, 1e-9);
    EXPECT_NEAR(v.GetArea(0), 6, 1e-9);
    EXPECT_NEAR(v.GetVolume(1), 300, 1e-9);
}

TEST(MeshVolume, SecondRunOnTheSameIndexesCountsAgain) {
    TPolylineList grd(true), des(true);
    AddTri(grd, {-50, -50, 10}, {150, -50, 10}, {-50, 150, 10});
    // A large triangle across many cells, and a small one.
    AddTri(des, {0, 0, 9}, {60, 0, 9}, {0, 60, 9});
    AddTri(des, {70, 5, 12}, {72, 5, 12}, {70, 7, 12});
    TAOBuketBlocks G, D;
    G.AddList(grd);
    D.AddList(des);
    ASSERT_GT(D.Count(), 4);
    TCMVolumeMeshTin v;
    v.CalcPrismoidal(G, D);
    EXPECT_NEAR(v.GetVolume(1), 1800, 1e-9); // counted once
    EXPECT_NEAR(v.GetVolume(0), 4, 1e-9);
    v.CalcPrismoidal(G, D);
    EXPECT_NEAR(v.GetVolume(1), 3600, 1e-9);
    TCMVolumeMeshTin s;
    s.CalcSimple(G, D);
    s.CalcSimple(G, D);
    EXPECT_NEAR(s.GetVolume(1), 3600, 1e-9);
    EXPECT_NEAR(s.GetVolume(0), 8, 1e-9);
}

TEST(MeshVolume, PartsWithoutGroundAreReported) {
    // Ground [0, 10]^2 at 0; a designed triangle at 1 reaching to x = 15:
    // its part beyond x = 10 is the triangle (10,1) (15,1) (10,5) of area 10.
    TPolylineList grd(true), des(true);
    AddTri(grd, {0, 0, 0}, {10, 0, 0}, {10, 10, 0});
    AddTri(grd, {0, 0, 0}, {10, 10, 0}, {0, 10, 0});
    AddTri(des, {5, 1, 1}, {15, 1, 1}, {5, 9, 1});
    TCMVolumeMeshTin p;
    p.CalcPrismoidal(grd, des);
    EXPECT_NEAR(p.GetArea(0), 30, 1e-9);
    EXPECT_NEAR(p.GetVolume(0), 30, 1e-9);
    EXPECT_NEAR(p.GetUncoveredArea(), 10, 1e-9);
    // The simple method loses the whole triangle, and says so.
    TCMVolumeMeshTin s;
    s.CalcSimple(grd, des);
    EXPECT_EQ(s.GetArea(0), 0);
    EXPECT_NEAR(s.GetUncoveredArea(), 40, 1e-9);
    TDwaDelaunay mesh;
    for (TPointX q : {TPointX{0, 0, 0}, TPointX{10, 0, 0}, TPointX{10, 10, 0}, TPointX{0, 10, 0}})
        mesh.AddPoint(q.dX, q.dY, q.dZ);
    ASSERT_GT(mesh.Mesh(nullptr), 0);
    TCMVolumeMeshTin m;
    m.CalcSimple(mesh, des);
    EXPECT_EQ(m.GetVolume(0), 0);
    EXPECT_NEAR(m.GetUncoveredArea(), 40, 1e-9);
}

TEST(MeshVolume, RefusesCoordinatesThatAreNotNumbers) {
    TPolylineList grd(true), des(true);
    AddTri(grd, {0, 0, 0}, {10, 0, 0}, {0, 10, 0});
    AddTri(des, {1, 1, 1}, {2, 1, std::nan("")}, {1, 2, 1});
    TCMVolumeMeshTin v;
    EXPECT_THROW(v.CalcPrismoidal(grd, des), EConvertError);
    EXPECT_THROW(v.CalcBaseTIN(des, 0), EConvertError);
    EXPECT_EQ(v.GetVolume(0) + v.GetVolume(1), 0);
}

TEST(MeshVolume, RandomTrianglesOverARandomlyTriangulatedPlane) {
    // Ground plane g = 3 + 0.1 x - 0.05 y through random points: the simple
    // method (corner heights) is exact on it, so the prismoidal method,
    // which cuts every designed triangle along the ground triangles, must
    // give the same fill and cut; and fill - cut is the integral of the
    // difference, area times (mean design height - g at the centroid).
    auto g = [](double x, double y) { return 3 + 0.1 * x - 0.05 * y; };
    uint64_t seed = 12345;
    auto rnd = [&seed]() {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    const double o = 1e5;
    TDwaDelaunay ground;
    for (TPointX c : {TPointX{0, 0}, TPointX{100, 0}, TPointX{100, 100}, TPointX{0, 100}})
        ground.AddPoint(o + c.dX, o + c.dY, g(c.dX, c.dY));
    for (int i = 0; i < 400; ++i) {
        const double x = 100 * rnd(), y = 100 * rnd();
        ground.AddPoint(o + x, o + y, g(x, y));
    }
    ASSERT_GT(ground.Mesh(nullptr), 0);
    TPolylineList design(true);
    double net = 0, area = 0;
    for (int i = 0; i < 60; ++i) {
        TPointX p[3];
        for (TPointX& q : p) {
            const double x = 10 + 80 * rnd(), y = 10 + 80 * rnd();
            q = TPointX(x, y, g(x, y) + 15 * rnd() - 5);
        }
        const double a =
            std::fabs((p[1].dX - p[0].dX) * (p[2].dY - p[0].dY) - (p[1].dY - p[0].dY) * (p[2].dX - p[0].dX)) /
            2;
        const double cx = (p[0].dX + p[1].dX + p[2].dX) / 3, cy = (p[0].dY + p[1].dY + p[2].dY) / 3;
        net += a * ((p[0].dZ + p[1].dZ + p[2].dZ) / 3 - g(cx, cy));
        area += a;
        AddTri(design, {o + p[0].dX, o + p[0].dY, p[0].dZ}, {o + p[1].dX, o + p[1].dY, p[1].dZ},
               {o + p[2].dX, o + p[2].dY, p[2].dZ});
    }
    TCMVolumeMeshTin pr, si;
    pr.CalcPrismoidal(ground, design);
    si.CalcSimple(ground, design);
    const double tol = 1e-9 * area * 10;
    EXPECT_NEAR(pr.GetVolume(0), si.GetVolume(0), tol);
    EXPECT_NEAR(pr.GetVolume(1), si.GetVolume(1), tol);
    EXPECT_NEAR(pr.GetArea(0), si.GetArea(0), tol);
    EXPECT_NEAR(pr.GetArea(1), si.GetArea(1), tol);
    EXPECT_NEAR(pr.GetVolume(0) - pr.GetVolume(1), net, tol);
    EXPECT_NEAR(pr.GetArea(0) + pr.GetArea(1), area, tol);
    EXPECT_GT(pr.GetVolume(0), 0);
    EXPECT_GT(pr.GetVolume(1), 0);
    EXPECT_NEAR(pr.GetUncoveredArea(), 0, tol);
}
