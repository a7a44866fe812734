/*
 * Runs the drawing conditions dialog between a TLuMstFile and its controls. ShowLuHDrawSetup sets
 * the element count, InitForm loads the frame list and builds FRows, UpdateScreen copies the
 * master to the controls, and WriteData copies them back after OK. FRows ties a grid row to its
 * entry in the master's Items and holds the style and colour, which the grid shows only as text;
 * sizes, fonts, layers and decimals are read from the cells. FFilling is set while code writes to
 * the grids, so that the cellChanged handlers correct only what the user typed.
 */
#include "engine/tools/ui/HeightDrawSetup.h"

#include "engine/tools/ui/CutLineSetupForm.h"
#include "engine/tools/ui/FrameMasterForm.h"
#include "platform/sys/Codec.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <set>

namespace kel {

namespace {

// Paper codes of the master in the order of the cbxPaper entries, so row 3 (B4) stands for code
// 10. A size added to one list needs the same place in the other, and a larger loop bound in
// UpdateScreen.
const int kPaperCodes[5] = {3, 4, 5, 10, 11};
// Indexed by TRow::Idx, which is also the index into the master's Items. The short form of the
// dialog shows the first five, so the order cannot change freely.
const char* const kRowNames[8] = {"作図枠",   "地盤線", "メッシュ", "コメント文字",
                                  "標高文字", "用地",   "用地端",   "面積表示"};

QString Num(double v) {
    return QString::number(v, 'g', 7);
}
double ToNum(const QTableWidgetItem* it) {
    bool ok = false;
    const double v = it ? it->text().trimmed().toDouble(&ok) : 0;
    return ok && std::isfinite(v) ? v : 0;
}
// The range also limits values set by code: QSpinBox clamps, so a master with a scale of 0 shows 1
// and gets 1 back on OK.
QSpinBox* IntEdit(QWidget* p, int lo, int hi) {
    auto* e = new QSpinBox(p);
    e->setRange(lo, hi);
    return e;
}
QString StyleText(int32_t style, int32_t color) {
    return QStringLiteral("%1 / %2").arg(style).arg(color);
}

} // namespace

TLuHDrawSetup::TLuHDrawSetup(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("作図条件設定"));
    auto* grpPaper = new QGroupBox(QStringLiteral("用紙設定"), this);
    cbxPaper = new QComboBox(grpPaper);
    cbxPaper->addItems({QStringLiteral("A3( 297 x  420)"), QStringLiteral("A4( 210 x  297)"),
                        QStringLiteral("A5( 148 x  210)"), QStringLiteral("B4( 257 x  364)"),
                        QStringLiteral("B5( 182 x  257)")});
    cbxDirection = new QComboBox(grpPaper);
    cbxDirection->addItems({QStringLiteral("縦"), QStringLiteral("横")});
    edtTop = IntEdit(grpPaper, -9999, 9999);
    edtBottom = IntEdit(grpPaper, -9999, 9999);
    edtLeft = IntEdit(grpPaper, -9999, 9999);
    edtRight = IntEdit(grpPaper, -9999, 9999);
    auto* paper = new QFormLayout(grpPaper);
    paper->addRow(QStringLiteral("用紙サイズ"), cbxPaper);
    paper->addRow(QStringLiteral("用紙方向"), cbxDirection);
    auto* margins = new QHBoxLayout;
    for (auto [t, e] : {std::pair{"上", edtTop}, {"下", edtBottom}, {"左", edtLeft}, {"右", edtRight}}) {
        margins->addWidget(new QLabel(QString::fromUtf8(t), grpPaper));
        margins->addWidget(e);
    }
    paper->addRow(QStringLiteral("余白(mm)"), margins);
    grpFrame = new QGroupBox(QStringLiteral("図枠選択"), this);
    cbxFrameMst = new QComboBox(grpFrame);
    sbnEditWakuMst = new QPushButton(QStringLiteral("図枠マスタ登録"), grpFrame);
    auto* frame = new QHBoxLayout(grpFrame);
    frame->addWidget(cbxFrameMst, 1);
    frame->addWidget(sbnEditWakuMst);
    auto* grpScale = new QGroupBox(QStringLiteral("作図スケール"), this);
    cbxScaleMode = new QComboBox(grpScale);
    cbxScaleMode->addItems(
        {QStringLiteral("自動（縦横比同一）"), QStringLiteral("自動"), QStringLiteral("入力")});
    edtSclW = IntEdit(grpScale, 1, 9999999);
    edtSclH = IntEdit(grpScale, 1, 9999999);
    auto* scale = new QFormLayout(grpScale);
    scale->addRow(QStringLiteral("スケール設定法"), cbxScaleMode);
    scale->addRow(QStringLiteral("横"), edtSclW);
    scale->addRow(QStringLiteral("縦"), edtSclH);
    auto* group = new QGroupBox(QStringLiteral("描画設定"), this);
    GridDrawInfo = new QTableWidget(0, 6, group);
    GridDrawInfo->setHorizontalHeaderLabels({QString(), QStringLiteral("線種/色"),
                                             QStringLiteral("線幅/ｻｲｽﾞ(mm)"), QStringLiteral("フォント名"),
                                             QStringLiteral("レイヤ名称"), QStringLiteral("小数桁数")});
    GridDrawInfo->verticalHeader()->hide();
    GridDrawInfo->setSelectionMode(QAbstractItemView::ContiguousSelection);
    GridPitch = new QTableWidget(1, 2, group);
    GridPitch->setHorizontalHeaderLabels({QStringLiteral("標高"), QStringLiteral("距離")});
    GridPitch->setVerticalHeaderLabels({QStringLiteral("目盛りピッチ")});
    auto* draw = new QVBoxLayout(group);
    draw->addWidget(GridDrawInfo, 1);
    draw->addWidget(GridPitch);
    sbnRef = new QPushButton(QStringLiteral("..."), this);
    btnOK = new QPushButton(QStringLiteral("OK(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ(&C)"), this);
    btnSaveDefault = new QPushButton(QStringLiteral("標準値として保存(&S)"), this);
    btnLoadDefault = new QPushButton(QStringLiteral("標準値を読み込む(&R)"), this);
    for (QPushButton* b : {sbnRef, sbnEditWakuMst, btnOK, btnCancel, btnSaveDefault, btnLoadDefault})
        b->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbnRef);
    buttons->addWidget(btnSaveDefault);
    buttons->addWidget(btnLoadDefault);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(grpPaper);
    top->addWidget(grpFrame);
    top->addWidget(grpScale);
    top->addWidget(group, 1);
    top->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbxScaleMode, &QComboBox::currentIndexChanged, this, [this](int i) {
        edtSclW->setEnabled(i == 2);
        edtSclH->setEnabled(i == 2);
    });
    connect(GridDrawInfo, &QTableWidget::cellChanged, this, [this](int r, int c) { CellChanged(r, c); });
    // A pitch must be positive: "-5" becomes 5, while 0 or unreadable text becomes 1. FFilling
    // keeps the setText below from running this handler's body again.
    connect(GridPitch, &QTableWidget::cellChanged, this, [this](int, int c) {
        if (FFilling)
            return;
        QTableWidgetItem* it = GridPitch->item(0, c);
        double v = std::fabs(ToNum(it));
        if (!(v > 0))
            v = 1;
        FFilling = true;
        it->setText(Num(v));
        FFilling = false;
    });
    connect(sbnRef, &QPushButton::clicked, this, [this] { ChooseStyleForSelection(); });
    // Lines take style and colour, texts their colour only.
    ChooseStyle = [this](int mode, TLineStyle& s) {
        const auto& dialog = LineStyleDialogService();
        return dialog && dialog(this, mode, mode == 0 ? u"線種・色設定" : u"文字色設定", s);
    };
    // Saves what the controls show now through a master of its own, so the caller's master is
    // untouched and a later Cancel does not undo the save.
    connect(btnSaveDefault, &QPushButton::clicked, this, [this] {
        TLuMstFile m;
        WriteData(m);
        m.SaveToFile();
    });
    // Replaces the screen only; the caller's master receives these values if the dialog ends with
    // OK.
    connect(btnLoadDefault, &QPushButton::clicked, this, [this] {
        TLuMstFile m;
        m.LoadFromFile();
        UpdateScreen(m);
    });
    EditFrameMaster = [this] { return ShowLuFrameForm(this); };
    connect(sbnEditWakuMst, &QPushButton::clicked, this, [this] {
        if (EditFrameMaster && EditFrameMaster())
            ReloadFrameMst();
    });
}

// Has to be called before InitForm, which reads the flag to decide how many rows FRows gets.
void TLuHDrawSetup::SetEnableV16(bool on) {
    FEnableV16 = on;
    grpFrame->setVisible(on);
}

// Rebuilds the frame list and keeps the selection by file name, since an edited master may list
// the same frame at another position. Row 0 means no frame, so frame i sits in row i + 1, and an
// IndexOf result of -1 selects row 0. The old name has to be taken before LoadFromFile replaces
// the list.
void TLuHDrawSetup::ReloadFrameMst() {
    const int old = cbxFrameMst->currentIndex();
    const AnsiString name =
        old > 0 && old - 1 < FFrames.Count() ? FFrames.GetFileName(old - 1) : AnsiString();
    try {
        FFrames.LoadFromFile();
    } catch (const EKelError&) {
        // A master that cannot be loaded counts as an empty one, which leaves just the entry for
        // no frame.
        FFrames.Clear();
    }
    cbxFrameMst->clear();
    cbxFrameMst->addItem(QStringLiteral("<使用しない>"));
    for (int i = 0; i < FFrames.Count(); ++i)
        cbxFrameMst->addItem(QString::fromStdString(FromAnsi(FFrames.GetComment(i))));
    cbxFrameMst->setCurrentIndex(FFrames.IndexOf(name) + 1);
}

// FRows must exist before UpdateScreen, which returns at once when it is empty, and the frame list
// must be loaded so that the master's frame can be selected.
void TLuHDrawSetup::InitForm(const TLuMstFile& master) {
    ReloadFrameMst();
    FRows.clear();
    for (int k = 0; k < (FEnableV16 ? 8 : 5); ++k)
        FRows.push_back({k, 0, 0, 0, 0});
    UpdateScreen(master);
}

void TLuHDrawSetup::UpdateScreen(const TLuMstFile& master) {
    if (FRows.empty())
        return;
    FFilling = true;
    const TLuxPaperInfo& p = *master.LuPaperInfo();
    int row = 1;
    for (int i = 0; i < 5; ++i)
        if (kPaperCodes[i] == p.nPaperIdx)
            row = i;
    cbxPaper->setCurrentIndex(row);
    cbxDirection->setCurrentIndex(p.nDirect == 0 ? 0 : 1);
    edtTop->setValue(p.nTop);
    edtBottom->setValue(p.nBottom);
    edtLeft->setValue(p.nLeft);
    edtRight->setValue(p.nRight);
    cbxFrameMst->setCurrentIndex(FFrames.IndexOf(master.LuPaper_FrameFileName()) + 1);
    const TLuxDrawInfo& d = *master.LuDrawInfo();
    edtSclW->setValue(d.ScaleW);
    edtSclH->setValue(d.ScaleH);
    // Going through -1 makes currentIndexChanged fire even when the mode equals the one shown;
    // otherwise the handler would not run for mode 0 on the first fill and the scale fields would
    // stay enabled.
    cbxScaleMode->setCurrentIndex(-1);
    cbxScaleMode->setCurrentIndex(d.ScaleMode <= 2 ? d.ScaleMode : 0);
    GridDrawInfo->setRowCount(int(FRows.size()));
    for (size_t r = 0; r < FRows.size(); ++r) {
        TRow& w = FRows[r];
        const TLuxDrawItem& e = d.Items[w.Idx];
        w.Type = e.nType;
        w.Style = e.nStyle;
        w.Color = e.nColor;
        w.Keta = e.nSKeta;
        const int ri = int(r);
        GridDrawInfo->setItem(ri, 0, new QTableWidgetItem(QString::fromUtf8(kRowNames[w.Idx])));
        GridDrawInfo->item(ri, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GridDrawInfo->setItem(ri, 1, new QTableWidgetItem(StyleText(w.Style, w.Color)));
        GridDrawInfo->item(ri, 1)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        GridDrawInfo->setItem(ri, 2, new QTableWidgetItem(Num(double(e.fSize))));
        const bool text = w.Type == dtFont || w.Type == dtFontKeta;
        // After loading the standard values a row can change from text to another type. A combo
        // box left behind would cover the cell, and WriteData would take it as the sign of a text
        // row and store its font.
        GridDrawInfo->removeCellWidget(ri, 3);
        if (text) {
            auto* font = new QComboBox(GridDrawInfo);
            font->setEditable(true);
            font->addItems({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("ＭＳ 明朝"),
                            QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ Ｐ明朝")});
            font->setEditText(QString::fromStdString(FromAnsi(AnsiField(e.szFontName, 64))));
            GridDrawInfo->setCellWidget(ri, 3, font);
        } else {
            GridDrawInfo->setItem(ri, 3, new QTableWidgetItem());
            GridDrawInfo->item(ri, 3)->setFlags(Qt::NoItemFlags);
        }
        GridDrawInfo->setItem(
            ri, 4, new QTableWidgetItem(QString::fromStdString(FromAnsi(AnsiField(e.szLayerName, 64)))));
        // Rows without a decimal count show an empty locked cell, which WriteData reads as 0;
        // their nSKeta is therefore written as 0.
        auto* keta = new QTableWidgetItem(w.Type == dtFontKeta ? QString::number(w.Keta) : QString());
        if (w.Type != dtFontKeta)
            keta->setFlags(Qt::NoItemFlags);
        GridDrawInfo->setItem(ri, 5, keta);
    }
    GridPitch->setItem(0, 0, new QTableWidgetItem(QString::number(d.HPitch)));
    GridPitch->setItem(0, 1, new QTableWidgetItem(QString::number(d.LPitch)));
    FFilling = false;
}

// Corrects a typed size or decimal count. The sign is dropped; a text size of 0 becomes 0.1, while
// other rows may have 0; decimals stop at 6, so 8 becomes 6. The remaining columns are left alone.
void TLuHDrawSetup::CellChanged(int r, int c) {
    if (FFilling || r < 0 || r >= int(FRows.size()))
        return;
    QTableWidgetItem* it = GridDrawInfo->item(r, c);
    if (!it)
        return;
    const bool text = FRows[size_t(r)].Type == dtFont || FRows[size_t(r)].Type == dtFontKeta;
    double v = std::fabs(ToNum(it));
    if (c == 2) {
        if (text && !(v > 0))
            v = 0.1;
    } else if (c == 5) {
        if (v >= 6)
            v = 6;
    } else {
        return;
    }
    FFilling = true;
    it->setText(Num(v));
    FFilling = false;
}

// The current row (row 0 when there is none) supplies the starting style and decides the dialog
// mode; the answer then goes to that row and to the selected ones, whatever their types.
void TLuHDrawSetup::ChooseStyleForSelection() {
    const int cur = GridDrawInfo->currentRow() >= 0 ? GridDrawInfo->currentRow() : 0;
    if (cur >= int(FRows.size()) || !ChooseStyle)
        return;
    const TRow& w = FRows[size_t(cur)];
    TLineStyle s{w.Style, w.Color};
    if (!ChooseStyle(w.Type == dtLine ? 0 : 1, s))
        return;
    std::set<int> rows{cur};
    for (const QModelIndex& m : GridDrawInfo->selectionModel()->selectedIndexes())
        rows.insert(m.row());
    FFilling = true;
    for (int r : rows) {
        FRows[size_t(r)].Style = s.nStyle;
        FRows[size_t(r)].Color = s.nColor;
        GridDrawInfo->item(r, 1)->setText(StyleText(s.nStyle, s.nColor));
    }
    FFilling = false;
}

// Overwrites only the elements the dialog shows: with five rows the master's Items 5 to 7 keep
// their values. The tests on the combo box indexes cover -1, which would otherwise read before the
// start of a table.
void TLuHDrawSetup::WriteData(TLuMstFile& master) {
    if (FRows.empty())
        return;
    TLuxPaperInfo& p = *master.LuPaperInfo();
    // A size row not chosen is written as A4.
    p.nPaperIdx = kPaperCodes[cbxPaper->currentIndex() >= 0 ? cbxPaper->currentIndex() : 1];
    p.nDirect = cbxDirection->currentIndex() == 0 ? 0 : 1;
    p.nTop = edtTop->value();
    p.nBottom = edtBottom->value();
    p.nLeft = edtLeft->value();
    p.nRight = edtRight->value();
    const int f = cbxFrameMst->currentIndex();
    master.SetLuPaper_FrameFileName(f > 0 && f - 1 < FFrames.Count() ? FFrames.GetFileName(f - 1)
                                                                     : AnsiString());
    TLuxDrawInfo& d = *master.LuDrawInfo();
    d.ScaleMode = uint8_t(std::max(0, cbxScaleMode->currentIndex()));
    d.ScaleW = edtSclW->value();
    d.ScaleH = edtSclH->value();
    for (size_t r = 0; r < FRows.size(); ++r) {
        const TRow& w = FRows[r];
        TLuxDrawItem& e = d.Items[w.Idx];
        const int ri = int(r);
        e.nStyle = w.Style;
        e.nColor = w.Color;
        e.fSize = float(ToNum(GridDrawInfo->item(ri, 2)));
        if (auto* font = qobject_cast<QComboBox*>(GridDrawInfo->cellWidget(ri, 3)))
            SetAnsiField(e.szFontName, 64, ToAnsi(font->currentText().trimmed().toStdString()));
        else
            SetAnsiField(e.szFontName, 64, AnsiString());
        SetAnsiField(e.szLayerName, 64, ToAnsi(GridDrawInfo->item(ri, 4)->text().trimmed().toStdString()));
        // The cell may show 2.7, as CellChanged does not round; 2 is written.
        e.nSKeta = int32_t(std::floor(ToNum(GridDrawInfo->item(ri, 5))));
    }
    d.HPitch = int32_t(std::trunc(ToNum(GridPitch->item(0, 0))));
    d.LPitch = int32_t(std::trunc(ToNum(GridPitch->item(0, 1))));
}

// beforeShow runs after the controls are filled, so what it changes is what the user sees first.
// Any end other than OK returns before WriteData and leaves the master as it was.
bool ShowLuHDrawSetup(QWidget* owner, TLuMstFile& master, bool EnableV16,
                      const std::function<void(TLuHDrawSetup&)>& beforeShow) {
    TLuHDrawSetup f(owner);
    f.SetEnableV16(EnableV16);
    f.InitForm(master);
    if (beforeShow)
        beforeShow(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.WriteData(master);
    return true;
}

} // namespace kel
