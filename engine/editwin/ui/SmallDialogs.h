#pragma once
// Two small settings dialogs of the edit window: "図表の移動単位設定" (the
// step of figure and table moves: 1, 5 or 10 mm) and "環境設定" (the mouse
// wheel: scroll or zoom, and how far one wheel step zooms, stored as the
// user's 5-byte wheel setting). The window's setup menu opens them.
#include "engine/editwin/EditSettings.h"

#include <QDialog>

#include <cstdint>
#include <string>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace kel {

class TKelAD00Form;

class TKelAD94Form : public QDialog {
public:
    explicit TKelAD94Form(QWidget* owner);
    QGroupBox* rgpPitch = nullptr; // "図表の移動単位": "1mm", "5mm", "10mm"
    QRadioButton* rbnPitch[3] = {};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    int ItemIndex() const;
    void SetItemIndex(int index);

private:
    QButtonGroup* FGroup = nullptr;
};

// The move step chosen from APitch (1..4 "1mm", 5..9 "5mm", else "10mm"):
// 1, 5 or 10 after OK, APitch after Cancel.
int32_t ShowMovePitchDialog(int32_t APitch, const std::string& AHelpFile, int32_t AHelpContext,
                            QWidget* AOwner);

class TWheelSetupForm : public QDialog {
public:
    // Filled from the user's stored wheel setting (the default unless
    // exactly 5 bytes are stored).
    explicit TWheelSetupForm(QWidget* owner);
    QComboBox* cbxWheelMode = nullptr; // "スクロールする", "表示倍率を変更する"
    QGroupBox* rgpZoomMode = nullptr;  // "変化量で指示", "固定ピッチで指示"
    QRadioButton* rbnZoomMode[2] = {};
    QSlider* trkZoom = nullptr;       // 0..10
    QLabel* lblSmall = nullptr;       // "(小)"
    QLabel* lblLarge = nullptr;       // "(大)"
    QSpinBox* edtZoomPitch = nullptr; // 1..1000
    QLabel* lblPitchUnit = nullptr;   // "[%] 単位"
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    int32_t FMinWidth = 0, FMinHeight = 0;
    TStoredWheelInfo FInfo{};
    int ZoomModeIndex() const;

private:
    void ZoomModeClick();
    void OkClick();
};

// The wheel dialog run modally; true when confirmed (the new setting is
// then stored).
bool ShowWheelSetupDialog(QWidget* AParentWnd, const std::string& AHelpFile, int32_t AHelpContext);

// The setup menu's move-step and wheel items of a window.
void ConnectSmallDialogs(TKelAD00Form& form);

} // namespace kel
