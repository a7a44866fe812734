// The hosted road viewer window off-screen (never shown: the panel has no
// context here): the hosted entry, menus and buttons by state, the drive
// on a test clock through key events, the clipboard and the partner panel.
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/StandardDialogs.h"
#include "viewer/roadview/ui/tests/TestApp.h"
#include "viewer/roadview/ui/tests/WheelZoomCases.h"

#include "viewer/dialogs/ui/DriveSettingsForm.h"

#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/controls/MessageDlg.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <filesystem>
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

} // namespace
} // namespace kel
