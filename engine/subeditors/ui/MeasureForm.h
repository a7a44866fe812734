#pragma once
// The measure tool's window (TLuMeasureForm, "計測ツール"): the measure mode
// ("距離", "水平", "垂直"), kept in the tool manager for the next measure,
// and the measured value with its decimals (3, 6, 8 in turn on a double
// click of its label).
#include "engine/subeditors/MeasureTools.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace kel {

class TLuMeasureForm final : public QWidget, public IMeasureForm {
public:
    TLuMeasureForm(IBrelInterface* edit, TBrelToolManager* mgr, QWidget* owner);
    ~TLuMeasureForm() override;
    void SetData(const THitXYD& p1, const THitXYD& p2, double viewAngle) override;
    void DispClear() override;
    void RGRP1Click(int32_t index);
    void EditLenSubLabelDblClick();

    QRadioButton* RGRP1[3] = {};
    QLineEdit* EditLen = nullptr;
    QLabel* EditLenLabel = nullptr;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void DispData();

    IBrelInterface* FEdit;
    TBrelToolManager* FToolMgr;
    bool FIsData = false;
    THitXYD FXyd1{}, FXyd2{};
    double FAngle = 0;
    int32_t FKeta = 3;
};

// Installs the window's maker for the measure tool (once).
void InstallMeasureForm();

} // namespace kel
