#pragma once
// The guardrail and noise-barrier pages and the embankment guardrail dialog.
#include "viewer/dialogs/ui/RouteRowsPage.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;
class QWidget;

namespace kel {

// Guardrails (master list 768) and noise barriers (1024).
class TTeskRD1BForm : public TTeskRDRowsPage {
public:
    TTeskRD1BForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode, bool Barrier = false);
    void _UpdateMstData() override;
    void _DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void _GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void ReSetItmNo(std::int32_t nOld, std::int32_t nNew, std::int32_t nID) override;
    void GridComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    // The embankment button; Ranges replaces the slope data's sections in tests.
    void btnAutoGuardRailClick();
    std::function<TStaRanges(int lr, double s, double e)> EmbankmentSource;
    // Runs the embankment dialog (tests replace it): true on OK.
    std::function<bool(TAutoGuardInfo&)> RunAutoGuardDialog;
    QPushButton* btnAutoGuardRail = nullptr;
    TAutoGuardInfo FAutoGuardInfo{};
    bool IsBarrier() const { return FBarrier; }

protected:
    void SetRowCtrls(std::int32_t Row) override;
    void InitNewRow(std::int32_t Row) override;

private:
    void ShowRows();
    template <class Info> void ShowRowsOf(Info* Rows);
    template <class Info> void StoreRowsOf(Info& Rows);
    void FitColumns();
    std::int32_t MstId() const;
    bool FBarrier;
};

class TTeskRD1CForm : public TTeskRD1BForm {
public:
    TTeskRD1CForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode)
        : TTeskRD1BForm(AOwner, ACommonProcs, amstdata, bmstdata, ARoadMode, true) {}
};

// The embankment guardrail dialog.
class TTeskRD1B_00Form : public QDialog {
public:
    TTeskRD1B_00Form(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info);
    void Disp();
    void GetData();
    TKelGrid* GridGuard = nullptr;
    TKelGrid* GridLen = nullptr;
    QRadioButton* rgpValidFlg[3] = {};
    QRadioButton* rgpOverwrite[2] = {};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TAutoGuardInfo& FInfo;
};
// Runs the dialog: OK reads the settings back (true); otherwise they are zeroed.
bool RunAutoGuardForm(QWidget* Owner, TKelGrid& PageGrid, TAutoGuardInfo& Info);

} // namespace kel
