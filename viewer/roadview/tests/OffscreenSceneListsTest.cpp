// Pictures of a built scene through the off-screen path: the routes' lists
// are compiled again in the off-screen context, so the picture shows the
// same road as the window, and the window's lists are back afterwards.
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "platform/sys/KelError.h"
#include "viewer/roadview/PictureOutput.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/scene/TeskAPE.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace kel {
namespace {

constexpr int kW = 320, kH = 240;
constexpr GLubyte kSky[3] = {0x20, 0xB2, 0xFF};

// The sample road opened as the window opens it: shifted to the origin of
// its extent, lists made in the panel's context, seen straight down.
struct SampleScene : ::testing::Test {
    std::unique_ptr<TOffscreenGLPanel> panel;
    std::unique_ptr<TTeskAPE> doc;
    double hw = 1, hh = 1;

    void SetUp() override {
        if (!TEglOffscreen::Available())
            GTEST_SKIP() << "no off-screen OpenGL";
        if (!std::filesystem::exists(KEL_SAMPLE_SCENE))
            GTEST_SKIP() << "the sample scene is not generated";
        panel = std::make_unique<TOffscreenGLPanel>(kW, kH);
        doc = std::make_unique<TTeskAPE>(panel.get());
        TSceneExtent ext;
        OpenSceneFile(*doc, KEL_SAMPLE_SCENE, ext);
        ASSERT_FALSE(ext.Empty());
        hw = (ext.Rect().dX2 - ext.Rect().dX1) / 2 + 1;
        hh = (ext.Rect().dY2 - ext.Rect().dY1) / 2 + 1;
        RecreateSceneObjects(*doc, ext.Origin(), true, TDrawType::dtFace);
        ASSERT_GT(doc->RouteList()->Count(), 0);
        ASSERT_NE(doc->RouteList()->Items(0)->GLList(glROAD), 0);
        panel->OnPaint = [this](TGLPanelBase&, bool) { Paint(); };
    }

    void Paint() const {
        glClearColor(kSky[0] / 255.0f, kSky[1] / 255.0f, kSky[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnableClientState(GL_VERTEX_ARRAY);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-hw, hw, -hh, hh, -1e5, 1e5);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        TFrameSwitches s;
        SetupFrameLighting(s.DrawType);
        SetFrameLightPositions(s.DrawType);
        DrawFrameLists(
            s, [this](const std::string& prop) { CallSceneLists(*doc, prop); },
            [](TLightClass c) { return SceneClassLighting(c); });
    }

    gdi::TBitmap Window() const {
        panel->PaintOpenGL();
        gdi::TBitmap b;
        panel->Capture(b);
        return b;
    }

    TRDRoute::TGLListSet Lists() const {
        TRDRoute* r = doc->RouteList()->Items(0);
        TRDRoute::TGLListSet s{};
        for (int k = 0; k < glListKindCount; ++k)
            s[static_cast<std::size_t>(k)] = r->GLList(static_cast<TGLListKind>(k));
        return s;
    }
};

int NonSky(const TBigBitmap& bb) {
    int n = 0;
    for (int y = 0; y < bb.Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bb.Scanline(y));
        for (int x = 0; x < bb.Width(); ++x)
            if (row[3 * x] != kSky[2] || row[3 * x + 1] != kSky[1] || row[3 * x + 2] != kSky[0])
                ++n;
    }
    return n;
}

TEST_F(SampleScene, PictureShowsTheRoadAsTheWindowDoesAndTheWindowKeepsItsLists) {
    const gdi::TBitmap window = Window();
    const TRDRoute::TGLListSet before = Lists();

    // Without lists of its own the off-screen context shows the sky only.
    {
        TPanelOffscreenView view(*panel);
        TBigBitmap bare;
        RenderToBigBitmap(view, kW, kH, bare);
        EXPECT_EQ(NonSky(bare), 0);
    }

    auto lists = std::make_shared<TOffscreenSceneLists>();
    panel->OnOffscreenBegin = [&](TGLPanelBase&) { lists->Build(*doc, TDrawType::dtFace); };
    panel->OnOffscreenEnd = [&](TGLPanelBase&) { lists->Free(*doc); };
    TPanelOffscreenView view(*panel);
    TBigBitmap picture;
    RenderToBigBitmap(view, kW, kH, picture);
    ASSERT_EQ(picture.Width(), kW);
    // The road covers part of the view, not all of it.
    const int road = NonSky(picture);
    EXPECT_GT(road, kW * kH / 100);
    EXPECT_LT(road, kW * kH);
    int differ = 0;
    for (int y = 0; y < kH; ++y)
        if (std::memcmp(picture.Scanline(y), window.ScanLine(y), 3 * kW) != 0)
            ++differ;
    EXPECT_EQ(differ, 0) << "rows differing from the window's frame";

    // The window's lists are back and still draw the same frame.
    EXPECT_FALSE(lists->Built());
    EXPECT_EQ(Lists(), before);
    const gdi::TBitmap again = Window();
    for (int y = 0; y < kH; ++y)
        ASSERT_EQ(std::memcmp(again.ScanLine(y), window.ScanLine(y), 3 * kW), 0) << y;
}

TEST_F(SampleScene, AFailedPassStillGivesTheWindowItsListsBack) {
    const TRDRoute::TGLListSet before = Lists();
    TOffscreenSceneLists lists;
    panel->OnOffscreenBegin = [&](TGLPanelBase&) { lists.Build(*doc, TDrawType::dtFace); };
    panel->OnOffscreenEnd = [&](TGLPanelBase&) { lists.Free(*doc); };
    TPanelOffscreenView view(*panel);
    bool threw = false;
    try {
        RenderTiled(view, TBounds{0, 0, kW, kH},
                    [](const TBounds&, const gdi::TDIBSectionRec&) { throw EKelError("tile failed"); });
    } catch (const EKelError&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
    EXPECT_FALSE(panel->OffscreenActive());
    EXPECT_EQ(Lists(), before);
}

} // namespace
} // namespace kel
