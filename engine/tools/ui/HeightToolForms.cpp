#include "engine/tools/ui/HeightToolForms.h"

#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/DwaTool.h"
#include "engine/editwin/EditSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kel {

namespace {

void PlaceFromCache(QWidget* w, TBrelToolManager* mgr, const char* className) {
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = className;
    place.Form = w;
    place.Left = -99999;
    mgr->ReadWindowPos(place, wpRightTop);
    if (place.Left != -99999)
        w->move(place.Left, place.Top);
}

void StorePlace(QWidget* w, TBrelToolManager* mgr, const char* className) {
    if (!mgr)
        return;
    TToolFormPlace place;
    place.ClassName = className;
    place.Form = w;
    place.Left = w->x();
    place.Top = w->y();
    mgr->WriteWindowPos(place);
}

} // namespace

// ---------------------------------------------------------------------------

THOPForm::THOPForm(QWidget* owner) : TOwnedForm(owner) {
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

void THOPForm::closeEvent(QCloseEvent* e) {
    e->ignore();
    // Ending the tool frees this window: not from inside its own event.
    QTimer::singleShot(0, this, [this] {
        if (OnClose)
            OnClose();
    });
}

void THOPForm::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TOwnedForm::keyReleaseEvent(e);
}

// ---------------------------------------------------------------------------

TLuConn10Form::TLuConn10Form(QWidget* owner) : TOwnedForm(owner) {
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

void TLuConn10Form::closeEvent(QCloseEvent* e) {
    e->ignore();
    QTimer::singleShot(0, this, [this] {
        if (OnClose)
            OnClose();
    });
}

// ---------------------------------------------------------------------------

namespace {

template <class TForm, class TIntf> class TFormLink : public TIntf {
public:
    explicit TFormLink(TForm* f) : F(f) {
        f->OnApply = [this] {
            if (this->OnApply)
                this->OnApply();
        };
        f->OnClose = [this] {
            if (this->OnClose)
                this->OnClose();
        };
    }
    ~TFormLink() override { delete F.data(); }
    void Show() override {
        if (F)
            F->show();
    }
    void Hide() override {
        if (F)
            F->hide();
    }
    void SetEnabled(bool on) override {
        if (F)
            F->setEnabled(on);
    }
    void* Widget() override { return static_cast<QWidget*>(F.data()); }

protected:
    QPointer<TForm> F;
};

class THOpLink : public TFormLink<THOPForm, IHOpForm> {
public:
    using TFormLink::TFormLink;
    int32_t HOpSeleMode() override { return F ? F->HOpSeleMode() : -1; }
    bool HOpTinFlg() override { return F && F->HOpTinFlg(); }
    int32_t HOpIdx() override { return F ? F->HOpIdx() : -1; }
    double HOpValue() override { return F ? F->HOpValue() : 0; }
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

} // namespace

std::unique_ptr<IHOpForm> LinkHOpForm(THOPForm* form) {
    return std::make_unique<THOpLink>(form);
}

std::unique_ptr<IConnForm> LinkConnForm(TLuConn10Form* form) {
    return std::make_unique<TConnLink>(form);
}

void RegisterHeightToolForms() {
    TLuToolFormServices& s = LuToolFormServices();
    if (!s.MakeHOpForm)
        s.MakeHOpForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IHOpForm> {
            if (!owner)
                return nullptr;
            auto* f = new THOPForm(static_cast<QWidget*>(owner));
            f->InitForm(mgr);
            return LinkHOpForm(f);
        };
    if (!s.MakeConnForm)
        s.MakeConnForm = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IConnForm> {
            if (!owner)
                return nullptr;
            auto* f = new TLuConn10Form(static_cast<QWidget*>(owner));
            f->Init(mgr);
            return LinkConnForm(f);
        };
}

} // namespace kel
