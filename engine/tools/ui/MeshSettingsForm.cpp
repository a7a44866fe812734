#include "engine/tools/ui/MeshSettingsForm.h"

#include "engine/drawing/BrelColor.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/Codec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

namespace kel {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

const std::vector<QStringList>& ChoiceLists() {
    static const std::vector<QStringList> l = {
        {},
        {QStringLiteral("含める"), QStringLiteral("除外する")},
        {QStringLiteral("接続のみ維持"), QStringLiteral("接続と標高を維持"), QStringLiteral("維持しない")},
        {QStringLiteral("折れ線に変換"), QStringLiteral("円心座標を使用"), QStringLiteral("除外する")},
        {QStringLiteral("間引き無し"), QStringLiteral("距離と角度"), QStringLiteral("距離のみ"),
         QStringLiteral("角度のみ")},
    };
    return l;
}

QDoubleSpinBox* NumEdit(QWidget* parent, const char* name, double max = 999999.999) {
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDecimals(3);
    e->setRange(-max, max);
    return e;
}

QIcon ColorSquare(int32_t colorNo) {
    QPixmap pm(7, 7);
    const TColorRef c = ColorNoToRGB(colorNo);
    pm.fill(QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
    QPainter p(&pm);
    p.drawRect(0, 0, 6, 6);
    return QIcon(pm);
}

// The edits show three decimals: a value the user did not change keeps
// the stored one, so that opening and closing changes no byte.
void ShowValue(QDoubleSpinBox* e, double v) {
    e->setValue(v);
    e->setProperty("kelShown", e->value());
    e->setProperty("kelStored", v);
}
double TakeValue(const QDoubleSpinBox* e) {
    return e->value() == e->property("kelShown").toDouble() ? e->property("kelStored").toDouble()
                                                            : e->value();
}

bool Shown(const TMakeMeshLayerInfo& l) {
    return l.FLayerNo != 1 && !(l.FLayerNo >= 4087 && l.FLayerNo <= 4094) && l.FVisible;
}

} // namespace

TLuMeshForm::TLuMeshForm(QWidget* owner, bool inHouse) : QDialog(owner) {
    setWindowTitle(QStringLiteral("面データ作成設定"));
    setSizeGripEnabled(true);
    auto* grpLayers = new QGroupBox(QStringLiteral("面データ作成対象の画層選択"), this);
    gridLayerInfo = new QTableWidget(0, 5, grpLayers);
    gridLayerInfo->setObjectName("gridLayerInfo");
    gridLayerInfo->setHorizontalHeaderLabels({QStringLiteral("画層名"), QStringLiteral("面データ\n作成対象"),
                                              QStringLiteral("頂点間の接続と\n標高の維持"),
                                              QStringLiteral("円の処理"),
                                              QStringLiteral("折れ線\n間引き条件")});
    gridLayerInfo->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridLayerInfo->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* grpSetAll = new QGroupBox(QStringLiteral("設定変更"), grpLayers);
    auto* rgpMode = new QGroupBox(QStringLiteral("対象"), grpSetAll);
    rbSelected = new QRadioButton(QStringLiteral("選択範囲"), rgpMode);
    rbAll = new QRadioButton(QStringLiteral("全画層"), rgpMode);
    rbSelected->setChecked(true);
    auto* modeBox = new QVBoxLayout(rgpMode);
    modeBox->addWidget(rbSelected);
    modeBox->addWidget(rbAll);
    auto* setAll = new QGridLayout(grpSetAll);
    setAll->addWidget(rgpMode, 0, 0, 4, 1);
    const char* groups[] = {nullptr, "面データ作成対象", "頂点間の接続と標高の維持", "円の処理",
                            "折れ線間引き条件"};
    const char* names[5][4] = {{},
                               {"btnLayerEmbed", "btnLayerOmit"},
                               {"btnKeepConnect", "btnKeepEdge", "btnCutEdge"},
                               {"btnArcToPoly", "btnArcCenter", "btnOmitArc"},
                               {"btnCullNone", "btnCullLorA", "btnCullL", "btnCullA"}};
    for (int col = 1; col <= 4; ++col) {
        auto* g = new QGroupBox(QString::fromUtf8(groups[col]), grpSetAll);
        auto* h = new QHBoxLayout(g);
        for (int k = 0; k < ChoiceLists()[size_t(col)].size(); ++k) {
            auto* b = new QPushButton(ChoiceLists()[size_t(col)][k], g);
            b->setObjectName(QString::fromLatin1(names[col][k]));
            b->setAutoDefault(false);
            h->addWidget(b);
            SetAllButtons.push_back(b);
            connect(b, &QPushButton::clicked, this, [this, col, k] { SetAll(col, k); });
        }
        setAll->addWidget(g, col - 1, 1);
    }
    auto* layersBox = new QVBoxLayout(grpLayers);
    layersBox->addWidget(gridLayerInfo);
    layersBox->addWidget(grpSetAll);

    auto* grpCullPolyline = new QGroupBox(QStringLiteral("折れ線の頂点間引き設定(全画層共通)"), this);
    edtLimLen = NumEdit(grpCullPolyline, "edtLimLen");
    edtLimRad = NumEdit(grpCullPolyline, "edtLimRad");
    chkSkipZero = new QCheckBox(QStringLiteral("標高0[m]以下の頂点を除外する"), grpCullPolyline);
    auto* cp = new QGridLayout(grpCullPolyline);
    cp->addWidget(new QLabel(QStringLiteral("距離"), grpCullPolyline), 0, 1);
    cp->addWidget(new QLabel(QStringLiteral("角度"), grpCullPolyline), 0, 2);
    cp->addWidget(new QLabel(QStringLiteral("折れ線の間引き"), grpCullPolyline), 1, 0);
    cp->addWidget(edtLimLen, 1, 1);
    cp->addWidget(edtLimRad, 1, 2);
    cp->addWidget(chkSkipZero, 2, 0, 1, 3);
    auto* grpCullArc = new QGroupBox(QStringLiteral("円の間引き設定(全画層共通)"), this);
    chkCullArc = new QCheckBox(QStringLiteral("半径"), grpCullArc);
    edtCullArc = NumEdit(grpCullArc, "edtCullArc");
    auto* ca = new QHBoxLayout(grpCullArc);
    ca->addWidget(chkCullArc);
    ca->addWidget(edtCullArc);
    ca->addWidget(new QLabel(QStringLiteral("[m]以下の円は除外する"), grpCullArc));
    grpLimitDistance = new QGroupBox(QStringLiteral("(社内)外周面データの辺長制限"), this);
    ChkLimitDistance = new QCheckBox(QStringLiteral("辺長"), grpLimitDistance);
    edtLimitDistance = NumEdit(grpLimitDistance, "edtLimitDistance");
    auto* ld = new QHBoxLayout(grpLimitDistance);
    ld->addWidget(ChkLimitDistance);
    ld->addWidget(edtLimitDistance);
    ld->addWidget(new QLabel(QStringLiteral("[m]以上の面データを生成しない"), grpLimitDistance));
    grpLimitDistance->setVisible(inHouse);

    btnOk = new QPushButton(QStringLiteral("作成(&M)"), this);
    btnClose = new QPushButton(QStringLiteral("閉じる(&C)"), this);
    btnOk->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnClose);
    auto* top = new QVBoxLayout(this);
    top->addWidget(grpLayers, 1);
    top->addWidget(grpCullPolyline);
    top->addWidget(grpCullArc);
    top->addWidget(grpLimitDistance);
    top->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    AskSave = [this] {
        const auto r = QMessageBox::question(this, windowTitle(), QString::fromUtf8(kAskSaveChanges),
                                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        return r == QMessageBox::Yes  ? TSaveAnswer::Yes
               : r == QMessageBox::No ? TSaveAnswer::No
                                      : TSaveAnswer::Cancel;
    };
}

void TLuMeshForm::InitForm(const TPlotCtl* APlot, const TMakeMeshInfo& AInfo) {
    FApplyData = false;
    FData.Assign(AInfo);
    FData.UpdateLayerList(APlot);
    ShowData();
    // What the dialog shows is the starting point: the drawing's layers
    // added to the list and the values as the controls hold them.
    GetData();
    FOrgData = FData.Bytes();
    FitGrid();
}

void TLuMeshForm::FitGrid() {
    QTableWidget* g = gridLayerInfo;
    g->resizeColumnsToContents();
    g->resizeRowsToContents();
    g->horizontalHeader()->setStretchLastSection(true);
    const int frame = 2 * g->frameWidth();
    int width = frame + g->verticalHeader()->width() + g->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < g->columnCount(); ++c)
        width += g->columnWidth(c);
    int rows = 0;
    for (int r = 0; r < g->rowCount() && r < 12; ++r)
        rows += g->rowHeight(r);
    g->setMinimumSize(width, frame + g->horizontalHeader()->sizeHint().height() + std::max(rows, 24));
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    adjustSize();
}

int TLuMeshForm::Choice(int row, int column) const {
    auto* c = qobject_cast<QComboBox*>(gridLayerInfo->cellWidget(row, column));
    return c ? c->currentIndex() : -1;
}

void TLuMeshForm::SetChoice(int row, int column, int index) {
    if (auto* c = qobject_cast<QComboBox*>(gridLayerInfo->cellWidget(row, column)))
        c->setCurrentIndex(index);
}

void TLuMeshForm::SetAll(int column, int index) {
    std::set<int> rows;
    if (rbAll->isChecked()) {
        for (int r = 0; r < gridLayerInfo->rowCount(); ++r)
            rows.insert(r);
    } else {
        for (const QModelIndex& i : gridLayerInfo->selectionModel()->selectedIndexes())
            rows.insert(i.row());
        if (rows.empty() && gridLayerInfo->currentRow() >= 0)
            rows.insert(gridLayerInfo->currentRow());
    }
    FSetting = true;
    for (int r : rows)
        SetChoice(r, column, index);
    FSetting = false;
}

void TLuMeshForm::ShowData() {
    gridLayerInfo->clearContents();
    FRowItem.clear();
    const TMakeMeshLayerInfoList& layers = FData.LayerInfo();
    for (int i = 0; i < layers.Count(); ++i)
        if (Shown(layers.Items(i)))
            FRowItem.push_back(i);
    if (FRowItem.empty())
        FRowItem.push_back(-1);
    gridLayerInfo->setRowCount(int(FRowItem.size()));
    for (int r = 0; r < int(FRowItem.size()); ++r) {
        const int idx = FRowItem[size_t(r)];
        if (idx < 0) {
            gridLayerInfo->setItem(r, 0, new QTableWidgetItem());
            continue;
        }
        const TMakeMeshLayerInfo& l = layers.Items(idx);
        auto* name =
            new QTableWidgetItem(ColorSquare(l.FColorNo), QString::fromStdString(FromAnsi(l.FLayerName)));
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        gridLayerInfo->setItem(r, 0, name);
        const int values[5] = {0, ValidIndex(l), l.FKeepEdge, l.FArcMode, l.FCullPolyMode};
        for (int col = 1; col <= 4; ++col) {
            auto* c = new QComboBox(gridLayerInfo);
            c->addItems(ChoiceLists()[size_t(col)]);
            c->setCurrentIndex(values[col] < c->count() ? values[col] : -1);
            gridLayerInfo->setCellWidget(r, col, c);
            // A choice in a selected row goes to every selected row.
            connect(c, &QComboBox::activated, this, [this, r, col](int index) {
                if (FSetting)
                    return;
                const auto sel = gridLayerInfo->selectionModel()->selectedRows();
                const bool inside =
                    std::any_of(sel.begin(), sel.end(), [r](const QModelIndex& m) { return m.row() == r; });
                if (!inside)
                    return;
                FSetting = true;
                for (const QModelIndex& m : sel)
                    SetChoice(m.row(), col, index);
                FSetting = false;
            });
        }
    }
    const TCullingPolyline& cp = FData.CullPolyline();
    ShowValue(edtLimLen, cp.FLimLen);
    ShowValue(edtLimRad, cp.FLimRad / kDeg);
    chkSkipZero->setChecked(cp.FSkipZero);
    chkCullArc->setChecked(FData.CullArc().FValid);
    ShowValue(edtCullArc, FData.CullArc().FLimRadius);
    ChkLimitDistance->setChecked(FData.LimtDistance().FValid);
    ShowValue(edtLimitDistance, FData.LimtDistance().FLimDistance);
}

void TLuMeshForm::GetData() {
    for (int r = 0; r < int(FRowItem.size()); ++r) {
        const int idx = FRowItem[size_t(r)];
        if (idx < 0)
            continue;
        TMakeMeshLayerInfo& l = FData.LayerInfo().Items(idx);
        SetValidIndex(l, Choice(r, 1));
        l.FKeepEdge = uint8_t(std::max(0, Choice(r, 2)));
        l.FArcMode = uint8_t(std::max(0, Choice(r, 3)));
        l.FCullPolyMode = uint8_t(std::max(0, Choice(r, 4)));
    }
    TCullingPolyline& cp = FData.CullPolyline();
    cp.FLimLen = std::fabs(TakeValue(edtLimLen));
    cp.FLimRad = edtLimRad->value() == edtLimRad->property("kelShown").toDouble()
                     ? std::fabs(cp.FLimRad)
                     : std::fabs(edtLimRad->value()) * kDeg;
    cp.FSkipZero = chkSkipZero->isChecked();
    FData.CullArc().FValid = chkCullArc->isChecked();
    FData.CullArc().FLimRadius = std::fabs(TakeValue(edtCullArc));
    FData.LimtDistance().FValid = !grpLimitDistance->isHidden() && ChkLimitDistance->isChecked();
    FData.LimtDistance().FLimDistance = TakeValue(edtLimitDistance);
}

void TLuMeshForm::done(int r) {
    GetData();
    switch (SettingsCloseQuery(FData.Bytes() != FOrgData, r == QDialog::Accepted, AskSave)) {
    case TSettingsClose::KeepOpen:
        return;
    case TSettingsClose::CloseApply:
        FApplyData = true;
        break;
    case TSettingsClose::Close:
        break;
    }
    QDialog::done(r);
}

bool ShowLuMeshForm(QWidget* Owner, const TPlotCtl* APlot, TMakeMeshInfo& AInfo, bool inHouse, bool& Changed,
                    const std::function<void(TLuMeshForm&)>& beforeShow) {
    Changed = false;
    TLuMeshForm f(Owner, inHouse);
    f.InitForm(APlot, AInfo);
    if (beforeShow)
        beforeShow(f);
    const bool ok = f.exec() == QDialog::Accepted;
    if (f.ApplyData()) {
        Changed = true;
        AInfo.Assign(f.Data());
    }
    return ok;
}

} // namespace kel

#include "engine/editwin/EditWindow.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/tools/HeightLuxChunks.h"
#include "engine/tools/ui/HeightSettingsForms.h"
#include "engine/tools/ui/HeightViewForm.h"
#include "engine/tools/ui/SoilLayerForm.h"

#include <QApplication>

namespace kel {

void RegisterHeightSettingsForms() {
    InstallHeightLuxChunks();
    RegisterHeightViewForm();
    TSurfaceDialogServices& s = SurfaceDialogServices();
    if (!s.TinSettings)
        s.TinSettings = [](TEditWindow& w, TMakeMeshInfoRec& info, bool& applied, int32_t) {
            TLuxFile* lux = w.GetLux();
            TMakeMeshInfo* mi = lux ? LuxMakeMeshInfo(*lux) : nullptr;
            if (!mi)
                return false;
            const bool ok = ShowLuMeshForm(QApplication::activeWindow(), w.GetPlotCtl(), *mi,
                                           w.IsDebug() || w.IsKelMode(), applied);
            // The mesh making takes a copy brought in line with the drawing.
            TMakeMeshInfo use(*mi);
            use.UpdateLayerList(w.GetPlotCtl());
            info = use.ToRec();
            return ok;
        };
    if (!s.SoilSettings)
        s.SoilSettings = [](TEditWindow& w, TLuSoilItemList& list, int32_t) {
            const auto& version = JLXMLVersionService();
            const bool withRatio = (version && version() > 0x104FF) || w.IsDebug();
            return ShowLuOffsetTinForm(QApplication::activeWindow(), list, withRatio);
        };
    if (!s.ContourSettings)
        s.ContourSettings = [](TEditWindow&, TMakeContourInfo& info, bool& applied, int32_t) {
            return ShowLuContourForm(QApplication::activeWindow(), info, applied);
        };
}

} // namespace kel
