/*
 * Checks TGLBMP against small image files built byte by byte, against files it saves itself and
 * against textures in real off-screen contexts. File tests use a fixture that writes bytes into a
 * directory of their own and then load them by path; the others fill pixels in memory. Two row
 * orders run through the expectations: GetData starts at the bottom row of the picture, while
 * GetScanline(0) is the top row. The texture tests need a current context before a texture is made
 * and are skipped where no off-screen OpenGL exists.
 */
#include "engine/glview/GLBMP.h"

#include "engine/glview/GLOffscreen.h"
#include "platform/gdi/Bitmap.h"

#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace kel {
namespace {

namespace fs = std::filesystem;

// Gives each test a directory named after the test, so equal file names in two tests cannot
// collide.
class GLBMPFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(KEL_TEST_OUTPUT_DIR) /
               ("glbmp_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An existing directory is no error here, so files of an earlier run may remain until a
        // test writes them again.
        fs::create_directories(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // a test loads the file. Opening truncates, so a shorter text under the same name leaves
        // no tail of the longer one, which the truncation test relies on.
        std::ofstream(Path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path dir_;
};

// A 24-bit BMP whose top-left pixel is white and whose first and last
// columns hold red; width not a multiple of 4.
std::vector<std::uint8_t> SampleBmp(int w, int h) {
    // At 24 bits a row of 5 pixels takes 15 bytes and is stored as 16, so a reader must skip the
    // row padding.
    gdi::TBitmap b(w, h, 24);
    b.Fill(0x00FFFFFF);
    // Starting at row 1 keeps the whole top row white, including the top-left pixel that supplies
    // the padding colour. Colours hold red in the low byte, so 0x0000FF is red.
    for (int y = 1; y < h; ++y) {
        b.SetPixel(0, y, 0x0000FF);
        b.SetPixel(w - 1, y, 0x0000FF);
    }
    return b.SaveToBytes();
}

// 1000 x 300 grows to 1024 x 512. The picture fills columns 0 to 999 of memory rows 0 to 299; the
// remainder is padding.
TEST_F(GLBMPFiles, PadsToPowersOfTwoInTheTopLeftColour) {
    Write("wide.bmp", SampleBmp(1000, 300));
    TGLBMP img;
    ASSERT_TRUE(img.LoadImage(Path("wide.bmp")));
    EXPECT_EQ(img.Width(), 1024);
    EXPECT_EQ(img.Height(), 512);
    EXPECT_EQ(img.ColorDepth(), 32);
    // The picture keeps its bottom-left corner: memory row 0 is its bottom row.
    EXPECT_EQ(img.GetData()[0], (tagGLRGBQUAD{255, 0, 0, 255}));
    EXPECT_EQ(img.GetData()[1], (tagGLRGBQUAD{255, 255, 255, 255}));
    // Column 999 is red in this row, so white at 1000 shows that the padding takes the corner
    // colour and does not repeat the edge.
    EXPECT_EQ(img.GetData()[1000], (tagGLRGBQUAD{255, 255, 255, 255})) << "padding on the right";
    EXPECT_EQ(img.GetScanline(0)[5], (tagGLRGBQUAD{255, 255, 255, 255})) << "padding above";
    // Scanline 212 is memory row 299, the highest one the picture covers.
    EXPECT_EQ(img.GetScanline(511 - 299)[0], (tagGLRGBQUAD{255, 255, 255, 255})) << "the picture's top row";
    ASSERT_TRUE(img.SetAutoAlpha());
    EXPECT_EQ(img.GetScanline(0)[5].alpha, 0) << "padding becomes transparent";
    EXPECT_DOUBLE_EQ(img.Bounds().Left, 0.0);
    // The red column 999 is the last opaque one, and the bound lies one past it: 1000 / 1024.
    EXPECT_DOUBLE_EQ(img.Bounds().Right, 1000.0 / 1024.0);

    Write("square.bmp", SampleBmp(512, 512));
    TGLBMP sq;
    ASSERT_TRUE(sq.LoadImage(Path("square.bmp")));
    EXPECT_EQ(sq.Width(), 512);
    // Both sides are already powers of two, so the data stays at 3 bytes per pixel: 786432 bytes.
    EXPECT_EQ(sq.ImageSize(), 512 * 512 * 3) << "not padded";
}

TEST_F(GLBMPFiles, ReadsPaletteAndBitFieldImages) {
    // 4-bit, 2 x 1: palette entry 1 red, 2 blue; high nibble first.
    std::vector<std::uint8_t> b4 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 64, 0, 0, 0, 40, 0, 0, 0, 2,
                                    0,   0,   0, 1, 0, 0, 0, 1, 0, 4, 0,       0, 0, 0, 0,  0, 0, 0, 0,
                                    0,   0,   0, 0, 0, 0, 0, 0, 0, 0, 0,       0, 0, 0, 0,  0, 0, 0};
    // Cuts the list to exactly 54 bytes, the file header of 14 and the info header of 40. The
    // palette of 16 entries of 4 bytes then starts at 54 and the pixels at 118, the offset stored
    // in byte 10.
    b4.resize(54, 0);
    std::vector<std::uint8_t> pal(64, 0);
    pal[4 + 2] = 255; // entry 1: blue, green, red, reserved
    pal[8 + 0] = 255; // entry 2
    b4.insert(b4.end(), pal.begin(), pal.end());
    // 0x12 selects entry 1 for the left pixel and entry 2 for the right one. The three zeros fill
    // the row up to 4 bytes.
    b4.insert(b4.end(), {0x12, 0, 0, 0});
    Write("p4.bmp", b4);
    TGLBMP a;
    ASSERT_TRUE(a.LoadImage(Path("p4.bmp")));
    EXPECT_EQ(a.GetData()[0], (tagGLRGBQUAD{255, 0, 0, 255}));
    EXPECT_EQ(a.GetData()[1], (tagGLRGBQUAD{0, 0, 255, 255}));

    // 16-bit with bit-field masks 5-6-5, and uncompressed (5-5-5).
    auto b16 = [](std::uint32_t comp, std::uint16_t px) {
        // Builds a 1 x 1 image whose pixel offset is 66: 54 header bytes and three masks of 4
        // bytes. The masks are written for both compression values, so with comp 0 a reader has to
        // reach the pixel through the offset.
        std::vector<std::uint8_t> v = {'B',
                                       'M',
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       66,
                                       0,
                                       0,
                                       0,
                                       40,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0,
                                       0,
                                       0,
                                       1,
                                       0,
                                       16,
                                       0,
                                       static_cast<std::uint8_t>(comp),
                                       0,
                                       0,
                                       0};
        v.resize(54, 0);
        // Each mask is stored low byte first: 0xF800 becomes 00 F8 00 00.
        for (std::uint32_t m : {0xF800u, 0x07E0u, 0x001Fu})
            for (int k = 0; k < 4; ++k)
                v.push_back(static_cast<std::uint8_t>(m >> (8 * k)));
        v.push_back(static_cast<std::uint8_t>(px));
        v.push_back(static_cast<std::uint8_t>(px >> 8));
        v.push_back(0);
        v.push_back(0);
        return v;
    };
    Write("bf.bmp", b16(3, 0xF81F)); // full red and blue, no green
    TGLBMP c;
    ASSERT_TRUE(c.LoadImage(Path("bf.bmp")));
    // Five set bits must widen to 255; a plain shift by 3 would give 248.
    EXPECT_EQ(c.GetData()[0], (tagGLRGBQUAD{255, 0, 255, 255}));
    // 0x7C00 sets bits 10 to 14, which is full red in 5-5-5. Read as 5-6-5 it would give half red
    // and half green, so the masks present in the file must not be applied here.
    Write("555.bmp", b16(0, 0x7C00));
    TGLBMP d;
    ASSERT_TRUE(d.LoadImage(Path("555.bmp")));
    EXPECT_EQ(d.GetData()[0], (tagGLRGBQUAD{255, 0, 0, 255})) << "uncompressed 16-bit images are 5-5-5";
}

TEST_F(GLBMPFiles, TgaWithIdFieldAndTopDownRows) {
    std::vector<std::uint8_t> t(18, 0);
    // The three ID bytes lie between the 18-byte header and the pixels. A reader that did not skip
    // them would shift every colour byte by three.
    t[0] = 3; // ID field of 3 bytes
    t[2] = 2;
    t[12] = 2;
    t[14] = 2;
    t[16] = 32;
    t[17] = 0x20; // top-down
    t.insert(t.end(), {'a', 'b', 'c'});
    // Rows top first: red, green / blue, half-transparent white.
    t.insert(t.end(), {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 128});
    Write("id.tga", t);
    TGLBMP img;
    ASSERT_TRUE(img.LoadImage(Path("id.tga")));
    // Pixels are stored blue, green, red, alpha. The file's first row has to end up as the top
    // scanline, although memory starts at the bottom.
    EXPECT_EQ(img.GetScanline(0)[0], (tagGLRGBQUAD{255, 0, 0, 255}));
    EXPECT_EQ(img.GetScanline(1)[1], (tagGLRGBQUAD{255, 255, 255, 128}));
    t[2] = 10; // run-length images are refused
    Write("rle.tga", t);
    EXPECT_FALSE(img.LoadImage(Path("rle.tga")));
}

TEST_F(GLBMPFiles, SavedImagesReadBack) {
    TGLBMP img;
    img.InitEmpty(4, 2);
    // The red value i * 30 runs from 0 to 210 and differs for each pixel, so a swapped row or
    // column shows up.
    for (int i = 0; i < 8; ++i)
        img.GetData()[i] = {static_cast<std::uint8_t>(i * 30), 10, 200, 255};
    // The upper-case endings check that the format is chosen from the extension regardless of
    // case.
    ASSERT_TRUE(img.SaveImage(Path("a.TGA")));
    ASSERT_TRUE(img.SaveImage(Path("a.bmp")));
    ASSERT_TRUE(img.SaveImage(Path("a.PNG")));
    ASSERT_TRUE(img.SaveImage(Path("a.jpg")));
    EXPECT_FALSE(img.SaveImage(Path("a.gif")));
    // These two formats are lossless, so the pixels are compared exactly.
    for (const char* name : {"a.TGA", "a.bmp"}) {
        TGLBMP back;
        ASSERT_TRUE(back.LoadImage(Path(name))) << name;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(back.GetData()[i], img.GetData()[i]) << name << i;
    }
    TGLBMP png;
    EXPECT_FALSE(png.LoadImage(Path("a.PNG"))) << ".png cannot be loaded";
    // libpng reads the PNG: the top row first.
    png_image pi{};
    // The simplified libpng interface wants the structure zeroed and its version set before
    // reading begins.
    pi.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&pi, Path("a.PNG").c_str()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which computes the buffer from it.
    pi.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(pi));
    ASSERT_TRUE(png_image_finish_read(&pi, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(pi.width, 4u);
    // With a width of 4, memory row 1 starts at pixel 4, whose red is 120.
    EXPECT_EQ(rgb[0], 4 * 30) << "top-left is memory row 1";
    EXPECT_EQ(rgb[2], 200);
    TGLBMP jpg;
    ASSERT_TRUE(jpg.LoadImage(Path("a.jpg")));
    // JPEG is lossy, so only nearness is asked. Blue is 200 in the whole image.
    EXPECT_NEAR(jpg.GetData()[0].blue, 200, 24);
}

TEST(GLBMP, MaskIsTheSilhouetteInOneColour) {
    TGLBMP img;
    img.InitEmpty(2, 1);
    img.GetData()[0] = {1, 2, 3, 0};
    img.GetData()[1] = {4, 5, 6, 255};
    // The colour has red in its low byte, so 0x00332211 becomes red 0x11, green 0x22, blue 0x33.
    // Alpha comes from the source pixel, 0 or 255.
    img.MakeMaskBmp(0x00332211, true);
    ASSERT_NE(img.MaskBMP(), nullptr);
    // Mirrored: the opaque pixel moves to the left.
    EXPECT_EQ(img.MaskBMP()->GetData()[0], (tagGLRGBQUAD{0x11, 0x22, 0x33, 255}));
    EXPECT_EQ(img.MaskBMP()->GetData()[1].alpha, 0);
    TGLBMP* first = img.MaskBMP();
    // Another colour and no mirroring still leave the same mask object in place.
    img.MakeMaskBmp(0, false);
    EXPECT_EQ(img.MaskBMP(), first) << "made once";
}

TEST(GLBMP, AutoBoundsWithoutAndWithOpaquePixels) {
    TGLBMP none;
    // Without pixels the call reports failure and the vertical bounds span the full texture, with
    // 1 at the top.
    EXPECT_FALSE(none.SetAutoBounds());
    EXPECT_DOUBLE_EQ(none.Bounds().Top, 1.0);
    EXPECT_DOUBLE_EQ(none.Bounds().Bottom, 0.0);
    TGLBMP img;
    img.InitEmpty(8, 4);
    // The bounds expected below need all other pixels to be transparent after InitEmpty.
    img.GetScanline(1)[2].alpha = 255;
    img.GetScanline(2)[5].alpha = 255;
    ASSERT_TRUE(img.SetAutoBounds());
    EXPECT_DOUBLE_EQ(img.Bounds().Left, 2.0 / 8);
    // The right bound is one past the last opaque column: (5 + 1) / 8.
    EXPECT_DOUBLE_EQ(img.Bounds().Right, 6.0 / 8);
    EXPECT_DOUBLE_EQ(img.Bounds().Top, (4 - 1 + 1) / 4.0);
    EXPECT_DOUBLE_EQ(img.Bounds().Bottom, (4 - 2) / 4.0);
    // The mode passed for S is not taken and GL_REPEAT stands, while GL_CLAMP is taken for T.
    img.SetTextureWrap(0x812F /* GL_CLAMP_TO_EDGE */, GL_CLAMP);
    EXPECT_EQ(img.TexWrapS(), GL_REPEAT);
    EXPECT_EQ(img.TexWrapT(), GL_CLAMP);
    img.SetJPGQuality(500);
    EXPECT_EQ(img.JpgQuality(), 100);
}

TEST_F(GLBMPFiles, TruncatedAndMutatedFilesFailCleanly) {
    const std::vector<std::uint8_t> bmp = SampleBmp(5, 3);
    std::vector<std::uint8_t> tga(18, 0);
    tga[2] = 2;
    tga[12] = 3;
    tga[14] = 2;
    tga[16] = 24;
    tga.resize(18 + 18, 7);
    // The fixed seed makes the same mutations on each run, so a failing round can be repeated.
    std::mt19937 rng(110);
    for (auto [name, bytes] : {std::pair{std::string("t.bmp"), bmp}, {std::string("t.tga"), tga}}) {
        // Each length from 0 to one byte short must be refused, even when the header is complete
        // and only the last pixel byte is missing.
        for (std::size_t n = 0; n < bytes.size(); ++n) {
            Write(name,
                  std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
            TGLBMP img;
            EXPECT_FALSE(img.LoadImage(Path(name))) << name << " cut at " << n;
        }
        for (int round = 0; round < 300; ++round) {
            auto m = bytes;
            for (int k = 0; k < 3; ++k)
                m[rng() % std::min<std::size_t>(m.size(), 60)] = static_cast<std::uint8_t>(rng());
            Write(name, m);
            TGLBMP img;
            // A mutated file may still be valid, so either result is accepted; a successful load
            // must only have a positive width.
            if (img.LoadImage(Path(name))) {
                EXPECT_GT(img.Width(), 0);
            }
        }
    }
}

TEST(GLBMP, TextureObjectsWithMipmaps) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TEglOffscreen ctx(4, 4);
    ctx.MakeCurrent();
    TGLBMP img;
    img.GenTexture(false, false);
    EXPECT_EQ(img.TextureID(), 0u) << "no pixels, no texture";
    img.InitEmpty(8, 4);
    img.GenTexture(false, true);
    const GLuint first = img.TextureID();
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(glIsTexture(first));
    GLint w = 0, level3 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    // The levels are 8 x 4, 4 x 2, 2 x 1 and 1 x 1, so level 3 is the last. The query reads the
    // bound texture, so GenTexture must leave its own bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 3, GL_TEXTURE_WIDTH, &level3);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(level3, 1) << "mipmap levels down to 1 pixel";
    img.GenTexture(false, false);
    // glIsTexture looks at the name alone, so this also needs the new texture to have a name other
    // than the old one.
    EXPECT_FALSE(glIsTexture(first)) << "the previous texture is deleted";
    img.DeleteTexture();
    EXPECT_EQ(img.TextureID(), 0u);
    TEglOffscreen::Release();
}

// Texture names are valid per context. If both contexts hand out 1 first, the road is 1 in the
// window and the sign is 1 off-screen; deleting the road's old name while the off-screen context
// is current would then destroy the sign's texture.
TEST(GLBMP, TextureOfAnotherContextIsSetAsideNotDeleted) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TEglOffscreen window(4, 4), offscreen(4, 4);
    TGLBMP road, sign;
    road.InitEmpty(4, 4);
    sign.InitEmpty(4, 4);
    window.MakeCurrent();
    road.GenTexture(false, false);
    const GLuint roadInWindow = road.TextureID();
    ASSERT_NE(roadInWindow, 0u);
    // The off-screen context hands out its own names, which may equal the
    // window's; making the road's texture there must not delete the sign's.
    offscreen.MakeCurrent();
    sign.GenTexture(false, false);
    road.GenTexture(false, false);
    ASSERT_NE(sign.TextureID(), 0u);
    EXPECT_TRUE(glIsTexture(sign.TextureID()));
    EXPECT_TRUE(glIsTexture(road.TextureID()));
    EXPECT_NE(sign.TextureID(), road.TextureID());
    // The window's texture of the road is still there for the window's lists.
    window.MakeCurrent();
    EXPECT_TRUE(glIsTexture(roadInWindow));
    // Made anew in the window, the name set aside there is deleted.
    road.GenTexture(false, false);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), road.TextureID());
    // The window may hand out the freed name again, and then it is a live texture, so the deletion
    // can be checked only when the names differ.
    if (road.TextureID() != roadInWindow) {
        EXPECT_FALSE(glIsTexture(roadInWindow));
    }
    TEglOffscreen::Release();
}

} // namespace
} // namespace kel
