#pragma once
// The dialog in which the user confirms the datum and the plane rectangular
// zone of a drawing's coordinates before its lines are turned into
// latitude and longitude.
#include <QDialog>

#include <cstdint>

class QPushButton;
class QGroupBox;
class QLabel;

namespace kel {

class TKelRadioGroup;
class TLabeledComboBox;

class TTky2JGDForm : public QDialog {
public:
    explicit TTky2JGDForm(QWidget* owner = nullptr);

    QGroupBox* GroupBox1 = nullptr;
    TKelRadioGroup* rgAxisSet = nullptr;
    TLabeledComboBox* cbxAxisNo = nullptr;
    QLabel* Panel2 = nullptr;
    QPushButton* BtnOK = nullptr;
    QPushButton* BtnCancel = nullptr;

    void done(int r) override;
};

// Datum 0 Tokyo, 1 JGD2000, 2 JGD2011; zone 1..19. True on OK, which sets
// both; cancel leaves them.
bool ShowTky2JGDForm(QWidget* owner, std::uint8_t& datum, std::uint8_t& zone);

} // namespace kel
