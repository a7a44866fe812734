#pragma once
// "面データ作成設定": the mesh-making settings of a mesh file edited on a
// copy, one row per usable drawing layer with four choices each, buttons
// that set one choice for the selected rows or for every row, the polyline
// thinning, the small-circle limit and (in-house) the edge-length limit.
// Closing compares the settings byte for byte with those shown (the layer
// list brought in line with the drawing), so that closing an unchanged
// dialog asks nothing.
#include "engine/tools/MakeMeshInfo.h"
#include "engine/tools/SettingsDialogs.h"

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace kel {

class TLuMeshForm : public QDialog {
public:
    // inHouse: the edit window is in the debug or in-house mode.
    explicit TLuMeshForm(QWidget* owner = nullptr, bool inHouse = false);
    void InitForm(const TPlotCtl* APlot, const TMakeMeshInfo& AInfo);
    const TMakeMeshInfo& Data() const { return FData; }
    bool ApplyData() const { return FApplyData; }
    void done(int r) override;
    std::function<TSaveAnswer()> AskSave;
    // The choice of a data cell (column 1..4), -1 for a row without item.
    int Choice(int row, int column) const;
    void SetChoice(int row, int column, int index);
    // A button of the change group: its column and index.
    void SetAll(int column, int index);

    QTableWidget* gridLayerInfo;
    QRadioButton *rbSelected, *rbAll;
    std::vector<QPushButton*> SetAllButtons; // the twelve buttons, in the order of their pairs
    QDoubleSpinBox *edtLimLen, *edtLimRad, *edtCullArc, *edtLimitDistance;
    QCheckBox *chkSkipZero, *chkCullArc, *ChkLimitDistance;
    QGroupBox* grpLimitDistance;
    QPushButton *btnOk, *btnClose;

private:
    void ShowData();
    void GetData();
    // The grid as tall as its rows (up to a screenful) and as wide as its
    // columns, so that every layer can be seen and set.
    void FitGrid();
    TMakeMeshInfo FData;
    std::vector<uint8_t> FOrgData;
    std::vector<int> FRowItem; // item index of each row, -1 for none
    bool FApplyData = false;
    bool FSetting = false;
};

bool ShowLuMeshForm(QWidget* Owner, const TPlotCtl* APlot, TMakeMeshInfo& AInfo, bool inHouse, bool& Changed,
                    const std::function<void(TLuMeshForm&)>& beforeShow = {});

} // namespace kel

namespace kel {
// The edit window's mesh and contour settings dialogs (its surface dialog
// table), unless something else filled them first.
void RegisterHeightSettingsForms();
} // namespace kel
