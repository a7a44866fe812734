/*
 * Lets the user set the road markings and extension flags at either end of a ramp, with the nose
 * stations shown beside them. _DispData fills the controls from the route's ramp record for the
 * chosen end and _GetData writes them back. A tab change stores the old end before showing the new
 * one.
 */
#pragma once
// The ramp merge and diverge page.
#include "viewer/dialogs/ui/RoutePageBase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabBar;

namespace kel {

// Ramp merge and diverge markings of the route shown.
class TTeskRD1FForm : public TTeskRD1ZForm {
public:
    TTeskRD1FForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode);
    bool GetShowEditButton() override { return false; }
    void _UpdateMstData() override;
    void _DispData(std::int32_t nIdx) override;
    void _GetData(std::int32_t nIdx) override;
    void ZebraGridComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QTabBar* TabControl1 = nullptr;
    QGroupBox *GroupBox1 = nullptr, *GroupBox2 = nullptr, *GroupBox3 = nullptr;
    TKelGrid* NoseGrid = nullptr;
    TKelGrid* ZebraGrid = nullptr;
    QLabel *MesLabel1 = nullptr, *MesLabel2 = nullptr;
    QCheckBox *CheckBox1 = nullptr, *CheckBox2 = nullptr, *CheckBox3 = nullptr;

private:
    void ShowNotesAndFit();
    std::int32_t rIdx = -1;
    TRDRouteData* rRoute = nullptr;
    // Set while the constructor moves the tab, so that the change handler stays out.
    bool FSwitching = false;
    // The end whose values the controls hold; -1 until one is shown.
    int FShownSide = -1;
};

} // namespace kel
