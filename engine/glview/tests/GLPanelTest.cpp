/*
 * Runs the panel code on real off-screen contexts and judges it by captured pixels, selection
 * hits, matrices and whether a context is left current. Paint handlers draw simple quads, and the
 * panel calls them for painting, picking and tiles alike. Context state carries over between
 * calls, so tests release what they make current before checking how the panel acquires a context
 * itself.
 */
#include "engine/glview/GLPanel.h"
#include "engine/glview/GLOffscreen.h"

#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace kel {
namespace {

// Has to be a macro: GTEST_SKIP returns from the enclosing function, and from a helper it would
// leave the test running.
#define REQUIRE_EGL()                                                                                        \
    if (!TEglOffscreen::Available())                                                                         \
    GTEST_SKIP() << "no off-screen OpenGL on this machine"

// Window pixel (x, y from the bottom) of a captured bitmap (scanline 0 the top row).
std::uint32_t At(const gdi::TBitmap& b, int x, int y) {
    // Flips the row: in a bitmap 16 high, y = 8 from the bottom is scanline 7.
    return b.Pixel(x, b.Height() - 1 - y);
}

void Quad(double x0, double y0, double x1, double y1, double z) {
    // Colour or selection name must be set before the call, since glLoadName is not allowed
    // between glBegin and glEnd.
    glBegin(GL_QUADS);
    glVertex3d(x0, y0, z);
    glVertex3d(x1, y0, z);
    glVertex3d(x1, y1, z);
    glVertex3d(x0, y1, z);
    glEnd();
}

TEST(GLPanel, WithoutPaintHandlerPaintsBlackAndPicksNothing) {
    REQUIRE_EGL();
    TOffscreenGLPanel panel(16, 16);
    panel.MakeCurrent();
    // Clearing to white first means that the black found later can only come from PaintOpenGL.
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    panel.ReleaseContext();
    panel.PaintOpenGL();
    EXPECT_FALSE(GLContextIsCurrent()) << "painting releases the context";
    gdi::TBitmap b;
    panel.Capture(b);
    EXPECT_EQ(At(b, 8, 8), 0u);
    GLuint buf[64];
    EXPECT_EQ(panel.Selection(8, 8, buf, 64), 0);
    EXPECT_EQ(panel.Depth(), 24);
    EXPECT_EQ(panel.BPP(), 24);
}

TEST(GLPanel, InitRunsOncePerContextAndQueriesUseTheCurrentOne) {
    REQUIRE_EGL();
    int inits = 0;
    TOffscreenGLPanel a(40, 30), b(20, 10);
    a.OnInit = [&](TGLPanelBase&) { ++inits; };
    a.PaintOpenGL();
    a.PaintOpenGL();
    EXPECT_EQ(inits, 1);
    // The stencil buffer belongs to the context's configuration, so the change needs a new
    // context, and OnInit must set that one up again.
    a.SetOptions(GlOpt(gloDoubleBuffer) | GlOpt(gloDepth) | GlOpt(gloStencil));
    a.PaintOpenGL();
    EXPECT_EQ(inits, 2) << "new options make a new context";

    GLint vp[4];
    b.GetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 20) << "with nothing current the panel's own context answers";
    EXPECT_FALSE(GLContextIsCurrent());
    a.MakeCurrent();
    // The 8 bits are those requested for panel a, whose context is current and so answers b's
    // query.
    EXPECT_EQ(b.GetInteger(GL_STENCIL_BITS), 8) << "another panel's current context is used";
    EXPECT_TRUE(GLContextIsCurrent()) << "and left current";
    a.ReleaseContext();
    // Display lists, glBegin and the selection mode used here exist only in a compatibility
    // context.
    EXPECT_NE(b.GetString(GL_VERSION).find("Compatibility"), std::string::npos);
}

TEST(GLPanel, DisplayListsNeedACurrentContext) {
    REQUIRE_EGL();
    TOffscreenGLPanel p(8, 8);
    try {
        p.MakeDisplayList();
        FAIL();
    } catch (const EKelError& e) {
        // The escapes keep the question marks and the bracket from being read as a trigraph; the
        // text itself holds three plain question marks.
        EXPECT_STREQ(e.what(), "ERROR : glGenLists(\?\?\?)");
    }
    p.MakeCurrent();
    const GLuint list = p.MakeDisplayList();
    EXPECT_NE(list, 0u);
    EXPECT_TRUE(glIsList(list));
    p.ReleaseContext();
    // Called with nothing current, so the panel has to make its own context current to delete the
    // list.
    p.FreeDisplayList(list);
    p.MakeCurrent();
    EXPECT_FALSE(glIsList(list));
    p.ReleaseContext();
}

// The parameter is true for the orthographic view and false for the perspective one.
class PickScene : public ::testing::TestWithParam<bool> {};

TEST_P(PickScene, PicksOnlyWhatLiesUnderTheRegion) {
    REQUIRE_EGL();
    TOffscreenGLPanel p(64, 64);
    p.SetOrthographic(GetParam());
    bool sawSelectionMode = false;
    p.OnPaint = [&](TGLPanelBase& s, bool) {
        sawSelectionMode = sawSelectionMode || s.SelectionMode();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // In selection mode glLoadName replaces the top of the name stack, so Selection must have
        // pushed an entry before the handler runs.
        glLoadName(1);
        Quad(-12, -5, -4, 5, -30);
        glLoadName(2);
        Quad(4, -5, 12, 5, -30);
    };
    GLuint buf[64] = {};
    // In the orthographic view the half width is 20.7107, so x = 8 lands at 32 + 32 * 8 / 20.7107,
    // about 44. The perspective view is narrower at depth 30, which moves the same point out to
    // 52.
    const int xRight = GetParam() ? 44 : 52; // x = 8 on screen
    ASSERT_EQ(p.Selection(xRight, 32, buf, 64), 1);
    // A hit record holds the name count, the nearest and the farthest depth, then the names, so
    // the first name is at index 3.
    EXPECT_EQ(buf[3], 2u) << "the name of the right quad";
    EXPECT_TRUE(sawSelectionMode);
    EXPECT_FALSE(p.SelectionMode());
    EXPECT_EQ(p.Selection(32, 32, buf, 64), 0) << "the gap between the quads";
    // Y counts from the top here: row 5 lies about 17 units above the centre, while the quads end
    // at 5.
    EXPECT_EQ(p.Selection(xRight, 5, buf, 64), 0) << "above the quads";
    if (GetParam()) {
        EXPECT_NEAR(p.Ortho().Top, 20.7107, 1e-4);
        EXPECT_DOUBLE_EQ(p.Ortho().Left, -p.Ortho().Top);
    }
}
INSTANTIATE_TEST_SUITE_P(PerspectiveAndOrtho, PickScene, ::testing::Values(false, true));

TEST(GLPanel, ProjectAndUnProjectUseTheLastMatrices) {
    REQUIRE_EGL();
    TOffscreenGLPanel p(50, 40);
    p.OnPaint = [](TGLPanelBase&, bool) { glTranslated(1, 2, -20); };
    p.MakeCurrent();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    p.ApplyProjection(50.0 / 40.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(1, 2, -20);
    double wx, wy, wz, ox, oy, oz;
    p.Project(0, 0, 0, wx, wy, wz);
    // The origin is moved by (1, 2), so it must appear right of the centre x = 25 and above y =
    // 20, counted from the bottom.
    EXPECT_GT(wx, 25);
    EXPECT_GT(wy, 20);
    // Passing back the projected depth wz as well is what makes the point unique; x and y alone
    // describe a line.
    p.UnProject(wx, wy, wz, ox, oy, oz);
    EXPECT_NEAR(ox, 0, 1e-6);
    EXPECT_NEAR(oy, 0, 1e-6);
    EXPECT_NEAR(oz, 0, 1e-6);
    p.ReleaseContext();
}

TEST(GLPanel, OffscreenTilesShiftTheViewport) {
    REQUIRE_EGL();
    TOffscreenGLPanel p(8, 8);
    int inits = 0;
    p.OnInit = [&](TGLPanelBase&) { ++inits; };
    // Three bands across a virtual screen of 60 x 40: red, green, blue.
    p.OnPaint = [](TGLPanelBase&, bool offscreen) {
        EXPECT_TRUE(offscreen);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The handler always describes the whole 60 x 40 screen. The panel's viewport picks the
        // tile, so the handler needs no tile position.
        glOrtho(0, 60, 0, 40, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3ub(255, 0, 0);
        Quad(0, 0, 20, 20, 0);
        glColor3ub(0, 255, 0);
        Quad(20, 0, 40, 20, 0);
        glColor3ub(0, 0, 255);
        Quad(40, 0, 60, 40, 0);
    };
    p.BeginOffscreenRendering(20, 20);
    gdi::TBitmap tile;
    // The arguments are the virtual size, the tile's corner counted from the bottom left, and the
    // tile's size.
    p.OffscreenRenderingEx(60, 40, 20, 0, 20, 20, tile);
    EXPECT_EQ(tile.Width(), 20);
    EXPECT_EQ(tile.BitCount(), 24);
    EXPECT_EQ(At(tile, 0, 0), 0x0000FF00u) << "x 20..39, y 0..19 of the virtual screen";
    EXPECT_EQ(At(tile, 19, 19), 0x0000FF00u);
    // The tile at (40, 20) holds only the blue band, the one band that reaches up to y = 40.
    const gdi::TDIBSectionRec* dib = p.OffscreenRenderingEx_DIB(60, 40, 40, 20, 20, 20);
    EXPECT_EQ(dib->Pixels[0], 255) << "blue byte of the bottom-left pixel of the top-right tile";
    p.OffscreenRenderingEx(60, 40, 0, 20, 20, 20, tile);
    // Black here also shows that nothing of the blue tile before it remains.
    EXPECT_EQ(At(tile, 10, 10), 0u) << "the top-left tile is empty";
    EXPECT_EQ(inits, 3) << "the init handler runs for every tile";
    EXPECT_FALSE(GLContextIsCurrent());
    p.EndOffscreenRendering();
    EXPECT_FALSE(p.OffscreenActive());

    gdi::TBitmap whole(60, 40, 24);
    // Renders in one pass, with no Begin and End around it. Pixels have red in the low byte, so
    // blue reads 0x00FF0000.
    p.OffscreenRendering(whole);
    EXPECT_EQ(At(whole, 50, 30), 0x00FF0000u);
    EXPECT_EQ(At(whole, 5, 5), 0x000000FFu);
    EXPECT_EQ(At(whole, 5, 30), 0u);
    EXPECT_THROW(p.BeginOffscreenRendering(0, 10), EKelError);
}

} // namespace
} // namespace kel
