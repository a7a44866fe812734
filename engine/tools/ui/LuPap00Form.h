#pragma once
// "表示用紙の設定": the modal dialog in which the user chooses the paper the
// drawing is shown on: the default printer's paper, or an entry of the
// paper list (a user-defined size, A0 to A5, B0 to B5) in the direction
// chosen for every listed paper. In the list's records nHeight is the long
// side and nWidth the short one; margins are 0. The dialog owns the
// records of its list.
#include "engine/drawing/PlotCtl.h"

#include <QDialog>

#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace kel {

class TLuPap00Form : public QDialog {
public:
    // The default printer's paper is read from printer (none: no default
    // printer); the list is filled, "用紙選択" checked.
    TLuPap00Form(QWidget* owner, QPrinter* printer);

    QRadioButton* rbnPrinter = nullptr;
    QRadioButton* rbnSelPaper = nullptr;
    QComboBox* cbxSelPaper = nullptr;
    QGroupBox* rgpDirection = nullptr;
    QRadioButton* rbnPortrait = nullptr;  // "縦", index 0
    QRadioButton* rbnLandscape = nullptr; // "横", index 1
    QSpinBox* edtHeight = nullptr;
    QSpinBox* edtWidth = nullptr;
    QLabel* lblDirection = nullptr;
    QSpinBox* edtPHeight = nullptr;
    QSpinBox* edtPWidth = nullptr;
    QLabel* lblPDirection = nullptr;
    QLabel* pnlPrinterError = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    // The printer's paper when "プリンタの設定を取得" is checked, else the
    // chosen entry's.
    const TDiskSetPaper* PaperRec() const;
    // The first A or B entry of the same width and height is chosen, else
    // the user-defined entry takes a copy of value; then its direction.
    void SetPaperRec(const TDiskSetPaper* value);
    // The direction group's index: 0 "縦", 1 "横".
    int32_t Direction() const;
    void SetDirection(int32_t index);
    // The chosen paper shown, the size edits editable for the user-defined
    // entry only.
    void SelPaperChange();
    // Every listed paper takes the chosen direction; the chosen one shown.
    void DirectionClick();

    TDiskSetPaper FPrinterPaper{};

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ReadPrinter(QPrinter* printer);
    void UpdateSourceEnabled();
    void SizeEdited(bool height, int value);

    const TDiskSetPaper* PaperRecOfList(int index) const;

    std::vector<TDiskSetPaper> FPapers; // index i: list entry i
};

// The text of a direction as the dialog shows it: "[縦]" or "[横]".
const char* PaperDirectionText(int32_t nDirect) noexcept;

} // namespace kel
