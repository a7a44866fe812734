// Aerial photos of the model viewer: rasters prepared once per
// magnification, the surface triangles draped over their tiles, the tiles
// and the uncovered triangles in the build.
#include <gtest/gtest.h>

#include "viewer/modelview/DisplayData.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/glview/RstDrape.h"
#include "engine/raster/KelDibz.h"
#include "engine/render/RasterFigure.h"
#include "engine/tin/LuxFile.h"
#include "viewer/modelview/tests/ModelTestUtil.h"

#include <algorithm>

using namespace kel;
using namespace kel::mvtest;

namespace {

// A photo of W x H pixels of 0.5 m, pixel (0, 0) centred at 1000 north,
// 2000 east; the drawing's origin is that point.
struct TPhotoDrawing {
    TPlotCtl* p = NewPlotCtl();
    TLuxFile lux;
    std::vector<TVMTexData> meshTex, soilTex;
    TVMRstList rst;
    TVMDrawLists L;

    TPhotoDrawing(int W, int H) {
        InitDrawingDefaults(p);
        auto* v = NewRec<TSetViewAngle>();
        v->nScale = 500;
        v->dX = 1000;
        v->dY = 2000;
        p->lpViewAngle[0] = v;
        EnsureLayer(p, 0);
        EnsureLayer(p, LU_TIN);
        AddPhoto(p, W, H, 0.5, {1000, 2000, 0}, 0x00FF00);
    }
    ~TPhotoDrawing() { DeletePlotCtl(p); }
    void Triangle(TPointX a, TPointX b, TPointX c) {
        AddPoly(p, BREL_POLYGON, LU_TIN, {a, b, c}, kAllowZEntered);
    }
    TVMBuildInput Input() {
        MakeDrawLists(*p, OriginParams(*p), L);
        meshTex = std::vector<TVMTexData>(size_t(lux.MeshList().Count()));
        soilTex = std::vector<TVMTexData>(size_t(lux.SoilList().Count()));
        TVMBuildInput in{p, &L, &lux.MeshList(), &lux.SoilList(), DrawingOrigin(*p), false, false, nullptr};
        in.ExistedRaster = true;
        in.Rasters = &rst;
        in.MeshTex = &meshTex;
        in.SoilTex = &soilTex;
        return in;
    }
};

TVMSwitches RasterSwitches() {
    TVMSwitches s;
    s.RstDraw = true;
    s.ShapeDraw = false;
    return s;
}

TEST(DisplayTextures, PhotosAreCutOncePerMagnification) {
    TPhotoDrawing d(3000, 1000);
    d.Triangle({990, 2010, 5}, {990, 2030, 6}, {980, 2010, 7});
    const TVMBuildInput in = d.Input();
    ASSERT_TRUE(MakeTextures(in, 100, 2048, true));
    ASSERT_EQ(d.rst.Count(), 1);
    // 3000 pixels at a side of 2048: two columns, the second 952 wide; 1000
    // rows in one row of 1024.
    TVMRstData& r = d.rst.GetItems(0);
    ASSERT_EQ(r.Count(), 2);
    std::vector<int> widths{r.GetItems(0).RstPixWidth, r.GetItems(1).RstPixWidth};
    std::sort(widths.begin(), widths.end());
    EXPECT_EQ(widths, (std::vector<int>{952, 2048}));
    EXPECT_EQ(r.GetItems(0).BmpPixHeight, 1024);
    EXPECT_EQ(r.GetItems(0).RstPixHeight, 1000);
    EXPECT_EQ(d.rst.XYZList().Count(), 1) << "the TIN triangle to drape";

    // The same magnification keeps the prepared raster.
    ASSERT_TRUE(MakeTextures(in, 100, 2048, true));
    EXPECT_EQ(&d.rst.GetItems(0), &r);
    // Half size: 1500 x 500 pixels in one tile of 2048 x 512.
    ASSERT_TRUE(MakeTextures(in, 50, 2048, true));
    ASSERT_EQ(d.rst.GetItems(0).Count(), 1);
    EXPECT_EQ(d.rst.GetItems(0).GetItems(0).RstPixWidth, 1500);
    EXPECT_EQ(d.rst.GetItems(0).GetItems(0).BmpPixHeight, 512);
    EXPECT_EQ(d.rst.RstMagni(), 50);
}

TEST(DisplayTextures, PhotoWithoutPositionIsNotPrepared) {
    TPhotoDrawing d(64, 64);
    // Take the photo's position away.
    for (TBlock* b = d.p->lpTopBlock; b; b = b->lpNext)
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            if (h->nType == BREL_DIBDATA) {
                auto one = FigureDibz(h);
                one->SetPosFlg(false);
                SetFigureDibz(h, *one);
            }
    const TVMBuildInput in = d.Input();
    EXPECT_FALSE(MakeTextures(in, 100, 2048, true));
}

// The build: the draped triangle in the tile that holds it, the triangle
// beside the photo among the plain faces, the tiles drawn after the lines.
TEST(DisplayTextures, DrapedTrianglesGoToTheirTilesTheRestStaysPlain) {
    TPhotoDrawing d(3000, 1000);
    d.Triangle({990, 2010, 5}, {990, 2030, 6}, {980, 2010, 7});    // on the photo
    d.Triangle({2000, 5000, 1}, {2000, 5010, 1}, {1990, 5000, 1}); // beside it
    // A mesh on the photo and one beside it.
    auto& ml = d.lux.MeshList();
    TDwaDelaunay& on = ml.GetItems(ml.Emplace());
    for (double x : {900.0, 950.0})
        for (double y : {2100.0, 2150.0})
            on.AddPoint(x, y, 3);
    on.Mesh2(nullptr);
    TDwaDelaunay& off = ml.GetItems(ml.Emplace());
    for (double x : {3000.0, 3050.0})
        for (double y : {2100.0, 2150.0})
            off.AddPoint(x, y, 3);
    off.Mesh2(nullptr);
    const TVMBuildInput in = d.Input();
    const TVMSwitches sw = RasterSwitches();
    ASSERT_TRUE(RasterDisplay(in, sw));
    d.rst.SetEnabled(MakeTextures(in, 100, 2048, true));
    const TVMDisplayData D = MakeDisplayData(in, sw);
    ASSERT_FALSE(D.Empty);
    EXPECT_TRUE(d.rst.IsCache());
    ASSERT_EQ(D.Figures.Tiles.size(), 1u) << "only the tile that holds a triangle";
    EXPECT_EQ(D.Figures.TilesAt, int(D.Figures.Runs.size()) - 0) << "after the figures' own runs";
    const TPolylineList& xyz = *D.Figures.Tiles[0].Xyz;
    ASSERT_EQ(xyz.Count(), 1);
    for (int k = 0; k < 3; ++k) { // model coordinates: x = east - 2000, y = north - 1000
        EXPECT_GE(xyz[0][k].dX, 10 - 1e-9);
        EXPECT_LE(xyz[0][k].dX, 30 + 1e-9);
        EXPECT_GE(xyz[0][k].dY, -20 - 1e-9);
        EXPECT_LE(xyz[0][k].dY, -10 + 1e-9);
    }
    ASSERT_EQ(D.Figures.RunCount(TVMPrim::Triangles), 1);
    EXPECT_EQ(D.Figures.Runs[0].Count, 3) << "the triangle beside the photo";
    EXPECT_FLOAT_EQ(D.Figures.Xyz[0], 3000.f) << "at east 5000";

    ASSERT_EQ(D.Meshes.size(), 2u);
    EXPECT_EQ(D.Meshes[0].Tiles.size(), 1u) << "the mesh on the photo is draped";
    EXPECT_EQ(D.Meshes[0].RunCount(TVMPrim::Triangles), 0);
    EXPECT_TRUE(D.Meshes[1].Tiles.empty()) << "the mesh beside it is not";
    EXPECT_EQ(D.Meshes[1].Runs.at(0).Count, 6) << "its two faces plain";

    // A second build drapes nothing again and gives the same tiles.
    const TVMDisplayData E = MakeDisplayData(in, sw);
    ASSERT_EQ(E.Figures.Tiles.size(), 1u);
    EXPECT_EQ(E.Figures.Tiles[0].Xyz, D.Figures.Tiles[0].Xyz);
    EXPECT_EQ(E.Figures.Tiles[0].Xyz->Count(), 1);

    // Without the photo switch the triangles are plain faces.
    TVMSwitches plain = sw;
    plain.RstDraw = false;
    const TVMDisplayData P = MakeDisplayData(in, plain);
    EXPECT_TRUE(P.Figures.Tiles.empty());
    EXPECT_EQ(P.Figures.Runs.at(0).Count, 6);
}

} // namespace
