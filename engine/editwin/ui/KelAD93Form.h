#pragma once
// "図面配置設定": the placement dialog of the edit window: scale, rotation
// angle (degrees-minutes-seconds), centre and display zoom of the drawing,
// or of the block the page operates on. Load takes the values the window
// command read; each changed-flag tells whether a control now differs from
// what was loaded, so that the command applies only what the user changed.
// "自動計算" runs the command's automatic scale and shows scale and centre
// again.
#include "engine/editwin/MapSheetCommands.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QPushButton;

namespace kel {

class TDblEdit;
class TDegEdit;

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

    // The values shown and remembered as loaded; the automatic scale of
    // the arguments is kept for "自動計算".
    void Load(const TPlacementArgs& args);
    // The values and the changed flags.
    void Store(TPlacementArgs& args) const;
    // Load of what the owner edit window shows (nothing for another owner).
    void InitData();
    void AutoScaleClick();

    double wkScale = 0, wkAngle = 0, wkCx = 0, wkCy = 0, wkZoom = 0;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    std::function<void(TPlacementArgs&)> FAutoScale;
};

// The placement dialog modal over owner; false on Cancel.
bool ShowPlacementDialog(QWidget* owner, TPlacementArgs& args);

} // namespace kel
