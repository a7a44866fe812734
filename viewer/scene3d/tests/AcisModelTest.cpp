// Solid models added to the 3D model: faces per body with the body's
// attribute word, axes exchanged, raised, coloured by the face colour.
#include "viewer/scene3d/AcisSolidModel.h"
#include "viewer/scene3d/Kel3DModel.h"

#include "engine/drawing/MakePolyline.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

class FakeSolids : public IAcisSolidModel {
public:
    struct Body {
        std::int32_t attr;
        std::vector<std::vector<TPointX>> faces;
        std::vector<std::int32_t> colors;
    };
    std::vector<Body> bodies;
    int BodyCount() const override { return static_cast<int>(bodies.size()); }
    std::int32_t BodyAttr(int b) const override { return bodies[static_cast<std::size_t>(b)].attr; }
    int BodyFaceCount(int b) const override {
        return static_cast<int>(bodies[static_cast<std::size_t>(b)].faces.size());
    }
    bool BodyFacePolyLine(int b, int f, TMakePolyline& p) const override {
        for (const TPointX& q : bodies[static_cast<std::size_t>(b)].faces[static_cast<std::size_t>(f)])
            p.Points().push_back(q);
        return true;
    }
    std::int32_t BodyFaceColor(int b, int f) const override {
        return bodies[static_cast<std::size_t>(b)].colors[static_cast<std::size_t>(f)];
    }
};

std::size_t AllFaces(const TKel3DModel& m, int color) {
    return m.FaceList(color).size() + m.FaceListCull(color).size();
}

TEST(AcisModel, FacesOfEveryBodyWithAttributesAndColours) {
    FakeSolids s;
    const std::vector<TPointX> tri = {{1, 2, 3}, {4, 2, 3}, {4, 6, 3}, {1, 2, 3}};
    s.bodies.push_back({(5 << 16) | (3 << 12) | (2 << 8) | 16, {tri, {{0, 0, 0}, {1, 1, 1}}}, {0x0000FF, 7}});
    s.bodies.push_back({(1 << 16) | (4 << 12) | (6 << 8) | 17, {tri}, {0x00FF00}});
    TKel3DModel m;
    m.SetReverseXY(false);
    m.CurAttr()->Attr = 99;
    m.AddAcisModel(s, 123, 10);
    const int red = m.AddTColor(0x0000FF), green = m.AddTColor(0x00FF00);
    EXPECT_EQ(AllFaces(m, red), 1u); // the two-point outline is skipped
    EXPECT_EQ(AllFaces(m, green), 1u);
    const auto& list = m.FaceList(red).empty() ? m.FaceListCull(red) : m.FaceList(red);
    const TDrawFace& f = *list[0];
    ASSERT_EQ(f.VertexIdx.size(), 4u);
    const TPointX& p1 = *m.GetVertex(f.VertexIdx[1]);
    EXPECT_DOUBLE_EQ(p1.dX, 2); // Y of the outline
    EXPECT_DOUBLE_EQ(p1.dY, 4); // X of the outline
    EXPECT_DOUBLE_EQ(p1.dZ, 13);
    // The last body's area and indices stay; the attribute comes back.
    const TModelAttr_Rec a = *m.CurAttr(); // packed: compared through a copy
    EXPECT_EQ(std::int32_t{a.Area}, 1);
    EXPECT_EQ(std::int32_t{a.Idx1}, 4);
    EXPECT_EQ(std::int32_t{a.Idx2}, 6);
    EXPECT_EQ(std::int32_t{a.Attr}, 99);
    // No bodies: nothing added, the attribute untouched.
    FakeSolids none;
    m.AddAcisModel(none, 0, 0);
    const std::int32_t attr = m.CurAttr()->Attr;
    EXPECT_EQ(attr, 99);
}

} // namespace
} // namespace kel
