#include "viewer/dialogs/ui/SmallForms.h"

#include <QMenu> // KelGrid.h needs the whole class

#include "engine/controls/ui/KelGrid.h"
#include "engine/controls/ui/QtMessageDialogs.h"
#include "viewer/dialogs/DriveSettings.h"
#include "viewer/dialogs/ui/FormHelpers.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kel {

namespace {
QDoubleSpinBox* Number(QWidget* parent, double value, double min, double max) {
    auto* e = new QDoubleSpinBox(parent);
    e->setDecimals(3);
    e->setRange(min, max);
    e->setValue(value);
    return e;
}
} // namespace

// ---------------------------------------------------------------- pause

TTeskRD1GForm::TTeskRD1GForm(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(Q("一時停止位置の追加"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtName = new QLineEdit(Q("停止位置"), this);
    edtName->setToolTip(Q("Edit: 一時停止位置の名称入力"));
    form->addRow(Q("停止位置"), edtName);
    cmbMode = new QComboBox(this);
    for (const char* m : kPauseModeNames)
        cmbMode->addItem(Q(m));
    form->addRow(Q("停止中の動作"), cmbMode);
    auto* grp = new QGroupBox(Q("一時停止"), this);
    auto* gl = new QHBoxLayout(grp);
    rbNo = new QRadioButton(Q("しない"), grp);
    rbYes = new QRadioButton(Q("する"), grp);
    gl->addWidget(rbNo);
    gl->addWidget(rbYes);
    form->addRow(grp);
    edtTime = Number(this, 3.0, 0, 9999);
    form->addRow(Q("停止時間(秒)"), edtTime);
    edtOffset = Number(this, 0.0, -99999999, 99999999);
    form->addRow(Q("停止位置の補正値(m)"), edtOffset);
    form->addRow(new QLabel(Q("首振り角(度)"), this));
    edtAngleL = Number(this, 30.0, 0, 180);
    edtAngleR = Number(this, 30.0, 0, 180);
    form->addRow(Q("左方向"), edtAngleL);
    form->addRow(Q("右方向"), edtAngleR);
    FRvinPanel = new QWidget(this);
    auto* rf = new QFormLayout(FRvinPanel);
    rf->setContentsMargins(0, 0, 0, 0);
    cmbRvinName = new QComboBox(FRvinPanel);
    cmbStopPosition = new QComboBox(FRvinPanel);
    for (const char* s : kStopPositionNames)
        cmbStopPosition->addItem(Q(s));
    rf->addRow(Q("交差点名"), cmbRvinName);
    rf->addRow(Q("交差点停止位置"), cmbStopPosition);
    btnOK = new QPushButton(Q("OK"), this);
    btnCancel = new QPushButton(Q("キャンセル"), this);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnOK);
    row->addWidget(btnCancel);
    lay->addLayout(form);
    lay->addWidget(FRvinPanel);
    lay->addLayout(row);
    connect(btnOK, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Reset(0);
    ShowRvin(false);
}

void TTeskRD1GForm::Reset(std::size_t PauseCount) {
    edtName->setText(Q(ProposedPauseName(PauseCount)));
    cmbMode->setCurrentIndex(0);
    rbYes->setChecked(true);
    edtTime->setValue(3.0);
    edtOffset->setValue(0.0);
    edtAngleL->setValue(30.0);
    edtAngleR->setValue(30.0);
}

void TTeskRD1GForm::ShowRvin(bool Show) {
    FRvinPanel->setVisible(Show);
    // Client height 360 with the intersection controls, 290 without them.
    const int h = Show ? 360 : 290;
    setMinimumHeight(h);
    resize(width(), h);
}

void TTeskRD1GForm::Init(std::size_t PauseCount, std::int32_t RouteIdx, double Sta, TAddPause Add) {
    Reset(PauseCount);
    FIsRvin = false;
    FRouteIdx = RouteIdx;
    FSta = Sta;
    FAdd = std::move(Add);
    ShowRvin(false);
    dwaCenterWindow(nullptr, this, true);
}

void TTeskRD1GForm::InitRvin(std::size_t PauseCount, const std::vector<std::string>& Names, TAddPause Add) {
    Reset(PauseCount);
    FIsRvin = true;
    FAdd = std::move(Add);
    cmbRvinName->clear();
    for (const auto& n : Names)
        cmbRvinName->addItem(Q(n));
    cmbRvinName->setCurrentIndex(Names.empty() ? -1 : 0);
    cmbStopPosition->setCurrentIndex(0);
    ShowRvin(true);
    dwaCenterWindow(nullptr, this, true);
}

TPauseDialogValues TTeskRD1GForm::Values() const {
    TPauseDialogValues v;
    v.IsRvin = FIsRvin;
    v.RouteIdx = FRouteIdx;
    v.Sta = FSta;
    v.Name = U(edtName->text());
    v.Mode = cmbMode->currentIndex();
    v.EnableFlg = rbYes->isChecked();
    v.Time = edtTime->value();
    v.Offset = edtOffset->value();
    v.SwingAngleL = edtAngleL->value();
    v.SwingAngleR = edtAngleR->value();
    v.RvinName = U(cmbRvinName->currentText());
    v.StopPosition = cmbStopPosition->currentIndex();
    return v;
}

void TTeskRD1GForm::OkClick() {
    const TPauseDialogValues v = Values();
    if (v.Name.empty()) {
        ShowError(kPauseNameEmpty, "");
        return;
    }
    if (FAdd)
        FAdd(MakePauseInfo(v));
    accept();
}

bool AddRvinPause(QWidget* Owner, const std::vector<std::string>& RvinNames, std::size_t PauseCount,
                  const TAddPause& Add) {
    if (RvinNames.empty())
        return false;
    TTeskRD1GForm f(Owner);
    f.InitRvin(PauseCount, RvinNames, Add);
    return f.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- partner

TTeskRD14Form::TTeskRD14Form(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(Q("2画面走行を行うVelmarの選択"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(Q("起動中のVelmar一覧"), this));
    lstOpRoad = new QListWidget(this);
    lay->addWidget(lstOpRoad);
    grpDivision = new QGroupBox(Q("画面分割方法"), this);
    auto* gl = new QVBoxLayout(grpDivision);
    for (const char* n : kTwoScreenTypeNames) {
        auto* rb = new QRadioButton(Q(n), grpDivision);
        Divisions.push_back(rb);
        gl->addWidget(rb);
    }
    Divisions[0]->setChecked(true);
    lay->addWidget(grpDivision);
    AddOkCancel(this, lay, btnOK, btnCancel, "OK", "キャンセル", true);
    connect(lstOpRoad, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    UseDesignSizeAsMinimum(this);
    setObjectName("TTeskRD14Form");
    RestorePlacement(this);
    SetDivision(ReadFormInt("TTeskRD14Form", "Division", 0));
}

std::int32_t TTeskRD14Form::Division() const {
    for (std::size_t i = 0; i < Divisions.size(); ++i)
        if (Divisions[i]->isChecked())
            return static_cast<std::int32_t>(i);
    return 0;
}

void TTeskRD14Form::SetDivision(std::int32_t i) {
    if (i >= 0 && i < static_cast<std::int32_t>(Divisions.size()))
        Divisions[static_cast<std::size_t>(i)]->setChecked(true);
}

bool SelectPartnerWindow(QWidget* Owner, const std::vector<std::string>& Names, std::int32_t& Index,
                         std::int32_t& Division, const std::function<void(TTeskRD14Form&)>& Prepare) {
    Index = -1;
    Division = 0;
    if (Names.empty()) {
        ShowInformation(kNoPartner, "情報");
        return false;
    }
    TTeskRD14Form f(Owner);
    for (const auto& n : Names)
        f.lstOpRoad->addItem(Q(n));
    f.lstOpRoad->setCurrentRow(0);
    dwaCenterWindow(nullptr, &f, true);
    if (Prepare)
        Prepare(f);
    const int r = f.exec();
    SavePlacement(&f);
    WriteFormInt("TTeskRD14Form", "Division", f.Division());
    if (r != QDialog::Accepted)
        return false;
    Index = f.lstOpRoad->currentRow();
    Division = f.Division();
    return Index >= 0;
}

// ---------------------------------------------------------------- view settings

TTeskRD04Form::TTeskRD04Form(QWidget* Owner) : QDialog(Owner) {
    setWindowTitle(Q("視界設定"));
    auto* lay = new QVBoxLayout(this);
    gridValue = new TKelGrid(this);
    gridValue->SetColCount(2);
    gridValue->SetRowCount(3);
    gridValue->SetFixedCols(1);
    gridValue->SetFixedRows(1);
    gridValue->SetCells(1, 0, "値");
    gridValue->SetCells(0, 1, "画角[度]");
    gridValue->SetCells(0, 2, "視界距離[m]");
    gridValue->SetCellType(1, 1, ckInput);
    gridValue->SetCellType(1, 2, ckInput);
    // The titles whole, and room for the largest values (180.00, 99999).
    const QFontMetrics fm(gridValue->font());
    const int titles = std::max(fm.horizontalAdvance(Q("画角[度]")), fm.horizontalAdvance(Q("視界距離[m]")));
    const int values =
        std::max(fm.horizontalAdvance(Q("値")), fm.horizontalAdvance(QStringLiteral("99999.99")));
    gridValue->SetColWidths(0, std::max(gridValue->DefaultColWidth(), titles + 8));
    gridValue->SetColWidths(1, std::max(gridValue->DefaultColWidth(), values + 8));
    int cx = 0, cy = 0;
    gridValue->CalcClientSize(cx, cy);
    gridValue->setMinimumSize(cx + 2 * gridValue->frameWidth(), cy + 2 * gridValue->frameWidth());
    lay->addWidget(gridValue);
    AddOkCancel(this, lay, btnOK, btnCancel, "OK(&O)", "ｷｬﾝｾﾙ(&C)", true);
    gridValue->OnClick = [this] { CheckLeftCellOnClick(*gridValue, CheckViewSettingsCell, FBkPos); };
    gridValue->OnGridClipboardEvent = [this](TMGClipboardAction a, const TGridRect& r) {
        CheckClipboardCells(*gridValue, a, r, CheckViewSettingsCell);
    };
    gridValue->installEventFilter(this);
    UseDesignSizeAsMinimum(this);
}

bool TTeskRD04Form::eventFilter(QObject* o, QEvent* e) {
    if (o == gridValue && e->type() == QEvent::FocusOut)
        CheckCellOnExit(*gridValue, CheckViewSettingsCell, FBkPos);
    return QDialog::eventFilter(o, e);
}

bool ShowViewSettings(QWidget* Owner, double& AngleOfView, std::int32_t& Visibility,
                      const std::function<void(TTeskRD04Form&)>& Prepare) {
    TTeskRD04Form f(Owner);
    FillViewSettingsGrid(*f.gridValue, AngleOfView, Visibility);
    f.FBkPos = kNoCell;
    dwaCenterOnOwner(&f, false);
    if (Prepare)
        Prepare(f);
    if (f.exec() != QDialog::Accepted)
        return false;
    // The cell being edited is checked as it is left.
    CheckViewSettingsCell(*f.gridValue, f.gridValue->Col(), f.gridValue->Row());
    ReadViewSettingsGrid(*f.gridValue, AngleOfView, Visibility);
    return true;
}

// ---------------------------------------------------------------- key help

TTeskRD03Form::TTeskRD03Form(QWidget* Owner, bool ViewerMode) : QWidget(Owner, Qt::Tool) {
    setWindowTitle(Q("視点移動ショートカットキー"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const QString text = Q(KeyHelpText(ViewerMode));
    Memo1->setPlainText(text);
    lay->addWidget(Memo1);
    // The memo's size for the whole table: every line as laid out (a
    // fallback font for the Japanese text may make lines taller than the
    // memo's own font), the document margins, the frame and the scroll
    // bar, and a line to spare; no larger than the screen.
    const QTextDocument* doc = Memo1->document();
    double textW = 0, textH = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        textH += r.height();
        if (const QTextLayout* tl = b.layout())
            for (int i = 0; i < tl->lineCount(); ++i)
                textW = std::max(textW, tl->lineAt(i).naturalTextWidth());
    }
    const double lineH =
        doc->blockCount() > 0 ? textH / doc->blockCount() : Memo1->fontMetrics().lineSpacing();
    const int margin = static_cast<int>(std::ceil(doc->documentMargin())) * 2;
    const int frame = Memo1->frameWidth() * 2;
    int w = static_cast<int>(std::ceil(textW)) + margin + frame +
            Memo1->verticalScrollBar()->sizeHint().width() + Memo1->fontMetrics().averageCharWidth() * 2;
    int h = static_cast<int>(std::ceil(textH + lineH)) + margin + frame;
    if (const QScreen* scr = Owner ? Owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect avail = scr->availableGeometry();
        w = std::min(w, avail.width());
        h = std::min(h, avail.height());
    }
    resize(w, h);
}

void TTeskRD03Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace kel
