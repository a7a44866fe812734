#pragma once
// The installed-objects page.
#include "viewer/dialogs/ui/RouteRowsPage.h"

#include <functional>
#include <string>

class QPushButton;

namespace kel {

// Installed objects of the area.
class TTeskRD1DForm : public TTeskRDRowsPage {
public:
    TTeskRD1DForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode);
    int GetShowIMGForm() override { return FImgMode; }
    void _DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void _GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void GridSecchiCheckCellEvent(std::int32_t ACol, std::int32_t ARow);
    void GridSecchiGridButtonClick(std::int32_t ACol, std::int32_t ARow);
    // Delete on a file cell of a row empties it; true when handled.
    bool GridSecchiKeyDown(int Key);
    void TexShowBtnClick();
    void TexExBtnClick();
    // Colour dialog stand-in: (current) -> chosen, or -1 on cancel.
    std::function<int(int)> PickColorHandler;
    QPushButton* TexShowBtn = nullptr;
    QPushButton* TexExBtn = nullptr;

protected:
    void SetRowCtrls(std::int32_t Row) override;
    void InitNewRow(std::int32_t Row) override;
    void AfterRowsChanged() override;

private:
    void ShowImgNotes();
    std::string RowFile(std::int32_t Row) const;
};

} // namespace kel
