#pragma once
// The progress windows. While one is shown the program's other windows are
// disabled and it is application-modal, so the user can only watch (or
// cancel); a close request counts as a cancel request where cancelling is
// offered and is refused otherwise, so no click closes a window whose data
// is being computed.
#include "engine/controls/Progress.h"

#include <QDialog>
#include <QPointer>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;

namespace kel {

// Disables the visible top-level windows other than one and its owners,
// and enables them again.
class TWindowDisabler {
public:
    void Disable(QWidget* Except);
    void Enable();
    ~TWindowDisabler() { Enable(); }

private:
    std::vector<QPointer<QWidget>> FWindows;
};

class TProgressForm : public QDialog, public ISetPosition {
public:
    explicit TProgressForm(QWidget* ParentWnd, TMsClock Clock = SteadyTickCount);
    void SetPosition(int64_t Value) override;
    bool IsCancel() override;
    void SetMax(int64_t Value) { FModel.SetMax(Value); }
    void SetTitle(const QString& S);
    void Start();
    void ShowCancel();
    void Finish() { FWindowList.Enable(); }
    void BtnCancelClick();

    QLabel* lblTitle = nullptr;
    QLabel* Label3 = nullptr;
    QProgressBar* Bar1 = nullptr;
    QPushButton* BtnCancel = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Bevel1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    QPointer<QWidget> FParentWnd;
    TProgressModel FModel;
    TWindowDisabler FWindowList;
    int FCancelTag = 0;
};

// The shared progress window (one at most; the free functions do nothing
// without it).
void ProgressCreate(QWidget* AWindowHandle);
void ProgressStart();
void ProgressSetMax(int64_t Value);
void ProgressSetTitle(const std::string& S);
void ProgressSetPos(int64_t Value);
void ProgressShowCancel();
bool ProgressIsCancel();
void ProgressFree();
TProgressForm* ProgressForm();
// The clock of shared forms created from now on (tests).
void SetProgressClock(TMsClock Clock);

class TProgress2Form : public QDialog, public ISetPosition {
public:
    explicit TProgress2Form(QWidget* Owner = nullptr);
    void InitProgress(const std::vector<int64_t>& MaxAry);
    void InitProgress(const std::vector<int32_t>& MaxAry);
    void ShowProgress();
    void HideProgress();
    void NextStep();
    // Sets the bars, then lets the program repaint (no user input reaches
    // other windows).
    void SetPosition(int64_t Value) override;
    bool IsCancel() override { return false; }
    int64_t GetMax(int nIdx) const { return FModel.GetMax(nIdx); }
    int64_t Position() const;
    int Count() const { return FModel.Count(); }
    QString BarAllCaption() const;
    void SetBarAllCaption(const QString& s);
    QString BarCaption() const;
    void SetBarCaption(const QString& s);
    QString WindowCaption() const { return windowTitle(); }
    void SetWindowCaption(const QString& s);

    QLabel* lblBarAll = nullptr;
    QLabel* lblBar = nullptr;
    QProgressBar* BarAll = nullptr;
    QProgressBar* Bar = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override {}

private:
    void Apply(int changed);
    TProgress2Model FModel;
    TWindowDisabler FBkPointer;
};

} // namespace kel
