#include "engine/tools/ui/LuToolForm.h"

#include "engine/editwin/ui/EditForm.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace kel {

QWidget* ToolOwnerWidget(void* owner) {
    if (!owner)
        return nullptr;
    for (TKelAD00Form* f : TKelAD00Form::LiveForms())
        if (static_cast<void*>(&f->Model()) == owner || static_cast<void*>(f) == owner)
            return f;
    // Only a live widget is taken as one; anything else is not dereferenced.
    for (QWidget* w : QApplication::allWidgets())
        if (static_cast<void*>(w) == owner)
            return w;
    return nullptr;
}

TLuToolForm::TLuToolForm(QWidget* owner) : TOwnedForm(owner) {
    SetCommonEventPass(etNCPass);
    // Keys are looked at before the focused control sees them.
    qApp->installEventFilter(this);
}

TLuToolForm::~TLuToolForm() {
    qApp->removeEventFilter(this);
}

void TLuToolForm::FixMinimumSize() {
    adjustSize();
    setMinimumSize(size());
}

bool TLuToolForm::HasEnabledEdit() const {
    for (QObject* o : children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isEnabled())
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
    }
    return false;
}

bool TLuToolForm::IsToolShortCut(int key, Qt::KeyboardModifiers mods) const {
    mods &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key == Qt::Key_Escape && mods == Qt::NoModifier)
        return true;
    if (mods == Qt::ControlModifier &&
        (key == Qt::Key_A || key == Qt::Key_L || key == Qt::Key_P || key == Qt::Key_S))
        return true;
    const bool editKey = (key == Qt::Key_Delete && mods == Qt::NoModifier) ||
                         (key == Qt::Key_Z &&
                          (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)));
    return editKey && !HasEnabledEdit();
}

bool TLuToolForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !isVisible() || !OwnerForm())
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (!IsToolShortCut(k->key(), k->modifiers()))
        return false;
    std::unique_ptr<QEvent> copy(k->clone());
    QApplication::sendEvent(OwnerForm(), copy.get());
    return true;
}

void TLuToolForm::closeEvent(QCloseEvent* e) {
    e->ignore();
    // Ending the tool frees this window: not from inside its own event.
    QTimer::singleShot(0, this, [this] {
        if (OnClose)
            OnClose();
    });
}

} // namespace kel
