// Sorting a drawing into draw lists and building the display batches: one
// for all figures, one per mesh and one per soil layer; open and save round
// trips of model files.
#include <gtest/gtest.h>

#include "viewer/modelview/DisplayData.h"
#include "viewer/modelview/ModelFile.h"
#include "viewer/modelview/ModelViewLogic.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/PlotSwitches.h"
#include "engine/tin/LuxFile.h"
#include "plot/PlotanDraw.h"
#include "viewer/modelview/tests/ModelTestUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

using namespace kel;
using namespace kel::mvtest;

namespace {

// Adds n x n points from survey (1000, 2000) and triangulates them. Heights rise by one per step
// in either direction, from z0 to z0 + 2(n - 1): n = 3 and z0 = 10 give 10 to 14. The cells split
// into 2(n - 1)² triangles, which the vertex counts below rely on.
void Lattice(TDwaDelaunay& d, int n, double step, double z0) {
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d.AddPoint(1000 + i * step, 2000 + j * step, z0 + i + j);
    d.Mesh2(nullptr);
}

// Switches the global file version to 2 for one scope. The member initialiser reads the old value
// before the constructor body changes it, and the destructor puts it back even when a failed
// ASSERT leaves the test early.
struct TVersion2 {
    int32_t old = brelGetDOVFileVer();
    TVersion2() { brelSetDOVFileVer(2); }
    ~TVersion2() { brelSetDOVFileVer(old); }
};

// Holds a small drawing with one or two figures for each draw list, and a model with two meshes
// and one soil layer. The tests compare exact counts and height ranges, so a figure added to SetUp
// changes the expected numbers in many of them.
class DisplayData : public ::testing::Test {
protected:
    TPlotCtl* p = nullptr;
    TLuxFile lux;
    THeader *tinLit = nullptr, *tinUnlit = nullptr, *line = nullptr, *flat = nullptr, *flag = nullptr;

    void SetUp() override {
        p = NewPlotCtl();
        InitDrawingDefaults(p);
        // The view angle supplies the origin and the scale 1:500 that DrawingOrigin and
        // DrawingScale return, so it has to be in place before a test sorts the drawing.
        auto* v = NewRec<TSetViewAngle>();
        v->nScale = 500;
        v->dX = 1000; // the origin: survey (1000, 2000)
        v->dY = 2000;
        p->lpViewAngle[0] = v;
        for (int l : {0, LU_HATA, LU_TIN, LU_TIN_TRANS})
            EnsureLayer(p, l);
        // The two TIN triangles span heights 10 to 30, beyond the line, flag and point, so they
        // set the height range. This one keeps its default lighting; the next is filled and has
        // lighting switched off, which sends it to the other list.
        tinLit = Poly(BREL_POLYGON, LU_TIN, {{1000, 2000, 10}, {1010, 2000, 20}, {1000, 2010, 30}}, 2);
        tinUnlit = Poly(BREL_POLYGON, LU_TIN, {{1010, 2000, 20}, {1010, 2010, 25}, {1000, 2010, 30}}, 2);
        tinUnlit->SetFillAttr(mfOnFill);
        tinUnlit->SetLighting(false);
        line = Line({1000, 2000, 12}, {1005, 2005, 14}, 2);
        Line({1001, 2001, 5}, {1001, 2001, 5}, 2); // both ends equal: dropped
        // The last argument is the height kind. Kind 1 keeps this polyline's zero heights out of
        // the range unless the sort is for a road model.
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
        // The soil batch must carry this number as its fixed colour.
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
    // Sets the origin only. A test that needs a selection, a road model, mesh extents or paper
    // sizes sets those fields on the returned copy.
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
    // The lower end also shows two exclusions: the coincident line at height 5 and the flat
    // polyline at 0 would both have pulled it below 10.
    EXPECT_DOUBLE_EQ(L.Range.Low, 10);
    EXPECT_DOUBLE_EQ(L.Range.High, 30);
    EXPECT_EQ(uint32_t(L.OffLine[0].Tag) & 0xFFFFFF, 0x0000FFu) << "red in the low byte";
    EXPECT_NE(uint32_t(L.OffLine[0].Tag) >> 24, 0u) << "not selected";

    // Selected figures keep a zero high byte; in a road model kind 1 is valid.
    std::unordered_set<const THeader*> sel{line};
    TVMSortParams s = Params();
    s.Selection = &sel;
    s.RoadModel = true;
    // The same lists are filled a second time. OffLine then holds just the line and the flat
    // polyline, so the sort must clear what the first pass left.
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
    // The angles run from zero through a full turn, which makes this a whole circle. Its centre,
    // survey (1010, 2020), becomes model (20, 10).
    c->dS2 = 2 * 3.141592653589793;
    THeader* h = Add(BREL_CIRCLE, 0, c, 2);
    h->SetFillAttr(mfOnFill);
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    // Lighting decides between the two solid lists, so the test asks the figure and does not
    // depend on the default.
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
    // The high byte 3 marks a direct colour and the rest is green. Flattening must keep that mark,
    // and the end of the scope must bring back the full value.
    face->nColor = 0x3000000 + 0x00FF00;
    {
        // The constructor changes the figures in place and the destructor restores them, so the
        // flattened state can be checked only inside this block. The face goes from three corners
        // to four points and back.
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
    // The input holds pointers to the drawing, the sorted lists and the model lists, so all of
    // them must outlive the builds. It is used again below with other switches, which shows that a
    // build does not use up the lists.
    TVMBuildInput in{p, &L, &lux.MeshList(), &lux.SoilList(), DrawingOrigin(*p), false, false, nullptr};
    TVMSwitches sw;
    const TVMDisplayData d = MakeDisplayData(in, sw);
    ASSERT_FALSE(d.Empty);
    // The middle of the range 10 to 30. Batch heights are stored relative to it, so the lowest TIN
    // vertex is at -10 and the highest at 10.
    EXPECT_DOUBLE_EQ(d.ZMid, 20);
    ASSERT_EQ(d.Meshes.size(), 2u);
    ASSERT_EQ(d.Soils.size(), 1u);
    // Triangles do not share vertices in a batch: 8 triangles take 24 vertices, 18 take 54 and the
    // soil's 2 take 6.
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
    // The first six vertices are the two TIN triangles, which relies on the TIN being added to the
    // batch first. Comparing floats for equality works because these heights are small whole
    // numbers. The two flags make sure both extremes were really met.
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
    // Each result remembers the switches it was built with. Comparing those with the current
    // switches tells whether a rebuild is due; right after a build with sw it is not.
    EXPECT_TRUE(NeedsRebuild(d.BuiltWith, e.BuiltWith));
    EXPECT_FALSE(NeedsRebuild(e.BuiltWith, sw));
}

TEST_F(DisplayData, MeshExtentsReplaceTheTinTriangles) {
    TVMDrawLists L;
    TVMSortParams s = Params();
    // With this set, the range comes from the meshes and soils together with the remaining
    // figures. The TIN's 30 no longer counts, so the point at 18 becomes the top and the soil's 3
    // the bottom.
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
    // With no heights at all the range comes out as 0 to 0, not as the start values of a minimum
    // and maximum search.
    EXPECT_EQ(L.Range.Low, 0);
    EXPECT_EQ(L.Range.High, 0);
    // Null mesh and soil lists are valid input and mean that there are none.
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
    // The mode is set before saving so that the loaded value can be told from a later override by
    // a save mode.
    lux.Lu3DViewData().BrowserMode = bmPLAN;
    TVMCamera cam;
    cam.ZoomFact = 250;
    cam.Rotate = {300, 10, 5};
    // The camera is passed beside the model and stored in its view data for the write only. The
    // loaded copy has ModelCtl set, while the object in memory must have it cleared again.
    ASSERT_TRUE(SaveModelFile(file, *p, lux, cam));
    EXPECT_FALSE(lux.Lu3DViewData().ModelCtl) << "the saved camera is cleared again";
    EXPECT_EQ(lux.Lu3DViewData().BrowserMode, bmPLAN);
    EXPECT_EQ(ClassifyModelFile(file), TModelFileKind::mfModel);

    // A save mode is written into the file, not into the object.
    const std::string modeFile = (dir / "mode.orv3d").string();
    // Mode 3 stands for the pair bmOrvLu and bmdOrvLu, which only the file receives.
    // SaveModesOf(0) is empty, which leaves the modes of the object in force.
    ASSERT_TRUE(SaveModelFile(modeFile, *p, lux, cam, SaveModesOf(3)));
    EXPECT_EQ(lux.Lu3DViewData().BrowserMode, bmPLAN);
    // Loading hands over a plain pointer and a unique_ptr: the drawing has to be deleted by hand,
    // the model frees itself.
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
    // The origin is read from the loaded drawing, not from the one in the fixture, so the view
    // angle has to survive the round trip as well.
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
    // The stream is a temporary that closes at the end of the statement, so all seven bytes are on
    // disk before the file is classified.
    std::ofstream(shortFile, std::ios::binary) << "RERU3VA";
    EXPECT_EQ(ClassifyModelFile(shortFile), TModelFileKind::mfModel);
    TPlotCtl* keep = back;
    // A failed load must change neither output. The drawing held in back is still owned here and
    // is deleted once at the end, so replacing or freeing it on failure would break that call.
    EXPECT_FALSE(LoadModelFile(shortFile, back, lb));
    EXPECT_EQ(back, keep);
    EXPECT_EQ(lb->MeshList().Count(), 2);
    EXPECT_FALSE(LoadModelFile((dir / "missing.orv3d").string(), back, lb));
    DeletePlotCtl(back);
}

// Paths are UTF-8 throughout: a Japanese name is saved under that very name
// and opened from it.
TEST_F(DisplayData, ModelFileJapaneseName) {
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "modelview-files-jp";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const char* name : {"図面.dov", "道路モデル.orv3d"}) {
        SCOPED_TRACE(name);
        const std::string file = (dir / name).string();
        ASSERT_TRUE(SaveModelFile(file, *p, lux, TVMCamera{}));
        std::vector<std::string> names;
        // The directory is listed because reopening alone proves little: a name garbled the same
        // way on saving and loading would still open.
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        EXPECT_NE(std::find(names.begin(), names.end(), std::string(name)), names.end());
        TPlotCtl* back = nullptr;
        std::unique_ptr<TLuxFile> lb;
        ASSERT_TRUE(LoadModelFile(file, back, lb));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(lb->MeshList().Count(), 2);
        EXPECT_EQ(lb->SoilList().Count(), 1);
        DeletePlotCtl(back);
    }
    // Exactly the two files, nothing under another spelling.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
              2);
}

} // namespace

namespace {

// Sums the plan areas of a run's triangles, each as half the absolute cross product of two edges.
// Since each area is taken positive, overlapping triangles add up and cannot cancel, so a
// tessellation that covers some part twice exceeds the expected area.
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
    // A 20 x 20 square without a 10 x 10 corner: 400 - 100 = 300. The corner at (10, 10) is
    // concave, so a plain fan from an arbitrary corner could reach outside the face.
    Poly(BREL_POLYGON, 0, {{0, 0, 1}, {0, 20, 1}, {10, 20, 1}, {10, 10, 1}, {20, 10, 1}, {20, 0, 1}}, 2);
    auto* trans = Poly(BREL_POLYGON, LU_TIN_TRANS, {{0, 0, 2}, {0, 5, 2}, {5, 5, 2}, {5, 0, 2}}, 2);
    trans->nColor = 3;
    TVMDrawLists L;
    TVMSortParams s = Params();
    s.RoadModel = true;
    MakeDrawLists(*p, s, L);
    // The face list is built by a separate call after the sort. It holds only the L-shaped face:
    // the TIN triangles and the translucent face are not in it.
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
    // The translucent run is recognised by its alpha of 128. With TinDraw on, the TIN and the road
    // face add triangle runs of their own, so the primitive alone would not single it out.
    for (const auto& r : e.Figures.Runs)
        if (r.Prim == TVMPrim::Triangles && r.Alpha == 128)
            translucent = &r;
    ASSERT_NE(translucent, nullptr);
    EXPECT_NEAR(TriangleAreaSum(e.Figures, *translucent), 25, 1e-6);
}

} // namespace

namespace {

// Ellipses: the outline at the figure's height in model coordinates; a
// filled arc with a positive start angle is closed through its centre.
TEST_F(DisplayData, EllipsesBecomeOutlinesAndFilledArcsCloseThroughTheCentre) {
    auto* e = NewRec<TEllipse>();
    *e = TEllipse{};
    e->dX = 1010; // centre at model (20, 10)
    e->dY = 2020;
    e->dZ = 15;
    e->dR1 = 6; // along survey X (model y)
    e->dR2 = 3;
    e->dS2 = 2 * 3.141592653589793;
    Add(BREL_ELLIPSE, 0, e, 2);
    auto* arc = NewRec<TEllipse>();
    *arc = *e;
    // The arc copies the full ellipse and narrows its angles. The positive start angle is what
    // makes the filled outline begin and end at the centre.
    arc->dS1 = 0.5;
    arc->dS2 = 2.0;
    THeader* filled = Add(BREL_ELLIPSE, 0, arc, 2);
    filled->SetFillAttr(mfOnFill);
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    const std::vector<TVMPolyline>& lines = L.OffLine;
    const TVMPolyline* outline = nullptr;
    // The fixture's own line in this list has two points, so more than eight identifies the
    // ellipse.
    for (const auto& pl : lines)
        if (pl.Pts.size() > 8)
            outline = &pl;
    ASSERT_NE(outline, nullptr);
    for (const auto& q : outline->Pts) {
        // The axes change places with the coordinates: the radius 6 along survey X divides model
        // y, and 3 divides model x. The extent therefore ends near 20 + 3 = 23 and 10 + 6 = 16.
        EXPECT_NEAR(std::pow((q.dX - 20) / 3, 2) + std::pow((q.dY - 10) / 6, 2), 1, 1e-9);
        EXPECT_DOUBLE_EQ(q.dZ, 15);
    }
    // The extent reaches the ellipse's east and north ends (within the
    // division's chords).
    EXPECT_NEAR(L.ShapeRect[2], 23, 0.05);
    EXPECT_NEAR(L.ShapeRect[3], 16, 0.05);
    const auto& solids = filled->GetLighting() ? L.OnSolid : L.OffSolid;
    ASSERT_EQ(solids.size(), 1u);
    const auto& s = solids[0].Pts;
    ASSERT_GE(s.size(), 4u);
    for (const TPointX* c : {&s.front(), &s.back()}) {
        EXPECT_DOUBLE_EQ(c->dX, 20);
        EXPECT_DOUBLE_EQ(c->dY, 10);
    }
    // The first and last points are the centre, so the ellipse equation is checked only for those
    // between them.
    for (size_t i = 1; i + 1 < s.size(); ++i)
        EXPECT_NEAR(std::pow((s[i].dX - 20) / 3, 2) + std::pow((s[i].dY - 10) / 6, 2), 1, 1e-9) << i;
}

// Circle radii by size kind at the drawing's scale 1:500: drawing units,
// millimetres on paper, screen pixels (96 dpi: 25.4 / 96 mm each).
TEST_F(DisplayData, CircleRadiiFollowTheirSizeKind) {
    // Screen sizes depend on the resolution, so it is fixed before the pixel cases are computed.
    SetScreenDpi(96);
    const struct {
        int32_t mode;
        // The expected radius in metres for a size of 10. On paper, 10 mm at 1:500 is 5 m; 10
        // pixels are about 2.646 mm, which gives about 1.323 m.
        double radius;
    } cases[] = {{0, 10}, {1, 10}, {2, 5}, {3, 5}, {4, 10 * 25.4 / 96 * 0.5}, {5, 10 * 25.4 / 96 * 0.5}};
    for (const auto& c : cases) {
        TCircle r;
        r.dR = 10;
        r.nMode = c.mode;
        EXPECT_NEAR(CircleRadius(r, DrawingScale(*p)), c.radius, 1e-12) << c.mode;
    }
    auto* c = NewRec<TCircle>();
    c->dX = 1010;
    c->dY = 2020;
    c->dZ = 22;
    c->dR = 8; // 8 mm on paper: 4 m at 1:500
    c->nMode = 2;
    c->dS2 = 2 * 3.141592653589793;
    Add(BREL_CIRCLE, 0, c, 2);
    TVMDrawLists L;
    TVMSortParams s = Params();
    // Paper and screen sizes need the scale, which Params does not set.
    s.Scale = DrawingScale(*p);
    MakeDrawLists(*p, s, L);
    // Without this flag the test would pass with no circle in the list at all, since the inner
    // checks would never run.
    bool found = false;
    for (const auto& pl : L.OffLine)
        if (pl.Pts.size() > 8) {
            found = true;
            for (const auto& q : pl.Pts)
                EXPECT_NEAR(std::hypot(q.dX - 20, q.dY - 10), 4, 1e-9);
        }
    EXPECT_TRUE(found);
}

// Shape figures draw their outline points when their kind is 1 to 14.
TEST_F(DisplayData, ShapeFiguresDrawTheirOutlines) {
    auto shape = [&](int32_t curve) {
        auto* o = NewRec<TOrvLine2R>();
        o->nCurve = curve;
        AllocPolyLine(o->PlotPoly, 3);
        // The point count is set apart from the allocation, because the outline is as long as nN
        // says.
        o->PlotPoly.nN = 3;
        o->PlotPoly.lpPoint[0] = {1000, 2000, 4};
        o->PlotPoly.lpPoint[1] = {1004, 2003, 4};
        o->PlotPoly.lpPoint[2] = {1008, 2000, 4};
        return Add(BREL_ORVLINE2R, 0, o, 2);
    };
    // Counting before the shapes are added removes the fixture's own lines from the comparison:
    // three shapes go in and exactly one line may be new. It is last in the list because it was
    // added last.
    TVMDrawLists before;
    MakeDrawLists(*p, Params(), before);
    shape(1);
    shape(0);  // no outline kind
    shape(15); // beyond the kinds
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    ASSERT_EQ(L.OffLine.size(), before.OffLine.size() + 1);
    const auto& pts = L.OffLine.back().Pts;
    ASSERT_EQ(pts.size(), 3u);
    EXPECT_DOUBLE_EQ(pts[1].dX, 3);
    EXPECT_DOUBLE_EQ(pts[1].dY, 4);
}

THeader* AddText(TPlotCtl* p, const char* s, double z) {
    auto* t = NewRec<TText>();
    t->dX = 1010;
    t->dY = 2020;
    t->dZ = z;
    // The copy needs room for the terminator, so "12.5" takes five bytes.
    t->lpStr = static_cast<char*>(BrelAllocMem(std::strlen(s) + 1));
    std::memcpy(t->lpStr, s, std::strlen(s) + 1);
    return AddFigure(p, BREL_TEXT, 0, t, 2);
}

// The text sits in a fixed array inside the record, and a longer one is cut one byte short of its
// size. No height is set here, so only the text itself can supply one.
THeader* AddSxfText(TPlotCtl* p, const char* s) {
    auto* t = NewRec<TText_Struct>();
    t->text_x = 1010;
    t->text_y = 2020;
    std::strncpy(t->str, s, sizeof t->str - 1);
    return AddFigure(p, BREL_SXFTEXT, 0, t, 2);
}

// Heights of text labels: the placement height, else the text as a number.
TEST_F(DisplayData, TextLabelsTakeTheirHeightFromPlacementOrText) {
    // Surrounding spaces and an exponent are accepted, but the whole text must be a number:
    // "12.5m" gives 0. A height of zero counts as not entered, even when the text is literally
    // "0", so such labels vanish when only entered heights are shown.
    const struct {
        bool sxf;
        const char* text;
        double z;   // placement height
        bool shown; // with only entered heights shown
        double height;
    } cases[] = {
        {false, "A", 7, true, 7},    {false, "12.5", 0, true, 12.5}, {false, " -3e1 ", 0, true, -30},
        {false, "abc", 0, false, 0}, {false, "12.5m", 0, false, 0},  {true, "12.5", 0, true, 12.5},
        {true, "abc", 0, false, 0},  {true, "0", 0, false, 0},
    };
    for (const auto& c : cases) {
        // A fresh drawing for each case keeps figures of earlier cases out; the origin is passed
        // directly, so no view angle is needed.
        TPlotCtl* q = NewPlotCtl();
        InitDrawingDefaults(q);
        EnsureLayer(q, 0);
        THeader* h = c.sxf ? AddSxfText(q, c.text) : AddText(q, c.text, c.z);
        const std::vector<THeader*> texts{h};
        const TPointX origin{1000, 2000, 0};
        const auto all = TextLabels(texts, origin, false);
        ASSERT_EQ(all.size(), 1u) << c.text;
        EXPECT_DOUBLE_EQ(all[0].Z, c.height) << c.text;
        EXPECT_DOUBLE_EQ(all[0].X, 20);
        EXPECT_DOUBLE_EQ(all[0].Y, 10);
        EXPECT_EQ(all[0].Text, c.text);
        EXPECT_EQ(TextLabels(texts, origin, true).size(), c.shown ? 1u : 0u) << c.text;
        DeletePlotCtl(q);
    }
    // A text in the system code page comes out as UTF-8.
    TPlotCtl* q = NewPlotCtl();
    InitDrawingDefaults(q);
    THeader* h = AddText(q, "\x95\x57\x8D\x82", 1); // 標高
    EXPECT_EQ(TextLabels({h}, {0, 0, 0}, false).at(0).Text, "標高");
    DeletePlotCtl(q);
}

// The labels are in the build only while texts are switched on.
TEST_F(DisplayData, TextLabelsAreBuiltWithTheTextSwitch) {
    AddText(p, "12.5", 0);
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    // The sort collects texts whatever the switches say; only the build looks at DrawText. Turning
    // texts on therefore needs a new build but no new sort.
    ASSERT_EQ(L.Text.size(), 1u);
    TVMBuildInput in{p, &L, nullptr, nullptr, DrawingOrigin(*p), false, false, nullptr};
    TVMSwitches sw;
    EXPECT_TRUE(MakeDisplayData(in, sw).Texts.empty());
    sw.DrawText = true;
    const auto d = MakeDisplayData(in, sw);
    ASSERT_EQ(d.Texts.size(), 1u);
    EXPECT_DOUBLE_EQ(d.Texts[0].Z, 12.5);
}

// The polygon mode draws the faces of the drawing as faces (colour 7 in
// the foreground colour) even outside a road model, and an empty drawing
// still gets its list.
TEST_F(DisplayData, PolygonModeDrawsTheFacesOnly) {
    THeader* face =
        Poly(BREL_POLYGON, 0, {{1000, 2000, 1}, {1000, 2010, 1}, {1010, 2010, 1}, {1010, 2000, 1}}, 2);
    face->nColor = 7;
    TVMDrawLists L;
    MakeDrawLists(*p, Params(), L);
    // The polygon mode takes its faces from this list, so it has to be filled although the lists
    // were not sorted for a road model.
    MakeRoadFaceList(*p, L);
    ASSERT_EQ(L.PtHeadTin.size(), 1u);
    TVMBuildInput in{p, &L, nullptr, nullptr, DrawingOrigin(*p), false, false, nullptr};
    TVMSwitches sw;
    sw.Polygon = true;
    // BackColor true means a black background, so colour 7 turns white, and false turns it black.
    // The colour is fixed in the batch, so a change of background needs a new build.
    for (bool black : {true, false}) {
        sw.BackColor = black;
        const TVMDisplayData d = MakeDisplayData(in, sw);
        ASSERT_FALSE(d.Empty);
        ASSERT_EQ(d.Figures.Runs.size(), 1u) << "the face alone, no lines or TIN";
        const TVMRun& r = d.Figures.Runs[0];
        EXPECT_EQ(r.Prim, TVMPrim::Triangles);
        EXPECT_NEAR(TriangleAreaSum(d.Figures, r), 100, 1e-6);
        const TGlRGB fg = black ? TGlRGB{255, 255, 255} : TGlRGB{0, 0, 0};
        EXPECT_EQ(d.Figures.Rgb[size_t(r.First)], fg);
    }
    // Figure mode: the same face is an outline outside a road model.
    sw.Polygon = false;
    const TVMDisplayData f = MakeDisplayData(in, sw);
    EXPECT_EQ(f.Figures.RunCount(TVMPrim::LineStrip) > 0, true);

    TPlotCtl* q = NewPlotCtl();
    InitDrawingDefaults(q);
    TVMDrawLists E;
    MakeDrawLists(*q, TVMSortParams(), E);
    TVMBuildInput ein{q, &E, nullptr, nullptr, {0, 0, 0}, false, false, nullptr};
    sw.Polygon = true;
    // Empty depends on the mode as well as on the drawing: the same lists without figures count as
    // not empty in polygon mode and as empty in figure mode.
    EXPECT_FALSE(MakeDisplayData(ein, sw).Empty);
    sw.Polygon = false;
    EXPECT_TRUE(MakeDisplayData(ein, sw).Empty);
    DeletePlotCtl(q);
}

} // namespace
