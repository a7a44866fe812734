// Drawing data without a mesh file: visible polygons become faces in their
// own colours, short polygons are kept but give no face, and the drawing
// engine's colour mode comes back as it was.
#include "viewer/scene/DrawingDataModel.h"

#include "engine/drawing/BrelColor.h"
#include "viewer/roadmodel/RDDOVList.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel {
namespace {

struct FakeDrawing : IRDDovDrawing {
    std::vector<TDovSceneFigure> figures;
    void Add(std::uint32_t type, std::int32_t color, std::vector<TPointX> pts) {
        TDovSceneFigure f;
        f.Type = type;
        f.nColor = color;
        f.Points = std::move(pts);
        figures.push_back(f);
    }
    void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) override {
        for (const auto& f : figures)
            Proc(f);
    }
};

TEST(DrawingDataModel, PolygonsBecomeFacesInTheirOwnColours) {
    FakeDrawing d;
    d.Add(kDovPolygon, 7, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}});                      // white
    d.Add(kDovPolygon, 0x3000000 + 0x123456, {{0, 0, 2}, {5, 0, 2}, {5, 5, 2}, {0, 5, 2}});  // direct colour
    d.Add(kDovPolygon, 7, {{0, 0, 0}, {1, 1, 0}});                                    // two points: no face
    d.Add(kDovPolygon, 7, {{0, 0, 0}, {0, 0, 0}, {2, 2, 0}});                         // a repeated point: two left
    d.Add(kDovPolyline, 7, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}});                        // not a polygon
    std::int32_t mode = 0;
    std::uint32_t fixed = 0;
    brelSetColorMode(3, 0x00FF00);
    TKel3DModel_RDDOV m;
    MakeRDDov2(m, "unused.dov", d);
    brelGetColorMode(&mode, &fixed);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(fixed, 0x00FF00u);
    brelSetColorMode(0, 0);

    ASSERT_EQ(m.FTinXYZList1.Count(), 4);
    EXPECT_EQ(m.FTinXYZList1[1].Tag, 0x3000000 + 0x123456);
    EXPECT_EQ(m.FTinXYZList1[3].Count(), 2);
    std::vector<std::pair<std::uint32_t, std::size_t>> faces;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        for (const auto& f : m.FaceList(c)) {
            faces.emplace_back(m.GetBaseTColor(c), f->VertexIdx.size());
            EXPECT_EQ(f->TextureIdx, -1);
        }
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], (std::pair<std::uint32_t, std::size_t>{0xFFFFFF, 3}));
    EXPECT_EQ(faces[1], (std::pair<std::uint32_t, std::size_t>{0x123456, 4}));
    EXPECT_EQ(m.FlpPlotCtl, &d);
    m.FlpPlotCtl = nullptr;
}

}  // namespace
}  // namespace kel
