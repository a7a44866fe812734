#pragma once
// "土層面データ作成": the soil layers made by offsetting the ground surface,
// edited on a copy: per soil class its name (with the standard classes
// offered), its volume change rate (when the criteria version or the debug
// mode asks for it) and its depth below the layer above; the bottom layer
// has no offset. OK checks the list and stays open on a fault.
#include "engine/tin/SurfaceList.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QSpinBox;
class QPushButton;
class QTableWidget;

namespace kel {

class TLUOffsetTinForm : public QDialog {
public:
    // withRatio: the three-column grid with the change rate.
    TLUOffsetTinForm(QWidget* owner, bool withRatio);
    void InitForm(const TLuSoilItemList& AList);
    const TLuSoilItemList& List() const { return FList; }
    void done(int r) override;
    // Shows the check's messages (an error box by default).
    std::function<void(const std::vector<std::string>&)> ShowErrors;

    QTableWidget* gridList; // the grid in use
    QSpinBox* edtSoilList;
    QPushButton *btnOk, *btnCancel;
    int FCOL_NAME = 0, FCOL_RATIO = -1, FCOL_OFFSET = 1;

private:
    void ShowData();
    void GetData();
    void SetCount(int n);
    TLuSoilItemList FList;
};

bool ShowLuOffsetTinForm(QWidget* Owner, TLuSoilItemList& AList, bool withRatio,
                         const std::function<void(TLUOffsetTinForm&)>& beforeShow = {});

} // namespace kel
