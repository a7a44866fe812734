/*
 * Runs a small grid dialog that edits a list of guide styles held by its caller. DispData writes
 * the list into the grid, and the grid events go the other way: each handler updates cells, calls
 * GetData to move the whole grid into the list, then asks for a repaint through OnPaint. FInEvent
 * is the shared lock that keeps the handlers from reacting while either transfer runs.
 * SetGuideStyle has to come before DispData, since both transfers return at once without a list.
 */
#include "engine/glview/ui/KelVMF90Form.h"

#include <QColorDialog>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include "core/base/Stream.h"
#include "engine/controls/ui/KelGrid.h"
#include "engine/glview/GuideStyleRows.h"

namespace kel {

namespace {
// The lowest byte is red, so 0x00FF8000 gives red 0, green 128 and blue 255. ToRef packs the bytes
// in the same order, and the two must stay in step.
QColor FromRef(std::uint32_t c) {
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
std::uint32_t ToRef(const QColor& q) {
    return std::uint32_t(q.red()) | std::uint32_t(q.green()) << 8 | std::uint32_t(q.blue()) << 16;
}
// The saved bytes serve as a snapshot, so GetData can compare whole lists without knowing the
// fields of a style.
std::vector<std::uint8_t> StreamOf(const TLu3DViewGuideStyleList& l) {
    TMemoryStream m;
    l.SaveToStream(m);
    return m.Bytes();
}
} // namespace

TKelVMF90Form::TKelVMF90Form(QWidget* APopupParent) : QDialog(APopupParent) {
    setWindowTitle(QStringLiteral("補助図形表示設定"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gridPlotInfo = new TKelGrid(this);
    layout->addWidget(gridPlotInfo);
    TKelGrid& g = *gridPlotInfo;
    g.SetColCount(6);
    g.SetRowCount(3);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goEditing);
    const char* titles[6] = {"", "図形", "図形色", "標高文字", "標高文字色", "値"};
    const int widths[6] = {148, 64, 64, 64, 64, 100};
    for (int c = 0; c < 6; ++c) {
        g.SetCells(c, 0, titles[c]);
        g.SetColWidths(c, widths[c]);
    }
    g.SetCells(0, 1, "3D境界ボックス(全域)");
    g.SetCells(0, 2, "標高ガイド平面");
    g.SetDefaultRowHeight(19);
    g.ValueList().OtherValues().GetOtherValue(0) = {"表示", "非表示"};
    g.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With both scroll bars off, the content must fit this size: the columns take 148 + 4 * 64 +
    // 100 = 504 pixels and three rows of 19 take 57.
    resize(544, 86);
    // FormCreate: the size at creation is the smallest the form takes.
    setMinimumSize(size());

    ColorDialog = [this](std::uint32_t& c) {
        const QColor q = QColorDialog::getColor(FromRef(c), this);
        if (!q.isValid())
            return false;
        // Written only after a valid choice, so a cancelled dialog leaves the caller's colour as
        // it was.
        c = ToRef(q);
        return true;
    };
    g.OnCheckCellEvent = [this](int32_t c, int32_t r) { CheckCellEvent(c, r); };
    g.OnComboSelected = [this](int32_t c, int32_t r, int32_t i) { ComboSelected(c, r, i); };
    g.OnGridButtonClick = [this](int32_t c, int32_t r) { GridButtonClick(c, r); };
    g.OnDrawCell = [this](QPainter& P, int32_t c, int32_t r, const QRect& R, int) {
        TKelGrid& g = *gridPlotInfo;
        // Title cells and cells of other kinds get the normal text; a colour cell shows a filled
        // swatch in place of its colour text.
        if (r < g.FixedRows() || GuideStyleCellKind(c) != gcColor) {
            g.DefDrawText(P, c, r, true, g.GetCells(c, r));
            return;
        }
        std::uint32_t col = 0;
        ParseGuideColorText(g.GetCells(c, r), col);
        P.fillRect(R, g.palette().base());
        P.setPen(Qt::white);
        P.setBrush(FromRef(col));
        P.drawRect(R.adjusted(4, 4, -4, -4));
    };
}

TKelVMF90Form::~TKelVMF90Form() {
    OnPaint = nullptr;
    FGuideStyle = nullptr;
}

// Stores the pointer and nothing else: the grid keeps its old rows until DispData runs. The list
// must stay alive while it is set here.
void TKelVMF90Form::SetGuideStyle(TLu3DViewGuideStyleList* AGuideStyle) {
    FGuideStyle = AGuideStyle;
}

void TKelVMF90Form::DispData() {
    if (FFirstShow) {
        FFirstShow = false;
        if (QWidget* p = parentWidget())
            move(p->frameGeometry().topLeft());
    }
    if (!FGuideStyle)
        return;
    // The earlier state is restored at the end rather than set to false, so a nested call can't
    // lift the lock of an outer one.
    const bool was = FInEvent;
    FInEvent = true; // the grid's events stay quiet while it is filled
    TKelGrid& g = *gridPlotInfo;
    // Row 0 holds the titles, so style i sits in row i + 1.
    g.SetRowCount(FGuideStyle->Count() + 1);
    for (int i = 0; i < FGuideStyle->Count(); ++i)
        DispGuideStyleRow(FGuideStyle->GetItems(i), g, i + 1);
    FInEvent = was;
}

void TKelVMF90Form::GetData() {
    if (!FGuideStyle)
        return;
    const bool was = FInEvent;
    FInEvent = true;
    const std::vector<std::uint8_t> before = StreamOf(*FGuideStyle);
    FGuideStyle->FirstTime = false;
    // Stops at the shorter of list and grid: three styles against a grid of three rows read only
    // the first two.
    for (int i = 0; i < FGuideStyle->Count() && i + 1 < gridPlotInfo->RowCount(); ++i)
        GetGuideStyleRow(FGuideStyle->GetItems(i), *gridPlotInfo, i + 1);
    if (StreamOf(*FGuideStyle) != before && OnModified)
        OnModified();
    FInEvent = was;
}

// The cell position isn't needed because GetData rereads every row. Without the FInEvent test, an
// event raised during DispData could write half-filled rows back into the list.
void TKelVMF90Form::CheckCellEvent(int, int) {
    if (FInEvent)
        return;
    GetData();
    if (OnPaint)
        OnPaint();
}

void TKelVMF90Form::ComboSelected(int, int, int SelectIndex) {
    if (FInEvent)
        return;
    TKelGrid& g = *gridPlotInfo;
    const TGridRect s = g.Selection();
    // One pick goes to every visibility cell in the selected block; the title row and cells of
    // other kinds are skipped.
    for (int r = std::max(s.Top, g.FixedRows()); r <= s.Bottom && r < g.RowCount(); ++r)
        for (int c = s.Left; c <= s.Right && c < g.ColCount(); ++c)
            if (GuideStyleCellKind(c) == gcVisible)
                g.SetItemIndex(c, r, SelectIndex);
    GetData();
    if (OnPaint)
        OnPaint();
}

void TKelVMF90Form::GridButtonClick(int ACol, int ARow) {
    // The title row has the same column kinds as the rows below it, so it is ruled out by its row
    // number.
    if (FInEvent || GuideStyleCellKind(ACol) != gcColor || ARow < 1)
        return;
    TKelGrid& g = *gridPlotInfo;
    std::uint32_t c = 0;
    ParseGuideColorText(g.GetCells(ACol, ARow), c);
    if (!ColorDialog || !ColorDialog(c))
        return;
    TGridRect s = g.Selection();
    // A click outside the selection changes that cell alone.
    if (ACol < s.Left || ACol > s.Right || ARow < s.Top || ARow > s.Bottom)
        s = {ACol, ARow, ACol, ARow};
    for (int r = std::max(s.Top, g.FixedRows()); r <= s.Bottom && r < g.RowCount(); ++r)
        for (int cc = s.Left; cc <= s.Right && cc < g.ColCount(); ++cc)
            if (GuideStyleCellKind(cc) == gcColor)
                g.SetCells(cc, r, GuideColorText(c));
    GetData();
    if (OnPaint)
        OnPaint();
}

} // namespace kel
