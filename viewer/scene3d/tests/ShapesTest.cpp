#include "viewer/scene3d/Kel3DModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kel {
namespace {

std::size_t CulledFaces(const TKel3DModel& m, int color) {
    return m.FaceListCull(color).size();
}

TEST(Shapes, CylinderHas72CulledFacesOnA24SegmentRing) {
    TKel3DModel m;
    m.SetReverseXY(false);
    m.AddCylinder(10, 20, 5, 2, 3, 4);
    EXPECT_FALSE(m.CullFace()) << "the culling switch is put back";
    ASSERT_EQ(CulledFaces(m, 4), 72u);
    EXPECT_TRUE(m.FaceList(4).empty());
    // Top cap face i: (T, top[i], top[i+1], T) with top[i] at the table entry 23 - i.
    const TDrawFace& cap0 = *m.FaceListCull(4)[0];
    ASSERT_EQ(cap0.VertexIdx.size(), 4u);
    const TPointX& t = *m.GetVertex(cap0.VertexIdx[0]);
    EXPECT_DOUBLE_EQ(t.dZ, 8);
    const TPointX& p0 = *m.GetVertex(cap0.VertexIdx[1]);
    const double a23 = 2 * std::numbers::pi * 23 / 24;
    EXPECT_NEAR(p0.dX, 10 + 2 * std::cos(a23), 1e-12);
    EXPECT_NEAR(p0.dY, 20 + 2 * std::sin(a23), 1e-12);
    // Side faces run clockwise seen from above (rings from 345 degrees down).
    const TDrawFace& side = *m.FaceListCull(4)[48];
    const TPointX& b0 = *m.GetVertex(side.VertexIdx[0]);
    const TPointX& b1 = *m.GetVertex(side.VertexIdx[1]);
    EXPECT_DOUBLE_EQ(b0.dZ, 5);
    EXPECT_LT(std::atan2(b1.dY - 20, b1.dX - 10), std::atan2(b0.dY - 20, b0.dX - 10));
    TKel3DModel zero;
    zero.AddCylinder(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(CulledFaces(zero, 0), 72u);
}

TEST(Shapes, PipeFaceCountsFollowTheCapBits) {
    for (auto [bits, faces] : {std::pair{0, 24u}, {1, 48u}, {2, 48u}, {3, 72u}}) {
        TKel3DModel m;
        m.AddPipe(0, 0, 0, 0, 10, 0, 0, 0, 0.5, 1, static_cast<std::uint8_t>(bits));
        EXPECT_EQ(CulledFaces(m, 1), faces) << bits;
    }
    // Every ring point lies at the radius from its end, across the pipe's direction.
    TKel3DModel m;
    m.SetReverseXY(false);
    m.AddPipe(0, 0, 0, 0.3, 10, 0, 2, 0.3, 0.5, 1, 0);
    for (const auto& f : m.FaceListCull(1)) {
        const TPointX& p = *m.GetVertex(f->VertexIdx[0]);
        const double dx = p.dX, dy = p.dY, dz = p.dZ;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.5, 1e-9);
        EXPECT_NEAR(dx * std::cos(0.3) + dy * std::sin(0.3), 0.0, 1e-9)
            << "the ring stands across its direction";
    }
}

TEST(Shapes, CubeAddsOneFacePerMember) {
    const double x1[2] = {0, 0}, x2[2] = {0, 0}, y1[2] = {0, 10}, y2[2] = {1, 11};
    const double z1[2] = {5, 5}, z2[2] = {0, 0};
    TKel3DModel empty;
    empty.AddCube(0, x1, x2, y1, y2, z1, z2, 0, 0);
    EXPECT_TRUE(empty.FaceList(0).empty());
    TKel3DModel m;
    m.AddCube(0, x1, x2, y1, y2, z1, z2, 2, FaceBit(dfTop) | FaceBit(dfBottom) | FaceBit(dfBack));
    EXPECT_EQ(m.FaceList(2).size(), 3u);
}

TEST(Shapes, ExtrudeSideCounts) {
    TMakePolyline a, b;
    for (int i = 0; i < 5; ++i) {
        a.AddPoint(i, 0, 0);
        b.AddPoint(i, 1, 0);
    }
    struct Case {
        TDrawExtrudeFaces faces;
        std::size_t count;
    } cases[] = {
        {FaceBit(defExtFace), 4},
        {static_cast<TDrawExtrudeFaces>(FaceBit(defExtFace) | FaceBit(defHideLastExtFace)), 3},
        {static_cast<TDrawExtrudeFaces>(FaceBit(defFront) | FaceBit(defBack) | FaceBit(defExtFace)), 6},
    };
    for (const Case& c : cases) {
        TKel3DModel m;
        m.AddExtrude(a, b, 0, c.faces);
        EXPECT_EQ(m.FaceList(0).size(), c.count);
    }
    TKel3DModel m;
    m.SetReverseXY(false);
    m.AddExtrude(a, b, 0, FaceBit(defBack));
    EXPECT_DOUBLE_EQ(m.GetVertex(m.FaceList(0)[0]->VertexIdx[0])->dX, 4) << "the back runs in reverse";
    TMakePolyline one;
    one.AddPoint(0, 0, 0);
    TKel3DModel single;
    single.AddExtrude(one, one, 0, FaceBit(defExtFace));
    EXPECT_TRUE(single.FaceList(0).empty());
}

TShapeFigure Figure(int surface, int color = 3) {
    TShapeFigure f;
    f.nSurface = surface;
    f.nColor = color;
    f.LayerColor = 9;
    f.LayerName = "L1";
    return f;
}

TEST(Shapes, RetainedCirclesAreSortedAndClosedThroughTheCentre) {
    TKel3DModel m;
    TShapeFigure f = Figure(2); // filled attribute, lit
    f.Circle = {100, 200, 7, 5, 0, std::numbers::pi / 2, 0x00010001, {}};
    for (int i = 0; i < 5; ++i)
        f.Points.push_back({100.0 + i, 200.0 + i * i, 0});
    m.AddCircle(f);
    ASSERT_EQ(m.CircleList(0).size(), 1u) << "filled, lit, solid flag set";
    const auto& c = *m.CircleList(0)[0];
    ASSERT_EQ(c.Polyline.Count(), 7);
    EXPECT_DOUBLE_EQ(c.Polyline.GetPoint(0).dX, 200);
    EXPECT_DOUBLE_EQ(c.Polyline.GetPoint(0).dY, 100);
    EXPECT_DOUBLE_EQ(c.Polyline.GetPoint(6).dX, 200);
    EXPECT_DOUBLE_EQ(c.Polyline.GetPoint(2).dZ, 7) << "points lie at the figure's height";
    EXPECT_EQ(m.VertexCount(), 5);

    f.Circle.nMode = 0;
    f.nSurface = 0; // no fill attribute
    f.nColor = 256;
    m.AddCircle(f);
    ASSERT_EQ(m.CircleList(4).size(), 1u);
    EXPECT_EQ(m.CircleList(4)[0]->Polyline.Count(), 5);
    EXPECT_EQ(m.CircleList(4)[0]->Color, 9) << "colour 256 is the layer's colour";
    EXPECT_EQ(m.CircleList(4)[0]->Polyline.Tag, 9);

    f.Points.clear();
    f.nSurface = 2 | 4 | 1; // fill attribute, not filled, not lit
    m.AddCircle(f);
    ASSERT_EQ(m.CircleList(3).size(), 1u);
    for (const TPointX& p : m.CircleList(3)[0]->Polyline.Points()) {
        EXPECT_DOUBLE_EQ(p.dZ, 7);
        EXPECT_NEAR(std::hypot(p.dX - 200, p.dY - 100), 5, 1e-9) << "divided arc, X and Y exchanged";
    }
}

TEST(Shapes, RetainedPolygonsAndLines) {
    TKel3DModel m;
    TShapeFigure f = Figure(2);
    f.Points = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    m.AddPolygon(f);
    ASSERT_EQ(m.PolygonList(0).size(), 1u);
    EXPECT_EQ(m.PolygonList(0)[0]->Polyline.Count(), 4) << "repeated point skipped, closed";
    EXPECT_EQ(m.VertexCount(), 4);
    TShapeFigure line = Figure(2 | 1);
    line.Points = {{3, 3, 3}, {3, 3, 3}};
    m.AddLine(line);
    EXPECT_TRUE(m.PolygonList(3).empty()) << "a collapsed line is dropped";
    line.Points[1].dX = 4;
    m.AddLine(line);
    EXPECT_EQ(m.PolygonList(3).size(), 1u);
}

TEST(Shapes, OffsetsMoveVerticesAndEveryShapeList) {
    TKel3DModel m;
    m.SetReverseXY(false);
    m.AddPoint(1, 1, 1, 0);
    TShapeFigure f = Figure(0);
    f.Points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    m.AddPolygon(f);
    f.Ellipse = {0, 0, 0, 2, 1, 0, 0, 1, 0, {}};
    f.Points.clear();
    m.AddEllipse(f);
    m.OffsetXYZ(10, 20, 30);
    m.OffsetPolygon(10, 20, 30);
    m.OffsetEllipse(10, 20, 30);
    EXPECT_DOUBLE_EQ(m.GetVertex(0)->dY, 21);
    EXPECT_DOUBLE_EQ(m.PolygonList(4)[0]->Polyline.GetPoint(0).dZ, 30);
    EXPECT_DOUBLE_EQ(m.EllipseList(4)[0]->OrgRec.dX, 0) << "the source record is not moved";
    EXPECT_NEAR(m.EllipseList(4)[0]->Polyline.GetPoint(0).dY, 22, 1e-12);
}

} // namespace
} // namespace kel
