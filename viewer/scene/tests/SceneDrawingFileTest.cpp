// Drawing files read for the scene's placed drawing data: the visible
// figures with their points, colours and layers, the rasters of hidden
// layers too, nothing for a missing or damaged file, and the scene's
// drawing list building faces from a file without any loader installed.
#include "viewer/scene/SceneDrawingFile.h"

#include "viewer/scene/DrawingDataModel.h"
#include "viewer/scene/SceneDrawings.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/dov/DovFile.h"
#include "engine/dov/tests/DovRecord.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "platform/sys/Codec.h"
#include "viewer/roadmodel/RDDOVList.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

namespace kel {
namespace {

using dovtest::NewRecord;
namespace fs = std::filesystem;

// Both numbers differ from 0, the default layer of Add and AddPoly, so a figure added without a
// layer is not affected by the settings a test gives these two.
constexpr uint16_t kHiddenLayer = 5, kNamedLayer = 6;

// Fixture that holds one drawing under construction and a scratch directory. A test fills the
// drawing with Layer, Add and AddPoly, writes it with Save, and then reads the file back, so what
// it checks has been through the file and is not the state in memory.
struct SceneDrawingFile : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    // Tests within one process reuse the name, which works because TearDown removes the directory.
    fs::path dir = fs::temp_directory_path() / ("scene_drawing_file_" + std::to_string(::getpid()));
    TPlotCtl* p = nullptr;
    void SetUp() override {
        fs::create_directories(dir);
        p = NewPlotCtl();
        InitDrawingDefaults(p);
    }
    void TearDown() override {
        DeletePlotCtl(p);
        fs::remove_all(dir);
    }
    // Appends a figure to block 0. The header keeps the data pointer itself, so callers pass an
    // allocated record and not the address of a local. Rasters pass null and attach their data
    // afterwards.
    THeader* Add(uint32_t type, void* data, uint16_t layer = 0, int32_t color = 3) {
        THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
        h->nType = type;
        h->lpData = data;
        h->nLayer = layer;
        h->nColor = color;
        h->nAllowZ = kAllowZEntered;
        return h;
    }
    // Builds a polyline or polygon record. A polygon needs at least one point, because pts[0] is
    // read again to close it.
    THeader* AddPoly(uint32_t type, std::vector<TPointX> pts, uint16_t layer = 0, int32_t color = 3) {
        auto* pl = NewRecord<TPolyLine>();
        const bool closed = type == BREL_POLYGON;
        // A polygon gets one more slot than it has points, while nN leaves the closing point out:
        // three corners give four slots and nN 3.
        AllocPolyLine(*pl, int32_t(pts.size()) + (closed ? 1 : 0));
        pl->nN = int32_t(pts.size());
        for (size_t i = 0; i < pts.size(); ++i)
            pl->lpPoint[i] = pts[i];
        if (closed)
            pl->lpPoint[pts.size()] = pts[0];
        return Add(type, pl, layer, color);
    }
    // Changes the layer's record if the drawing already has one and creates it otherwise. The name
    // is stored in the ANSI encoding, cut to the field's size, whereas the scene reader is
    // expected to return it as UTF-8.
    void Layer(uint16_t no, const char* name, int32_t color, bool visible) {
        auto* l = p->lpLayer[no] ? p->lpLayer[no] : (p->lpLayer[no] = NewRecord<TSetLayer>());
        l->nNo = no;
        std::strncpy(l->szName, ToAnsi(name).c_str(), sizeof l->szName - 1);
        l->nColor = color;
        l->bVisible = visible ? -1 : 0;
    }
    std::string Save(const char* name) {
        const std::string path = (dir / name).string();
        // A failed save is recorded but does not stop the test, since ASSERT_TRUE cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(SaveDrawingFile(Utf8ToUtf16(path).c_str(), p, nullptr));
        return path;
    }
};

TEST_F(SceneDrawingFile, VisibleFiguresComeWithTheirPointsColoursAndLayers) {
    Layer(kHiddenLayer, "hidden", 2, false);
    Layer(kNamedLayer, "地形", 4, true);
    // The figure's colour 256 must come back unchanged in nColor, with the layer's colour 4 beside
    // it in LayerColor: the reader reports both and does not merge them.
    AddPoly(BREL_POLYGON, {{0, 0, 1}, {4, 0, 2}, {4, 4, 3}}, kNamedLayer, 256);
    AddPoly(BREL_POLYLINE, {{10, 0, 5}, {11, 1, 6}});
    auto* ln = NewRecord<TLine>();
    *ln = TLine{1, 2, 3, 4, 5, 6};
    Add(BREL_LINE, ln);
    Add(BREL_POINTZ, new (BrelAllocMem(sizeof(TPointX))) TPointX{7, 8, 9});
    auto* c = NewRecord<TCircle>();
    c->dX = 20, c->dY = 30, c->dZ = 4, c->dR = 2.5;
    Add(BREL_CIRCLE, c);
    // Added last, so leaving it out does not shift the indices 0 to 4 checked below.
    AddPoly(BREL_POLYGON, {{50, 50, 0}, {51, 50, 0}, {51, 51, 0}}, kHiddenLayer);
    const std::string path = Save("figures.dov");

    const auto d = LoadSceneDrawing(path);
    ASSERT_TRUE(d);
    std::vector<TDovSceneFigure> figs;
    d->EnumFigures([&](const TDovSceneFigure& f) { figs.push_back(f); });
    // Must stop the test on a wrong count, because figs[0] to figs[4] are indexed without further
    // checks.
    ASSERT_EQ(figs.size(), 5u) << "the figure on the hidden layer is left out";

    const TDovSceneFigure& poly = figs[0];
    EXPECT_EQ(poly.Type, BREL_POLYGON);
    EXPECT_EQ(poly.Layer, kNamedLayer);
    EXPECT_EQ(poly.nColor, 256);
    EXPECT_EQ(poly.LayerColor, 4);
    EXPECT_EQ(poly.LayerName, "地形");
    EXPECT_EQ(poly.nAllowZ & kAllowZEntered, kAllowZEntered);
    ASSERT_EQ(poly.Points.size(), 3u) << "the repeated closing point is not a point of the polygon";
    EXPECT_EQ(poly.Points[2].dZ, 3);

    EXPECT_EQ(figs[1].Type, BREL_POLYLINE);
    ASSERT_EQ(figs[1].Points.size(), 2u);
    EXPECT_EQ(figs[1].Points[1].dY, 1);
    EXPECT_EQ(figs[1].nColor, 3);

    EXPECT_EQ(figs[2].Type, BREL_LINE);
    ASSERT_EQ(figs[2].Points.size(), 2u);
    // The record {1, 2, 3, 4, 5, 6} is two points in x, y, z order, (1, 2, 3) and (4, 5, 6), hence
    // dZ 3 at the start and dX 4 at the end.
    EXPECT_EQ(figs[2].Points[0].dZ, 3);
    EXPECT_EQ(figs[2].Points[1].dX, 4);

    // The file keeps points as a point cloud: its visible points come with
    // their own colours.
    EXPECT_TRUE(figs[3].Type == BREL_POINTZ || figs[3].Type == BREL_POINTCLOUD) << figs[3].Type;
    ASSERT_EQ(figs[3].Points.size(), 1u);
    EXPECT_EQ(figs[3].Points[0].dZ, 9);
    if (figs[3].Type == BREL_POINTCLOUD)
        EXPECT_EQ(figs[3].PointColors, std::vector<int32_t>{3});

    EXPECT_EQ(figs[4].Type, BREL_CIRCLE);
    EXPECT_EQ(figs[4].Circle.dR, 2.5);
    EXPECT_EQ(figs[4].Circle.dY, 30);
    EXPECT_EQ(figs[4].Circle.PlotPoly.lpPoint, nullptr) << "no pointer into the drawing's outline";
}

TEST_F(SceneDrawingFile, RastersOfHiddenLayersAreReportedToo) {
    Layer(kHiddenLayer, "hidden", 2, false);
    for (uint16_t layer : {uint16_t(0), kHiddenLayer}) {
        TKelDibz dz;
        dz.InitDibzData(1);
        // The width depends on the layer, 4 for layer 0 and 9 for layer 5, so the widths alone
        // show which rasters were reported and in what order.
        dz.OrgDib() = TKelDib(4 + layer, 3, 24);
        dz.OrgDib().Fill(0x00FF00);
        THeader* h = Add(BREL_DIBDATA, nullptr, layer);
        SetFigureDibz(h, dz);
    }
    const auto d = LoadSceneDrawing(Save("rasters.dov"));
    ASSERT_TRUE(d);
    std::vector<int> widths;
    d->EnumRasters([&](const TKelDibz& r) { widths.push_back(r.OrgWidth()); });
    EXPECT_EQ(widths, (std::vector<int>{4, 4 + kHiddenLayer}));
    int figures = 0;
    d->EnumFigures([&](const TDovSceneFigure&) { ++figures; });
    EXPECT_EQ(figures, 0) << "rasters are not figures of the scene's models";
}

TEST_F(SceneDrawingFile, AMissingOrDamagedFileGivesNothing) {
    EXPECT_FALSE(LoadSceneDrawing((dir / "missing.dov").string()));
    const std::string junk = (dir / "junk.dov").string();
    std::ofstream(junk) << "not a drawing at all";
    EXPECT_FALSE(LoadSceneDrawing(junk));
    // A real drawing cut short.
    AddPoly(BREL_POLYLINE, {{0, 0, 0}, {1, 1, 1}, {2, 0, 2}});
    const std::string whole = Save("whole.dov");
    const auto size = fs::file_size(whole);
    // Unlike the junk text, this file still begins as a real drawing, so the damage shows only
    // once reading gets past its intact first half.
    fs::resize_file(whole, size / 2);
    EXPECT_FALSE(LoadSceneDrawing(whole));
}

// Without a loader put in its place, the scene's plan-linked drawing list
// reads the file through the engine and builds its polygon as a face.
TEST_F(SceneDrawingFile, TheScenesDrawingListReadsTheFileItself) {
    AddPoly(BREL_POLYGON, {{0, 0, 1}, {4, 0, 1}, {4, 4, 1}}, 0, 0x3000000 + 0x123456);
    const std::string path = Save("link.dov");
    TTeskAPE doc;
    TSceneDrawings& sd = doc.Drawings();
    // No route polygons to cut around, so the drawing's polygon should stay whole and give a
    // single face.
    sd.RouteInnerPolygons = [](TPolylineList&) {};
    // Guards the premise of the test: with a loader set, the faces below would not prove that the
    // list reads the file by itself.
    ASSERT_FALSE(sd.DovServices().DrawingLoader);
    TRDDmyDataFileCtl files;
    // The returned index 0 is the item fetched below.
    ASSERT_EQ(sd.PlnLinkList().AddDataFileCtl(files.AddDmyDataFileCtl(path)), 0);
    sd.RecreateObj(true, TDrawType::dtFace);
    TKel3DModel_RDDOV& m = sd.PlnLinkList().GetItems(0).FModel1;
    std::size_t faces = 0;
    // Faces are summed over both lists of every colour, so the check does not depend on which
    // colour or list the polygon was put in.
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        faces += m.FaceList(c).size() + m.FaceListCull(c).size();
    EXPECT_EQ(faces, 1u);
}

// Names are UTF-8 paths: a drawing with a Japanese name is found, read,
// and asked whether it holds a surface (a figure on the TIN layer).
TEST_F(SceneDrawingFile, JapaneseFileNames) {
    AddPoly(BREL_POLYGON, {{0, 0, 1}, {4, 0, 2}, {4, 4, 3}}, LU_TIN);
    const std::string withTin = Save("図面.dov");
    // Starts a fresh drawing, as the polygon on the LU_TIN layer would otherwise be saved into the
    // second file too and IncludeTin would find it there. TearDown then deletes this new one.
    DeletePlotCtl(p);
    p = NewPlotCtl();
    InitDrawingDefaults(p);
    AddPoly(BREL_POLYLINE, {{0, 0, 1}, {4, 0, 2}});
    const std::string plain = Save("平面図.dov");
    ASSERT_TRUE(fs::exists(fs::path(withTin)));

    TSceneDovServices sv;
    EXPECT_TRUE(sv.IncludeTin(withTin));
    EXPECT_FALSE(sv.IncludeTin(plain));
    // A missing file answers false, the same as a drawing without a surface, so the caller cannot
    // tell the two apart from this result.
    EXPECT_FALSE(sv.IncludeTin((dir / "無い.dov").string()));

    EXPECT_TRUE(LoadSceneDrawing(withTin));
    const auto d = LoadSceneDrawing(plain);
    ASSERT_TRUE(d);
    std::vector<TDovSceneFigure> figs;
    d->EnumFigures([&](const TDovSceneFigure& f) { figs.push_back(f); });
    ASSERT_EQ(figs.size(), 1u);
    EXPECT_EQ(figs[0].Type, kDovPolyline);
    EXPECT_EQ(figs[0].Points.size(), 2u);
}

} // namespace
} // namespace kel
