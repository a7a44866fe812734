#pragma once
// The polyline editing window "折れ線作成/編集": the vertices of the edited
// polyline in a grid (X, Y and the height with its check box: checked
// heights are interpolated and read-only), the vertex count, the closed
// box, the mouse mode buttons, the window's own undo and redo, insertion,
// deletion, interpolation and "折れ線確定". It edits a TLuMakeLineEdit in
// place and shows it again after every change.
#include "engine/tools/MakeLine.h"
#include "engine/tools/ui/LuToolForm.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace kel {

class TDblEdit;

// The small number dialog of "n点挿入", laid out in code: a number edit of
// 1 to 9999 under its label, "OK" and "キャンセル".
class TInpurValueForm : public QDialog {
public:
    explicit TInpurValueForm(QWidget* owner);
    void InitForm(const QString& ATitle, const QString& ACaption, double AValue, int SKeta);
    TDblEdit* edtValue = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

class TLuMakeLineForm2 : public TLuToolForm {
public:
    TLuMakeLineForm2(QWidget* owner, TLuMakeLineEdit* edit);
    // Shows the polyline again (after a change by the tool or the history).
    void Refresh();
    // Shows the number dialog modally; on OK the integer typed into AValue.
    bool InputValue(const QString& ATitle, const QString& ACaption, int32_t& AValue);

    QTableWidget* gridPoly = nullptr;
    QSpinBox* edtCount = nullptr;
    QCheckBox* chkClosed = nullptr;
    QToolButton *sbnMode_Add = nullptr, *sbnMode_Edit = nullptr, *sbnMode_Delete = nullptr;
    QPushButton *btnUndo = nullptr, *btnRedo = nullptr, *btnNew = nullptr, *btnIns = nullptr,
                *btnInsMany = nullptr, *btnDel = nullptr, *btnClear = nullptr, *btnCalc = nullptr,
                *btnApply = nullptr;
    QPushButton *btnRef = nullptr, *btnChgPoly = nullptr;
    // "自動ｽｸﾛｰﾙ" and "標高表示", kept in the section "TeskLu".
    QCheckBox *chkAutoScroll = nullptr, *chkElevPlot = nullptr;
    std::function<void()> OnGridClick;
    // The grid's menu: check marks on or off for all rows, rows at 0 and
    // rows at 9999/-9999.
    QMenu* PopupGrid = nullptr;
    // The mouse menu the tool shows at a right click: "折れ線確定(&E)",
    // "最後の座標を削除(&D)", "動作モード(&M)" and "折れ線作成/編集の終了(&X)".
    QMenu* PopupMouse = nullptr;
    QAction *itmApply = nullptr, *itmDelLastPoint = nullptr, *itmEnd = nullptr;
    QAction* itmMode[3] = {};
    void ShowPopup(int x, int y);
    // True when nothing unconfirmed would be lost, or the user agrees.
    bool ConfirmDiscard();
    // The OK/Cancel question; tests replace it.
    std::function<bool(const QString&)> Confirm;
    std::function<void()> OnApply, OnCancel;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void CreateControls();
    void CreatePopupMenus();
    void ConnectControls();
    void UpdateButtonState();
    void CellChanged(int row, int col);
    int SelectedRow() const;
    TLuMakeLineEdit* FEdit;
    bool FShowing = false;
};

// Installs the window's factory for the polyline making tool.
void RegisterMakeLineForm();

} // namespace kel
