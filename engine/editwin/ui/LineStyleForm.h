#pragma once
// The height line-style dialog "線種・色設定": the 19 entries of the height
// line-style table in grid order, the level sort, the standard file and
// the built-in values; OK and "適用" replace the process-wide table and the
// user's stored one.
#include "engine/editwin/HeightLineStyles.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace kel {

class TLuLSetupForm : public QDialog {
public:
    explicit TLuLSetupForm(QWidget* owner = nullptr);
    // The entries from the user's settings, in grid order.
    void LoadFromSettings();
    void UpdateGrid();
    // Grid values into the entries (a negative round pitch becomes 0).
    void SaveValues();
    // Sort, then the table to the process and the user's settings, then
    // OnApply.
    void ApplyValues();
    bool Modified() const noexcept { return FModified; }
    void SetModified(bool on);
    const TLuStyleTable& Entries() const noexcept { return FLineStyle; }

    std::function<void()> OnApply;
    // Questions: true for OK.
    std::function<bool(const QString&)> Ask;

    QTableWidget* SetupGrid = nullptr;
    QPushButton *btnSave = nullptr, *btnLoad = nullptr, *btnInit = nullptr, *btnSort = nullptr,
                *btnSetHeight = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

private:
    void SortClick();
    TLuStyleTable FLineStyle{};
    bool FModified = false;
    bool FChk = false;
};

} // namespace kel
