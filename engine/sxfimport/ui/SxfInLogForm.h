#pragma once
// The SXF import's log window ("SXF→DOV 変換ログ"): the current step with a
// running row of dots while the import reads, then the import's log until
// the user closes it. A reduced progress target: no bars, no cancel. While
// modal it blocks input to the program's other windows from ProgressStart
// to its close; it frees itself when closed.
#include "engine/dxfimport/BrelProgress.h"
#include "platform/sys/KelExport.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kel {

class TSXFINLOGForm final : public QDialog, public IBrelProgress {
public:
    explicit TSXFINLOGForm(QWidget* owner);
    ~TSXFINLOGForm() override;

    void ProgressStart(const std::string& title) override;
    void ProgressEnd(const std::string& message, const std::vector<std::string>* log) override;
    void SetReadSection(const std::string& text) override;
    void SetProgressMax(int64_t) override {}
    void SetProgressPos(int64_t n) override;
    bool ProgressTerminated() override { return false; }
    void ErrorEnd(const std::string& message, std::vector<std::string>* log) override;
    void Show() override;
    void Hide() override;
    bool GetModal() override { return FModal; }
    void SetModal(bool b) override { FModal = b; }
    bool GetCancelMode() override { return false; }
    void SetCancel(bool) override {}
    IBrelProgressItem* AddProgress() override { return nullptr; }
    void RemoveProgreass(IBrelProgressItem*) override {}
    IBrelProgressItem* GetProgress(int32_t) override { return nullptr; }
    void EnabledCloseButton(bool) override {}

    // Milliseconds of a steady clock; tests set their own.
    std::function<int64_t()> Clock;
    // Called on each pass of the wait for the close, before events are
    // processed (tests drive the window from here).
    std::function<void()> OnWait;

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnClose = nullptr;

    int32_t MinWidth() const noexcept { return FMinWidth; }
    int32_t MinHeight() const noexcept { return FMinHeight; }
    bool Waiting() const noexcept { return FWaiting; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void WaitClose(const std::vector<std::string>* log);
    int64_t Now() const;

    int32_t FMinWidth = 0, FMinHeight = 0;
    bool FModal = false;
    bool FProgressTerminated = false;
    bool FWaiting = false;
    bool FClosing = false;
    std::string FSection;
    int64_t FCounter = 0;
};

// Registers SXF's record with its one reader, which imports with this log
// window (owned by the caller's window) when the caller asks for it, as the
// conversion dialog does, and has the dialog offer SXF; fills the colour
// dialog of the edit window's exchange table (when not set) and the font
// list of the import.
void InstallSxfImportUi();

} // namespace kel

extern "C" {
// A new log window owned by the form (a QWidget*), Modal set; not shown yet.
KEL_EXPORT kel::IBrelProgress* brelCreateProgressSXF(void* owner);
}
