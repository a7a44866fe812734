#include "viewer/scene3d/Kel3DModel.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "platform/gdi/TextRaster.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <filesystem>
#include <fstream>

namespace kel {
namespace {

constexpr std::uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0;

// Renders models compiled into one display list on a 64 x 64 pbuffer with a
// pixel-unit orthographic view, and probes pixels (x, y from the bottom).
class ModelPixels : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TEglOffscreen::Available())
            GTEST_SKIP() << "no off-screen OpenGL on this machine";
    }

    gdi::TBitmap Render(TKel3DModel& m, bool lighting = false) {
        TOffscreenGLPanel panel(64, 64);
        panel.MakeCurrent();
        glEnableClientState(GL_VERTEX_ARRAY);
        const GLuint list = panel.MakeDisplayList();
        glNewList(list, GL_COMPILE);
        m.MakeGLObject();
        glEndList();
        panel.ReleaseContext();
        panel.OnPaint = [&](TGLPanelBase&, bool) {
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, 64, 0, 64, -10, 10);
            glMatrixMode(GL_MODELVIEW);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (lighting) {
                glEnable(GL_LIGHTING);
                glEnable(GL_LIGHT0); // white, from +Z
                const GLfloat none[4] = {0, 0, 0, 1};
                glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none);
            } else {
                glDisable(GL_LIGHTING);
            }
            glCallList(list);
        };
        panel.PaintOpenGL();
        gdi::TBitmap b;
        panel.Capture(b);
        return b;
    }
    static std::uint32_t At(const gdi::TBitmap& b, int x, int y) { return b.Pixel(x, 63 - y); }

    static TKel3DModel& Plain(TKel3DModel& m) {
        m.SetReverseXY(false);
        m.SetBaseColor(1, RGBTriple(255, 0, 0));
        m.SetBaseColor(2, RGBTriple(0, 255, 0));
        m.SetBaseColor(3, RGBTriple(0, 0, 255));
        return m;
    }
};

TEST_F(ModelPixels, FacesDrawInTheirColoursAndCulledBackFacesVanish) {
    TKel3DModel m;
    Plain(m);
    // Counter-clockwise quad, with the last corner repeating the first.
    m.AddFace(
        {M3DPoint(4, 4, 0), M3DPoint(20, 4, 0), M3DPoint(20, 20, 0), M3DPoint(4, 20, 0), M3DPoint(4, 4, 0)},
        1, -1);
    // A pentagon goes through the tessellator.
    m.AddFace({M3DPoint(30, 4, 0), M3DPoint(50, 4, 0), M3DPoint(56, 14, 0), M3DPoint(40, 24, 0),
               M3DPoint(26, 14, 0)},
              2, -1);
    m.SetCullFace(true);
    // One-sided: the clockwise one faces away and is culled.
    m.AddFace({M3DPoint(4, 40, 0), M3DPoint(4, 56, 0), M3DPoint(20, 56, 0), M3DPoint(20, 40, 0)}, 3, -1);
    m.AddFace({M3DPoint(40, 40, 0), M3DPoint(56, 40, 0), M3DPoint(56, 56, 0), M3DPoint(40, 56, 0)}, 3, -1);
    const gdi::TBitmap b = Render(m);
    EXPECT_EQ(At(b, 12, 12), kRed);
    EXPECT_EQ(At(b, 2, 2), kBlack);
    EXPECT_EQ(At(b, 40, 14), kGreen);
    EXPECT_EQ(At(b, 54, 6), kBlack) << "outside the pentagon's slanted side";
    EXPECT_EQ(At(b, 12, 48), kBlack) << "culled back face";
    EXPECT_EQ(At(b, 48, 48), kBlue);
}

TEST_F(ModelPixels, WireFramesDrawOutlinesOnly) {
    TKel3DModel m;
    Plain(m);
    m.SetDrawType(TDrawType::dtWire);
    m.AddFace(
        {M3DPoint(10.5, 10.5, 0), M3DPoint(50.5, 10.5, 0), M3DPoint(50.5, 50.5, 0), M3DPoint(10.5, 50.5, 0)},
        1, -1);
    const gdi::TBitmap b = Render(m);
    EXPECT_EQ(At(b, 30, 30), kBlack);
    EXPECT_EQ(At(b, 30, 10), kRed);
    EXPECT_EQ(At(b, 10, 30), kRed);
}

TEST_F(ModelPixels, VertexBlocksDrawTheirPrimitives) {
    TKel3DModel m;
    Plain(m);
    m.SetModelType(TModelType::mtTriangles);
    // Block 1: 5 vertices, one triangle; block 2: 6 vertices, two triangles.
    for (auto [x, y] : {std::pair{2, 2}, {14, 2}, {2, 14}, {40, 40}, {60, 40}})
        m.AddPoint(x, y, 0, 0);
    m.DataBreak();
    for (auto [x, y] : {std::pair{20, 2}, {32, 2}, {20, 14}, {34, 2}, {46, 2}, {34, 14}})
        m.AddPoint(x, y, 0, 0);
    // Colour index 0 is the block colour: grey (204).
    const gdi::TBitmap b = Render(m);
    EXPECT_EQ(At(b, 5, 5), 0xCCCCCCu);
    EXPECT_EQ(At(b, 50, 41), kBlack) << "the 2 leftover vertices draw nothing";
    EXPECT_EQ(At(b, 23, 5), 0xCCCCCCu);
    EXPECT_EQ(At(b, 37, 5), 0xCCCCCCu);
}

TEST_F(ModelPixels, LitFacesTakeTheirMaterial) {
    TKel3DModel m;
    Plain(m);
    m.SetAMBIENT(4, RGBTriple(0, 0, 0));
    m.SetDIFFUSE(4, RGBTriple(0, 255, 0));
    m.AddFace({M3DPoint(4, 4, 0), M3DPoint(60, 4, 0), M3DPoint(60, 60, 0), M3DPoint(4, 60, 0)}, 4, -1);
    const gdi::TBitmap b = Render(m, true);
    // Diffuse green under a white light along the face normal (+Z).
    EXPECT_EQ(At(b, 30, 30), kGreen);
}

TEST_F(ModelPixels, PolylinesPointsAndTexts) {
    struct Bars : gdi::TTextRasterizer {
        gdi::TGdiSize Extent(const gdi::TTextFont&, std::u16string_view t) override {
            return {static_cast<std::int32_t>(6 * t.size()), 10};
        }
        void Draw(gdi::TBitmap& b, int x, int y, std::uint32_t c, const gdi::TTextFont&,
                  std::u16string_view) override {
            for (int dy = 2; dy < 8; ++dy)
                for (int dx = 2; dx < 4; ++dx)
                    b.SetPixel(x + dx, y + dy, c);
        }
    };
    auto previous = gdi::SetTextRasterizer(std::make_shared<Bars>());
    TKel3DModel line;
    Plain(line);
    line.SetModelType(TModelType::mtPolyline);
    const TPolyHandle h = line.AddPolyline(2, 0, 1);
    line.AddPolyPoint(h, M3DPoint(2, 30.5, 0));
    line.AddPolyPoint(h, M3DPoint(62, 30.5, 0));
    gdi::TBitmap b = Render(line);
    EXPECT_EQ(At(b, 30, 30), kGreen);
    EXPECT_EQ(At(b, 30, 32), kBlack);

    TKel3DModel pts;
    Plain(pts);
    pts.SetModelType(TModelType::mtPoint);
    pts.SetPointSize(true);
    pts.AddPoint(10.5, 50.5, 0, 0);
    pts.AddPoint(50.5, 50.5, 0, 0);
    pts.PointColor() = {0x03000000 | 0x0000FF, 0x03000000 | 0xFF0000};
    b = Render(pts);
    EXPECT_EQ(At(b, 12, 52), kRed) << "5-pixel points in their own colours";
    EXPECT_EQ(At(b, 48, 48), kBlue);
    EXPECT_EQ(At(b, 14, 54), kBlack);

    TKel3DModel text;
    Plain(text);
    text.SetModelType(TModelType::mtText);
    text.AddText(1, 0, "a", M3DPoint(32, 32, 0));
    b = Render(text);
    gdi::SetTextRasterizer(previous);
    // An 8 x 12 image centred on the anchor: the bar's columns 3-4 and rows
    // 3-8 from the top land at x 31-32, y 35-40.
    EXPECT_EQ(At(b, 31, 38), kRed);
    EXPECT_EQ(At(b, 32, 35), kRed);
    EXPECT_EQ(At(b, 29, 38), kBlack);
    EXPECT_EQ(At(b, 31, 33), kBlack);
}

TEST_F(ModelPixels, RetainedPolygonsAndTranslucentShapes) {
    TKel3DModel m;
    Plain(m);
    m.SetModelType(TModelType::mtPolygonList);
    TShapeFigure f;
    f.nSurface = 2 | 1; // filled, not lit
    // Shape lists take their colours from the low byte of the tag.
    SetColorNoResolver([](std::int32_t no) -> std::uint32_t { return no == 3 ? kGreen : 0x808080; });
    f.nColor = 0x0103;
    // Drawing axes: the shape is stored with X and Y exchanged.
    f.Points = {{4, 4, 0}, {30, 4, 0}, {30, 30, 0}, {4, 30, 0}};
    m.AddPolygon(f);
    gdi::TBitmap b = Render(m);
    SetColorNoResolver(nullptr);
    EXPECT_EQ(At(b, 15, 15), kGreen) << "the colour of the list is the shape's tag";

    TKel3DModel t;
    Plain(t);
    t.SetModelType(TModelType::mtTranslucent);
    f.nColor = 0x03000000 | 0x0000FF;
    // Concave; stored exchanged, its notch reaches in from the right.
    f.Points = {{10, 10, 0}, {50, 10, 0}, {50, 50, 0}, {30, 20, 0}, {10, 50, 0}};
    t.AddPolygon(f);
    b = Render(t);
    EXPECT_EQ(At(b, 12, 30), kRed) << "a direct colour of a translucent shape";
    EXPECT_EQ(At(b, 30, 45), kRed);
    EXPECT_EQ(At(b, 40, 30), kBlack) << "the notch of the concave outline";
}

TEST_F(ModelPixels, TexturedFacesAndBackSilhouettes) {
    const std::string dir = std::string(KEL_TEST_OUTPUT_DIR) + "/scene3d_textures";
    std::filesystem::create_directories(dir);
    gdi::TBitmap red(2, 2, 24);
    red.Fill(0x0000FF);
    const std::vector<std::uint8_t> bytes = red.SaveToBytes();
    std::ofstream(dir + "/red.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    TKel3DModel m;
    Plain(m);
    m.SetBaseColor(0, RGBTriple(255, 255, 255));
    m.SetBaseColor(5, RGBTriple(0, 255, 0));
    EXPECT_EQ(m.AddTexture(dir + "/missing.bmp"), -1);
    const std::int32_t tex = m.AddTexture(dir + "/red.bmp");
    ASSERT_EQ(tex, 0);
    EXPECT_EQ(m.AddTexture(dir + "/red.bmp"), 0) << "a registered name gives its index";
    EXPECT_EQ(m.SearchTexture(dir + "/RED.BMP"), 0) << "names are kept upper-cased";
    const std::int32_t back = m.AddBackTexture(dir + "/red.bmp", 5);
    EXPECT_EQ(back, TKel3DModel::kBackTextureBit);
    m.AddFace({M3DPoint(4, 4, 0), M3DPoint(28, 4, 0), M3DPoint(28, 28, 0), M3DPoint(4, 28, 0)}, 0, tex);
    m.AddFace({M3DPoint(36, 4, 0), M3DPoint(60, 4, 0), M3DPoint(60, 28, 0), M3DPoint(36, 28, 0)}, 0, back);
    m.AddFace({M3DPoint(4, 36, 0), M3DPoint(28, 36, 0), M3DPoint(28, 60, 0), M3DPoint(4, 60, 0)}, 0, -1);
    // A textured face naming no image draws untextured.
    m.AddFace({M3DPoint(36, 36, 0), M3DPoint(60, 36, 0), M3DPoint(60, 60, 0), M3DPoint(36, 60, 0)}, 0, 7);
    const gdi::TBitmap b = Render(m);
    EXPECT_EQ(At(b, 16, 16), kRed) << "white face times the red texture";
    EXPECT_EQ(At(b, 48, 16), kGreen) << "the silhouette in the base colour of index 5";
    EXPECT_EQ(At(b, 16, 48), 0xFFFFFFu);
    EXPECT_EQ(At(b, 48, 48), 0xFFFFFFu);
    EXPECT_EQ(m.BoundTexture(), -1) << "the output ends unbound";
    m.Clear();
    EXPECT_EQ(m.TextureCount(), 0);
}

} // namespace
} // namespace kel
