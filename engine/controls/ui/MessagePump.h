#pragma once
// Selective processing of pending events for long operations on the UI
// thread. Painting always passes; user input that a filter refuses never
// reaches a window in the middle of a calculation: it is dropped, or, for
// the deferred pump, posted again after the pump. Close requests of windows
// other than the active modal one are refused while a pump runs and noted,
// so a click cannot close the window whose data is being computed.
#include <QEvent>
#include <functional>

class QObject;

namespace kel {

// True for the events that repaint (paint, update requests, expose, layout).
bool IsPaintMessage(const QEvent* e);
// True for mouse, wheel, key, touch, tablet, shortcut and context-menu events.
bool IsUserInputEvent(const QEvent* e);

using TEventFilter = std::function<bool(QObject* Receiver, QEvent* Event)>;

// Dispatches pending events; user input is dispatched only when the filter
// accepts it (none: all input) and dropped otherwise.
void ProcessMessagesFiltered(const TEventFilter& Filter);
// The same, but refused input is posted again afterwards, in its order.
void ProcessMessagesDeferred(const TEventFilter& Filter);
// Painting only: every user input event waiting is dropped.
void dwaProcessPaintMessages();
// For progress windows: input reaches only the active modal window (its
// cancel button), never the mouse wheel.
void dwaProcessMessages_Progress();

// Whether a close request was refused by a pump since the last reset.
bool CloseRequestedDuringPump();
void ResetCloseRequested();

} // namespace kel
