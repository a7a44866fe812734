#include "viewer/tinclip/OrvODNClipInter3D.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace kel {
namespace {

// A strip over the points in(k), out(k), k = 0 .. n: quad k split into
// (in k, out k, in k+1) and (out k, out k+1, in k+1), tagged k.
struct TStrip {
    TMakePolyline In, Out;
    TPolylineList Tin{true};
    TStrip(int n, const std::function<TPointX(int)>& in, const std::function<TPointX(int)>& out) {
        for (int k = 0; k <= n; ++k) {
            In.Points().push_back(in(k));
            Out.Points().push_back(out(k));
        }
        for (int k = 0; k < n; ++k) {
            const auto tri = [&](const TPointX& a, const TPointX& b, const TPointX& c) {
                TMakePolyline& t = Tin.Items(Tin.Add());
                t.Points() = {a, b, c};
                t.Tag = k;
            };
            const auto& I = In.Points();
            const auto& O = Out.Points();
            tri(I[static_cast<std::size_t>(k)], O[static_cast<std::size_t>(k)],
                I[static_cast<std::size_t>(k + 1)]);
            tri(O[static_cast<std::size_t>(k)], O[static_cast<std::size_t>(k + 1)],
                I[static_cast<std::size_t>(k + 1)]);
        }
    }
};

// F: a slope z = -y from the inside line y = 0 (x 0 .. 10) out to y = 10.
// G: a vertical strip on y = 4 from z = -20 (inside) up to 20, x -1 .. 11.
// They meet along y = 4, z = -4: in F 4 below its inside edge, in G 16
// above its inside edge.
TEST(ClipInter3D, TwoCrossingStrips) {
    TStrip F(
        10,
        [](int k) {
            return TPointX{double(k), 0, 0};
        },
        [](int k) {
            return TPointX{double(k), 10, -10};
        });
    TStrip G(
        12,
        [](int k) {
            return TPointX{k - 1.0, 4, -20};
        },
        [](int k) {
            return TPointX{k - 1.0, 4, 20};
        });
    TAOClipInter3D c;
    c.AddTin(F.In, F.Out, F.Tin);
    c.AddTin(G.In, G.Out, G.Tin);
    c.Calc();
    const TAOxPntList& pf = c.Items(0).xPntList();
    const TAOxPntList& pg = c.Items(1).xPntList();
    ASSERT_GT(pf.Count(), 10);
    double lastX = -1;
    for (int i = 0; i < pf.Count(); ++i) {
        const TAOxPntData& p = pf.Items(i);
        EXPECT_NEAR(p.FxPnt.dY, 4, 1e-9);
        EXPECT_NEAR(p.FxPnt.dZ, -4, 1e-9);
        EXPECT_NEAR(p.Fdh, 4, 1e-9);
        // vl: the distance from the quad's start section line x = n.
        EXPECT_NEAR(p.Fvl, p.FxPnt.dX - p.FvIdx, 1e-9);
        EXPECT_GT(p.FxPnt.dX, lastX);
        lastX = p.FxPnt.dX;
        if (p.FvPos == 0) {
            EXPECT_NEAR(p.Fvl, 0, 1e-12);
            EXPECT_NEAR(p.FvPnt.dX, p.FvIdx, 1e-12);
        }
    }
    EXPECT_NEAR(pf.Items(0).FxPnt.dX, 0, 1e-9);
    EXPECT_NEAR(pf.Items(pf.Count() - 1).FxPnt.dX, 10, 1e-9);
    ASSERT_GT(pg.Count(), 10);
    for (int i = 0; i < pg.Count(); ++i)
        EXPECT_NEAR(pg.Items(i).Fdh, 16, 1e-9);
    // The lists meet: G's points before a meeting are switched off, F's
    // meeting point hands over (smaller dh: it is the order point).
    EXPECT_TRUE(pf.Items(0).FIsTogetEnd);
    EXPECT_TRUE(pf.Items(0).FIsOrderPnt);
    EXPECT_TRUE(pf.Items(0).FIsDisableToEnd);
    EXPECT_TRUE(pg.Items(0).FIsTogetBegin);
    EXPECT_FALSE(pg.Items(0).FIsOrderPnt);
    EXPECT_TRUE(pg.Items(pg.Count() - 2).FIsDisablePnt);
}

TEST(ClipInter3D, PlacingPointsInAQuad) {
    TMakePolyline in, out;
    in.Points() = {{0, 0, 0}, {2, 0, 0}};
    out.Points() = {{0, 4, -4}, {2, 4, -4}};
    struct Case {
        TPointX x;
        int pos;
        double vl, dh;
    } cases[] = {
        {{0, 2, -2}, 0, 0, 2},     // on the start section line
        {{2, 1, -1}, 1, 0, 1},     // on the end section line: vl from A-C is 2
        {{0.5, 3, -3}, -1, 0.5, 3} // inside: the section line through x = 0.5
    };
    for (const Case& c : cases) {
        TAOxPntData p;
        p.FxPnt = c.x;
        ASSERT_TRUE(TAOClipInter3D::CalcOnQuad(p, 0, in, out));
        EXPECT_EQ(p.FvPos, c.pos);
        EXPECT_NEAR(p.Fvl, c.pos == 1 ? 2 : c.vl, 1e-9);
        EXPECT_NEAR(p.Fdh, c.dh, 1e-9);
        EXPECT_NEAR(p.FvPnt.dX, c.pos == 1 ? 2 : c.x.dX, 1e-8);
        EXPECT_EQ(p.FvIdx, 0);
    }
    TAOxPntData p;
    EXPECT_FALSE(TAOClipInter3D::CalcOnQuad(p, 1, in, out));
    // Repeated points go in once.
    TAOxPntList l;
    TAOxPntData a;
    a.FxPnt = {1, 1, 1};
    EXPECT_EQ(l.AddPnt(a), 0);
    a.FxPnt = {1, 1, 1 + 1e-8};
    EXPECT_EQ(l.AddPnt(a), 0);
    a.FxPnt = {1, 1, 1 + 1e-6};
    EXPECT_EQ(l.AddPnt(a), 1);
}

// The triangle pairs skipped by their boxes never cross: on random strips
// crossing each other the box search gives, face by face, the plain
// search's segments.
TEST(ClipInter3D, BoxSkippingMatchesPlainSearch) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(-0.4, 0.4);
    for (int t = 0; t < 6; ++t) {
        std::vector<double> j(400);
        for (double& v : j)
            v = u(rng);
        const auto wave = [&](int k, double s) { return j[static_cast<std::size_t>(k % 400)] * s; };
        TStrip F(
            120,
            [&](int k) {
                return TPointX{0.5 * k, wave(k, 1), wave(k + 1, 2)};
            },
            [&](int k) {
                return TPointX{0.5 * k + wave(k + 2, 1), 8 + wave(k + 3, 1), -6 + wave(k + 4, 3)};
            });
        TStrip G(
            100,
            [&](int k) {
                return TPointX{10 + wave(k + 5, 1), -2 + 0.6 * k, -8 + wave(k + 6, 1)};
            },
            [&](int k) {
                return TPointX{40 + wave(k + 7, 2), -2 + 0.6 * k + wave(k + 8, 1), 4 + wave(k, 1)};
            });
        TAOClipInter3D a, b;
        b.SetPlainSearch(true);
        for (TAOClipInter3D* c : {&a, &b}) {
            c->AddTin(F.In, F.Out, F.Tin);
            c->AddTin(G.In, G.Out, G.Tin);
            c->Calc();
        }
        for (int f = 0; f < 2; ++f) {
            const auto& la = a.Items(f).xLineList();
            const auto& lb = b.Items(f).xLineList();
            ASSERT_EQ(la.size(), lb.size());
            EXPECT_GT(la.size(), 20u);
            for (std::size_t k = 0; k < la.size(); ++k) {
                EXPECT_EQ(la[k]->TinID, lb[k]->TinID);
                EXPECT_EQ(la[k]->xPnt(0).FxPnt.dX, lb[k]->xPnt(0).FxPnt.dX);
                EXPECT_EQ(la[k]->xPnt(1).FxPnt.dZ, lb[k]->xPnt(1).FxPnt.dZ);
            }
            ASSERT_EQ(a.Items(f).xPntList().Count(), b.Items(f).xPntList().Count());
        }
    }
}

} // namespace
} // namespace kel
