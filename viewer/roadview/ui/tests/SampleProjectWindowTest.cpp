// The sample design project in the hosted window, as `make run` opens it,
// under a virtual X server: every route is built from its design data and
// can be driven, and the window saves a picture of the built road.
#include "core/base/ScopedSetter.h"
#include "viewer/dialogs/CommonColors.h"
#include "viewer/dialogs/ui/PlanViewForm.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/roadmodel/DriveInfo.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/RoadViewIcons.h"
#include "viewer/roadview/ui/StandAloneHost.h"
#include "viewer/roadview/ui/StandardDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/roadview/ui/tests/TestApp.h"
#include "viewer/scene/SampleProject.h"
#include "viewer/scene/SettingsFile.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "platform/sys/Codec.h"

#include "viewer/roadview/DriveSession.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kel {
namespace {

namespace fs = std::filesystem;
using test::EnsureApp;
using test::Settle;
using test::WaitForKeys;

class TTestClock : public IMonotonicClock {
public:
    std::int64_t t = 100000;
    std::int64_t NowMs() override { return t; }
};

template <class M> std::int64_t Vertices(const M& models) {
    std::int64_t n = 0;
    for (const auto& m : models)
        n += m ? m->VertexCount() : 0;
    return n;
}

std::size_t Faces(const TKel3DModel* m) {
    std::size_t n = 0;
    if (m)
        for (int c = 0; c < TKel3DModel::kColorCount; ++c)
            n += m->FaceList(c).size() + m->FaceListCull(c).size();
    return n;
}

// The longest side of any face of the model, in plan.
double LongestFaceSide(const TKel3DModel* m) {
    double longest = 0;
    if (m)
        for (int c = 0; c < TKel3DModel::kColorCount; ++c)
            for (const auto* list : {&m->FaceList(c), &m->FaceListCull(c)})
                for (const auto& f : *list)
                    for (std::size_t i = 0; i < f->VertexIdx.size(); ++i) {
                        const TPointX* a = m->GetVertex(f->VertexIdx[i]);
                        const TPointX* b = m->GetVertex(f->VertexIdx[(i + 1) % f->VertexIdx.size()]);
                        longest = std::max(longest, std::hypot(a->dX - b->dX, a->dY - b->dY));
                    }
    return longest;
}

// The stand-alone host gives the routes their railway services: a route
// with a rail file is a railway line.
TEST(StandAloneHost, GivesTheRoutesTheRailwayServices) {
    TStandAloneHost host;
    ASSERT_NE(host.Services().Railway, nullptr);
    ASSERT_NE(host.Services().Slopes, nullptr);
    const fs::path dir = fs::temp_directory_path() / ("host-rail-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string route = (dir / "R1.ARA").string();
    EXPECT_FALSE(host.Services().Railway->RailFilesExist(route));
    { std::ofstream((dir / "R1.RWR").string()) << "x"; }
    EXPECT_TRUE(host.Services().Railway->RailFilesExist(route));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The stand-alone host reads each route's cross-section slope model for its
// plan, and its earthwork settings answer from that model.
TEST(StandAloneHost, GivesTheRoutesTheirCrossSectionSlopeModels) {
    TStandAloneHost host;
    ASSERT_NE(host.Services().Readers, nullptr);
    ASSERT_NE(host.Services().Earthwork, nullptr);
    const fs::path dir = fs::temp_directory_path() / ("host-odn-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string route = (dir / "R1.ARA").string();
    {
        TOrvODNNRData m;
        m.Config().InitData();
        m.Config().Data()->IsHogoInclude = false;
        m.Config().Data()->IsAll = false;
        m.Config().Data()->Sta1 = 20;
        m.Config().Data()->Sta2 = 80;
        ASSERT_TRUE(m.SaveToFile(route, "P1", nullptr));
    }
    TRDRouteData r;
    EXPECT_TRUE(host.Services().Earthwork->IsHogoInclude(r)); // no model yet
    double s1 = 0, s2 = 0;
    EXPECT_FALSE(host.Services().Earthwork->ConfigSta(r, s1, s2));
    bool hogo = true;
    ASSERT_TRUE(host.Services().Readers->LoadOdnData(r, route, "P1", hogo));
    EXPECT_FALSE(hogo);
    EXPECT_FALSE(host.Services().Earthwork->IsHogoInclude(r));
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The sample project opened in the hosted window, as `make run` opens it.
class SampleProjectWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        QOpenGLContext probe;
        if (!probe.create())
            GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
        ASSERT_TRUE(fs::exists(KEL_SAMPLE_PROJECT)) << "the sample project is generated by the build";
        InstallRoadViewIcons();
        form = std::make_unique<TTeskRD00Form>();
        form->resize(800, 600);
        form->show();
        Settle();
        ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
        Settle();
    }
    TStandAloneHost host;
    std::unique_ptr<TTeskRD00Form> form;
};

TEST_F(SampleProjectWindow, EveryRouteIsBuiltDrivenForFiveSecondsAndPictured) {
    EXPECT_FALSE(form->IsViewerMode());
    TRDRouteList& routes = *form->APEDATA()->RouteList();
    ASSERT_EQ(routes.Count(), 4);
    EXPECT_EQ(routes.Items(0)->Name(), "本線");
    EXPECT_EQ(routes.Items(1)->Name(), "市道");
    EXPECT_EQ(routes.Items(2)->Name(), "ランプ");
    EXPECT_EQ(routes.Items(3)->Name(), "県道");
    // The ramp leaves the main line at its nose: the host sets the nose
    // up, and the ramp's surface between the branch and the nose point,
    // the nose block and the zebra marking are built.
    TRDRoute& ramp = *routes.Items(2);
    EXPECT_TRUE(ramp.GetValidNose(0));
    EXPECT_EQ(ramp.GetNoseCL(0), routes.Items(0));
    EXPECT_GT(Faces(ramp.RampModel.get()), 20u);
    // Its faces join neighbouring rows of main-line stations (5 m apart
    // there) across the 9 m of the ramp: the row at the nose point takes
    // the ramp's edges at the nose point, not at the ramp's start 60 m back.
    EXPECT_LT(LongestFaceSide(ramp.RampModel.get()), 12.0);
    EXPECT_GT(Faces(ramp.NoseModel.get()), 0u);
    EXPECT_GT(Faces(ramp.ZebraModel.get()) + (ramp.ZebraModel ? ramp.ZebraModel->VertexCount() : 0), 0u);
    QAction* start = form->Action("btnStartDrive");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isEnabled());

    // Guardrails along the main line and the signs before its exit.
    std::size_t rails = 0;
    for (const auto& m : routes.Items(0)->GuardModel)
        rails += Faces(m.get());
    EXPECT_GT(rails, 1000u);
    EXPECT_GT(Faces(routes.Items(0)->SignModel.get()), 8u);

    // The existing ground is the placed drawing's surface, cut around the
    // roads and made into its display list (the sections' ground of the
    // routes is not shown beside it).
    ASSERT_EQ(form->APEDATA()->RDDovList().Count(), 1);
    const TRDDOVData& placed = form->APEDATA()->RDDovList().GetItems(0);
    EXPECT_GT(Faces(&placed.FModel1), 10000u);
    EXPECT_NE(placed.FGLList_SURFACE, 0);
    EXPECT_TRUE(form->APEDATA()->HasDov());

    // The buttons that carry a picture show ours: the drive's start picture
    // and the wire-frame switch's faces picture.
    const auto shows = [](const QAction& a, int image) {
        const QImage want = QIcon(RoadViewImagePath(image)).pixmap(24, 24).toImage();
        const QImage have = a.icon().pixmap(24, 24).toImage();
        return !want.isNull() && want == have;
    };
    QAction* wire = form->Action("itmWire");
    ASSERT_NE(wire, nullptr);
    EXPECT_TRUE(shows(*start, 7));
    EXPECT_EQ(start->toolTip().toStdString(), "開始");
    EXPECT_TRUE(shows(*wire, 5));
    // The window checks the switch while the wire frame is drawn.
    wire->setChecked(true);
    EXPECT_TRUE(shows(*wire, 6));
    wire->setChecked(false);
    EXPECT_TRUE(shows(*wire, 5));

    const std::vector<TSampleRoutePlan> plans = SampleProjectRoutes();
    TTestClock clock;
    for (int i = 0; i < routes.Count(); ++i) {
        TRDRoute& r = *routes.Items(i);
        // The road surface is built from the widths along the whole route.
        EXPECT_GT(Vertices(r.RomenModel), 100) << i;
        // The lanes' default lines: edge lines outside the lanes and the
        // centre line between them.
        EXPECT_GT(Vertices(r.WLineModel), 100) << i;
        form->APEDATA()->Option().DriveIndex = i;
        form->InitViewPoint(i, 0);
        const TViewPoint from = form->GetVP();
        // The drive starts in the middle of the left lane at the route's
        // first plan point, the eye 1.2 m above the lane, which falls 2 %
        // from the profile's first height.
        const TSampleRoutePlan& plan = plans[static_cast<std::size_t>(i)];
        const double half = plan.LaneWidth / 2;
        const double tx = plan.X[1] - plan.X[0], ty = plan.Y[1] - plan.Y[0], tl = std::hypot(tx, ty);
        // Left of a heading (tx, ty) with X to the north and Y to the east.
        EXPECT_NEAR(+from.eyeX, plan.X[0] + ty / tl * half, 1e-6) << i;
        EXPECT_NEAR(+from.eyeY, plan.Y[0] - tx / tl * half, 1e-6) << i;
        // Between the branch and the nose point a ramp lies on the main
        // line's surface, which falls to the outside there: within a few
        // centimetres of its own profile.
        EXPECT_NEAR(+from.eyeZ, plan.Height[0] - 0.02 * half + 1.2, plan.NoseMain < 0 ? 1e-6 : 0.1) << i;
        form->SetDriveClock(clock);
        start->trigger();
        ASSERT_TRUE(form->IsDriveing()) << i;
        EXPECT_TRUE(shows(*start, 8)) << "running: the pause picture";
        clock.t += 5000; // 5 s at 60 km/h: 83.3 m along the route
        form->Drive().Pass();
        const TViewPoint at = form->GetVP();
        const double moved = std::hypot(at.eyeX - from.eyeX, at.eyeY - from.eyeY);
        EXPECT_NEAR(moved, 60.0 / 3.6 * 5, 1.0) << i;
        form->Action("btnStopDrive")->trigger();
        form->Drive().Pass();
        EXPECT_FALSE(form->IsDriveing()) << i;
    }

    // A picture of the view at the start of the main line: the road, its
    // lines and the sky, not one flat colour.
    form->InitViewPoint(0, 0);
    Settle();
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const std::string png = std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-picture.png";
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 640;
    info.Height = 480;
    out.SavePicture(png, info);
    const QImage img(QString::fromStdString(png));
    ASSERT_EQ(img.width(), 640);
    ASSERT_EQ(img.height(), 480);
    std::set<QRgb> colours;
    int differing = 0;
    const QRgb corner = img.pixel(0, 0);
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4) {
            colours.insert(img.pixel(x, y));
            differing += img.pixel(x, y) != corner;
        }
    EXPECT_GT(colours.size(), 3u);
    // The road fills a good part of the lower half of the view.
    EXPECT_GT(differing, 160 * 120 / 10);
    // Below the horizon: the ground beside the road in its green, the
    // white edge line and the yellow centre line on the road.
    int ground = 0, white = 0, yellow = 0;
    for (int y = img.height() / 2; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int r = qRed(c), g = qGreen(c), b = qBlue(c);
            ground += g > r + 60 && g > b + 30;
            white += r > 220 && g > 220 && b > 220;
            yellow += r > 200 && g > 120 && g < 220 && b < 80;
        }
    const int half = img.width() * img.height() / 2;
    EXPECT_GT(ground, half / 10);
    EXPECT_GT(white, half / 200);
    EXPECT_GT(yellow, half / 200);
}

// Faces of the slope models of one kind (cut or fill), both sides, every area.
std::size_t SlopeFaces(const TNoriModelAry& models) {
    std::size_t n = 0;
    for (const auto& pair : models)
        for (const auto& m : pair)
            n += Faces(m.get());
    return n;
}

// The second road's bridge with its piers and its tunnel, its slopes from
// the road's edges to the ground and the ramp's nose where it joins the
// third road are built, and each is drawn: from the project's viewpoint of
// it, the picture changes where the user switches it off in the display
// menu, in the middle of the view.
TEST_F(SampleProjectWindow, StructuresSlopesAndBothNosesOfTheRampAreDrawn) {
    TRDRouteList& routes = *form->APEDATA()->RouteList();
    ASSERT_EQ(routes.Count(), 4);
    TRDRoute& road = *routes.Items(1);
    ASSERT_EQ(road.Name(), "市道");
    // The bridge: its deck, railings and supports; the tunnel's body parts.
    std::size_t deck = 0, supports = 0, tunnel = 0;
    for (const auto& m : road.BrdModel)
        if (m)
            for (int i = 0; i < m->Acis().BodyList().Count(); ++i) {
                const std::string name = m->Acis().BodyList()[i].BodyName();
                deck += name.rfind("上部工(", 0) == 0;
                supports += name.rfind("下部工(", 0) == 0;
            }
    for (const auto& m : road.TnlModel)
        if (m)
            tunnel += static_cast<std::size_t>(m->Acis().BodyList().Count());
    EXPECT_EQ(deck, 1u);
    EXPECT_GE(supports, 3u) << "two abutments and a pier at least";
    EXPECT_GT(tunnel, 0u);
    // Cut slopes up the hill to the tunnel, fill slopes down to the valley.
    EXPECT_GT(SlopeFaces(road.NoriModel_Kiri), 20u);
    EXPECT_GT(SlopeFaces(road.NoriModel_Mori), 50u);
    // The ramp's noses link to the main line and to the third road.
    TRDRoute& ramp = *routes.Items(2);
    EXPECT_TRUE(ramp.GetValidNose(0));
    EXPECT_TRUE(ramp.GetValidNose(1));
    EXPECT_EQ(ramp.GetNoseCL(1), routes.Items(3));
    EXPECT_TRUE(ramp.GetCNoseData(1).OkFlg);

    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 640;
    info.Height = 480;
    fs::create_directories(KEL_TEST_OUTPUT_DIR);
    const auto picture = [&](const std::string& name) {
        const std::string png = std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-" + name + ".png";
        out.SavePicture(png, info);
        return QImage(QString::fromStdString(png));
    };
    const struct {
        const char* view; // the project's viewpoint
        const char* item; // the display menu's switch
        const char* shot; // the picture's name
        int least;        // changed pixels, at least
    } cases[] = {
        {"市道 1号橋", "itmBrd", "bridge", 3000},
        {"市道 1号橋 手前", "itmBrd", "bridge-ahead", 300},
        {"市道 1号橋 手前", "itmNori", "fill-slopes", 2000},
        {"市道 1号トンネル", "itmTnl", "tunnel", 3000},
        {"市道 1号トンネル", "itmNori", "cut-slopes", 2000},
        {"ランプ 合流", "itmRamp", "join", 1000},
    };
    const auto& views = form->APEDATA()->VPList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const auto vp =
            std::find_if(views.begin(), views.end(), [&](const auto& v) { return v.first == c.view; });
        ASSERT_NE(vp, views.end());
        form->SetVP(vp->second);
        QAction* sw = form->Action(c.item);
        ASSERT_NE(sw, nullptr);
        ASSERT_TRUE(sw->isChecked());
        const QImage on = picture(c.shot);
        sw->trigger();
        EXPECT_FALSE(sw->isChecked());
        const QImage off = picture(std::string(c.shot) + "-off");
        sw->trigger();
        ASSERT_EQ(on.size(), off.size());
        int changed = 0;
        double cx = 0, cy = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                if (on.pixel(x, y) != off.pixel(x, y)) {
                    ++changed;
                    cx += x;
                    cy += y;
                }
        EXPECT_GE(changed, c.least);
        if (changed == 0)
            continue;
        // Ahead of the viewpoint: in the middle third across the view.
        cx /= changed;
        cy /= changed;
        EXPECT_GT(cx, on.width() / 3.0);
        EXPECT_LT(cx, on.width() * 2 / 3.0);
    }
}

using test::TNotedMessages;

// A folder of the test's own, removed afterwards; messages noted.
class HostedProject : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::EnsureGLApp())
            GTEST_SKIP() << "no OpenGL window system here (run under xvfb-run)";
        dir = fs::temp_directory_path() / ("kel-hosted-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        previous = SetMessageDialogs(&messages);
        noted = true;
    }
    void TearDown() override {
        if (savedDialogs)
            SetRoadViewDialogs(*savedDialogs);
        if (noted)
            SetMessageDialogs(previous);
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
    std::unique_ptr<TTeskRD00Form> NewForm() {
        auto form = std::make_unique<TTeskRD00Form>();
        form->resize(640, 480);
        form->show();
        Settle();
        return form;
    }
    // The window's standard dialogs for this test; the earlier ones come
    // back when it ends.
    void UseStandardDialogs() {
        if (!savedDialogs)
            savedDialogs = RoadViewDialogs();
        InstallStandardRoadViewDialogs();
    }
    fs::path dir;
    TNotedMessages messages;
    IMessageDialogs* previous = nullptr;
    bool noted = false;
    std::optional<TRoadViewDialogs> savedDialogs;
};

// A project folder moved after its settings were saved: the design files
// named by their old paths are found beside the settings file.
TEST_F(HostedProject, AMovedProjectFolderStillOpens) {
    WriteSampleProject((dir / "before").string());
    fs::rename(dir / "before", dir / "after");
    ASSERT_FALSE(fs::exists(dir / "before"));
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, (dir / "after" / "sample.ape").string(), nullptr));
    Settle();
    EXPECT_TRUE(messages.Shown.empty()) << messages.Shown.front();
    TRDRouteList& routes = *form->APEDATA()->RouteList();
    ASSERT_EQ(routes.Count(), 4);
    for (int i = 0; i < routes.Count(); ++i) {
        EXPECT_GT(Vertices(routes.Items(i)->RomenModel), 100) << i;
        const TDataFileCtl* ctl = routes.Items(i)->DataFileCtl();
        ASSERT_TRUE(ctl && ctl->lpName) << i;
        EXPECT_EQ(fs::path(Utf16ToUtf8(ctl->lpName)).parent_path(), dir / "after") << i;
    }
    // The existing ground's drawing too.
    ASSERT_EQ(form->APEDATA()->RDDovList().Count(), 1);
    EXPECT_GT(Faces(&form->APEDATA()->RDDovList().GetItems(0).FModel1), 10000u);
}

// A settings file cut short: one message, in Japanese, naming the settings
// file (not the intact design file whose record was being read), and the
// window shows no half-read scene.
TEST_F(HostedProject, ATruncatedSettingsFileIsNamedInTheMessage) {
    const std::string whole = WriteSampleProject((dir / "project").string());
    const auto size = fs::file_size(whole);
    // Within the options, within the route records, within the chunks.
    for (const std::uintmax_t keep : {std::uintmax_t{20}, size / 4, size / 2, size - 3}) {
        SCOPED_TRACE(keep);
        messages.Shown.clear();
        const fs::path cut = dir / "project" / "cut.ape";
        fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
        fs::resize_file(cut, keep);
        TStandAloneHost host;
        auto form = NewForm();
        EXPECT_FALSE(host.Open(*form, cut.string(), nullptr));
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0], std::string(kAPEDamaged) + " : " + cut.string());
        EXPECT_EQ(form->APEDATA()->RouteList()->Count(), 0);
    }
}

// The scene file saved from the hosted sample project holds the ground
// beside the roads: opened in the viewer, the placed drawing's surface is
// there with as many faces.
TEST_F(HostedProject, TheSavedSceneHoldsTheGround) {
    TStandAloneHost host;
    auto hosted = NewForm();
    ASSERT_TRUE(host.Open(*hosted, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    ASSERT_EQ(hosted->APEDATA()->RDDovList().Count(), 1);
    const std::size_t ground = Faces(&hosted->APEDATA()->RDDovList().GetItems(0).FModel1);
    ASSERT_GT(ground, 10000u);
    const std::string scene = (dir / "saved.orv3d").string();
    hosted->APEDATA()->Road3DSaveToFile(scene);
    auto viewer = NewForm();
    viewer->Init3DBrowser(scene);
    Settle();
    EXPECT_TRUE(messages.Shown.empty()) << messages.Shown.front();
    ASSERT_EQ(viewer->APEDATA()->RouteList()->Count(), 4);
    ASSERT_EQ(viewer->APEDATA()->RDDovList().Count(), 1);
    EXPECT_EQ(Faces(&viewer->APEDATA()->RDDovList().GetItems(0).FModel1), ground);
    EXPECT_NE(viewer->APEDATA()->RDDovList().GetItems(0).FGLList_SURFACE, 0);
    // And the picture shows it: the reopened scene's first view over the
    // whole scene is mostly the ground's green, not the sky with the roads
    // floating in it.
    TRoadOutput out(*viewer);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 640;
    info.Height = 480;
    const std::string png = (dir / "reopened.png").string();
    out.SavePicture(png, info);
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    int green = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb c = img.pixel(x, y);
            green += qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c) + 20;
        }
    const int samples = (img.width() / 2) * (img.height() / 2);
    if (green < samples / 5)
        fs::copy_file(png, std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-reopened.png",
                      fs::copy_options::overwrite_existing);
    EXPECT_GT(green, samples / 5) << "ground pixels of " << samples;
}

// The scene's background colour as the panel shows it.
QRgb BackgroundOf(TTeskRD00Form& form) {
    const std::int32_t back = form.APEDATA()->Option().BackColor; // 0x00BBGGRR
    return qRgb(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF);
}

// The driver's view and the view from above, every 10 s of a drive along
// the main line: the ground meets the road (or its slope) without a gap,
// so that no pixel of the background colour shows between them.
TEST_F(HostedProject, NoBackgroundShowsBetweenTheRoadAndTheGround) {
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    const QRgb sky = BackgroundOf(*form);
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 800;
    info.Height = 600;
    QAction* start = form->Action("btnStartDrive");
    ASSERT_NE(start, nullptr);
    TTestClock clock;
    form->SetDriveClock(clock);
    const std::string png = (dir / "seam.png").string();
    for (const int route : {0, 2}) { // 本線, ランプ
        form->APEDATA()->Option().DriveIndex = route;
        form->InitViewPoint(route, 0);
        start->trigger();
        ASSERT_TRUE(form->IsDriveing());
        for (int step = 0; step < 8 && form->IsDriveing(); ++step) {
            SCOPED_TRACE(std::to_string(route) + " at " + std::to_string(step * 10) + " s");
            form->Drive().Pass();
            TViewPoint vp = form->GetVP();
            form->Action("btnStopDrive")->trigger();
            form->Drive().Pass();
            // The driver's view: below the horizon (the middle row of a
            // level view) only the road, its things and the ground.
            {
                TViewPoint level = vp;
                level.AngleV = 0;
                form->SetVP(level);
                out.SavePicture(png, info);
                const QImage img(QString::fromStdString(png));
                ASSERT_FALSE(img.isNull());
                int holes = 0;
                for (int y = img.height() / 2 + 20; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x)
                        holes += img.pixel(x, y) == sky;
                EXPECT_EQ(holes, 0) << "level";
                if (holes)
                    fs::copy_file(png,
                                  std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-seam-level-" +
                                      std::to_string(route) + "-" + std::to_string(step) + ".png",
                                  fs::copy_options::overwrite_existing);
            }
            vp.eyeZ += 25;
            vp.AngleV = -1.2;
            form->SetVP(vp);
            out.SavePicture(png, info);
            const QImage img(QString::fromStdString(png));
            ASSERT_FALSE(img.isNull());
            int holes = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    holes += img.pixel(x, y) == sky;
            EXPECT_EQ(holes, 0);
            if (holes)
                fs::copy_file(png,
                              std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-seam-" +
                                  std::to_string(route) + "-" + std::to_string(step) + ".png",
                              fs::copy_options::overwrite_existing);
            // On from where the drive was.
            vp.eyeZ -= 25;
            form->SetVP(vp);
            start->trigger();
            clock.t += 10000;
        }
        form->Action("btnStopDrive")->trigger();
        form->Drive().Pass();
    }
}

// The project's views of the places where the ground meets a structure
// and where two roads part or join: beside the second road's bridge (the
// span between its abutments, where the paved outline used to cut a strip
// out of the valley floor under the deck, and the abutments at both ends,
// where the road ends above the ground), down onto the ramp's branch from
// the main line (the gore between the two roads before the nose), down onto
// the ramp joining the third road (the third road's edge beside the ramp),
// and from 40 m above the ramp before and after its start, looking at it
// (its square start edge, the main line's edge beside it). Below the
// horizon no pixel shows the sky's colour: where no slope runs from a road
// edge to the ground, the ground is closed up to the edge.
TEST_F(HostedProject, NoSkyShowsBelowTheHorizonUnderTheBridgeAndWhereRoadsPartAndJoin) {
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    const QRgb sky = BackgroundOf(*form);
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 800;
    info.Height = 600;
    struct TView {
        std::string name;
        TViewPoint vp;
        bool steep = false; // the whole picture lies below the horizon
    };
    std::vector<TView> views;
    for (const char* name : {"市道 1号橋", "ランプ 分岐", "ランプ 合流"}) {
        const auto& list = form->APEDATA()->VPList();
        const auto vp =
            std::find_if(list.begin(), list.end(), [&](const auto& v) { return v.first == name; });
        ASSERT_NE(vp, list.end()) << name;
        views.push_back({name, vp->second});
    }
    // The ramp's start, seen from 40 m above the ramp 30 m before and after
    // it, looking towards it.
    form->InitViewPoint(2, 0);
    for (const double back : {30.0, -30.0}) {
        TViewPoint above = form->GetVP();
        above.eyeX -= back * std::cos(above.AngleH);
        above.eyeY -= back * std::sin(above.AngleH);
        above.eyeZ += 40;
        above.AngleH += back > 0 ? 0 : M_PI;
        above.AngleV = -1.2;
        views.push_back({back > 0 ? "ランプ 起点 手前 上空" : "ランプ 起点 先 上空", above, true});
    }
    for (std::size_t v = 0; v < views.size(); ++v) {
        const auto& [name, vp, steep] = views[v];
        SCOPED_TRACE(name);
        form->SetVP(vp);
        const std::string png = (dir / "gaps.png").string();
        out.SavePicture(png, info);
        const QImage img(QString::fromStdString(png));
        ASSERT_FALSE(img.isNull());
        // A level or downward view: every row below the middle one lies
        // below the horizon; looking steeply down, every row.
        ASSERT_LE(+vp.AngleV, 0.0);
        int holes = 0;
        for (int y = steep ? 0 : img.height() / 2 + 4; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                holes += img.pixel(x, y) == sky;
        EXPECT_EQ(holes, 0);
        if (holes)
            fs::copy_file(
                png, std::string(KEL_TEST_OUTPUT_DIR) + "/sample-project-gaps-" + std::to_string(v) + ".png",
                fs::copy_options::overwrite_existing);
    }
}

// A drive whose settings ask for two screens, driven without a partner
// window: the panel shows the driver's view and a bird view side by side
// (mode 0, both keeping the panel's aspect: background above and below) or
// one above the other (mode 1: background left and right), 5 pixels of
// background between them; the bird view from above is mostly ground. The
// bird view switch is the user's again after each frame, and after the
// drive the panel shows one view.
TEST_F(HostedProject, ATwoScreenDriveSplitsThePanelIntoTheDriversViewAndABirdView) {
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    const QRgb sky = BackgroundOf(*form);
    QAction* start = form->Action("btnStartDrive");
    ASSERT_NE(start, nullptr);
    TTestClock clock;
    form->SetDriveClock(clock);
    TDriveInfo& drive = *form->APEDATA()->RouteList()->Items(0)->DriveInfo();
    // Share of background pixels in the image's rectangle [x0, x1) x [y0, y1).
    auto background = [&](const QImage& img, int x0, int y0, int x1, int y1) {
        int n = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                n += (img.pixel(x, y) & 0xFFFFFF) == (sky & 0xFFFFFF);
        return all ? double(n) / all : 1.0;
    };
    for (const int mode : {0, 1}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        drive.TwoScreenFlg = true;
        drive.TwoScreenType = mode;
        form->APEDATA()->Option().DriveIndex = 0;
        form->APEDATA()->Option().BirdView = false;
        form->InitViewPoint(0, 0);
        start->trigger();
        ASSERT_TRUE(form->IsDriveing());
        clock.t += 3000;
        form->Drive().Pass();
        const QImage img = form->GLPanel->grabFramebuffer();
        EXPECT_FALSE(form->APEDATA()->Option().BirdView);
        const int W = img.width(), H = img.height();
        ASSERT_GT(W, 100);
        ASSERT_GT(H, 100);
        if (mode == 0) {
            // The middle columns between the screens, the rows above and below.
            EXPECT_EQ(background(img, W / 2 - 2, 0, W / 2 + 3, H), 1.0);
            EXPECT_EQ(background(img, 0, 0, W, H / 4 - 2), 1.0);
            EXPECT_EQ(background(img, 0, H - H / 4 + 2, W, H), 1.0);
            // The driver's view on the left: road and ground below its
            // horizon; the bird view on the right: the ground everywhere.
            EXPECT_LT(background(img, 0, H / 2, W / 2 - 4, H - H / 4 - 2), 0.2);
            EXPECT_LT(background(img, W / 2 + 6, H / 4 + 2, W, H - H / 4 - 2), 0.05);
        } else {
            EXPECT_EQ(background(img, 0, H / 2 - 2, W, H / 2 + 3), 1.0);
            EXPECT_EQ(background(img, 0, 0, W / 4 - 2, H), 1.0);
            EXPECT_EQ(background(img, W - W / 4 + 2, 0, W, H), 1.0);
            // The driver's view below (the first viewport from the bottom),
            // the bird view above.
            EXPECT_LT(background(img, W / 4 + 2, H - H / 4, W - W / 4 - 2, H), 0.2);
            EXPECT_LT(background(img, W / 4 + 2, 0, W - W / 4 - 2, H / 2 - 4), 0.05);
        }
        form->Action("btnStopDrive")->trigger();
        form->Drive().Pass();
        ASSERT_FALSE(form->IsDriveing());
        // One view again: below the horizon the middle columns show the road.
        const QImage one = form->GLPanel->grabFramebuffer();
        EXPECT_LT(
            background(one, one.width() / 2 - 2, one.height() / 2 + 10, one.width() / 2 + 3, one.height()),
            0.5);
    }
    drive.TwoScreenFlg = false;
}

// A window placement stored on another screen: off to the right and below,
// far to the left and above, larger than the screen (a larger screen or a
// smaller scale factor), and one that fits, which is kept as it is. The
// window starts on the screen whole, its status bar in sight. Without an
// OpenGL window system (the off-screen platform cannot show the panel) the
// placement the window takes before it is shown is checked.
TEST(RestoredWindow, ComesBackOntoTheScreen) {
    const bool shown = test::EnsureGLApp();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QRect stored;
    } cases[] = {
        {"beyond the right and bottom", {work.right() + 2000, work.bottom() + 1500, 640, 480}},
        {"beyond the left and top", {work.left() - 5000, work.top() - 4000, 640, 480}},
        {"larger than the screen",
         {work.left() + 40, work.top() + 30, work.width() + 900, work.height() + 700}},
        {"fitting", {work.left() + 40, work.top() + 30, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            TFormStateSection stored("TTeskRD00Form");
            stored.WriteInteger("WindowState", 0);
            stored.WriteInteger("Left", c.stored.x());
            stored.WriteInteger("Top", c.stored.y());
            stored.WriteInteger("Width", c.stored.width());
            stored.WriteInteger("Height", c.stored.height());
            stored.Flush();
        }
        auto form = std::make_unique<TTeskRD00Form>();
        if (shown) {
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            Settle();
        }
        const QRect at = form->geometry();
        EXPECT_TRUE(work.contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
        if (work.contains(c.stored))
            EXPECT_EQ(at, c.stored);
        if (!shown)
            continue;
        QWidget* status = form->findChild<QStatusBar*>();
        ASSERT_NE(status, nullptr);
        const QRect bar(status->mapToGlobal(QPoint(0, 0)), status->size());
        EXPECT_TRUE(work.contains(bar)) << bar.y() << " + " << bar.height();
        form->close();
    }
}

// A project whose design files are missing or damaged opens with what
// reads, and one warning box, once the scene is shown, names each file that
// did not, with its reason; the files that read are not named.
TEST_F(HostedProject, MissingAndDamagedDesignFilesAreNamed) {
    const auto gone = [](const fs::path& f) { fs::remove(f); };
    const auto garbage = [](const fs::path& f) { std::ofstream(f, std::ios::binary) << "not a design file"; };
    const auto folder = [](const fs::path& f) {
        fs::remove(f);
        fs::create_directory(f);
    };
    const std::string missing = "\" を開けません。指定されたパスが見つかりません。";
    const std::string damaged = "\" を読み取れません。内容が正しくありません。";
    const std::string isFolder = "\" を開けません。";
    struct THarm {
        const char* File;
        std::function<void(const fs::path&)> Do;
        std::string Reason;
    };
    const struct {
        const char* What;
        std::vector<THarm> Harms;
        int Routes;                      // shown
        const char* WrittenIn = nullptr; // the folder the project was saved in, moved since
    } runs[] = {
        {"files of every route",
         {
             {"市道.AHR", gone, missing},     // the profile
             {"本線.AWR", garbage, damaged},  // the widths
             {"本線.AGN", garbage, damaged},  // the existing ground's sections
             {"市道.ANR", garbage, damaged},  // the slopes
             {"市道.AST", folder, isFolder},  // the structures
             {"ランプ.AR1", gone, missing},   // the ramp record of a ramp alignment
             {"県道.ARA", gone, missing},     // the alignment: the route goes
             {"現況地形.dov", gone, missing}, // the ground drawing
         },
         3},
        {"a damaged ground drawing and structures",
         {{"現況地形.dov", garbage, damaged}, {"市道.AST", garbage, damaged}},
         4},
        {"a moved project without an alignment", {{"県道.ARA", gone, missing}}, 3, "before"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.What);
        // A moved project in a folder of its own: no file of it was known before.
        const fs::path project = dir / (run.WrittenIn ? "moved" : "project");
        fs::remove_all(project);
        if (run.WrittenIn) {
            fs::remove_all(dir / run.WrittenIn);
            WriteSampleProject((dir / run.WrittenIn).string());
            fs::rename(dir / run.WrittenIn, project);
        } else {
            WriteSampleProject(project.string());
        }
        const std::string settings = (project / "sample.ape").string();
        for (const THarm& h : run.Harms) {
            ASSERT_TRUE(fs::exists(project / h.File)) << h.File;
            h.Do(project / h.File);
        }
        messages.Shown.clear();
        TStandAloneHost host;
        auto form = NewForm();
        const auto shown = [this] {
            std::string all;
            for (const std::string& m : messages.Shown)
                all += m + "\n";
            return all;
        };
        ASSERT_TRUE(host.Open(*form, settings, nullptr)) << shown();
        Settle();
        ASSERT_EQ(messages.Shown.size(), 1u) << shown();
        const std::string& box = messages.Shown[0];
        for (const THarm& h : run.Harms) {
            const fs::path named = project / h.File;
            EXPECT_NE(box.find(named.string() + h.Reason), std::string::npos) << named << "\n" << box;
        }
        // A file that read is not named.
        for (const char* fine : {"本線.AHR", "市道.AWR", "県道.AGN", "ランプ.ARA"}) {
            bool harmed = false;
            for (const THarm& h : run.Harms)
                harmed = harmed || std::string(h.File) == fine;
            if (!harmed) {
                EXPECT_EQ(box.find(fine), std::string::npos) << fine << "\n" << box;
            }
        }
        // What read is shown: every route that has its alignment.
        EXPECT_EQ(form->APEDATA()->RouteList()->Count(), run.Routes);
        // Closed without saving what is shown over the project's settings.
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::No)->click();
        });
        EXPECT_TRUE(form->close());
        EXPECT_EQ(messages.Shown.size(), 1u) << shown();
    }
}

// Files are checked as an ordinary user's while one lives: the superuser
// writes into any folder (the checks change for this thread only).
class TAsOrdinaryUser {
public:
    TAsOrdinaryUser() : FRoot(::geteuid() == 0) {
        if (FRoot) {
            ::setfsgid(65534);
            ::setfsuid(65534);
        }
    }
    ~TAsOrdinaryUser() {
        if (FRoot) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    TAsOrdinaryUser(const TAsOrdinaryUser&) = delete;
    TAsOrdinaryUser& operator=(const TAsOrdinaryUser&) = delete;

private:
    bool FRoot;
};

// The overwrite save (Ctrl+S) and the save on closing, in a project folder
// that cannot be written and on a full disk (a file-size limit smaller than
// the file): the error box names the file and the system's reason, the
// earlier file stays as it was and the window goes on with its unsaved
// state; once the fault is gone, the same key saves.
TEST_F(HostedProject, ASaveThatCannotWriteSaysWhyAndTheWindowGoesOn) {
    const fs::path project = dir / "project";
    const auto answerYes = [] {
        QTimer::singleShot(0, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Yes)->click();
        });
    };
    const struct {
        const char* What;
        const char* Reason;
        // Makes the fault while the save runs; the fault ends with it.
        std::function<std::shared_ptr<void>(const std::string& Settings)> Fault;
    } faults[] = {
        {"a read-only project folder", "\" を作成できません。アクセスが拒否されました。",
         [&project](const std::string&) -> std::shared_ptr<void> {
             EXPECT_EQ(::chmod(project.c_str(), 0555), 0);
             auto user = std::make_shared<TAsOrdinaryUser>();
             return std::shared_ptr<void>(nullptr, [&project, user](void*) mutable {
                 user.reset();
                 ::chmod(project.c_str(), 0755);
             });
         }},
        {"a full disk", "\" に書き込めません。ファイルのサイズが上限を超えています。",
         [](const std::string& settings) -> std::shared_ptr<void> {
             rlimit was{};
             ::getrlimit(RLIMIT_FSIZE, &was);
             const rlim_t half = static_cast<rlim_t>(fs::file_size(settings) / 2);
             const rlimit small{half, was.rlim_max};
             EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
             return std::shared_ptr<void>(nullptr, [was](void*) { ::setrlimit(RLIMIT_FSIZE, &was); });
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.What);
        fs::remove_all(project);
        const std::string settings = WriteSampleProject(project.string());
        const auto bytes = [&settings] {
            std::ifstream in(settings, std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        };
        const std::string before = bytes();
        TStandAloneHost host;
        auto form = NewForm();
        ASSERT_TRUE(host.Open(*form, settings, nullptr));
        Settle();
        messages.Shown.clear();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // A switch changed, and the viewpoint kept, so that there is something to save.
        form->Action("itmRomen")->trigger();
        {
            const std::shared_ptr<void> during = fault.Fault(settings);
            answerYes();
            QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
            answerYes();
            EXPECT_FALSE(form->close()) << "a window whose save failed stays open";
        }
        ASSERT_EQ(messages.Shown.size(), 2u);
        for (const std::string& m : messages.Shown)
            EXPECT_EQ(m, "ファイル \"" + settings + fault.Reason);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(bytes(), before);
        answerYes();
        QTest::keyClick(form.get(), Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(messages.Shown.size(), 2u);
        EXPECT_NE(bytes(), before) << "saved once the fault is gone";
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(project))
            if (e.path().filename().string().front() == '.')
                names.insert(e.path().filename().string());
        EXPECT_TRUE(names.empty()) << *names.begin();
        EXPECT_TRUE(form->close()) << "nothing left to save";
    }
}

// The open key in the hosted window, where the open item is hidden: it
// opens the display data dialog, as the open command does there.
TEST_F(HostedProject, TheOpenKeyOpensTheDisplayData) {
    const TRoadViewDialogs dialogs = RoadViewDialogs();
    int displayData = 0;
    RoadViewDialogs().DisplayData = [&](QWidget*, TTeskAPE&, bool, std::function<void()>) { ++displayData; };
    {
        TStandAloneHost host;
        auto form = NewForm();
        ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        QTest::keyClick(form.get(), Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(displayData, 1);
    }
    SetRoadViewDialogs(dialogs);
}

// The colour of the placed drawings (the existing ground of the sample
// project) changed after the drawing was read and its display lists made:
// the window shows the ground in the new colour.
TEST_F(HostedProject, TheDrawingColourChangedAfterReadingShows) {
    const TRoadViewDialogs dialogs = RoadViewDialogs();
    const TScopeRestore back([&dialogs] { SetRoadViewDialogs(dialogs); });
    // The colour dialog as a user leaves it: the drawing colour set to red.
    RoadViewDialogs().CommonColor = [](QWidget*, bool, TTeskAPE& scene) {
        TCommonColors c = ReadCommonColors(scene);
        c.Colors[6] = 0x0000FF;
        return ApplyCommonColors(scene, c);
    };
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    ASSERT_EQ(form->APEDATA()->RDDovList().Count(), 1);
    // From above the start of the main line, where the ground fills the view.
    form->InitViewPoint(0, 0);
    TViewPoint vp = form->GetVP();
    vp.eyeZ += 150;
    vp.AngleV = -1.4;
    form->SetVP(vp);
    Settle();
    auto reddish = [&] {
        const QImage img = form->GLPanel->grabFramebuffer();
        int n = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 2 * c.green() + 20 && c.red() > 2 * c.blue() + 20;
            }
        return n;
    };
    const int before = reddish();
    QAction* colors = form->Action("itmCommonColor");
    ASSERT_NE(colors, nullptr);
    colors->trigger();
    Settle();
    EXPECT_EQ(static_cast<std::uint32_t>(form->APEDATA()->Option().DovColor), 0x0000FFu);
    const int after = reddish();
    const QImage img = form->GLPanel->grabFramebuffer();
    EXPECT_GT(after, before + img.width() * img.height() / 4 / 10) << before << " -> " << after;
}

// The plan view of the sample project, opened from the window's menu: the
// names of the routes stand inside the drawing and none covers another (本線
// and 市道 start close together), at the size the window opens with and
// larger.
TEST_F(HostedProject, PlanViewLabelsDoNotCoverEachOther) {
    UseStandardDialogs();
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    QAction* horz = form->Action("itmHorz");
    ASSERT_NE(horz, nullptr);
    horz->trigger();
    Settle();
    TTeskRD13Form* plan = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TTeskRD13Form*>(w); f && f->isVisible())
            plan = f;
    ASSERT_NE(plan, nullptr) << "the plan view did not open";
    const QSize opened = plan->size();
    for (const QSize size : {opened, QSize(480, 360), QSize(800, 600)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        plan->resize(size);
        Settle();
        const std::vector<gdi::TGdiRect>& labels = plan->View.LabelRects();
        ASSERT_EQ(labels.size(), 4u) << "one name per route: 本線, 市道, ランプ and 県道";
        const int w = plan->Image->width(), h = plan->Image->height();
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const gdi::TGdiRect& a = labels[i];
            EXPECT_GE(a.left, 0);
            EXPECT_GE(a.top, 0);
            EXPECT_LE(a.right, w);
            EXPECT_LE(a.bottom, h);
            for (std::size_t j = 0; j < i; ++j) {
                const gdi::TGdiRect& b = labels[j];
                const bool overlap =
                    a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
                EXPECT_FALSE(overlap) << "label " << i << " (" << a.left << "," << a.top << ")-(" << a.right
                                      << "," << a.bottom << ") covers label " << j << " (" << b.left << ","
                                      << b.top << ")-(" << b.right << "," << b.bottom << ")";
            }
        }
    }
    plan->hide();
}

// 静止画保存 and 動画保存 open in the project's folder the first time, then
// in the folder the user last saved into.
TEST_F(HostedProject, TheSaveDialogsStartInTheProjectsFolderThenInTheLastOneUsed) {
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    ASSERT_FALSE(form->SettingsFileName().empty());
    {
        TFormStateSection sec(kSaveOptionsSection);
        sec.DeleteValue("LastSaveFolder");
        sec.Flush();
    }
    const auto canonical = [](const QString& d) { return QFileInfo(d).canonicalFilePath(); };
    const QString project =
        canonical(QFileInfo(QString::fromStdString(form->SettingsFileName())).absolutePath());
    const fs::path saved = dir / "写真";
    fs::create_directories(saved);
    QStringList started;
    // The dialog's folder noted; with save, the name "view" entered in saved.
    const auto answer = [&](bool save) {
        QTimer::singleShot(0, [&, save] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            started << canonical(dlg->directory().absolutePath());
            auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (save && name) {
                dlg->setDirectory(QString::fromStdString(saved.string()));
                name->clear();
                QTest::keyClicks(name, QStringLiteral("view"));
                QTest::keyClick(name, Qt::Key_Return);
            }
            if (dlg->isVisible())
                dlg->reject();
        });
    };
    answer(true);
    form->Action("itmSavePicture")->trigger();
    Settle();
    bool written = false;
    for (const auto& e : fs::directory_iterator(saved))
        written = written || e.path().stem() == "view";
    EXPECT_TRUE(written) << "no picture saved";
    answer(false);
    form->Action("itmSavePicture")->trigger();
    std::string movie;
    answer(false);
    ASSERT_NE(RoadOutputOf(*form), nullptr);
    EXPECT_FALSE(RoadOutputOf(*form)->SaveMovieDlg(movie));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[0].toStdString(), project.toStdString());
    const QString last = canonical(QString::fromStdString(saved.string()));
    EXPECT_EQ(started[1].toStdString(), last.toStdString());
    EXPECT_EQ(started[2].toStdString(), last.toStdString());
}

// 視点座標入力 and 簡易平面図表示, chosen from the window's menu, take the
// keys: Escape, pressed where the keys go, closes each instead of reaching
// the road window.
TEST_F(HostedProject, TheCoordinatesAndPlanWindowsTakeTheKeysAndCloseWithEscape) {
    UseStandardDialogs();
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    for (const char* item : {"itmChgViewPoint", "itmHorz"}) {
        SCOPED_TRACE(item);
        // The window system's answers, not a time.
        form->activateWindow();
        ASSERT_TRUE(WaitForKeys(form.get()));
        QAction* a = form->Action(item);
        ASSERT_NE(a, nullptr);
        a->trigger();
        Settle();
        QWidget* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (w->objectName() == "TTeskRD17Form" || w->objectName() == "TTeskRD13Form"))
                shown = w;
        ASSERT_NE(shown, nullptr) << "nothing opened";
        EXPECT_TRUE(WaitForKeys(shown))
            << "the keys stayed with "
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                             : "none");
        // Nothing the road window left posted takes them back.
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), shown);
        QWidget* keys =
            QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(keys, nullptr);
        QTest::keyClick(keys, Qt::Key_Escape);
        Settle();
        EXPECT_FALSE(shown->isVisible()) << "Escape went to " << keys->objectName().toStdString();
        shown->hide();
    }
}

// The cross-section lines of the main line switched on in the display data
// dialog, as a user does it (the check box, then OK), with the default
// pitch of 20 m: the scene is built again and every route stays where it
// was, its labels on the road beside the eye, not piled far away on the
// horizon; the road is still seen from the main line's start.
TEST_F(HostedProject, CrossSectionLinesSwitchedOnInTheDialogStayOnTheRoad) {
    UseStandardDialogs();
    TStandAloneHost host;
    auto form = NewForm();
    ASSERT_TRUE(host.Open(*form, KEL_SAMPLE_PROJECT, nullptr));
    Settle();
    TRDRouteList& routes = *form->APEDATA()->RouteList();
    const auto nearOrigin = [&](const TKel3DModel* m) {
        // Every vertex within the scene's few kilometres of the origin.
        if (!m || m->VertexCount() == 0)
            return false;
        for (int i = 0; i < m->VertexCount(); ++i) {
            const TPointX* p = m->GetVertex(i);
            if (std::hypot(p->dX, p->dY) > 10000)
                return false;
        }
        return true;
    };
    ASSERT_FALSE(routes.Items(0)->RomenModel.empty());
    ASSERT_TRUE(nearOrigin(routes.Items(0)->RomenModel[0].get()));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        QWidget* dlg = QApplication::activeModalWidget();
        if (!dlg)
            return;
        QCheckBox* pitch = nullptr;
        QPushButton* ok = nullptr;
        for (QCheckBox* c : dlg->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("横断線出力") && c->isVisible())
                pitch = c;
        for (QPushButton* b : dlg->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK") && b->window() == dlg)
                ok = b;
        seen = dlg->objectName() == QLatin1String("TTeskRD10Form") && pitch && ok && !pitch->isChecked();
        if (!seen) {
            dlg->close();
            return;
        }
        QTest::mouseClick(pitch, Qt::LeftButton, {}, QPoint(pitch->height() / 2, pitch->height() / 2));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    form->Action("itmSelectRoute")->trigger();
    Settle();
    ASSERT_TRUE(seen) << "no display data dialog, or its cross-section line box was checked";
    ASSERT_TRUE(routes.Items(0)->PlotOfkPitch());
    for (int i = 0; i < routes.Count(); ++i) {
        SCOPED_TRACE(routes.Items(i)->Name());
        ASSERT_FALSE(routes.Items(i)->RomenModel.empty());
        EXPECT_TRUE(nearOrigin(routes.Items(i)->RomenModel[0].get())) << "the rebuilt road left the origin";
    }
    EXPECT_TRUE(nearOrigin(routes.Items(0)->OfkPitchTextModel.get())) << "the station labels left the road";
    EXPECT_TRUE(nearOrigin(&form->APEDATA()->RDDovList().GetItems(0).FModel1))
        << "the ground left the origin";
    form->InitViewPoint(0, 0);
    Settle();
    TRoadOutput out(*form);
    TSavePictureInfo info;
    info.SizeMode = 1;
    info.Width = 640;
    info.Height = 480;
    const std::string png = (dir / "pitch.png").string();
    out.SavePicture(png, info);
    const QImage img(QString::fromStdString(png));
    ASSERT_FALSE(img.isNull());
    int road = 0;
    for (int y = img.height() / 2; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            road += std::abs(qRed(c) - qGreen(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12 &&
                    qRed(c) > 60 && qRed(c) < 140;
        }
    EXPECT_GT(road, img.width() * img.height() / 2 / 5) << "the road's grey below the horizon";
}

} // namespace
} // namespace kel
