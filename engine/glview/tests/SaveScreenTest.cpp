#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>

#include "engine/glview/GLBMP.h"
#include "engine/glview/GLBitmapSup.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/tests/BoxRasterizer.h"

namespace kel {
namespace {

// Fills the current viewport: red, with the left half green.
void DrawHalves() {
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glColor3f(0, 1, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(0, -1);
    glVertex2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
}

TEST(SaveScreen, CapturesTheViewportOfAnOffscreenRenderAndSavesIt) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TEglOffscreen ctx(64, 32);
    ctx.MakeCurrent();
    glViewport(0, 0, 64, 32);
    DrawHalves();
    TGLBMP img;
    ASSERT_TRUE(img.SaveScreen());
    ASSERT_EQ(img.Width(), 64);
    ASSERT_EQ(img.Height(), 32);
    EXPECT_EQ(img.ColorDepth(), 32);
    // Bottom row first: pixel 0 is the bottom-left one.
    const tagGLRGBQUAD* px = img.GetData();
    EXPECT_EQ(px[0].green, 255);
    EXPECT_EQ(px[0].red, 0);
    EXPECT_EQ(px[63].red, 255);
    EXPECT_EQ(px[31 * 64 + 10].green, 255);
    EXPECT_EQ(px[31 * 64 + 50].red, 255);

    // A viewport away from the origin is captured itself.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glViewport(32, 0, 32, 32);
    DrawHalves();
    ASSERT_TRUE(img.SaveScreen());
    ASSERT_EQ(img.Width(), 32);
    EXPECT_EQ(img.GetData()[0].green, 255); // the viewport's own left half
    EXPECT_EQ(img.GetData()[31].red, 255);

    // Saved through the image writers; an unknown extension fails.
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/savescreen";
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(img.SaveScreen(dir + "/shot.png"));
    EXPECT_GT(std::filesystem::file_size(dir + "/shot.png"), 0u);
    ASSERT_TRUE(img.SaveScreen(dir + "/shot.bmp"));
    TGLBMP back;
    ASSERT_TRUE(back.LoadImage(dir + "/shot.bmp"));
    EXPECT_EQ(back.GetData()[0].green, 255);
    EXPECT_FALSE(img.SaveScreen(dir + "/shot.xyz"));
    TEglOffscreen::Release();
}

TEST(GLBitmapSup, TextBitsAndTheirPlacementByAlignment) {
    auto before = gdi::SetTextRasterizer(std::make_shared<gltest::TBoxRasterizer>());
    TGLBitmapSup s;
    s.SetText("ab", gdi::TGdiRect{2, 3, 6, 4}); // margin width 4, height 1
    ASSERT_EQ(s.Width(), 16);
    ASSERT_EQ(s.Height(), 11);
    EXPECT_EQ(s.RowBytes(), 4);
    // The text box starts at the margin's left and top.
    EXPECT_FALSE(s.BitAt(1, 5));
    EXPECT_TRUE(s.BitAt(2, 3));
    EXPECT_TRUE(s.BitAt(13, 10));
    EXPECT_FALSE(s.BitAt(14, 5));
    EXPECT_FALSE(s.BitAt(5, 2));
    // Most significant bit first, rows bottom-up: the top row is the last.
    EXPECT_EQ(s.Bits()[size_t(10 * 4)], 0x00);    // top row: above the text
    EXPECT_EQ(s.Bits()[size_t(7 * 4)], 0x3F);     // row 3: columns 2 to 7 ...
    EXPECT_EQ(s.Bits()[size_t(7 * 4 + 1)], 0xFC); // ... and 8 to 13
    if (TEglOffscreen::Available()) {
        TEglOffscreen ctx(40, 40);
        ctx.MakeCurrent();
        glViewport(0, 0, 40, 40);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 40, 0, 40, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        s.SetHAlign(glaCenter);
        s.SetVAlign(glaBottom);
        s.glBitmap3d(20.5, 20.5, 0);
        TGLBMP img;
        ASSERT_TRUE(img.SaveScreen());
        // Centred: columns 20 - 8 .. 20 + 7; bottom-aligned: the image's
        // bottom row (text row 10) at y 20.
        auto lit = [&](int x, int y) { return img.GetData()[y * 40 + x].red == 255; };
        EXPECT_TRUE(lit(12 + 2, 20));
        EXPECT_TRUE(lit(12 + 13, 20 + 7));
        EXPECT_FALSE(lit(12 + 2, 20 + 8)); // text row 2 is above the text box
        EXPECT_FALSE(lit(12 + 1, 22));
        TEglOffscreen::Release();
    }
    gdi::SetTextRasterizer(before);
}

} // namespace
} // namespace kel
