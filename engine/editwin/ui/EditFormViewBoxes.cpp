// The tool bar's scale, angle and zoom boxes: a label showing the value and
// a spin stepping it, each shown by the style word.
#include "engine/controls/ui/SmallWidgets.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/ui/EditForm.h"

#include <QFontMetrics>
#include <QToolBar>

namespace kel {

namespace {

// The room a box leaves around its text: its frame and a few pixels.
constexpr int kBoxMargin = 10;

TDblClickLabel* BoxLabel(QToolBar* bar, const char* name, const QString& widest) {
    auto* l = new TDblClickLabel(bar, name);
    l->setAlignment(Qt::AlignCenter);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setFixedSize(QFontMetrics(l->font()).horizontalAdvance(widest) + kBoxMargin, 22);
    l->setText(widest);
    bar->addWidget(l)->setObjectName(QString::fromLatin1(name) + "_holder");
    return l;
}

TSpinButtons* BoxSpin(QToolBar* bar, const char* name, const QString& hint) {
    auto* s = new TSpinButtons(bar, hint, name);
    s->setFixedSize(16, 24);
    bar->addWidget(s)->setObjectName(QString::fromLatin1(name) + "_holder");
    return s;
}

} // namespace

void TKelAD00Form::BuildViewBoxes(QToolBar* bar) {
    // Room for the scales of a whole country's map (1/3285470) from the start.
    ScaleLabel = BoxLabel(bar, "ScaleLabel", QStringLiteral("1/99999999"));
    spbScale = BoxSpin(bar, "spbScale", QStringLiteral("スケール変更"));
    bar->addSeparator();
    SSLabel = BoxLabel(bar, "SSLabel", QStringLiteral("360ﾟ"));
    spbRotate = BoxSpin(bar, "spbRotate", QStringLiteral("回転角変更"));
    bar->addSeparator();
    ZmLabel = BoxLabel(bar, "ZmLabel", QStringLiteral("40000%"));
    ZmLabel->setToolTip(QStringLiteral("ダブルクリックで最適値の計算"));
    spbLoope = BoxSpin(bar, "spbLoope", QStringLiteral("表示倍率変更"));
    bar->addSeparator();

    // Up makes the scale denominator smaller, down larger.
    spbScale->OnStep = [this](int d) { View().ScaleSpin(d > 0 ? 1 : 2); };
    // Ctrl steps one degree, Shift a quarter turn, while the step is 10.
    spbRotate->OnStep = [this](int d) {
        const Qt::KeyboardModifiers m = spbRotate->Modifiers();
        View().AngleSpin(d > 0, m.testFlag(Qt::ControlModifier), m.testFlag(Qt::ShiftModifier));
    };
    spbLoope->OnStep = [this](int d) {
        if (d > 0)
            ZoomUP10Click();
        else
            ZoomDown10Click();
    };
    ZmLabel->OnDblClick = [this] {
        if (QToolButton* b = Button("sbnZoomAll"))
            b->click();
    };
    SSLabel->OnDblClick = [this] {
        if (StyleControlVisible("spbRotate", FCadStyle, FStyleCtx))
            FModel->ResetViewAngle();
    };
    ScaleLabel->OnDblClick = [this] { FModel->AutoScale(); };
}

void TKelAD00Form::ApplyViewBoxStyle() {
    const bool scaleSpin = StyleControlVisible("spbScale", FCadStyle, FStyleCtx);
    const bool angleSpin = StyleControlVisible("spbRotate", FCadStyle, FStyleCtx);
    FModel->SetScaleBoxShown(scaleSpin);
    // A label offers its double click only where its spin is shown.
    ScaleLabel->setToolTip(!scaleSpin                     ? QString()
                           : FCadStyle.test(csScalePitch) ? QStringLiteral("ダブルクリックで初期値へ戻す")
                                                          : QStringLiteral("ダブルクリックで最適値の計算"));
    SSLabel->setToolTip(angleSpin ? QStringLiteral("ダブルクリックで0度へ変更") : QString());
}

void TKelAD00Form::LabelsChanged() {
    if (!ScaleLabel)
        return;
    const TEditView& v = FModel->View();
    const std::pair<QLabel*, const std::string*> labels[] = {
        {ScaleLabel, &v.ScaleLabel()}, {SSLabel, &v.AngleLabel()}, {ZmLabel, &v.ZoomLabel()}};
    for (const auto& [label, text] : labels) {
        const QString t = QString::fromStdString(*text);
        if (!t.isEmpty() && label->text() != t) {
            label->setText(t);
            // A value wider than the box was made for widens it.
            const int need = QFontMetrics(label->font()).horizontalAdvance(t) + kBoxMargin;
            if (label->width() < need)
                label->setFixedWidth(need);
            label->repaint();
        }
    }
}

} // namespace kel
