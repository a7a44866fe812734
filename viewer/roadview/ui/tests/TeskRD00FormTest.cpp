// The hosted road viewer window off-screen (never shown: the panel has no
// context here): the hosted entry, menus and buttons by state, the drive
// on a test clock through key events, the clipboard and the partner panel.
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "core/base/ScopedSetter.h"
#include "viewer/roadview/OpenHistory.h"
#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/StandardDialogs.h"
#include "viewer/roadview/ui/tests/TestApp.h"
#include "viewer/roadview/ui/tests/WheelZoomCases.h"

#include "viewer/dialogs/ui/DriveSettingsForm.h"

#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/SceneGenkyo.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/util/HostVersion.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "platform/sys/Codec.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>

#include <QMenuBar>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <map>

#include <filesystem>
#include <numbers>
#include <unistd.h>

namespace kel {
namespace {

using namespace testing_drive;

using test::EnsureApp;

class TTestClock : public IMonotonicClock {
public:
    std::int64_t t = 50000;
    std::int64_t NowMs() override { return t; }
};

class HostedWindow : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureApp();
        dir = std::filesystem::temp_directory_path() / ("kel_rd00_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        settings = (dir / "走行データ.APE").string();
        TTeskAPE doc;
        doc.Option().VisibilityLength = 1234;
        doc.SetACOperation(TACOperation::acoPlan);
        *doc.CurVP() = TViewPoint{10, 20, 30, 0, 0, 0};
        doc.VPList().emplace_back("視点1", TViewPoint{1, 2, 3, 0, 0, 0});
        doc.SaveToFile(settings);
        MakeRoute(route, 0, 1000);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::unique_ptr<TDriveRouteList> Path() {
        auto p = std::make_unique<TDriveRouteList>(&geo);
        TDriveInfo d = Drive(60, 0, 1000);
        d.EyeHeight = 1.5;
        p->MakeDriveData(route, d, d);
        p->FChangeEyeHeight = 4.0;
        return p;
    }
    void Key(TTeskRD00Form& f, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, m);
        QApplication::sendEvent(&f, &press);
        QKeyEvent release(QEvent::KeyRelease, key, m);
        QApplication::sendEvent(&f, &release);
    }
    bool Visible(TTeskRD00Form& f, const char* n) {
        QAction* a = f.Action(n);
        if (!a && f.Menu(n))
            a = f.Menu(n)->menuAction();
        return a && a->isVisible();
    }
    bool Enabled(TTeskRD00Form& f, const char* n) {
        QAction* a = f.Action(n);
        return a && a->isEnabled();
    }
    std::filesystem::path dir;
    std::string settings;
    TRDDmyDataFileCtl records;
    TStraightGeometry geo;
    TRDRouteData route;
    TTestClock clock;
};

// The about box shows the version the terminal prints, and no Windows
// platform name.
TEST(AboutBox, ShowsTheVersionTheTerminalPrints) {
    EnsureApp();
    TBRWAbout about(nullptr);
    EXPECT_EQ(about.lblVersion->text().toStdString(), ProgramVersion().FullText);
    for (const QLabel* l : about.findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains(QStringLiteral("Win64"))) << l->text().toStdString();
}

// Each menu of the menu bar has an access key of its own, in both modes.
TEST_F(HostedWindow, TheMenuBarsAccessKeysDiffer) {
    TTeskRD00Form f;
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 1)
            ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
        std::map<QChar, QString> keys;
        for (QAction* a : f.menuBar()->actions()) {
            if (!a->isVisible())
                continue;
            const QString t = a->text();
            const int amp = t.indexOf('&');
            ASSERT_GE(amp, 0) << t.toStdString();
            const QChar k = t.at(amp + 1).toUpper();
            EXPECT_FALSE(keys.count(k)) << t.toStdString() << " and " << keys[k].toStdString();
            keys[k] = t;
        }
    }
}

// The access letter of a caption ("路面(&R)" gives R; none: a null char).
QChar AccessLetter(const QString& t) {
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '&')
            continue;
        if (t[i + 1] != '&')
            return t[i + 1].toUpper();
        ++i;
    }
    return {};
}

// Every menu of the hosted window, submenus included, in both the usual and
// the debug mode (which shows more items): no access letter stands twice
// among the visible items of one menu.
TEST_F(HostedWindow, NoMenuHasAnAccessLetterTwice) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "debug mode" : "usual mode");
        if (debug) {
            // The debug chord: Shift and Ctrl with both chord letters down, three times.
            const auto press = [&f](int key, const char* text) {
                QKeyEvent e(QEvent::KeyPress, key, Qt::ShiftModifier | Qt::ControlModifier, QString(text));
                QApplication::sendEvent(&f, &e);
            };
            press(Qt::Key_K, "K");
            for (int i = 0; i < 3; ++i)
                press(Qt::Key_L, "L");
            ASSERT_TRUE(f.CheckOP(TRoadOpFunc::rfDebug));
        }
        int menus = 0;
        for (QMenu* m : f.menuBar()->findChildren<QMenu*>()) {
            emit m->aboutToShow(); // the items that show with the menu
            std::map<QChar, QString> seen;
            for (QAction* a : m->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QChar k = AccessLetter(a->text());
                if (k.isNull())
                    continue;
                EXPECT_FALSE(seen.count(k)) << m->title().toStdString() << ": " << a->text().toStdString()
                                            << " and " << seen[k].toStdString();
                seen[k] = a->text();
            }
            emit m->aboutToHide();
            ++menus;
        }
        EXPECT_GT(menus, 5);
    }
}

TEST_F(HostedWindow, TheHostedEntryLeavesViewerModeAndLoadsTheSettings) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.IsViewerMode());
    ASSERT_TRUE(f.APEDATA()->RouteList()->IsViewerMode());
    EXPECT_TRUE(Visible(f, "itmOpen"));
    EXPECT_FALSE(Visible(f, "itmDrive"));
    bool closed = false;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), [&](TTeskRD00Form*) { closed = true; }));
    EXPECT_FALSE(f.IsViewerMode());
    EXPECT_FALSE(f.APEDATA()->RouteList()->IsViewerMode()) << "the lists build from design data";
    EXPECT_EQ(+f.APEDATA()->Option().VisibilityLength, 1234);
    EXPECT_DOUBLE_EQ(f.GLPanel->Perspective().eyeFar, 1234);
    EXPECT_NEAR(f.GLPanel->Perspective().eyeFovy, 45.0, 1e-9);
    EXPECT_DOUBLE_EQ(+f.GetVP().eyeY, 20);
    EXPECT_EQ(f.windowTitle().toStdString(), "走行シミュレータ Velmar [走行データ] / [新仕様]");
    // Hosted menus: drive, viewpoints, export; the free-view items go.
    for (const char* n :
         {"itmDrive", "itmSaveVP", "itmReadVP", "btnStartDrive", "itmURvinRoad", "chkGeneric"})
        EXPECT_TRUE(Visible(f, n)) << n;
    for (const char* n : {"itmOpen", "itmRotate1", "btnInitView"})
        EXPECT_FALSE(Visible(f, n)) << n;
    EXPECT_FALSE(Enabled(f, "btnStartDrive")) << "no route in the scene";
    EXPECT_TRUE(f.Menu("itmReadVP")->isEnabled());
    EXPECT_EQ(f.Menu("itmReadVP")->actions().size(), 1);
    EXPECT_FALSE(closed);

    // The hidden word typed in lower case: the hidden output mode, marked in the caption.
    for (const char c : std::string("zezizuz")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'a'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(&f, &press);
    }
    EXPECT_TRUE(f.HiddenWord().HiddenMode());
    EXPECT_EQ(f.windowTitle().toStdString(), "[ZEZIZUZ]走行シミュレータ Velmar [走行データ] / [新仕様]");
    QMenu* disp = f.Menu("mnuDisp");
    ASSERT_NE(disp, nullptr);
    emit disp->aboutToShow();
    EXPECT_TRUE(f.Menu("mnuHidden")->menuAction()->isVisible());
    emit disp->aboutToHide();
}

TEST_F(HostedWindow, DriveByKeyEventsOnATestClock) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.SetDriveClock(clock);
    f.BeginDrive(Path());
    ASSERT_TRUE(f.IsDriveing());
    EXPECT_TRUE(Enabled(f, "itmStopDrive"));
    EXPECT_FALSE(Enabled(f, "itmListVP"));
    EXPECT_FALSE(Enabled(f, "itmReturn"));
    EXPECT_EQ(f.Action("btnStartDrive")->toolTip().toStdString(), "一時停止");
    clock.t += 6000; // 100 m at 60 km/h
    f.Drive().Pass();
    EXPECT_NEAR(+f.GetVP().eyeX, 100, 1e-6);
    EXPECT_NEAR(+f.GetVP().eyeZ, 2 + 1.5, 1e-6);
    Key(f, Qt::Key_P);
    EXPECT_TRUE(f.Drive().Paused());
    EXPECT_EQ(f.Action("btnStartDrive")->toolTip().toStdString(), "再開");
    EXPECT_TRUE(Enabled(f, "itmReturn"));
    clock.t += 5000;
    f.Drive().Pass();
    Key(f, Qt::Key_Up, Qt::ShiftModifier);
    f.Drive().Pass();
    EXPECT_NEAR(+f.GetVP().eyeX, 105, 1e-6) << "Shift steps 5 m";
    Key(f, Qt::Key_Space);
    Key(f, Qt::Key_Down, Qt::ControlModifier);
    f.Drive().Pass();
    EXPECT_NEAR(+f.GetVP().eyeX, 104.8, 1e-6);
    EXPECT_NEAR(+f.GetVP().eyeZ, 0.02 * 104.8 + 4.0, 1e-6) << "Space took the other eye height";
    Key(f, Qt::Key_P);
    EXPECT_FALSE(f.Drive().Paused());
    Key(f, Qt::Key_Escape);
    EXPECT_TRUE(f.Drive().Paused());
    // A close while driving is refused and ends the drive first.
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.Drive().StopRequested());
    f.Drive().Pass();
    EXPECT_FALSE(f.IsDriveing());
    EXPECT_FALSE(Enabled(f, "itmStopDrive"));
    EXPECT_TRUE(Enabled(f, "itmListVP"));
}

// The CAD host's existing-ground objects as a railway scene sees them: only
// their checked names.
class TCheckedGenkyo : public ISceneGenkyo {
public:
    int Count() const override { return 2; }
    void InitGenList() override {}
    std::function<void()> ReadGenInfo(TStream&) override {
        return [] {};
    }
    void SaveGenInfo(TStream&) const override {}
    void OffsetModelAll(std::int8_t) override {}
    void RecreateObj(bool, TDrawType) override {}
    std::vector<std::int32_t> GLLists() const override { return {}; }
    std::vector<std::int32_t> TakeGLLists() override { return {}; }
    void PutGLLists(const std::vector<std::int32_t>&) override {}
    std::vector<std::string> CheckedNames() const override { return {"橋脚"}; }
};

TEST_F(HostedWindow, ARailwayDriveStopsAtTheRangeOfTheRoutesDrawingProject) {
    // A railway host with one checked existing-ground object, and the
    // route's drawing project beside its alignment with a range 400 .. 420
    // of that object and one of an unchecked object before it.
    SetHostNameOverride("/x/TESKRW.EXE");
    SetSceneGenkyoFactory([](TGLPanelBase*, const TPointX*) { return std::make_unique<TCheckedGenkyo>(); });
    const TScopeRestore reset([] {
        SetHostNameOverride("");
        SetSceneGenkyoFactory({});
    });
    const std::string ara = (dir / "RAIL.ARA").string();
    {
        TZimpData p;
        p.Init(ara);
        p.Interfere().Add("架線柱", 200, 210);
        p.Interfere().Add("橋脚", 400, 420);
        p.SaveToFile(ara);
    }
    std::u16string name = Utf8ToUtf16(ara);
    TDataFileCtl ctl{};
    ctl.lpName = name.data();
    ctl.nType = -1;
    route.SetDataFileCtl(&ctl);
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    ASSERT_FALSE(f.IsRoadMode());
    TInterfereInfoList* list = f.InterfereOf(&route);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(f.InterfereOf(&route), list) << "read once";
    // The route is not among the scene's: its ranges are enabled here as
    // the drive start does for the scene's routes.
    const TMovieInterference I = f.PrepareRailInterference(false);
    EXPECT_EQ(I.GenNames, (std::vector<std::string>{"橋脚"}));
    PrepareInterference(*list, I.GenNames, false);
    EXPECT_FALSE(list->GetItems(0).Enabled);
    EXPECT_TRUE(list->GetItems(1).Enabled);
    f.SetDriveClock(clock);
    auto path = Path();
    path->PreDriveInfo.SightDistance = 100;
    f.BeginDrive(std::move(path));
    ASSERT_TRUE(f.IsDriveing());
    // 60 km/h: the eye at 200 m after 12 s (sight at 300), past the
    // unchecked object's range without a stop.
    clock.t += 12000;
    f.Drive().Pass();
    EXPECT_FALSE(f.Drive().Paused());
    // The sight point reaches 400 m: paused with the eye at 300 m.
    clock.t += 6200;
    f.Drive().Pass();
    EXPECT_TRUE(f.Drive().Paused());
    EXPECT_NEAR(+f.GetVP().eyeX, 300, 1e-6);
    EXPECT_TRUE(list->GetItems(1).Stoped);
    EXPECT_FALSE(list->GetItems(0).Stoped);
    EXPECT_EQ(f.Drive().InterfereList().Count(), 1);
    Key(f, Qt::Key_Escape);
    f.Drive().Pass();
    f.itmStopDriveClick();
    f.Drive().Pass();
    EXPECT_FALSE(f.IsDriveing());
}

TEST_F(HostedWindow, RouteEndsAndAStartWithoutTheSettingsDialog) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.DriveGeometry = std::make_unique<TStraightGeometry>();
    TRDRoute* r = f.APEDATA()->RouteList()->Insert(0);
    MakeRoute(*r, 0, 500);
    *r->DriveInfo() = Drive(40, 0, 500);
    r->DriveInfo()->EyeHeight = 1.2;
    f.UpdateToolButton();
    EXPECT_TRUE(Enabled(f, "btnStartDrive"));
    f.InitViewPoint(0, 1);
    EXPECT_NEAR(+f.GetVP().eyeX, 500, 1e-9);
    EXPECT_NEAR(+f.GetVP().eyeZ, 10 + 1.2, 1e-9);
    f.InitViewPoint(-1, 0);
    EXPECT_NEAR(+f.GetVP().eyeX, 500, 1e-9) << "a negative index does nothing";
    f.InitViewPoint(0, 0);
    EXPECT_NEAR(+f.GetVP().eyeX, 0, 1e-9);
    f.SetDriveClock(clock);
    f.Action("btnStartDrive")->trigger();
    ASSERT_TRUE(f.IsDriveing());
    clock.t += 9000; // 100 m at 40 km/h
    f.Drive().Pass();
    EXPECT_NEAR(+f.GetVP().eyeX, 100, 1e-6);
    f.Action("btnStartDrive")->trigger();
    EXPECT_TRUE(f.Drive().Paused()) << "the start button pauses a running drive";
    f.Action("btnStopDrive")->trigger();
    f.Drive().Pass();
    EXPECT_FALSE(f.IsDriveing());
}

TEST_F(HostedWindow, ViewParametersThroughTheClipboard) {
    TTeskRD00Form f;
    f.VMCtrl().SetZoomFact(321);
    f.VMCtrl().SetVPoint({1234.5, 2, 0});
    f.itmViewDataCopyClick();
    const QString t = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(t.startsWith("3DViewParam=True\r\nZoomFact=321\r\nVPoint.x=1234.5\r\nVPoint.y=2.0\r\n"))
        << t.toStdString();
    TTeskRD00Form g;
    g.itmViewDataPasteClick();
    EXPECT_EQ(g.VMCtrl().ZoomFact(), 321);
    QGuiApplication::clipboard()->setText("any text");
    g.VMCtrl().SetZoomFact(5);
    g.itmViewDataPasteClick();
    EXPECT_EQ(g.VMCtrl().ZoomFact(), 5);
}

TEST_F(HostedWindow, ThePartnerPanelMovesIntoTheCanvasAndBack) {
    TTeskRD00Form a, b;
    a.resize(900, 700);
    a.pnlCanvas->resize(800, 600);
    a.ShowSubForm(&b, 2);
    ASSERT_EQ(a.SubForm(), &b);
    EXPECT_EQ(b.RequireForm(), &a);
    EXPECT_EQ(b.GLPanel->parentWidget(), a.pnlCanvas);
    EXPECT_EQ(a.GLPanel->geometry(), QRect(0, 0, 400, 600));
    EXPECT_EQ(b.GLPanel->geometry(), QRect(400, 0, 400, 600));
    a.RestoreSubForm();
    EXPECT_EQ(b.GLPanel->parentWidget(), b.pnlCanvas);
    EXPECT_EQ(a.SubForm(), nullptr);
    EXPECT_EQ(b.RequireForm(), nullptr);
    b.hide();
}

TEST_F(HostedWindow, TheDriveSettingsDialogListsTheScenesRoutesAndStartsTheDrive) {
    TTeskRD00Form f;
    TRDRoute* r = f.APEDATA()->RouteList()->Insert(0);
    MakeRoute(*r, 0, 500);
    r->SetName("本線");
    *r->DriveInfo() = Drive(40, 0, 500);
    auto dlg = MakeDriveSetupDialog(f);
    dlg->Init(false, true);
    dlg->RouteListChanged();
    // While the dialog runs: it shows the scene's route; starting closes it.
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TTeskRD11Form*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown = true;
        EXPECT_EQ(form->lstRoute->count(), 1);
        form->DriveStartClick();
    });
    EXPECT_EQ(dlg->Execute(), IDriveSetupDialog::drDrive);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dlg->GetSelectIndex(), 0);
    EXPECT_FALSE(dlg->GetIsDrivePause());
    // Closing instead of starting gives no drive.
    QTimer::singleShot(
        0, [&] { dynamic_cast<TTeskRD11Form*>(QApplication::activeModalWidget())->CloseClick(); });
    EXPECT_EQ(dlg->Execute(), IDriveSetupDialog::drCancel);
}

// The viewpoint a hosted window starts from in the movement tests: north
// (AngleH 0) from (10, 20, 30).
const TViewPoint kNorth{10, 20, 30, 0, 0, 0};
constexpr double kTwoDeg = 2 * std::numbers::pi / 180;

struct TVPCase {
    const char* What;
    double x, y, z, h, v; // the viewpoint after the step
};

void ExpectVP(const TViewPoint& vp, const TVPCase& c) {
    EXPECT_NEAR(+vp.eyeX, c.x, 1e-9) << c.What;
    EXPECT_NEAR(+vp.eyeY, c.y, 1e-9) << c.What;
    EXPECT_NEAR(+vp.eyeZ, c.z, 1e-9) << c.What;
    EXPECT_NEAR(+vp.AngleH, c.h, 1e-9) << c.What;
    EXPECT_NEAR(+vp.AngleV, c.v, 1e-9) << c.What;
}

// The ten items of the hosted window's move menu step the eye by 1 m or
// 2 degrees from the north-facing eye, and the status bar shows the new
// eye after each.
TEST_F(HostedWindow, TheMoveMenuStepsTheEyeAndTheStatusBarFollows) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    QMenu* move = f.Menu("itmMoveVP");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->title().toStdString(), "視点移動(&M)");
    EXPECT_TRUE(move->menuAction()->isVisible());
    const struct {
        const char* name;
        const char* caption;
        TVPCase after;
    } items[] = {
        {"itmMoveFront", "前進(&F)", {"front: north", 11, 20, 30, 0, 0}},
        {"itmMoveBack", "後退(&B)", {"back", 9, 20, 30, 0, 0}},
        {"itmMoveLeft", "左移動(&L)", {"left: west", 10, 19, 30, 0, 0}},
        {"itmMoveRight", "右移動(&R)", {"right: east", 10, 21, 30, 0, 0}},
        {"itmMoveUp", "高度上げる(&U)", {"up", 10, 20, 31, 0, 0}},
        {"itmMoveDown", "高度下げる(&D)", {"down", 10, 20, 29, 0, 0}},
        {"itmMoveTurnLeft", "左回転(&E)", {"turn left", 10, 20, 30, -kTwoDeg, 0}},
        {"itmMoveTurnRight", "右回転(&I)", {"turn right", 10, 20, 30, kTwoDeg, 0}},
        {"itmMoveTurnUp", "上回転(&T)", {"turn up", 10, 20, 30, 0, kTwoDeg}},
        // The eye axis brings the vertical angle into [0, 2 pi).
        {"itmMoveTurnDown", "下回転(&V)", {"turn down", 10, 20, 30, 0, 2 * std::numbers::pi - kTwoDeg}},
    };
    ASSERT_EQ(move->actions().size(), 10);
    for (int i = 0; i < 10; ++i) {
        const auto& it = items[i];
        QAction* a = move->actions()[i];
        EXPECT_EQ(a->objectName().toStdString(), it.name);
        EXPECT_EQ(a->text().toStdString(), it.caption);
        f.SetVP(kNorth);
        a->trigger();
        TViewPoint vp = f.GetVP();
        if (i == 9) {
            // The eye axis runs at the next step or frame.
            TMatrix33 h, v, look;
            UpdateEyeAxis(vp, h, v, look);
        }
        ExpectVP(vp, it.after);
        EXPECT_EQ(f.StatusPanel(0)->text().toStdString(),
                  QString::asprintf("VP %.3f, %.3f, %.3f", it.after.x, it.after.y, it.after.z).toStdString())
            << it.name;
    }
    // A sender that is not one of the items moves nothing.
    f.SetVP(kNorth);
    f.itmMoveClick(f.Action("itmSaveVP"));
    f.itmMoveClick(nullptr);
    ExpectVP(f.GetVP(), {"other sender", 10, 20, 30, 0, 0});
    // While a drive runs the menu is disabled.
    f.SetDriveClock(clock);
    f.BeginDrive(Path());
    EXPECT_FALSE(move->menuAction()->isEnabled());
}

// Bird view from the menu: the plan moves take north for their direction
// whatever the eye's heading, and a Ctrl drag only raises and lowers.
TEST_F(HostedWindow, InBirdViewTheMovesGoByThePlanAndTheCtrlDragOnlyLifts) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.GLPanel->resize(400, 300);
    const TViewPoint east{10, 20, 30, std::numbers::pi / 2, 0, 0};
    f.SetVP(east);
    QTest::keyClick(&f, Qt::Key_Up);
    ExpectVP(f.GetVP(), {"front looking east, bird view off", 10, 21, 30, std::numbers::pi / 2, 0});
    f.Action("itmBirdView")->trigger();
    ASSERT_TRUE(f.APEDATA()->Option().BirdView);
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TVPCase after;
    } keys[] = {
        {"Up: north", Qt::Key_Up, Qt::NoModifier, {"", 11, 20, 30, std::numbers::pi / 2, 0}},
        {"Down: south", Qt::Key_Down, Qt::NoModifier, {"", 9, 20, 30, std::numbers::pi / 2, 0}},
        {"Left: west", Qt::Key_Left, Qt::NoModifier, {"", 10, 19, 30, std::numbers::pi / 2, 0}},
        {"Right: east", Qt::Key_Right, Qt::NoModifier, {"", 10, 21, 30, std::numbers::pi / 2, 0}},
        {"Page Up: up", Qt::Key_PageUp, Qt::NoModifier, {"", 10, 20, 31, std::numbers::pi / 2, 0}},
    };
    for (const auto& k : keys) {
        f.SetVP(east);
        QTest::keyClick(&f, k.key, k.mods);
        TVPCase c = k.after;
        c.What = k.what;
        ExpectVP(f.GetVP(), c);
    }
    f.SetVP(east);
    f.Action("itmMoveFront")->trigger();
    ExpectVP(f.GetVP(), {"the menu's front: north", 11, 20, 30, std::numbers::pi / 2, 0});

    // A Ctrl drag 40 px right and 30 px up over the 400 x 300 panel: up by
    // 100 m x 30 / 300, and no move across in bird view.
    f.SetVP(east);
    QTest::mousePress(f.GLPanel, Qt::RightButton, Qt::ControlModifier, QPoint(200, 150));
    QTest::mouseMove(f.GLPanel, QPoint(240, 120));
    QTest::mouseRelease(f.GLPanel, Qt::RightButton, Qt::ControlModifier, QPoint(240, 120));
    ExpectVP(f.GetVP(), {"Ctrl drag in bird view", 10, 20, 40, std::numbers::pi / 2, 0});
    EXPECT_EQ(f.StatusPanel(0)->text().toStdString(), "VP 10.000, 20.000, 40.000") << "refreshed by the drag";
    // Without a panel to pick on nothing is grabbed: a plain drag moves nothing.
    QTest::mousePress(f.GLPanel, Qt::RightButton, Qt::NoModifier, QPoint(200, 150));
    QTest::mouseMove(f.GLPanel, QPoint(260, 100));
    QTest::mouseRelease(f.GLPanel, Qt::RightButton, Qt::NoModifier, QPoint(260, 100));
    ExpectVP(f.GetVP(), {"plain drag on nothing", 10, 20, 40, std::numbers::pi / 2, 0});
    // Bird view off again: the same Ctrl drag also moves 100 m x 40 / 400 to the right (south).
    f.Action("itmBirdView")->trigger();
    QTest::mousePress(f.GLPanel, Qt::RightButton, Qt::ControlModifier, QPoint(200, 150));
    QTest::mouseMove(f.GLPanel, QPoint(240, 120));
    QTest::mouseRelease(f.GLPanel, Qt::RightButton, Qt::ControlModifier, QPoint(240, 120));
    ExpectVP(f.GetVP(), {"Ctrl drag", 0, 20, 50, std::numbers::pi / 2, 0});
}

// The hosted window's wheel: one step per notch, parts of a notch adding
// up, nothing without vertical movement, nothing outside the panel.
TEST_F(HostedWindow, TheHostedWheelStepsPerNotch) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.GLPanel->resize(400, 300);
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers m = Qt::NoModifier,
                     QPointF pos = QPointF(200, 150)) {
        QWheelEvent e(pos, f.GLPanel->mapToGlobal(pos), QPoint(), delta, Qt::NoButton, m, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(f.GLPanel, &e);
        return e.isAccepted();
    };
    const struct {
        const char* what;
        std::vector<QPoint> deltas;
        Qt::KeyboardModifiers mods;
        TVPCase after;
    } cases[] = {
        {"no movement", {QPoint(0, 0)}, Qt::NoModifier, {"", 10, 20, 30, 0, 0}},
        {"sideways", {QPoint(120, 0)}, Qt::NoModifier, {"", 10, 20, 30, 0, 0}},
        {"a notch up: front", {QPoint(0, 120)}, Qt::NoModifier, {"", 11, 20, 30, 0, 0}},
        {"a notch down: back", {QPoint(0, -120)}, Qt::NoModifier, {"", 9, 20, 30, 0, 0}},
        {"three quarters: nothing yet",
         {QPoint(0, 30), QPoint(0, 30), QPoint(0, 30)},
         Qt::NoModifier,
         {"", 10, 20, 30, 0, 0}},
        {"four quarters: one step",
         {QPoint(0, 30), QPoint(0, 30), QPoint(0, 30), QPoint(0, 30)},
         Qt::NoModifier,
         {"", 11, 20, 30, 0, 0}},
        {"Shift: left", {QPoint(0, 120)}, Qt::ShiftModifier, {"", 10, 19, 30, 0, 0}},
        {"Ctrl: down", {QPoint(0, -120)}, Qt::ControlModifier, {"", 10, 20, 29, 0, 0}},
        {"Shift and Ctrl: turn right",
         {QPoint(0, -120)},
         Qt::ShiftModifier | Qt::ControlModifier,
         {"", 10, 20, 30, kTwoDeg, 0}},
    };
    for (const auto& c : cases) {
        f.SetVP(kNorth);
        for (const QPoint& d : c.deltas)
            EXPECT_TRUE(wheel(d, c.mods)) << c.what << ": handled";
        TVPCase after = c.after;
        after.What = c.what;
        ExpectVP(f.GetVP(), after);
        wheel(QPoint(0, -1)); // the next case starts without a remainder
        wheel(QPoint(0, 1));
    }
    f.SetVP(kNorth);
    EXPECT_FALSE(wheel(QPoint(0, 120), Qt::NoModifier, QPointF(-5, 10))) << "outside the panel";
    ExpectVP(f.GetVP(), {"outside the panel", 10, 20, 30, 0, 0});
    EXPECT_EQ(f.StatusPanel(0)->text().toStdString(), "VP 10.000, 20.000, 30.000");
}

// The drive path takes the two-screen settings of its first route; with a
// partner window showing the second screen neither path is split.
TEST_F(HostedWindow, APartnerWindowTakesTheSecondScreenOfATwoScreenDrive) {
    auto twoScreens = [&](std::int32_t type) {
        auto p = std::make_unique<TDriveRouteList>(&geo);
        TDriveInfo d = Drive(60, 0, 1000);
        d.TwoScreenFlg = true;
        d.TwoScreenType = type;
        p->MakeDriveData(route, d, d);
        return p;
    };
    {
        TTeskRD00Form f;
        ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
        f.SetDriveClock(clock);
        f.BeginDrive(twoScreens(3));
        ASSERT_TRUE(f.IsDriveing());
        ASSERT_NE(f.Drive().OwnPath(), nullptr);
        EXPECT_TRUE(f.Drive().OwnPath()->FTwoScreenFlg);
        EXPECT_EQ(f.Drive().OwnPath()->FTwoScreenType, 3);
        f.Action("itmStopDrive")->trigger();
        f.Drive().Pass();
    }
    TTeskRD00Form a, b;
    ASSERT_TRUE(a.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    a.SetDriveClock(clock);
    a.ShowSubForm(&b, 0);
    a.BeginDrive(twoScreens(1), twoScreens(1));
    ASSERT_TRUE(a.IsDriveing());
    EXPECT_FALSE(a.Drive().OwnPath()->FTwoScreenFlg);
    a.Action("itmStopDrive")->trigger();
    a.Drive().Pass();
    a.RestoreSubForm();
}

// The tool button "開く" of the window's tool bar, and what the toolkit
// sends when the pointer rests on it: whether its tip shows then.
QWidget* OpenButton(TTeskRD00Form& f) {
    auto* bar = f.findChild<QToolBar*>("ToolBar1");
    return bar ? bar->widgetForAction(f.Action("btnSelectRoute")) : nullptr;
}
bool RestOn(QWidget* button) {
    QHelpEvent e(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &e);
    return QToolTip::isVisible() && QToolTip::text() == button->toolTip();
}

// A key, the wheel over the window, resizing or a menu opening cancels the tool-tip
// of a tool button: the one shown goes, and the toolkit's next call to
// show it (the pointer still resting on the button) shows nothing until
// the pointer enters the button again. The key still steps the eye.
TEST_F(HostedWindow, KeysTheWheelResizingAndMenusCancelTheToolTip) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.GLPanel->resize(400, 300);
    QWidget* button = OpenButton(f);
    ASSERT_NE(button, nullptr);
    auto rest = [&] { return RestOn(button); };
    auto enter = [&] {
        QEnterEvent e(QPointF(4, 4), QPointF(4, 4), button->mapToGlobal(QPointF(4, 4)));
        QApplication::sendEvent(button, &e);
    };
    auto wheel = [&](QPointF pos) {
        QWheelEvent e(pos, f.GLPanel->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.GLPanel, &e);
    };
    const struct {
        const char* what;
        std::function<void()> act;
    } cases[] = {
        {"an arrow key on the window", [&] { QTest::keyClick(&f, Qt::Key_Up); }},
        {"a key on the panel", [&] { QTest::keyClick(f.GLPanel, Qt::Key_Left, Qt::ShiftModifier); }},
        {"a key that moves nothing", [&] { QTest::keyClick(&f, Qt::Key_End); }},
        {"the wheel over the panel", [&] { wheel(QPointF(200, 150)); }},
        {"the wheel beside the panel", [&] { wheel(QPointF(-5, 10)); }},
        {"resizing the window (what the toolkit sends as the user drags its edge)",
         [&] {
             QResizeEvent e(f.size() + QSize(10, 10), f.size());
             QApplication::sendEvent(&f, &e);
         }},
        {"a menu opening",
         [&] {
             QMenu* m = f.Menu("mnuFile");
             m->popup(QPoint(0, 0));
             EXPECT_FALSE(QToolTip::isVisible()) << "while the menu is open";
             m->hide();
         }},
    };
    for (const auto& c : cases) {
        enter();
        ASSERT_TRUE(rest()) << c.what << ": the tip shows at first";
        c.act();
        EXPECT_FALSE(QToolTip::isVisible()) << c.what << ": the tip is hidden";
        EXPECT_FALSE(rest()) << c.what << ": the pending tip does not show";
        enter();
        EXPECT_TRUE(rest()) << c.what << ": entering the button again shows it";
        QToolTip::hideText();
    }
    // The keys and the wheel still moved the eye: front 1 m, a turn, front 1 m.
    EXPECT_NEAR(f.GetVP().eyeX, 10 + 1 + std::cos(-kTwoDeg), 1e-9);
}

// In viewer mode the wheel only zooms the model view: the tip the toolkit
// shows next for a resting pointer still shows.
TEST(ViewerWindowToolTip, TheViewerWheelCancelsNoToolTip) {
    test::EnsureApp();
    TTeskRD00Form f;
    ASSERT_TRUE(f.IsViewerMode());
    f.GLPanel->resize(400, 300);
    QWidget* button = OpenButton(f);
    ASSERT_NE(button, nullptr);
    auto rest = [&] { return RestOn(button); };
    ASSERT_TRUE(rest());
    const double zoom = f.VMCtrl().ZoomFact();
    const QPointF pos(200, 150);
    QWheelEvent e(pos, f.GLPanel->mapToGlobal(pos), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.GLPanel, &e);
    EXPECT_NE(zoom, f.VMCtrl().ZoomFact());
    EXPECT_TRUE(rest());
    QToolTip::hideText();
}

// While a drive runs the wheel moves nothing; paused, up proceeds and down
// returns by the step of the keys (1 m, 5 m with Shift, 0.2 m with Ctrl).
TEST_F(HostedWindow, TheWheelProceedsAndReturnsInAPausedDrive) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
    f.GLPanel->resize(400, 300);
    f.SetDriveClock(clock);
    f.BeginDrive(Path());
    ASSERT_TRUE(f.IsDriveing());
    auto wheel = [&](int dy, Qt::KeyboardModifiers m = Qt::NoModifier) {
        const QPointF pos(200, 150);
        QWheelEvent e(pos, f.GLPanel->mapToGlobal(pos), QPoint(), QPoint(0, dy), Qt::NoButton, m,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.GLPanel, &e);
    };
    clock.t += 6000; // 100 m at 60 km/h
    f.Drive().Pass();
    ASSERT_NEAR(+f.GetVP().eyeX, 100, 1e-6);
    wheel(120);
    f.Drive().Pass();
    EXPECT_NEAR(+f.GetVP().eyeX, 100, 1e-6) << "running: the wheel is not a step";
    Key(f, Qt::Key_P);
    ASSERT_TRUE(f.Drive().Paused());
    const struct {
        const char* what;
        int dy;
        Qt::KeyboardModifiers mods;
        double x;
    } steps[] = {
        {"up proceeds 1 m", 120, Qt::NoModifier, 101},
        {"down with Ctrl returns 0.2 m", -120, Qt::ControlModifier, 100.8},
        {"up with Shift proceeds 5 m", 120, Qt::ShiftModifier, 105.8},
        {"no movement does nothing", 0, Qt::NoModifier, 105.8},
    };
    for (const auto& s : steps) {
        wheel(s.dy, s.mods);
        f.Drive().Pass();
        EXPECT_NEAR(+f.GetVP().eyeX, s.x, 1e-6) << s.what;
    }
}

// In viewer mode the wheel zooms the model view as the model view window
// does (WheelZoomCases.h).
TEST_F(HostedWindow, TheViewerWheelZoomsPerNotch) {
    for (const test::TWheelZoomCase& c : test::WheelZoomCases()) {
        TTeskRD00Form f;
        ASSERT_TRUE(f.IsViewerMode());
        f.GLPanel->resize(400, 300);
        f.VMCtrl().SetZoomFact(c.Start);
        const QPointF pos(200, 150);
        for (size_t i = 0; i < c.Deltas.size(); ++i) {
            QWheelEvent e(pos, f.GLPanel->mapToGlobal(pos), QPoint(), c.Deltas[i], Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            EXPECT_TRUE(QApplication::sendEvent(f.GLPanel, &e)) << c.Name << ": handled";
            EXPECT_EQ(f.VMCtrl().ZoomFact(), c.Zooms[i]) << c.Name << " event " << i;
        }
    }
}

} // namespace
} // namespace kel

// Fontconfig keeps its caches until the process ends.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace kel {
namespace {

// Messages are noted instead of shown.
struct TNotedMessages : IMessageDialogs {
    std::vector<TMessageRequest> Shown;
    TMessageOwner MessageOwner() override { return nullptr; }
    int ShowMessage(const TMessageRequest& r) override {
        Shown.push_back(r);
        return mrOk;
    }
};

// A scene file cut short, opened as the program opens its file argument:
// the error names the file and gives the reader's reason on a second line.
TEST(ViewerWindowOpen, ADamagedSceneIsReportedByItsFileName) {
    test::EnsureApp();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kel_rd00_damaged_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "壊れた道路.orv3d").string();
    TTeskAPE().Road3DSaveToFile(file);
    const auto whole = fs::file_size(file);
    ASSERT_GT(whole, 24u);
    fs::resize_file(file, whole / 2 > 20 ? whole / 2 : 20); // the header stays, the blocks are cut

    TNotedMessages messages;
    IMessageDialogs* previous = SetMessageDialogs(&messages);
    {
        TTeskRD00Form f;
        const QString title = f.windowTitle();
        f.Init3DBrowser(file);
        QCoreApplication::sendPostedEvents(&f);
        ASSERT_EQ(messages.Shown.size(), 1u);
        const TMessageRequest& m = messages.Shown[0];
        EXPECT_EQ(m.DlgType, mtError);
        const auto nl = m.Msg.find('\n');
        ASSERT_NE(nl, std::string::npos) << m.Msg;
        EXPECT_EQ(m.Msg.substr(0, nl), "ファイルの読み込みに失敗しました: " + file);
        EXPECT_FALSE(m.Msg.substr(nl + 1).empty()) << "the reason";
        EXPECT_EQ(f.windowTitle(), title) << "no scene is shown";
        // A file that did not open is not offered again.
        for (const std::string& h : LoadOpenHistory())
            EXPECT_NE(h, file);
        // Nor a file of another kind, refused here.
        const std::string other = (dir / "other.orv3d").string();
        std::ofstream(other, std::ios::binary) << std::string(32, 'x');
        EXPECT_FALSE(f.OpenViewerFile(other));
        for (const std::string& h : LoadOpenHistory())
            EXPECT_NE(h, other);
    }
    SetMessageDialogs(previous);
    fs::remove_all(dir);
}

// A saved scene opened in a hosted window, by the toolbar's open command
// and by the window's own open: the open command shows the display data
// dialog over the host's data; the scene file is refused with the
// system's warning; every route keeps its name and data file, and closing
// with save writes the settings without any further message.
TEST_F(HostedWindow, ASavedSceneIsRefusedAndTheHostsDataSaves) {
    ASSERT_TRUE(std::filesystem::exists(KEL_SAMPLE_SCENE));
    TNotedMessages messages;
    IMessageDialogs* previous = SetMessageDialogs(&messages);
    const TRoadViewDialogs dialogs = RoadViewDialogs();
    int displayData = 0;
    RoadViewDialogs().DisplayData = [&](QWidget*, TTeskAPE&, bool, std::function<void()>) { ++displayData; };
    {
        TTeskRD00Form f;
        ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
        const int routes = f.APEDATA()->RouteList()->Count();
        const QString title = f.windowTitle();
        QAction* open = f.findChild<QAction*>("btnSelectRoute");
        ASSERT_NE(open, nullptr);
        // A file dialog in its place is closed, so that the test ends.
        bool fileDialog = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                fileDialog = true;
                w->close();
            }
        });
        open->trigger();
        QApplication::processEvents();
        EXPECT_FALSE(fileDialog) << "no file dialog in a hosted window";
        EXPECT_EQ(displayData, 1) << "the open command edits the shown routes";
        EXPECT_TRUE(messages.Shown.empty());

        EXPECT_FALSE(f.OpenViewerFile(KEL_SAMPLE_SCENE));
        ASSERT_EQ(messages.Shown.size(), 1u);
        EXPECT_EQ(messages.Shown[0].Msg, "未対応の形式です");
        EXPECT_EQ(messages.Shown[0].DlgType, mtWarning);
        TRDRouteList& L = *f.APEDATA()->RouteList();
        EXPECT_EQ(L.Count(), routes);
        for (int i = 0; i < L.Count(); ++i) {
            EXPECT_FALSE(L.Items(i)->Name().empty()) << i;
            EXPECT_NE(L.Items(i)->DataFileCtl(), nullptr) << i;
        }
        EXPECT_EQ(f.windowTitle(), title);
        EXPECT_FALSE(f.IsViewerMode());

        std::filesystem::remove(settings);
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            }
        });
        EXPECT_TRUE(f.close());
        EXPECT_TRUE(asked);
        EXPECT_EQ(messages.Shown.size(), 1u) << messages.Shown.back().Msg;
        EXPECT_TRUE(std::filesystem::exists(settings)) << "the settings were saved";
    }
    SetRoadViewDialogs(dialogs);
    SetMessageDialogs(previous);
}

// Quitting the hosted window asks whether to save its settings only when
// something was changed since they were read; the road-simulation export
// without its library says in words that it is not available.
TEST_F(HostedWindow, QuittingAsksToSaveOnlyAfterAChange) {
    const auto bytes = [this] {
        std::ifstream in(settings, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string before = bytes();
    for (const bool change : {false, true}) {
        SCOPED_TRACE(change ? "a switch changed" : "nothing changed");
        TTeskRD00Form f;
        ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
        if (change)
            f.Action("itmRomen")->trigger();
        bool asked = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked = true;
                box->button(QMessageBox::No)->click();
            }
        });
        EXPECT_TRUE(f.close());
        EXPECT_EQ(asked, change);
        EXPECT_EQ(bytes(), before) << "nothing written without a Yes";
    }
}

TEST_F(HostedWindow, TheRoadSimulationExportWithoutItsLibrarySaysSoInWords) {
    TNotedMessages messages;
    IMessageDialogs* previous = SetMessageDialogs(&messages);
    {
        TTeskRD00Form f;
        ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), nullptr));
        QAction* exp = f.Action("itmURvinRoad");
        ASSERT_NE(exp, nullptr);
        exp->trigger();
        ASSERT_EQ(messages.Shown.size(), 1u);
        const std::string& m = messages.Shown[0].Msg;
        EXPECT_NE(m.find("利用できません"), std::string::npos) << m;
        EXPECT_EQ(m.find("ROROZIZE"), std::string::npos) << m;
        EXPECT_EQ(m.find("見つかりません"), std::string::npos) << m;
    }
    SetMessageDialogs(previous);
}

// F1 without an installed help file says so and names the file looked
// for: the viewer's help, and the hosted window's (no scene opened).
TEST_F(HostedWindow, HelpWithoutAHelpFileSaysSo) {
    TNotedMessages messages;
    IMessageDialogs* previous = SetMessageDialogs(&messages);
    for (const bool viewer : {true, false}) {
        messages.Shown.clear();
        TTeskRD00Form f;
        if (viewer)
            f.Init3DBrowser("");
        f.Action("itmHelp")->trigger();
        ASSERT_EQ(messages.Shown.size(), 1u);
        const std::string head = "ヘルプファイルがインストールされていません : ";
        const std::string& shown = messages.Shown[0].Msg;
        EXPECT_EQ(shown.rfind(head, 0), 0u) << shown;
        const std::string file = shown.substr(std::min(head.size(), shown.size()));
        ASSERT_FALSE(file.empty()) << shown;
        EXPECT_EQ(file.front(), '/') << shown;
        EXPECT_EQ(file.substr(std::max<size_t>(file.size(), 4) - 4), ".chm") << shown;
        EXPECT_EQ(f.Action("itmHelp")->shortcut(), QKeySequence(Qt::Key_F1));
    }
    SetMessageDialogs(previous);
}

// F1 in the model save dialog opens the help page of its topic, 7200.
TEST_F(HostedWindow, F1InTheModelSaveDialogOpensItsHelpPage) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("rd00-help-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Vistrel");
    std::ofstream(root / "Vistrel" / "context.map") << "5000=目次\n7200=モデル保存\n";
    std::ofstream(root / "Vistrel" / "目次.htm") << "<html></html>";
    std::ofstream(root / "Vistrel" / "モデル保存.htm") << "<html></html>";
    struct TOpened : IHelpOpener {
        std::vector<std::string> Urls;
        bool OpenUrl(const std::string& Url) override {
            Urls.push_back(Url);
            return true;
        }
    } opened;
    IHelpOpener* previous = SetHelpOpener(&opened);
    SetHelpRoot(root.string());
    {
        TTeskRD00Form f;
        f.Init3DBrowser("");
        bool sawDialog = false;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            sawDialog = true;
            // The key goes where the focus is, the file name box.
            QWidget* focus = dlg->focusWidget();
            QTest::keyClick(focus ? focus : dlg, Qt::Key_F1);
            dlg->reject();
        });
        f.Action("itmSaveModel")->trigger();
        EXPECT_TRUE(sawDialog);
    }
    SetHelpRoot("");
    SetHelpOpener(previous);
    ASSERT_EQ(opened.Urls.size(), 1u);
    EXPECT_EQ(QUrl(QString::fromStdString(opened.Urls[0])).toLocalFile().toStdString(),
              (root / "Vistrel" / "モデル保存.htm").string());
    fs::remove_all(root);
}

} // namespace
} // namespace kel
