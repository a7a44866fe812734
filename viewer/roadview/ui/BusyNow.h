#pragma once
// The busy form: one small top-most window with a line of text, shown over
// a form while a long operation runs on the UI thread. Hiding it discards
// the keys and clicks made meanwhile; a button held down before it appeared
// still gets its release.
#include <QObject>
#include <QWidget>

#include <set>
#include <string>
#include <utility>

class QEvent;
class QLabel;

namespace kel {

class TBusyNow : public QWidget {
public:
    TBusyNow();
    QLabel* Panel1 = nullptr;
    QWidget* FTForm = nullptr; // the form it is centred on (none: the screen)
    void Centre();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Shows the busy form centred on Form (or the screen) with the busy cursor.
void BusyShow(QWidget* Form);
// Changes the text of the visible busy form (nothing when none is shown).
void SetBusyText(const std::string& Text);
// Closes and frees the busy form and discards pending input.
void BusyHide();
// The busy form when one is shown.
TBusyNow* BusyForm();

// Which pending input survives the end of a busy time: presses and every
// other input are dropped; a release passes only when no press of the same
// button and receiver was dropped in the same pass.
class TBusyInputDiscard {
public:
    // True when the event is dispatched.
    bool Accept(const QObject* Receiver, const QEvent* Event);

private:
    std::set<std::pair<const QObject*, int>> FPressed;
};

} // namespace kel
