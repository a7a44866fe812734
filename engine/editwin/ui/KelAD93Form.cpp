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
    // Return in an edit moves on to the next control: after the last value
    // comes OK, so that a value typed there and Return pressed twice is
    // taken (not the automatic fit, which would follow in screen order).
    setTabOrder(DblECy, DblEZoom);
    setTabOrder(DblEZoom, btn);
    setTabOrder(btn, Button2);
    setTabOrder(Button2, sbnAutoScale);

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

void TKelAD93Form::Load(const TPlacementArgs& a) {
    SetdScale(a.Scale);
    SetdAngle(a.Angle);
    SetdCx(a.Cx);
    SetdCy(a.Cy);
    SetdZoom(a.Zoom);
    // As the controls read them back, so that only an edit counts as a
    // change (the angle goes through radians and its seconds' places).
    wkScale = dScale();
    wkAngle = dAngle();
    wkCx = dCx();
    wkCy = dCy();
    wkZoom = dZoom();
    FAutoScale = a.AutoScale;
    sbnAutoScale->setEnabled(bool(FAutoScale));
}

void TKelAD93Form::InitData() {
    if (auto* w = dynamic_cast<TKelAD00Form*>(parentWidget()))
        Load(PlacementArgsOf(w->Model()));
}

void TKelAD93Form::Store(TPlacementArgs& a) const {
    a.Scale = dScale();
    a.Angle = dAngle();
    a.Cx = dCx();
    a.Cy = dCy();
    a.Zoom = dZoom();
    a.ChkScale = ChkScale();
    a.ChkAngle = ChkAngle();
    a.ChkCx = ChkCx();
    a.ChkCy = ChkCy();
    a.ChkZoom = ChkZoom();
}

void TKelAD93Form::AutoScaleClick() {
    if (!FAutoScale)
        return;
    TPlacementArgs a;
    Store(a);
    FAutoScale(a);
    SetdScale(a.Scale);
    SetdCx(a.Cx);
    SetdCy(a.Cy);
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

bool ShowPlacementDialog(QWidget* owner, TPlacementArgs& args) {
    TKelAD93Form f(owner);
    f.Load(args);
    if (f.exec() != QDialog::Accepted)
        return false;
    f.Store(args);
    return true;
}

} // namespace kel
