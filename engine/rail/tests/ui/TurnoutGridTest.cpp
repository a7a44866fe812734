#include "engine/rail/ui/TurnoutGrid.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "engine/rail/Turnout.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "turnoutgrid";
    static char* argv[] = {name, nullptr};
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    return *static_cast<QApplication*>(QApplication::instance());
}

TTurnParamKind& Params(TTurnoutBase& t) {
    return dynamic_cast<TTurnParamKind&>(t);
}

class TurnoutGrid : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        grid = std::make_unique<TKelGrid>();
        // A parameter grid of the turnout forms: labels and values only.
        grid->SetColCount(6);
        grid->SetRowCount(7);
        grid->SetFixedCols(0);
        grid->SetFixedRows(0);
    }
    std::unique_ptr<TKelGrid> grid;
};

TEST_F(TurnoutGrid, SimpleTurnoutInInputModeAndBack) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttSimple);
    t->SetCommaText("S,10-A,10番,1-00-00.000,10,20,30,4,600,6,7");
    DispTurnoutGrid(Params(*t), *grid, true);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->GetCells(0, 0), "θ(*)");
    EXPECT_EQ(grid->GetCells(0, 3), "L");
    EXPECT_EQ(grid->GetCells(2, 1), "R");
    EXPECT_EQ(grid->GetCellType(1, 0), kTurnCellAngle | kTurnCellInput);
    EXPECT_EQ(grid->GetCellType(3, 1), kTurnCellNumber | kTurnCellInput);
    EXPECT_NEAR(grid->GetValue(1, 0), M_PI / 180, 1e-12);
    EXPECT_EQ(grid->GetValue(3, 1), 600);
    EXPECT_EQ(grid->GetCells(4, 0), "番数(*)");
    EXPECT_EQ(grid->GetCells(5, 0), "10番");
    EXPECT_EQ(grid->GetCells(5, 2), "-");
    // Edited cells read back into the parameters and the number text.
    grid->SetValue(1, 1, 12.5);
    grid->SetValue(3, 3, 9);
    grid->SetCells(5, 0, "12番");
    GetTurnoutGrid(Params(*t), *grid);
    EXPECT_EQ(Params(*t).Param(1), 12.5);
    EXPECT_EQ(Params(*t).Param(7), 9);
    EXPECT_EQ(Params(*t).Param(5), 600);
    EXPECT_NEAR(Params(*t).Param(0), M_PI / 180, 1e-12);
    EXPECT_EQ(t->No(), "12番");
}

TEST_F(TurnoutGrid, DisplayModeMarksNothingAndHasNoNumberColumn) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttAsymmetrical);
    grid->SetRowCount(7);
    DispTurnoutGrid(Params(*t), *grid, false);
    EXPECT_EQ(grid->RowCount(), 7); // the asymmetrical kind leaves the rows
    EXPECT_EQ(grid->GetCells(0, 0), "θ1");
    EXPECT_EQ(grid->GetCellType(1, 0), kTurnCellAngle);
    // Its l1 and l2 take input in every mode.
    EXPECT_EQ(grid->GetCells(2, 0), "l1");
    EXPECT_EQ(grid->GetCellType(3, 0), kTurnCellNumber | kTurnCellInput);
    EXPECT_EQ(grid->GetCellType(3, 2), kTurnCellNumber);
    EXPECT_EQ(grid->GetCells(4, 0), "");
    DispTurnoutGrid(Params(*t), *grid, true);
    EXPECT_EQ(grid->GetCells(2, 0), "l1(*)");
    EXPECT_EQ(grid->GetCells(4, 1), "比率(*)");
}

TEST_F(TurnoutGrid, RunOverShowsNoGAndEmptyRows) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttRunOver);
    Params(*t).SetParam(6, 4.55);
    DispTurnoutGrid(Params(*t), *grid, true);
    EXPECT_EQ(grid->GetCells(0, 3), "l3(*)");
    EXPECT_EQ(grid->GetCells(2, 2), "");
    EXPECT_EQ(grid->GetCells(3, 2), "-");
    EXPECT_EQ(grid->GetCellType(3, 2), 0);
    grid->SetValue(1, 3, 33);
    GetTurnoutGrid(Params(*t), *grid);
    EXPECT_EQ(Params(*t).Param(3), 33);
    EXPECT_EQ(Params(*t).Param(6), 4.55);
}

TEST_F(TurnoutGrid, CurveKindsShowAndReadTheReferenceRadius) {
    std::unique_ptr<TTurnoutBase> t = NewTurnout(ttOpposite);
    Params(*t).SetParam(0, 300);
    DispTurnoutGrid(Params(*t), *grid, true);
    EXPECT_EQ(grid->RowCount(), 6);
    EXPECT_EQ(grid->GetCells(4, 1), "基準曲線半径(*)");
    EXPECT_EQ(grid->GetValue(5, 1), 300);
    EXPECT_EQ(grid->GetCells(2, 4), "β(*)");
    EXPECT_EQ(grid->GetCellType(3, 4), kTurnCellAngle | kTurnCellInput);
    grid->SetValue(5, 1, -250);
    GetTurnoutGrid(Params(*t), *grid);
    EXPECT_EQ(Params(*t).Param(0), 250);
    // The scissors crossing reads nothing back.
    std::unique_ptr<TTurnoutBase> s = NewTurnout(ttScissors);
    DispTurnoutGrid(Params(*s), *grid, true);
    grid->SetValue(1, 0, 7);
    GetTurnoutGrid(Params(*s), *grid);
    EXPECT_EQ(Params(*s).Param(0), 0);
}

} // namespace
} // namespace kel
