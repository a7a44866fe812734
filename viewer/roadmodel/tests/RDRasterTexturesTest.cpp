#include "viewer/roadmodel/RDRasterTextures.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "engine/raster/KelDibz.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace kel {
namespace {

// A red raster of 40 x 40 pixels of 0.5 m whose pixel (0, 0) has its centre
// at world (19.75 north, 0.25 east): it covers east 0..20, north 0..20.
std::unique_ptr<TKelDibz> RedPhoto() {
    auto d = std::make_unique<TKelDibz>();
    d->InitDibzData(1);
    d->OrgDib() = TKelDib(40, 40, 24);
    d->OrgDib().Fill(0x0000FF); // red (0x00BBGGRR)
    d->GetPixPos(0)->X = 0;
    d->GetPixPos(0)->Y = 0;
    d->GetPixPos(1)->X = 40;
    d->GetPixPos(1)->Y = 0;
    *d->GetRealPos(0) = {19.75, 0.25};
    *d->GetRealPos(1) = {19.75, 20.25};
    d->CalcParam();
    d->SetPosFlg(true);
    return d;
}

// A face (X north, Y east, Z) of the ground.
void Face(TPolylineList& l, std::initializer_list<TPointX> pts) {
    TMakePolyline& p = l.Items(l.Add());
    for (const TPointX& q : pts)
        p.AddPoint(q);
}

TEST(RDRasterTextures, APhotoIsDrapedOnTheGroundAndTheRestLeftPlain) {
    TKel3DModel_RDDOV m;
    TRDRasterTextures tex;
    EXPECT_FALSE(tex.Prepare(m, 1.0, 2048)) << "no raster, no texture";
    m.FDIBZList.push_back(RedPhoto());
    // Ground from east 0 to 40, north 0 to 20: half of it under the photo.
    Face(m.FTinXYZList1, {{0, 0, 1}, {0, 40, 1}, {20, 40, 1}});
    Face(m.FTinXYZList1, {{0, 0, 1}, {20, 40, 1}, {20, 0, 1}});
    ASSERT_TRUE(tex.Prepare(m, 1.0, 2048));
    TVMRstList& l = tex.RstList();
    ASSERT_EQ(l.Count(), 1);
    EXPECT_TRUE(l.IsCache());
    EXPECT_GT(l.GetItems(0).XYZList()[0]->Count(), 0);
    // The part east of the photo is left for the plain surface.
    ASSERT_GT(l.XYZList().Count(), 0);
    for (const TMakePolyline* p : l.XYZList().List())
        for (const TPointX& q : p->Points())
            EXPECT_GE(q.dY, 20 - 1e-6);
    // The model's own faces are untouched.
    EXPECT_EQ(m.FTinXYZList1.Count(), 2);

    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TOffscreenGLPanel panel(64, 64);
    m.FGLPanel = &panel;
    m.FOffset = {2, 0, 0}; // two metres east
    std::vector<unsigned> ids;
    panel.OnPaint = [&](TGLPanelBase&, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        tex.DrawTiles(m, ids);
    };
    panel.PaintOpenGL();
    gdi::TBitmap b;
    panel.Capture(b);
    EXPECT_EQ(ids.size(), 1u);
    // Window x is east (shifted by 2), y north; Pixel rows count from the top.
    EXPECT_EQ(b.Pixel(12, 63 - 10), 0x0000FFu) << "the photo";
    EXPECT_EQ(b.Pixel(3, 63 - 1), 0x0000FFu);
    EXPECT_EQ(b.Pixel(30, 63 - 10), 0u) << "no photo beyond it";
    EXPECT_EQ(b.Pixel(12, 63 - 30), 0u) << "nothing north of the ground";
    panel.MakeCurrent();
    ASSERT_TRUE(glIsTexture(ids[0]));
    panel.ReleaseContext();
    m.FTexIDList = ids;
    m.ClearTexIDs();
    panel.MakeCurrent();
    EXPECT_FALSE(glIsTexture(ids[0]));
    panel.ReleaseContext();
}

} // namespace
} // namespace kel
