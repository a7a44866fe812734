#include "engine/editwin/ui/KelAD93Form.h"

#include "engine/controls/ui/KelEdit.h"
#include "engine/editwin/ui/EditForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <numbers>
#include <utility>

namespace kel {

namespace {

TDblEdit* NumberEdit(QWidget* parent, const char* name, int keta, int decimals) {
    auto* e = new TDblEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->EditStyle().SetKeta(keta);
    e->EditStyle().SetSKeta(decimals);
    return e;
}

// A writer that leaves an unchanged control alone.
void SetIfChanged(TKelEdit* e, double v) {
    if (e->Value() != v)
        e->SetValue(v);
}

} // namespace

TBlock* OperateParamBlock(TKelAD00Form& form) {
    const TOperateParamRec op = form.Model().OpeParam();
    TPlotCtl* plot = form.Model().GetPlotCtl();
    if (!plot || op.opMainParam || op.opBlkNo == 0)
        return nullptr;
    for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == op.opBlkNo)
            return b;
    return nullptr;
}

TKelAD93Form::TKelAD93Form(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("KelAD93Form"));
    setWindowTitle(QStringLiteral("図面配置設定"));
    DblEScale = NumberEdit(this, "DblEScale", 9, 0);
    DblECx = NumberEdit(this, "DblECx", 13, 3);
    DblECy = NumberEdit(this, "DblECy", 13, 3);
    DblEAngle = NumberEdit(this, "DblEAngle", 13, 6);
    DegEdit1 = new TDegEdit(this);
    DegEdit1->setObjectName(QStringLiteral("DegEdit1"));
    DegEdit1->EditStyle().SetDegStyle(esDMS);
    DegEdit1->EditStyle().SetSKeta(3);
    DblEZoom = NumberEdit(this, "DblEZoom", 5, 0);
    sbnAutoScale = new QPushButton(QStringLiteral("自動計算"), this);
    sbnAutoScale->setObjectName(QStringLiteral("sbnAutoScale"));
    sbnAutoScale->setToolTip(QStringLiteral("描画線形が作図範囲に収まるスケール・中心座標を計算"));
    btn = new QPushButton(QStringLiteral("OK"), this);
    btn->setObjectName(QStringLiteral("btn"));
    btn->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* g = new QGridLayout;
    int row = 0;
    auto add = [&](const char* caption, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("スケール 1/", DblEScale);
    // The angle edit takes the place and tab order of the plain one.
    add("回転角", DegEdit1);
    add("中心座標 Ｘ", DblECx);
    add("Ｙ", DblECy);
    add("表示倍率(%)", DblEZoom);
    DblEAngle->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbnAutoScale);
    buttons->addStretch(1);
    buttons->addWidget(btn);
    buttons->addWidget(Button2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);
    setTabOrder(DblEScale, DegEdit1);
    setTabOrder(DegEdit1, DblECx);

    connect(btn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(sbnAutoScale, &QPushButton::clicked, this, [this] { AutoScaleClick(); });
    adjustSize();
    if (owner)
        move(owner->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

double TKelAD93Form::dScale() const {
    return DblEScale->Value();
}
void TKelAD93Form::SetdScale(double v) {
    SetIfChanged(DblEScale, v);
}
double TKelAD93Form::dAngle() const {
    return DegEdit1->Value() * 180.0 / std::numbers::pi;
}
void TKelAD93Form::SetdAngle(double v) {
    DegEdit1->SetValue(v * std::numbers::pi / 180.0);
}
double TKelAD93Form::dCx() const {
    return DblECx->Value();
}
void TKelAD93Form::SetdCx(double v) {
    SetIfChanged(DblECx, v);
}
double TKelAD93Form::dCy() const {
    return DblECy->Value();
}
void TKelAD93Form::SetdCy(double v) {
    SetIfChanged(DblECy, v);
}
double TKelAD93Form::dZoom() const {
    return DblEZoom->Value();
}
void TKelAD93Form::SetdZoom(double v) {
    SetIfChanged(DblEZoom, v);
}

TKelAD00Form* TKelAD93Form::OwnerWindow() const {
    return dynamic_cast<TKelAD00Form*>(parentWidget());
}

bool TKelAD93Form::ReadPlacement(double& scale, double& angle, double& x, double& y) const {
    TKelAD00Form* w = OwnerWindow();
    if (!w)
        return false;
    if (const TBlock* b = OperateParamBlock(*w)) {
        const TBlockSpInfo sp = b->SpInfo;
        scale = sp.SpScale;
        angle = sp.dSpAngle;
        x = sp.dSpX0;
        y = sp.dSpY0;
    } else {
        TPlotCtl* plot = w->Model().GetPlotCtl();
        const TSetViewAngle* v = plot ? plot->lpViewAngle[0] : nullptr;
        if (!v)
            return false;
        scale = v->nScale;
        angle = v->dAngle;
        x = v->dX;
        y = v->dY;
    }
    if (w->Model().GetPlotAxisMode() != 0)
        std::swap(x, y);
    return true;
}

void TKelAD93Form::InitData() {
    double scale = 0, angle = 0, x = 0, y = 0;
    if (!ReadPlacement(scale, angle, x, y))
        return;
    wkScale = scale;
    wkAngle = angle * 180.0 / std::numbers::pi;
    wkCx = x;
    wkCy = y;
    wkZoom = double(OwnerWindow()->View().vZoom());
    SetdScale(wkScale);
    SetdAngle(wkAngle);
    SetdCx(wkCx);
    SetdCy(wkCy);
    SetdZoom(wkZoom);
}

void TKelAD93Form::AutoScaleClick() {
    TKelAD00Form* w = OwnerWindow();
    if (!w)
        return;
    w->Model().AutoScale();
    double scale = 0, angle = 0, x = 0, y = 0;
    if (!ReadPlacement(scale, angle, x, y))
        return;
    SetdScale(scale);
    SetdCx(x);
    SetdCy(y);
}

void TKelAD93Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        return; // its release cancels
    QDialog::keyPressEvent(e);
}

void TKelAD93Form::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        Button2->click();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

} // namespace kel
