#pragma once
// The base of the height tools' small windows: the size it has when built
// is its smallest, its close box asks the tool to end (OnClose) instead of
// closing, and the edit window's own keys reach the edit window while the
// window or one of its controls has the focus: Esc, Ctrl+A, Ctrl+L, Ctrl+P
// and Ctrl+S always; Delete, Ctrl+Z and Ctrl+Shift+Z only while none of
// the window's direct controls is an enabled edit box that can take them.
#include "engine/controls/ui/OwnedForm.h"

#include <functional>

class QKeyEvent;

namespace kel {

class TLuToolForm : public TOwnedForm {
public:
    explicit TLuToolForm(QWidget* owner);
    ~TLuToolForm() override;

    // Records the present size as the smallest one (call once the controls
    // are laid out).
    void FixMinimumSize();
    // Whether the key goes to the edit window.
    virtual bool IsToolShortCut(int key, Qt::KeyboardModifiers mods) const;

    std::function<void()> OnClose;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool HasEnabledEdit() const;
};

// The widget a tool window is owned by, from the owner the tools are given
// (IBrelInterface::GetForm: the edit window's model, whose Qt form is
// looked up; or a widget); null when it is neither.
QWidget* ToolOwnerWidget(void* owner);

} // namespace kel
