#pragma once
// Tool windows owned by a window control rather than by the application:
// they stay above their owner and hide with it, and pass it the mouse
// wheel, unhandled shortcut keys and help requests.
#include "engine/controls/OwnedForms.h"
#include "platform/sys/KelError.h"

#include <QPointer>
#include <QWidget>

namespace kel {

class EOwnedFormError : public EKelError {
public:
    using EKelError::EKelError;
};

class TOwnedFormCore : public QWidget {
public:
    ~TOwnedFormCore() override;
    QWidget* OwnerForm() const { return FOwnerForm; }
    TEventPassType CommonEventPass() const { return FCommonEventPass; }
    void SetCommonEventPass(TEventPassType v) { FCommonEventPass = v; }
    bool PassShortCuts() const { return FPassShortCuts; }
    void SetPassShortCuts(bool v) { FPassShortCuts = v; }
    // Stops being owned: an ordinary top-level window from now on.
    void EndOwnedMode();
    void ReleaseAndEndOwnedMode();
    // Belongs to its owner's window again (after that window was re-created).
    void UpdateOwnedForm();

protected:
    // Raises EOwnedFormError when Owner is not a widget.
    explicit TOwnedFormCore(QObject* Owner);
    // Called at the end of the constructor of the concrete class and by
    // EndOwnedMode and the destructor.
    virtual void RegisterOwnedForm() = 0;
    virtual void UnregisterOwnedForm() = 0;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QPointer<QWidget> FOwnerForm;
    TEventPassType FCommonEventPass = etAllPass;
    bool FPassShortCuts = true;
    bool FRegistered = false;
    friend class TOwnedForm;
};

class TOwnedForm : public TOwnedFormCore {
public:
    explicit TOwnedForm(QObject* Owner);
    ~TOwnedForm() override;

protected:
    void RegisterOwnedForm() override;
    void UnregisterOwnedForm() override;
};

} // namespace kel
