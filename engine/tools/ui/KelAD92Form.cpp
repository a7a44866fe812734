#include "engine/tools/ui/KelAD92Form.h"

#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditSettings.h"
#include "engine/tools/ui/InputForms.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kel {

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

std::function<void(QWidget*, const QString&)>& TKelAD92Form::WarningHook() {
    static std::function<void(QWidget*, const QString&)> hook = [](QWidget* owner, const QString& text) {
        if (QGuiApplication::platformName() == QLatin1String("offscreen"))
            return;
        QMessageBox::warning(owner, owner ? owner->windowTitle() : QString(), text, QMessageBox::Ok);
    };
    return hook;
}

TKelAD92Form::TKelAD92Form(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("KelAD92Form"));
    setWindowTitle(QStringLiteral("文字列編集"));
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    edtText->setMaxLength(255);
    edtHeight = new QDoubleSpinBox(this);
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    edtHeight->setDecimals(6);
    edtHeight->setRange(-999999.999999, 9999999.999999); // 13 digits, 6 of them decimals
    edtHeight->setButtonSymbols(QAbstractSpinBox::NoButtons);
    lblUnit = new QLabel(QStringLiteral("[mm]"), this);
    lblUnit->setObjectName(QStringLiteral("lblUnit"));
    pnlColor = new QLabel(this);
    pnlColor->setObjectName(QStringLiteral("pnlColor"));
    pnlColor->setMinimumSize(60, 20);
    pnlColor->setAutoFillBackground(true);
    pnlColor->setAlignment(Qt::AlignCenter);
    pnlColor->installEventFilter(this);
    btnRefColor = Button(this, "btnRefColor", "...");
    edtAngle = new QSpinBox(this);
    edtAngle->setObjectName(QStringLiteral("edtAngle"));
    edtAngle->setRange(-99999, 999999); // 6 digits, no decimals
    edtAngle->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edtFont = new QLineEdit(this);
    edtFont->setObjectName(QStringLiteral("edtFont"));
    edtFont->setReadOnly(true);
    BitBtn1 = Button(this, "BitBtn1", "OK");
    BitBtn2 = Button(this, "BitBtn2", "ｷｬﾝｾﾙ");

    auto* g = new QGridLayout;
    g->addWidget(edtText, 0, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("高さ"), this), 1, 0);
    g->addWidget(edtHeight, 1, 1);
    g->addWidget(lblUnit, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("ペン色"), this), 2, 0);
    g->addWidget(pnlColor, 2, 1);
    g->addWidget(btnRefColor, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("回転角"), this), 3, 0);
    g->addWidget(edtAngle, 3, 1);
    g->addWidget(edtFont, 4, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(g);
    lay->addLayout(buttons);

    // The form sees keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { OkClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnRefColor, &QPushButton::clicked, this, [this] { PickColor(); });

    FNullCheck = true;
    FVisibleUnit = true;
    edtFont->hide();
    SetAngle(ReadRegDouble("TeskLu", "TextAngle", 0));
    SetColorNo(0);
}

void TKelAD92Form::SetColorNo(int32_t no) {
    FCurColorNo = no;
    ShowColorNo(pnlColor, no, QStringLiteral("BYLAYER"));
}

QString TKelAD92Form::FontName() const {
    return edtFont->text();
}

void TKelAD92Form::SetFontName(const QString& name) {
    edtFont->setText(name);
}

double TKelAD92Form::Angle() const {
    return edtAngle->value();
}

void TKelAD92Form::SetAngle(double degrees) {
    edtAngle->setValue(std::isfinite(degrees) ? int(std::lround(degrees)) : 0);
}

void TKelAD92Form::SetVisibleUnit(bool on) {
    FVisibleUnit = on;
    lblUnit->setVisible(on);
}

void TKelAD92Form::PickColor() {
    int32_t no = FCurColorNo;
    if (const TColorChooser& choose = ToolFormsColorChooser();
        choose && choose(this, no, true) && no != FCurColorNo)
        SetColorNo(no);
}

void TKelAD92Form::OkClick() {
    if (FNullCheck && edtText->text().trimmed().isEmpty()) {
        WarningHook()(this, QStringLiteral("有効な文字を一文字以上入力して下さい"));
        return;
    }
    accept();
}

bool TKelAD92Form::eventFilter(QObject* o, QEvent* e) {
    if (o == pnlColor && e->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        PickColor();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            !(k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
            // Enter goes on to the next control (Shift+Enter back) and no further.
            focusNextPrevChild(!(k->modifiers() & Qt::ShiftModifier));
            return true;
        }
        if (k->key() == Qt::Key_Escape)
            return true; // its release cancels
    }
    if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        BitBtn2->click();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TKelAD92Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(e);
}

void TKelAD92Form::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        BitBtn2->click();
        return;
    }
    QDialog::keyReleaseEvent(e);
}

bool EditOneLineText(QWidget* owner, TOneLineTextArgs& a) {
    TKelAD92Form f(owner);
    f.edtText->setText(QString::fromStdString(a.Text));
    f.edtHeight->setValue(std::isfinite(a.Height) ? a.Height : 0);
    f.SetColorNo(a.ColorNo);
    f.SetNullCheck(!a.NullOk);
    f.SetVisibleUnit(a.ShowUnit);
    f.SetFontName(QString::fromStdString(a.FontLine));
    f.edtFont->setVisible(a.ShowFont);
    if (a.AllowAngleEdit)
        f.SetAngle(a.AngleDeg);
    f.edtAngle->setEnabled(a.AllowAngleEdit);
    if (f.exec() != QDialog::Accepted)
        return false;
    a.Text = f.edtText->text().toStdString();
    a.Height = f.edtHeight->value();
    a.ColorNo = f.ColorNo();
    if (a.AllowAngleEdit)
        a.AngleDeg = f.Angle();
    return true;
}

} // namespace kel
