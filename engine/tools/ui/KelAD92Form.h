#pragma once
// "文字列編集": the edit window's one-line text dialog: text (at most 255
// characters), character height, pen colour (256: the layer's, shown as
// "BYLAYER"), rotation angle and a read-only font line. Enter moves to the
// next control (Shift+Enter back), releasing Esc cancels, OK refuses an
// empty text while NullCheck is set.
#include <QDialog>

#include <cstdint>
#include <functional>

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace kel {

struct TOneLineTextArgs;

class TKelAD92Form : public QDialog {
public:
    explicit TKelAD92Form(QWidget* owner);

    QLineEdit* edtText = nullptr;
    QDoubleSpinBox* edtHeight = nullptr;
    QLabel* lblUnit = nullptr;
    QLabel* pnlColor = nullptr;
    QPushButton* btnRefColor = nullptr;
    QSpinBox* edtAngle = nullptr;
    QLineEdit* edtFont = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    int32_t ColorNo() const noexcept { return FCurColorNo; }
    void SetColorNo(int32_t no);
    QString FontName() const;
    void SetFontName(const QString& name);
    double Angle() const;
    void SetAngle(double degrees);
    bool VisibleUnit() const noexcept { return FVisibleUnit; }
    void SetVisibleUnit(bool on);
    bool NullCheck() const noexcept { return FNullCheck; }
    void SetNullCheck(bool on) noexcept { FNullCheck = on; }

    // The warning of an empty text (owner, text); the default shows a box.
    static std::function<void(QWidget*, const QString&)>& WarningHook();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void OkClick();
    void PickColor();

    int32_t FCurColorNo = 0;
    bool FNullCheck = true;
    bool FVisibleUnit = true;
};

// The dialog run on the arguments of the edit window's text commands; true
// with the arguments updated when confirmed.
bool EditOneLineText(QWidget* owner, TOneLineTextArgs& args);

} // namespace kel
