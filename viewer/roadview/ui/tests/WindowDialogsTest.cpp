// The window with the dialogs registered for it: the coordinates dialog,
// the partner choice of the drive settings dialog and the wire frame of a
// two-screen partner.
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/roadview/ui/StandardDialogs.h"
#include "viewer/roadview/ui/TeskRD00Form.h"
#include "viewer/roadview/ui/tests/TestApp.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/MakePolyline.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/dialogs/ui/DriveSettingsForm.h"
#include "viewer/dialogs/ui/SmallForms.h"
#include "viewer/dialogs/ui/ViewPointForms.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/scene/PlanReload.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/TeskAPE.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace kel {
namespace {

// The standard dialogs for the test's windows, the previous set afterwards.
class WindowDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureApp();
        saved = RoadViewDialogs();
        InstallStandardRoadViewDialogs();
    }
    void TearDown() override { SetRoadViewDialogs(saved); }
    TRoadViewDialogs saved;
};

// The master command hands the dialog the scenes of the open windows (this
// program registers none: its own window's scene).
TEST_F(WindowDialogs, TheMasterCommandEditsWithTheWindowsScene) {
    TTeskRD00Form f;
    TRoadViewDialogs d = RoadViewDialogs();
    std::vector<TTeskAPE*> seen;
    int calls = 0;
    d.MasterSettings = [&](QWidget* Parent, const std::vector<TTeskAPE*>& Scenes) {
        EXPECT_EQ(&f, Parent);
        seen = Scenes;
        ++calls;
        return false;
    };
    SetRoadViewDialogs(d);
    ASSERT_NE(nullptr, f.Action("itmMst"));
    EXPECT_EQ("マスタ設定(&M)...", f.Action("itmMst")->text().toStdString());
    f.Action("itmMst")->trigger();
    EXPECT_EQ(1, calls);
    ASSERT_EQ(1u, seen.size());
    EXPECT_EQ(f.APEDATA(), seen[0]);
}

// The plan library's linked drawings: while it works, the shared progress
// form stands over the window and the user can neither close it nor reach
// another window.
class TWatchedLinks : public IPlanLinkSource {
public:
    QWidget* other = nullptr;
    bool fail = false;
    int calls = 0;
    bool shown = false, parented = false, otherDisabled = false, stillShown = false;
    QWidget* window = nullptr;
    void Prepare() override {}
    bool LinkedDrawings(std::vector<std::string>&, TPolylineList& Outer, const TPlan3DInfo&) override {
        ++calls;
        TProgressForm* p = ProgressForm();
        shown = p && p->isVisible();
        parented = p && p->parentWidget() == window;
        otherDisabled = other && !other->isEnabled();
        if (p) {
            QTest::keyClick(p, Qt::Key_Escape);
            p->close();
            stillShown = p->isVisible() && ProgressForm() == p;
        }
        TMakePolyline& l = Outer.Items(Outer.Add());
        l.AddPoint(TPointX{0, 0});
        l.AddPoint(TPointX{5, 5});
        if (fail)
            throw std::runtime_error("plan library failed");
        return true;
    }
    void ExcludeRange(const std::string&, int, TStaRange&) override {}
};

TEST_F(WindowDialogs, TheMasterCommandRebuildsTheLinkedDrawingsUnderTheProgressForm) {
    TTeskRD00Form f;
    f.resize(800, 600);
    QWidget other;
    other.show();
    TWatchedLinks links;
    links.window = &f;
    links.other = &other;
    TRoadViewDialogs d = RoadViewDialogs();
    d.MasterSettings = [](QWidget*, const std::vector<TTeskAPE*>&) { return true; };
    SetRoadViewDialogs(d);
    // Without the plan library the command leaves the scene's drawings.
    f.APEDATA()->PlnLinkOuter().Add();
    f.Action("itmMst")->trigger();
    EXPECT_EQ(links.calls, 0);
    EXPECT_EQ(f.APEDATA()->PlnLinkOuter().Count(), 1);

    f.PlanLinks = &links;
    f.Action("itmMst")->trigger();
    EXPECT_EQ(links.calls, 1);
    EXPECT_TRUE(links.shown);
    EXPECT_TRUE(links.parented) << "a pop-up of the window";
    EXPECT_TRUE(links.otherDisabled);
    EXPECT_TRUE(links.stillShown) << "neither Escape nor a close request ends it";
    EXPECT_EQ(ProgressForm(), nullptr) << "freed afterwards";
    EXPECT_TRUE(other.isEnabled());
    ASSERT_EQ(f.APEDATA()->PlnLinkOuter().Count(), 1);
    EXPECT_EQ(f.APEDATA()->PlnLinkOuter().Items(0).Count(), 2) << "the library's outline";

    // A failing library: the form goes and the colour mode comes back.
    std::int32_t mode = 0;
    brelGetColorMode(&mode, nullptr);
    links.fail = true;
    EXPECT_THROW(f.UpdateLinkApt3D(), std::runtime_error);
    EXPECT_EQ(links.calls, 2);
    EXPECT_TRUE(links.shown);
    EXPECT_EQ(ProgressForm(), nullptr);
    EXPECT_TRUE(other.isEnabled());
    std::int32_t after = -1;
    brelGetColorMode(&after, nullptr);
    EXPECT_EQ(after, mode);
}

TEST_F(WindowDialogs, TheCoordinatesDialogShowsAndSetsTheWindowsViewpoint) {
    TTeskRD00Form f;
    f.SetVP(TViewPoint{100, 200, 30, 0.5, -0.1, 0});
    f.Action("itmChgViewPoint")->trigger();
    auto* dlg = dynamic_cast<TTeskRD17Form*>(f.findChild<QWidget*>("TTeskRD17Form"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->GridPoint->GetCells(1, 1), "100.000");
    EXPECT_EQ(dlg->GridPoint->GetCells(1, 2), "200.000");
    EXPECT_EQ(dlg->GridPoint->GetCells(1, 4), "0.500");
    dlg->GridPoint->SetCells(1, 1, "150");
    dlg->GridPoint->SetCells(1, 3, "12.5");
    dlg->UpdateClick();
    EXPECT_DOUBLE_EQ(f.GetVP().eyeX, 150);
    EXPECT_DOUBLE_EQ(f.GetVP().eyeY, 200);
    EXPECT_DOUBLE_EQ(f.GetVP().eyeZ, 12.5);
    EXPECT_DOUBLE_EQ(f.GetVP().AngleB, 0);
    dlg->hide();
}

TEST_F(WindowDialogs, TheCoordinatesDialogListsTheScenesRoutesAfterARefresh) {
    TTeskRD00Form f;
    TRDRoute* r = f.APEDATA()->RouteList()->Insert(0);
    r->SetName("本線");
    auto* dlg = dynamic_cast<TTeskRD17Form*>(f.findChild<QWidget*>("TTeskRD17Form"));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->lstRoute->count(), 0) << "created before the route";
    dlg->UpdateRouteList();
    ASSERT_EQ(dlg->lstRoute->count(), 1);
    EXPECT_EQ(dlg->lstRoute->item(0)->text().toStdString(), "本線");
    // Without a selected route the route page sets nothing.
    dlg->PageControl1->setCurrentIndex(1);
    const TViewPoint before = f.GetVP();
    dlg->UpdateClick();
    EXPECT_EQ(f.GetVP().eyeX, before.eyeX);
}

TEST_F(WindowDialogs, TheDriveSettingsChooseTheirOwnPartner) {
    // One registered partner; the choice answers it with the split 2.
    TRoadViewDialogs d = RoadViewDialogs();
    std::vector<std::string> offered;
    d.SubForm = [&](QWidget*, const std::vector<std::string>& Names, int& Chosen, int& Division) {
        offered = Names;
        Chosen = 0;
        Division = 2;
        return true;
    };
    SetRoadViewDialogs(d);
    TTeskRD00Form a, b;
    a.APEDATA()->RouteList()->Insert(0)->SetName("本線");
    RegisterForm(&a);
    RegisterForm(&b);
    auto dlg = MakeDriveSetupDialog(a);
    dlg->Init(false, true);
    dlg->RouteListChanged();
    TTeskRD00Form* chosen = reinterpret_cast<TTeskRD00Form*>(1);
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TTeskRD11Form*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->chk2Screen->isChecked()) << "every drive command starts without a partner";
        form->chk2Screen->setChecked(true);
        form->SelectSubFormClick();
        EXPECT_EQ(form->edtDivMode->text().toStdString(), "左右");
        chosen = dlg->GetSubForm();
        form->DriveStartClick();
    });
    EXPECT_EQ(dlg->Execute(), IDriveSetupDialog::drDrive);
    EXPECT_EQ(offered.size(), 1u) << "only the other window";
    EXPECT_EQ(chosen, &b);
    EXPECT_TRUE(dlg->GetDrive2Screen());
    EXPECT_EQ(dlg->GetSubForm(), &b);
    EXPECT_EQ(dlg->GetScreenDivIdx(), 2);
    // The next command forgets it until chosen again.
    QTimer::singleShot(
        0, [&] { dynamic_cast<TTeskRD11Form*>(QApplication::activeModalWidget())->CloseClick(); });
    EXPECT_EQ(dlg->Execute(), IDriveSetupDialog::drCancel);
    EXPECT_EQ(dlg->GetSubForm(), nullptr);
    UnregisterForm(&a);
    UnregisterForm(&b);
}

TEST_F(WindowDialogs, TheWireFrameButtonOfATwoScreenDriveSetsThePartners) {
    TTeskRD00Form a, b;
    a.ShowSubForm(&b, 0);
    ASSERT_EQ(a.SubForm(), &b);
    // The partner in perspective drawing still follows the button.
    b.Action("itmPers")->trigger();
    ASSERT_EQ(b.GetDrawType(), TDrawType::dtPers);
    a.Action("itmWire")->trigger();
    EXPECT_EQ(a.GetDrawType(), TDrawType::dtWire);
    EXPECT_EQ(b.GetDrawType(), TDrawType::dtWire);
    EXPECT_TRUE(b.Action("itmWire")->isChecked());
    EXPECT_FALSE(b.Action("itmPers")->isChecked());
    a.Action("itmWire")->trigger();
    EXPECT_EQ(a.GetDrawType(), TDrawType::dtFace);
    EXPECT_EQ(b.GetDrawType(), TDrawType::dtFace);
    // Perspective drawing stays with the window itself.
    a.Action("itmPers")->trigger();
    EXPECT_EQ(a.GetDrawType(), TDrawType::dtPers);
    EXPECT_EQ(b.GetDrawType(), TDrawType::dtFace);
    // The partner's own button does not reach back.
    b.Action("itmWire")->trigger();
    EXPECT_EQ(a.GetDrawType(), TDrawType::dtPers);
    a.RestoreSubForm();
    b.hide();
}

} // namespace
} // namespace kel

namespace kel {
namespace {

TEST_F(WindowDialogs, WithoutThePlanLibraryTheHostedReloadKeepsTheRoutes) {
    TTeskRD00Form f;
    f.APEDATA()->RouteList()->Insert(0)->SetName("本線");
    f.APEDATA()->SetPlnFileName("/nonexistent/kel/計画.pln");
    EXPECT_FALSE(f.ReloadPlanData());
    ASSERT_EQ(f.APEDATA()->RouteList()->Count(), 1);
    EXPECT_EQ(f.APEDATA()->RouteList()->Items(0)->Name(), "本線");
}

} // namespace
} // namespace kel

namespace kel {
namespace {

// The key help opened from the window's help menu: the one window it made.
std::vector<TTeskRD03Form*> KeyHelpWindows(TTeskRD00Form& f) {
    std::vector<TTeskRD03Form*> out;
    for (QWidget* w : f.findChildren<QWidget*>())
        if (auto* k = dynamic_cast<TTeskRD03Form*>(w))
            out.push_back(k);
    return out;
}

TTeskRD03Form* OpenKeyHelp(TTeskRD00Form& f) {
    for (auto* old : KeyHelpWindows(f))
        delete old;
    f.Action("itmKeyRef")->trigger();
    const auto made = KeyHelpWindows(f);
    return made.size() == 1 ? made.front() : nullptr;
}

std::vector<std::string> Lines(const QPlainTextEdit& m) {
    std::vector<std::string> out;
    for (const QString& l : m.toPlainText().split(QLatin1Char('\n')))
        out.push_back(l.trimmed().toStdString());
    return out;
}

bool Has(const std::vector<std::string>& lines, const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

// The whole table is in view, and Escape typed into it closes the window.
void ExpectWholeAndClosedByEscape(TTeskRD03Form* help) {
    help->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));
    // The test screen (offscreen-screen.json) is tall enough for either table.
    ASSERT_GE(help->screen()->availableGeometry().height(), 1100)
        << "run on the test screen of the CMake set-up";
    EXPECT_EQ(help->Memo1->verticalScrollBar()->maximum(), 0) << "the table scrolls";
    EXPECT_EQ(help->Memo1->horizontalScrollBar()->maximum(), 0) << "a line is cut";
    QPointer<TTeskRD03Form> alive(help);
    QTest::keyClick(help->Memo1, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "Escape left the key help open";
}

TEST_F(WindowDialogs, TheKeyHelpOfViewerModeShowsTheKeysOfItsViewMenu) {
    TTeskRD00Form f;
    ASSERT_TRUE(f.IsViewerMode());
    TTeskRD03Form* help = OpenKeyHelp(f);
    ASSERT_NE(help, nullptr);
    const auto lines = Lines(*help->Memo1);
    // Each arrow key: the caption of the view menu item it is the shortcut of.
    const std::pair<Qt::Key, const char*> arrows[] = {
        {Qt::Key_Up, "↑"}, {Qt::Key_Down, "↓"}, {Qt::Key_Left, "←"}, {Qt::Key_Right, "→"}};
    for (const auto& [key, glyph] : arrows) {
        QAction* item = nullptr;
        for (QAction* a : f.Menu("mnuView")->actions())
            if (a->shortcut() == QKeySequence(key))
                item = a;
        ASSERT_NE(item, nullptr) << glyph;
        EXPECT_TRUE(Has(lines, std::string(glyph) + " : " + item->text().toStdString())) << glyph;
    }
    EXPECT_TRUE(Has(lines, "↑ : 上回転"));
    EXPECT_TRUE(Has(lines, "← : 左回転"));
    EXPECT_TRUE(Has(lines, "[Shift] + ← : 左移動"));
    EXPECT_FALSE(Has(lines, "↑ : 前進"));
    EXPECT_FALSE(Has(lines, "← : 左移動"));
    ExpectWholeAndClosedByEscape(help);
}

TEST_F(WindowDialogs, TheKeyHelpOfTheHostedWindowShowsTheWalkKeys) {
    const auto dir = std::filesystem::temp_directory_path() / ("kel_keyhelp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string settings = (dir / "走行データ.APE").string();
    {
        TTeskAPE doc;
        doc.SetACOperation(TACOperation::acoNormal);
        doc.SaveToFile(settings);
    }
    TRDDmyDataFileCtl records;
    {
        TTeskRD00Form f;
        ASSERT_TRUE(f.InitForm(records.AddDmyDataFileCtl(settings), {}));
        ASSERT_FALSE(f.IsViewerMode());
        TTeskRD03Form* help = OpenKeyHelp(f);
        ASSERT_NE(help, nullptr);
        const auto lines = Lines(*help->Memo1);
        EXPECT_TRUE(Has(lines, "↑ : 前進"));
        EXPECT_TRUE(Has(lines, "← : 左移動"));
        EXPECT_TRUE(Has(lines, "[Shift] + ← : 左回転"));
        EXPECT_FALSE(Has(lines, "↑ : 上回転"));
        ExpectWholeAndClosedByEscape(help);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace kel
