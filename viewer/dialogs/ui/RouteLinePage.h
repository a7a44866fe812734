/*
 * Lets the user set a line kind and a position for the width lines of one area. _DispAreaData
 * loads the grid from the route and _GetAreaData writes it back, with row references in FItmNo
 * standing in for lines the list lacks.
 */
#pragma once
// The lane-line page.
#include "viewer/dialogs/ui/RoutePageBase.h"

namespace kel {

// Lane lines of the current area, one row per width item.
class TTeskRD1AForm : public TTeskRD1ZForm {
public:
    TTeskRD1AForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode);
    bool GetShowEditButton() override { return false; }
    void _UpdateMstData() override;
    void _DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void _GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t nID) override;
    void GridWLineComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    TKelGrid* GridWLine = nullptr;

private:
    void FitColumn();
};

} // namespace kel
