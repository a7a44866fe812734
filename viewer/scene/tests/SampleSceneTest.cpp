// The sample scene's existing ground: a triangulated surface on each side
// of the road, meeting the slope toes and reaching well beyond them, kept
// by the scene file.
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include "core/base/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kel {
namespace {

std::vector<TPointX> Points(const TKel3DModel& m) {
    std::vector<TPointX> v;
    for (std::int32_t k = 0; k < m.VertexCount(); ++k)
        v.push_back(*m.GetVertex(k));
    return v;
}

double Nearest(const TPointX& p, const std::vector<TPointX>& set) {
    double best = std::numeric_limits<double>::infinity();
    for (const TPointX& q : set)
        best = std::min(best, std::hypot(p.dX - q.dX, p.dY - q.dY));
    return best;
}

TEST(SampleScene, GroundOnBothSidesFromTheSlopeToeOutwards) {
    TTeskAPE doc;
    TSampleSceneParams p;
    p.Length = 200;
    BuildSampleScene(doc, p);
    TRDRoute& r = *doc.RouteList()->Items(0);
    ASSERT_EQ(r.KimenModel.size(), 2u);
    std::vector<TPointX> road;
    for (const auto& m : r.RomenModel)
        for (const TPointX& q : Points(*m))
            road.push_back(q);
    ASSERT_FALSE(road.empty());
    // The turn of the road's first face, as the ground's faces must turn.
    double roadTurn = 0;
    for (int c = 0; c < TKel3DModel::kColorCount && roadTurn == 0; ++c)
        for (const auto& f : r.RomenModel[0]->FaceList(c)) {
            const TPointX& p0 = *r.RomenModel[0]->GetVertex(f->VertexIdx[0]);
            const TPointX& p1 = *r.RomenModel[0]->GetVertex(f->VertexIdx[1]);
            const TPointX& p2 = *r.RomenModel[0]->GetVertex(f->VertexIdx[2]);
            roadTurn = (p1.dY - p0.dY) * (p2.dX - p0.dX) - (p2.dY - p0.dY) * (p1.dX - p0.dX);
            break;
        }
    ASSERT_NE(roadTurn, 0);
    std::vector<TPointX> side[2];
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(r.KimenModel[static_cast<std::size_t>(s)]) << s;
        const TKel3DModel& g = *r.KimenModel[static_cast<std::size_t>(s)];
        // Triangles only: a triangulated surface.
        std::size_t faces = 0;
        for (int c = 0; c < TKel3DModel::kColorCount; ++c)
            for (const auto& f : g.FaceList(c)) {
                ASSERT_EQ(f->VertexIdx.size(), 3u);
                ++faces;
                // Turned as the road is (lit from above): the plan area in
                // (Y east, X north) is positive counter-clockwise.
                const TPointX& p0 = *g.GetVertex(f->VertexIdx[0]);
                const TPointX& p1 = *g.GetVertex(f->VertexIdx[1]);
                const TPointX& p2 = *g.GetVertex(f->VertexIdx[2]);
                const double area = (p1.dY - p0.dY) * (p2.dX - p0.dX) - (p2.dY - p0.dY) * (p1.dX - p0.dX);
                EXPECT_EQ(area > 0, roadTurn > 0) << s;
            }
        EXPECT_GT(faces, 100u) << s;
        side[s] = Points(g);
        double nearest = std::numeric_limits<double>::infinity(), farthest = 0;
        for (const TPointX& q : side[s]) {
            const double d = Nearest(q, road);
            nearest = std::min(nearest, d);
            farthest = std::max(farthest, d);
        }
        // The road (4.25 m each side) and its 3 m slope lie between: the
        // ground starts at the slope toe, 3 m beyond the road's edge, and
        // runs 60 m further.
        EXPECT_NEAR(nearest, 3.0, 0.05) << s;
        EXPECT_GT(farthest, 60.0) << s;
    }
    // One surface left and one right: the road lies between them.
    double gap = std::numeric_limits<double>::infinity();
    for (const TPointX& q : side[0])
        gap = std::min(gap, Nearest(q, side[1]));
    EXPECT_NEAR(gap, 2 * 7.25, 0.1);

    TMemoryStream m;
    doc.Road3DSaveToStream(m);
    m.SetPosition(0);
    TTeskAPE back;
    back.Road3DLoadFromStream(m);
    TRDRoute& b = *back.RouteList()->Items(0);
    ASSERT_EQ(b.KimenModel.size(), 2u);
    for (int s = 0; s < 2; ++s)
        EXPECT_EQ(b.KimenModel[static_cast<std::size_t>(s)]->VertexCount(),
                  r.KimenModel[static_cast<std::size_t>(s)]->VertexCount());
}

} // namespace
} // namespace kel
