#include "viewer/roadview/PictureOutput.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"

#include <GL/gl.h>
#include <jpeglib.h>
#include <png.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

namespace fs = std::filesystem;

struct TmpDir {
    fs::path dir = fs::temp_directory_path() / ("s45pic_" + std::to_string(::getpid()));
    TmpDir() { fs::create_directories(dir); }
    ~TmpDir() { fs::remove_all(dir); }
    std::string operator()(const std::string& n) const { return (dir / n).string(); }
};

TEST(PictureOutput, TileListIsBottomOriginWithRestsLast) {
    const auto t = TileList({0, 0, 1000, 700});
    // 512 x 512 at (0, 0), 488 x 512 at (512, 0), 512 x 188 at (0, 512), 488 x 188 at (512, 512).
    const std::vector<TTile> want = {{{0, 0, 512, 512}, 0, 188},
                                     {{512, 0, 488, 512}, 512, 188},
                                     {{0, 512, 512, 188}, 0, 0},
                                     {{512, 512, 488, 188}, 512, 0}};
    EXPECT_EQ(t, want);
    EXPECT_EQ(TileList({0, 0, 512, 512}).size(), 1u);
    const auto one = TileList({10, 20, 511, 511});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (TTile{{10, 20, 511, 511}, 0, 0}));
    EXPECT_TRUE(TileList({0, 0, 0, 5}).empty());
}

TEST(PictureOutput, SizesLineFactorsAndScreenDivision) {
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.UnitMode = 1;
    info.DPI = 300;
    info.Width = 100;
    info.Height = 50;
    info.LineWeight = 4;
    auto s = GetPictureSize(info, 0, 0);
    EXPECT_EQ(s.Width, 1182);
    EXPECT_EQ(s.Height, 591);
    EXPECT_NEAR(s.LineFactor, 4.17, 0.005);
    info.LineWeight = 1;
    info.DPI = 96;
    EXPECT_DOUBLE_EQ(GetPictureSize(info, 0, 0).LineFactor, 1.0); // 0.33 raised to 1
    info.UnitMode = 2;
    info.Width = 1;
    info.Height = 1;
    EXPECT_EQ(GetPictureSize(info, 0, 0).Width, 38); // 10 mm at 96 DPI: 37.8 up
    info.SizeMode = 0;
    s = GetPictureSize(info, 801, 600);
    EXPECT_EQ(s.Width, 801);
    EXPECT_FALSE(s.FactorSet);

    TBounds a, b;
    ASSERT_TRUE(GetDivBounds(2, 801, 600, a, b));
    EXPECT_EQ(a, (TBounds{0, 0, 400, 600}));
    EXPECT_EQ(b, (TBounds{400, 0, 400, 600})); // column 800 stays background
    ASSERT_TRUE(GetDivBounds(0, 800, 600, a, b));
    EXPECT_EQ(a, (TBounds{0, 150, 400, 300}));
    EXPECT_FALSE(GetDivBounds(4, 800, 600, a, b));

    EXPECT_EQ(PictureTypeOf("/a/b.PnG"), TPictureType::Png);
    EXPECT_EQ(PictureTypeOf("x.jpg"), TPictureType::Jpeg);
    EXPECT_EQ(PictureTypeOf("x.tif"), TPictureType::Bmp);
    EXPECT_EQ(PictureTypeOf("dir.png/x"), TPictureType::Bmp);
}

// A test pattern that varies over the whole view: a perspective ground of
// coloured quads.
void PaintPattern(TGLPanelBase&, bool) {
    glClearColor(0.2f, 0.3f, 0.4f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, -2, -12);
    glRotated(25, 1, 0, 0);
    glBegin(GL_QUADS);
    for (int i = -6; i < 6; ++i)
        for (int j = -6; j < 6; ++j) {
            glColor3ub(static_cast<GLubyte>(40 + 17 * (i + 6)), static_cast<GLubyte>(40 + 17 * (j + 6)),
                       static_cast<GLubyte>((i + j) & 1 ? 220 : 30));
            glVertex3d(i, 0, j);
            glVertex3d(i + 1, 0, j);
            glVertex3d(i + 1, 0, j + 1);
            glVertex3d(i, 0, j + 1);
        }
    glEnd();
}

TEST(PictureOutput, TiledPictureEqualsOneWholeRender) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL";
    TOffscreenGLPanel panel(1000, 700);
    panel.OnPaint = PaintPattern;
    gdi::TBitmap whole(1000, 700, 24);
    panel.OffscreenRendering(whole);
    TPanelOffscreenView view(panel);
    TBigBitmap bb;
    RenderToBigBitmap(view, 1000, 700, bb);
    ASSERT_EQ(bb.Width(), 1000);
    int differ = 0;
    for (int y = 0; y < 700; ++y)
        if (std::memcmp(bb.Scanline(y), whole.ScanLine(y), 3000) != 0)
            ++differ;
    EXPECT_EQ(differ, 0);
    // The pattern is not flat: the rows across the seams at y 512 hold detail.
    EXPECT_NE(whole.Pixel(100, 511), whole.Pixel(900, 511));
    EXPECT_FALSE(panel.OffscreenActive());
}

std::vector<std::uint8_t> ReadAll(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// A picture whose pixels depend on place, so that a row or colour mistake shows.
void FillPattern(TBigBitmap& bb, int w, int h) {
    bb.SetBitmaps(w, h, TBigBitmapPixelFormat::bbpf24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bb.Canvas().SetPixel(x, y,
                                 static_cast<gdi::TColorRef>((x * 255 / w) | (y * 255 / h) << 8 | 0x400000));
}

TEST(PictureOutput, PngDecodesBackToTheSamePixels) {
    TmpDir tmp;
    TBigBitmap bb;
    FillPattern(bb, 37, 23);
    const std::string name = tmp("p.png");
    WritePicturePNG(bb, name);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, name.c_str()));
    img.format = PNG_FORMAT_BGR;
    std::vector<std::uint8_t> px(PNG_IMAGE_SIZE(img));
    ASSERT_TRUE(png_image_finish_read(&img, nullptr, px.data(), 0, nullptr));
    ASSERT_EQ(img.width, 37u);
    ASSERT_EQ(img.height, 23u);
    for (int y = 0; y < 23; ++y)
        EXPECT_EQ(std::memcmp(px.data() + y * 37 * 3, bb.Scanline(y), 37 * 3), 0) << y;
}

TEST(PictureOutput, JpegDecodesBackWithinTolerance) {
    TmpDir tmp;
    TBigBitmap bb;
    FillPattern(bb, 64, 48);
    const std::string name = tmp("p.jpg");
    WritePictureJPEG(bb, name);
    const auto bytes = ReadAll(name);
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, bytes.data(), bytes.size());
    ASSERT_EQ(jpeg_read_header(&c, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&c);
    ASSERT_EQ(c.output_width, 64u);
    ASSERT_EQ(c.output_height, 48u);
    std::vector<std::uint8_t> row(64 * 3);
    int worst = 0;
    while (c.output_scanline < c.output_height) {
        const int y = static_cast<int>(c.output_scanline);
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&c, &p, 1);
        const std::uint8_t* s = bb.Scanline(y);
        for (int x = 0; x < 64; ++x)
            for (int k = 0; k < 3; ++k)
                worst = std::max(worst, std::abs(int(row[3 * x + k]) - int(s[3 * x + 2 - k])));
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    EXPECT_LE(worst, 24);
}

TEST(PictureOutput, SavePictureChoosesTheWriterAndRefusesHugeSizes) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL";
    TmpDir tmp;
    TOffscreenGLPanel panel(2, 2);
    panel.OnPaint = PaintPattern;
    TPanelOffscreenView view(panel);
    double weight = 0;
    int restored = 0;
    TPictureSource src;
    src.View = &view;
    src.ClientWidth = 2;
    src.ClientHeight = 2;
    src.SetLineWeight = [&](double w) {
        weight = w;
        if (w == 1.0)
            ++restored;
    };
    SavePicture(tmp("a.bmp"), TSavePictureInfo{}, src);
    EXPECT_EQ(fs::file_size(tmp("a.bmp")), 70u);
    SavePicture(tmp("a.PNG"), TSavePictureInfo{}, src);
    EXPECT_EQ(ReadAll(tmp("a.PNG"))[1], 'P');
    SavePicture(tmp("a"), TSavePictureInfo{}, src);
    EXPECT_EQ(ReadAll(tmp("a"))[0], 'B');
    TSavePictureInfo huge;
    huge.SizeMode = 1;
    huge.Width = 20000;
    huge.Height = 20000;
    EXPECT_THROW(SavePicture(tmp("h.bmp"), huge, src), EBigBitmapError);
    EXPECT_FALSE(fs::exists(tmp("h.bmp")));
    EXPECT_EQ(weight, 1.0);
    EXPECT_EQ(restored, 4);
}

} // namespace
} // namespace kel
