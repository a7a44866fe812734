#pragma once
// "図面配置設定": the placement dialog of the edit window: scale, rotation
// angle (degrees-minutes-seconds), centre and display zoom of the drawing,
// or of the block the page operates on. InitData loads the values; each
// changed-flag tells whether a control now differs from what was loaded, so
// that the caller applies only what the user changed. "自動計算" runs the
// window's automatic scale and reloads scale and centre.
#include <QDialog>

#include <cstdint>

class QPushButton;

namespace kel {

class TDblEdit;
class TDegEdit;
class TKelAD00Form;
struct TBlock;

class TKelAD93Form : public QDialog {
public:
    explicit TKelAD93Form(QWidget* owner);

    TDblEdit* DblEScale = nullptr;
    TDblEdit* DblECx = nullptr;
    TDblEdit* DblECy = nullptr;
    TDegEdit* DegEdit1 = nullptr;  // radians, shown as degrees-minutes-seconds
    TDblEdit* DblEAngle = nullptr; // hidden
    TDblEdit* DblEZoom = nullptr;
    QPushButton* sbnAutoScale = nullptr;
    QPushButton* btn = nullptr;
    QPushButton* Button2 = nullptr;

    double dScale() const;
    void SetdScale(double v);
    double dAngle() const; // degrees
    void SetdAngle(double v);
    double dCx() const;
    void SetdCx(double v);
    double dCy() const;
    void SetdCy(double v);
    double dZoom() const;
    void SetdZoom(double v);
    bool ChkScale() const { return dScale() != wkScale; }
    bool ChkAngle() const { return dAngle() != wkAngle; }
    bool ChkCx() const { return dCx() != wkCx; }
    bool ChkCy() const { return dCy() != wkCy; }
    bool ChkZoom() const { return dZoom() != wkZoom; }

    // From the owner edit window (nothing for another owner).
    void InitData();
    void AutoScaleClick();

    double wkScale = 0, wkAngle = 0, wkCx = 0, wkCy = 0, wkZoom = 0;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TKelAD00Form* OwnerWindow() const;
    // Scale, angle (radians), X and Y of the operated block or view 0.
    bool ReadPlacement(double& scale, double& angle, double& x, double& y) const;
};

// The block the window's current page operates on, or null.
TBlock* OperateParamBlock(TKelAD00Form& form);

} // namespace kel
