// Drawing data without a mesh file: visible polygons become faces in their
// own colours, short polygons are kept but give no face, and the drawing
// engine's colour mode comes back as it was.
#include "viewer/scene/DrawingDataModel.h"
#include "viewer/scene/TeskAPE.h"

#include "core/base/Stream.h"
#include "engine/drawing/BrelColor.h"
#include "engine/raster/KelDibz.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxExports.h"
#include "engine/tin/SurfaceList.h"
#include "viewer/roadmodel/RDDOVList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace kel {
namespace {

struct FakeDrawing : IRDDovDrawing {
    std::vector<TDovSceneFigure> figures;
    std::vector<std::unique_ptr<TKelDibz>> rasters;
    void EnumRasters(const std::function<void(const TKelDibz&)>& Proc) override {
        for (const auto& r : rasters)
            Proc(*r);
    }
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
    d.Add(kDovPolygon, 7, {{0, 0, 1}, {10, 0, 1}, {10, 10, 1}});                            // white
    d.Add(kDovPolygon, 0x3000000 + 0x123456, {{0, 0, 2}, {5, 0, 2}, {5, 5, 2}, {0, 5, 2}}); // direct colour
    d.Add(kDovPolygon, 7, {{0, 0, 0}, {1, 1, 0}});             // two points: no face
    d.Add(kDovPolygon, 7, {{0, 0, 0}, {0, 0, 0}, {2, 2, 0}});  // a repeated point: two left
    d.Add(kDovPolyline, 7, {{0, 0, 0}, {3, 0, 0}, {3, 3, 0}}); // not a polygon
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

// ---- drawing data with a mesh file

void SaveMeshList(void* AContext, TStream& S) {
    static_cast<TDwaDelaunayList*>(AContext)->SaveToStream(S);
}

class MeshFiles : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("kel_rddov1_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A drawing name whose mesh file holds one surface of two triangles.
    std::string WithMesh(const std::string& Name) {
        const std::string dov = (dir / Name).string();
        TDwaDelaunayList list;
        auto m = std::make_unique<TDwaDelaunay>();
        m->AddPoint(0, 0, 1);
        m->AddPoint(10, 0, 2);
        m->AddPoint(10, 10, 3);
        m->AddPoint(0, 10, 4);
        m->Mesh2(nullptr);
        list.Add(std::move(m));
        EXPECT_TRUE(MeshList_SaveToLux(dov.c_str(), &list, &SaveMeshList));
        return dov;
    }
    std::string LuxOf(const std::string& Dov) {
        std::filesystem::path p(Dov);
        p.replace_extension(".lux");
        return p.string();
    }
};

std::size_t FaceCount(const TKel3DModel& m) {
    std::size_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += m.FaceList(c).size() + m.FaceListCull(c).size();
    return n;
}

TEST_F(MeshFiles, TheTerrainBecomesFacesInTheDatasColourWithTheRasters) {
    const std::string dov = WithMesh("ground.dov");
    FakeDrawing d;
    d.Add(kDovPolyline, 7, {{-5, 5, 0}, {15, 5, 0}});
    d.figures.back().Layer = kLayerLwContour;
    d.rasters.push_back(std::make_unique<TKelDibz>());
    d.rasters.back()->SetZOrder(3);
    TKel3DModel_RDDOV m;
    m.FRdDOVColor = m.AddTColor(0x00A000);
    TPolylineList inner;
    m.FlpInnerPolyList = &inner;
    ASSERT_TRUE(MakeRDDov1(m, dov, d));
    EXPECT_EQ(m.FTinXYZList1.Count(), 2);
    EXPECT_EQ(m.FaceList(m.FRdDOVColor).size() + m.FaceListCull(m.FRdDOVColor).size(), 2u);
    EXPECT_EQ(FaceCount(m), 2u);
    EXPECT_FALSE(m.CullFace());
    EXPECT_TRUE(m.ReverseXY());
    EXPECT_EQ(m.CurAttr()->Mode, 0) << "attributes cleared afterwards";
    ASSERT_EQ(m.FDIBZList.size(), 1u);
    EXPECT_EQ(m.FDIBZList[0]->ZOrder(), 3);
    EXPECT_EQ(m.FLwContourList.Count(), 1);
    ASSERT_TRUE(m.FMeshList);
    EXPECT_EQ(m.FMeshList->Count(), 1);
    m.FlpPlotCtl = nullptr;
}

TEST_F(MeshFiles, AMissingOrUnreadableMeshFileIsReportedAndBuildsNothing) {
    const std::string good = WithMesh("good.dov");
    std::ifstream in(LuxOf(good), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 40u);
    struct TCase {
        const char* name;
        std::string content; // empty: no mesh file
    } cases[] = {
        {"missing.dov", ""},
        {"garbage.dov", std::string(300, '\x5a')},
        {"short.dov", bytes.substr(0, bytes.size() / 2)},
        {"head.dov", bytes.substr(0, 20)},
    };
    for (const TCase& c : cases) {
        const std::string dov = (dir / c.name).string();
        if (!c.content.empty())
            std::ofstream(LuxOf(dov), std::ios::binary) << c.content;
        FakeDrawing d;
        d.rasters.push_back(std::make_unique<TKelDibz>());
        TKel3DModel_RDDOV m;
        TSceneDovServices sv;
        EXPECT_NO_THROW(sv.MakeRDDov1(m, dov, d)) << c.name;
        EXPECT_EQ(FaceCount(m), 0u) << c.name;
        EXPECT_EQ(m.FTinXYZList1.Count(), 0) << c.name;
        EXPECT_TRUE(!m.FMeshList || m.FMeshList->Count() == 0) << c.name;
        EXPECT_EQ(m.CurAttr()->Mode, 0) << c.name;
        EXPECT_EQ(m.FDIBZList.size(), 1u) << "rasters come first: " << c.name;
        ASSERT_EQ(sv.Failures().size(), 1u) << c.name;
        EXPECT_NE(sv.Failures()[0].find(LuxOf(dov)), std::string::npos) << sv.Failures()[0];
        m.FlpPlotCtl = nullptr;
    }
}

// The scene's lists hand placed drawings (mesh file) to the terrain
// builder and plan-linked ones to the polygon builder; a drawing whose
// mesh file is damaged is reported and the others are still built.
TEST_F(MeshFiles, TheScenesDrawingListsCallBothBuilders) {
    TTeskAPE doc;
    doc.SetDovColor(0x0000FF);
    TSceneDrawings& sd = doc.Drawings();
    sd.RouteInnerPolygons = [](TPolylineList&) {};
    sd.DovServices().DrawingLoader = [](const std::string&) {
        auto d = std::make_unique<FakeDrawing>();
        d->Add(kDovPolygon, 0x3000000 + 0x123456, {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}});
        return d;
    };
    TRDDmyDataFileCtl files;
    const std::string ground = WithMesh("ground.dov"), broken = (dir / "broken.dov").string(),
                      link = (dir / "link.dov").string();
    std::ofstream(broken) << "x";
    std::ofstream(LuxOf(broken)) << "not a mesh file";
    std::ofstream(link) << "x";
    std::ofstream(ground) << "x";
    ASSERT_EQ(sd.RDDovList().AddDataFileCtl(files.AddDmyDataFileCtl(broken)), 0);
    ASSERT_EQ(sd.RDDovList().AddDataFileCtl(files.AddDmyDataFileCtl(ground)), 1);
    ASSERT_EQ(sd.PlnLinkList().AddDataFileCtl(files.AddDmyDataFileCtl(link)), 0);
    sd.RecreateObj(true, TDrawType::dtFace);

    ASSERT_EQ(sd.DovServices().Failures().size(), 1u);
    EXPECT_NE(sd.DovServices().Failures()[0].find("broken.lux"), std::string::npos);
    EXPECT_EQ(FaceCount(sd.RDDovList().GetItems(0).FModel1), 0u);
    TKel3DModel_RDDOV& g = sd.RDDovList().GetItems(1).FModel1;
    EXPECT_EQ(g.FaceList(g.FRdDOVColor).size() + g.FaceListCull(g.FRdDOVColor).size(), 2u)
        << "the mesh's triangles";
    TKel3DModel_RDDOV& l = sd.PlnLinkList().GetItems(0).FModel1;
    ASSERT_EQ(FaceCount(l), 1u);
    EXPECT_EQ(l.FTinXYZList1.Count(), 1) << "the polygon builder's list";
    EXPECT_EQ(l.FTinXYZList1[0].Tag, 0x3000000 + 0x123456);
}

} // namespace
} // namespace kel
