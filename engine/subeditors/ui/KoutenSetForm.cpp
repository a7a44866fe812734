#include "engine/subeditors/ui/KoutenSetForm.h"

#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/DwaTool.h"
#include "engine/tools/ui/ToolFormLink.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kel {

namespace {

constexpr const char* kClassName = "TLuKoutenSetForm";

} // namespace

TLuKoutenSetForm::TLuKoutenSetForm(QWidget* owner) : TLuToolForm(owner) {
    setObjectName(QStringLiteral("LuKoutenSetForm"));
    setProperty("KelClassName", QString::fromUtf8(kClassName));
    setWindowTitle(QStringLiteral("交点挿入"));
    auto* root = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("設定"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    chkSkipZero = new QCheckBox(QStringLiteral("標高0[m]を除外する"), box);
    chkSkipZero->setObjectName(QStringLiteral("chkSkipZero"));
    chkSkipZero->setChecked(true);
    chkCalcHei = new QCheckBox(QStringLiteral("高さ補間計算を行う"), box);
    chkCalcHei->setObjectName(QStringLiteral("chkCalcHei"));
    chkCalcHei->setChecked(true);
    edtExtLen = new TDblEdit(box);
    edtExtLen->setObjectName(QStringLiteral("edtExtLen"));
    edtExtLen->EditStyle().SetSKeta(3);
    edtExtLen->SetValue(0);
    g->addWidget(chkSkipZero, 0, 0, 1, 2);
    g->addWidget(chkCalcHei, 1, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("仮想交点延長距離[m]"), box), 2, 0);
    g->addWidget(edtExtLen, 2, 1);
    btnOK = new QPushButton(QStringLiteral("実行"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    root->addWidget(box);
    root->addWidget(btnOK);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (FOnApply)
            FOnApply();
    });
    FixMinimumSize();
}

TLuKoutenSetForm::~TLuKoutenSetForm() {
    WriteSettings();
}

void TLuKoutenSetForm::InitForm(TBrelToolManager* mgr) {
    FToolMgr = mgr;
    ReadSettings();
}

void TLuKoutenSetForm::ReadSettings() {
    if (FToolMgr) {
        TToolFormPlace place;
        place.ClassName = kClassName;
        place.Form = this;
        place.Left = -99999;
        FToolMgr->ReadWindowPos(place, wpRightTop);
        if (place.Left != -99999)
            move(place.Left, place.Top);
    }
    for (QObject* c : {static_cast<QObject*>(chkSkipZero), static_cast<QObject*>(chkCalcHei),
                       static_cast<QObject*>(edtExtLen)})
        LoadControlState(this, c);
}

void TLuKoutenSetForm::WriteSettings() {
    if (FToolMgr) {
        TToolFormPlace place;
        place.ClassName = kClassName;
        place.Form = this;
        place.Left = x();
        place.Top = y();
        FToolMgr->WriteWindowPos(place);
    }
    for (QObject* c : {static_cast<QObject*>(chkSkipZero), static_cast<QObject*>(chkCalcHei),
                       static_cast<QObject*>(edtExtLen)})
        SaveControlState(this, c);
}

namespace {

class TKoutenSetLink : public TFormLink<TLuKoutenSetForm, IKoutenSetForm> {
public:
    explicit TKoutenSetLink(TLuKoutenSetForm* f) : TFormLink(f) {
        f->FOnApply = [this] {
            if (OnApply)
                OnApply();
        };
    }
    bool SkipZero() override { return F && F->chkSkipZero->isChecked(); }
    bool CalcHei() override { return F && F->chkCalcHei->isChecked(); }
    double ExtLen() override { return F ? F->edtExtLen->Value() : 0; }
};

} // namespace

void InstallKoutenSetForm() {
    auto& f = KoutenSetFormFactory();
    if (!f)
        f = [](void* owner, TBrelToolManager* mgr) -> std::unique_ptr<IKoutenSetForm> {
            QWidget* parent = ToolOwnerWidget(owner);
            if (!parent)
                return nullptr;
            auto* form = new TLuKoutenSetForm(parent);
            form->InitForm(mgr);
            return std::make_unique<TKoutenSetLink>(form);
        };
}

} // namespace kel
