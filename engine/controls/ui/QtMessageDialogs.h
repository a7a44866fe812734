#pragma once
// The Qt side of the message dialogs: a modal dialog with the system's
// types, buttons and results, placed over its owner's monitor or work area;
// and the help opener that hands addresses to the desktop's browser.
#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"

#include <QDialog>
#include <QPushButton>
#include <map>

class QWidget;
class QLabel;

namespace kel {

// A message dialog form (not shown). Escape and closing choose the cancel
// button (Cancel, else No, else OK) unless the request has none.
class TMessageForm : public QDialog {
public:
    explicit TMessageForm(const TMessageRequest& Request, QWidget* Owner);
    QPushButton* Button(TMsgDlgBtn b) const;
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    QPushButton* CancelButton() const { return FCancel; }
    QString Message() const;
    void reject() override;

private:
    std::map<TMsgDlgBtn, QPushButton*> FButtons;
    QPushButton* FCancel = nullptr;
    QLabel* FText = nullptr;
};

// A widget pointer as a message owner, when it is a living widget.
QWidget* OwnerWidget(TMessageOwner Owner);

// Centres a window over a reference window (or over its monitor), keeping
// the window's left and top on the monitor.
void dwaCenterWindow(QWidget* Ref, QWidget* Window, bool OverMonitor);
void dwaCenterOnOwner(QWidget* Form, bool OverMonitor);
// Like dwaCenterWindow, but only when the two are on different monitors.
void dwaMoveToMonitorOf(QWidget* Ref, QWidget* Window, bool OverMonitor);
void dwaMoveToOwnerMonitor(QWidget* Form, bool OverMonitor);

class TQtMessageDialogs : public IMessageDialogs {
public:
    TMessageOwner MessageOwner() override;
    int ShowMessage(const TMessageRequest& Request) override;
    void ProcessPaint() override;
    // Builds and places the form of a request (the first half of ShowMessage).
    static TMessageForm* CreateForm(const TMessageRequest& Request);
};

class TDesktopHelpOpener : public IHelpOpener {
public:
    bool OpenUrl(const std::string& Url) override;
};

// Registers the Qt dialogs and the desktop help opener (once per process).
void InstallQtMessageDialogs();

} // namespace kel
