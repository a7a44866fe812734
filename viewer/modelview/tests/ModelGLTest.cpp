// Pixel probes of the display lists, rendered off-screen through EGL: TIN
// triangles coloured by height and a soil layer in its own colour.
#include <gtest/gtest.h>

#include "viewer/modelview/ModelGL.h"

#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/tin/LuxFile.h"
#include "viewer/modelview/tests/ModelTestUtil.h"

#include <GL/gl.h>

#include <new>

using namespace kel;
using namespace kel::mvtest;

namespace {

void Triangle(TPlotCtl* p, TPointX a, TPointX b, TPointX c) { AddPoly(p, BREL_POLYGON, LU_TIN, {a, b, c}, kAllowZEntered); }

// Pixel (x, y from the bottom) as red, green, blue.
TGlRGB At(const gdi::TBitmap& b, int x, int y) {
    const uint32_t v = b.Pixel(x, b.Height() - 1 - y);
    return RGBOf(v); // a colour value, red in the low byte
}

TEST(ModelGL, HeightColouredTinAndSoilLayerColour) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    EnsureLayer(p, LU_TIN);
    // Survey X north, Y east: model x = Y. A low square (0 m) on the left,
    // a high one (100 m) on the right, each two triangles.
    Triangle(p, {0, 0, 0}, {0, 50, 0}, {100, 0, 0});
    Triangle(p, {100, 0, 0}, {0, 50, 0}, {100, 50, 0});
    Triangle(p, {0, 50, 100}, {0, 100, 100}, {100, 50, 100});
    Triangle(p, {100, 50, 100}, {0, 100, 100}, {100, 100, 100});
    TLuxFile lux;
    auto& layer = lux.SoilList().GetItems(lux.SoilList().Emplace());
    TDwaDelaunay& m = layer.GetItems(layer.Emplace());
    for (double x : {200.0, 300.0})
        for (double y : {0.0, 100.0})
            m.AddPoint(x, y, 50);
    m.Mesh2(nullptr);
    layer.GetAttr(0).Color = 0x3000000 + 0x00FF00; // green

    TVMDrawLists L;
    MakeDrawLists(*p, TVMSortParams(), L);
    TVMBuildInput in{p, &L, nullptr, &lux.SoilList(), {0, 0, 0}, false, false, nullptr};
    const TVMDisplayData d = MakeDisplayData(in, TVMSwitches());
    ASSERT_FALSE(d.Empty);

    TOffscreenGLPanel panel(100, 300);
    TVMGLLists lists;
    panel.OnPaint = [&](TGLPanelBase&, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 100, 0, 300, -1000, 1000); // model x 0..100, y 0..300, seen from above
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        if (!lists.Valid)
            UploadDisplayData(d, false, true, lists);
        CallDisplayData(d, lists, true, false);
    };
    panel.BeginOffscreenRendering(100, 300);
    gdi::TBitmap img;
    panel.OffscreenRenderingEx(100, 300, 0, 0, 100, 300, img);
    EXPECT_EQ(At(img, 20, 50), (TGlRGB{0, 255, 128})) << "the lowest height";
    EXPECT_EQ(At(img, 80, 50), (TGlRGB{255, 0, 0})) << "the highest height";
    EXPECT_EQ(At(img, 50, 250), (TGlRGB{0, 255, 0})) << "the soil layer's colour";
    EXPECT_EQ(At(img, 50, 150), (TGlRGB{0, 0, 0})) << "nothing between";
    panel.MakeCurrent();
    lists.Free();
    panel.ReleaseContext();
    DeletePlotCtl(p);
}

} // namespace
