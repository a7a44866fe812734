// The pages of counted rows (guardrails, barriers, installed objects): the 設置数 counter, the rows' grid and
// its menu of row commands.
#include "viewer/dialogs/ui/RouteRowsPage.h"

#include "viewer/dialogs/ui/RoutePageKit.h"

#include "viewer/dialogs/CommonProcs.h"
#include "viewer/dialogs/TextureList.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/dialogs/ui/ImageCheckForm.h"
#include "viewer/dialogs/ui/TexturePickerForm.h"
#include "viewer/roadmodel/RDRouteInfo.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/scene/NoseBlocks.h"
#include "viewer/scene3d/RDIMGList.h"
#include "viewer/scene3d/RDMST.h"
#include "viewer/scene3d/SignInfo.h"
#include "viewer/util/RoadHelp.h"

#include "core/base/AppPaths.h"
#include "core/records/TeskOfk.h"
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/section/OfkRecords.h"
#include "platform/gdi/Bitmap.h"
#include "platform/sys/Codec.h"
#include "platform/win/FileSystem.h"
#include "platform/win/SafeFile.h"
#include "viewer/scene3d/RDTypes.h"

#include <QLabel>
#include <QSpinBox>

#include <algorithm>

namespace kel {

using namespace routepages;

// ======================================================================
// Row pages

TTeskRDRowsPage::TTeskRDRowsPage(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata,
                                 TRDMST* bmstdata, std::uint8_t ARoadMode, const char* TabCaption,
                                 std::int32_t HelpContext, int Columns, int SortColumn)
    : TTeskRD1ZForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true, TabCaption, HelpContext) {
    // The column whose values tmSort compares.
    FSortCol = SortColumn;
    auto* top = new QHBoxLayout;
    TopPanel = NewPanel(Pnl110, top);
    top->addStretch();
    top->addWidget(new QLabel(Q("設置数"), TopPanel));
    edtNum = new QSpinBox(TopPanel);
    edtNum->setRange(0, 999);
    edtNum->setSingleStep(1);
    top->addWidget(edtNum);
    Pnl110->layout()->addWidget(TopPanel);
    Grid = new TKelGrid(Pnl110);
    Pnl110->layout()->addWidget(Grid);
    Grid->SetColCount(Columns);
    Grid->SetRowCount(2);
    Grid->SetFixedRows(1);
    Grid->SetFixedCols(0);
    SetStyleAndSel(*Grid);
    Grid->SetPopupMenu(PopupMenu);
    // The check box in the title row starts checked; clicks on check cells go to _CtrlMouseDown.
    Grid->SetCtrlType(0, 0, ctCheck);
    Grid->SetChecked(0, 0, true);
    QObject::connect(edtNum, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        // Set while SetCount changes the number quietly, because the rows have then been, or are
        // about to be, changed by the caller.
        if (FInCount)
            return;
        // Read before CountChanged, while the grid still has the old number of rows.
        const int old = Count();
        CountChanged(v, old);
    });
    Grid->OnCtrlMouseDown = [this](int32_t c, int32_t r) { _CtrlMouseDown(*Grid, c, r); };
}

int TTeskRDRowsPage::Count() const {
    // An empty page still keeps one blank row, so the row count alone can't tell zero rows from
    // one. The enabled state does: two grid rows mean 1 when enabled and 0 when disabled.
    return Grid->isEnabled() ? Grid->RowCount() - 1 : 0;
}

// With RunHandler the rows follow the number; without it only the edit changes and the caller
// handles the rows.
void TTeskRDRowsPage::SetCount(int n, bool RunHandler) {
    if (RunHandler) {
        edtNum->setValue(n);
        // setValue signals only when the value differs. If the signal ran, the rows already match;
        // if the edit already showed n, the rows are brought in line here.
        if (n == Count())
            return;
        CountChanged(n, Count());
        return;
    }
    FInCount = true;
    edtNum->setValue(n);
    FInCount = false;
}

// Turns the grid into one blank, disabled row, the state that Count reads as zero.
void TTeskRDRowsPage::DisableGrid() {
    SetItmCount(0);
    Grid->SetRowCount(2);
    for (int32_t c = 0; c < Grid->ColCount(); ++c) {
        Grid->SetCtrlType(c, 1, ctNone);
        Grid->SetCellType(c, 1, ckString);
        Grid->SetCells(c, 1, "");
    }
    Grid->setEnabled(false);
}

void TTeskRDRowsPage::CountChanged(int NewCount, int OldCount) {
    if (NewCount <= 0) {
        DisableGrid();
        AfterRowsChanged();
        return;
    }
    Grid->setEnabled(true);
    Grid->SetRowCount(NewCount + 1);
    // Rows that already existed keep their contents. Going from 2 to 5 sets up rows 3, 4 and 5;
    // going from 5 to 3 sets up none.
    for (int32_t r = std::max(1, OldCount + 1); r <= NewCount; ++r) {
        SetRowCtrls(r);
        InitNewRow(r);
    }
    // Runs after the loop, so InitNewRow must not expect an item slot for its row yet.
    SetItmCount(NewCount);
    AfterRowsChanged();
}

void TTeskRDRowsPage::DoCommand(TMenuCommand ACommand) {
    const int32_t row = Grid->Row();
    const int n = Count();
    switch (ACommand) {
    case tmDeleteLine:
        if (n <= 0 || row < 1)
            break;
        if (n > 1) {
            Grid->DeleteRow(row, 1);
            // Item slots count from 0 and grid rows from 1 below the title, hence row - 1. Grid
            // row and slot must go together, or later rows would show another row's item.
            DelItmNo(row - 1);
            SetCount(n - 1, false);
        } else {
            SetCount(0, false);
            // The last row is not deleted but blanked and disabled through DisableGrid.
            CountChanged(0, 1);
        }
        break;
    case tmInsertLine:
        // With no rows the blank one is brought to life, whatever row is selected.
        if (n <= 0) {
            SetCount(1, false);
            CountChanged(1, 0);
        } else if (row >= 1) {
            // The new row takes the selected position and pushes that row down. InitNewRow again
            // runs before the slot is inserted.
            Grid->InsertRow(row, 1);
            SetRowCtrls(row);
            InitNewRow(row);
            InsItmNo(row - 1);
            SetCount(n + 1, false);
        }
        break;
    case tmSort:
        if (n > 1) {
            BeginGridSort(*Grid);
            const int col = FSortCol;
            Grid->CustomRowSortEx(
                [col](TKelGridModel& G, TGridPos a, TGridPos b, bool asc) {
                    // Compares numbers, not cell text, so 9 sorts before 10.
                    const double x = G.GetValue(col, a.Row), y = G.GetValue(col, b.Row);
                    const int c = x < y ? -1 : (x > y ? 1 : 0);
                    return asc ? c : -c;
                },
                col, true);
            EndGridSort(*Grid);
        }
        break;
    }
    // Reached by every command, even one that changed nothing. After the last row is deleted,
    // AfterRowsChanged runs a second time, so overrides must allow for repeated calls.
    SetItmCount(Count());
    AfterRowsChanged();
}

} // namespace kel
