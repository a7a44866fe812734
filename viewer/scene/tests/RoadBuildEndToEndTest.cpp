// A road built from its design data through the standard build table: the
// road surface, white lines and pitch marks land where the design puts
// them, and the models survive the scene file.
#include "BuildRouteFixture.h"

#include "viewer/scene/RouteBuild.h"
#include "viewer/scene3d/FukuInfo.h"

#include "core/base/Stream.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

#include "viewer/scene/tests/FlatShot.h"
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kel {
namespace {

struct TBox {
    double x1 = std::numeric_limits<double>::infinity(), y1 = x1, z1 = x1;
    double x2 = -x1, y2 = -x1, z2 = -x1;
    int n = 0;
    void Take(const TKel3DModel& m) {
        for (std::int32_t k = 0; k < m.VertexCount(); ++k) {
            const TPointX& p = *m.GetVertex(k);
            x1 = std::min(x1, p.dX), x2 = std::max(x2, p.dX);
            y1 = std::min(y1, p.dY), y2 = std::max(y2, p.dY);
            z1 = std::min(z1, p.dZ), z2 = std::max(z2, p.dZ);
            ++n;
        }
    }
};

void Build(test::BuildScene& s) {
    TRDRouteList& list = *s.ape.RouteList();
    list.BeginMakeModel(false);
    list.RecreateObj(true, TDrawType::dtFace);
    list.EndMakeModel();
}

// Solid white lines on the outer edges of both areas (the fixture's items
// are not lanes, so the composition draws no line of its own).
void EdgeLines(TRDRoute& r) {
    TFukuBlock& blk = *r.CurFukuData();
    for (int a = 0; a < blk.Count(); ++a) {
        TFukuInfo& info = blk.GetItems(a);
        for (int fk : {1, info.Lnn() + info.Rnn()}) {
            TFukuInfoRec& rec = *info.GetItem(info.IndexOfFkIdx(fk));
            rec.LStyle = -4;
            rec.LPos = 0;
        }
    }
}

// Building again only some routes leaves the models of the others alone.
TEST(RoadBuildEndToEnd, RecreatingOneRouteBuildsOnlyThatRoute) {
    test::BuildScene s;
    auto second = std::make_unique<TRDRoute>(s.ape.RouteList(), nullptr, "");
    test::TakeRoadData(*second, s.road.Syu(), s.road.Ofk(), s.road.Jsf(), s.ofkRoot, s.jsfRoot, true);
    second->MakeFukuList();
    second->FDivPitch = 20;
    second->FPlotSSta = 0;
    second->FPlotESta = 200;
    TRDRoute& r1 = *second;
    s.ape.RouteList()->Add(std::move(second));
    Build(s);
    ASSERT_FALSE(s.route->RomenModel.empty());
    ASSERT_FALSE(r1.RomenModel.empty());
    s.route->RomenModel.clear();
    r1.RomenModel.clear();
    TRDRouteList& list = *s.ape.RouteList();
    list.BeginMakeModel(false);
    list.RecreateRoutes({1}, TDrawType::dtFace);
    list.EndMakeModel();
    EXPECT_TRUE(s.route->RomenModel.empty());
    EXPECT_EQ(2u, r1.RomenModel.size());
}

TEST(RoadBuildEndToEnd, SurfaceAndLinesLieOnTheDesignedRoad) {
    test::BuildScene s;
    EdgeLines(*s.route);
    Build(s);
    TRDRoute& r = *s.route;
    ASSERT_EQ(r.RomenModel.size(), 2u);
    // Area 0 (stations 0..100) is 3.5 m each side, area 1 (100..200) 3.0 m.
    const double half[2] = {3.5, 3.0};
    for (int a = 0; a < 2; ++a) {
        ASSERT_TRUE(r.RomenModel[static_cast<std::size_t>(a)]) << a;
        TBox b;
        b.Take(*r.RomenModel[static_cast<std::size_t>(a)]);
        ASSERT_GT(b.n, 0) << a;
        // The models hold plane axes: along the road is one horizontal
        // axis, across it the other (which, the box tells).
        const double along = std::max(b.x2 - b.x1, b.y2 - b.y1);
        const double across = std::min(b.x2 - b.x1, b.y2 - b.y1);
        EXPECT_NEAR(along, 100, 1e-6) << a;
        EXPECT_NEAR(across, 2 * half[a], 1e-6) << a;
        // Heights: the profile (10 m at 0, rising 1 %); the left lane rises
        // 2 % towards its edge, the right one falls.
        EXPECT_NEAR(b.z2, 10 + 1.0 * (a + 1) + 0.02 * half[a], 1e-6) << a;
        EXPECT_NEAR(b.z1, 10 + 1.0 * a - 0.02 * half[a], 1e-6) << a;
    }
    // White lines along the edges of both areas, painted inside the road.
    ASSERT_EQ(r.WLineModel.size(), 2u);
    for (int a = 0; a < 2; ++a) {
        ASSERT_TRUE(r.WLineModel[static_cast<std::size_t>(a)]) << a;
        TBox b;
        b.Take(*r.WLineModel[static_cast<std::size_t>(a)]);
        ASSERT_GT(b.n, 0) << a;
        const double across = std::min(b.x2 - b.x1, b.y2 - b.y1);
        EXPECT_LE(across, 2 * half[a] + 1e-6) << a;
        EXPECT_GT(across, 2 * half[a] - 0.5) << a;
    }
    // Pitch marks across the road.
    ASSERT_TRUE(r.OfkPitchModel);
    TBox p;
    p.Take(*r.OfkPitchModel);
    EXPECT_GT(p.n, 0);
    // The paved outlines of both areas are kept for the later steps.
    EXPECT_GE(r.RomenAreas.Count(), 2);
}

TEST(RoadBuildEndToEnd, TheBuiltRoadSurvivesTheSceneFile) {
    test::BuildScene s;
    EdgeLines(*s.route);
    Build(s);
    TMemoryStream m;
    s.ape.Road3DSaveToStream(m);
    m.SetPosition(0);
    TTeskAPE back;
    back.Road3DLoadFromStream(m);
    ASSERT_EQ(back.RouteList()->Count(), 1);
    TRDRoute& a = *s.route;
    TRDRoute& b = *back.RouteList()->Items(0);
    EXPECT_TRUE(b.ViewerMode());
    auto vertices = [](const auto& models) {
        std::int64_t n = 0;
        for (const auto& m : models)
            n += m ? m->VertexCount() : 0;
        return n;
    };
    EXPECT_GT(vertices(a.RomenModel), 0);
    EXPECT_GT(vertices(a.WLineModel), 0);
    EXPECT_EQ(vertices(b.RomenModel), vertices(a.RomenModel));
    EXPECT_EQ(vertices(b.WLineModel), vertices(a.WLineModel));
    ASSERT_TRUE(b.OfkPitchModel);
    EXPECT_EQ(b.OfkPitchModel->VertexCount(), a.OfkPitchModel->VertexCount());
    // A route read in viewer mode keeps its models through a rebuild.
    back.RouteList()->RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(vertices(b.RomenModel), vertices(a.RomenModel));
}

// A plan view of area 0 around station 50, 8 m square on 256 pixels: the
// road and its lines drawn from their display lists without lighting.
struct TPlanShot {
    static constexpr int kPx = 256;
    static constexpr double kSpan = 8.0;
    double cx = 0, cy = 0;
    bool alongX = true;
    explicit TPlanShot(const TKel3DModel& Surface) {
        TBox b;
        b.Take(Surface);
        cx = (b.x1 + b.x2) / 2;
        cy = (b.y1 + b.y2) / 2;
        alongX = b.x2 - b.x1 > b.y2 - b.y1;
    }
    gdi::TBitmap Draw(TOffscreenGLPanel& panel, const TRDRoute& r) const {
        const GLuint road = static_cast<GLuint>(r.GLList(glROAD));
        const GLuint lines = static_cast<GLuint>(r.GLList(glWLINE));
        panel.OnPaint = [&](TGLPanelBase&, bool) {
            test::BeginFlatShot(cx - kSpan / 2, cx + kSpan / 2, cy - kSpan / 2, cy + kSpan / 2, -1000, 1000);
            glCallList(road);
            glCallList(lines);
        };
        panel.PaintOpenGL();
        gdi::TBitmap b;
        panel.Capture(b);
        return b;
    }
    // The pixel at an offset across the road (either side) on the view's middle line.
    std::uint32_t At(const gdi::TBitmap& b, double Offset) const {
        const int d = static_cast<int>(std::lround(Offset / kSpan * kPx));
        const int x = alongX ? kPx / 2 : kPx / 2 + d, y = alongX ? kPx / 2 - d : kPx / 2;
        return b.Pixel(x, kPx - 1 - y) & 0xFFFFFFu;
    }
};

TEST(RoadBuildEndToEnd, PlanViewShowsLanesEdgeLinesAndNothingBeyondBeforeAndAfterReopening) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TOffscreenGLPanel panel(TPlanShot::kPx, TPlanShot::kPx);
    test::BuildScene s;
    EdgeLines(*s.route);
    s.route->SetGLPanel(&panel);
    Build(s);
    TRDRoute& r = *s.route;
    ASSERT_NE(r.GLList(glROAD), 0);
    ASSERT_NE(r.GLList(glWLINE), 0);
    const TPlanShot shot(*r.RomenModel[0]);
    const gdi::TBitmap first = shot.Draw(panel, r);
    for (double side : {-1.0, 1.0}) {
        const std::uint32_t lane = shot.At(first, side * 1.75);
        EXPECT_NE(lane, 0u) << side;                               // the road surface
        EXPECT_NE(lane, 0xFFFFFFu) << side;                        // not a line
        EXPECT_EQ(shot.At(first, side * 3.43), 0xFFFFFFu) << side; // the white edge line inside the edge
        EXPECT_EQ(shot.At(first, side * 3.8), 0u) << side;         // nothing beyond the road
    }

    // Saved and reopened in viewer mode: the same picture.
    TMemoryStream m;
    s.ape.Road3DSaveToStream(m);
    m.SetPosition(0);
    TOffscreenGLPanel panel2(TPlanShot::kPx, TPlanShot::kPx);
    TTeskAPE back(&panel2);
    back.Road3DLoadFromStream(m);
    TRDRoute& b = *back.RouteList()->Items(0);
    b.SetGLPanel(&panel2);
    back.RouteList()->RecreateObj(true, TDrawType::dtFace);
    ASSERT_NE(b.GLList(glROAD), 0);
    const gdi::TBitmap second = shot.Draw(panel2, b);
    for (double off : {-3.8, -3.43, -1.75, 0.0, 1.75, 3.43, 3.8})
        EXPECT_EQ(shot.At(second, off), shot.At(first, off)) << off;
}

} // namespace
} // namespace kel
