// The scene document's existing-ground objects: rebuilt from the host at
// every settings load, their choices in the settings file by name, kept
// when a load fails or no host offers objects, shifted with the origin.
#include "viewer/autocad/SceneGenkyo.h"

#include "viewer/roadview/BigBitmap.h"
#include "viewer/roadview/KrxHandle.h"
#include "viewer/roadview/PictureOutput.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include <GL/gl.h>

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <map>

namespace kel {
namespace {

// A host whose offer is the map itself: a test changes objs between two loads to change what the
// next load finds. An object has exactly one shape, its face if that has points and otherwise its
// point.
struct TOfferHost : IGenkyoHost {
    struct TObj {
        std::string name;
        int checked;
        TPointX point;
        std::vector<TPointX> face; // a green face in place of the point
    };
    std::map<std::uint64_t, TObj> objs;
    // The map is ordered by handle, so handle 2 comes before handle 3 whatever order a test lists
    // them in.
    std::vector<std::uint64_t> GetExplodeGenList() override {
        std::vector<std::uint64_t> r;
        for (const auto& [h, o] : objs)
            r.push_back(h);
        return r;
    }
    bool GetGenName(std::uint64_t h, std::string& n, std::int32_t& c, std::uint32_t& col,
                    std::uint32_t& ci) override {
        n = objs.at(h).name;
        c = objs.at(h).checked;
        // The object's colour differs from the 0x00FF00 given to its shape, so a painted pixel
        // tells which of the two was used.
        col = ci = 0xFF;
        return true;
    }
    std::int32_t GetExplodeCount(std::uint64_t) override { return 1; }
    bool GetExplodeShapes(std::uint64_t h, std::int32_t, TKelExplodeShape& s) override {
        const TObj& o = objs.at(h);
        s.Kind = o.face.empty() ? 0 : 2;
        s.Count = o.face.empty() ? 1 : int(o.face.size());
        s.Color = 0x00FF00;
        // Points into the object held by the map, with no copy made, so it holds until objs is
        // next changed.
        s.Points = o.face.empty() ? &o.point : o.face.data();
        return true;
    }
    void FreeExplodeGen(std::uint64_t) override {}
};

class SceneGenkyo : public ::testing::Test {
protected:
    // Both the host and the handle callback are set, because with host functions alone the list
    // stays empty.
    void SetUp() override {
        InstallSceneGenkyo();
        SetGenkyoHost(&host);
        SetKrxHandleProc(
            [](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 1; });
    }
    // The host is a member of the fixture and these settings are global, so they are cleared
    // before it goes away.
    void TearDown() override {
        SetSceneGenkyoFactory(nullptr);
        SetGenkyoHost(nullptr);
        SetKrxHandleProc(nullptr);
    }
    static TRDGenkyoList& List(TTeskAPE& s) { return dynamic_cast<TSceneGenkyo&>(*s.Genkyo()).List(); }
    static TGenkyoData& Named(TTeskAPE& s, const std::string& n) {
        TRDGenkyoList& l = List(s);
        const int i = l.IndexOf(n);
        // The fatal ASSERT form needs a function returning void, so this one reports with EXPECT
        // and names the object that was looked for.
        EXPECT_GE(i, 0) << n;
        return l.GetItems(i);
    }
    static std::vector<std::uint8_t> Saved(TTeskAPE& s) {
        TMemoryStream m;
        s.SaveToStream(m);
        return m.Bytes();
    }
    // The bytes are taken by value, so moving them into the stream leaves the caller's saved file
    // intact for another load.
    static void Load(TTeskAPE& s, std::vector<std::uint8_t> bytes) {
        TMemoryStream m(std::move(bytes));
        s.LoadFromStream(m);
    }
    TOfferHost host;
};

TEST_F(SceneGenkyo, ChoicesSavedByNameMergeWithWhatTheHostOffersAtLoad) {
    host.objs = {{1, {"A", 0, {}}}, {2, {"B", 0, {}}}};
    TTeskAPE first;
    ASSERT_NE(first.Genkyo(), nullptr);
    first.LoadFromFile("/nonexistent/settings.ape"); // a new scene asks the host too
    ASSERT_EQ(List(first).Count(), 2);
    Named(first, "A").SetChecked(true);
    Named(first, "B").SetChecked(true);
    Named(first, "B").SetColorMode(1);
    const auto file = Saved(first);

    // The file holds A and B. A finds no match and is dropped, B is offered unchecked but takes
    // the saved choice, and C has no saved choice.
    host.objs = {{2, {"B", 0, {}}}, {3, {"C", 1, {}}}};
    TTeskAPE second;
    Load(second, file);
    ASSERT_EQ(List(second).Count(), 2);
    EXPECT_EQ(List(second).IndexOf("A"), -1);
    EXPECT_TRUE(Named(second, "B").Checked());
    EXPECT_EQ(Named(second, "B").ColorMode(), 1);
    EXPECT_TRUE(Named(second, "C").Checked()); // as the host gave it
    EXPECT_EQ(Named(second, "C").ColorMode(), 0);
}

TEST_F(SceneGenkyo, AFailedLoadLeavesTheObjectsAndTheirChoices) {
    host.objs = {{2, {"B", 0, {}}}};
    TTeskAPE scene;
    scene.LoadFromFile("/nonexistent/settings.ape");
    Named(scene, "B").SetChecked(true);
    auto file = Saved(scene);
    // A chunk that announces more bytes than there are.
    for (std::int32_t v : {3, 100})
        for (int k = 0; k < 4; ++k)
            file.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    // One byte follows the announced 100, so reading the chunk runs out of data after the valid
    // settings before it.
    file.push_back(0);
    // With nothing offered any more, a list rebuilt by the failing load would be empty; a count of
    // 1 shows that the old one was kept.
    host.objs.clear();
    EXPECT_THROW(Load(scene, file), EKelError);
    ASSERT_EQ(List(scene).Count(), 1);
    EXPECT_TRUE(Named(scene, "B").Checked());
}

TEST_F(SceneGenkyo, WithoutObjectsTheChoicesReadAreWrittenBack) {
    host.objs = {{2, {"B", 0, {}}}};
    TTeskAPE scene;
    scene.LoadFromFile("/nonexistent/settings.ape");
    Named(scene, "B").SetChecked(true);
    Named(scene, "B").SetColorMode(1);
    const auto file = Saved(scene);

    host.objs.clear(); // opened outside the CAD host and saved again
    TTeskAPE outside;
    Load(outside, file);
    EXPECT_EQ(List(outside).Count(), 0);
    const auto again = Saved(outside);

    // B is offered unchecked again, so the checked state and mode 1 can come back only through the
    // file written by the scene that had no objects.
    host.objs = {{2, {"B", 0, {}}}};
    TTeskAPE back;
    Load(back, again);
    EXPECT_TRUE(Named(back, "B").Checked());
    EXPECT_EQ(Named(back, "B").ColorMode(), 1);
}

TEST_F(SceneGenkyo, ModelsMoveWithTheSceneOrigin) {
    host.objs = {{1, {"P", 1, {100, 200, 3}}}};
    TTeskAPE scene;
    scene.LoadFromFile("/nonexistent/settings.ape");
    scene.Road3DInitOrgPoint(TPointX{10, 20, 1});
    scene.Genkyo()->RecreateObj(true, TDrawType::dtFace);
    TKel3DModel& pnt = Named(scene, "P").ModelPnt();
    ASSERT_EQ(pnt.VertexCount(), 1);
    // Copied by value, since the offset below moves the vertex in the model itself.
    const TPointX moved = *pnt.GetVertex(0);
    scene.OffsetModelAll(1);
    const TPointX back = *pnt.GetVertex(0);
    // Moved by the origin taken as (Y, X, Z), and back.
    EXPECT_DOUBLE_EQ(back.dX - moved.dX, 20);
    EXPECT_DOUBLE_EQ(back.dY - moved.dY, 10);
    EXPECT_DOUBLE_EQ(back.dZ - moved.dZ, 1);
    EXPECT_EQ(scene.Genkyo()->GLLists(), std::vector<std::int32_t>{0}); // no panel
}

// Pictures compile the existing ground again in their own context and give
// the window its lists back.
TEST_F(SceneGenkyo, PicturesDrawTheObjectsThroughListsOfTheirOwn) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    host.objs = {{1, {"F", 1, {}, {{10, 10, 0}, {30, 10, 0}, {30, 30, 0}, {10, 30, 0}}}}};
    TOffscreenGLPanel panel(64, 64);
    TTeskAPE doc(&panel);
    doc.LoadFromFile("/nonexistent/settings.ape");
    // Mode 1 draws the shape's own green, which the pixel count below looks for.
    Named(doc, "F").SetColorMode(1);
    RecreateSceneObjects(doc, TPointX{}, true, TDrawType::dtFace);
    // Kept to compare with the lists the scene holds once the picture is finished.
    const std::vector<std::int32_t> window = doc.Genkyo()->GLLists();
    ASSERT_EQ(window.size(), 1u);
    ASSERT_NE(window[0], 0);
    auto paint = [&](TGLPanelBase&, bool) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // One unit is one pixel in the 64 x 64 view, so the face from 10 to 30 covers about 20 x
        // 20 pixels.
        glOrtho(0, 64, 0, 64, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Looks the lists up at each paint, so the same function draws the window's lists or,
        // between the two hooks below, the picture's.
        CallSceneLists(doc, "GLList_GENKYO");
    };
    panel.OnPaint = paint;
    TOffscreenSceneLists lists;
    panel.OnOffscreenBegin = [&](TGLPanelBase&) { lists.Build(doc, TDrawType::dtFace); };
    // Freed at the end hook, while the picture's rendering is still being closed, which also puts
    // the window's lists back in the scene.
    panel.OnOffscreenEnd = [&](TGLPanelBase&) { lists.Free(doc); };
    TPanelOffscreenView view(panel);
    TBigBitmap picture;
    RenderToBigBitmap(view, 64, 64, picture);
    int green = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(picture.Scanline(y));
        // Three bytes a pixel with green in the middle, so the test holds whichever of red and
        // blue comes first.
        for (int x = 0; x < picture.Width(); ++x)
            green += row[3 * x] == 0 && row[3 * x + 1] == 0xFF && row[3 * x + 2] == 0;
    }
    // An edge may gain one row and one column of pixels: 21 x 21 is 441, which is 400 plus the 41
    // allowed.
    EXPECT_NEAR(green, 20 * 20, 2 * 20 + 1);
    EXPECT_FALSE(lists.Built());
    EXPECT_EQ(doc.Genkyo()->GLLists(), window);
    // Equal numbers do not prove that the list still exists, and glIsList answers for the current
    // context, so the window's is made current first.
    panel.MakeCurrent();
    EXPECT_TRUE(glIsList(static_cast<GLuint>(window[0])));
    panel.ReleaseContext();
}

} // namespace
} // namespace kel
