#include "engine/section/ui/SectionUi.h"

#include <QMenu>

#include "engine/controls/ui/KelGrid.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/SlpData.h"

#include <QTreeWidget>

#include <functional>

namespace kel {

namespace {
constexpr std::uint16_t kInputCell = 0x8500, kShowCell = 0x0500;

// Row r of the cross-fall grid shows FData[first(r)] and FData[first(r) + 1].
int FirstOf(int r) {
    return r <= 8 ? r : r + 1;
}

// Adds the nodes by level: a node goes under the nearest earlier node of a
// lower level, otherwise beside it.
void FillTree(QTreeWidget& Tree, int n, const std::function<void(int, int&, int&, std::string&)>& item) {
    Tree.setUpdatesEnabled(false);
    Tree.clear();
    std::vector<std::pair<QTreeWidgetItem*, int>> added;
    for (int i = 0; i < n; ++i) {
        int level = 0, id = 0;
        std::string text;
        item(i, level, id, text);
        int k = static_cast<int>(added.size()) - 1;
        while (k >= 0 && added[static_cast<size_t>(k)].second > level)
            --k;
        QTreeWidgetItem* node;
        if (k >= 0 && added[static_cast<size_t>(k)].second < level) {
            node = new QTreeWidgetItem(added[static_cast<size_t>(k)].first);
        } else if (k >= 0 && added[static_cast<size_t>(k)].first->parent()) {
            node = new QTreeWidgetItem(added[static_cast<size_t>(k)].first->parent());
        } else {
            node = new QTreeWidgetItem(&Tree);
        }
        node->setText(0, QString::fromStdString(text));
        node->setData(0, Qt::UserRole, id);
        added.emplace_back(node, level);
    }
    Tree.expandAll();
    if (Tree.topLevelItemCount() > 0)
        Tree.scrollToItem(Tree.topLevelItem(0), QAbstractItemView::PositionAtTop);
    Tree.setUpdatesEnabled(true);
}
} // namespace

void SetKelGrid(const TSlpData& Data, TKelGrid& Grid, bool IsInput) {
    const int c0 = Grid.FixedCols(), r0 = Grid.FixedRows();
    for (int r = 0; r < 11; ++r) {
        const int k = FirstOf(r);
        const int start = Data.GetData(k);
        for (int c = 0; c < 2; ++c) {
            const int col = c0 + c, row = r0 + r;
            if (start != 0 || IsInput) {
                Grid.SetCellType(col, row, start != 0 && !IsInput ? kShowCell : kInputCell);
                Grid.SetIntValue(col, row, start != 0 ? Data.GetData(k + c) : 0);
            } else {
                Grid.SetCellType(col, row, 0);
                Grid.SetCells(col, row, "");
            }
        }
    }
}

void GetKelGrid(TSlpData& Data, const TKelGrid& Grid) {
    const int c0 = Grid.FixedCols(), r0 = Grid.FixedRows();
    for (int r = 0; r < 11; ++r) {
        const int k = FirstOf(r);
        Data.SetData(k, Grid.GetIntValue(c0, r0 + r));
        Data.SetData(k + 1, Grid.GetIntValue(c0 + 1, r0 + r));
    }
}

void SetKelGrid(const TWidthData& Data, TKelGrid& Grid, bool IsRevList1, bool IsInput) {
    const int r0 = Grid.FixedRows(), rows = Grid.RowCount() - r0;
    for (int r = 0; r < rows; ++r) {
        const int row = r0 + r;
        const int i = IsRevList1 ? rows - 1 - r : r;
        const bool inTable = i < Data.DataCount();
        const int v = inTable ? Data.GetData(i) : 0;
        if (inTable) {
            Grid.SetCtrlType(0, row, IsInput ? ctCheck : ctCheckDisabled);
            Grid.SetChecked(0, row, v != 0);
        } else {
            Grid.SetCtrlType(0, row, ctNone);
            Grid.SetCells(0, row, "");
        }
        if (v != 0) {
            Grid.SetCellType(1, row, IsInput ? kInputCell : kShowCell);
            Grid.SetIntValue(1, row, v);
            Grid.SetCells(2, row, "以上");
        } else {
            Grid.SetCellType(1, row, ckSpecial);
            Grid.SetCells(1, row, "---");
            Grid.SetCells(2, row, "");
        }
        Grid.SetValue(3, row, i * 0.25);
    }
    if (rows > 0)
        Grid.FocusCell(Grid.FixedCols(), IsRevList1 ? Grid.RowCount() - 1 : r0, true);
}

void SetGrid(const TTeskWR36DATA& Data, TKelGrid& Grid) {
    const int r0 = Grid.FixedRows();
    Grid.SetRowCount(r0 + Data.Fnn);
    for (int i = 0; i < Data.Fnn; ++i) {
        const size_t k = static_cast<size_t>(i);
        Grid.SetValue(1, r0 + i, k < Data.dSlp.size() ? Data.dSlp[k] : 0.0);
        Grid.SetValue(3, r0 + i, k < Data.LenInput.size() ? Data.LenInput[k] : 0.0);
    }
}

void GetGrid(TTeskWR36DATA& Data, const TKelGrid& Grid) {
    const int r0 = Grid.FixedRows();
    for (int i = 0; i < Data.Fnn; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (k < Data.dSlp.size())
            Data.dSlp[k] = Grid.GetValue(1, r0 + i);
        if (k < Data.LenInput.size())
            Data.LenInput[k] = Grid.GetValue(3, r0 + i);
    }
}

void ShowTreeView(const TSlpList& List, QTreeWidget& Tree) {
    FillTree(Tree, List.Count(), [&](int i, int& level, int& id, std::string& text) {
        const TSlpData* d = List.Get(i);
        level = d->Level();
        id = d->ID();
        text = d->Text();
    });
}

void ShowTreeView(const TWidthList& List, QTreeWidget& Tree) {
    FillTree(Tree, List.Count(), [&](int i, int& level, int& id, std::string& text) {
        const TWidthData* d = List.Get(i);
        level = d->Level();
        id = d->ID();
        text = d->Name();
    });
}

} // namespace kel
