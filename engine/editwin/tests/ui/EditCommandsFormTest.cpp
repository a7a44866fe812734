// The figure commands driven from the window's menus, buttons and keys.
#include "engine/editwin/tests/SurfaceLayers.h"
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/MeshMaking.h"
#include "engine/tin/SurfaceList.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <cstring>

using namespace kel;
using namespace kel::formtest;

namespace {

// Undo, delete and duplicate removal are offered with the height-tool
// functions.
class CommandFormTest : public FormFixture {
protected:
    // The style set here replaces the fixture's whole style: csLuFunctions is the single flag in
    // it.
    void SetUp() override {
        FormFixture::SetUp();
        TBrelStyle s;
        s.set(size_t(csLuFunctions));
        Form->SetStyle(s);
    }
    void TearDown() override {
        // The services outlive a test, while the handlers installed by the tests capture local
        // variables by reference. Putting back an empty set keeps a later test from calling into a
        // finished one.
        EditDialogServices() = TEditDialogServices{};
        FormFixture::TearDown();
    }
};

} // namespace

// One deletion is followed through the history: delete, undo by button, redo by button, undo by
// key. Deleting only clears bPlot, so the header stays valid and can be checked at each stage.
TEST_F(CommandFormTest, UndoItemsFollowTheHistoryAndTheButtonsClickThem) {
    QAction* undo = Form->Item("itmUndo");
    QAction* redo = Form->Item("itmRedo");
    QToolButton* sbnUndo = Form->Button("sbnUndo");
    QToolButton* sbnRedo = Form->Button("sbnRedo");
    ASSERT_TRUE(undo && redo && sbnUndo && sbnRedo);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(sbnRedo->isEnabled());
    Form->Model().DeleteHeader(Horz);
    EXPECT_FALSE(Horz->bPlot);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_TRUE(sbnUndo->isEnabled());
    EXPECT_TRUE(Form->Item("itmClearUndoMemory")->isEnabled());
    QTest::mouseClick(sbnUndo, Qt::LeftButton);
    EXPECT_TRUE(Horz->bPlot) << "the button clicked its menu item";
    EXPECT_FALSE(undo->isEnabled()) << "everything undone";
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_TRUE(Form->Item("itmClearUndoMemory")->isEnabled()) << "the history still holds an entry";
    QTest::mouseClick(sbnRedo, Qt::LeftButton);
    EXPECT_FALSE(Horz->bPlot);
    // The redo has just put the entry back on the undo side, so the key has exactly this one
    // deletion to take back.
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Horz->bPlot) << "Ctrl+Z";
}

TEST_F(CommandFormTest, ClearingTheUndoMemoryAsksFirst) {
    Form->Model().DeleteHeader(Vert);
    std::string asked;
    bool answer = false;
    // The handler reads answer by reference, so one installation serves both rounds: first Cancel,
    // then OK.
    EditDialogServices().Ask = [&](void*, const std::string& text, TAskKind kind, TAskIcon) {
        asked = text;
        EXPECT_EQ(kind, TAskKind::OkCancel);
        return answer;
    };
    Form->Item("itmClearUndoMemory")->trigger();
    EXPECT_EQ(asked, "この操作を行うと、編集前の状態へ戻せなくなります\r\n実行してよろしいですか？");
    EXPECT_TRUE(Form->Item("itmUndo")->isEnabled()) << "Cancel keeps the history";
    answer = true;
    Form->Item("itmClearUndoMemory")->trigger();
    EXPECT_FALSE(Form->Item("itmUndo")->isEnabled());
    EXPECT_FALSE(Form->Item("itmClearUndoMemory")->isEnabled());
    EXPECT_FALSE(Vert->bPlot) << "the deletion stays";
}

TEST_F(CommandFormTest, DuplicateRemovalFromTheMenuIsOneUndoStep) {
    // The twin runs from (960, 2000) to (1040, 2000), the same place as Horz, which makes the two
    // duplicates of each other.
    THeader* twin = Line(960, 2000, 1040, 2000, kBlackNo);
    Form->Model().UpdateDRect();
    // Agrees to a Yes/No question and declines every other kind, so a removal that asked with
    // OK/Cancel would be refused and the checks below would fail.
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind kind, TAskIcon) {
        return kind == TAskKind::YesNo;
    };
    std::string told;
    EditDialogServices().Inform = [&](void*, const std::string& s, TAskIcon) { told = s; };
    const int plots = Form->PlotCount();
    Form->Item("itmRemoveDup")->trigger();
    EXPECT_EQ(told, "削除しました。");
    // Two flags differ exactly when one figure is hidden and the other is not. Which of the twins
    // survives is left open.
    EXPECT_NE(Horz->bPlot, twin->bPlot) << "one of the twins is hidden";
    EXPECT_GT(Form->PlotCount(), plots) << "redrawn";
    EXPECT_TRUE(Form->Model().Modified());
    Form->Item("itmUndo")->trigger();
    EXPECT_TRUE(Horz->bPlot);
    EXPECT_TRUE(twin->bPlot);
    EXPECT_FALSE(Form->Item("itmUndo")->isEnabled()) << "one step";
}

// Uses FormFixture directly, so csLuFunctions is not added by a set-up. The deletion does happen,
// which shows that the style and not an empty history keeps the items off.
TEST_F(FormFixture, UndoItemsStayDisabledWhileHidden) {
    Form->Model().DeleteHeader(Horz);
    EXPECT_FALSE(Form->Item("itmUndo")->isEnabled()) << "the plain style offers no undo";
    EXPECT_FALSE(Form->Button("sbnUndo")->isEnabled());
}

TEST_F(CommandFormTest, DeleteButtonDeletesTheSelection) {
    // The selection is made through the model, so the test covers the button's action and not the
    // picking of a figure with the mouse.
    Form->Model().SelectHeader(Red, -1);
    QTest::mouseClick(Form->Button("sbnDelete"), Qt::LeftButton);
    EXPECT_FALSE(Red->bPlot);
    Form->Item("itmUndo")->trigger();
    EXPECT_TRUE(Red->bPlot);
}

TEST_F(CommandFormTest, ContourSwitchKeepsButtonItemAndDrawingTogether) {
    QToolButton* b = Form->Button("sbnShowContour");
    QAction* a = Form->Item("itmShowContour");
    ASSERT_TRUE(b && a);
    // The click below toggles, so the test first brings the switch to a known "on" state. From
    // there the button turns it off and the menu item turns it on again, and button, item and show
    // bit must agree after both.
    p_->SetShowBit(kShowContour, true);
    ASSERT_TRUE(b->isChecked());
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_FALSE(b->isChecked());
    EXPECT_FALSE(p_->ShowBit(kShowContour)) << "hidden on the next repaint";
    EXPECT_FALSE(a->isChecked());
    a->trigger();
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(b->isChecked()) << "the item pressed the button again";
    EXPECT_TRUE(p_->ShowBit(kShowContour));
}

TEST_F(CommandFormTest, MenusOpenDisabledWithoutAPage) {
    ASSERT_EQ(Form->Model().ListNN(), 0);
    // Gives the history an entry, so that a disabled undo item below can only come from the
    // absence of a page.
    Form->Model().DeleteHeader(Horz);
    // Emitting aboutToShow runs the menu's update of its items without opening a popup, which
    // would need a user to close it.
    emit Form->Menu("itmEdit")->aboutToShow();
    EXPECT_FALSE(Form->Item("itmUndo")->isEnabled()) << "no page: every edit item is off";
    EXPECT_FALSE(Form->Item("itmDelete")->isEnabled());
    emit Form->Menu("Show1")->aboutToShow();
    EXPECT_FALSE(Form->Item("itmReDraw")->isEnabled());
    EXPECT_FALSE(Form->Item("itmShowRaster")->isChecked());
    emit Form->Menu("itmModify")->aboutToShow();
    EXPECT_FALSE(Form->Item("itmRemoveDup")->isEnabled());

    // Zero-initialised, so everything but the file name is empty. The history is untouched by
    // adding the page, and the same undo entry now becomes available.
    TDovFileList page{};
    std::strcpy(page.lpFileName, "page.dov");
    Form->Model().SetPages({page}, 0);
    emit Form->Menu("itmEdit")->aboutToShow();
    EXPECT_TRUE(Form->Item("itmUndo")->isEnabled());
    EXPECT_FALSE(Form->Item("itmRedo")->isEnabled()) << "the history decides within the page";
    EXPECT_FALSE(Form->Item("itmDelPhoto")->isEnabled()) << "no raster figure";
    EXPECT_TRUE(Form->Item("itmDelete")->isEnabled());
    // Moves the only entry from the undo side to the redo side. The items are checked after
    // another aboutToShow, as a user opening the menu would see them.
    Form->Item("itmUndo")->trigger();
    emit Form->Menu("itmEdit")->aboutToShow();
    EXPECT_FALSE(Form->Item("itmUndo")->isEnabled()) << "all undone";
    EXPECT_TRUE(Form->Item("itmRedo")->isEnabled());
    EXPECT_TRUE(Form->Item("itmClearUndoMemory")->isEnabled()) << "the history still holds the entry";
}

// The TIN item of the menu builds the surface from the height points and
// builds it again over moved points; Ctrl+Z brings back the first surface
// byte for byte and the redo button the second.
TEST_F(CommandFormTest, TinItemRebuildsAndUndoBringsBackTheLastSurface) {
    TLuxFile lux;
    // The model is only lent this local object. It has to be detached at the end of the test,
    // because the form lives on until TearDown, after lux is gone.
    Form->Model().SetLux(&lux);
    kel::testing::AddSurfaceLayers(p_);
    std::vector<TPointX*> points;
    // Makes 108 points, pushed off a regular grid by the remainder terms. For i = 2, j = 4 the
    // point is x = 900 + 35 + 3 * 0.7 = 937.1, y = 1950 + 44 + 0 = 1994, z = 3 + 8 % 7 = 4.
    // Heights stay within 3 to 9.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j) {
            auto* q = dovtest::NewRecord<TPointX>();
            *q = TPointX(900 + i * 17.5 + (i * j % 5) * 0.7, 1950 + j * 11.0 + (i + j) % 3 * 0.9,
                         3 + (i * j) % 7);
            THeader* h = AddFigure(0, BREL_POINTZ, q, 5);
            h->bPlot = true;
            h->nAllowZ = 2;
            // Taking the next number from the drawing's counter gives each point an ID of its own.
            h->HeaderID = p_->ID_Current++;
            // Keeps a pointer to the record that the figure itself uses, so the loop further down
            // can move the points in place.
            points.push_back(q);
        }
    Form->Model().UpdateDRect();
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    // Stands in for the settings dialog. Returning true accepts the settings, and layer 5 is the
    // number the points were added with above.
    SurfaceDialogServices().TinSettings = [](TEditWindow&, TMakeMeshInfoRec& info, bool&, int32_t) {
        TMakeMeshLayerInfo l;
        l.FLayerNo = 5;
        info.FLayerInfo = {l};
        return true;
    };
    // Saves the whole mesh list to memory, so a comparison covers everything that is written out
    // and not just the number of surfaces.
    const auto bytes = [&] {
        TMemoryStream s;
        lux.MeshList().SaveToStream(s);
        return s.Bytes();
    };
    QAction* tin = Form->Item("itmMakeTIN");
    ASSERT_TRUE(tin);
    tin->trigger();
    ASSERT_EQ(lux.MeshList().Count(), 1);
    const std::vector<uint8_t> first = bytes();
    // Writes straight into the records and not through the model, so the moves add no undo step.
    // The next Ctrl+Z therefore meets the rebuilt surface first, and the points themselves stay
    // moved.
    for (TPointX* q : points)
        q->dX += 0.3, q->dZ += 1;
    tin->trigger();
    const std::vector<uint8_t> second = bytes();
    // Guards the checks below: if both builds saved the same bytes, undo and redo could not be
    // told apart from doing nothing.
    ASSERT_NE(first, second);
    QTest::keyClick(Form.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(bytes() == first) << "Ctrl+Z";
    QTest::mouseClick(Form->Button("sbnRedo"), Qt::LeftButton);
    EXPECT_TRUE(bytes() == second) << "the redo button";
    // TearDown resets only EditDialogServices, so this second set of handlers has to be cleared
    // here.
    SurfaceDialogServices() = TSurfaceDialogServices{};
    Form->Model().SetLux(nullptr);
}
