#include "engine/controls/ui/MessagePump.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

namespace kel {

namespace {
bool gCloseRequested = false;

class PumpFilter : public QObject {
public:
    PumpFilter(const TEventFilter& f, bool defer) : FFilter(f), FDefer(defer) {}
    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (e->type() == QEvent::Close) {
            QWidget* w = qobject_cast<QWidget*>(receiver);
            if (w && w->isWindow() && w != QApplication::activeModalWidget()) {
                gCloseRequested = true;
                e->ignore();
                return true;
            }
            return false;
        }
        if (!IsUserInputEvent(e))
            return false;
        if (FFilter && FFilter(receiver, e))
            return false;
        if (FDefer)
            FHeld.push_back({QPointer<QObject>(receiver), std::unique_ptr<QEvent>(e->clone())});
        return true;
    }
    void Repost() {
        for (auto& [r, e] : FHeld)
            if (r)
                QCoreApplication::postEvent(r, e.release());
        FHeld.clear();
    }

private:
    TEventFilter FFilter;
    bool FDefer;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> FHeld;
};

void Pump(const TEventFilter& f, bool defer) {
    if (!QCoreApplication::instance())
        return;
    PumpFilter filter(f, defer);
    QCoreApplication::instance()->installEventFilter(&filter);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&filter);
    filter.Repost();
}

const TEventFilter kRefuseAll = [](QObject*, QEvent*) { return false; };
} // namespace

bool IsPaintMessage(const QEvent* e) {
    switch (e->type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::Expose:
    case QEvent::LayoutRequest:
        return true;
    default:
        return false;
    }
}

bool IsUserInputEvent(const QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
        return true;
    default:
        return false;
    }
}

void ProcessMessagesFiltered(const TEventFilter& Filter) {
    Pump(Filter ? Filter : TEventFilter([](QObject*, QEvent*) { return true; }), false);
}

void ProcessMessagesDeferred(const TEventFilter& Filter) {
    Pump(Filter ? Filter : TEventFilter([](QObject*, QEvent*) { return true; }), true);
}

void dwaProcessPaintMessages() {
    Pump(kRefuseAll, false);
}

void dwaProcessMessages_Progress() {
    Pump(
        [](QObject* receiver, QEvent* e) {
            if (e->type() == QEvent::Wheel)
                return false;
            QWidget* modal = QApplication::activeModalWidget();
            QWidget* w = qobject_cast<QWidget*>(receiver);
            return modal && w && (w == modal || modal->isAncestorOf(w));
        },
        false);
}

bool CloseRequestedDuringPump() {
    return gCloseRequested;
}

void ResetCloseRequested() {
    gCloseRequested = false;
}

} // namespace kel
