// A road built from its design data through the standard build table: the
// road surface, white lines and pitch marks land where the design puts
// them, and the models survive the scene file.
#include "BuildRouteFixture.h"

#include "viewer/scene/RouteBuild.h"
#include "viewer/scene3d/FukuInfo.h"

#include "engine/base/Stream.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kel
