#include "engine/tools/ui/HeightToolForms.h"

#include "engine/tools/ui/MeshSettingsForm.h"
#include "engine/tools/ui/ToolFormLink.h"
#include "engine/tools/ui/ToolFormPlace.h"

#include "engine/tools/ConnectFigures.h"
#include "engine/tools/ui/MakeLineForm.h"
#include "engine/tools/ui/ShapeToolForms.h"

#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditSettings.h"
#include "engine/tools/SelectConditions.h"
#include "engine/tools/ui/ConnProgressForm.h"
#include "engine/tools/ui/HeightInputForm.h"
#include "engine/tools/ui/Lin00Dialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kel {

// ---------------------------------------------------------------------------

THOPForm::THOPForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("HOPForm"));
    setWindowTitle(QStringLiteral("標高値調整"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QVBoxLayout(this);
    auto* target = new QGroupBox(QStringLiteral("処理対象"), this);
    auto* tl = new QVBoxLayout(target);
    cbxSele = new QComboBox(target);
    cbxSele->setObjectName(QStringLiteral("cbxSele"));
    cbxSele->setMaxVisibleItems(16);
    chkTin = new QCheckBox(QStringLiteral("面データを処理対象に含める"), target);
    chkTin->setObjectName(QStringLiteral("chkTin"));
    chkTin->setChecked(true);
    tl->addWidget(cbxSele);
    tl->addWidget(chkTin);
    auto* set = new QGroupBox(QStringLiteral("調整設定"), this);
    auto* sl = new QGridLayout(set);
    cbxOp = new QComboBox(set);
    cbxOp->setObjectName(QStringLiteral("cbxOp"));
    cbxOp->addItems({QStringLiteral("＋"), QStringLiteral("－"), QStringLiteral("×"), QStringLiteral("÷")});
    cbxOp->setCurrentIndex(3);
    edtValue = new TDblEdit(set);
    edtValue->setObjectName(QStringLiteral("edtValue"));
    edtValue->EditStyle().SetSKeta(6);
    edtValue->EditStyle().SetKeta(19);
    edtValue->setMaxLength(25);
    edtValue->SetValue(1000);
    sl->addWidget(new QLabel(QStringLiteral("演算"), set), 0, 0);
    sl->addWidget(cbxOp, 0, 1);
    sl->addWidget(new QLabel(QStringLiteral("係数"), set), 1, 0);
    sl->addWidget(edtValue, 1, 1);
    btnOk = new QPushButton(QStringLiteral("調整実行(&A)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    lay->addWidget(target);
    lay->addWidget(set);
    lay->addWidget(btnOk);
    resize(278, 165);
    setMinimumSize(sizeHint().boundedTo(QSize(278, 165)));
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
}

THOPForm::~THOPForm() {
    if (FToolMgr) {
        TBrelValueCache& v = FToolMgr->Values();
        v.WriteInteger("HopSelMode", HOpSeleMode());
        v.WriteBoolean("HOpTinFlg", HOpTinFlg());
        v.WriteInteger("HopIdx", HOpIdx());
        v.WriteDouble("HopValue", HOpValue());
        StorePlace(this, FToolMgr, "THOPForm");
    }
}

void THOPForm::InitForm(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    PlaceFromCache(this, FToolMgr, "THOPForm");
    cbxSele->clear();
    if (FToolMgr && FToolMgr->IsLuMode())
        cbxSele->addItem(QStringLiteral("選択中の図形"), 0);
    cbxSele->addItem(QStringLiteral("全ての図形"), 1);
    cbxSele->addItem(QStringLiteral("無し"), 2);
    if (!FToolMgr)
        return;
    const TBrelValueCache& v = FToolMgr->Values();
    SetHOpSeleMode(v.ReadInteger("HopSelMode", 0));
    chkTin->setChecked(v.ReadBoolean("HOpTinFlg", true));
    {
        const QSignalBlocker block(cbxOp);
        cbxOp->setCurrentIndex(v.ReadInteger("HopIdx", 3));
    }
    edtValue->SetValue(v.ReadDouble("HopValue", 1000));
}

int32_t THOPForm::HOpSeleMode() {
    return cbxSele->currentIndex() < 0 ? -1 : cbxSele->currentData().toInt();
}

void THOPForm::SetHOpSeleMode(int32_t code) {
    const int i = cbxSele->findData(code);
    cbxSele->setCurrentIndex(i < 0 ? 0 : i);
}

bool THOPForm::HOpTinFlg() {
    return chkTin->isChecked();
}

int32_t THOPForm::HOpIdx() {
    return cbxOp->currentIndex();
}

double THOPForm::HOpValue() {
    return edtValue->Value();
}

void THOPForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TOwnedForm::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------

TLuConn10Form::TLuConn10Form(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuConn10Form"));
    setWindowTitle(QStringLiteral("図形の自動接続"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QVBoxLayout(this);
    auto* row = new QGridLayout();
    edtLimit = new TDblEdit(this);
    edtLimit->setObjectName(QStringLiteral("edtLimit"));
    edtLimit->EditStyle().SetSKeta(5);
    btnRun = new QPushButton(QStringLiteral("実行"), this);
    btnRun->setObjectName(QStringLiteral("btnRun"));
    row->addWidget(new QLabel(QStringLiteral("接続距離"), this), 0, 0);
    row->addWidget(edtLimit, 0, 1);
    row->addWidget(btnRun, 0, 2);
    chkEnablePolygon = new QCheckBox(QStringLiteral("同図形の端点も接続対象に含める"), this);
    chkEnablePolygon->setObjectName(QStringLiteral("chkEnablePolygon"));
    GroupBox1 = new QGroupBox(QStringLiteral("接続対象とする図形"), this);
    auto* gl = new QVBoxLayout(GroupBox1);
    chkLine = new QCheckBox(QStringLiteral("線分"), GroupBox1);
    chkArc = new QCheckBox(QStringLiteral("円弧"), GroupBox1);
    chkPoly = new QCheckBox(QStringLiteral("折れ線"), GroupBox1);
    for (QCheckBox* c : {chkLine, chkArc, chkPoly}) {
        c->setChecked(true);
        gl->addWidget(c);
    }
    lay->addLayout(row);
    lay->addWidget(chkEnablePolygon);
    lay->addWidget(GroupBox1);
    edtLimit->SetValue(ReadRegDouble("TeskLu", "AutoConnectLimit", 0.5));
    chkEnablePolygon->setChecked(ReadRegBool("TeskLu", "ConnectWithSelf", false));
    SetDebug(false);
    QObject::connect(btnRun, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
}

TLuConn10Form::~TLuConn10Form() {
    TRegWriteBatch batch;
    WriteRegDouble("TeskLu", "AutoConnectLimit", edtLimit->Value());
    WriteRegBool("TeskLu", "ConnectWithSelf", chkEnablePolygon->isChecked());
    StorePlace(this, FToolMgr, "TLuConn10Form");
}

void TLuConn10Form::Init(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    PlaceFromCache(this, FToolMgr, "TLuConn10Form");
}

double TLuConn10Form::Limit() {
    return edtLimit->Value();
}
bool TLuConn10Form::AllowLine() {
    return chkLine->isChecked();
}
bool TLuConn10Form::AllowArc() {
    return chkArc->isChecked();
}
bool TLuConn10Form::AllowPoly() {
    return chkPoly->isChecked();
}
bool TLuConn10Form::EnablePolygon() {
    return chkEnablePolygon->isChecked();
}

void TLuConn10Form::SetDebug(bool on) {
    // Outside debug mode the kinds stay at their defaults (all on).
    GroupBox1->setEnabled(on);
    GroupBox1->setVisible(on);
    adjustSize();
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------

TLuY00Form::TLuY00Form(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuY00Form"));
    setWindowTitle(QStringLiteral("抑制設定"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    sbnCalcOn = new QPushButton(QStringLiteral("抑制"), this);
    sbnCalcOn->setObjectName(QStringLiteral("sbnCalcOn"));
    sbnCalcOff = new QPushButton(QStringLiteral("解除"), this);
    sbnCalcOff->setObjectName(QStringLiteral("sbnCalcOff"));
    row->addWidget(sbnCalcOn);
    row->addWidget(sbnCalcOff);
    GroupBox1 = new QGroupBox(QStringLiteral("処理対象"), this);
    auto* gl = new QGridLayout(GroupBox1);
    cbxSele = new QComboBox(GroupBox1);
    cbxSele->setObjectName(QStringLiteral("cbxSele"));
    edtLimit = new TDblEdit(GroupBox1);
    edtLimit->setObjectName(QStringLiteral("edtLimit"));
    edtLimit->EditStyle().SetSKeta(5);
    edtLimit->SetValue(0);
    gl->addWidget(cbxSele, 0, 0, 1, 2);
    gl->addWidget(new QLabel(QStringLiteral("標高値"), GroupBox1), 1, 0);
    gl->addWidget(edtLimit, 1, 1);
    lay->addLayout(row);
    lay->addWidget(GroupBox1);
    UpdateMode(false);
    QObject::connect(sbnCalcOn, &QPushButton::clicked, this, [this] {
        if (OnCalcOnClick)
            OnCalcOnClick();
    });
    QObject::connect(sbnCalcOff, &QPushButton::clicked, this, [this] {
        if (OnCalcOffClick)
            OnCalcOffClick();
    });
    QObject::connect(cbxSele, &QComboBox::currentIndexChanged, this, [this] { UpdateEdit(); });
}

TLuY00Form::~TLuY00Form() {
    if (FToolMgr) {
        FToolMgr->Values().WriteDouble("TLuY00FormedtLimit", Limit());
        FToolMgr->Values().WriteInteger("TLuY00FormcbxSele", cbxSele->currentIndex());
        StorePlace(this, FToolMgr, "TLuY00Form");
    }
}

void TLuY00Form::Init(TBrelToolManager* AToolMgr, bool simple) {
    FToolMgr = AToolMgr;
    UpdateMode(simple);
    PlaceFromCache(this, FToolMgr, "TLuY00Form");
    if (FToolMgr) {
        edtLimit->SetValue(FToolMgr->Values().ReadDouble("TLuY00FormedtLimit", 0));
        const int32_t i = FToolMgr->Values().ReadInteger("TLuY00FormcbxSele", 0);
        cbxSele->setCurrentIndex(i >= 0 && i < cbxSele->count() ? i : 0);
    }
    UpdateEdit();
}

void TLuY00Form::UpdateMode(bool simple) {
    const int keep = cbxSele->currentIndex();
    const QSignalBlocker block(cbxSele);
    cbxSele->clear();
    static const char* const names[] = {"指定標高以下", "指定標高以上", "標高未入力の図形",
                                        "標高入力済み図形"};
    if (!simple)
        cbxSele->addItem(QStringLiteral("指定なし(選択中の図形)"), 0);
    for (int i = 0; i < 4; ++i)
        cbxSele->addItem(QString::fromUtf8(names[i]), i + 1);
    if (simple)
        cbxSele->addItem(QStringLiteral("指定なし(全図形)"), 0);
    cbxSele->setCurrentIndex(std::clamp(keep, 0, cbxSele->count() - 1));
    UpdateEdit();
}

void TLuY00Form::UpdateEdit() {
    const int32_t c = SelectIndex();
    edtLimit->setEnabled(c == 1 || c == 2);
}

int32_t TLuY00Form::SelectIndex() const {
    return cbxSele->currentIndex() < 0 ? 0 : cbxSele->currentData().toInt();
}

double TLuY00Form::Limit() const {
    return edtLimit->Value();
}

// ---------------------------------------------------------------------------

TLuLin00Form::TLuLin00Form(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuLin00Form"));
    setWindowTitle(QStringLiteral("図形プロパティ設定"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QGridLayout(this);
    chkHinFlg = new QCheckBox(QStringLiteral("標高入力済み"), this);
    chkHinFlg->setObjectName(QStringLiteral("chkHinFlg"));
    chkHinFlg->setTristate(true);
    sbnHeightClear = new QPushButton(QStringLiteral("標高クリア"), this);
    sbnHeightClear->setObjectName(QStringLiteral("sbnHeightClear"));
    cbxLayer = new QComboBox(this);
    cbxLayer->setObjectName(QStringLiteral("cbxLayer"));
    cbxLayer->setMaxVisibleItems(20);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    sbnColor = new QPushButton(QStringLiteral("..."), this);
    sbnColor->setObjectName(QStringLiteral("sbnColor"));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    sbnLineStyle = new QPushButton(QStringLiteral("..."), this);
    sbnLineStyle->setObjectName(QStringLiteral("sbnLineStyle"));
    sbnApply_Line = new QPushButton(QStringLiteral("適用"), this);
    sbnApply_Line->setObjectName(QStringLiteral("sbnApply_Line"));
    lay->addWidget(chkHinFlg, 0, 0, 1, 2);
    lay->addWidget(sbnHeightClear, 0, 2);
    lay->addWidget(new QLabel(QStringLiteral("画層"), this), 1, 0);
    lay->addWidget(cbxLayer, 1, 1, 1, 2);
    lay->addWidget(new QLabel(QStringLiteral("色"), this), 2, 0);
    lay->addWidget(Image1, 2, 1);
    lay->addWidget(sbnColor, 2, 2);
    lay->addWidget(new QLabel(QStringLiteral("線種"), this), 3, 0);
    lay->addWidget(Image2, 3, 1);
    lay->addWidget(sbnLineStyle, 3, 2);
    lay->addWidget(sbnApply_Line, 3, 3);
    SetHInFlg(2);
    DrawAll();
    QObject::connect(sbnColor, &QPushButton::clicked, this, [this] { sbnColorClick(); });
    QObject::connect(sbnLineStyle, &QPushButton::clicked, this, [this] { sbnLineStyleClick(); });
    QObject::connect(sbnHeightClear, &QPushButton::clicked, this, [this] { sbnHeightClearClick(); });
    QObject::connect(sbnApply_Line, &QPushButton::clicked, this, [this] { sbnApply_LineClick(); });
}

TLuLin00Form::~TLuLin00Form() {
    StorePlace(this, FToolMgr, "TLuLin00Form");
}

void TLuLin00Form::Init(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    PlaceFromCache(this, FToolMgr, "TLuLin00Form");
}

void TLuLin00Form::SetLayerList(const TNamedNumbers& layers) {
    const QSignalBlocker block(cbxLayer);
    cbxLayer->clear();
    for (const auto& [name, no] : layers)
        cbxLayer->addItem(QString::fromStdString(name), no);
    cbxLayer->setCurrentIndex(-1);
}

int32_t TLuLin00Form::LayerIndex() const {
    return cbxLayer->currentIndex() < 0 ? -1 : cbxLayer->currentData().toInt();
}

void TLuLin00Form::SetLayerIndex(int32_t v) {
    cbxLayer->setCurrentIndex(cbxLayer->findData(v));
}

void TLuLin00Form::SetColorNo(int32_t v) {
    FColor = v;
    DrawAll();
}

void TLuLin00Form::SetLineStyle(int32_t v) {
    FStyle = v;
    DrawAll();
}

int32_t TLuLin00Form::HInFlg() const {
    switch (chkHinFlg->checkState()) {
    case Qt::Unchecked:
        return 0;
    case Qt::Checked:
        return 1;
    default:
        return 2;
    }
}

void TLuLin00Form::SetHInFlg(int32_t v) {
    chkHinFlg->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
}

QString TLuLin00Form::ColorSampleText() const {
    return FColor == 256 ? QStringLiteral("画層に従う") : QString();
}

QString TLuLin00Form::StyleSampleText() const {
    return FStyle == 256 ? QStringLiteral("画層に従う") : QString();
}

void TLuLin00Form::DrawAll() {
    // The value 256 reads "画層に従う"; none shows a hatched sample; a value
    // shows its number beside the line sample.
    auto draw = [](QLabel* l, int32_t v, const QString& byLayer) {
        if (v == 256) {
            l->setText(byLayer);
            l->setStyleSheet(QStringLiteral("background: white;"));
        } else if (v < 0) {
            l->setText(QString());
            l->setStyleSheet(QStringLiteral("background: white; border: 1px solid black;"));
        } else {
            l->setText(QString::number(v));
            l->setStyleSheet(QString());
        }
    };
    draw(Image1, FColor, ColorSampleText());
    draw(Image2, FStyle, StyleSampleText());
}

void TLuLin00Form::sbnColorClick() {
    int32_t c = FColor <= 0 ? 7 : FColor;
    const int32_t start = c;
    if (PickColor && PickColor(this, c) && c != start)
        SetColorNo(c);
}

void TLuLin00Form::sbnLineStyleClick() {
    int32_t s = FStyle;
    if (PickLineStyle && PickLineStyle(this, s))
        SetLineStyle(s);
}

void TLuLin00Form::sbnHeightClearClick() {
    if (!FIsSelect) {
        if (Inform)
            Inform(QStringLiteral("図形が選択されていません。"));
        return;
    }
    if (!Ask ||
        !Ask(QStringLiteral(
            "選択中の図形の標高をクリアし、標高入力済みのチェックを外します。\r\n\r\nよろしいですか？")))
        return;
    chkHinFlg->setCheckState(Qt::Unchecked);
    if (OnApplyHClear)
        OnApplyHClear();
    if (OnApplyHInFlg)
        OnApplyHInFlg();
}

void TLuLin00Form::sbnApply_LineClick() {
    if (!EnableLayer() && !EnableColor() && !EnableStyle() && !EnableHInFlg())
        return;
    if (OnBeginApply)
        OnBeginApply();
    if (OnApplyLayer && EnableLayer())
        OnApplyLayer();
    if (OnApplyColor && EnableColor())
        OnApplyColor();
    if (OnApplyLStyle && EnableStyle())
        OnApplyLStyle();
    if (OnApplyHInFlg && EnableHInFlg())
        OnApplyHInFlg();
    if (OnEndApply)
        OnEndApply();
}

// ---------------------------------------------------------------------------

TTinHeightForm::TTinHeightForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("TinHeightForm"));
    setWindowTitle(QStringLiteral("面データから高さ取得"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("高さ取得設定"), this);
    auto* gl = new QVBoxLayout(group);
    chkUnderZero = new QCheckBox(QStringLiteral("標高0m以下の座標のみ高さ設定"), group);
    chkArcPolyMode = new QCheckBox(QStringLiteral("円弧上/楕円弧上に高さ設定"), group);
    chkInterMode = new QCheckBox(QStringLiteral("面データとの交点位置に座標挿入"), group);
    chkCalcHeight = new QCheckBox(QStringLiteral("Z値9999/0/-9999(m)の頂点高さを補間計算"), group);
    chkCalcHeight->setChecked(true);
    for (QCheckBox* c : {chkUnderZero, chkArcPolyMode, chkInterMode, chkCalcHeight})
        gl->addWidget(c);
    btnOk = new QPushButton(QStringLiteral("適用(&A)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    lay->addWidget(group);
    lay->addWidget(btnOk);
    setMinimumSize(sizeHint());
    QObject::connect(btnOk, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
}

TTinHeightForm::~TTinHeightForm() {
    if (!FToolMgr)
        return;
    TBrelValueCache& v = FToolMgr->Values();
    v.WriteBoolean("TTinHeightForm-UnderZero", chkUnderZero->isChecked());
    v.WriteBoolean("TTinHeightForm-ArcPolyMode", chkArcPolyMode->isChecked());
    v.WriteBoolean("TTinHeightForm-IntegerMode", chkInterMode->isChecked());
    v.WriteBoolean("TTinHeightForm-CalcHeightMode", chkCalcHeight->isChecked());
    StorePlace(this, FToolMgr, "TTinHeightForm");
}

void TTinHeightForm::InitForm(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    if (!FToolMgr)
        return;
    PlaceFromCache(this, FToolMgr, "TTinHeightForm");
    const TBrelValueCache& v = FToolMgr->Values();
    chkUnderZero->setChecked(v.ReadBoolean("TTinHeightForm-UnderZero", false));
    chkArcPolyMode->setChecked(v.ReadBoolean("TTinHeightForm-ArcPolyMode", false));
    chkInterMode->setChecked(v.ReadBoolean("TTinHeightForm-IntegerMode", false));
    chkCalcHeight->setChecked(v.ReadBoolean("TTinHeightForm-CalcHeightMode", true));
}

void TTinHeightForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TOwnedForm::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------

TLuS00Form::TLuS00Form(QWidget* owner, IBrelInterface* window, bool debug)
    : TLuToolForm(owner), FWindow(window), FDebug(debug) {
    setObjectName(QStringLiteral("LuS00Form"));
    setWindowTitle(QStringLiteral("条件指定による図形選択"));
    SetCommonEventPass(etNCPass);
    auto* lay = new QVBoxLayout(this);
    auto* row = new QHBoxLayout();
    SpeedButton1 = new QPushButton(QStringLiteral("選択"), this);
    SpeedButton2 = new QPushButton(QStringLiteral("解除"), this);
    row->addWidget(SpeedButton1);
    row->addWidget(SpeedButton2);
    auto* group = new QGroupBox(QStringLiteral("処理対象"), this);
    auto* gl = new QGridLayout(group);
    cbxSele = new QComboBox(group);
    cbxSele->setObjectName(QStringLiteral("cbxSele"));
    lblParam = new QLabel(group);
    edtLimit = new TDblEdit(group);
    edtLimit->setObjectName(QStringLiteral("edtLimit"));
    edtLimit->EditStyle().SetSKeta(5);
    edtLimit->SetValue(0);
    cbxLayerName = new QComboBox(group);
    cbxShape = new QComboBox(group);
    edtText = new QLineEdit(group);
    gl->addWidget(cbxSele, 0, 0, 1, 2);
    gl->addWidget(lblParam, 1, 0);
    for (QWidget* w : {static_cast<QWidget*>(edtLimit), static_cast<QWidget*>(cbxLayerName),
                       static_cast<QWidget*>(cbxShape), static_cast<QWidget*>(edtText)})
        gl->addWidget(w, 1, 1);
    lay->addLayout(row);
    lay->addWidget(group);
    const auto& conds = SelectConditions();
    for (int32_t i = 0; i < kSelectConditionCount; ++i)
        if (!conds[size_t(i)].InHouse || FDebug)
            cbxSele->addItem((conds[size_t(i)].InHouse ? QStringLiteral("[社内]") : QString()) +
                                 QString::fromUtf8(conds[size_t(i)].Name),
                             i);
    const auto& kinds = FigureKinds();
    for (int32_t i = 0; i < kFigureKindCount; ++i)
        if (!kinds[size_t(i)].InHouse || FDebug)
            cbxShape->addItem((kinds[size_t(i)].InHouse ? QStringLiteral("[社内]") : QString()) +
                                  QString::fromUtf8(kinds[size_t(i)].Name),
                              i);
    cbxSele->setCurrentIndex(0);
    cbxShape->setCurrentIndex(0);
    InitLayerList();
    UpdateEdit();
    QObject::connect(cbxSele, &QComboBox::currentIndexChanged, this, [this] { UpdateEdit(); });
    QObject::connect(SpeedButton1, &QPushButton::clicked, this, [this] {
        if (OnSelectClick)
            OnSelectClick();
    });
    QObject::connect(SpeedButton2, &QPushButton::clicked, this, [this] {
        if (OnUnSelectClick)
            OnUnSelectClick();
    });
}

TLuS00Form::~TLuS00Form() {
    if (!FToolMgr)
        return;
    TBrelValueCache& v = FToolMgr->Values();
    v.WriteDouble("TLuS00FormedtLimit", edtLimit->Value());
    v.WriteComboBoxIndex("TLuS00Form", "cbxSele", cbxSele->currentIndex());
    v.WriteComboBoxIndex("TLuS00Form", "cbxShape", cbxShape->currentIndex());
    StorePlace(this, FToolMgr, "TLuS00Form");
}

void TLuS00Form::InitForm(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    if (!FToolMgr)
        return;
    PlaceFromCache(this, FToolMgr, "TLuS00Form");
    const TBrelValueCache& v = FToolMgr->Values();
    edtLimit->SetValue(v.ReadDouble("TLuS00FormedtLimit", 0));
    cbxSele->setCurrentIndex(v.ReadComboBoxIndex("TLuS00Form", "cbxSele", cbxSele->count(), 0));
    cbxShape->setCurrentIndex(v.ReadComboBoxIndex("TLuS00Form", "cbxShape", cbxShape->count(), 0));
    UpdateEdit();
}

void TLuS00Form::InitLayerList() {
    const int32_t keep = cbxLayerName->currentIndex() < 0 ? -1 : cbxLayerName->currentData().toInt();
    cbxLayerName->clear();
    TNamedNumbers layers;
    if (FWindow)
        FWindow->GetLayerList(layers);
    std::sort(layers.begin(), layers.end());
    for (const auto& [name, no] : layers)
        cbxLayerName->addItem(QString::fromStdString(name), no);
    const int i = cbxLayerName->findData(keep);
    cbxLayerName->setCurrentIndex(i < 0 ? 0 : i);
}

void TLuS00Form::UpdateEdit() {
    const int32_t c = SelectIndex();
    const int32_t kind = c >= 0 && c < kSelectConditionCount ? SelectConditions()[size_t(c)].Kind : spNone;
    edtLimit->setEnabled(kind == spHeight || kind == spLength);
    cbxLayerName->setEnabled(kind == spLayer);
    cbxShape->setEnabled(kind == spKind);
    edtText->setEnabled(kind == spText);
    cbxLayerName->setVisible(kind == spLayer);
    cbxShape->setVisible(kind == spKind);
    edtText->setVisible(kind == spText);
    edtLimit->setVisible(kind != spLayer && kind != spKind && kind != spText);
    lblParam->setText(kind == spHeight   ? QStringLiteral("標高値")
                      : kind == spLength ? QStringLiteral("長さ")
                      : kind == spLayer  ? QStringLiteral("画層")
                      : kind == spKind   ? QStringLiteral("図形")
                      : kind == spText   ? QStringLiteral("文字")
                                         : QString());
}

int32_t TLuS00Form::SelectIndex() const {
    return cbxSele->currentIndex() < 0 ? -1 : cbxSele->currentData().toInt();
}

double TLuS00Form::Value() const {
    return edtLimit->Value();
}

int32_t TLuS00Form::LayerNo() const {
    return cbxLayerName->currentIndex() < 0 ? -1 : cbxLayerName->currentData().toInt();
}

int32_t TLuS00Form::ShapeIndex() const {
    return cbxShape->currentIndex() < 0 ? -1 : cbxShape->currentData().toInt();
}

std::string TLuS00Form::Text() const {
    return edtText->text().toStdString();
}

// ---------------------------------------------------------------------------

TLuConn00Form::TLuConn00Form(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuConn00Form"));
    setWindowTitle(QStringLiteral("図形接続"));
    auto* lay = new QVBoxLayout(this);
    gridPoint = new QTableWidget(2, 2, this);
    gridPoint->setObjectName(QStringLiteral("gridPoint"));
    gridPoint->setHorizontalHeaderLabels({QStringLiteral("X"), QStringLiteral("Y")});
    gridPoint->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(gridPoint);
    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("挿入点数"), this));
    edtConnectCount = new TDblEdit(this);
    edtConnectCount->setObjectName(QStringLiteral("edtConnectCount"));
    edtConnectCount->SetValue(std::clamp(ReadRegInteger("TeskLu", "ConnectCount", 0), 0, 100));
    row->addWidget(edtConnectCount);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    sbnConnectInit = button("sbnConnectInit", "挿入点数反映");
    row->addWidget(sbnConnectInit);
    lay->addLayout(row);
    auto* edits = new QHBoxLayout();
    sbnAdd = button("sbnAdd", "挿入");
    sbnDelete = button("sbnDelete", "削除");
    sbnUp = button("sbnUp", "↑");
    sbnDown = button("sbnDown", "↓");
    for (QPushButton* b : {sbnAdd, sbnDelete, sbnUp, sbnDown})
        edits->addWidget(b);
    lay->addLayout(edits);
    auto* ok = new QHBoxLayout();
    sbnApply = button("sbnApply", "適用");
    sbnApply->setDefault(true);
    sbnCancel = button("sbnCancel", "ｷｬﾝｾﾙ");
    ok->addWidget(sbnApply);
    ok->addWidget(sbnCancel);
    lay->addLayout(ok);
    FixMinimumSize();
    setMaximumWidth(width());

    connect(sbnApply, &QPushButton::clicked, this, [this] {
        if (OnApply)
            OnApply();
    });
    connect(sbnCancel, &QPushButton::clicked, this, [this] {
        // The tool restarts and hides this window: not from inside the click.
        QTimer::singleShot(0, this, [this] {
            if (OnCancel)
                OnCancel();
        });
    });
    // Kept at once, while typing too.
    connect(edtConnectCount, &QLineEdit::textChanged, this, [this] {
        WriteRegInteger("TeskLu", "ConnectCount", std::clamp(edtConnectCount->IntValue(), 0, 100));
    });
    connect(sbnConnectInit, &QPushButton::clicked, this, [this] { ConnectInit(); });
    connect(sbnAdd, &QPushButton::clicked, this, [this] {
        if (!FPoints)
            return;
        int32_t n = SelectIndex();
        if (n == 0)
            n = 1; // the start row: the point goes after it
        if (ConnInsertPoint(*FPoints, n))
            Changed(n);
    });
    connect(sbnDelete, &QPushButton::clicked, this, [this] {
        const int32_t n = SelectIndex();
        if (FPoints && ConnDeletePoint(*FPoints, n))
            Changed(std::min(n, Count() - 1));
    });
    connect(sbnUp, &QPushButton::clicked, this, [this] {
        const int32_t n = SelectIndex();
        if (FPoints && ConnMoveUp(*FPoints, n))
            Changed(n - 1);
    });
    connect(sbnDown, &QPushButton::clicked, this, [this] {
        const int32_t n = SelectIndex();
        if (FPoints && ConnMoveDown(*FPoints, n))
            Changed(n + 1);
    });
    connect(gridPoint, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) {
        if (FFilling)
            return;
        UpdateButtons();
        if (OnGridClick)
            OnGridClick();
    });
    connect(gridPoint, &QTableWidget::cellChanged, this, [this](int r, int c) {
        if (FFilling || !FPoints || r <= 0 || r + 1 >= Count())
            return;
        bool ok = false;
        const double v = gridPoint->item(r, c)->text().toDouble(&ok);
        TPointX& p = (*FPoints)[size_t(r)];
        if (ok)
            (c == 0 ? p.dX : p.dY) = v;
        Changed(r);
    });
    Refresh();
}

TLuConn00Form::~TLuConn00Form() {
    StorePlace(this, FToolMgr, "TLuConn00Form");
}

void TLuConn00Form::Init(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    PlaceFromCache(this, FToolMgr, "TLuConn00Form");
}

void TLuConn00Form::Attach(std::vector<TPointX>* points) {
    FPoints = points;
    Refresh();
}

int32_t TLuConn00Form::Count() const {
    return gridPoint->rowCount();
}

int32_t TLuConn00Form::SelectIndex() const {
    return gridPoint->currentRow();
}

void TLuConn00Form::ConnectInit() {
    if (!FPoints || FPoints->size() < 2)
        return;
    const int32_t n = std::clamp(edtConnectCount->IntValue(), 0, 100);
    *FPoints = StraightConnector(FPoints->front(), FPoints->back(), n + 2);
    Changed(SelectIndex());
}

void TLuConn00Form::Changed(int32_t row) {
    Refresh();
    if (row >= 0 && row < Count())
        gridPoint->setCurrentCell(row, 0);
    if (OnGridClick)
        OnGridClick();
}

void TLuConn00Form::Refresh() {
    FFilling = true;
    const int32_t cur = gridPoint->currentRow();
    const size_t n = FPoints ? std::max<size_t>(FPoints->size(), 2) : 2;
    gridPoint->setRowCount(int(n));
    QStringList labels;
    for (size_t i = 0; i < n; ++i) {
        labels << (i == 0       ? QStringLiteral("始点")
                   : i + 1 == n ? QStringLiteral("終点")
                                : QStringLiteral("No.%1").arg(i));
        const bool end = i == 0 || i + 1 == n;
        for (int c = 0; c < 2; ++c) {
            const double v =
                FPoints && i < FPoints->size() ? (c == 0 ? (*FPoints)[i].dX : (*FPoints)[i].dY) : 0;
            auto* item = new QTableWidgetItem(QString::number(v, 'f', 3));
            Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!end)
                f |= Qt::ItemIsEditable;
            item->setFlags(f);
            gridPoint->setItem(int(i), c, item);
        }
    }
    gridPoint->setVerticalHeaderLabels(labels);
    if (cur >= 0 && cur < int(n))
        gridPoint->setCurrentCell(cur, 0);
    FFilling = false;
    UpdateButtons();
}

void TLuConn00Form::UpdateButtons() {
    const int32_t r = SelectIndex(), n = Count();
    sbnDelete->setEnabled(r > 0 && r < n - 1);
    sbnUp->setEnabled(r > 1 && r < n - 1);
    sbnDown->setEnabled(r > 0 && r < n - 2);
}

// ---------------------------------------------------------------------------

TLuHIN01Form::TLuHIN01Form(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuHIN01Form"));
    setWindowTitle(QStringLiteral("等高線高さ入力"));
    auto* lay = new QGridLayout(this);
    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromUtf8(name));
        return b;
    };
    auto edit = [this](const char* name) {
        auto* e = new TDblEdit(this);
        e->setObjectName(QString::fromUtf8(name));
        return e;
    };
    sbnPrev = button("sbnPrev", "<");
    sbnPrev->setToolTip(QStringLiteral("基準図形を１つ前へ"));
    sbnNext = button("sbnNext", ">");
    sbnNext->setToolTip(QStringLiteral("基準図形を１つ後へ"));
    sbnRef = button("sbnRef", "参照");
    sbnRef->setCheckable(true);
    edtHeight = edit("edtHeight");
    edtPitch = edit("edtPitch");
    edtInterNo = edit("edtInterNo");
    edtHeight->setText(QStringLiteral("0.000000"));
    edtPitch->setText(QStringLiteral("1.000"));
    edtInterNo->setText(QStringLiteral("1"));
    btnApplyPlus = button("btnApplyPlus", "ピッチを＋で適用");
    btnApplyMinus = button("btnApplyMinus", "ピッチを－で適用");
    const QString hint = QStringLiteral("最終点をクリックした際、ピッチの適用を自動で行うようになります。");
    chkAutoApplyPlus = new QCheckBox(this);
    chkAutoApplyPlus->setObjectName(QStringLiteral("chkAutoApplyPlus"));
    chkAutoApplyPlus->setToolTip(hint);
    chkAutoApplyMinus = new QCheckBox(this);
    chkAutoApplyMinus->setObjectName(QStringLiteral("chkAutoApplyMinus"));
    chkAutoApplyMinus->setToolTip(hint);
    lay->addWidget(new QLabel(QStringLiteral("基準図形番号"), this), 0, 0);
    lay->addWidget(sbnPrev, 0, 1);
    lay->addWidget(edtInterNo, 0, 2);
    lay->addWidget(sbnNext, 0, 3);
    lay->addWidget(new QLabel(QStringLiteral("基準標高"), this), 1, 0);
    lay->addWidget(edtHeight, 1, 1, 1, 2);
    lay->addWidget(sbnRef, 1, 3);
    lay->addWidget(new QLabel(QStringLiteral("ピッチ"), this), 2, 0);
    lay->addWidget(edtPitch, 2, 1, 1, 3);
    lay->addWidget(btnApplyPlus, 3, 0, 1, 3);
    lay->addWidget(chkAutoApplyPlus, 3, 3);
    lay->addWidget(btnApplyMinus, 4, 0, 1, 3);
    lay->addWidget(chkAutoApplyMinus, 4, 3);
    FixMinimumSize();

    connect(btnApplyPlus, &QPushButton::clicked, this, [this] {
        if (OnApplyPitch)
            OnApplyPitch(true);
    });
    connect(btnApplyMinus, &QPushButton::clicked, this, [this] {
        if (OnApplyPitch)
            OnApplyPitch(false);
    });
    connect(sbnPrev, &QPushButton::clicked, this, [this] {
        if (OnIndexStep)
            OnIndexStep(-1);
    });
    connect(sbnNext, &QPushButton::clicked, this, [this] {
        if (OnIndexStep)
            OnIndexStep(1);
    });
    edtInterNo->OnChanged = [this](TKelEdit*, double) {
        if (OnIndexTyped)
            OnIndexTyped(int32_t(std::trunc(edtInterNo->Value())));
    };
    connect(sbnRef, &QPushButton::toggled, this, [this](bool down) {
        if (OnRefClick)
            OnRefClick(down);
    });
    auto autoBox = [this](QCheckBox* self, QCheckBox* other) {
        connect(self, &QCheckBox::toggled, this, [this, other](bool on) {
            if (on) {
                const QSignalBlocker block(other);
                other->setChecked(false);
            }
            if (OnAutoChanged)
                OnAutoChanged();
        });
    };
    autoBox(chkAutoApplyPlus, chkAutoApplyMinus);
    autoBox(chkAutoApplyMinus, chkAutoApplyPlus);
}

TLuHIN01Form::~TLuHIN01Form() {
    if (!FToolMgr)
        return;
    StorePlace(this, FToolMgr, "TLuHIN01Form");
    TBrelValueCache& v = FToolMgr->Values();
    v.WriteDouble("TLuHIN01Form.Pitch", edtPitch->Value());
    v.WriteDouble("TLuHIN01Form.Height", edtHeight->Value());
    v.WriteBoolean("TLuHIN01Form.ChkPitchPlus", chkAutoApplyPlus->isChecked());
    v.WriteBoolean("TLuHIN01Form.ChkPitchMinus", chkAutoApplyMinus->isChecked());
}

void TLuHIN01Form::Init(TBrelToolManager* AToolMgr) {
    FToolMgr = AToolMgr;
    if (!FToolMgr)
        return;
    PlaceFromCache(this, FToolMgr, "TLuHIN01Form");
    const TBrelValueCache& v = FToolMgr->Values();
    edtPitch->SetValue(v.ReadDouble("TLuHIN01Form.Pitch", 1));
    edtHeight->SetValue(v.ReadDouble("TLuHIN01Form.Height", 0));
    const QSignalBlocker b1(chkAutoApplyPlus), b2(chkAutoApplyMinus);
    chkAutoApplyPlus->setChecked(v.ReadBoolean("TLuHIN01Form.ChkPitchPlus", false));
    chkAutoApplyMinus->setChecked(v.ReadBoolean("TLuHIN01Form.ChkPitchMinus", false) &&
                                  !chkAutoApplyPlus->isChecked());
}

void TLuHIN01Form::SetRefControls(bool on) {
    on = on && !chkAutoApplyPlus->isChecked() && !chkAutoApplyMinus->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{edtInterNo, sbnPrev, sbnNext, edtHeight, sbnRef})
        w->setEnabled(on);
}

namespace {

class THOpLink : public TFormLink<THOPForm, IHOpForm> {
public:
    using TFormLink::TFormLink;
    int32_t HOpSeleMode() override { return F ? F->HOpSeleMode() : -1; }
    bool HOpTinFlg() override { return F && F->HOpTinFlg(); }
    int32_t HOpIdx() override { return F ? F->HOpIdx() : -1; }
    double HOpValue() override { return F ? F->HOpValue() : 0; }
};

class TConn00Link : public TFormLink<TLuConn00Form, IConn00Form> {
public:
    explicit TConn00Link(TLuConn00Form* f) : TFormLink(f) {
        f->OnGridClick = [this] {
            if (OnGridClick)
                OnGridClick();
        };
        f->OnCancel = [this] {
            if (OnCancel)
                OnCancel();
        };
    }
    void Attach(std::vector<TPointX>* points) override {
        if (F)
            F->Attach(points);
    }
    void Refresh() override {
        if (F)
            F->Refresh();
    }
    int32_t SelectIndex() override { return F ? F->SelectIndex() : -1; }
};

class TCHInLink : public TFormLink<TLuHIN01Form, ICHInForm> {
public:
    explicit TCHInLink(TLuHIN01Form* f) : TFormLink(f) {
        f->OnApplyPitch = [this](bool plus) {
            if (OnApply)
                OnApply(plus);
        };
        f->OnRefClick = [this](bool down) {
            if (OnRefClick)
                OnRefClick(down);
        };
        f->OnIndexTyped = [this](int32_t v) {
            if (OnIndexTyped)
                OnIndexTyped(v);
        };
        f->OnIndexStep = [this](int32_t d) {
            if (OnIndexStep)
                OnIndexStep(d);
        };
        f->OnAutoChanged = [this] {
            if (OnAutoChanged)
                OnAutoChanged();
        };
    }
    double HValue() override { return F ? F->edtHeight->Value() : 0; }
    void SetHValue(double v) override {
        if (F)
            F->edtHeight->SetValue(v);
    }
    double HPitch() override { return F ? F->edtPitch->Value() : 1; }
    bool AutoApplyPlus() override { return F && F->chkAutoApplyPlus->isChecked(); }
    bool AutoApplyMinus() override { return F && F->chkAutoApplyMinus->isChecked(); }
    void SetShapeIndex(int32_t v) override {
        if (F)
            F->edtInterNo->SetValue(v);
    }
    void SetRef(bool down) override {
        if (!F)
            return;
        const QSignalBlocker block(F->sbnRef);
        F->sbnRef->setChecked(down);
    }
    void SetRefControls(bool on) override {
        if (F)
            F->SetRefControls(on);
    }
};

class TConnLink : public TFormLink<TLuConn10Form, IConnForm> {
public:
    using TFormLink::TFormLink;
    double Limit() override { return F ? F->Limit() : 0.5; }
    bool AllowLine() override { return !F || F->AllowLine(); }
    bool AllowArc() override { return !F || F->AllowArc(); }
    bool AllowPoly() override { return !F || F->AllowPoly(); }
    bool EnablePolygon() override { return F && F->EnablePolygon(); }
    void SetDebug(bool on) override {
        if (F)
            F->SetDebug(on);
    }
};

class TY00Link : public TFormLink<TLuY00Form, IY00Form> {
public:
    explicit TY00Link(TLuY00Form* f) : TFormLink(f) {
        f->OnCalcOnClick = [this] {
            if (OnCalcOnClick)
                OnCalcOnClick();
        };
        f->OnCalcOffClick = [this] {
            if (OnCalcOffClick)
                OnCalcOffClick();
        };
    }
    int32_t SelectIndex() override { return F ? F->SelectIndex() : 0; }
    double Limit() override { return F ? F->Limit() : 0; }
    void SetSimpleMode(bool on) override {
        if (F)
            F->UpdateMode(on);
    }
};

class TLin00Link : public TFormLink<TLuLin00Form, ILin00Form> {
public:
    explicit TLin00Link(TLuLin00Form* f) : TFormLink(f) {
        auto pass = [this](std::function<void()> ILin00Form::*ev) {
            return [this, ev] {
                if (this->*ev)
                    (this->*ev)();
            };
        };
        f->OnBeginApply = pass(&ILin00Form::OnBeginApply);
        f->OnApplyLayer = pass(&ILin00Form::OnApplyLayer);
        f->OnApplyColor = pass(&ILin00Form::OnApplyColor);
        f->OnApplyLStyle = pass(&ILin00Form::OnApplyLStyle);
        f->OnApplyHInFlg = pass(&ILin00Form::OnApplyHInFlg);
        f->OnEndApply = pass(&ILin00Form::OnEndApply);
        f->OnApplyHClear = pass(&ILin00Form::OnApplyHClear);
    }
    int32_t LayerIndex() override { return F ? F->LayerIndex() : -1; }
    void SetLayerIndex(int32_t v) override {
        if (F)
            F->SetLayerIndex(v);
    }
    int32_t ColorNo() override { return F ? F->ColorNo() : -1; }
    void SetColorNo(int32_t v) override {
        if (F)
            F->SetColorNo(v);
    }
    int32_t LineStyle() override { return F ? F->LineStyle() : -1; }
    void SetLineStyle(int32_t v) override {
        if (F)
            F->SetLineStyle(v);
    }
    int32_t HInFlg() override { return F ? F->HInFlg() : 2; }
    void SetHInFlg(int32_t v) override {
        if (F)
            F->SetHInFlg(v);
    }
    void SetIsSelect(bool v) override {
        if (F)
            F->SetIsSelect(v);
    }
    void SetLayerList(const TNamedNumbers& layers) override {
        if (F)
            F->SetLayerList(layers);
    }
};

class TTinHeightLink : public TFormLink<TTinHeightForm, ITinHeightForm> {
public:
    using TFormLink::TFormLink;
    bool UnderZero() override { return F && F->chkUnderZero->isChecked(); }
    bool ArcPolyMode() override { return F && F->chkArcPolyMode->isChecked(); }
    bool IntegerMode() override { return F && F->chkInterMode->isChecked(); }
    bool CalcHeightMode() override { return !F || F->chkCalcHeight->isChecked(); }
};

class TS00Link : public TFormLink<TLuS00Form, IS00Form> {
public:
    explicit TS00Link(TLuS00Form* f) : TFormLink(f) {
        f->OnSelectClick = [this] {
            if (OnSelectClick)
                OnSelectClick();
        };
        f->OnUnSelectClick = [this] {
            if (OnUnSelectClick)
                OnUnSelectClick();
        };
    }
    int32_t SelectIndex() override { return F ? F->SelectIndex() : -1; }
    double Value() override { return F ? F->Value() : 0; }
    int32_t LayerNo() override { return F ? F->LayerNo() : -1; }
    int32_t ShapeIndex() override { return F ? F->ShapeIndex() : -1; }
    std::string Text() override { return F ? F->Text() : std::string(); }
    void InitLayerList() override {
        if (F)
            F->InitLayerList();
    }
    void SetDebug(bool) override {}
};

} // namespace

std::unique_ptr<IHOpForm> LinkHOpForm(THOPForm* form) {
    return std::make_unique<THOpLink>(form);
}

std::unique_ptr<IConnForm> LinkConnForm(TLuConn10Form* form) {
    return std::make_unique<TConnLink>(form);
}

std::unique_ptr<IConn00Form> LinkConn00Form(TLuConn00Form* form) {
    return std::make_unique<TConn00Link>(form);
}

std::unique_ptr<ICHInForm> LinkCHInForm(TLuHIN01Form* form) {
    return std::make_unique<TCHInLink>(form);
}

std::unique_ptr<IY00Form> LinkY00Form(TLuY00Form* form) {
    return std::make_unique<TY00Link>(form);
}

std::unique_ptr<ILin00Form> LinkLin00Form(TLuLin00Form* form) {
    return std::make_unique<TLin00Link>(form);
}

std::unique_ptr<ITinHeightForm> LinkTinHeightForm(TTinHeightForm* form) {
    return std::make_unique<TTinHeightLink>(form);
}

std::unique_ptr<IS00Form> LinkS00Form(TLuS00Form* form) {
    return std::make_unique<TS00Link>(form);
}

void RegisterHeightToolForms() {
    RegisterMakeLineForm();
    RegisterShapeToolForms();
    RegisterHeightSettingsForms();
    RegisterHeightInputForm();
    RegisterConnProgressForm();
    TLuToolFormServices& s = LuToolFormServices();
    if (!s.MakeHOpForm)
        s.MakeHOpForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IHOpForm> {
            if (!owner)
                return nullptr;
            auto* f = new THOPForm(ToolOwnerWidget(owner));
            f->InitForm(mgr);
            return LinkHOpForm(f);
        };
    if (!s.MakeConnForm)
        s.MakeConnForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IConnForm> {
            if (!owner)
                return nullptr;
            auto* f = new TLuConn10Form(ToolOwnerWidget(owner));
            f->Init(mgr);
            return LinkConnForm(f);
        };
    if (!s.MakeConn00Form)
        s.MakeConn00Form = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IConn00Form> {
            if (!owner)
                return nullptr;
            auto* f = new TLuConn00Form(ToolOwnerWidget(owner));
            f->Init(mgr);
            return LinkConn00Form(f);
        };
    if (!s.MakeCHInForm)
        s.MakeCHInForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<ICHInForm> {
            if (!owner)
                return nullptr;
            auto* f = new TLuHIN01Form(ToolOwnerWidget(owner));
            f->Init(mgr);
            return LinkCHInForm(f);
        };
    if (!s.MakeY00Form)
        s.MakeY00Form = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IY00Form> {
            if (!owner)
                return nullptr;
            auto* f = new TLuY00Form(ToolOwnerWidget(owner));
            f->Init(mgr, false);
            return LinkY00Form(f);
        };
    if (!s.MakeLin00Form)
        s.MakeLin00Form = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<ILin00Form> {
            if (!owner)
                return nullptr;
            auto* f = new TLuLin00Form(ToolOwnerWidget(owner));
            f->Init(mgr);
            WireLin00Dialogs(f);
            return LinkLin00Form(f);
        };
    if (!s.MakeS00Form)
        s.MakeS00Form = [](void* owner, TBrelToolManager* mgr, bool debug) -> std::unique_ptr<IS00Form> {
            if (!owner)
                return nullptr;
            auto* f = new TLuS00Form(ToolOwnerWidget(owner), mgr ? mgr->mIF() : nullptr, debug);
            f->InitForm(mgr);
            return LinkS00Form(f);
        };
    if (!s.MakeTinHeightForm)
        s.MakeTinHeightForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<ITinHeightForm> {
            if (!owner)
                return nullptr;
            auto* f = new TTinHeightForm(ToolOwnerWidget(owner));
            f->InitForm(mgr);
            return LinkTinHeightForm(f);
        };
}

} // namespace kel
