#include "engine/controls/ui/BoundLabel.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace kel {

TKelBoundLabel::TKelBoundLabel(QWidget* Control) : QLabel(Control ? Control->parentWidget() : nullptr) {
    setBuddy(Control);
    setAutoFillBackground(true);
}

void TKelBoundLabel::SetTransparent(bool v) {
    FTransparent = v;
    setAutoFillBackground(!v);
    update();
}

TBoundLabelLink::TBoundLabelLink(QWidget* Control) : QObject(Control), FControl(Control) {
    FLabel = new TKelBoundLabel(Control);
    FLabel->setObjectName(Control->objectName().isEmpty() ? QString() : Control->objectName() + "Label");
    Control->installEventFilter(this);
    FLabel->installEventFilter(this);
    Follow();
}

void TBoundLabelLink::SetPosition(TLabelPosition p) {
    FPosition = p;
    Place();
}

void TBoundLabelLink::SetSpacing(int s) {
    FSpacing = s;
    Place();
}

void TBoundLabelLink::SetShown(bool v) {
    FShown = v;
    Follow();
}

void TBoundLabelLink::Place() {
    if (!FLabel)
        return;
    QRect c = FControl->geometry();
    TWndPoint p = BoundLabelPos(FPosition, FSpacing, TWndRect::FromSize(c.x(), c.y(), c.width(), c.height()),
                                FLabel->width(), FLabel->height());
    FLabel->move(p.X, p.Y);
}

void TBoundLabelLink::Follow() {
    if (!FLabel)
        return;
    if (FLabel->parentWidget() != FControl->parentWidget())
        FLabel->setParent(FControl->parentWidget());
    FLabel->setEnabled(FControl->isEnabled());
    FLabel->setLayoutDirection(FControl->layoutDirection());
    FLabel->setVisible(FShown && FControl->parentWidget() && !FControl->isHidden());
    Place();
}

bool TBoundLabelLink::eventFilter(QObject* o, QEvent* e) {
    if (o == FLabel) {
        if (e->type() == QEvent::Resize)
            Place();
        return false;
    }
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        Place();
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::EnabledChange:
    case QEvent::LayoutDirectionChange:
        Follow();
        break;
    default:
        break;
    }
    return false;
}

void ApplyEnabledColor(QWidget* Control, bool AutoEnabledColor) {
    QPalette pal = Control->palette();
    QColor c = AutoEnabledColor && !Control->isEnabled()
                   ? QApplication::palette().color(QPalette::Button)
                   : QApplication::palette().color(QPalette::Active, QPalette::Base);
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Base, c);
    Control->setPalette(pal);
}

} // namespace kel
