/*
 * Lists surfaces and soil layers in one grid where the user can switch their visibility, edit some
 * of their values and sort them. SetMeshList wraps each entry in an item owned by FGridItems,
 * while FRowItems holds plain pointers to the same items in display order. DispData fills the grid
 * from FRowItems, and the handlers turn a grid row back into its item with GetGridItem, so the two
 * must match row for row. Edits go straight into the items; OnPaint then refreshes the view, and
 * OnModified reports changes of name, colour or factor.
 */
#include "engine/glview/ui/KelVMF91Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

#include "engine/controls/ui/KelGrid.h"
#include "engine/glview/LineSetup.h"
#include "engine/glview/ui/LineSetUpDlg.h"

namespace kel {

// The stored placement of a form's class (DialogPlacement.cpp: the form
// state header cannot stand beside the grid's).
void LoadDialogPlacement(QWidget* Form);
void SaveDialogPlacement(QWidget* Form);

namespace {

// The grid starts with this many columns. DispData may insert one more at index 6, which moves the
// last column from 6 to 7.
constexpr int kBaseCols = 7;

// Joins the names with commas and quotes those holding a comma, space or quote, doubling inner
// quotes: A1, B 2 and C"3 become A1,"B 2","C""3". A null list gives an empty text.
std::string CommaText(const std::vector<std::string>* refs) {
    std::string s;
    if (!refs)
        return s;
    for (size_t i = 0; i < refs->size(); ++i) {
        if (i)
            s += ",";
        const std::string& r = (*refs)[i];
        // An empty name is quoted too, so a list with one empty name differs from an empty list.
        const bool quote = r.find_first_of(", \"") != std::string::npos || r.empty();
        if (!quote) {
            s += r;
            continue;
        }
        s += '"';
        for (char c : r)
            s += c == '"' ? std::string("\"\"") : std::string(1, c);
        s += '"';
    }
    return s;
}

// Watches the grid's viewport for presses on the title row (sorting).
class THeaderFilter : public QObject {
public:
    // The grid becomes the parent and deletes the filter along with itself, so FGrid stays valid
    // for the filter's whole life.
    THeaderFilter(TKelGrid* g, std::function<void(int)> click)
        : QObject(g), FGrid(g), FClick(std::move(click)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        auto* m = static_cast<QMouseEvent*>(e);
        int32_t c = 0, r = 0;
        if (!FGrid->MouseToCell(m->position().toPoint(), c, r) || r >= FGrid->FixedRows())
            return false;
        // The check box of the title cell of column 0 is the grid's own.
        if (c == 0 && FGrid->GetCtrlType(0, 0) == ctCheck &&
            FGrid->CellChkRect(0, 0).contains(m->position().toPoint()))
            return false;
        // The filter runs before the grid sees the press, so the rows are already sorted when the
        // grid handles it. Returning false lets the press through to the grid.
        FClick(c);
        return false;
    }

private:
    TKelGrid* FGrid;
    std::function<void(int)> FClick;
};

} // namespace

// Hands out a reference to one shared function, so the program can put its own in place. The
// constructor reads the value, so a replacement must be set before the form is created.
std::function<std::int32_t()>& TKelVMF91Form::JLXMLVersion() {
    static std::function<std::int32_t()> f = [] { return std::int32_t(0x10300); };
    return f;
}

TKelVMF91Form::TKelVMF91Form(QWidget* APopupParent) : QDialog(APopupParent) {
    setWindowTitle(QStringLiteral("表示要素設定"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    grpSoilLayer = new QGroupBox(QStringLiteral("面データ/土層面データ"), this);
    auto* gl = new QVBoxLayout(grpSoilLayer);
    gridSurfaces = new TKelGrid(grpSoilLayer);
    gl->addWidget(gridSurfaces);
    layout->addWidget(grpSoilLayer, 1);
    chkSoilHighLight = new QCheckBox(QStringLiteral("選択土層面強調"), this);
    layout->addWidget(chkSoilHighLight);
    resize(400, 211);

    TKelGrid& g = *gridSurfaces;
    g.SetColCount(kBaseCols);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(0);
    g.SetDefaultRowHeight(19);
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                 goEditing | goRowSelect);
    const char* titles[kBaseCols] = {"", "名称", "色", "説明(desc)", "土質(上)", "土質(下)", "関連線形名"};
    const int widths[kBaseCols] = {30, 100, 45, 60, 60, 80, 80};
    for (int c = 0; c < kBaseCols; ++c) {
        g.SetCells(c, 0, titles[c]);
        g.SetColWidths(c, widths[c]);
    }

    // FormCreate.
    FFormCaption = windowTitle();
    setMinimumSize(size());
    // The smallest value that passes is 0x10500. The default 0x10300 doesn't, and the extra column
    // then appears only in debug mode.
    FEnabledJXML15 = JLXMLVersion() && JLXMLVersion()() > 0x104FF;
    ClearGridSurfaces();
    FOrder.resize(kBaseCols);
    // Keys are column index + 1, here 1 to 7, because the sign carries the direction and 0
    // couldn't be negated. The first key sorts first and the later ones break ties.
    std::iota(FOrder.begin(), FOrder.end(), 1);
    LoadDialogPlacement(this);

    ColorNoDialog = [this](std::int32_t& no) {
        // The dialog works on a copy, so the caller's number changes only when a choice was made.
        std::int32_t v = no;
        const bool changed = TLineSetUpDlg::ColorNoDialog()(v, false, this);
        if (changed)
            no = v;
        return changed;
    };
    InputBox = [this](const QString& caption, const QString& prompt, QString& text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = t;
        return ok;
    };
    g.OnCtrlMouseDown = [this](int32_t c, int32_t r) { CheckBoxClicked(c, r); };
    g.OnGridButtonClick = [this](int32_t c, int32_t r) { GridButtonClick(c, r); };
    // The highlighted layer follows the selected row, so a click has to repaint the view while
    // highlighting is on.
    g.OnClick = [this] {
        if (chkSoilHighLight->isChecked())
            PaintSoil();
    };
    // Mouse presses in a scroll area go to its viewport, so the filter is installed there and not
    // on the grid itself.
    g.viewport()->installEventFilter(new THeaderFilter(&g, [this](int c) { HeaderClicked(c); }));
    g.OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        TKelGrid& g = *gridSurfaces;
        if (c != 2 || r < g.FixedRows() || g.GetCells(c, r).empty()) {
            g.DefDrawText(P, c, r, true, g.GetCells(c, r));
            return;
        }
        const QRect in = R.adjusted(1, 1, -1, -1);
        P.fillRect(in, g.palette().base());
        // The colour number stays in the cell as text but is drawn as a line sample. Rows that
        // aren't soil layers show only the blank background.
        if (TMF91GridItem* item = GetGridItem(r); item && item->IsSoil())
            DrawLineStyleSample(P, in, TLineStyle{0, item->Color()}, false);
    };
    connect(chkSoilHighLight, &QCheckBox::clicked, this, [this] { PaintSoil(); });
}

TKelVMF91Form::~TKelVMF91Form() {
    // PaintSoil tests this callback, so the owner gets no more repaint requests from here on.
    OnPaint = nullptr;
}

void TKelVMF91Form::closeEvent(QCloseEvent* e) {
    SaveDialogPlacement(this);
    QDialog::closeEvent(e);
}

// IsSoilHighlight depends on whether the form is visible, so showing or hiding it changes what the
// view must draw.
void TKelVMF91Form::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    PaintSoil();
}

void TKelVMF91Form::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    PaintSoil();
}

// The caption is rebuilt from the stored one, so repeated calls don't pile up the suffix. The
// grid's buttons and extra column follow at the next DispData.
void TKelVMF91Form::SetIsDebug(bool v) {
    FisDebug = v;
    setWindowTitle(FFormCaption + (v ? QStringLiteral("[DEBUG]") : QString()));
}

// The items point straight at the list entries, so this must be called again whenever entries are
// added, removed or moved. Surfaces come first, then soil layers, each numbered from 0 within its
// own list: two surfaces and three layers give five rows with indexes 0, 1, 0, 1, 2. Rows return
// to list order, even after a sort.
void TKelVMF91Form::SetMeshList(TDwaDelaunayList* AMeshList, TDwaSoilLayerList* ASoilLayer) {
    FMeshList = AMeshList;
    FSoilLayer = ASoilLayer;
    FGridItems.clear();
    if (AMeshList)
        for (int i = 0; i < AMeshList->Count(); ++i)
            FGridItems.push_back(std::make_unique<TMF91GridItem>(&AMeshList->GetAttr(i), nullptr, i));
    if (ASoilLayer)
        for (int i = 0; i < ASoilLayer->Count(); ++i)
            FGridItems.push_back(std::make_unique<TMF91GridItem>(nullptr, &ASoilLayer->GetItems(i), i));
    FRowItems.clear();
    for (auto& it : FGridItems)
        FRowItems.push_back(it.get());
    DispData();
}

// Leaves one data row to carry the notice and disables the grid. DispData enables it again once
// there are items.
void TKelVMF91Form::ClearGridSurfaces() {
    TKelGrid& g = *gridSurfaces;
    FRowItems.clear();
    g.SetRowCount(g.FixedRows() + 1);
    for (int c = 0; c < g.ColCount(); ++c) {
        g.SetCells(c, g.FixedRows(), "");
        g.SetCtrlType(c, g.FixedRows(), ctNone);
    }
    g.SetCtrlType(0, 0, ctCheckDisabled);
    g.SetCells(1, g.FixedRows(), "<面データなし>");
    g.setEnabled(false);
}

void TKelVMF91Form::DispData() {
    if (FFirstTime) {
        FFirstTime = false;
        if (QWidget* p = parentWidget())
            move(p->frameGeometry().topLeft());
    }
    if (FGridItems.empty()) {
        ClearGridSurfaces();
        return;
    }
    TKelGrid& g = *gridSurfaces;
    g.setEnabled(true);
    g.SetRowCount(g.FixedRows() + static_cast<int>(FRowItems.size()));
    // The column count is the guard that lets the insertion happen once; the column then stays,
    // even if debug mode is turned off.
    if ((FEnabledJXML15 || FisDebug) && g.ColCount() < 8) {
        g.InsertCol(6, 1);
        g.SetCells(6, 0, "土量変化率\r\n(ほぐし)");
        // The two-line title needs a taller row: a default height of 19 gives 28 after integer
        // division.
        g.SetRowHeights(0, g.DefaultRowHeight() * 3 / 2);
        // HeaderClicked ignores a column without a key, so the new last column needs one too.
        FOrder.push_back(8);
    }
    const bool wide = g.ColCount() >= 8;
    for (size_t i = 0; i < FRowItems.size(); ++i) {
        const TMF91GridItem& it = *FRowItems[i];
        const int r = g.FixedRows() + static_cast<int>(i);
        g.SetCtrlType(0, r, ctCheck);
        g.SetCells(1, r, it.Name());
        g.SetCtrlType(1, r, FisDebug ? ctButton : ctNone);
        g.SetCells(2, r, std::to_string(it.Color()));
        g.SetCtrlType(2, r, it.IsSoil() ? ctButton : ctNone);
        g.SetCells(3, r, it.Desc());
        g.SetCells(4, r, it.MaterialUpper());
        g.SetCells(5, r, it.MaterialLower());
        if (wide) {
            // A factor of 0 is shown as a blank cell without a button. The other branch resets
            // type, text and control because the row may have shown a different item before a
            // sort.
            if (it.BulkingFactorL() != 0) {
                g.SetCellType(6, r, 0x0400);
                g.SetValue(6, r, it.BulkingFactorL());
                g.SetCtrlType(6, r, FisDebug ? ctButton : ctNone);
            } else {
                g.SetCellType(6, r, 0);
                g.SetCells(6, r, "");
                g.SetCtrlType(6, r, ctNone);
            }
            g.SetCells(7, r, CommaText(it.AlignmentRefs()));
        } else {
            g.SetCells(6, r, CommaText(it.AlignmentRefs()));
        }
    }
    g.AdjustColWidthAll(true, false);
    // Set after the automatic widths so that this one stands. It scales with the screen: 45 pixels
    // at 96 dpi, 67 at 144 dpi.
    g.SetColWidths(2, 45 * logicalDpiX() / 96);
    DispCheckbox();
}

// Copies the visibility of the items into the boxes. The title box is checked only when every row
// is visible, so one hidden row out of three clears it.
void TKelVMF91Form::DispCheckbox() {
    TKelGrid& g = *gridSurfaces;
    bool all = true;
    for (size_t i = 0; i < FRowItems.size(); ++i) {
        const bool v = FRowItems[i]->Visible();
        g.SetChecked(0, g.FixedRows() + static_cast<int>(i), v);
        all = all && v;
    }
    if (FRowItems.empty()) {
        g.SetCtrlType(0, 0, ctCheckDisabled);
    } else {
        g.SetCtrlType(0, 0, ctCheck);
        g.SetChecked(0, 0, all);
    }
}

// Gives null for title rows and rows past the end, including the notice row of an empty grid.
// Callers rely on this as their range check.
TMF91GridItem* TKelVMF91Form::GetGridItem(int ARow) const {
    const int i = ARow - gridSurfaces->FixedRows();
    return i >= 0 && i < static_cast<int>(FRowItems.size()) ? FRowItems[size_t(i)] : nullptr;
}

int TKelVMF91Form::RowOf(const TMF91GridItem* AItem) const {
    for (size_t i = 0; i < FRowItems.size(); ++i)
        if (FRowItems[i] == AItem)
            return gridSurfaces->FixedRows() + static_cast<int>(i);
    return -1;
}

// Only the top row of the selection counts. The IsSoil test is needed because surfaces and soil
// layers both count from 0, so an index alone could match a surface.
bool TKelVMF91Form::IsSoilHighlight(int Idx) const {
    if (!isVisible() || !chkSoilHighLight->isChecked())
        return false;
    const TMF91GridItem* it = GetGridItem(gridSurfaces->Selection().Top);
    return it && it->IsSoil() && it->Index() == Idx;
}

void TKelVMF91Form::PaintSoil() {
    if (OnPaint)
        OnPaint();
}

void TKelVMF91Form::CheckBoxClicked(int ACol, int ARow) {
    if (FRowItems.empty() || ACol != 0)
        return;
    TKelGrid& g = *gridSurfaces;
    // A click in the title row passes the state of its box on to every item.
    if (ARow < g.FixedRows()) {
        const bool v = g.GetChecked(0, 0);
        for (TMF91GridItem* it : FRowItems)
            it->SetVisible(v);
    } else if (TMF91GridItem* item = GetGridItem(ARow)) {
        const bool v = g.GetChecked(0, ARow);
        item->SetVisible(v);
        const TGridRect s = g.Selection();
        // A click inside the selection changes all selected rows: with rows 2 to 4 selected, row 3
        // switches all three, while row 6 switches only itself.
        if (ARow >= s.Top && ARow <= s.Bottom)
            for (int r = std::max(s.Top, g.FixedRows()); r <= s.Bottom; ++r)
                if (TMF91GridItem* o = GetGridItem(r))
                    o->SetVisible(v);
    }
    // Refreshes the other changed rows and the title box from the items. Visibility changes ask
    // for a repaint but don't call OnModified.
    DispCheckbox();
    PaintSoil();
}

// The column decides what is edited: 1 the name, 2 the colour, any other the factor. DispData
// places buttons to match, and a row without an item is ignored.
void TKelVMF91Form::GridButtonClick(int ACol, int ARow) {
    TKelGrid& g = *gridSurfaces;
    TMF91GridItem* item = GetGridItem(ARow);
    if (!item)
        return;
    if (ACol == 1) {
        if (!FisDebug || !InputBox)
            return;
        QString t = QString::fromStdString(item->Name());
        const QString old = t;
        // Confirming the same text counts as no change, so OnModified isn't called for it.
        if (InputBox(QStringLiteral("名称編集"), QStringLiteral("名称を編集して下さい"), t) && t != old) {
            g.SetCells(1, ARow, t.toStdString());
            item->SetName(t.toStdString());
            if (OnModified)
                OnModified();
        }
    } else if (ACol == 2) {
        if (!item->IsSoil() || !ColorNoDialog)
            return;
        std::int32_t no = item->Color();
        if (!ColorNoDialog(no))
            return;
        g.SetCells(2, ARow, std::to_string(no));
        item->SetColor(no);
        const TGridRect s = g.Selection();
        // With several rows selected, the colour also goes to each soil layer among them; surfaces
        // are skipped.
        if (s.Bottom > s.Top)
            for (int r = std::max(s.Top, g.FixedRows()); r <= s.Bottom; ++r)
                if (TMF91GridItem* o = GetGridItem(r); o && o->IsSoil()) {
                    g.SetCells(2, r, std::to_string(no));
                    o->SetColor(no);
                }
        PaintSoil();
        if (OnModified)
            OnModified();
    } else {
        if (!FisDebug || !InputBox)
            return;
        QString t = QString::fromStdString(g.GetCells(ACol, ARow));
        const QString old = t;
        if (!InputBox(QStringLiteral("土量変化率編集"), QStringLiteral("土量変化率を編集して下さい"), t) ||
            t == old)
            return;
        g.SetCells(ACol, ARow, t.toStdString());
        bool ok = false;
        // The conversion expects a decimal point whatever the system's locale, so 1.25 is accepted
        // and 1,25 is not.
        const double v = t.trimmed().toDouble(&ok);
        // Not a number: the cell shows the text, the factor stays.
        if (!ok)
            return;
        item->SetBulkingFactorL(v);
        if (OnModified)
            OnModified();
    }
}

// A click on the leading sort column flips its direction; another column moves to the front and
// keeps its sign. From 1 to 7, a click on column 3 gives 4,1,2,3,5,6,7 and a second click gives
// -4,1,2,3,5,6,7.
void TKelVMF91Form::HeaderClicked(int ACol) {
    if (FRowItems.size() < 2)
        return;
    TKelGrid& g = *gridSurfaces;
    auto it = std::find_if(FOrder.begin(), FOrder.end(), [&](int k) { return std::abs(k) == ACol + 1; });
    if (it == FOrder.end())
        return;
    if (it == FOrder.begin()) {
        *it = -*it;
    } else {
        const int k = *it;
        FOrder.erase(it);
        FOrder.insert(FOrder.begin(), k);
    }
    // Texts of every row with its list position, sorted as whole rows.
    struct TRow {
        TMF91GridItem* Item;
        // Place in FGridItems, which sorting never reorders, so column 0 can bring back the list
        // order.
        int Pos;
        std::vector<std::string> Texts;
    };
    std::vector<TRow> rows;
    for (size_t i = 0; i < FRowItems.size(); ++i) {
        TRow r{FRowItems[i], 0, {}};
        for (size_t k = 0; k < FGridItems.size(); ++k)
            if (FGridItems[k].get() == FRowItems[i])
                r.Pos = static_cast<int>(k);
        // Texts are copied before anything moves, because DispData later overwrites the cells.
        for (int c = 0; c < g.ColCount(); ++c)
            r.Texts.push_back(g.GetCells(c, g.FixedRows() + static_cast<int>(i)));
        rows.push_back(std::move(r));
    }
    std::stable_sort(rows.begin(), rows.end(), [this](const TRow& a, const TRow& b) {
        for (int k : FOrder) {
            const int n = std::abs(k) - 1;
            // Column 0 holds check boxes, so it sorts by list position; the others compare their
            // cell texts. Two items never share a position, so key 1 settles any tie that reaches
            // it.
            int res = n == 0 ? a.Pos - b.Pos : StrCmpLogical(a.Texts[size_t(n)], b.Texts[size_t(n)]);
            if (k < 0)
                res = -res;
            if (res != 0)
                return res < 0;
        }
        // Equal rows must give false, as std::stable_sort requires a strict ordering.
        return false;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        FRowItems[i] = rows[i].Item;
    // Rewrites all cells and boxes in the new order. The repaint is needed because the selected
    // row may now hold another layer.
    DispData();
    PaintSoil();
}

} // namespace kel
