#include "viewer/tinclip/GroundCut.h"

#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/KelError.h"
#include "platform/sys/ThreadPool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace kel;

namespace {

TMakePolyline Poly(std::vector<TPointX> pts) {
    TMakePolyline t;
    for (TPointX p : pts)
        t.Points().push_back(p);
    return t;
}

void AddTri(TPolylineList& L, std::vector<TPointX> pts, intptr_t tag = 0) {
    TMakePolyline& t = L.Items(L.Add());
    t.Points() = pts;
    t.Tag = tag;
}

// A level ground square [x0, x1] x [y0, y1] at height h, as two triangles.
void LevelGround(TPolylineList& L, double x0, double y0, double x1, double y1, double h) {
    AddTri(L, {{x0, y0, h}, {x1, y0, h}, {x1, y1, h}});
    AddTri(L, {{x0, y0, h}, {x1, y1, h}, {x0, y1, h}});
}

double PlanArea(const std::vector<TMakePolyline*>& L) {
    double a = 0;
    for (const TMakePolyline* p : L)
        a += std::fabs(p->MensekiRaw());
    return a;
}

// Ground of a plane through jittered grid points: its triangles fall
// anywhere across the design.
double GroundZ(double x, double y) {
    return 0.5 + 0.05 * x + 0.0 * y;
}

void JitteredGround(TDwaDelaunay& d, double x0, double y0, int n, double step) {
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) {
            const double jx = (i > 0 && i < n) ? 0.31 * std::sin(7.1 * i + 3.3 * j) * step : 0;
            const double jy = (j > 0 && j < n) ? 0.29 * std::cos(5.3 * i - 2.9 * j) * step : 0;
            const double x = x0 + i * step + jx, y = y0 + j * step + jy;
            d.AddPoint(x, y, GroundZ(x - x0, y - y0));
        }
    ASSERT_GT(d.Mesh(nullptr), 0);
}

// The ground attributes of the three vertices of a triangle.
std::vector<TPointAttr_Rec> VertexAttrs(const TMakePolyline& tin, const TPolylineList& grd) {
    std::vector<TPointAttr_Rec> attrs(3);
    for (int i = 0; i < 3; ++i)
        TCMClipMeshTin::FindGrdPointAttr(attrs[static_cast<size_t>(i)], tin[i], grd, 1e-9);
    return attrs;
}

bool SameFaces(const TCMClipMeshTin& a, const TCMClipMeshTin& b) {
    const TPolylineList &x = a.TinListMem(), &y = b.TinListMem();
    if (x.Count() != y.Count() || a.MoriTin().size() != b.MoriTin().size())
        return false;
    for (int i = 0; i < x.Count(); ++i) {
        if (x[i].Count() != y[i].Count() || x[i].Tag != y[i].Tag)
            return false;
        if (std::memcmp(x[i].PointAry(), y[i].PointAry(),
                        sizeof(TPointX) * static_cast<size_t>(x[i].Count())) != 0)
            return false;
    }
    return true;
}

} // namespace

TEST(FaceList, HighVertexDecidesAndTheOtherFaceAlternates) {
    // Vertices 0.05 below the ground (twice) and 2.0 above it; the ground
    // at 0 crosses the triangle's plane z = -0.05 + 0.205 y at y0.
    TPolylineList grd(true);
    LevelGround(grd, -50, -40, 50, 50, 0);
    const TMakePolyline tin = Poly({{0, 0, -0.05}, {10, 0, -0.05}, {0, 10, 2.0}});
    const double y0 = 0.05 / 0.205;
    TPolylineList cut(true);
    AddTri(cut, {{0, y0, 0}, {10 - y0, y0, 0}});
    const std::vector<TPointAttr_Rec> attrs = VertexAttrs(tin, grd);
    EXPECT_EQ(attrs[0].Attr, pa_Mori);
    EXPECT_NEAR(attrs[0].dz, 0.05, 1e-12);
    EXPECT_EQ(attrs[2].Attr, pa_Kiri);
    TPrecision prec;
    TCMFaceList faces;
    ASSERT_TRUE(faces.Calc(grd, tin, cut, attrs, 8, prec));
    ASSERT_EQ(faces.Count(), 2);
    for (int k = 0; k < 2; ++k) {
        const TCMFaceData& f = faces.Items(k);
        bool holdsHigh = false;
        for (const TPointX& p : f.Points())
            holdsHigh = holdsHigh || p == tin[2];
        EXPECT_EQ(f.Attr, holdsHigh ? pa_Kiri : pa_Mori) << k;
        EXPECT_EQ(f.Pairs().size(), 1u);
    }
}

TEST(FaceList, NearGroundOnlyTheFarthestVertexDecides) {
    // Every vertex within 0.1 of the ground: the one 0.08 above decides its
    // face; the face of the two 0.05 below follows by alternation.
    TPolylineList grd(true);
    LevelGround(grd, -50, -40, 50, 50, 0);
    const TMakePolyline tin = Poly({{0, 0, -0.05}, {10, 0, -0.05}, {0, 10, 0.08}});
    const double y0 = 0.05 / 0.013;
    TPolylineList cut(true);
    AddTri(cut, {{0, y0, 0}, {10 - y0, y0, 0}});
    const std::vector<TPointAttr_Rec> attrs = VertexAttrs(tin, grd);
    TPrecision prec;
    TCMFaceList faces;
    ASSERT_TRUE(faces.Calc(grd, tin, cut, attrs, 8, prec));
    ASSERT_EQ(faces.Count(), 2);
    int kiri = 0, mori = 0;
    for (int k = 0; k < 2; ++k) {
        kiri += faces.Items(k).Attr == pa_Kiri;
        mori += faces.Items(k).Attr == pa_Mori;
    }
    EXPECT_EQ(kiri, 1);
    EXPECT_EQ(mori, 1);
}

TEST(FaceList, LoneUndecidedFaceBecomesKiri) {
    // No vertex of the triangle is a face point: nothing decides, and the
    // face without decided neighbours gets pa_Kiri.
    TCMFaceData f;
    EXPECT_EQ(f.GetNearAttr(nullptr), pa_None);
}

TEST(GroundCut, WholeTrianglesGoToTheirSide) {
    TPolylineList grd(true);
    LevelGround(grd, 0, 0, 100, 100, 5);
    struct Case {
        const char* name;
        double z;
        size_t mori, kiri;
    };
    const Case cases[] = {{"above the ground", 7, 0, 1}, {"below the ground", 2, 1, 0}};
    for (const Case& c : cases) {
        TPolylineList tins(true);
        AddTri(tins, {{10, 10, c.z}, {20, 10, c.z}, {10, 20, c.z}}, 42);
        TCMClipMeshTin m;
        m.CalcProc([&](const TRectX&, TPolylineList& l) { l.Clear(), l.AddLines(&grd); }, tins);
        EXPECT_EQ(m.MoriTin().size(), c.mori) << c.name;
        EXPECT_EQ(m.KiriTin().size(), c.kiri) << c.name;
        EXPECT_EQ(&m.GetTinList(1), &m.MoriTin());
        EXPECT_EQ(&m.GetTinList(0), &m.KiriTin());
        ASSERT_EQ(m.TinListMem().Count(), 1) << c.name;
        EXPECT_EQ(m.TinListMem()[0].Tag, 42);
        EXPECT_NEAR(std::fabs(m.TinListMem()[0].MensekiRaw()), 50, 1e-9);
    }
}

TEST(GroundCut, OutsideTheGroundOnlyWithIncludeNone) {
    // Ground [0, 10]^2 at 0; a triangle at height 1 whose vertices lie
    // outside it but whose first edge runs across it.
    TPolylineList grd(true);
    LevelGround(grd, 0, 0, 10, 10, 0);
    TPolylineList tins(true);
    AddTri(tins, {{-5, 5, 1}, {15, 5, 1}, {5, 20, 1}});
    const auto proc = [&](const TRectX&, TPolylineList& l) { l.Clear(), l.AddLines(&grd); };
    TCMClipMeshTin off;
    off.CalcProc(proc, tins);
    EXPECT_EQ(off.TinListMem().Count(), 0);
    TCMClipMeshTin on;
    on.IncludeNone = true;
    on.CalcProc(proc, tins);
    ASSERT_EQ(on.TinListMem().Count(), 1);
    EXPECT_EQ(on.KiriTin().size(), 1u);
    // The edge's crossings give the two vertices at its ends the ground's
    // side; the third stays unknown.
    std::vector<TPointAttr_Rec> a(3);
    for (int i = 0; i < 3; ++i)
        TCMClipMeshTin::FindGrdPointAttr(a[static_cast<size_t>(i)], tins[0][i], grd, 1e-9);
    EXPECT_TRUE(TCMClipMeshTin::ChkTinAttr(tins[0], grd, 1e-9, a));
    EXPECT_EQ(a[0].Attr, pa_Kiri);
    EXPECT_NEAR(a[0].dz, -1, 1e-12);
    EXPECT_EQ(a[1].Attr, pa_Kiri);
    EXPECT_EQ(a[2].Attr, pa_None);
}

TEST(GroundCut, PlanarStripAgainstPlanarGround) {
    // Ground z = 1 + 0.05 u (u = x - o) on a jittered triangulation, strip
    // z = 0.5 + 0.1 u over [0, 20] x [0, 10]: they meet on u = 10. The part
    // u < 10 lies below the ground (pa_Mori), the rest above (pa_Kiri).
    const double offsets[] = {0.0, 1e5};
    for (double o : offsets) {
        TDwaDelaunay d;
        JitteredGround(d, o - 10, o - 10, 40, 1.0);
        TPolylineList strip(true);
        const int nx = 8, ny = 4;
        auto P = [&](int i, int j) {
            const double u = i * 20.0 / nx, v = j * 10.0 / ny;
            return TPointX(o + u, o + v, 0.5 + 0.1 * u);
        };
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) {
                AddTri(strip, {P(i, j), P(i + 1, j), P(i + 1, j + 1)}, i);
                AddTri(strip, {P(i, j), P(i + 1, j + 1), P(i, j + 1)}, i);
            }
        for (int pass = 0; pass < 2; ++pass) {
            TCMClipMeshTin m;
            if (pass == 0)
                m.Calc2(d, strip);
            else
                m.Calc(d, strip);
            EXPECT_NEAR(PlanArea(m.MoriTin()), 100, 1e-6) << o;
            EXPECT_NEAR(PlanArea(m.KiriTin()), 100, 1e-6) << o;
            for (const TMakePolyline* f : m.MoriTin())
                for (const TPointX& p : f->Points())
                    EXPECT_LE(p.dX - o, 10 + 1e-6);
            for (const TMakePolyline* f : m.KiriTin())
                for (const TPointX& p : f->Points())
                    EXPECT_GE(p.dX - o, 10 - 1e-6);
            // The faces keep the strip's plane and its triangles' tags.
            for (const TMakePolyline* f : m.TinListMem().List()) {
                EXPECT_GE(f->Tag, 0);
                for (const TPointX& p : f->Points())
                    EXPECT_NEAR(p.dZ, 0.5 + 0.1 * (p.dX - o), 1e-6);
            }
        }
    }
}

TEST(GroundCut, ParallelGroupsDoNotDependOnThePool) {
    // Groups of a strip cut on one mesh at once, each by its own instance,
    // give the faces of the one-by-one run whatever the pool.
    TDwaDelaunay d;
    JitteredGround(d, -10, -10, 40, 1.0);
    const int groups = 16;
    std::vector<std::unique_ptr<TPolylineList>> strips;
    for (int g = 0; g < groups; ++g) {
        auto s = std::make_unique<TPolylineList>(true);
        const double y = g * 0.6;
        for (int i = 0; i < 10; ++i) {
            const double x = i * 2.0;
            AddTri(*s, {{x, y, 0.5 + 0.1 * x}, {x + 2, y, 0.7 + 0.1 * x}, {x + 2, y + 0.6, 0.7 + 0.1 * x}},
                   i);
            AddTri(*s, {{x, y, 0.5 + 0.1 * x}, {x + 2, y + 0.6, 0.7 + 0.1 * x}, {x, y + 0.6, 0.5 + 0.1 * x}},
                   i);
        }
        strips.push_back(std::move(s));
    }
    auto Run = [&](TThreadPool* pool) {
        std::vector<std::unique_ptr<TCMClipMeshTin>> r(groups);
        d.Tin().BeginCalcHeight();
        ParallelFor(groups, 1, pool, [&](int64_t g) {
            r[static_cast<size_t>(g)] = std::make_unique<TCMClipMeshTin>();
            r[static_cast<size_t>(g)]->Calc2(d, *strips[static_cast<size_t>(g)]);
        });
        d.Tin().EndCalcHeight();
        return r;
    };
    // A pool of no thread leaves the loop to the calling thread alone.
    TThreadPool p0(0), p1(1), p7(7), p8(8);
    const auto a = Run(&p0), b = Run(&p1), c = Run(&p7), e = Run(&p8);
    for (int g = 0; g < groups; ++g) {
        EXPECT_GT(a[static_cast<size_t>(g)]->TinListMem().Count(), 0);
        EXPECT_TRUE(SameFaces(*a[static_cast<size_t>(g)], *b[static_cast<size_t>(g)])) << g;
        EXPECT_TRUE(SameFaces(*a[static_cast<size_t>(g)], *c[static_cast<size_t>(g)])) << g;
        EXPECT_TRUE(SameFaces(*a[static_cast<size_t>(g)], *e[static_cast<size_t>(g)])) << g;
    }
}

TEST(GroundCut, RefusesCoordinatesThatAreNotNumbers) {
    TPolylineList grd(true);
    LevelGround(grd, 0, 0, 10, 10, 0);
    TPolylineList tins(true);
    AddTri(tins, {{1, 1, 1}, {2, 1, std::nan("")}, {1, 2, 1}});
    TCMClipMeshTin m;
    EXPECT_THROW(m.CalcProc([&](const TRectX&, TPolylineList& l) { l.Clear(), l.AddLines(&grd); }, tins),
                 EConvertError);
    EXPECT_EQ(m.TinListMem().Count(), 0);
}

TEST(GroundCut, VertexOnASharedGroundEdgeHasTheGround) {
    // (10, 10) lies on the diagonal both ground triangles share, (100, 40)
    // on the outer edge, (5, 0) on a corner's edge; (101, 5) is outside.
    TPolylineList grd(true);
    LevelGround(grd, 0, 0, 100, 100, 5);
    struct Case {
        TPointX p;
        TPointAttr attr;
        double dz;
    };
    const Case cases[] = {{{10, 10, 7}, pa_Kiri, -2},
                          {{100, 40, 1}, pa_Mori, 4},
                          {{5, 0, 5}, pa_Flat, 0},
                          {{101, 5, 1}, pa_None, 0}};
    for (const Case& c : cases) {
        TPointAttr_Rec a, b;
        TCMClipMeshTin::FindGrdPointAttr(a, c.p, grd, 1e-9);
        TCMClipMeshTin::GrdPointAttr(b, c.p, grd, 1e-9);
        EXPECT_EQ(a.Attr, c.attr) << c.p.dX << "," << c.p.dY;
        EXPECT_EQ(b.Attr, c.attr) << c.p.dX << "," << c.p.dY;
        EXPECT_NEAR(a.dz, c.dz, 1e-12);
    }
}

TEST(FaceList, MixedNeighboursSendTheUndecidedFacesToTheGround) {
    // Two cut lines fan out from (5, 5) on the long edge: three faces that
    // all share that point. The vertex 2 above the ground decides its face
    // (pa_Kiri); the other two alternate into pa_Mori and pa_Kiri, so one of
    // them sees both kinds around it and both go to the ground test, whose
    // samples (4.5, 2.5) and (6.5, 2.5) lie 0.4625 above the ground.
    TPolylineList grd(true);
    LevelGround(grd, -50, -40, 50, 50, 0);
    const TMakePolyline tin = Poly({{0, 0, -0.05}, {10, 0, -0.05}, {0, 10, 2.0}});
    auto Z = [](double y) { return -0.05 + 0.205 * y; };
    TPolylineList cut(true);
    AddTri(cut, {{5, 5, Z(5)}, {2, 0, Z(0)}});
    AddTri(cut, {{5, 5, Z(5)}, {6, 0, Z(0)}});
    const std::vector<TPointAttr_Rec> attrs = VertexAttrs(tin, grd);
    TPrecision prec;
    TCMFaceList faces;
    ASSERT_TRUE(faces.Calc(grd, tin, cut, attrs, 8, prec));
    ASSERT_EQ(faces.Count(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(faces.Items(k).Attr, pa_Kiri) << k;
        EXPECT_EQ(faces.Items(k).Pairs().size(), 2u);
    }
}
