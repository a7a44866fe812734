// The platform builders of the scene: the body solids and the edge
// wireframe from a platform document, and the platform's display list
// drawn off screen.
#include "viewer/scene/PlatformModels.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "platform/gdi/Bitmap.h"

#include "viewer/railmodel/tests/PlatTestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>

namespace kel {
namespace {

class PlatformModels : public ::testing::Test {
protected:
    void SetUp() override {
        InstallPlatformBuilders();
        line = folder.AddStraight("A", 0, 0, 0, 100, 10);
    }
    // A platform from 10 to 60 on the straight north-running line A.
    TPFromData& Make(TRDPFormList& l, int type = 0, int posi = 0) {
        TPFromData& p = l.GetItems(l.Add());
        TJpmData& d = p.PForm();
        d.SetResolver(folder.Resolver());
        d.init();
        d.SetPF_TYPE(type);
        EXPECT_TRUE(d.ALine().LoadFromDataFileCtl(folder.Ctl(line)));
        d.ALine().SetSSta(10);
        d.ALine().SetESta(60);
        d.ALine().SetdPit(10);
        d.ALine().SetPF_Posi(posi);
        return p;
    }
    plattest::LineFolder folder;
    std::string line;
};

int PolylineCount(const TKel3DModel& m) {
    int n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += static_cast<int>(m.PolyList(c).size());
    return n;
}

TEST_F(PlatformModels, BodyAndEdgeLinesFromTheDocument) {
    TRDPFormList l;
    for (int posi : {0, 1}) {
        TPFromData& p = Make(l, 0, posi);
        p.MakeObjectModel();
        TKel3DModel_Platform& body = p.Model();
        EXPECT_EQ(body.ModelType(), TModelType::mtDrawFace);
        EXPECT_TRUE(body.CullFace());
        EXPECT_EQ(body.ColorNo, p.PForm().Layers().GetColor(0));
        EXPECT_EQ(body.ColorRGB, ColorNoToRefInColor(body.ColorNo));
        ASSERT_GT(body.VertexCount(), 0);
        // The slab lies on the platform's side of the line (model axes:
        // east, north, height) and over the platform's stations.
        double e0 = 1e9, e1 = -1e9, n0 = 1e9, n1 = -1e9;
        for (int i = 0; i < body.VertexCount(); ++i) {
            const TPointX& v = *body.GetVertex(i);
            e0 = std::min(e0, v.dX);
            e1 = std::max(e1, v.dX);
            n0 = std::min(n0, v.dY);
            n1 = std::max(n1, v.dY);
        }
        EXPECT_NEAR(n0, 10, 1e-6);
        EXPECT_NEAR(n1, 60, 1e-6);
        if (posi == 0)
            EXPECT_LT(e1, 0.01) << "left of a north-running line is west";
        else
            EXPECT_GT(e0, -0.01);
        // Twelve lines: four along the edges, four along the base corners
        // and the two end outlines of slab and base.
        TKel3DModel& edge = p.EdgeModel();
        EXPECT_EQ(edge.ModelType(), TModelType::mtPolyline);
        EXPECT_EQ(edge.GetBaseTColor(0), 0u); // black
        const auto& lines = edge.PolyList(0);
        ASSERT_EQ(lines.size(), 12u);
        const int sections = p.PForm().PlatDList().Count();
        ASSERT_GE(sections, 6); // 10, 20, ... 60
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(lines[static_cast<size_t>(k)].Count, sections) << k;
        const TPlatDData& first = p.PForm().PlatDList().GetItem(0);
        EXPECT_EQ(lines[8].Count, first.Poly3D.Count());
        EXPECT_EQ(lines[9].Count, 5); // the closed base outline
        // The first edge line starts at the first section's point 0.
        const TPointX& a = *edge.GetVertex(lines[0].VertexIdx[0]);
        EXPECT_NEAR(a.dX, first.Poly3D.Points()[0].dY, 1e-9);
        EXPECT_NEAR(a.dY, first.Poly3D.Points()[0].dX, 1e-9);
        l.Clear();
    }
}

TEST_F(PlatformModels, FailedDocumentsAndOtherTypesBuildNothing) {
    TRDPFormList l;
    TPFromData& empty = l.GetItems(l.Add());
    empty.MakeObjectModel();
    EXPECT_EQ(empty.Model().VertexCount(), 0);
    EXPECT_EQ(PolylineCount(empty.EdgeModel()), 0);
    TPFromData& odd = Make(l);
    odd.PForm().SetPF_TYPE(2);
    TKel3DModel m;
    MakePFormEdgeModel(m, odd.PForm());
    EXPECT_EQ(PolylineCount(m), 0);
}

// Paints a list over a 64 x 64 view of model east -8..8, north 20..52.
gdi::TBitmap Paint(TOffscreenGLPanel& panel, std::int32_t id) {
    panel.OnPaint = [id](TGLPanelBase&, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8, 8, 20, 52, -100, 100);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glCallList(static_cast<GLuint>(id));
    };
    panel.PaintOpenGL();
    gdi::TBitmap b;
    panel.Capture(b);
    return b;
}

TEST_F(PlatformModels, DisplayListShowsThePlatformColourBesideTheTrack) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TOffscreenGLPanel panel(64, 64);
    TPointX origin{0, 0, 0};
    TRDPFormList l(&panel, &origin);
    TPFromData& p = Make(l);
    p.PForm().Layers().SetColor(0, 3); // a colour apart from the blue ground
    l.RecreateObj(true, false, TDrawType::dtFace);
    ASSERT_NE(p.GLList_PFORM(), 0);
    ASSERT_NE(p.GLList_PFORM_EDGE(), 0);
    double e0 = 1e9, e1 = -1e9;
    for (int i = 0; i < p.Model().VertexCount(); ++i) {
        e0 = std::min(e0, p.Model().GetVertex(i)->dX);
        e1 = std::max(e1, p.Model().GetVertex(i)->dX);
    }
    ASSERT_LT(e0, e1);
    const gdi::TBitmap b = Paint(panel, p.GLList_PFORM());
    auto px = [](double east) { return static_cast<int>((east + 8) / 16 * 64); };
    // Just inside the platform's outer edge, and across the track.
    EXPECT_EQ(b.Pixel(px(e0 + 0.4), 32) & 0xFFFFFF, p.Model().ColorRGB);
    EXPECT_EQ(b.Pixel(px(4), 32) & 0xFFFFFF, 0xFF0000u); // the blue ground (red low byte)
    // The edge lines are black and run along the platform's edge.
    const gdi::TBitmap e = Paint(panel, p.GLList_PFORM_EDGE());
    int black = 0;
    for (int x = 0; x < 64; ++x)
        black += (e.Pixel(x, 32) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_GE(black, 2);
    EXPECT_EQ(e.Pixel(px(4), 32) & 0xFFFFFF, 0xFF0000u);
    // Freed with the models.
    p.ClearModelData();
    EXPECT_EQ(p.GLList_PFORM(), 0);
}

} // namespace
} // namespace kel
