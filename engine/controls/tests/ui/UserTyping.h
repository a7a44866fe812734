#pragma once
// Typing into a form as a user does: the window is activated, the field is
// reached with the Tab key from wherever the focus is, and the text is typed
// key by key. Nothing selects text that the field would not select itself
// on entry, so a field that keeps its old text on entry shows it as a user
// would see it (old text plus the typed keys).
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace kel::testing {

// Makes the window of w the active window (as a user's click on its frame)
// and waits for the window system's answer: the window's own window gets
// the keys (a tool window counts as active while its owner has them, so
// QTest::qWaitForWindowActive does not tell it).
inline bool ActivateWindowOf(QWidget* w) {
    QWidget* top = w->window();
    if (!top->isVisible())
        top->show();
    if (QApplication::activeWindow() != top)
        top->activateWindow();
    return QTest::qWaitFor(
        [top] {
            const QWindow* h = top->windowHandle();
            return h && QGuiApplication::focusWindow() == h && QApplication::activeWindow() == top;
        },
        2000);
}

// Presses Tab until target has the focus, at most once round the window's
// focus chain; a field that already has the focus is left and entered again.
// False when the Tab key stops moving the focus (a grid takes it for its
// cells) or the chain does not lead to the field.
inline bool TabTo(QWidget* target) {
    if (!ActivateWindowOf(target))
        return false;
    QWidget* top = target->window();
    for (int i = 0; i < 400; ++i) {
        if (i > 0 && target->hasFocus())
            return true;
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at ? at : top, Qt::Key_Tab);
        QApplication::processEvents();
        if (at && QApplication::focusWidget() == at && at != target)
            return false;
    }
    return target->hasFocus();
}

// Enters the field as a user does: with Tab, or where the Tab key cannot
// reach it, with a click and the keys that select its line (End, then
// Shift+Home); then types the text. The caller presses the key that leaves
// the field (Enter, Tab) when the form reads the value there.
inline void TypeInto(QWidget* field, const QString& text) {
    if (!TabTo(field)) {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Home, Qt::ShiftModifier);
    }
    QTest::keyClicks(field, text);
}

} // namespace kel::testing
