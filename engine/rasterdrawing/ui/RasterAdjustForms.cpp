// The adjust and settings dialogs' widgets.
#include "engine/rasterdrawing/ui/RasterAdjustForms.h"

#include "engine/controls/MessageDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace kel {
namespace {

template <class W> W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QString Fixed6(double v) {
    return QString::number(v, 'f', 6);
}

// A number typed in an edit ("." as the separator); def for anything else.
double EditValue(const QLineEdit* e, double def) {
    const std::string s = e->text().trimmed().toStdString();
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return (r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(v)) ? v : def;
}

} // namespace

TKelDib01Form::TKelDib01Form(QWidget* owner, IRasterAdjustHost& host, IRegIntegerStore& reg)
    : QDialog(owner), Adjust(host, reg) {
    setObjectName("TKelDib01Form");
    setWindowTitle(QStringLiteral("座標設定"));
    setModal(false);
    auto* top = new QVBoxLayout(this);
    auto point = [&](int i, QGroupBox*& box, QToolButton*& pick, QLineEdit*& px, QLineEdit*& py, QLabel*& wl,
                     QLineEdit*& wx, QLineEdit*& wy) {
        box = new QGroupBox(i == 0 ? QStringLiteral("座標１") : QStringLiteral("座標２"), this);
        auto* g = new QGridLayout(box);
        pick = new QToolButton(box);
        pick->setCheckable(true);
        pick->setText(i == 0 ? QStringLiteral("座標１") : QStringLiteral("座標２"));
        pick->setToolTip(i == 0 ? QStringLiteral("座標１を設定する位置の選択")
                                : QStringLiteral("座標２を設定する位置の選択"));
        g->addWidget(pick, 0, 0, 2, 1);
        g->addWidget(
            new QLabel(i == 0 ? QStringLiteral("ﾋﾟｸｾﾙ座標1(X,Y)") : QStringLiteral("ﾋﾟｸｾﾙ座標2(X,Y)"), box),
            0, 1);
        px = new QLineEdit(box);
        py = new QLineEdit(box);
        g->addWidget(px, 0, 2);
        g->addWidget(py, 0, 3);
        wl = new QLabel(i == 0 ? QStringLiteral("現地座標1(X,Y)") : QStringLiteral("現地座標2(X,Y)"), box);
        g->addWidget(wl, 1, 1);
        wx = new QLineEdit(Fixed6(0), box);
        wy = new QLineEdit(Fixed6(0), box);
        g->addWidget(wx, 1, 2);
        g->addWidget(wy, 1, 3);
        top->addWidget(box);
    };
    QGroupBox* GroupBox1 = nullptr;
    point(0, GroupBox1, BitBtn1, edtPixX1, edtPixY1, Label2, edtNewX1, edtNewY1);
    point(1, GroupBox2, BitBtn2, edtPixX2, edtPixY2, Label1, edtNewX2, edtNewY2);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2->setObjectName("BitBtn2");
    GroupBox2->setObjectName("GroupBox2");
    auto* modes = new QHBoxLayout;
    auto* gi = new QGroupBox(QStringLiteral("座標指定法"), this);
    auto* gil = new QVBoxLayout(gi);
    rgpInputMode = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QRadioButton(i == 0 ? QStringLiteral("画面参照") : QStringLiteral("直接入力"), gi);
        gil->addWidget(b);
        rgpInputMode->addButton(b, i);
    }
    auto* gm = new QGroupBox(QStringLiteral("調整方法"), this);
    auto* gml = new QVBoxLayout(gm);
    rgpMode = new QButtonGroup(this);
    const char* methods[] = {"2座標指定", "2座標間の距離", "座標と倍率"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(methods[i]), gm);
        gml->addWidget(b);
        rgpMode->addButton(b, i);
    }
    modes->addWidget(gi);
    modes->addWidget(gm);
    top->addLayout(modes);
    auto* len = new QHBoxLayout;
    len->addWidget(new QLabel(QStringLiteral("距離(m)"), this));
    edtGridLength = Named(new QLineEdit(Fixed6(1), this), "edtGridLength");
    len->addWidget(edtGridLength);
    lblMag = Named(new QLabel(QStringLiteral("倍率"), this), "lblMag");
    lblMag->installEventFilter(this);
    len->addWidget(lblMag);
    edtMag = Named(new QLineEdit(Fixed6(1), this), "edtMag");
    len->addWidget(edtMag);
    top->addLayout(len);
    btnExec = Named(new QPushButton(QStringLiteral("調整実行"), this), "btnExec");
    // Return ends a typed value; it does not execute.
    btnExec->setAutoDefault(false);
    top->addWidget(btnExec);
    stBer = Named(new QLabel(QStringLiteral("２点を選択し、それぞれの座標を指定"), this), "stBer");
    top->addWidget(stBer);

    auto pickToggled = [this](int i, bool on) {
        if (FShowing)
            return;
        FShowing = true;
        if (on) {
            (i == 0 ? BitBtn2 : BitBtn1)->setChecked(false);
            Adjust.PressPick(i);
        } else if (Adjust.PickButton() == i) {
            Adjust.ReleasePick();
        }
        FShowing = false;
    };
    connect(BitBtn1, &QToolButton::toggled, this, [=](bool on) { pickToggled(0, on); });
    connect(BitBtn2, &QToolButton::toggled, this, [=](bool on) { pickToggled(1, on); });
    for (int i = 0; i < 2; ++i)
        for (bool x : {true, false}) {
            QLineEdit* e = PixEdit(i, x);
            connect(e, &QLineEdit::editingFinished, this, [this, i, x, e] {
                if (FShowing)
                    return;
                Adjust.TypePixel(i, x, EditValue(e, x ? Adjust.PixX(i) : Adjust.PixY(i)));
                ShowPixels();
            });
        }
    connect(rgpInputMode, &QButtonGroup::idClicked, this, [this](int id) {
        if (FShowing)
            return;
        Adjust.SetInputMode(id == 0 ? rasteradjust::imPoint : rasteradjust::imInput);
        UpdateControls();
    });
    connect(rgpMode, &QButtonGroup::idClicked, this, [this](int id) {
        if (FShowing)
            return;
        Adjust.SetMethod(id);
        UpdateControls();
    });
    connect(btnExec, &QPushButton::clicked, this, [this] { Execute(); });
    InputQuery = [this](const QString& caption, const QString& prompt, QString& text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = t;
        return ok;
    };
}

QLineEdit* TKelDib01Form::PixEdit(int i, bool x) const {
    return i == 0 ? (x ? edtPixX1 : edtPixY1) : (x ? edtPixX2 : edtPixY2);
}

void TKelDib01Form::ShowPixels() {
    const bool was = FShowing;
    FShowing = true;
    for (int i = 0; i < 2; ++i) {
        PixEdit(i, true)->setText(QString::number(Adjust.PixX(i)));
        PixEdit(i, false)->setText(QString::number(Adjust.PixY(i)));
    }
    BitBtn1->setChecked(Adjust.PickButton() == 0);
    BitBtn2->setChecked(Adjust.PickButton() == 1);
    FShowing = was;
}

void TKelDib01Form::ClearWorldEdits() {
    for (QLineEdit* e : {edtNewX1, edtNewY1, edtNewX2, edtNewY2})
        e->setText(Fixed6(0));
}

void TKelDib01Form::InitForm() {
    Adjust.InitForm();
    ClearWorldEdits();
    UpdateControls();
}

void TKelDib01Form::Clear() {
    Adjust.Clear();
    ClearWorldEdits();
    UpdateControls();
}

bool TKelDib01Form::eventFilter(QObject* o, QEvent* e) {
    if (o == lblMag && e->type() == QEvent::MouseButtonDblClick) {
        MagnificationCalculator();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TKelDib01Form::MagnificationCalculator() {
    if (!edtMag->isEnabled() || !InputQuery)
        return;
    // Asked again until the answer is a whole number above 0.
    auto ask = [this](const QString& prompt, const QString& proposed, std::int32_t& value) {
        QString text = proposed;
        for (;;) {
            if (!InputQuery(QStringLiteral("倍率計算"), prompt, text))
                return false;
            bool ok = false;
            const int v = text.trimmed().toInt(&ok);
            if (ok && v > 0) {
                value = v;
                return true;
            }
        }
    };
    std::int32_t dpi = 0, n = 0;
    if (!ask(QStringLiteral("解像度(DPI)は？"), QStringLiteral("600"), dpi) ||
        !ask(QStringLiteral("図面スケール(1/n)は？"), QStringLiteral("1000"), n))
        return;
    edtMag->setText(Fixed6(ScanMagnification(dpi, n)));
}

void TKelDib01Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && OnHelp) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TKelDib01Form::SetXY(std::int32_t x, std::int32_t y) {
    Adjust.SetXY(x, y);
    ShowPixels();
}

void TKelDib01Form::UpdateControls() {
    FShowing = true;
    const bool pick = Adjust.InputMode() != rasteradjust::imInput;
    BitBtn1->setVisible(pick);
    BitBtn2->setVisible(pick);
    for (int i = 0; i < 2; ++i)
        for (bool x : {true, false}) {
            QLineEdit* e = PixEdit(i, x);
            e->setReadOnly(pick);
            e->setBackgroundRole(pick ? QPalette::Button : QPalette::Base);
        }
    if (QAbstractButton* b = rgpInputMode->button(pick ? 0 : 1))
        b->setChecked(true);
    const int m = Adjust.Method();
    if (QAbstractButton* b = rgpMode->button(m))
        b->setChecked(true);
    edtGridLength->setEnabled(m == 1);
    edtGridLength->setVisible(m != 2);
    edtMag->setEnabled(m == 2);
    edtMag->setVisible(m == 2);
    GroupBox2->setVisible(m != 2);
    Label1->setVisible(m == 0);
    edtNewX2->setVisible(m == 0);
    edtNewY2->setVisible(m == 0);
    FShowing = false;
    ShowPixels();
}

void TKelDib01Form::Execute() {
    Adjust.WorldX[0] = EditValue(edtNewX1, 0);
    Adjust.WorldY[0] = EditValue(edtNewY1, 0);
    Adjust.WorldX[1] = EditValue(edtNewX2, 0);
    Adjust.WorldY[1] = EditValue(edtNewY2, 0);
    Adjust.Distance = EditValue(edtGridLength, 1);
    Adjust.Magnification = EditValue(edtMag, 1);
    const TAdjustResult r = Adjust.Execute();
    switch (r) {
    case TAdjustResult::Registered:
        close();
        break;
    case TAdjustResult::Cancelled:
        break;
    default:
        dwaMessageDlgOwned(this, AdjustResultMessage(r), mtWarning, {mbOK}, 0);
        break;
    }
}

void TKelDib01Form::closeEvent(QCloseEvent* e) {
    Adjust.Close();
    ShowPixels();
    QDialog::closeEvent(e);
}

TKelDib93Form::TKelDib93Form(QWidget* owner) : QDialog(owner) {
    setObjectName("TKelDib93Form");
    setWindowTitle(QStringLiteral("ラスタ配置設定"));
    auto* g = new QGridLayout(this);
    auto edit = [&](int row, const QString& label, const QString& unit, double lo, double hi, int decimals) {
        g->addWidget(new QLabel(label, this), row, 0);
        auto* e = new QDoubleSpinBox(this);
        e->setRange(lo, hi);
        e->setDecimals(decimals);
        g->addWidget(e, row, 1);
        if (!unit.isEmpty())
            g->addWidget(new QLabel(unit, this), row, 2);
        return e;
    };
    DblEScale = Named(edit(0, QStringLiteral("スケール   1 /"), {}, 1, 1e7, 0), "DblEScale");
    DblEAngle = Named(edit(1, QStringLiteral("回転角"), QStringLiteral("゜"), -360, 360, 3), "DblEAngle");
    DblEZoom = Named(edit(2, QStringLiteral("表示倍率（%）"), {}, 1, 999, 0), "DblEZoom");
    btnOK = Named(new QPushButton(QStringLiteral("OK"), this), "btnOK");
    btnCancel = Named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), "btnCancel");
    g->addWidget(btnOK, 3, 1);
    g->addWidget(btnCancel, 3, 2);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

double TKelDib93Form::dScale() const {
    return DblEScale->value();
}
double TKelDib93Form::dAngle() const {
    return DblEAngle->value();
}
double TKelDib93Form::dZoom() const {
    return DblEZoom->value();
}
void TKelDib93Form::SetdScale(double v) {
    if (DblEScale->value() != v)
        DblEScale->setValue(v);
}
void TKelDib93Form::SetdAngle(double v) {
    if (DblEAngle->value() != v)
        DblEAngle->setValue(v);
}
void TKelDib93Form::SetdZoom(double v) {
    if (DblEZoom->value() != v)
        DblEZoom->setValue(v);
}

void TKelDib93Form::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1 && OnHelp) {
        OnHelp();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace kel
