#include "engine/controls/ui/OwnedForm.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QWheelEvent>

namespace kel {

namespace {
QWidget* CheckOwner(QObject* owner) {
    auto* w = qobject_cast<QWidget*>(owner);
    if (!w)
        throw EOwnedFormError("<.Create>\r\n AOwnerがTWincontrolじゃない");
    return w;
}

bool AnyComboDropped(QWidget* form) {
    for (QComboBox* c : form->findChildren<QComboBox*>())
        if (c->view() && c->view()->isVisible())
            return true;
    return false;
}
} // namespace

TOwnedFormCore::TOwnedFormCore(QObject* Owner)
    : QWidget(CheckOwner(Owner), Qt::Tool), FOwnerForm(CheckOwner(Owner)) {}

TOwnedFormCore::~TOwnedFormCore() = default;

void TOwnedFormCore::EndOwnedMode() {
    UnregisterOwnedForm();
    FOwnerForm = nullptr;
    bool shown = isVisible();
    setParent(nullptr, Qt::Window);
    if (shown)
        show();
}

void TOwnedFormCore::ReleaseAndEndOwnedMode() {
    EndOwnedMode();
    deleteLater();
}

void TOwnedFormCore::UpdateOwnedForm() {
    if (FOwnerForm && parentWidget() != FOwnerForm) {
        bool shown = isVisible();
        setParent(FOwnerForm, Qt::Tool);
        if (shown)
            show();
    }
}

void TOwnedFormCore::wheelEvent(QWheelEvent* e) {
    bool inside = rect().contains(e->position().toPoint());
    if (FOwnerForm && PassWheelToOwner(FCommonEventPass, inside, AnyComboDropped(this))) {
        std::unique_ptr<QEvent> copy(e->clone());
        QApplication::sendEvent(FOwnerForm, copy.get());
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

void TOwnedFormCore::keyPressEvent(QKeyEvent* e) {
    // Reached only by keys that no control of the form used. Delete stays
    // here while one of the form's controls has the focus.
    bool deleteInForm = e->key() == Qt::Key_Delete && focusWidget() && isAncestorOf(focusWidget());
    if (FOwnerForm && FPassShortCuts && !deleteInForm) {
        std::unique_ptr<QEvent> copy(e->clone());
        QApplication::sendEvent(FOwnerForm, copy.get());
        e->setAccepted(copy->isAccepted());
        return;
    }
    QWidget::keyPressEvent(e);
}

TOwnedForm::TOwnedForm(QObject* Owner) : TOwnedFormCore(Owner) {
    RegisterOwnedForm();
}

TOwnedForm::~TOwnedForm() {
    UnregisterOwnedForm();
}

void TOwnedForm::RegisterOwnedForm() {
    OwnedFormRegistry().Register(this, OwnerForm());
    FRegistered = true;
}

void TOwnedForm::UnregisterOwnedForm() {
    if (!FRegistered)
        return;
    OwnedFormRegistry().Unregister(this);
    FRegistered = false;
}

} // namespace kel
