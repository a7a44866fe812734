// Side views, rendered off-screen, of a road built with a guardrail on its
// left and a noise barrier on its right: the posts' colour shows at the
// post stations and not between them, and the wall ends at its height.
#include "BuildRouteFixture.h"

#include "viewer/scene/RouteBuild.h"
#include "viewer/scene3d/RDMST.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kel {
namespace {

constexpr std::int32_t kPostColor = 0x2040E0, kWallColor = 0x30C060;

// The guardrail (left edge, 10 .. 90) and the barrier (right edge,
// 20 .. 80, a plain 2 m wall) of area 0.
void Roadside(test::BuildScene& s) {
    TRDMST& mst = *s.ape.RDMST();
    mst.GuardList().Clear();
    mst.GuardList().Add("g", false);
    TMstGuard& g = *mst.GuardList().GetItem(0);
    g = TMstGuard{};
    g.GType = gtRail, g.GColor = kPostColor, g.GPitch = 4, g.GHeight = 1.0, g.DPitch = 0;
    mst.BarrierList().Clear();
    mst.BarrierList().Add("w", false);
    TRDBarrier& w = *mst.BarrierList().GetItem(0);
    w = TRDBarrier{};
    w.Color = kWallColor, w.LHeight = 2.0, w.HPitch = 0, w.VPitch = 10;
    TRDRoute& r = *s.route;
    TGuardInfo& gi = r.GuardData().GetItems(r.GuardData().Add()).GetItems(r.GuardData().GetItems(0).Add());
    TGuardInfoRec& gr = *gi.GetItem(gi.Add());
    gr.GStyle = 0, gr.FkIndex = 0, gr.Dist = -0.5, gr.SSta = 10, gr.ESta = 90;
    TBarrierInfo& bi =
        r.BarrierData().GetItems(r.BarrierData().Add()).GetItems(r.BarrierData().GetItems(0).Add());
    TBarrierInfoRec& br = *bi.GetItem(bi.Add());
    br.BStyle = 0, br.FkIndex = 2, br.Dist = 0.5, br.SSta = 20, br.ESta = 80;
}

// A side view (along the road and up) 8 m by 4 m on 256 pixels.
struct TSideShot {
    static constexpr int kPx = 256;
    static constexpr double kAlong = 8.0, kUp = 4.0;
    bool alongX = true;
    double a0 = 0, z0 = 0;
    double Along(const TPointX& p) const { return alongX ? p.dX : p.dY; }
    gdi::TBitmap Draw(TOffscreenGLPanel& panel, std::int32_t List) const {
        panel.OnPaint = [&](TGLPanelBase&, bool) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(a0, a0 + kAlong, z0, z0 + kUp, -1e7, 1e7);
            glMatrixMode(GL_MODELVIEW);
            // Screen x along the road, y up, depth across.
            const GLdouble m[16] = {alongX ? 1. : 0.,
                                    0,
                                    alongX ? 0. : 1.,
                                    0,
                                    alongX ? 0. : 1.,
                                    0,
                                    alongX ? 1. : 0.,
                                    0,
                                    0,
                                    1,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    1};
            glLoadMatrixd(m);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glDisable(GL_LIGHTING);
            glDisable(GL_CULL_FACE);
            glDisable(GL_DEPTH_TEST);
            glCallList(static_cast<GLuint>(List));
        };
        panel.PaintOpenGL();
        gdi::TBitmap b;
        panel.Capture(b);
        return b;
    }
    std::uint32_t At(const gdi::TBitmap& b, double A, double Z) const {
        const int x = static_cast<int>(std::lround((A - a0) / kAlong * kPx));
        const int y = static_cast<int>(std::lround((Z - z0) / kUp * kPx));
        return b.Pixel(x, kPx - 1 - y) & 0xFFFFFFu;
    }
};

bool AlongX(const TKel3DModel& m) {
    double x1 = 1e300, x2 = -1e300, y1 = 1e300, y2 = -1e300;
    for (int i = 0; i < m.VertexCount(); ++i) {
        const TPointX& p = *m.GetVertex(i);
        x1 = std::min(x1, p.dX), x2 = std::max(x2, p.dX), y1 = std::min(y1, p.dY), y2 = std::max(y2, p.dY);
    }
    return x2 - x1 > y2 - y1;
}

TEST(RoadsideView, PostsShowAtPostStationsAndTheWallEndsAtItsHeight) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TOffscreenGLPanel panel(TSideShot::kPx, TSideShot::kPx);
    test::BuildScene s;
    Roadside(s);
    s.route->SetGLPanel(&panel);
    TRDRouteList& list = *s.ape.RouteList();
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
    TRDRoute& r = *s.route;
    ASSERT_FALSE(r.GuardModel.empty());
    ASSERT_FALSE(r.BarrierModel.empty());
    ASSERT_NE(r.GLList(glGUARD), 0);
    ASSERT_NE(r.GLList(glBARRIER), 0);

    // Posts: the faces of the post colour that stand the post height; the
    // one along the road is centred on the post station.
    const TKel3DModel& guard = *r.GuardModel[0];
    TSideShot shot;
    shot.alongX = AlongX(guard);
    struct Post {
        double a, foot;
    };
    std::vector<Post> posts;
    const int pole = const_cast<TKel3DModel&>(guard).AddTColor(kPostColor);
    for (const auto* faces : {&guard.FaceList(pole), &guard.FaceListCull(pole)})
        for (const auto& f : *faces) {
            double a = 0, lo = 1e300, hi = -1e300;
            for (std::int32_t v : f->VertexIdx) {
                const TPointX& p = *guard.GetVertex(v);
                a += shot.Along(p) / static_cast<double>(f->VertexIdx.size());
                lo = std::min(lo, p.dZ), hi = std::max(hi, p.dZ);
            }
            if (std::fabs(hi - lo - 1.0) < 1e-9)
                posts.push_back({a, lo});
        }
    std::sort(posts.begin(), posts.end(), [](const Post& p, const Post& q) { return p.a < q.a; });
    ASSERT_GE(posts.size(), 20u);
    const Post& p1 = posts[posts.size() / 2];
    auto next = std::find_if(posts.begin(), posts.end(), [&](const Post& q) { return q.a > p1.a + 1; });
    ASSERT_NE(next, posts.end());
    const Post& p2 = *next;
    ASSERT_NEAR(std::fabs(p2.a - p1.a), 4.0, 0.01); // the post pitch
    shot.a0 = (p1.a + p2.a) / 2 - TSideShot::kAlong / 2;
    shot.z0 = p1.foot - 1;
    const gdi::TBitmap g = shot.Draw(panel, r.GLList(glGUARD));
    const std::uint32_t post = shot.At(g, p1.a, p1.foot + 0.3);
    EXPECT_NE(post, 0u);
    EXPECT_EQ(shot.At(g, p2.a, p2.foot + 0.3), post);
    // Between the posts, below the beam: nothing; the beam (the same
    // colour) above.
    EXPECT_EQ(shot.At(g, (p1.a + p2.a) / 2, p1.foot + 0.3), 0u);
    EXPECT_EQ(shot.At(g, (p1.a + p2.a) / 2, p1.foot + 0.9), post);
    EXPECT_EQ(shot.At(g, p1.a, p1.foot + 1.3), 0u); // above the post top

    // The wall: the foot of its section nearest station 50 (the lowest
    // point there), 2 m up to its top, nothing above or below.
    const TKel3DModel& wall = *r.BarrierModel[0];
    shot.alongX = AlongX(wall);
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < wall.VertexCount(); ++i) {
        lo = std::min(lo, shot.Along(*wall.GetVertex(i)));
        hi = std::max(hi, shot.Along(*wall.GetVertex(i)));
    }
    const double mid = (lo + hi) / 2;
    double a = 0, best = 1e300, foot = 1e300;
    for (int i = 0; i < wall.VertexCount(); ++i)
        if (std::fabs(shot.Along(*wall.GetVertex(i)) - mid) < best)
            best = std::fabs(shot.Along(*wall.GetVertex(i)) - mid), a = shot.Along(*wall.GetVertex(i));
    for (int i = 0; i < wall.VertexCount(); ++i)
        if (std::fabs(shot.Along(*wall.GetVertex(i)) - a) < 1e-6)
            foot = std::min(foot, wall.GetVertex(i)->dZ);
    shot.a0 = a - TSideShot::kAlong / 2;
    shot.z0 = foot - 1;
    const gdi::TBitmap w = shot.Draw(panel, r.GLList(glBARRIER));
    const std::uint32_t face = shot.At(w, a, foot + 1.0);
    EXPECT_NE(face, 0u);
    EXPECT_EQ(shot.At(w, a, foot + 1.9), face);
    EXPECT_EQ(shot.At(w, a, foot + 2.1), 0u);
    EXPECT_EQ(shot.At(w, a, foot - 0.1), 0u);
    EXPECT_NE(face, post); // the wall's own colour
}

} // namespace
} // namespace kel
