/*
 * Drives the route pages of the display data dialog, and the image check form, with test data in
 * place of the real dialog. The usual path is: a fixture fills a route and two masters, a page is
 * built on a THost, _DispAreaData turns the records into grid rows, the test edits cells or calls
 * the page's handlers, and _GetAreaData writes the rows back for comparison. Route, masters and
 * image list are shared between test and page by pointer, so a test can look at either side at any
 * moment. Records added to the route after a display need another display before the grid shows
 * them. Replaceable handlers and recorded messages take the place of file dialogs, pick dialogs
 * and questions.
 */
#include "viewer/dialogs/ui/RouteGuardPage.h"
#include "viewer/dialogs/ui/RouteLinePage.h"
#include "viewer/dialogs/ui/RouteObjectPage.h"
#include "viewer/dialogs/ui/RouteRampPage.h"
#include "viewer/dialogs/ui/RouteSignPage.h"

#include "UiTestSupport.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/ImageCheckForm.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/scene/tests/NoseRouteFixture.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"
#include "viewer/util/RoadHelp.h"

#include "platform/gdi/Bitmap.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>

using namespace kel;
using namespace kel::test;

namespace {

// Plays the display data dialog: working copies of the routes, the two
// masters and the image list, and the image check form.
struct THost : IRoutePageHost {
    // Pointers to objects that the test owns; the host deletes none of them, so they must outlive
    // the page that uses the host.
    std::vector<TRDRouteData*> routes;
    TRDMST* gbl = nullptr;
    TRDMST* lcl = nullptr;
    TRDIMGList img;
    // Stays null unless a test supplies a form, so the pages must also work without an image check
    // form.
    TTeskRDIMGForm* form = nullptr;
    int areaChanges = 0;
    TRDRouteData* GetRoute(std::int32_t i) override {
        // An index outside the list gives null instead of reading past the vector.
        return i >= 0 && i < static_cast<int>(routes.size()) ? routes[static_cast<std::size_t>(i)] : nullptr;
    }
    TTeskOFK_BLOCK* GetOfkBlock(std::int32_t, std::int32_t) override { return nullptr; }
    // Takes entry nID of the scene's master over into the user's master. The pages call this when
    // the user agrees to keep a scene-only entry.
    std::int32_t AddMstItem(std::int32_t nID, std::int32_t Local) override {
        return gbl->add_SrcIndex(*lcl, nID, Local, false);
    }
    TRDIMGList* RDIMG() override { return &img; }
    TTeskRDIMGForm* IMGFORM() override { return form; }
    void AreaChange(std::int32_t) override { ++areaChanges; }
};

// One route with one block and one area of three width items ("中心" and
// two named items); masters: guardrails "A" (same in both), "B" (other
// content in the scene), "C" (scene only); lane lines "L0" and "L1" in the
// user's master, "L1" and "X" in the scene's.
struct PagesTest : ::testing::Test {
    // Collects the questions and notes that the pages raise in Shown and replies with Answer, so
    // no message box waits for a click.
    TRecordedMessages msgs;
    TRDMST gbl, lcl;
    TRDRouteData route;
    THost host;
    void SetUp() override {
        EnsureApp();
        // The lists are emptied after InitData, so that the entries added below get the indexes 0,
        // 1, 2 which the tests use as numbers.
        for (TRDMST* m : {&gbl, &lcl}) {
            m->InitData();
            m->GuardList().Clear();
            m->WLineList().Clear();
        }
        gbl.GuardList().Add("A", false);
        gbl.GuardList().Add("B", false);
        lcl.GuardList().Add("A", false);
        lcl.GuardList().Add("B", false);
        // Makes scene "B" differ from the user's "B" under the same name. Such an entry counts as
        // scene-only although the name is found in both masters.
        lcl.GuardList().GetItem(1)->GHeight = 9;
        lcl.GuardList().Add("C", false);
        gbl.WLineList().Add("L0", false);
        gbl.WLineList().Add("L1", false);
        lcl.WLineList().Add("L1", false);
        lcl.WLineList().Add("X", false);
        TFukuBlock& b = route.FukuData().GetItems(route.FukuData().Add());
        TFukuInfo& a = b.GetItems(b.Add());
        // The pages offer the named items without "中心", so a width index counts from "左:1" = 0 and
        // "右:1" = 1 is the highest valid one.
        a.Add("中心");
        a.Add("左:1");
        a.Add("右:1");
        // Guardrails, barriers, installed objects and signs each get one block with one empty
        // area, which is what the GetItems(0).GetItems(0) calls in the tests rely on.
        TGuardBlock& gb = route.GuardData().GetItems(route.GuardData().Add());
        gb.Add();
        TBarrierBlock& bb = route.BarrierData().GetItems(route.BarrierData().Add());
        bb.Add();
        TSecchiBlock& sb = route.SecchiRows().GetItems(route.SecchiRows().Add());
        sb.Add();
        TSignBlock& sg = route.SignRows().GetItems(route.SignRows().Add());
        sg.Add();
        host.routes = {&route};
        host.gbl = &gbl;
        host.lcl = &lcl;
    }
    TGuardInfo& Guards() { return route.GuardData().GetItems(0).GetItems(0); }
    // Sign entry "P" alone in both masters; the area gets one sign made from it.
    TSignInfo& OneSignOf(const TRDSign& Entry) {
        // Both masters receive the same entry, so the sign is found in each of them and its
        // reference raises no difference between user and scene.
        for (TRDMST* m : {&gbl, &lcl}) {
            m->SignList().Clear();
            m->SignList().Add("P", false);
            *m->SignList().GetItem(0) = Entry;
        }
        TSignInfo& signs = route.SignRows().GetItems(0).GetItems(0);
        // SetCount builds the new sign from the master that this loader delivers. The lambda
        // refers to the fixture, so the previous loader is put back right after the call; left
        // installed, it would refer to a fixture that is gone by the next test.
        auto prev = SetSignMasterLoader([&](TRDMST& m) { lcl.AssignTo(m); });
        signs.SetCount(1);
        SetSignMasterLoader(prev);
        return signs;
    }
    // Style is an index into the scene's guardrail list: 0 "A", 1 "B", 2 "C". The record is
    // returned so that a test can set further fields before the page displays it.
    TGuardInfoRec* AddGuard(std::int32_t style, double s, double e) {
        TGuardInfoRec* g = Guards().GetItem(Guards().Add());
        g->GStyle = style;
        g->SSta = s;
        g->ESta = e;
        return g;
    }
};

} // namespace

TEST_F(PagesTest, SheetMovesIntoTheDialogAndBack) {
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    QTabWidget tabs;
    page.SetPageCtl(&tabs);
    ASSERT_EQ(tabs.count(), 1);
    EXPECT_EQ(tabs.tabText(0), Q("ガードレール"));
    EXPECT_EQ(tabs.widget(0), page.GetTabSheet());
    // QTabWidget owns the pages put into it, so the sheet has to be taken back before the tabs go,
    // or it would be destroyed along with them.
    page.RestorePageCtl();
    EXPECT_EQ(tabs.count(), 0);
}

TEST_F(PagesTest, LaneLinesShowFixedKindsAndKeepSceneOnlyKinds) {
    TFukuInfo& a = route.FukuData().GetItems(0).GetItems(0);
    // Lane line styles have two ranges: negative numbers are fixed kinds that need no master, and
    // positive ones are scene indexes plus one. So -4 shows "実線(白)" and 2 means scene entry 1.
    a.GetItem(1)->LStyle = -4;
    a.GetItem(2)->LStyle = 2; // scene "X": none in the user's master
    a.GetItem(2)->LPos = 2;
    TTeskRD1AForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    // One title row and two item rows: "中心" gets no row, so row 1 belongs to item 1 of the area.
    ASSERT_EQ(page.GridWLine->RowCount(), 3);
    EXPECT_EQ(page.GridWLine->GetCells(1, 1), "実線(白)");
    EXPECT_EQ(page.GridWLine->GetCells(0, 2), "右:1");
    // A negative item number is a scene-only entry, coded as -(scene index) - 1. Scene entry 1
    // gives -2, and the cell stays empty because the user's master has no name to show for it.
    EXPECT_EQ(page.GetItmNo(1), -2);
    EXPECT_EQ(page.GridWLine->GetCells(1, 2), "");
    EXPECT_FALSE(page.PnlMes->isHidden());
    EXPECT_EQ(page.PnlMesMst1->text(), Q(sMstNoteRed));
    // Choosing "L1" (global 1, position 6) on row 1 and storing.
    page.GridWLineComboSelected(1, 1, 6);
    page._GetAreaData(0, 0, 0);
    EXPECT_EQ(a.GetItem(1)->LStyle, 1); // scene entry 0 is "L1"
    // The untouched row goes back as it came: item number -2 is decoded to scene entry 1 and
    // stored as style 2.
    EXPECT_EQ(a.GetItem(2)->LStyle, 2);
    EXPECT_EQ(a.GetItem(2)->LPos, 2);
}

TEST_F(PagesTest, GuardRowsClampWidthItemAndFacing) {
    TGuardInfoRec* g = AddGuard(0, 10, 20);
    // Both values lie outside their ranges: there are two width items, and the facing is reset to
    // its first choice.
    g->FkIndex = 9;
    g->GPos = 3;
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.edtNum->value(), 1);
    EXPECT_EQ(page.Grid->GetCells(2, 1), "右:1"); // the last of two width items
    EXPECT_EQ(page.Grid->GetCells(6, 1), "内向き");
    // Displaying already corrects the facing in the record itself, before anything is stored.
    EXPECT_EQ(g->GPos, 0);
    page._GetAreaData(0, 0, 0);
    ASSERT_EQ(Guards().Count(), 1);
    EXPECT_EQ(Guards().GetItem(0)->FkIndex, 1);
    EXPECT_EQ(Guards().GetItem(0)->GPos, 0);
    EXPECT_DOUBLE_EQ(Guards().GetItem(0)->ESta, 20);
}

TEST_F(PagesTest, BlueAndRedNotes) {
    AddGuard(0, 0, 1);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    // Style 0 is "A", equal in both masters, so there is nothing to report.
    EXPECT_TRUE(page.PnlMes->isHidden());
    AddGuard(1, 0, 1); // scene "B" with other content
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.GetItmNo(1), -2);
    EXPECT_FALSE(page.PnlMes->isHidden());
    EXPECT_EQ(page.PnlMesMst1->text(), Q(sMstNoteBlue));
    // With a single kind of difference the note takes the first line, whichever colour it has, and
    // the second line stays hidden.
    EXPECT_TRUE(page.PnlMesMst2->isHidden());
    EXPECT_EQ(page.PnlMes->height(), 20);
    AddGuard(2, 0, 1); // scene "C": no such name
    page._DispAreaData(0, 0, 0);
    // With both kinds present, blue keeps the first line and red moves to the second, which also
    // makes the panel higher.
    EXPECT_EQ(page.PnlMesMst1->text(), Q(sMstNoteBlue));
    EXPECT_EQ(page.PnlMesMst2->text(), Q(sMstNoteRed));
    EXPECT_FALSE(page.PnlMesMst2->isHidden());
    EXPECT_EQ(page.PnlMes->height(), 32);
    // Rows showing a scene-only entry store that entry again.
    page._GetAreaData(0, 0, 0);
    EXPECT_EQ(Guards().GetItem(1)->GStyle, 1);
    EXPECT_EQ(Guards().GetItem(2)->GStyle, 2);
}

TEST_F(PagesTest, ChoosingOverASceneOnlyEntryAddsItAfterAsking) {
    // Two rows refer to scene entry "C" and one to "A", so the item numbers start as -3, -3, 0.
    AddGuard(2, 0, 1);
    AddGuard(2, 5, 6);
    AddGuard(0, 7, 8);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    // The reply must be set beforehand, because the question is raised and answered inside
    // GridComboSelected.
    msgs.Answer = mrYes;
    page.Grid->SetSelection({1, 1, 1, 1});
    page.GridComboSelected(1, 1, 1);
    // One question is enough even though two rows show "C".
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_EQ(msgs.Shown[0].Msg, sAddToMasterAsk);
    ASSERT_EQ(gbl.GuardList().Count(), 3);
    EXPECT_EQ(gbl.GuardList().Names()[2], "C");
    EXPECT_EQ(page.GetItmNo(0), 1); // the chosen item
    // Once "C" is in the user's master at index 2, its old number -3 is replaced in every row that
    // held it. A row left at -3 would still be treated as scene-only.
    EXPECT_EQ(page.GetItmNo(1), 2); // the other row showing "C" renumbered
    EXPECT_EQ(page.Grid->GetCells(1, 2), "C");
    EXPECT_EQ(page.GetItmNo(2), 0);
}

TEST_F(PagesTest, SortingByStationKeepsReferences) {
    // The item numbers start as -3, 0, -2 and must travel with their rows when the order changes.
    AddGuard(2, 300, 310);
    AddGuard(0, 100, 110);
    AddGuard(1, 200, 210);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    page.DoCommand(tmSort);
    // Column 4 holds the start station, the key of the sort.
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(4, 1), 100);
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(4, 3), 300);
    EXPECT_EQ(page.ItmNo(), (std::vector<std::int32_t>{0, -2, -3}));
    // Sorting leaves the grid with the seven columns it had before.
    EXPECT_EQ(page.Grid->ColCount(), 7);
    page._GetAreaData(0, 0, 0);
    // The row that began first is now third and still resolves to scene entry 2, "C".
    EXPECT_EQ(Guards().GetItem(2)->GStyle, 2);
}

TEST_F(PagesTest, TitleCheckBoxAndMultiRowSelection) {
    for (int i = 0; i < 4; ++i)
        AddGuard(0, i, i + 1);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    TKelGrid& g = *page.Grid;
    // The click is played in two steps, as the handler expects: the box already has its new state
    // when _CtrlMouseDown reads it and passes it on to other rows.
    g.SetChecked(0, 0, false);
    page._CtrlMouseDown(g, 0, 0);
    for (int r = 1; r <= 4; ++r)
        EXPECT_FALSE(g.GetChecked(0, r)) << r;
    // The selection is given as left, top, right, bottom: columns 0 to 6 of rows 2 and 3. Ticking
    // row 3 therefore ticks row 2 as well, while rows 1 and 4 keep their state.
    g.SetSelection({0, 2, 6, 3});
    g.SetChecked(0, 3, true);
    page._CtrlMouseDown(g, 0, 3);
    EXPECT_FALSE(g.GetChecked(0, 1));
    EXPECT_TRUE(g.GetChecked(0, 2));
    EXPECT_TRUE(g.GetChecked(0, 3));
    EXPECT_FALSE(g.GetChecked(0, 4));
    // A click outside the selection touches nothing else.
    g.SetChecked(0, 1, true);
    page._CtrlMouseDown(g, 0, 1);
    EXPECT_FALSE(g.GetChecked(0, 4));
}

TEST_F(PagesTest, CountEditAndRowCommands) {
    AddGuard(1, 10, 20);
    AddGuard(0, 30, 40);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    // Changing the count edit resizes the rows at once. Rows and item numbers are counted
    // separately and have to stay equal, or a row would lose its reference.
    page.edtNum->setValue(5);
    EXPECT_EQ(page.Count(), 5);
    EXPECT_EQ(page.ItmCount(), 5);
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(4, 2), 30); // kept
    EXPECT_EQ(page.Grid->GetCells(1, 5), "A");       // added rows take the first kind
    // Lowering the count drops rows from the end, so the row at station 10 is the one that
    // remains.
    page.edtNum->setValue(1);
    page.Grid->FocusCell(1, 1, true);
    page.DoCommand(tmDeleteLine);
    // The row commands write the new count back into the edit, so edit and grid agree whichever of
    // them made the change.
    EXPECT_EQ(page.edtNum->value(), 0);
    EXPECT_FALSE(page.Grid->isEnabled());
    // Inserting must also work on an empty, disabled grid; the new row comes up ticked.
    page.DoCommand(tmInsertLine);
    EXPECT_EQ(page.edtNum->value(), 1);
    EXPECT_EQ(page.Count(), 1);
    EXPECT_TRUE(page.Grid->GetChecked(0, 1));
}

TEST_F(PagesTest, EmbankmentGuardsJoinSkipAndOverwrite) {
    AddGuard(0, 1, 2);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(static_cast<int>(page.FAutoGuardInfo.GuardInfo[1].FkIndex),
              1); // right side: the last width item
    // Supplies the embankment ranges per side, 0 for left. With the lengths set below, the left
    // gap from 200 to 203 is 3, within the joining length 5, so 100-200 and 203-300 become
    // 100-300. The range 400-405 is 5 long, under the skip length 10, and is dropped. The right
    // range is 30 long and stays.
    page.EmbankmentSource = [](int lr, double, double) {
        return lr == 0 ? TStaRanges{{100, 200}, {203, 300}, {400, 405}} : TStaRanges{{50, 80}};
    };
    // Takes the place of the modal dialog: it fills in the settings as a user would and returns
    // true for OK.
    page.RunAutoGuardDialog = [](TAutoGuardInfo& i) {
        i.ValidFlg[0] = i.ValidFlg[1] = 1;
        i.ConnectLen = 5;
        i.SkipLen = 10;
        i.Overwrite = 0;
        // In the dialog's settings the style counts in the user's master, so 1 is the user's "B"
        // and has to be translated into a scene index before it is stored.
        i.GuardInfo[0].GStyle = 1;
        return true;
    };
    page.btnAutoGuardRailClick();
    // The click writes its result into the route directly; no _GetAreaData comes in between.
    ASSERT_EQ(Guards().Count(), 3); // the old row, left 100-300, right 50-80
    EXPECT_DOUBLE_EQ(Guards().GetItem(1)->SSta, 100);
    EXPECT_DOUBLE_EQ(Guards().GetItem(1)->ESta, 300);
    // Global "B" differs from scene "B": the scene master takes a copy, and
    // the rows never hold a negative index.
    ASSERT_EQ(lcl.GuardList().Count(), 4);
    // The scene's list held "A", "B", "C", so the copied entry lands at index 3.
    EXPECT_EQ(Guards().GetItem(1)->GStyle, 3);
    EXPECT_EQ(Guards().GetItem(2)->GStyle, 0); // right: global "A" = scene "A"
    EXPECT_EQ(page.edtNum->value(), 3);
    page.RunAutoGuardDialog = [](TAutoGuardInfo& i) {
        i.ValidFlg[0] = 0;
        i.ValidFlg[1] = 1;
        // Overwriting removes the existing rows of the area on both sides, even with the right
        // side alone switched on, before the new rows are added.
        i.Overwrite = 1;
        return true;
    };
    page.btnAutoGuardRailClick();
    ASSERT_EQ(Guards().Count(), 1); // both sides' rows gone, the right one added
    EXPECT_DOUBLE_EQ(Guards().GetItem(0)->SSta, 50);
}

TEST_F(PagesTest, EmbankmentDialogReadsBackAndCancelResets) {
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    TAutoGuardInfo info{};
    info.ValidFlg[0] = 1;
    info.Overwrite = 1;
    // Facing 5 and width item 7 are out of range on purpose; the dialog has to bring them to 0 and
    // 1.
    info.GuardInfo[0].GPos = 5;
    info.GuardInfo[1].FkIndex = 7;
    info.ConnectLen = 5;
    TTeskRD1B_00Form f(nullptr, *page.Grid, info);
    f.Disp();
    // The first button stands for both sides and the second for left only, so the flags 1 and 0
    // select button 1.
    EXPECT_TRUE(f.rgpValidFlg[1]->isChecked()); // "左側のみ"
    EXPECT_TRUE(f.rgpOverwrite[1]->isChecked());
    // Row 2 of this grid is the right side, whose width item 7 was limited to the last one.
    EXPECT_EQ(f.GridGuard->GetCells(2, 2), "右:1");
    f.rgpValidFlg[0]->setChecked(true);
    f.GetData();
    EXPECT_TRUE(info.ValidFlg[0] && info.ValidFlg[1]);
    EXPECT_EQ(static_cast<int>(info.GuardInfo[0].GPos), 0);
    EXPECT_EQ(static_cast<int>(info.GuardInfo[1].FkIndex), 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(info.ConnectLen), 5);
    // RunAutoGuardForm blocks in its own event loop, so the cancel is queued first and fires
    // inside that loop. The form f above is never shown, and the visibility test passes it over.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
                d->reject();
    });
    EXPECT_FALSE(RunAutoGuardForm(nullptr, *page.Grid, info));
    // Cancelling clears the settings completely instead of leaving the values of the last run.
    EXPECT_EQ(static_cast<int>(info.ValidFlg[0]), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(info.ConnectLen), 0);
}

TEST_F(PagesTest, BarrierPageHasNoFacingColumnAndUsesItsList) {
    // The fixture leaves the barrier lists as InitData made them, so they are brought to one known
    // entry here.
    gbl.BarrierList().Clear();
    lcl.BarrierList().Clear();
    gbl.BarrierList().Add("W", false);
    lcl.BarrierList().Add("W", false);
    TBarrierInfo& rows = route.BarrierData().GetItems(0).GetItems(0);
    // Width item 4 does not exist; it comes back as 1, the same limit as on the guardrail page.
    rows.GetItem(rows.Add())->FkIndex = 4;
    TTeskRD1CForm page(&host, nullptr, &gbl, &lcl, 1);
    EXPECT_EQ(page.Grid->ColCount(), 6);
    EXPECT_EQ(page.btnAutoGuardRail, nullptr);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.Grid->GetCells(1, 1), "W");
    page._GetAreaData(0, 0, 0);
    EXPECT_EQ(rows.GetItem(0)->FkIndex, 1);
}

TEST_F(PagesTest, InstalledObjectCountAndPitchCells) {
    TSecchiInfo& rows = route.SecchiRows().GetItems(0).GetItems(0);
    TSecchiInfoRec* r = rows.GetItem(rows.Add());
    r->Count = 3;
    r->Color = 0x0000FF;
    r->TexFileName = "no\\such.bmp";
    TTeskRD1DForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.Grid->GetCells(1, 1), "$0000FF");
    // On this page the item number tells the state of the image: 0 is usable, -1 is registered
    // without image data, and -2 is neither registered nor a file.
    EXPECT_EQ(page.GetItmNo(0), -2);
    EXPECT_TRUE(page.TexShowBtn->isEnabled());
    struct Case {
        double in, out;
    } counts[] = {{0, 1}, {1500, 999}, {7, 7}};
    for (const auto& c : counts) {
        page.Grid->SetValue(13, 1, c.in);
        page.GridSecchiCheckCellEvent(13, 1);
        EXPECT_DOUBLE_EQ(page.Grid->GetValue(13, 1), c.out) << c.in;
    }
    // A negative pitch is taken as its amount, not raised to a lower limit.
    page.Grid->SetValue(14, 1, -2.5);
    page.GridSecchiCheckCellEvent(14, 1);
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(14, 1), 2.5);
    page.Grid->SetValue(13, 1, 0); // stored without the cell check
    page._GetAreaData(0, 0, 0);
    // Storing applies the count limit again by itself, since SetValue can leave a value in the
    // cell that no check has seen.
    EXPECT_EQ(rows.GetItem(0)->Count, 1);
    EXPECT_EQ(rows.GetItem(0)->Color, 0x0000FF);
    EXPECT_EQ(rows.GetItem(0)->TexFileName, ""); // neither registered nor a file
    page.edtNum->setValue(0);
    EXPECT_FALSE(page.TexShowBtn->isEnabled());
}

TEST_F(PagesTest, ImageExportOfAnUnregisteredImageChangesNothing) {
    TTeskRD1DForm page(&host, nullptr, &gbl, &lcl, 1);
    // The export has to stop before it asks for a target, so reaching this handler counts as a
    // failure.
    page.SaveFileHandler = [](const std::string&, const std::string&) -> std::string {
        ADD_FAILURE() << "no save dialog expected";
        return {};
    };
    EXPECT_EQ(page.ImgDataExport("x.bmp", true), "");
    ASSERT_EQ(msgs.Shown.size(), 1u);
    EXPECT_EQ(msgs.Shown[0].Msg, sNoImageData);
    EXPECT_EQ(host.img.Count(), 0);
}

TEST_F(PagesTest, SignSizesBecomeNonNegative) {
    TRDSign s{};
    s.stype = 0;
    s.nn = 2;
    // The first index is the board, the second the side: 0 main, 1 auxiliary. Board 0 has a main
    // sign alone, board 1 has both.
    s.sflg[0][0] = s.sflg[1][0] = s.sflg[1][1] = 1;
    s.sww[0][0] = 1.2;
    TSignInfo& signs = OneSignOf(s);
    TTeskRD1EForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.edtSignNum->value(), 1);
    // Two title rows and two boards, so board n stands in row n + 2.
    ASSERT_EQ(page.KelGrid4->RowCount(), 4);
    EXPECT_DOUBLE_EQ(page.KelGrid4->GetValue(2, 2), 1.2);
    EXPECT_TRUE(page.KelGrid4->IsSpecial(5, 2)); // board 1 has no auxiliary sign
    page.KelGrid4->SetValue(2, 2, -300);
    page.KelGrid4CheckCell(2, 2);
    EXPECT_DOUBLE_EQ(page.KelGrid4->GetValue(2, 2), 300);
    page._GetAreaData(0, 0, 0);
    EXPECT_DOUBLE_EQ(signs.GetItem(0)->Width[0][0], 300);
    EXPECT_EQ(signs.GetItem(0)->nn, 2);
    page.edtSignNum->setValue(0);
    // Setting the count to 0 removes the sign from the route at once, without a store.
    EXPECT_EQ(signs.Count(), 0);
}

// A sign's post and board values stand in the cells under their titles and
// come back unchanged: one post without a face (type 0), one post with a
// face (type 1) and two posts (type 3).
TEST_F(PagesTest, SignValuesStandUnderTheirTitlesAndComeBack) {
    for (const int type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        TRDSign e{};
        e.stype = type;
        e.nn = 1;
        e.sflg[0][0] = e.sflg[0][1] = 1;
        TSignInfo& signs = OneSignOf(e);
        TSignInfoRec& r = *signs.GetItem(0);
        // The values differ from one another where cells could be mixed up, so a number that lands
        // under a wrong title is noticed.
        r.Sta = 12.5;
        r.fkIdx[0] = 1;
        r.Dist[0] = 2.5;
        r.fkIdx[1] = 0;
        r.Dist[1] = 3.5;
        r.men = 1;
        r.Angle = 0.5; // radians, shown in degrees
        r.HOffset[0] = 4.25;
        r.Width[0][0] = 1.5;
        r.Height[0][0] = 0.75;
        r.Width[0][1] = 0.5;
        r.Height[0][1] = 0.25;
        r.TexFileName[0][1] = "aux.bmp";
        if (host.img.IndexOf("aux.bmp") < 0)
            host.img.Add("aux.bmp", false); // a registered name is kept
        // A copy is needed because r refers to the record in the route, which is emptied further
        // down.
        const TSignInfoRec before = r;
        TTeskRD1EForm page(&host, nullptr, &gbl, &lcl, 1);
        page._DispAreaData(0, 0, 0);
        // The column of the nth cell titled Title in row TitleRow, or -1.
        auto col = [](const TKelGrid& g, int TitleRow, const std::string& Title, int nth = 0) {
            // Titles are matched by their beginning. The counter goes down on matching cells
            // alone, because && skips it otherwise: with nth = 1 the first match lowers it to 0
            // and the second match is returned.
            for (int c = 0; c < g.ColCount(); ++c)
                if (g.GetCells(c, TitleRow).rfind(Title, 0) == 0 && nth-- == 0)
                    return c;
            return -1;
        };
        const int staCol = col(*page.KelGrid1, 0, "測点");
        EXPECT_DOUBLE_EQ(page.KelGrid1->GetValue(staCol, 1), 12.5);
        // The station is shown whole in its column.
        const QString shown = QString::fromStdString(page.KelGrid1->GetCells(staCol, 1));
        EXPECT_LT(page.KelGrid1->fontMetrics().horizontalAdvance(shown), page.KelGrid1->ColWidths(staCol) - 2)
            << shown.toStdString();
        const TKelGrid& post = type == 3 ? *page.KelGrid3 : *page.KelGrid2;
        ASSERT_TRUE(post.isVisibleTo(&page));
        // The grid for two posts has group titles above its column titles, so its titles are read
        // in row 1 and its values in row 2. The grid for one post has them in rows 0 and 1.
        const int sub = type == 3 ? 1 : 0, row = sub + 1;
        EXPECT_EQ(post.GetItemIndex(col(post, sub, "設置幅員"), row), 1);
        EXPECT_DOUBLE_EQ(post.GetValue(col(post, sub, "離れ"), row), 2.5);
        if (type == 3) {
            EXPECT_EQ(post.GetItemIndex(col(post, sub, "設置幅員", 1), row), 0);
            EXPECT_DOUBLE_EQ(post.GetValue(col(post, sub, "離れ", 1), row), 3.5);
            // With two posts there is no shift angle column, hence the -1.
            EXPECT_LT(col(post, 0, "配置シフト角"), 0);
        } else {
            EXPECT_NEAR(post.GetValue(col(post, 0, "配置シフト角"), row), 0.5,
                        1e-8); // shown to the tenth of a second
        }
        if (type == 0)
            EXPECT_LT(col(post, 0, "配置面"), 0);
        else
            EXPECT_EQ(post.GetItemIndex(col(post, 0, "配置面"), row), 1);
        const TKelGrid& boards = *page.KelGrid4;
        EXPECT_DOUBLE_EQ(boards.GetValue(col(boards, 0, "路面から"), 2), 4.25);
        EXPECT_DOUBLE_EQ(boards.GetValue(col(boards, 1, "幅"), 2), 1.5);
        EXPECT_DOUBLE_EQ(boards.GetValue(col(boards, 1, "高さ"), 2), 0.75);
        EXPECT_DOUBLE_EQ(boards.GetValue(col(boards, 1, "幅", 1), 2), 0.5);
        EXPECT_DOUBLE_EQ(boards.GetValue(col(boards, 1, "高さ", 1), 2), 0.25);
        // The group title for the auxiliary sign starts exactly over its width column, the second
        // "幅" of the row.
        EXPECT_EQ(col(boards, 0, "補助標識"), col(boards, 1, "幅", 1));
        EXPECT_EQ(page.BoardFile(2, 1), "aux.bmp");
        EXPECT_EQ(boards.StoredText(col(boards, 1, "画像ファイル名", 1), 2), "aux.bmp");
        // Everything but Shicyu is wiped, so values that match the copy afterwards must have been
        // written by _GetAreaData.
        r = TSignInfoRec{};
        r.Shicyu = before.Shicyu;
        page._GetAreaData(0, 0, 0);
        EXPECT_DOUBLE_EQ(r.Sta, before.Sta);
        EXPECT_EQ(r.fkIdx[0], before.fkIdx[0]);
        EXPECT_DOUBLE_EQ(r.Dist[0], before.Dist[0]);
        // The second post is compared for type 3 alone; the other types have no cells for it, so
        // the wiped values have no way back.
        if (type == 3) {
            EXPECT_EQ(r.fkIdx[1], before.fkIdx[1]);
            EXPECT_DOUBLE_EQ(r.Dist[1], before.Dist[1]);
        } else {
            EXPECT_NEAR(r.Angle, before.Angle, 1e-8);
        }
        if (type != 0)
            EXPECT_EQ(r.men, before.men);
        EXPECT_EQ(r.nn, 1);
        EXPECT_DOUBLE_EQ(r.HOffset[0], before.HOffset[0]);
        for (int side = 0; side < 2; ++side) {
            EXPECT_DOUBLE_EQ(r.Width[0][side], before.Width[0][side]) << side;
            EXPECT_DOUBLE_EQ(r.Height[0][side], before.Height[0][side]) << side;
        }
        EXPECT_EQ(r.TexFileName[0][1].bytes(), "aux.bmp");
    }
}

TEST(RampPage, ZebraLengthZeroTakesTheNoseDefault) {
    EnsureApp();
    TRecordedMessages msgs;
    NoseRouteFixture r;
    TCNoseData& nose = r.LinkNose();
    TRDMST lcl;
    lcl.InitData();
    TRampInfoRec* rec = r.ramp.RampData().GetNoseInfo(0);
    // Zero means "not set" for this length and makes the page work out a default.
    rec->Zebra_Len = 0;
    rec->NoseType = 0;
    // Answers for route 0 with the ramp of the fixture; the inherited route list stays empty and
    // unused.
    struct RampHost : THost {
        TRDRouteData* ramp = nullptr;
        TRDRouteData* GetRoute(std::int32_t i) override { return i == 0 ? ramp : nullptr; }
    } host;
    host.ramp = &r.ramp;
    host.gbl = &r.mst;
    host.lcl = &lcl;
    TTeskRD1FForm page(&host, nullptr, &r.mst, &lcl, 1);
    page._DispData(0);
    ASSERT_FALSE(page.GroupBox1->isHidden());
    // The default: the nose section split by 2 (outwards, with an end
    // point) or 3, from the nose station.
    const double np = nose.NpStaC();
    // For example, a nose at 100 with an end point at 160 gives 60 / 2 = 30, and without an end
    // point but with the section starting at 40 it gives 60 / 3 = 20.
    const double def = nose.EpUmu() ? std::fabs(np - nose.EpStaC()) / 2 : std::fabs(np - nose.BpStaC()) / 3;
    // A default of 0 could not be told apart from the unset length, and the checks below would
    // prove nothing.
    ASSERT_GT(def, 0);
    // Displaying the page already stores the default in the record.
    EXPECT_NEAR(rec->Zebra_Len, def, 1e-9);
    EXPECT_NEAR(page.ZebraGrid->GetValue(3, 1), def, 1e-2);
    // A negative entry is stored as its amount. Values that pass through the cell are compared to
    // 1e-2, a default computed directly to 1e-9.
    page.ZebraGrid->SetValue(3, 1, -def / 2);
    page._GetData(0);
    EXPECT_NEAR(rec->Zebra_Len, def / 2, 1e-2);
    page.ZebraGrid->SetValue(3, 1, 0);
    page._GetData(0);
    EXPECT_NEAR(rec->Zebra_Len, def, 1e-9);
}

TEST(ImageCheck, BigPictureStaysWithinThreeQuartersOfTheScreen) {
    EnsureApp();
    TTeskRDIMGForm f;
    gdi::TBitmap big(4000, 3000, 24);
    f.Draw("big.bmp", &big);
    const QSize s = QGuiApplication::primaryScreen()->size();
    // The division comes first, in whole numbers, so the limit can fall slightly under three
    // quarters: a width of 1366 gives 341 * 3 = 1023.
    EXPECT_LE(f.width(), s.width() / 4 * 3);
    EXPECT_LE(f.height(), s.height() / 4 * 3);
    EXPECT_EQ(f.Edit2->text(), "4000 x 3000 [pf24bit]");
    // An empty name without a bitmap puts the form back to its smallest size with the prompt
    // showing.
    f.Draw("", nullptr);
    EXPECT_EQ(f.size(), f.minimumSize());
    EXPECT_EQ(f.Panel->text(), Q("画像ファイルを選択して下さい"));
    EXPECT_TRUE(f.Edit2->text().isEmpty());
}

TEST_F(PagesTest, ChosenTextureFillsNameAndSizesOfTheRow) {
    TSecchiInfo& rows = route.SecchiRows().GetItems(0).GetItems(0);
    rows.Add();
    rows.Add();
    TTeskRD1DForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    const std::string file = std::string(KEL_TEST_OUTPUT_DIR) + "/route-pages-tex.bmp";
    {
        gdi::TBitmap b(8, 4, 24);
        const auto bytes = b.SaveToBytes();
        // The stream is a temporary that closes at the end of the statement, so the picture is
        // complete on disk before the page loads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string asked;
    // Takes the place of the texture dialog. It is given the row's present name and returns the
    // chosen file, with the sizes passed back through w and h.
    page.PickTextureHandler = [&](const std::string& cur, bool guide, double& w, double& h) {
        asked = cur;
        EXPECT_TRUE(guide);
        w = 1.5;
        h = 0; // no height: the cell keeps its value
        return file;
    };
    // Gives the height cell a value of its own, so that the returned height 0 can be seen to leave
    // it alone.
    page.Grid->SetValue(8, 2, 0.75);
    page.GridSecchiGridButtonClick(15, 2);
    EXPECT_EQ(asked, "");
    // The cell stores file names in escaped form, so the text is unescaped before it is compared.
    EXPECT_EQ(UnescapeCellText(page.Grid->StoredText(15, 2)), file);
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(7, 2), 1.5);
    EXPECT_DOUBLE_EQ(page.Grid->GetValue(8, 2), 0.75);
    // Choosing a file also registers it in the host's image list, which is why the row's state
    // becomes 0.
    EXPECT_GE(host.img.IndexOf(file), 0);
    EXPECT_EQ(page.GetItmNo(1), 0);
    page._GetAreaData(0, 0, 0);
    EXPECT_EQ(rows.GetItem(1)->TexFileName, file);
    std::remove(file.c_str());
}

// Delete on a file cell empties it and previews nothing; Delete elsewhere
// keeps the name.
TEST_F(PagesTest, DeleteClearsTheInstalledObjectFileCell) {
    TSecchiInfo& rows = route.SecchiRows().GetItems(0).GetItems(0);
    rows.GetItem(rows.Add())->TexFileName = "gone/a.bmp";
    rows.GetItem(rows.Add())->TexFileName = "gone/b.bmp";
    host.img.LoadImageFile(host.img.Add("gone/a.bmp", false)); // registered without image data: red
    TTeskRDIMGForm form;
    host.form = &form;
    TTeskRD1DForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    ASSERT_EQ(page.GetItmNo(0), -1);
    EXPECT_EQ(page.PnlMesMst1->text(), Q(sImgNoteRed));
    page.show();
    page.SetImgMode(1);
    // Column 7 is a size cell and column 15 the file cell; Delete is tried on the size cell first.
    page.Grid->MoveCell(7, 1);
    QTest::keyClick(page.Grid, Qt::Key_Delete);
    EXPECT_EQ(UnescapeCellText(page.Grid->StoredText(15, 1)), "gone/a.bmp");
    page.Grid->MoveCell(15, 1);
    // A marker text, so that an empty edit afterwards can come from the Delete key and from
    // nothing before it.
    form.Edit1->setText("shown before");
    QTest::keyClick(page.Grid, Qt::Key_Delete);
    EXPECT_EQ(page.Grid->StoredText(15, 1), "");
    EXPECT_EQ(UnescapeCellText(page.Grid->StoredText(15, 2)), "gone/b.bmp");
    EXPECT_EQ(form.Edit1->text(), "");
    // Row 2 still names "gone/b.bmp", which is neither registered nor a file. That state raises no
    // note on this page; a registered image without data does.
    EXPECT_TRUE(page.PnlMes->isHidden()); // the red name is gone
    page._GetAreaData(0, 0, 0);
    EXPECT_EQ(rows.GetItem(0)->TexFileName, "");
    // The host belongs to the fixture and outlives the local form, so it must not keep a pointer
    // to it.
    host.form = nullptr;
}

TEST_F(PagesTest, DeleteClearsTheSignBoardFileCell) {
    TRDSign s{};
    s.stype = 0;
    s.nn = 1;
    s.sflg[0][0] = s.sflg[0][1] = 1;
    TSignInfo& signs = OneSignOf(s);
    signs.GetItem(0)->TexFileName[0][0] = "gone/main.bmp";
    signs.GetItem(0)->TexFileName[0][1] = "gone/aux.bmp";
    host.img.LoadImageFile(host.img.Add("gone/main.bmp", false)); // registered without image data: red
    host.img.LoadImageFile(host.img.Add("gone/aux.bmp", false));  // registered without image data: red
    TTeskRD1EForm page(&host, nullptr, &gbl, &lcl, 1);
    page._DispAreaData(0, 0, 0);
    ASSERT_EQ(page.BoardFile(2, 0), "gone/main.bmp");
    EXPECT_FALSE(page.PnlMes->isHidden());
    page.show();
    // In the board grid column 4 holds the main file and column 7 the auxiliary file, both in row
    // 2 for the first board.
    page.KelGrid4->MoveCell(7, 2);
    QTest::keyClick(page.KelGrid4, Qt::Key_Delete);
    EXPECT_EQ(page.BoardFile(2, 1), "");
    EXPECT_EQ(page.BoardFile(2, 0), "gone/main.bmp");
    EXPECT_FALSE(page.PnlMes->isHidden()); // the main side is still red
    // One line of the sign page's image note is 18 pixels at 96 dpi.
    EXPECT_EQ(page.PnlMes->height(), (18 * page.logicalDpiY() + 48) / 96);
    page.KelGrid4->MoveCell(4, 2);
    QTest::keyClick(page.KelGrid4, Qt::Key_Delete);
    EXPECT_EQ(page.BoardFile(2, 0), "");
    EXPECT_TRUE(page.PnlMes->isHidden());
    page._GetAreaData(0, 0, 0);
    EXPECT_TRUE(signs.GetItem(0)->TexFileName[0][0].empty());
    EXPECT_TRUE(signs.GetItem(0)->TexFileName[0][1].empty());
}

// The note heights follow the screen's resolution: 20 and 32 pixels at 96 dpi.
TEST_F(PagesTest, NoteHeightsScaleWithTheScreen) {
    AddGuard(1, 0, 1);
    TTeskRD1BForm page(&host, nullptr, &gbl, &lcl, 1);
    const int dpi = page.logicalDpiY();
    page._DispAreaData(0, 0, 0);
    // Adding 48 before dividing by 96 rounds to the nearest pixel: at 110 dpi, 2200 / 96 is 22.9
    // and gives 23, where plain division would give 22.
    EXPECT_EQ(page.PnlMes->height(), (20 * dpi + 48) / 96);
    AddGuard(2, 0, 1);
    page._DispAreaData(0, 0, 0);
    EXPECT_EQ(page.PnlMes->height(), (32 * dpi + 48) / 96);
}

// The colour dialog carries its help button only with the road help set;
// its topic is the colour topic of the set in use.
TEST_F(PagesTest, ColourDialogHelpFollowsTheHelpSet) {
    // The help set is global to the program. The destructor puts it back even when ASSERT_NE
    // leaves the test early.
    struct Restore {
        bool was = IsRoadHelp();
        ~Restore() { SetRoadHelp(was); }
    } restore;
    struct Case {
        bool road;
        bool button;
        std::int32_t topic;
    } cases[] = {{true, true, 9200}, {false, false, ConvRoadToRW(9200)}};
    for (const auto& c : cases) {
        // The set is chosen before the page is built, and each case builds a new page, so no
        // button from the previous case is left over.
        SetRoadHelp(c.road);
        TTeskRD1DForm page(&host, nullptr, &gbl, &lcl, 1);
        ASSERT_NE(page.ColorDialog(), nullptr);
        EXPECT_EQ(page.ColorHelpButton() != nullptr, c.button) << c.road;
        EXPECT_EQ(page.ColorHelpContext(), c.topic) << c.road;
        // Custom colours are static in QColorDialog and shared by all colour dialogs of the
        // program.
        EXPECT_EQ(QColorDialog::customColor(4), QColor(0xFF, 0xB2, 0x00)); // 00B2FF as BGR
    }
    // Makes sure that the two sets really use different topics; otherwise the second case would
    // not show a switch.
    EXPECT_NE(ConvRoadToRW(9200), 9200);
}
