#pragma once
// "作図条件設定": the height-view master as the section drawings use it:
// paper, frame, scale mode and the drawing elements with their styles,
// sizes, fonts, layers and decimals; the grid pitches. The standard values
// are saved to and read from the user's master file.
#include "engine/drawing/EditRecords.h"
#include "engine/tools/LuFrameList.h"
#include "engine/tools/LuMstFile.h"

#include <QDialog>

#include <functional>
#include <vector>

class QComboBox;
class QGroupBox;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kel {

class TLuHDrawSetup : public QDialog {
public:
    explicit TLuHDrawSetup(QWidget* owner = nullptr);
    // EnableV16: the frame group and all eight elements (else five).
    void SetEnableV16(bool on);
    void InitForm(const TLuMstFile& master);
    void UpdateScreen(const TLuMstFile& master);
    void WriteData(TLuMstFile& master);
    void ReloadFrameMst();
    // The line style dialog of a row (mode 0 lines, 1 texts); the choice
    // goes to every selected row.
    std::function<bool(int mode, TLineStyle& style)> ChooseStyle;
    void ChooseStyleForSelection();
    // "図枠マスタ登録" (the frame registration window by default).
    std::function<bool()> EditFrameMaster;

    QComboBox *cbxPaper, *cbxDirection, *cbxFrameMst, *cbxScaleMode;
    QSpinBox *edtTop, *edtBottom, *edtLeft, *edtRight, *edtSclW, *edtSclH;
    QGroupBox* grpFrame;
    QTableWidget *GridDrawInfo, *GridPitch;
    QPushButton *sbnRef, *sbnEditWakuMst, *btnOK, *btnCancel, *btnSaveDefault, *btnLoadDefault;

private:
    struct TRow {
        int Idx;
        uint8_t Type;
        int32_t Style, Color, Keta;
    };
    void CellChanged(int r, int c);
    bool FEnableV16 = true;
    std::vector<TRow> FRows;
    TLuFrameList FFrames;
    bool FFilling = false;
};

// True when the dialog ended with OK (the master has then been written).
bool ShowLuHDrawSetup(QWidget* owner, TLuMstFile& master, bool EnableV16,
                      const std::function<void(TLuHDrawSetup&)>& beforeShow = {});

} // namespace kel
