#include "viewer/dialogs/ui/ColorForms.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "viewer/dialogs/ViewDialogs.h"
#include "viewer/dialogs/ui/FormHelpers.h"
#include "viewer/scene/TeskAPE.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kel {

namespace {
QColor FromColorRef(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
std::int32_t ToColorRef(const QColor& q) {
    return static_cast<std::int32_t>(q.red() | (q.green() << 8) | (q.blue() << 16));
}
} // namespace

std::function<bool(QWidget*, std::int32_t&)> TTeskRD12Form::ChooseColor = [](QWidget* Parent,
                                                                             std::int32_t& Color) {
    QColorDialog d(FromColorRef(static_cast<std::uint32_t>(Color)), Parent);
    if (Parent)
        d.move(Parent->geometry().center());
    if (d.exec() != QDialog::Accepted)
        return false;
    Color = ToColorRef(d.selectedColor());
    return true;
};

TTeskRD12Form::TTeskRD12Form(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(Q("共通部の色設定"));
    auto* lay = new QVBoxLayout(this);
    GridColor = new TKelGrid(this);
    GridColor->SetColCount(2);
    GridColor->SetRowCount(8);
    GridColor->SetFixedCols(1);
    GridColor->SetFixedRows(1);
    GridColor->SetColWidths(0, 120);
    GridColor->SetColWidths(1, 80);
    GridColor->SetCells(1, 0, "基本色");
    for (int r = 1; r <= 7; ++r) {
        GridColor->SetCellType(1, r, ckInput);
        GridColor->SetCtrlType(1, r, ctButton);
    }
    GridColor->OnGridButtonClick = [this](std::int32_t c, std::int32_t r) { GridButtonClick(c, r); };
    GridColor->OnDrawCell = [this](QPainter& P, int32_t ACol, int32_t ARow, const QRect& R, int) {
        if (ACol != 1 || ARow < 1) {
            GridColor->DefDrawText(P, ACol, ARow, true, GridColor->GetCells(ACol, ARow));
            return;
        }
        const TGridRect s = GridColor->Selection();
        const bool selected = ARow >= s.Top && ARow <= s.Bottom;
        const bool current = ARow == GridColor->Row() && ACol == GridColor->Col();
        P.fillRect(R, palette().base());
        P.setPen(ColorCellWhitePen(selected, current) ? Qt::white : Qt::black);
        P.setBrush(FromColorRef(ColorCellColor(GridColor->GetCells(ACol, ARow))));
        P.drawRect(R.adjusted(4, 4, -5, -5));
    };
    lay->addWidget(GridColor);
    AddOkCancel(this, lay, btnOK, btnCancel, "OK", "キャンセル", true);
    Init(true);
    UseDesignSizeAsMinimum(this);
}

void TTeskRD12Form::Init(bool RoadMode) {
    const auto titles = CommonColorRowTitles(RoadMode);
    for (int r = 0; r < 7; ++r)
        GridColor->SetCells(0, r + 1, titles[static_cast<std::size_t>(r)]);
}

void TTeskRD12Form::DispData(const TCommonColors& C) {
    FShown = C;
    for (int r = 0; r < 7; ++r)
        GridColor->SetCells(1, r + 1, ColorToHexText(C.Colors[static_cast<std::size_t>(r)]));
}

TCommonColors TTeskRD12Form::GetData() const {
    TCommonColors c = FShown;
    for (int r = 0; r < 7; ++r) {
        try {
            c.Colors[static_cast<std::size_t>(r)] = HexTextToColor(GridColor->GetCells(1, r + 1));
        } catch (const EConvertError&) {
            // An unreadable cell keeps the colour it was filled with.
        }
    }
    return c;
}

void TTeskRD12Form::GridButtonClick(std::int32_t ACol, std::int32_t ARow) {
    if (ACol != 1 || ARow < 1)
        return;
    std::int32_t color = static_cast<std::int32_t>(ColorCellColor(GridColor->GetCells(ACol, ARow)));
    if (!ChooseColor || !ChooseColor(this, color))
        return;
    TGridRect s = GridColor->Selection();
    if (s.Top < 1 || s.Bottom < s.Top)
        s.Top = s.Bottom = ARow;
    for (int r = std::max(1, s.Top); r <= std::min(7, s.Bottom); ++r)
        GridColor->SetCells(1, r, ColorToHexText(color));
}

bool ExecuteColorSettingsDialog(QWidget* Owner, bool RoadMode, TTeskAPE& Document,
                                const std::function<void(TTeskRD12Form&)>& Prepare) {
    TTeskRD12Form f(Owner);
    f.Init(RoadMode);
    f.DispData(ReadCommonColors(Document));
    if (Prepare)
        Prepare(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    return ApplyCommonColors(Document, f.GetData());
}

// ---------------------------------------------------------------- slope-data format

TAODNROPEForm::TAODNROPEForm(QWidget* Owner, TSlopeSpecStore Store)
    : QDialog(Owner), FStore(std::move(Store)) {
    setWindowTitle(Q("新規作成"));
    auto* lay = new QVBoxLayout(this);
    rgItems = new QGroupBox(Q("使用する横断法面データ"), this);
    auto* gl = new QVBoxLayout(rgItems);
    FGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        Items[i] = new QRadioButton(Q(kSlopeSpecTexts[i]), rgItems);
        FGroup->addButton(Items[i], kSlopeSpecKinds[i]);
        gl->addWidget(Items[i]);
    }
    lay->addWidget(rgItems);
    btnOk = new QPushButton(Q("開始"), this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOk);
    lay->addLayout(row);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Clicking an item starts at once while "開始" is enabled.
    connect(FGroup, &QButtonGroup::idClicked, this, [this](int) {
        if (!FIniting && btnOk->isEnabled())
            accept();
    });
    UseDesignSizeAsMinimum(this);
}

void TAODNROPEForm::Init(std::int32_t ACOperation) {
    FIniting = true;
    const std::int32_t kind = InitialSlopeSpecKind(ACOperation, FStore);
    const std::int32_t item = SlopeSpecItemOfKind(kind);
    if (item >= 0)
        Items[item]->setChecked(true);
    btnOk->setEnabled(true);
    FIniting = false;
}

std::int32_t TAODNROPEForm::SelectedKind() const {
    const int id = FGroup->checkedId();
    return id > 0 ? id : 0;
}

void TAODNROPEForm::WriteACOperation() {
    const std::int32_t k = SelectedKind();
    if (k > 0 && FStore.Write)
        FStore.Write(k);
}

bool ExecuteSlopeSpecDialog(QWidget* Owner, std::int32_t& Kind, const TSlopeSpecStore& Store,
                            const std::function<void(TAODNROPEForm&)>& Prepare) {
    TAODNROPEForm f(Owner, Store);
    f.Init(Kind);
    if (Prepare)
        Prepare(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    if (f.SelectedKind() > 0)
        Kind = f.SelectedKind();
    f.WriteACOperation();
    return true;
}

bool ChooseSlopeDataSpec(QWidget* Owner, std::int32_t& Kind, const TSlopeSpecStore& Store,
                         const std::function<void(TAODNROPEForm&)>& Prepare) {
    std::int32_t k = SlopeSpecPreset(Kind);
    if (!ExecuteSlopeSpecDialog(Owner, k, Store, Prepare))
        return false;
    Kind = k >= 1 && k <= 3 ? k : 0;
    return true;
}

} // namespace kel
