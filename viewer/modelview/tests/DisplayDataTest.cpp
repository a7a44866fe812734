// Sorting a drawing into draw lists and building the display batches: one
// for all figures, one per mesh and one per soil layer; open and save round
// trips of model files.
#include <gtest/gtest.h>

#include "viewer/modelview/DisplayData.h"
#include "viewer/modelview/ModelFile.h"
#include "viewer/modelview/ModelViewLogic.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/tin/LuxFile.h"
#include "viewer/modelview/tests/ModelTestUtil.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>

using namespace kel;
using namespace kel::mvtest;

namespace {

void Lattice(TDwaDelaunay& d, int n, double step, double z0) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d.AddPoint(1000 + i * step, 2000 + j * step, z0 + i + j);
    d.Mesh2(nullptr);
}

struct TVersion2 {
    int32_t old = brelGetDOVFileVer();
    TVersion2() { brelSetDOVFileVer(2); }
    ~TVersion2() { brelSetDOVFileVer(old); }
};

class DisplayData : public ::testing::Test {
protected:
    TPlotCtl* p = nullptr;
    TLuxFile lux;
    THeader *tinLit = nullptr, *tinUnlit = nullptr, *line = nullptr, *flat = nullptr, *flag = nullptr;

    void SetUp() override {
        p = NewPlotCtl();
        InitDrawingDefaults(p);
        auto* v = NewRec<TSetViewAngle>();
        v->nScale = 500;
        v->dX = 1000; // the origin: survey (1000, 2000)
        v->dY = 2000;
        p->lpViewAngle[0] = v;
        for (int l : {0, LU_HATA, LU_TIN, LU_TIN_TRANS})
            EnsureLayer(p, l);
        tinLit = Poly(BREL_POLYGON, LU_TIN, {{1000, 2000, 10}, {1010, 2000, 20}, {1000, 2010, 30}}, 2);
        tinUnlit = Poly(BREL_POLYGON, LU_TIN, {{1010, 2000, 20}, {1010, 2010, 25}, {1000, 2010, 30}}, 2);
        tinUnlit->SetFillAttr(mfOnFill);
        tinUnlit->SetLighting(false);
        line = Line({1000, 2000, 12}, {1005, 2005, 14}, 2);
        Line({1001, 2001, 5}, {1001, 2001, 5}, 2); // both ends equal: dropped
        flat = Poly(BREL_POLYLINE, 0, {{1000, 2000, 0}, {1003, 2000, 0}, {1003, 2004, 0}}, 1);
        flag = Poly(BREL_POLYLINE, LU_HATA, {{1000, 2000, 15}, {1000, 2001, 16}}, 2);
        auto* pt = NewRec<TPointX>();
        *pt = {1002, 2002, 18};
        Add(BREL_POINTZ, 0, pt, 2);

        auto& ml = lux.MeshList();
        Lattice(ml.GetItems(ml.Emplace()), 3, 5, 10); // 2 x 2 cells: 8 triangles
        Lattice(ml.GetItems(ml.Emplace()), 4, 2, 11); // 3 x 3 cells: 18 triangles
        auto& soils = lux.SoilList();
        auto& layer = soils.GetItems(soils.Emplace());
        Lattice(layer.GetItems(layer.Emplace()), 2, 5, 3); // 2 triangles
        layer.GetAttr(0).Color = 42;
    }
    void TearDown() override { DeletePlotCtl(p); }

    THeader* Add(uint32_t type, int layer, void* data, uint16_t allowZ) {
        return AddFigure(p, type, layer, data, allowZ);
    }
    THeader* Poly(uint32_t type, int layer, std::initializer_list<TPointX> pts, uint16_t allowZ) {
        return AddPoly(p, type, layer, pts, allowZ);
    }
    THeader* Line(TPointX a, TPointX b, uint16_t allowZ) {
        auto* l = NewRec<TLine>();
        *l = {a.dX, a.dY, a.dZ, b.dX, b.dY, b.dZ};
        return Add(BREL_LINE, 0, l, allowZ);
    }
    TVMSortParams Params() const {
        TVMSortParams s;
        s.Origin = DrawingOrigin(*p);
        return s;
    }
};

TEST_F(DisplayData, FiguresSortIntoTheirLists) {
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    EXPECT_EQ(L.OnTin, (std::vector<THeader*>{tinLit}));
    EXPECT_EQ(L.OffTin, (std::vector<THeader*>{tinUnlit}));
    ASSERT_EQ(L.OffLine.size(), 1u) << "the coincident line is dropped";
    EXPECT_EQ(L.OffLineNZ.size(), 1u) << "height kind 1 without a road model";
    EXPECT_EQ(L.HataLine.size(), 1u);
    EXPECT_EQ(L.Points.size(), 1u);
    // Model coordinates: x = Y - 2000, y = X - 1000.
    EXPECT_DOUBLE_EQ(L.OffLine[0].Pts[1].dX, 5);
    EXPECT_DOUBLE_EQ(L.OffLine[0].Pts[1].dY, 5);
    EXPECT_DOUBLE_EQ(L.Range.Low, 10);
    EXPECT_DOUBLE_EQ(L.Range.High, 30);
    EXPECT_EQ(uint32_t(L.OffLine[0].Tag) & 0xFFFFFF, 0x0000FFu) << "red in the low byte";
    EXPECT_NE(uint32_t(L.OffLine[0].Tag) >> 24, 0u) << "not selected";

    // Selected figures keep a zero high byte; in a road model kind 1 is valid.
    std::unordered_set<const THeader*> sel{line};
    TVMSortParams s = Params();
    s.Selection = &sel;
    s.RoadModel = true;
    MakeDrawLists(*p, s, L);
    EXPECT_EQ(uint32_t(L.OffLine.at(0).Tag) >> 24, 0u);
    EXPECT_EQ(L.OffLineNZ.size(), 0u);
    EXPECT_EQ(L.OffLine.size(), 2u);
    EXPECT_DOUBLE_EQ(L.Range.Low, 0) << "the flat polyline's heights now count";
}

TEST_F(DisplayData, CirclesBecomeOutlinesAtTheirHeight) {
    auto* c = NewRec<TCircle>();
    c->dX = 1010;
    c->dY = 2020;
    c->dZ = 22;
    c->dR = 4;
    c->dS2 = 2 * 3.141592653589793;
    THeader* h = Add(BREL_CIRCLE, 0, c, 2);
    h->SetFillAttr(mfOnFill);
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    const auto& solids = h->GetLighting() ? L.OnSolid : L.OffSolid;
    ASSERT_EQ(solids.size(), 1u);
    ASSERT_GE(solids[0].Pts.size(), 8u);
    for (const auto& q : solids[0].Pts) {
        EXPECT_NEAR(std::hypot(q.dX - 20, q.dY - 10), 4, 1e-9) << "on the circle, in model coordinates";
        EXPECT_DOUBLE_EQ(q.dZ, 22);
    }
}

TEST_F(DisplayData, PlanViewFlatteningIsUndone) {
    THeader* face = Poly(BREL_POLYGON, 0, {{1000, 2000, 1}, {1000, 2010, 1}, {1010, 2010, 1}}, 2);
    face->nColor = 0x3000000 + 0x00FF00;
    {
        TVMFHeaderBackup flat(*p);
        // line, coincident line, flat polyline, point, face: the TIN and flag figures stay.
        EXPECT_EQ(flat.Count(), 5);
        EXPECT_EQ(uint32_t(face->nType), BREL_POLYLINE);
        EXPECT_EQ(static_cast<TPolyLine*>(face->lpData)->nN, 4) << "the closing point is drawn";
        EXPECT_EQ(int(face->nLayer), LU_YOUCHI);
        EXPECT_EQ(uint32_t(face->nColor) >> 24, 3u) << "a direct colour";
        EXPECT_EQ(int(tinLit->nLayer), LU_TIN);
        EXPECT_EQ(int(flag->nLayer), LU_HATA);
    }
    EXPECT_EQ(uint32_t(face->nType), BREL_POLYGON);
    EXPECT_EQ(static_cast<TPolyLine*>(face->lpData)->nN, 3);
    EXPECT_EQ(int(face->nLayer), 0);
    EXPECT_EQ(int32_t(face->nColor), 0x3000000 + 0x00FF00);
    EXPECT_EQ(int(line->nLayer), 0);
}

TEST_F(DisplayData, OneBatchForFiguresOnePerMeshAndLayer) {
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    TVMBuildInput in{p, &L, &lux.MeshList(), &lux.SoilList(), DrawingOrigin(*p), false, false, nullptr};
    TVMSwitches sw;
    const TVMDisplayData d = MakeDisplayData(in, sw);
    ASSERT_FALSE(d.Empty);
    EXPECT_DOUBLE_EQ(d.ZMid, 20);
    ASSERT_EQ(d.Meshes.size(), 2u);
    ASSERT_EQ(d.Soils.size(), 1u);
    EXPECT_EQ(d.Meshes[0].VertexCount(), 8 * 3);
    EXPECT_EQ(d.Meshes[1].VertexCount(), 18 * 3);
    EXPECT_EQ(d.Soils[0].VertexCount(), 2 * 3);
    EXPECT_TRUE(d.Soils[0].FixedColor);
    EXPECT_EQ(d.Soils[0].ColorNo, 42);
    // Figures: two TIN triangles (lit and unlit runs), line, polyline and flag strips, one point.
    const TVMBatch& f = d.Figures;
    EXPECT_EQ(f.RunCount(TVMPrim::Triangles), 2);
    EXPECT_EQ(f.RunCount(TVMPrim::LineStrip), 3);
    EXPECT_EQ(f.RunCount(TVMPrim::Points), 1);
    // The TIN's lowest vertex (10 m) is blue-green, its highest (30 m) red;
    // vertex heights are relative to the middle.
    bool low = false, high = false;
    for (int i = 0; i < 6; ++i) {
        if (f.Xyz[size_t(3 * i + 2)] == -10.f) {
            EXPECT_EQ(f.Rgb[size_t(i)], (TGlRGB{0, 255, 128}));
            low = true;
        }
        if (f.Xyz[size_t(3 * i + 2)] == 10.f) {
            EXPECT_EQ(f.Rgb[size_t(i)], (TGlRGB{255, 0, 0}));
            high = true;
        }
    }
    EXPECT_TRUE(low && high);

    // Switches: entered heights only, no flags, no surfaces.
    sw.ZeroDraw = true;
    sw.HataDraw = false;
    sw.TinDraw = false;
    const TVMDisplayData e = MakeDisplayData(in, sw);
    EXPECT_EQ(e.Figures.RunCount(TVMPrim::LineStrip), 1);
    EXPECT_EQ(e.Figures.RunCount(TVMPrim::Triangles), 0);
    EXPECT_EQ(e.Meshes.at(0).VertexCount(), 0);
    EXPECT_TRUE(NeedsRebuild(d.BuiltWith, e.BuiltWith));
    EXPECT_FALSE(NeedsRebuild(e.BuiltWith, sw));
}

TEST_F(DisplayData, MeshExtentsReplaceTheTinTriangles) {
    TVMDrawLists L;
    TVMSortParams s = Params();
    s.MeshExtents = true;
    s.Meshes = &lux.MeshList();
    s.Soils = &lux.SoilList();
    MakeDrawLists(*p, s, L);
    EXPECT_TRUE(L.OnTin.empty() && L.OffTin.empty());
    // Lattice heights: 10..14, 11..17, soil 3..5; lines 12..16, point 18.
    EXPECT_DOUBLE_EQ(L.Range.Low, 3);
    EXPECT_DOUBLE_EQ(L.Range.High, 18);
}

TEST(DisplayDataEmpty, NothingToShow) {
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    TVMDrawLists L;
    MakeDrawLists(*p, TVMSortParams(), L);
    EXPECT_EQ(L.Range.Low, 0);
    EXPECT_EQ(L.Range.High, 0);
    TVMBuildInput in{p, &L, nullptr, nullptr, {0, 0, 0}, false, false, nullptr};
    EXPECT_EQ(DisplayWorkCount(in, TVMSwitches()), 0);
    EXPECT_TRUE(MakeDisplayData(in, TVMSwitches()).Empty);
    DeletePlotCtl(p);
}

TEST_F(DisplayData, ModelFileRoundTrip) {
    TVersion2 v;
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "modelview-files";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "m.orv3d").string();
    lux.Lu3DViewData().BrowserMode = bmPLAN;
    TVMCamera cam;
    cam.ZoomFact = 250;
    cam.Rotate = {300, 10, 5};
    ASSERT_TRUE(SaveModelFile(file, *p, lux, cam));
    EXPECT_FALSE(lux.Lu3DViewData().ModelCtl) << "the saved camera is cleared again";
    EXPECT_EQ(lux.Lu3DViewData().BrowserMode, bmPLAN);
    EXPECT_EQ(ClassifyModelFile(file), TModelFileKind::mfModel);

    // A save mode is written into the file, not into the object.
    const std::string modeFile = (dir / "mode.orv3d").string();
    ASSERT_TRUE(SaveModelFile(modeFile, *p, lux, cam, SaveModesOf(3)));
    EXPECT_EQ(lux.Lu3DViewData().BrowserMode, bmPLAN);
    TPlotCtl* modePlot = nullptr;
    std::unique_ptr<TLuxFile> modeLux;
    ASSERT_TRUE(LoadModelFile(modeFile, modePlot, modeLux));
    EXPECT_EQ(modeLux->Lu3DViewData().BrowserMode, bmOrvLu);
    EXPECT_EQ(modeLux->Lu3DViewData().BrowserModelData, bmdOrvLu);
    DeletePlotCtl(modePlot);
    EXPECT_FALSE(SaveModesOf(0));
    EXPECT_EQ(SaveModesOf(2)->ModelData, bmdRVIN);

    TPlotCtl* back = nullptr;
    std::unique_ptr<TLuxFile> lb;
    ASSERT_TRUE(LoadModelFile(file, back, lb));
    EXPECT_EQ(lb->Lu3DViewData().BrowserMode, bmPLAN);
    EXPECT_TRUE(lb->Lu3DViewData().ModelCtl);
    EXPECT_EQ(lb->Lu3DViewData().ZoomFact, 250);
    EXPECT_DOUBLE_EQ(lb->Lu3DViewData().Rotate.dX, 300);
    ASSERT_EQ(lb->MeshList().Count(), 2);
    ASSERT_EQ(lb->SoilList().Count(), 1);
    TVMDrawLists a, b;
    MakeDrawLists(*p, Params(), a);
    TVMSortParams s;
    s.Origin = DrawingOrigin(*back);
    MakeDrawLists(*back, s, b);
    EXPECT_EQ(b.OnTin.size(), a.OnTin.size());
    EXPECT_EQ(b.OffTin.size(), a.OffTin.size());
    EXPECT_EQ(b.OffLine.size(), a.OffLine.size());
    EXPECT_EQ(b.OffLineNZ.size(), a.OffLineNZ.size());
    EXPECT_EQ(b.HataLine.size(), a.HataLine.size());
    EXPECT_EQ(b.Points.size(), a.Points.size());
    EXPECT_DOUBLE_EQ(b.Range.High, a.Range.High);

    // A file shorter than a scene header is tried as a model file; its
    // reading fails without an exception and the held data stay.
    const std::string shortFile = (dir / "s.orv3d").string();
    std::ofstream(shortFile, std::ios::binary) << "RERU3VA";
    EXPECT_EQ(ClassifyModelFile(shortFile), TModelFileKind::mfModel);
    TPlotCtl* keep = back;
    EXPECT_FALSE(LoadModelFile(shortFile, back, lb));
    EXPECT_EQ(back, keep);
    EXPECT_EQ(lb->MeshList().Count(), 2);
    EXPECT_FALSE(LoadModelFile((dir / "missing.orv3d").string(), back, lb));
    DeletePlotCtl(back);
}

} // namespace

namespace {

double TriangleAreaSum(const TVMBatch& b, const TVMRun& r) {
    double a = 0;
    for (int i = r.First; i + 2 < r.First + r.Count; i += 3) {
        const float* p = &b.Xyz[size_t(3 * i)];
        a += std::fabs((p[3] - p[0]) * (p[7] - p[1]) - (p[4] - p[1]) * (p[6] - p[0])) / 2;
    }
    return a;
}

// An L-shaped road-model face (area 3 of unit squares) and a translucent
// square face: the tessellated triangles cover exactly their areas.
TEST_F(DisplayData, RoadFacesAndTranslucentFacesAreTessellated) {
    Poly(BREL_POLYGON, 0, {{0, 0, 1}, {0, 20, 1}, {10, 20, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 1}}, 2);
    auto* trans = Poly(BREL_POLYGON, LU_TIN_TRANS, {{0, 0, 2}, {0, 5, 2}, {5, 5, 2}, {5, 0, 2}}, 2);
    trans->nColor = 3;
    TVMDrawLists L;
    TVMSortParams s = Params();
    s.RoadModel = true;
    MakeDrawLists(*p, s, L);
    MakeRoadFaceList(*p, L);
    ASSERT_EQ(L.PtHeadTin.size(), 1u);
    ASSERT_EQ(L.Translucent.size(), 1u);
    EXPECT_EQ(L.Translucent[0].Tag, 3) << "the colour number itself";
    TVMBuildInput in{p, &L, nullptr, nullptr, DrawingOrigin(*p), true, false, nullptr};
    TVMSwitches sw;
    sw.TinDraw = false; // leaves only the road face among the triangles
    const TVMDisplayData d = MakeDisplayData(in, sw);
    std::vector<const TVMRun*> tri;
    for (const auto& r : d.Figures.Runs)
        if (r.Prim == TVMPrim::Triangles)
            tri.push_back(&r);
    ASSERT_EQ(tri.size(), 1u);
    EXPECT_EQ(tri[0]->Count, 4 * 3) << "six corners: four triangles";
    EXPECT_NEAR(TriangleAreaSum(d.Figures, *tri[0]), 300, 1e-6);

    sw.TinDraw = true;
    const TVMDisplayData e = MakeDisplayData(in, sw);
    const TVMRun* translucent = nullptr;
    for (const auto& r : e.Figures.Runs)
        if (r.Prim == TVMPrim::Triangles && r.Alpha == 128)
            translucent = &r;
    ASSERT_NE(translucent, nullptr);
    EXPECT_NEAR(TriangleAreaSum(e.Figures, *translucent), 25, 1e-6);
}

} // namespace
