// The Debug menu's switches, the displayed coordinate system, the window
// sizes and the table clean-up driven from the window's menus.
#include "engine/editwin/tests/ui/FormFixture.h"

#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditSwitches.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace kel;
using namespace kel::formtest;

namespace {

class WindowSwitchesFormTest : public FormFixture {
protected:
    void TearDown() override {
        EditDialogServices() = TEditDialogServices{};
        EditExchangeServices().ClearUnusedTable = nullptr;
        brelSetValidLineDim(false);
        brelSetValidZRestrain(false);
        FormFixture::TearDown();
    }
    QAction* Item(const char* name) {
        QAction* a = Form->Item(name);
        EXPECT_TRUE(a) << name;
        return a;
    }
};

} // namespace

TEST_F(WindowSwitchesFormTest, CoordinateSystemChoiceIsStoredWithoutARedrawAndShownOnOpening) {
    ASSERT_TRUE(Item("itmCivil")->isChecked());
    const int32_t plots = Form->PlotCount();
    Item("itmMM")->trigger();
    EXPECT_EQ(Form->Model().GetPlotAxisMode(), 2);
    EXPECT_EQ(Form->PlotCount(), plots) << "nothing is redrawn";
    EXPECT_FALSE(Item("itmCivil")->isChecked()) << "one of the three at a time";
    Form->Model().SetPlotAxisMode(1);
    emit Form->Menu("N16")->aboutToShow();
    EXPECT_TRUE(Item("itmMath")->isChecked());
    EXPECT_FALSE(Item("itmMM")->isChecked());
}

TEST_F(WindowSwitchesFormTest, DebugMenuReadsTheLibrarySwitchesAndItsItemsSetThem) {
    brelSetValidLineDim(true);
    emit Form->Menu("itmDebug")->aboutToShow();
    EXPECT_TRUE(Item("itmValidLineDim")->isChecked());
    EXPECT_EQ(Item("itmZoomLimit")->isChecked(), brelGetZoomLimit());
    EXPECT_TRUE(Item("itmProgress")->isChecked()) << "checked at creation";
    Item("itmValidLineDim")->trigger();
    EXPECT_FALSE(brelGetValidLineDim()) << "the click toggles the check into the library";
    Item("itmValidZRestrain")->trigger();
    EXPECT_TRUE(brelGetValidZRestrain());
    // The suppression switch keeps its own check when the menu opens.
    brelSetValidZRestrain(false);
    emit Form->Menu("itmDebug")->aboutToShow();
    EXPECT_TRUE(Item("itmValidZRestrain")->isChecked());
}

TEST_F(WindowSwitchesFormTest, WindowSizesKeepTheTopLeftCorner) {
    Form->move(40, 30);
    QApplication::processEvents();
    const QPoint topLeft = Form->geometry().topLeft();
    // Table: item, width, height.
    const std::tuple<const char*, int, int> cases[] = {
        {"N6004001", 600, 400}, {"N6404801", 640, 480}, {"N8006001", 800, 600}};
    for (const auto& [name, w, h] : cases) {
        Item(name)->trigger();
        EXPECT_EQ(Form->geometry().size(), QSize(w, h)) << name;
        EXPECT_EQ(Form->geometry().topLeft(), topLeft) << name;
    }
}

TEST_F(WindowSwitchesFormTest, TableCleanUpAsksForItsKindAndEmptiesTheHistory) {
    std::vector<int32_t> kinds;
    EditExchangeServices().ClearUnusedTable = [&](TPlotCtl*, int32_t k) {
        kinds.push_back(k);
        return k;
    };
    Form->Model().DeleteHeader(Horz);
    ASSERT_GT(Form->Model().GetUndoList()->Count(), 0);
    for (const char* name : {"N7", "N10", "N12"})
        Item(name)->trigger();
    EXPECT_EQ(kinds, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(Form->Model().GetUndoList()->Count(), 0);
    EXPECT_FALSE(Item("itmUndo")->isEnabled());
}

TEST_F(WindowSwitchesFormTest, DuplicateButtonRunsTheDuplicateRemoval) {
    TBrelStyle s;
    s.set(size_t(csLuFunctions));
    Form->SetStyle(s);
    std::vector<std::string> asked;
    EditDialogServices().Ask = [&](void*, const std::string& t, TAskKind, TAskIcon) {
        asked.push_back(t);
        return false;
    };
    QToolButton* b = Form->Button("sbnRemoveDup");
    ASSERT_TRUE(b);
    b->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "重複している図形を削除します。\r\n\r\nよろしいですか？");
}
