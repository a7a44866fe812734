#include "engine/editwin/ui/SaveDialogsUi.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/ui/GroupBox.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/editwin/EditSettings.h"
#include "engine/editwin/ui/EditForm.h"
#include "platform/sys/CBoundary.h"
#include "platform/win/FileSystem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kel {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QWidget* LiveWidget(void* w) {
    // An owner from outside is used only when it is one of ours.
    if (!w)
        return nullptr;
    for (QWidget* x : QApplication::allWidgets())
        if (static_cast<void*>(x) == w)
            return x;
    return nullptr;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

TKelRadioGroup* Radio(QWidget* parent, const char* name, const char* caption,
                      std::initializer_list<const char*> items, TOptRect r) {
    auto* g = new TKelRadioGroup(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->SetCaption(QString::fromUtf8(caption));
    QStringList l;
    for (const char* i : items)
        l << QString::fromUtf8(i);
    g->SetItems(l);
    g->SetItemIndex(0);
    g->setGeometry(r.Left, r.Top, r.Width, r.Height);
    return g;
}

} // namespace

// ---- TOtOpenDialog

TOtOpenDialog::TOtOpenDialog(QWidget* owner) : QFileDialog(owner) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setFileMode(QFileDialog::ExistingFile);
    FRightPanel = new QWidget(this);
    FRightPanel->setObjectName(QStringLiteral("RightPanel"));
    FBottomPanel = new QWidget(this);
    FBottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    for (QWidget* p : {FRightPanel, FBottomPanel}) {
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        p->hide();
    }
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        const int rows = grid->rowCount(), cols = grid->columnCount();
        grid->addWidget(FBottomPanel, rows, 0, 1, cols);
        grid->addWidget(FRightPanel, 0, cols, rows, 1);
    }
    if (auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        FHelpButton = box->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole);
        FHelpButton->setVisible(false);
        QObject::connect(FHelpButton, &QPushButton::clicked, this, [this] { ShowHelp(); });
    }
    QObject::connect(this, &QFileDialog::filterSelected, this, [this](const QString&) {
        if (OnTypeChange)
            OnTypeChange();
    });
}

TOtOpenDialog::~TOtOpenDialog() {
    GiveBack();
}

void TOtOpenDialog::SetRightControl(QWidget* c) {
    if (FExecuting)
        throw std::runtime_error("Can't exchange controls when the dialog is visible.");
    if (c && c == FBottomControl)
        FBottomControl = nullptr;
    FRightControl = c;
    if (c)
        c->hide();
}

void TOtOpenDialog::SetBottomControl(QWidget* c) {
    if (FExecuting)
        throw std::runtime_error("Can't exchange controls when the dialog is visible.");
    if (c && c == FRightControl)
        FRightControl = nullptr;
    FBottomControl = c;
    if (c)
        c->hide();
}

void TOtOpenDialog::SetFilter(const std::string& filter) {
    FFilter = filter;
    FQtFilters.clear();
    size_t pos = 0;
    while (pos <= filter.size() && !filter.empty()) {
        const size_t bar = filter.find('|', pos);
        const std::string caption =
            filter.substr(pos, bar == std::string::npos ? std::string::npos : bar - pos);
        std::string pattern;
        size_t next = std::string::npos;
        if (bar != std::string::npos) {
            const size_t bar2 = filter.find('|', bar + 1);
            pattern = filter.substr(bar + 1, bar2 == std::string::npos ? std::string::npos : bar2 - bar - 1);
            next = bar2 == std::string::npos ? std::string::npos : bar2 + 1;
        }
        FQtFilters << QtNameFilter(Q(caption), Q(pattern));
        if (next == std::string::npos)
            break;
        pos = next;
    }
    setNameFilters(FQtFilters);
}

int32_t TOtOpenDialog::FilterIndex() const {
    const int i = int(FQtFilters.indexOf(selectedNameFilter()));
    return i < 0 ? 1 : i + 1;
}

void TOtOpenDialog::SetFilterIndex(int32_t oneBased) {
    if (oneBased >= 1 && oneBased <= FQtFilters.size())
        selectNameFilter(FQtFilters[oneBased - 1]);
}

std::string TOtOpenDialog::FileName() const {
    const QStringList files = selectedFiles();
    return files.isEmpty() ? std::string() : files.front().toStdString();
}

void TOtOpenDialog::SetFileName(const std::string& name) {
    selectFile(Q(name));
}

QString TOtOpenDialog::NameBoxText() const {
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        return e->text();
    return {};
}

void TOtOpenDialog::SetNameBoxText(const QString& t) {
    if (auto* e = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        e->setText(t.left(259));
}

void TOtOpenDialog::SetShowHelp(bool on) {
    FShowHelp = on;
    if (FHelpButton)
        FHelpButton->setVisible(on);
}

bool TOtOpenDialog::ShowHelp() {
    std::string file = FHelpFile;
    if (file.empty())
        file = QCoreApplication::applicationDirPath().toStdString() + "/Drafton.HLP";
    if (FHelpContext == 0)
        return false;
    return ShowHelpFile(file, HELP_CONTEXT, FHelpContext);
}

bool TOtOpenDialog::Execute() {
    if (FDlgOwner && parentWidget() != FDlgOwner)
        setParent(FDlgOwner, windowFlags());
    return exec() == QDialog::Accepted;
}

void TOtOpenDialog::showEvent(QShowEvent* e) {
    FExecuting = true;
    PlacePanels();
    QFileDialog::showEvent(e);
    if (OnShowPanels)
        OnShowPanels();
}

void TOtOpenDialog::PlacePanels() {
    auto borrow = [](QWidget* control, QWidget* panel, QWidget*& oldParent) {
        if (!control) {
            panel->hide();
            return;
        }
        oldParent = control->parentWidget();
        control->setParent(panel);
        panel->layout()->addWidget(control);
        control->show();
        panel->show();
    };
    const bool bottom = FControlAlign != oaNone && FControlAlign != oaRight;
    const bool right = FControlAlign != oaNone && FControlAlign != oaBottom;
    borrow(bottom || FControlAlign == oaNone ? FBottomControl : nullptr, FBottomPanel, FBottomControlParent);
    borrow(right || FControlAlign == oaNone ? FRightControl : nullptr, FRightPanel, FRightControlParent);
}

void TOtOpenDialog::GiveBack() {
    auto back = [](QWidget* control, QWidget* panel, QWidget*& oldParent) {
        if (control && control->parentWidget() == panel) {
            control->hide();
            panel->layout()->removeWidget(control);
            control->setParent(oldParent);
        }
        oldParent = nullptr;
        panel->hide();
    };
    back(FBottomControl, FBottomPanel, FBottomControlParent);
    back(FRightControl, FRightPanel, FRightControlParent);
}

void TOtOpenDialog::ReleaseControls() {
    GiveBack();
    FBottomControl = FRightControl = nullptr;
}

void TOtOpenDialog::done(int r) {
    GiveBack();
    FExecuting = false;
    QFileDialog::done(r);
}

TOtSaveDialog::TOtSaveDialog(QWidget* owner) : TOtOpenDialog(owner) {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
}

// ---- TLuDxfOptForm

TLuDxfOptForm::TLuDxfOptForm(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("ダイアログへの追加コントロール"));
    BuildOpenPanel();
    BuildSavePanel();
    FitSaveColumns();
    rgpXRotate->OnClick = [this](TKelRadioGroup*) { SetRotateIndex(rgpXRotate->ItemIndex()); };
    rgpOutAxis->OnClick = [this](TKelRadioGroup*) { UpdateGroup(); };
    FAdjustFontSizeTypes.set(atDwg);
    UpdateControlVisible_SaveDlg();
}

// The open panel: the reading unit, the output folder and height switches
// and the spline division and simplification.
void TLuDxfOptForm::BuildOpenPanel() {
    pnlDxfIn = new QWidget(this);
    pnlDxfIn->setObjectName(QStringLiteral("pnlDxfIn"));
    pnlDxfIn->setMinimumSize(420, 120);
    rgpUnitOpen =
        Radio(pnlDxfIn, "rgpUnitOpen", "DXFの読み込み単位", {"ｍ単位", "ｍｍ単位"}, {8, 4, 140, 56});
    if (DwgFilesAllowed())
        rgpUnitOpen->SetCaption(QStringLiteral("DWG/") + rgpUnitOpen->Caption());
    cbxFolder = Check(pnlDxfIn, "cbxFolder", "図面ファイルの出力先を指示する");
    cbxFolder->setGeometry(156, 4, 260, 18);
    cbxSpRead = Check(pnlDxfIn, "cbxSpRead", "標高0[m]以外は高さ入力済みとして読み込む");
    cbxSpRead->setGeometry(156, 24, 260, 18);
    auto* lblDiv = new QLabel(QStringLiteral("スプライン分割数"), pnlDxfIn);
    lblDiv->setGeometry(8, 66, 100, 20);
    edtSpDivCount = new TDblEdit(pnlDxfIn);
    edtSpDivCount->setObjectName(QStringLiteral("edtSpDivCount"));
    edtSpDivCount->setGeometry(110, 66, 50, 20);
    edtSpDivCount->EditStyle().SetKeta(2);
    edtSpDivCount->SetMin(5);
    edtSpDivCount->SetMax(20);
    edtSpDivCount->SetValue(20);
    LblSpDivCount = new QLabel(QStringLiteral("（5～20）"), pnlDxfIn);
    LblSpDivCount->setObjectName(QStringLiteral("LblSpDivCount"));
    LblSpDivCount->setGeometry(164, 66, 60, 20);
    cbxSplineOpt = Check(pnlDxfIn, "cbxSplineOpt", "スプライン頂点整理");
    cbxSplineOpt->setGeometry(8, 92, 140, 18);
    cbxSplineOpt->setChecked(true);
    auto* lblCapa = new QLabel(QStringLiteral("許容量(m)"), pnlDxfIn);
    lblCapa->setGeometry(156, 92, 70, 20);
    edtSpSimplyCapa = new TDblEdit(pnlDxfIn);
    edtSpSimplyCapa->setObjectName(QStringLiteral("edtSpSimplyCapa"));
    edtSpSimplyCapa->setGeometry(228, 92, 110, 20);
    edtSpSimplyCapa->EditStyle().SetSKeta(6);
    edtSpSimplyCapa->SetMin(0);
    edtSpSimplyCapa->SetMax(9999.999999);
    edtSpSimplyCapa->SetValue(9999.999999);
}

// The save panel, its controls at their designed places.
void TLuDxfOptForm::BuildSavePanel() {
    pnlDxfOut = new QWidget(this);
    pnlDxfOut->setObjectName(QStringLiteral("pnlDxfOut"));
    FDesign[ocUnit] = {8, 4, 110, 56};
    FDesign[ocXRotate] = {122, 4, 130, 56};
    FDesign[ocOutAxis] = {122, 62, 130, 74};
    FDesign[ocWmfFine] = FDesign[ocUnit];
    FDesign[ocTinMode] = {8, 0, 110, 56};
    FDesign[ocContourMode] = {8, 0, 110, 56};
    FDesign[ocNShapeMode] = {122, 0, 130, 74};
    for (int c = ocWriteHVLine; c <= ocUnion3DFace; ++c)
        FDesign[size_t(c)] = {0, 0, 290, 16};
    rgpUnit = Radio(pnlDxfOut, "rgpUnit", "出力単位", {"ｍ単位", "ｍｍ単位"}, FDesign[ocUnit]);
    rgpXRotate = Radio(pnlDxfOut, "rgpXRotate", "Ｘ軸回転角の処理", {"回転せずに出力", "回転して出力"},
                       FDesign[ocXRotate]);
    rgpOutAxis = Radio(pnlDxfOut, "rgpOutAxis", "出力座標値の原点位置",
                       {"実座標", "用紙の左下", "用紙の中心"}, FDesign[ocOutAxis]);
    rgpWmfFine = Radio(pnlDxfOut, "rgpWmfFine", "出力解像度", {"低解像度", "高解像度"}, FDesign[ocWmfFine]);
    rgpTinMode =
        Radio(pnlDxfOut, "rgpTinMode", "面データ出力", {"出力しない", "出力する"}, FDesign[ocTinMode]);
    rgpContourMode = Radio(pnlDxfOut, "rgpContourMode", "等高線データ出力", {"出力しない", "出力する"},
                           FDesign[ocContourMode]);
    chkWriteHVLine = Check(pnlDxfOut, "chkWriteHVLine", "地盤高確認用の直線を図形として保存");
    chkNoPlotFrame = Check(pnlDxfOut, "chkNoPlotFrame", "用紙枠・作図枠を出力しない");
    chkArcMode = Check(pnlDxfOut, "chkArcMode", "線形の円弧を折れ線化して出力");
    chkAdjustFont = Check(pnlDxfOut, "chkAdjustFont", "文字高さの違いを調整する");
    chkExtFont2 = Check(pnlDxfOut, "chkExtFont2", "ExtFont2で出力");
    chkDisconnectARA = Check(pnlDxfOut, "chkDisconnectARA", "線形と幅員線は主要点で分割して出力");
    chkHatchSolid = Check(pnlDxfOut, "chkHatchSolid", "塗り潰しを出力");
    chkConv3DFace = Check(pnlDxfOut, "chkConv3DFace", "3点or4点の折れ線を3D面として保存");
    chkUnion3DFace = Check(pnlDxfOut, "chkUnion3DFace", "3D面をポリメッシュに結合");
    grpNShapeMode = new QGroupBox(QStringLiteral("元図データ出力選択"), pnlDxfOut);
    grpNShapeMode->setObjectName(QStringLiteral("grpNShapeMode"));
    chkNShapeZ = Check(grpNShapeMode, "chkNShapeZ", "標高入力済データ");
    chkNShapeN = Check(grpNShapeMode, "chkNShapeN", "標高未入力データ");
    chkAllowZ = Check(grpNShapeMode, "chkAllowZ", "高さ計算抑制データ");
    chkNShapeZ->setGeometry(8, 18, 118, 16);
    chkNShapeN->setGeometry(8, 36, 118, 16);
    chkAllowZ->setGeometry(8, 54, 118, 16);
}

// The designed widths were made for another font: each column is as wide as
// its widest caption or item needs, the second column beside the first.
void TLuDxfOptForm::FitSaveColumns() {
    auto needed = [](const QWidget* w, const QStringList& texts) {
        const QFontMetrics fm(w->font());
        int widest = 0;
        for (const QString& t : texts)
            widest = std::max(widest, fm.horizontalAdvance(t));
        // The check indicator and the frame's padding.
        return widest + 2 * fm.height() + 12;
    };
    // A group's items at their own width, with the margins the group
    // keeps around them at its designed width; its caption whole.
    auto groupNeeds = [&](TKelRadioGroup* g) {
        int width = needed(g, {g->Caption()});
        for (int i = 0; i < g->ButtonCount(); ++i) {
            const QWidget* b = g->GetButtons(i);
            width = std::max(width, b->sizeHint().width() + std::max(g->width() - b->width(), 16));
        }
        return width;
    };
    int first = 0, second = 0;
    for (TKelRadioGroup* g : {rgpUnit, rgpWmfFine, rgpTinMode, rgpContourMode})
        first = std::max(first, groupNeeds(g));
    for (TKelRadioGroup* g : {rgpXRotate, rgpOutAxis})
        second = std::max(second, groupNeeds(g));
    second = std::max(second, needed(grpNShapeMode, {grpNShapeMode->title(), chkNShapeZ->text(),
                                                     chkNShapeN->text(), chkAllowZ->text()}));
    first = std::max(first, FDesign[ocUnit].Width);
    second = std::max(second, FDesign[ocXRotate].Width);
    for (int c : {ocUnit, ocWmfFine, ocTinMode, ocContourMode})
        FDesign[size_t(c)].Width = first;
    for (int c : {ocXRotate, ocOutAxis, ocNShapeMode}) {
        FDesign[size_t(c)].Left = FDesign[ocUnit].Left + first + 4;
        FDesign[size_t(c)].Width = second;
    }
    for (QCheckBox* c : {chkNShapeZ, chkNShapeN, chkAllowZ})
        c->setFixedWidth(second - 16);
    for (int c = ocWriteHVLine; c <= ocUnion3DFace; ++c)
        if (auto* box = qobject_cast<QCheckBox*>(SaveControl(TDxfOptControl(c))))
            FDesign[size_t(c)].Width = std::max(FDesign[size_t(c)].Width, needed(box, {box->text()}));
}

QWidget* TLuDxfOptForm::SaveControl(TDxfOptControl c) const {
    switch (c) {
    case ocUnit:
        return rgpUnit;
    case ocXRotate:
        return rgpXRotate;
    case ocOutAxis:
        return rgpOutAxis;
    case ocWmfFine:
        return rgpWmfFine;
    case ocTinMode:
        return rgpTinMode;
    case ocContourMode:
        return rgpContourMode;
    case ocNShapeMode:
        return grpNShapeMode;
    case ocWriteHVLine:
        return chkWriteHVLine;
    case ocNoPlotFrame:
        return chkNoPlotFrame;
    case ocAdjustFont:
        return chkAdjustFont;
    case ocExtFont2:
        return chkExtFont2;
    case ocHatchSolid:
        return chkHatchSolid;
    case ocDisconnectARA:
        return chkDisconnectARA;
    case ocArcMode:
        return chkArcMode;
    case ocConv3DFace:
        return chkConv3DFace;
    case ocUnion3DFace:
        return chkUnion3DFace;
    default:
        return nullptr;
    }
}

TDxfOptLayoutInput TLuDxfOptForm::LayoutInput() const {
    TDxfOptLayoutInput in;
    in.Design = FDesign;
    in.Mode = FDlgMode;
    in.ControlEnabled = FControlEnabled;
    in.SxfControlEnabled = FSxfControlEnabled;
    in.SelWmf = FSelWmf;
    in.AdjustFontSizeTypes = FAdjustFontSizeTypes;
    in.DwgAllowed = DwgFilesAllowed();
    return in;
}

void TLuDxfOptForm::UpdateControlVisible_SaveDlg() {
    const TDxfOptLayoutInput in = LayoutInput();
    const int32_t maxHeight = MaxDxfOptPanelHeight(in);
    const TDxfOptLayout l = LayoutDxfOptPanel(in);
    for (int c = 0; c < kDxfOptControlCount; ++c) {
        QWidget* w = SaveControl(TDxfOptControl(c));
        const TOptRect& r = l.Place[size_t(c)];
        w->setGeometry(r.Left, r.Top, r.Width, r.Height);
        w->setEnabled(l.Enabled[size_t(c)]);
        w->setVisible(l.Visible[size_t(c)]);
    }
    const int32_t old = pnlDxfOut->minimumHeight();
    // As wide as the controls shown reach.
    int32_t width = 440;
    for (int c = 0; c < kDxfOptControlCount; ++c)
        if (l.Visible[size_t(c)])
            width = std::max(width, l.Place[size_t(c)].Left + l.Place[size_t(c)].Width + 8);
    pnlDxfOut->setMinimumSize(QSize(width, maxHeight));
    pnlDxfOut->setMaximumHeight(maxHeight);
    pnlDxfOut->resize(std::max(pnlDxfOut->width(), width), maxHeight);
    if (OnChangeModeSaveDlg)
        OnChangeModeSaveDlg(old, maxHeight);
}

void TLuDxfOptForm::UpdateGroup() {
    rgpOutAxis->SetButtonEnabled(0, rgpXRotate->ItemIndex() == 0);
}

void TLuDxfOptForm::SetDlgMode(const TDxfDialogMode& m) {
    FDlgMode = m;
    UpdateControlVisible_SaveDlg();
}

void TLuDxfOptForm::SetSelWmf(bool v) {
    FSelWmf = v;
    UpdateControlVisible_SaveDlg();
}

void TLuDxfOptForm::SetControlEnabled(bool v) {
    FControlEnabled = v;
    UpdateControlVisible_SaveDlg();
}

void TLuDxfOptForm::SetSxfControlEnabled(bool v) {
    FSxfControlEnabled = v;
    UpdateControlVisible_SaveDlg();
}

void TLuDxfOptForm::SetArcModeEnabled(bool v) {
    chkArcMode->setEnabled(v);
}

void TLuDxfOptForm::SetAdjustFontSizeTypes(TDwaAdjustFontSizeTypes v) {
    FAdjustFontSizeTypes = v;
    UpdateControlVisible_SaveDlg();
}

int32_t TLuDxfOptForm::UnitIndex() const {
    return rgpUnit->ItemIndex();
}
void TLuDxfOptForm::SetUnitIndex(int32_t v) {
    rgpUnit->SetItemIndex(v);
}
int32_t TLuDxfOptForm::AxisIndex() const {
    return FDlgMode.test(dmSetup) ? rgpOutAxis->ItemIndex() : 1;
}
void TLuDxfOptForm::SetAxisIndex(int32_t v) {
    rgpOutAxis->SetItemIndex(v);
    UpdateGroup();
}
int32_t TLuDxfOptForm::RotateIndex() const {
    return FDlgMode.test(dmSetup) ? rgpXRotate->ItemIndex() : 1;
}
void TLuDxfOptForm::SetRotateIndex(int32_t v) {
    rgpXRotate->SetItemIndex(v);
    if (rgpXRotate->ItemIndex() == 1 && rgpOutAxis->ItemIndex() == 0)
        rgpOutAxis->SetItemIndex(1);
    UpdateGroup();
}
int32_t TLuDxfOptForm::TinMode() const {
    return rgpTinMode->ItemIndex();
}
void TLuDxfOptForm::SetTinMode(int32_t v) {
    rgpTinMode->SetItemIndex(v);
}
int32_t TLuDxfOptForm::ContourMode() const {
    return rgpContourMode->ItemIndex();
}
void TLuDxfOptForm::SetContourMode(int32_t v) {
    rgpContourMode->SetItemIndex(v);
}
int32_t TLuDxfOptForm::NShapeMode() const {
    if (!grpNShapeMode->isVisibleTo(pnlDxfOut) || !FDlgMode.test(dmNShape))
        return -1;
    uint32_t m = 0xFFFFFFFFu;
    for (const auto& [bit, box] :
         {std::pair{1u, chkAllowZ}, std::pair{2u, chkNShapeZ}, std::pair{4u, chkNShapeN}})
        m = box->isChecked() ? (m | bit) : (m & ~bit);
    return int32_t(m);
}
void TLuDxfOptForm::SetNShapeMode(int32_t v) {
    chkAllowZ->setChecked(v & 1);
    chkNShapeZ->setChecked(v & 2);
    chkNShapeN->setChecked(v & 4);
}
bool TLuDxfOptForm::WriteHVLine() const {
    return chkWriteHVLine->isChecked();
}
void TLuDxfOptForm::SetWriteHVLine(bool v) {
    chkWriteHVLine->setChecked(v);
}
bool TLuDxfOptForm::WmfFine() const {
    return rgpWmfFine->ItemIndex() == 1;
}
void TLuDxfOptForm::SetWmfFine(bool v) {
    rgpWmfFine->SetItemIndex(v ? 1 : 0);
}

#define KEL_SHOWN_CHECK(Name, Box, Hidden)                                                                   \
    bool TLuDxfOptForm::Name() const {                                                                       \
        return Box->isVisibleTo(pnlDxfOut) ? Box->isChecked() : Hidden;                                      \
    }                                                                                                        \
    void TLuDxfOptForm::Set##Name(bool v) {                                                                  \
        Box->setChecked(v);                                                                                  \
    }
KEL_SHOWN_CHECK(NoPlotFrame, chkNoPlotFrame, false)
KEL_SHOWN_CHECK(AdjustFont, chkAdjustFont, false)
KEL_SHOWN_CHECK(ExtFont2, chkExtFont2, false)
KEL_SHOWN_CHECK(HatchSolid, chkHatchSolid, false)
KEL_SHOWN_CHECK(Conv3DFace, chkConv3DFace, false)
KEL_SHOWN_CHECK(Union3DFace, chkUnion3DFace, false)
KEL_SHOWN_CHECK(DivArc, chkArcMode, true)
KEL_SHOWN_CHECK(DisconnectARA, chkDisconnectARA, true)
#undef KEL_SHOWN_CHECK

// ---- TLuOpenDialog, TLuSaveDialog

TLuOpenDialog::TLuOpenDialog(QWidget* owner) : TOtOpenDialog(owner), FForm(new TLuDxfOptForm(nullptr)) {
    FForm->hide();
    SetControlAlign(oaBottom);
    SetBottomControl(FForm->pnlDxfIn);
    SetShowHelp(true);
}

TLuOpenDialog::~TLuOpenDialog() {
    ReleaseControls();
    delete FForm;
}

int32_t TLuOpenDialog::UnitIndex() const {
    return FForm->rgpUnitOpen->ItemIndex();
}
void TLuOpenDialog::SetUnitIndex(int32_t v) {
    FForm->rgpUnitOpen->SetItemIndex(v);
}
bool TLuOpenDialog::Checked() const {
    return FForm->cbxFolder->isChecked();
}
void TLuOpenDialog::SetChecked(bool v) {
    FForm->cbxFolder->setChecked(v);
}
bool TLuOpenDialog::SpRead() const {
    return FForm->cbxSpRead->isChecked();
}
void TLuOpenDialog::SetSpRead(bool v) {
    FForm->cbxSpRead->setChecked(v);
}
int32_t TLuOpenDialog::SpDivCount() const {
    return FForm->edtSpDivCount->IntValue();
}
void TLuOpenDialog::SetSpDivCount(int32_t v) {
    FForm->edtSpDivCount->SetIntValue(v);
}
bool TLuOpenDialog::SplineOptUse() const {
    return FForm->cbxSplineOpt->isChecked();
}
void TLuOpenDialog::SetSplineOptUse(bool v) {
    FForm->cbxSplineOpt->setChecked(v);
}
double TLuOpenDialog::SplineOptCapa() const {
    const double v = FForm->edtSpSimplyCapa->Value();
    return v < 0 ? 0 : v;
}
void TLuOpenDialog::SetSplineOptCapa(double v) {
    FForm->edtSpSimplyCapa->SetValue(v);
}
void TLuOpenDialog::SetControlEnabled(bool v) {
    TLuDxfOptForm& f = *FForm;
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.rgpUnitOpen, f.cbxFolder, f.cbxSpRead, f.edtSpDivCount,
                                         f.LblSpDivCount, f.cbxSplineOpt, f.edtSpSimplyCapa})
        w->setEnabled(v);
}
void TLuOpenDialog::SetSpDivCountEnabled(bool v) {
    TLuDxfOptForm& f = *FForm;
    for (QWidget* w :
         std::initializer_list<QWidget*>{f.edtSpDivCount, f.LblSpDivCount, f.cbxSplineOpt, f.edtSpSimplyCapa})
        w->setEnabled(v);
}

TLuSaveDialog::TLuSaveDialog(QWidget* owner) : TOtSaveDialog(owner), FForm(new TLuDxfOptForm(nullptr)) {
    FForm->hide();
    SetControlAlign(oaBottom);
    SetBottomControl(FForm->pnlDxfOut);
    SetShowHelp(true);
    OnShowPanels = [this] { FForm->UpdateGroup(); };
}

TLuSaveDialog::~TLuSaveDialog() {
    ReleaseControls();
    delete FForm;
}

// ---- TDwaSaveDialog

TAskOverwrite& SaveDialogAskOverwrite() {
    static TAskOverwrite ask = [](QWidget* owner, const std::string& text) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("確認"), Q(text),
                        QMessageBox::Yes | QMessageBox::No, owner);
        return box.exec() == QMessageBox::Yes;
    };
    return ask;
}

TDwaSaveDialog::TDwaSaveDialog() : FSaveDlgOne(new TLuSaveDialog(nullptr)) {
    FSaveDlgOne->SetShowHelp(true);
    FSaveDlgOne->OnTypeChange = [this] { TypeChange(); };
}

TDwaSaveDialog::~TDwaSaveDialog() {
    delete FSaveDlgOne;
}

TDwaSelectType TDwaSaveDialog::ChosenKind() const {
    const int32_t i = FSaveDlgOne->FilterIndex() - 1;
    if (i >= 0 && size_t(i) < FOutFileAry.size())
        return FOutFileAry[size_t(i)];
    return FOutFileAry.empty() ? stDov : FOutFileAry.front();
}

void TDwaSaveDialog::TypeChange() {
    if (FOutFileAry.empty())
        return;
    const std::string ext = SaveFileTypeOf(ChosenKind()).Ext;
    TLuSaveDialog& d = *FSaveDlgOne;
    d.setDefaultSuffix(Q(ext.substr(1)));
    TLuDxfOptForm& f = d.Form();
    f.SetControlEnabled(SameExt(ext, ".dxf") || SameExt(ext, ".dwg"));
    f.SetSxfControlEnabled(SameExt(ext, ".sfc") || SameExt(ext, ".p21"));
    f.SetSelWmf(SameExt(ext, ".wmf") || SameExt(ext, ".emf"));
    f.SetSelDwg(SameExt(ext, ".dwg"));
    if (d.Executing()) {
        const QString name = d.NameBoxText();
        if (!name.isEmpty())
            d.SetNameBoxText(Q(win::ChangeFileExt(name.toStdString(), ext)));
    } else if (!FFileName.empty()) {
        FFileName = win::ChangeFileExt(FFileName, ext);
    }
}

bool TDwaSaveDialog::Execute() {
    TLuSaveDialog& d = *FSaveDlgOne;
    d.SetDlgOwner(FDlgOwner);
    FOutFileAry = ListedSaveFileTypes(FFileTypes);
    int32_t pos = 0;
    for (size_t i = 0; i < FOutFileAry.size(); ++i)
        if (FOutFileAry[i] == FSelectType)
            pos = int32_t(i);
    const std::string filter = SaveDialogFilter(FOutFileAry);
    if (filter != d.Filter())
        d.SetFilter(filter);
    d.SetFilterIndex(pos + 1);
    const std::string proposed = FFileName;
    const size_t slash = FFileName.find_last_of('/');
    FFileName = slash == std::string::npos ? FFileName : FFileName.substr(slash + 1);
    d.Form().SetDlgMode(FDxfMode);
    TypeChange();
    d.SetHelpFile(FHelpFile);
    d.SetHelpContext(FHelpID);
    const std::string dir = !FInitialDir.empty() ? FInitialDir : GetSaveInitialDir(proposed);
    if (!dir.empty())
        d.setDirectory(Q(dir));
    d.SetFileName(FFileName);
    if (!d.Execute())
        return false;
    TDwaSelectType kind = ChosenKind();
    // A name typed with the extension of another kind the list offers
    // ("d1.dwg" while the drawing kind is chosen) is of that kind: the user
    // named it so, and the output follows the extension.
    const std::string typedExt = win::ExtractFileExt(d.FileName());
    // In the dialog that saves drawings only, the extension of another
    // kind ("d1.dwg") is neither followed nor buried under the drawing's
    // ("d1.dwg.dov"): the user hears where that kind is written, and names
    // the file again.
    const bool drawingsOnly = std::all_of(FOutFileAry.begin(), FOutFileAry.end(), [](TDwaSelectType k) {
        return SameExt(SaveFileTypeOf(k).Ext, ".dov");
    });
    if (const std::optional<TDwaSelectType> other =
            drawingsOnly ? UnlistedKindOf(typedExt, FOutFileAry) : std::nullopt) {
        const std::string theirs = SaveFileTypeOf(*other).Caption, ours = SaveFileTypeOf(kind).Caption;
        SaveDialogTell()(FDlgOwner, "[" + win::ExtractFileName(d.FileName()) + "] は " + theirs +
                                        " の名前です。\r\nここでは " + ours + " を保存します。\r\n" + theirs +
                                        " は「ファイルに書き出し」で保存してください");
        FFileName = d.FileName();
        FSelectType = kind;
        return Execute();
    }
    if (!SameExt(typedExt, SaveFileTypeOf(kind).Ext))
        for (TDwaSelectType k : FOutFileAry)
            if (SameExt(typedExt, SaveFileTypeOf(k).Ext)) {
                kind = k;
                break;
            }
    const std::string name = NameWithKindExt(d.FileName(), SaveFileTypeOf(kind).Ext);
    if (win::FileExists(name)) {
        char text[1024];
        std::snprintf(text, sizeof text, "[%s]を上書きしますか？", name.c_str());
        if (!SaveDialogAskOverwrite()(FDlgOwner, text))
            return false;
    }
    if (FInitialDir.empty()) {
        const size_t s = name.find_last_of('/');
        if (s != std::string::npos)
            WriteRegFolder(name.substr(0, s + 1), "SAVEPATH");
    }
    FFileName = name;
    FSelectType = kind;
    return true;
}

TTellUser& SaveDialogTell() {
    static TTellUser tell = [](QWidget* owner, const std::string& text) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("確認"), Q(text), QMessageBox::Ok, owner);
        box.exec();
    };
    return tell;
}

int32_t AskOverwriteAll(const std::string& text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), Q(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return 0;
    case QMessageBox::No:
        return 1;
    case QMessageBox::YesToAll:
        return 2;
    default:
        return 3;
    }
}

} // namespace kel

using namespace kel;

bool brelSaveDialog(TDwaSaveDialogRec* Rec) {
    return CBoundary(false, [&] {
        if (!Rec)
            return false;
        TDwaSaveDialog dlg;
        dlg.FDlgOwner = LiveWidget(Rec->DlgOwner);
        dlg.FFileTypes = Rec->FileTypes;
        dlg.FDxfMode = Rec->DxfMode;
        dlg.FFileName = Rec->FileName;
        dlg.FSelectType = Rec->SelectType;
        dlg.FHelpFile = Rec->HelpFile;
        dlg.FHelpID = Rec->HelpContext;
        dlg.FInitialDir = Rec->InitialDir;
        TLuDxfOptForm& form = dlg.Dialog().Form();
        if (Rec->InOption) {
            CopyDxfOptions(form, *Rec->InOption);
        } else {
            form.SetWmfFine(true);
            form.SetDivArc(true);
            form.SetDisconnectARA(true);
            form.SetHatchSolid(false);
        }
        if (Rec->HelpFile.empty())
            dlg.Dialog().SetShowHelp(false);
        if (!dlg.Execute())
            return false;
        auto out = std::make_shared<TDxfOption>();
        CopyDxfOptions(*out, form);
        Rec->FileName = dlg.FFileName;
        Rec->SelectType = dlg.FSelectType;
        Rec->OutOption = out;
        SaveDxfOptDefaults(Rec->DxfMode, Rec->FileTypes, *out);
        return true;
    });
}
