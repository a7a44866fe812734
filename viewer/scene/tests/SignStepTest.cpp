// Road signs on a straight road along +X: which rows build, the members of
// each post type, a single-post sign's post and board, a gantry on post
// bases of different heights, boards centred on one level, boards without
// panels, the face side, and textures taken only from the image list.
#include "viewer/scene/SignStep.h"

#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/tests/RoadsideFixture.h"

#include "engine/glview/GLOffscreen.h"
#include "engine/glview/GLPanel.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/RDMasterLists.h"
#include "viewer/scene3d/SignInfo.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace kel {
namespace {

using test::AllFaces;
using test::FaceRef;

constexpr std::uint32_t kPostColor = 0x00FFFF;
constexpr std::uint32_t kGrey = 0x808080;

struct SignRoute {
    test::RoadsideScene s;
    TKel3DModel_Sign model{nullptr};
    TSignMasterLoader previous;

    explicit SignRoute(double RightSlope = -2) : s(RightSlope) {
        previous = SetSignMasterLoader([](TRDMST& m) {
            if (m.SignList().Count() == 0)
                m.SignList().Add("post", false);
        });
        s.ape.RDMST()->SignList().Clear();
        TSignData& d = s.route->SignRows();
        TSignBlock& b = d.GetItems(d.Add());
        b.Add();
        b.Add();
    }
    ~SignRoute() { SetSignMasterLoader(previous); }

    // A post type of the master: posts 0.2 m, arms 0.1 m.
    TRDSign& Post(int stype) {
        TMstSignList& L = s.ape.RDMST()->SignList();
        TRDSign& p = *L.GetItem(L.Add("post", true));
        p = TRDSign{};
        p.stype = stype;
        p.Sr[0] = 0.2;
        p.Sr[1] = 0.1;
        p.Scolor = static_cast<std::int32_t>(kPostColor);
        return p;
    }
    // A sign at station 50 on the right edge moved 1 m outward, one board
    // of one panel 2 m x 1 m, 2 m above the road.
    TSignInfoRec& Row(int Area = 0) {
        TSignInfo& rows = s.route->SignRows().GetItems(0).GetItems(Area);
        TSignInfoRec& r = *rows.GetItem(rows.Add());
        r = TSignInfoRec{};
        r.chk = true;
        r.Sta = 50;
        r.fkIdx[0] = 2;
        r.Dist[0] = 1;
        r.nn = 1;
        r.HOffset[0] = 2;
        r.Width[0][0] = 2;
        r.Height[0][0] = 1;
        r.TexFileName[0][0] = AnsiString(test::RoadsideScene::kBoard);
        return r;
    }
    void Run(int Area = 0) { MakeSign(model, *s.route, Area, s.Hei(Area)); }

    std::vector<FaceRef> Frames() const {
        std::vector<FaceRef> v;
        for (const FaceRef& f : AllFaces(model))
            if (!f.Culled)
                v.push_back(f);
        return v;
    }
    std::vector<FaceRef> Fronts() const {
        std::vector<FaceRef> v;
        for (const FaceRef& f : AllFaces(model))
            if (f.Culled && model.GetBaseTColor(f.Color) != kGrey)
                v.push_back(f);
        return v;
    }
    std::vector<FaceRef> Backs() const {
        std::vector<FaceRef> v;
        for (const FaceRef& f : AllFaces(model))
            if (f.Culled && model.GetBaseTColor(f.Color) == kGrey)
                v.push_back(f);
        return v;
    }
    double MinZ(const FaceRef& f) const {
        double z = 1e300;
        for (int k = 0; k < 4; ++k)
            z = std::min(z, s.Local(model, *f.Face, k).z);
        return z;
    }
    double MaxZ(const FaceRef& f) const {
        double z = -1e300;
        for (int k = 0; k < 4; ++k)
            z = std::max(z, s.Local(model, *f.Face, k).z);
        return z;
    }
    // The X component of the face's normal (corners 0, 1, 3).
    double NormalX(const FaceRef& f) const {
        const auto a = s.Local(model, *f.Face, 0), b = s.Local(model, *f.Face, 1),
                   c = s.Local(model, *f.Face, 3);
        return (b.o - a.o) * (c.z - a.z) - (b.z - a.z) * (c.o - a.o);
    }
};

TEST(SignStep, RowsOutOfRangeBuildNothing) {
    struct Case {
        const char* what;
        void (*edit)(TSignInfoRec&, TRDSign&);
        bool builds;
    };
    const Case cases[] = {
        {"a valid row", [](TSignInfoRec&, TRDSign&) {}, true},
        {"post type equal to the type count", [](TSignInfoRec& r, TRDSign&) { r.Shicyu = 1; }, false},
        {"negative post type", [](TSignInfoRec& r, TRDSign&) { r.Shicyu = -1; }, false},
        {"row not in use", [](TSignInfoRec& r, TRDSign&) { r.chk = false; }, false},
        {"before the build range", [](TSignInfoRec& r, TRDSign&) { r.Sta = -0.01; }, false},
        {"after the build range", [](TSignInfoRec& r, TRDSign&) { r.Sta = 200.01; }, false},
        {"unknown structure", [](TSignInfoRec&, TRDSign& p) { p.stype = 4; }, false},
        {"no such width edge", [](TSignInfoRec& r, TRDSign&) { r.fkIdx[0] = 9; }, false},
        {"station not a number", [](TSignInfoRec& r, TRDSign&) { r.Sta = std::nan(""); }, false},
        {"offset not a number", [](TSignInfoRec& r, TRDSign&) { r.Dist[0] = std::nan(""); }, false},
    };
    for (const Case& c : cases) {
        SignRoute r;
        TRDSign& p = r.Post(0);
        p.sflg[0][0] = 1;
        TSignInfoRec& row = r.Row();
        c.edit(row, p);
        r.Run();
        EXPECT_EQ(!AllFaces(r.model).empty(), c.builds) << c.what;
    }
}

TEST(SignStep, EachStructureHasItsPostsAndMembers) {
    // Two crossed plates per post, an upright and a flat plate per arm or beam.
    struct Case {
        int stype;
        double shw;
        std::size_t frames;
    };
    const Case cases[] = {{0, 0, 2}, {1, 1.5, 4}, {1, 0, 2}, {2, 1.5, 6}, {3, 0, 8}};
    for (const Case& c : cases) {
        SignRoute r;
        TRDSign& p = r.Post(c.stype);
        p.sflg[0][0] = 1;
        p.shw[0] = c.shw;
        TSignInfoRec& row = r.Row();
        row.fkIdx[1] = 0; // a gantry's second post on the left edge
        r.Run();
        EXPECT_EQ(r.Frames().size(), c.frames) << c.stype << " " << c.shw;
        EXPECT_EQ(test::PolylineCount(r.model), static_cast<int>(c.frames)) << c.stype;
        EXPECT_EQ(r.Fronts().size(), 1u) << c.stype;
        EXPECT_EQ(r.Backs().size(), 1u) << c.stype;
    }
    // The arm of a post with one arm reaches the post's half width, the
    // board offset and the board less 0.5 m (boards wider than 1 m).
    SignRoute r;
    TRDSign& p = r.Post(1);
    p.sflg[0][0] = 1;
    p.shw[0] = 1.5;
    r.Row();
    r.Run();
    double longest = 0;
    for (const FaceRef& f : r.Frames()) {
        const auto a = r.s.Local(r.model, *f.Face, 0), b = r.s.Local(r.model, *f.Face, 1);
        longest = std::max(longest, std::hypot(b.s - a.s, b.o - a.o));
    }
    EXPECT_NEAR(longest, 0.1 + 1.5 + 2 - 0.5, 1e-9);
}

TEST(SignStep, SinglePostReachesHalfTheBoardAndTheBoardHasATexturedFrontAndGreyBack) {
    SignRoute r;
    r.Post(0).sflg[0][0] = 1;
    r.Row();
    r.Run();
    const double z = r.s.RoadZ(50, 3.5);
    const auto posts = r.Frames();
    ASSERT_EQ(posts.size(), 2u);
    for (const FaceRef& f : posts) {
        EXPECT_EQ(r.model.GetBaseTColor(f.Color), kPostColor);
        EXPECT_EQ(f.Face->TextureIdx, -1);
        EXPECT_NEAR(r.MinZ(f), z, 1e-9);
        // Top of the board (2 + 1) less half its height.
        EXPECT_NEAR(r.MaxZ(f), z + 2.5, 1e-9);
        for (int k = 0; k < 4; ++k) {
            const auto v = r.s.Local(r.model, *f.Face, k);
            EXPECT_NEAR(std::hypot(v.s - 50, v.o - 4.5), 0.1, 1e-9);
        }
    }
    const auto fronts = r.Fronts(), backs = r.Backs();
    ASSERT_EQ(fronts.size(), 1u);
    ASSERT_EQ(backs.size(), 1u);
    const FaceRef& front = fronts[0];
    EXPECT_EQ(front.Color, 0);
    EXPECT_GE(front.Face->TextureIdx, 0);
    EXPECT_EQ(backs[0].Face->TextureIdx, -1);
    EXPECT_NEAR(r.MinZ(front), z + 2, 1e-9);
    EXPECT_NEAR(r.MaxZ(front), z + 3, 1e-9);
    double y0 = 1e300, y1 = -1e300;
    for (int k = 0; k < 4; ++k) {
        const auto v = r.s.Local(r.model, *front.Face, k);
        y0 = std::min(y0, v.o);
        y1 = std::max(y1, v.o);
        // In front of the post, within its half width and the 0.03 m gap.
        EXPECT_GT(std::fabs(v.s - 50), 0.05);
        EXPECT_LE(std::fabs(v.s - 50), 0.13 + 1e-9);
    }
    EXPECT_NEAR(y0, 3.5, 1e-9);
    EXPECT_NEAR(y1, 5.5, 1e-9);
    // The back is the front's corners in reverse turn.
    const int order[4] = {1, 0, 3, 2};
    for (int k = 0; k < 4; ++k) {
        const auto a = r.s.Local(r.model, *backs[0].Face, k), b = r.s.Local(r.model, *front.Face, order[k]);
        EXPECT_DOUBLE_EQ(a.s, b.s);
        EXPECT_DOUBLE_EQ(a.o, b.o);
        EXPECT_DOUBLE_EQ(a.z, b.z);
    }
    // The face side turns the board: its front looks the other way.
    SignRoute turned;
    turned.Post(0).sflg[0][0] = 1;
    turned.Row().men = 1;
    turned.Run();
    ASSERT_EQ(turned.Fronts().size(), 1u);
    EXPECT_LT(r.NormalX(front) * turned.NormalX(turned.Fronts()[0]), 0);
}

TEST(SignStep, BoardsWithoutPanelsTakeNoPart) {
    SignRoute r;
    TRDSign& p = r.Post(0);
    p.sflg[0][0] = 1;
    TSignInfoRec& row = r.Row();
    row.nn = 2; // board 1 has no panel: its 10 m height counts nowhere
    row.HOffset[1] = 0;
    row.Width[1][0] = 5;
    row.Height[1][0] = 10;
    r.Run();
    const double z = r.s.RoadZ(50, 3.5);
    EXPECT_EQ(r.Fronts().size(), 1u);
    for (const FaceRef& f : r.Frames())
        EXPECT_NEAR(r.MaxZ(f), z + 2.5, 1e-9);
}

TEST(SignStep, GantryOnUnequalBasesIsMeasuredFromTheHigherBase) {
    // The right lane rises 8 %: the right edge (post 1) stands higher.
    SignRoute r(8);
    TRDSign& p = r.Post(3);
    p.Sr[0] = 0.3;
    p.Sr[1] = 0.2;
    p.sflg[0][0] = 1;
    TSignInfoRec& row = r.Row();
    row.fkIdx[0] = 0;
    row.Dist[0] = 0;
    row.fkIdx[1] = 2;
    row.Dist[1] = 0;
    row.HOffset[0] = 5;
    row.Width[0][0] = 3;
    row.Height[0][0] = 1.5;
    r.Run();
    const double z0 = r.s.RoadZ(50, -3.5), z1 = r.s.RoadZ(50, 3.5);
    ASSERT_GT(z1, z0 + 0.05);
    // Post height above the higher base: top 6.5 less (1.5 / 4 - 0.1 - 0.15).
    const double top = z1 + 6.5 - 0.125;
    int posts = 0;
    std::vector<double> beamBottoms;
    double longest = 0;
    for (const FaceRef& f : r.Frames()) {
        const double lo = r.MinZ(f), hi = r.MaxZ(f);
        if (hi - lo > 1) {
            ++posts;
            EXPECT_NEAR(hi, top, 1e-9);
            EXPECT_TRUE(std::fabs(lo - z0) < 1e-9 || std::fabs(lo - z1) < 1e-9) << lo;
        } else if (hi - lo > 1e-9) {
            beamBottoms.push_back(lo);
            const auto a = r.s.Local(r.model, *f.Face, 0), b = r.s.Local(r.model, *f.Face, 1);
            longest = std::max(longest, std::fabs(b.o - a.o));
        }
    }
    EXPECT_EQ(posts, 4);
    std::sort(beamBottoms.begin(), beamBottoms.end());
    ASSERT_EQ(beamBottoms.size(), 2u);
    // Beams at a quarter and three quarters of the board less half their section.
    EXPECT_NEAR(beamBottoms[0], z1 + 6.5 - 1.125 - 0.1, 1e-9);
    EXPECT_NEAR(beamBottoms[1], z1 + 6.5 - 0.375 - 0.1, 1e-9);
    // The upright beams span the road between the two posts.
    EXPECT_NEAR(longest, 7, 1e-9);
    ASSERT_EQ(r.Fronts().size(), 1u);
    EXPECT_NEAR(r.MinZ(r.Fronts()[0]), z1 + 5, 1e-9);
    EXPECT_NEAR(r.MaxZ(r.Fronts()[0]), z1 + 6.5, 1e-9);
}

TEST(SignStep, GantryBoardsOfAlignmentOneShareTheirCentreLevel) {
    SignRoute r;
    TRDSign& p = r.Post(3);
    p.st = 1;
    p.sflg[0][0] = p.sflg[0][1] = 1; // board 0: upper and lower panel
    p.sflg[1][0] = 1;                // board 1: one panel
    p.shw[1] = 4;
    TSignInfoRec& row = r.Row();
    row.fkIdx[0] = 0;
    row.Dist[0] = 0;
    row.fkIdx[1] = 2;
    row.Dist[1] = 0;
    row.nn = 2;
    row.HOffset[0] = 5;
    row.Width[0][0] = row.Width[0][1] = 2;
    row.Height[0][0] = 1;
    row.Height[0][1] = 0.5;
    row.Width[1][0] = 2;
    row.Height[1][0] = 1;
    r.Run();
    auto fronts = r.Fronts();
    ASSERT_EQ(fronts.size(), 3u);
    std::vector<std::pair<double, double>> spans;
    for (const FaceRef& f : fronts)
        spans.emplace_back(r.MinZ(f), r.MaxZ(f));
    std::sort(spans.begin(), spans.end(),
              [](auto& a, auto& b) { return a.second - a.first < b.second - b.first; });
    // spans[0]: the lower panel (0.5 m), spans[1], spans[2]: the 1 m panels.
    const auto lower = spans[0];
    auto upper = spans[1], single = spans[2];
    if (std::fabs(upper.first - lower.second) > std::fabs(single.first - lower.second))
        std::swap(upper, single);
    EXPECT_NEAR(upper.first, lower.second, 1e-9) << "the upper panel sits on the lower one";
    EXPECT_NEAR((lower.first + upper.second) / 2, (single.first + single.second) / 2, 1e-9);
}

TEST(SignStep, TexturesComeOnlyFromTheImageList) {
    const auto file = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "sign_unlisted.bmp";
    test::WriteBmpFile(file.string(), 0x00FF00);
    SignRoute r;
    r.Post(0).sflg[0][0] = 1;
    r.Row().TexFileName[0][0] = AnsiString(file.string());
    r.Run();
    std::filesystem::remove(file);
    ASSERT_EQ(r.Fronts().size(), 1u);
    EXPECT_EQ(r.Fronts()[0].Face->TextureIdx, -1);
    EXPECT_EQ(r.model.TextureCount(), 0);
}

TEST(SignStep, TheStepBuildsIntoTheRoutesUnlitSignModel) {
    SignRoute r;
    r.Post(0).sflg[0][0] = 1;
    r.Row(0);
    r.Row(1).Sta = 150;
    TRouteBuildDriver().MakeObjectModel(*r.s.route, true);
    auto* m = dynamic_cast<TKel3DModel_Sign*>(r.s.route->SignModel.get());
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->GetLighting());
    EXPECT_EQ(AllFaces(*m).size(), 8u); // two signs: two posts, front and back each
}

// The sign rendered off-screen along the road from both sides (orthographic,
// lighting as the model asks): one side shows the board's texture exactly,
// the other the grey back.
TEST(SignStep, OffscreenBoardFrontShowsItsTextureUnlitAndTheBackGrey) {
    if (!TEglOffscreen::Available())
        GTEST_SKIP() << "no off-screen OpenGL on this machine";
    SignRoute r;
    // The image's first pixel is its transparent colour: keep it apart.
    r.s.ape.RDIMG()->GetItemIMG(0)->SetPixel(0, 0, 0xFFFFFF);
    r.Post(0).sflg[0][0] = 1;
    r.Row();
    r.Run();
    ASSERT_FALSE(r.model.GetLighting());
    const double z = r.s.RoadZ(50, 3.5);
    constexpr int W = 60, H = 40;
    // Pixel of plan offset Y and height Zp in a view along the road: world
    // Y 3 .. 6 and Z z + 1.5 .. z + 3.5 fill the picture.
    // Views along the road (forward +1) and against it (-1): eye x to the
    // right, eye y up; the picture spans 3 m across the board's centre and
    // heights z + 1.5 .. z + 3.5.
    // In model coordinates (the model may keep X and Y exchanged).
    auto modelPt = [&](double s, double o) {
        const auto p = r.s.Plan(s, o);
        return r.model.ReverseXY() ? scenemath::TPlanPt{p.y, p.x} : p;
    };
    const auto p0 = modelPt(0, 0), pa = modelPt(1, 0);
    const double ax = pa.x - p0.x, ay = pa.y - p0.y;
    const auto centre = modelPt(50, 4.5);
    double forward = 1;
    auto eyeX = [&](double x, double y) { return forward * ay * x - forward * ax * y; };
    TOffscreenGLPanel panel(W, H);
    panel.OnPaint = [&](TGLPanelBase&, bool) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const double c = eyeX(centre.x, centre.y);
        glOrtho(c - 1.5, c + 1.5, z + 1.5, z + 3.5, -1000, 1000);
        glMatrixMode(GL_MODELVIEW);
        const double fx = forward * ax, fy = forward * ay;
        const GLdouble m[16] = {fy, 0, -fx, 0, -fx, 0, -fy, 0, 0, 1, 0, 0, 0, 0, 0, 1};
        glLoadMatrixd(m);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glCullFace(GL_BACK);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        if (r.model.GetLighting())
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glEnableClientState(GL_VERTEX_ARRAY);
        r.model.MakeGLObject();
        glDisableClientState(GL_VERTEX_ARRAY);
    };
    panel.BeginOffscreenRendering(W, H);
    auto render = [&](bool North, double O, double Zp) {
        forward = North ? 1 : -1;
        gdi::TBitmap img;
        panel.OffscreenRenderingEx(W, H, 0, 0, W, H, img);
        const auto q = modelPt(50, O);
        const double u = (eyeX(q.x, q.y) - (eyeX(centre.x, centre.y) - 1.5)) / 3;
        const int px = static_cast<int>(u * W), py = static_cast<int>((Zp - (z + 1.5)) / 2 * H);
        return img.Pixel(px, H - 1 - py);
    };
    // Off the post (it ends at half the board's height): the board alone.
    const std::uint32_t fromSouth = render(true, 3.9, z + 2.8), fromNorth = render(false, 3.9, z + 2.8);
    const std::uint32_t red = test::RoadsideScene::kBoardColor;
    EXPECT_TRUE((fromSouth == red && fromNorth == kGrey) || (fromNorth == red && fromSouth == kGrey))
        << std::hex << fromSouth << " " << fromNorth;
    // Beside the board: nothing.
    EXPECT_EQ(render(true, 3.2, z + 2.8), 0u);
    panel.MakeCurrent();
    r.model.ClearTexture();
    panel.ReleaseContext();
}

} // namespace
} // namespace kel
