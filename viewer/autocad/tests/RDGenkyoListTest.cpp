// Existing-ground objects: a fake host's objects and shapes, the GenInfo
// block's merge by name, and refused blocks that change nothing.
#include "viewer/autocad/RDGenkyoList.h"

#include "viewer/autocad/RDGenkyoListEdit.h"
#include "viewer/roadview/KrxHandle.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "platform/gdi/Bitmap.h"
#include "viewer/scene3d/Kel3DModel.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <map>

namespace kel {
namespace {

struct TFakeHost : IGenkyoHost {
    struct TObj {
        std::string name;
        int checked;
        std::uint32_t color;
        std::vector<std::vector<TPointX>> pts;
        std::vector<int> kinds;
    };
    std::map<std::uint64_t, TObj> objs;
    std::vector<std::uint64_t> freed;
    std::vector<std::uint64_t> GetExplodeGenList() override {
        std::vector<std::uint64_t> r;
        for (const auto& [h, o] : objs)
            r.push_back(h);
        return r;
    }
    bool GetGenName(std::uint64_t h, std::string& n, std::int32_t& c, std::uint32_t& col,
                    std::uint32_t& ci) override {
        const auto& o = objs.at(h);
        n = o.name;
        c = o.checked;
        col = o.color;
        ci = 0x00FF00;
        return true;
    }
    std::int32_t GetExplodeCount(std::uint64_t h) override { return int(objs.at(h).pts.size()); }
    bool GetExplodeShapes(std::uint64_t h, std::int32_t i, TKelExplodeShape& s) override {
        const auto& o = objs.at(h);
        s.Kind = o.kinds[size_t(i)];
        s.Count = int(o.pts[size_t(i)].size());
        s.Color = o.color;
        s.Points = o.pts[size_t(i)].data();
        return true;
    }
    void FreeExplodeGen(std::uint64_t h) override { freed.push_back(h); }
};

// A CAD host: the program's host callback answers a module, and its functions.
struct HostScope {
    explicit HostScope(IGenkyoHost* h) {
        SetGenkyoHost(h);
        SetKrxHandleProc(
            [](std::intptr_t, std::intptr_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 1; });
    }
    ~HostScope() {
        SetGenkyoHost(nullptr);
        SetKrxHandleProc(nullptr);
    }
};

TEST(RDGenkyoList, NoHostGivesAnEmptyList) {
    TRDGenkyoList l;
    l.InitGenList();
    EXPECT_EQ(l.Count(), 0);
    // Host functions without the host callback's module: still empty.
    TFakeHost host;
    host.objs[1] = {"A", 1, 0xFF, {}, {}};
    SetGenkyoHost(&host);
    l.InitGenList();
    SetGenkyoHost(nullptr);
    EXPECT_EQ(l.Count(), 0);
    TMemoryStream m;
    l.SaveToStream_GenInfo(m);
    EXPECT_EQ(m.Size(), 4); // a zero count
}

TEST(RDGenkyoList, SavedChoicesMergeByName) {
    TFakeHost host;
    HostScope scope(&host);
    host.objs[1] = {"A", 1, 0xFF, {}, {}};
    host.objs[2] = {"B", 1, 0xFF, {}, {}};
    TRDGenkyoList saved;
    saved.InitGenList();
    saved.GetItems(0).SetChecked(false);
    saved.GetItems(0).SetColorMode(3);
    saved.GetItems(1).SetChecked(false);
    saved.GetItems(1).SetColorMode(2);
    TMemoryStream m;
    saved.SaveToStream_GenInfo(m);
    EXPECT_EQ(m.Size(), 4 + 2 * (4 + 1 + 4 + 1 + 1024));

    host.objs.clear();
    host.objs[5] = {"B", 1, 0xFF, {}, {}};
    host.objs[6] = {"C", 1, 0xFF, {}, {}};
    TRDGenkyoList l;
    l.InitGenList();
    m.SetPosition(0);
    l.LoadFromStream_GenInfo(m);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.NameStrings(), (std::vector<std::string>{"B", "C"}));
    EXPECT_FALSE(l.GetItems(0).Checked()); // B as saved
    EXPECT_EQ(l.GetItems(0).ColorMode(), 2);
    EXPECT_TRUE(l.GetItems(1).Checked()); // C as the host gave it
    EXPECT_EQ(l.GetItems(1).ColorMode(), 0);
    EXPECT_EQ(l.IndexOf("b"), -1);
    EXPECT_EQ(l.GetItems(0).GLColor()[0], 1.0f);

    // A block cut anywhere changes nothing.
    const auto bytes = m.Bytes();
    for (size_t cut = 0; cut < bytes.size(); cut += 97) {
        TMemoryStream s(bytes.data(), cut);
        EXPECT_THROW(l.LoadFromStream_GenInfo(s), EReadError) << cut;
    }
    l.GetItems(0).SetChecked(true);
    TMemoryStream cut(bytes.data(), bytes.size() - 1);
    EXPECT_THROW(l.LoadFromStream_GenInfo(cut), EReadError);
    EXPECT_TRUE(l.GetItems(0).Checked());

    TRDGenkyoList other;
    EXPECT_THROW(other.Sync(l), EKelError);
    l.AssignTo(other);
    EXPECT_EQ(other.NameStrings(), l.NameStrings());
    EXPECT_EQ(other.GetItems(0).GenHandle(), 0u);
    l.FreeHandle();
    EXPECT_EQ(host.freed, (std::vector<std::uint64_t>{5, 6}));
}

TEST(RDGenkyoList, HostShapesBecomeThreeModels) {
    TFakeHost host;
    HostScope scope(&host);
    TFakeHost::TObj o{"G", 1, 0xFF, {}, {}};
    o.kinds = {0, 1, 2, 1, 2, 7};
    o.pts = {{{1, 2, 3}, {4, 5, 6}},
             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
             {{9, 9, 9}},            // a polyline of one point: nothing
             {{0, 0, 0}, {1, 0, 0}}, // a face of two points: nothing
             {{0, 0, 0}, {1, 0, 0}, {2, 2, 2}}};
    host.objs[1] = o;
    TPointX origin{10, 20, 0};
    TRDGenkyoList l(&origin);
    l.InitGenList();
    ASSERT_EQ(l.Count(), 1);
    l.RecreateObj(true);
    auto& d = l.GetItems(0);
    EXPECT_EQ(d.ModelPnt().VertexCount(), 2);
    EXPECT_GT(d.ModelPoly().VertexCount(), 0);
    EXPECT_GT(d.ModelFace().VertexCount(), 0);
    d.SetChecked(false);
    d.MakeObjectModel();
    EXPECT_EQ(d.ModelPnt().VertexCount(), 0);
    EXPECT_EQ(d.ModelFace().VertexCount(), 0);
}

TEST(RDGenkyoList, DialogEditsACopyUntilApplied) {
    TFakeHost host;
    HostScope scope(&host);
    host.objs[1] = {"A", 0, 0xFF, {{{0, 0, 0}}}, {0}};
    TRDGenkyoList scene;
    scene.InitGenList();
    TGenkyoListEdit edit(scene);
    ASSERT_EQ(edit.Count(), 1);
    EXPECT_EQ(edit.Name(0), "A");
    edit.SetChecked(0, true);
    edit.SetColor(0, 0x00FF00);
    EXPECT_FALSE(scene.GetItems(0).Checked());
    edit.Apply();
    EXPECT_TRUE(scene.GetItems(0).Checked());
    EXPECT_EQ(scene.GetItems(0).Color(), 0x00FF00u);
    EXPECT_EQ(scene.GetItems(0).ModelPnt().VertexCount(), 1); // rebuilt with the new choice
}

// ---- display lists, off screen

// Paints one display list over a 64 x 64 view of model coordinates 0..64.
gdi::TBitmap PaintList(TOffscreenGLPanel& panel, std::int32_t id) {
    panel.OnPaint = [id](TGLPanelBase&, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 64, 0, 64, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_LIGHTING);
        glColor3f(0, 0, 1); // what a one-colour object is drawn in here
        glCallList(static_cast<GLuint>(id));
    };
    panel.PaintOpenGL();
    gdi::TBitmap b;
    panel.Capture(b);
    return b;
}

TEST(RDGenkyoListGL, FacesCompileIntoADisplayListWhereTheyLie) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    TFakeHost host;
    HostScope scope(&host);
    // A face of host X 25..45, Y 10..30 in green, less the scene origin
    // taken as (Y, X): GL X 20..40, Y 10..30.
    host.objs[1] = {"F", 1, 0x00FF00, {{{25, 10, 0}, {45, 10, 0}, {45, 30, 0}, {25, 30, 0}}}, {2}};
    host.objs[2] = {"U", 0, 0x0000FF, {{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}}}, {2}};
    TPointX origin{0, 5, 0};
    TOffscreenGLPanel panel(64, 64);
    TRDGenkyoList l(&origin, &panel);
    l.InitGenList();
    ASSERT_EQ(l.Count(), 2);
    l.GetItems(0).SetColorMode(1); // the figures' own colours
    l.RecreateObj(true, TDrawType::dtFace);
    TGenkyoData& face = l.GetItems(0);
    TGenkyoData& unchecked = l.GetItems(1);
    ASSERT_NE(face.GLList_GENKYO(), 0);
    // Unchecked: empty models, yet a list of its own.
    ASSERT_NE(unchecked.GLList_GENKYO(), 0);
    EXPECT_NE(unchecked.GLList_GENKYO(), face.GLList_GENKYO());

    gdi::TBitmap b = PaintList(panel, face.GLList_GENKYO());
    EXPECT_EQ(b.Pixel(30, 63 - 20), 0x00FF00u);
    EXPECT_EQ(b.Pixel(42, 63 - 20), 0u); // the origin taken off
    EXPECT_EQ(b.Pixel(20, 63 - 30), 0u);
    b = PaintList(panel, unchecked.GLList_GENKYO());
    EXPECT_EQ(b.Pixel(32, 32), 0u);

    // One colour: the face's own colour is skipped, the caller's blue
    // (pixels read with red in the low byte) shows.
    face.SetColorMode(0);
    face.MakeGLObject(TDrawType::dtFace);
    b = PaintList(panel, face.GLList_GENKYO());
    EXPECT_EQ(b.Pixel(30, 63 - 20), 0xFF0000u);

    // Freed in the panel's context with the models.
    const GLuint id = static_cast<GLuint>(face.GLList_GENKYO());
    face.ClearModelData();
    EXPECT_EQ(face.GLList_GENKYO(), 0);
    panel.MakeCurrent();
    EXPECT_FALSE(glIsList(id));
    panel.ReleaseContext();
}

TEST(RDGenkyoListGL, NoPanelNoList) {
    TFakeHost host;
    HostScope scope(&host);
    host.objs[1] = {"F", 1, 0x00FF00, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}}, {2}};
    TRDGenkyoList l;
    l.InitGenList();
    l.RecreateObj(true, TDrawType::dtFace);
    EXPECT_EQ(l.GetItems(0).GLList_GENKYO(), 0);
    EXPECT_GT(l.GetItems(0).ModelFace().VertexCount(), 0);
}

} // namespace
} // namespace kel
