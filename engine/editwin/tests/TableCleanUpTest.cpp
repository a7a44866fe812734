/*
 * Swaps the ClearUnusedTable service for a lambda that returns a chosen count, runs
 * TableCleanUpCommand on a window over the fixture's drawing, and checks that the undo history and
 * the modified flag react to a count of 2 but not to 0.
 */
#include <gtest/gtest.h>

#include "engine/dov/tests/DrawingTestBase.h"
#include "engine/editwin/EditExchange.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/MapSheetCommands.h"

using namespace kel;

namespace {

class TableCleanUpTest : public dovtest::DrawingTestBase {
protected:
    void SetUp() override {
        DrawingTestBase::SetUp();
        Win = TEditWindow::Create(p_, false);
    }
    void TearDown() override {
        // The lambda refers to locals of a finished test, so it must not stay in the service
        // table.
        EditExchangeServices().ClearUnusedTable = nullptr;
        Win.reset();
        DrawingTestBase::TearDown();
    }
    TUndoManager& Undo() { return *Win->GetUndoList(); }
    std::shared_ptr<TEditWindow> Win;
};

TEST_F(TableCleanUpTest, HistoryIsEmptiedOnlyWhenEntriesWent) {
    // Table: what the export library removes, whether the history goes.
    struct Case {
        int32_t removed;
        bool cleaned;
    } cases[] = {{0, false}, {2, true}};
    for (const Case& c : cases) {
        int32_t asked = 0;
        EditExchangeServices().ClearUnusedTable = [&](TPlotCtl* p, int32_t kinds) {
            EXPECT_EQ(p, p_);
            asked = kinds;
            return c.removed;
        };
        Win->SetModified(false);
        Undo().Clear(0);
        // Gives the history one entry to lose: it stays when 0 is returned and goes when 2 is.
        Undo().AddUndoData(ueViewPos)->AddUndoHead(p_->lpViewAngle[0], -1);
        EXPECT_EQ(TableCleanUpCommand(*Win, 2), c.cleaned);
        EXPECT_EQ(asked, 2);
        EXPECT_EQ(Undo().Count(), c.cleaned ? 0 : 1);
        EXPECT_EQ(Win->Modified(), c.cleaned);
    }
}

} // namespace
