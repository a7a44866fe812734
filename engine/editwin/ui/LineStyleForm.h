#pragma once
// The height line-style dialog "線種・色設定": the 19 entries of the height
// line-style table in grid order, the level sort, the standard file and
// the built-in values; OK and "適用" replace the process-wide table and the
// user's stored one.
#include "engine/editwin/HeightLineStyles.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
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

// The level elevations dialog "標高計算": two levels fixed at elevations
// the user gives, the others spread along the straight line through them.
class TLuLSetupHeightForm : public QDialog {
public:
    explicit TLuLSetupHeightForm(QWidget* owner = nullptr);
    // Levels 0..n: row 1 fixes level 1 and row 2 level 7 at their values.
    void InitForm(const TLuLineStyle* levels, int32_t n);
    // The elevations of levels 0..n from the two rows (only dValue).
    void GetData(TLuLineStyle* levels, int32_t n) const;

    QTableWidget* grdFixlevel = nullptr;
    QComboBox* FixLevel[2] = {nullptr, nullptr};
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

private:
    void LevelSelected(int row, int index);
    std::vector<double> FValues;
};

// Shows the level elevations dialog over levels 0..n; true on OK, the
// levels' values then set.
bool ShowLevelHeightDialog(QWidget* owner, TLuLineStyle* levels, int32_t n);

} // namespace kel
