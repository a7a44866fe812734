#include "engine/controls/ui/PopupOwner.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QWindow>

namespace kel {

namespace {

// Remembers the control that asked for a context menu and gives an
// ownerless menu shown next the window of that control.
class TPopupOwnerFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::ContextMenu) {
            if (auto* w = qobject_cast<QWidget*>(o); w && !qobject_cast<QMenu*>(w))
                FControl = w;
        } else if (e->type() == QEvent::Show) {
            if (auto* menu = qobject_cast<QMenu*>(o); menu && !menu->parentWidget())
                Own(menu);
        }
        return QObject::eventFilter(o, e);
    }

private:
    void Own(QMenu* menu) {
        QWidget* owner = PopupOwnerOf(FControl);
        if (!owner)
            return;
        menu->winId();
        QWindow* mine = menu->windowHandle();
        QWindow* theirs = owner->windowHandle();
        if (mine && theirs && mine != theirs && mine->transientParent() != theirs)
            mine->setTransientParent(theirs);
    }

    QPointer<QWidget> FControl;
};

} // namespace

QWidget* PopupOwnerOf(QWidget* control) {
    if (!control)
        return nullptr;
    QWidget* w = control->window();
    return w && !qobject_cast<QMenu*>(w) ? w : nullptr;
}

bool InstallPopupOwnerRule() {
    static TPopupOwnerFilter* filter = nullptr;
    if (filter)
        return true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app))
        return false;
    filter = new TPopupOwnerFilter(app);
    app->installEventFilter(filter);
    return true;
}

} // namespace kel
