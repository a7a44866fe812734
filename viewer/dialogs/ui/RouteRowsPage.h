#pragma once
// The pages of counted rows: the guardrail, noise-barrier and installed-object pages share it.
#include "viewer/dialogs/ui/RoutePageBase.h"

class QSpinBox;
class QWidget;

namespace kel {

// A page of object rows with a count edit and the row commands: the
// guardrail, noise-barrier and installed-object pages.
class TTeskRDRowsPage : public TTeskRD1ZForm {
public:
    TTeskRDRowsPage(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                    std::uint8_t ARoadMode, const char* TabCaption, std::int32_t HelpContext, int Columns,
                    int SortColumn);
    void DoCommand(TMenuCommand ACommand) override;
    // The count edit's new value (the grid follows).
    void CountChanged(int NewCount, int OldCount);
    void SetCount(int n, bool RunHandler);
    int Count() const;
    TKelGrid* Grid = nullptr;
    QSpinBox* edtNum = nullptr;
    QWidget* TopPanel = nullptr;

protected:
    virtual void SetRowCtrls(std::int32_t Row) = 0;
    virtual void InitNewRow(std::int32_t Row) = 0;
    virtual void AfterRowsChanged() {}
    void DisableGrid();
    double FCurStaArea[2] = {0, 0};
    bool FInCount = false;
};

} // namespace kel
