#pragma once
// "切断線の表示設定": how the cut lines are shown on the plan (line style,
// colour and width, label font and size), edited on a working copy that
// the apply handler receives; "適用(&A)" is enabled exactly while the copy
// differs from the caller's lines.
#include "engine/drawing/EditRecords.h"
#include "engine/tin/LuLines.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QTableWidget;

namespace kel {

// The line style dialog of the 3D view support (mode 0 style and colour,
// 1 colour only; the title; the style and colour in and out; false for
// Cancel), installed by the library that links it; "..." does nothing
// without it.
std::function<bool(QWidget* parent, int mode, const std::u16string& title, TLineStyle& style)>&
LineStyleDialogService();

using TApplyDrawInfoEvent = std::function<void(QObject* Sender, const TLuLineList& ALuLines)>;

class TLuHLSetupForm : public QDialog {
public:
    explicit TLuHLSetupForm(QWidget* owner = nullptr);
    void InitForm(TLuLineList& list);
    TApplyDrawInfoEvent OnApply;
    // The line style dialog: style and colour in, the choice out; false
    // for Cancel (the system's line style dialog by default).
    std::function<bool(TLineStyle& style)> ChooseStyle;
    // "...": the style chosen for every selected row.
    void ChooseStyleForSelection();
    const TLuLineList& WorkList() const { return FWkList; }
    void GridToWkList();
    void UpdateApply();
    // Columns as wide as their contents, the grid as wide as its columns.
    void FitColumns();

    QTableWidget* GridSetup;
    QPushButton *sbnRef, *btnOK, *btnCancel, *btnApply;

private:
    void ShowRow(int r);
    TLuLineList* FOrgList = nullptr;
    TLuLineList FWkList;
    bool FFilling = false;
};

// "切断線が登録されていません" (through error) for an empty list; otherwise
// the dialog, and on OK the handler with the working copy. True on OK.
bool ShowLuHLSetup(QWidget* owner, TLuLineList& list, const TApplyDrawInfoEvent& OnApply,
                   const std::function<void(const QString&)>& error = {},
                   const std::function<void(TLuHLSetupForm&)>& beforeShow = {});

} // namespace kel
