#pragma once
// The drive settings dialog: route and range, speed, eye, lane, pauses,
// the braking sight marker, the two-view display and driving together
// with a second viewer. Values go into the drive settings of the routes
// (through IDriveSettingsRoutes) whenever the dialog saves a route.
#include "viewer/dialogs/DriveIcGrid.h"
#include "viewer/dialogs/DriveSettings.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace kel {

class TKelGrid;
class TTeskRD13Form;
class TDriveRouteList;

// What the dialog asks of the road viewer window.
struct TDriveSettingsHost {
    // A movie file name, or none when the user cancelled.
    std::function<std::optional<std::string>()> SaveMovieDlg;
    // A running partner viewer: its data name and the chosen split.
    std::function<bool(std::string& Name, std::int32_t& Division)> SelectSubForm;
    // True when the drive path of the selected route reaches the pause.
    std::function<bool(std::int32_t Route, std::int32_t Pause)> PauseInRange;
    // Adds an intersection pause to the route (the pause dialog).
    std::function<void(std::int32_t Route)> AddRvinPause;
    // The drive path the settings of a route give (its transfer chain on the
    // interchange tab) for the plan view's preview; nil when none.
    std::function<std::unique_ptr<TDriveRouteList>(std::int32_t Route, bool Interchange)> MakeDrivePath;
    // Options granted by the window: the interchange drive and the perspective group.
    bool GrantIC = true;
    bool GrantPers = true;
};

class TTeskRD11Form : public QDialog {
public:
    TTeskRD11Form(QWidget* Owner, IDriveSettingsRoutes& Routes, TDriveSettingsHost Host);
    ~TTeskRD11Form() override;

    void InitForm(bool ADriveIC, bool ARoadMode);
    // After the scene's routes changed; Idx is the scene route to select.
    void UpDateList(std::int32_t Idx);
    void SetRoadMode(bool ARoadMode) { FRoadMode = ARoadMode; }
    void InitSubForm();
    // Shows / saves list position Idx.
    void DispData(std::int32_t Idx);
    void GetData(std::int32_t Idx);
    std::int32_t SelectIndex() const;
    bool DriveIC() const;
    void SetDriveIC(bool v);
    bool Drive2Screen() const;
    bool IsDrivePause() const { return FDrivePauseIdx >= 0; }

    // Buttons.
    void DriveStartClick();
    void SaveMovieClick();
    void CloseClick();
    void GetSightDistanceClick();
    void GetSightDistanceFromSpeedClick();
    void SelectSubFormClick();
    void PauseDeleteClick();
    void CheckPauseClick();
    // The help topic of the active tab.
    int HelpTopic() const;
    // The interchange tab of the route at list position Idx: its transfer
    // chain (started when empty) in the grid.
    void DispDataRmp(std::int32_t Idx);
    // The drop-downs of a grid row (0 = the first row below the titles).
    void UpdateCombobox_GridIC(std::int32_t ARow);
    void GridICComboSelected(std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    void GridICCheckCellEvent(std::int32_t ACol, std::int32_t ARow);
    // The plan view's preview: rebuilt only while the plan view is shown;
    // DrawDriveData sets its active run and pause and redraws.
    void MakeDriveData();
    void DrawDriveData();
    const TDriveRouteList* DriveData() const { return FDriveData.get(); }
    // The grid rows of the shown route (nil without a chain).
    TDriveIcGrid* IcGrid() const { return FIcGrid.get(); }

    std::string FSaveFileName;
    std::string FSubFormName;
    std::int32_t FDivIdx = 0;
    std::int32_t FDrivePauseIdx = -1;
    bool FViewerMode = false;
    TTeskRD13Form* HorzForm = nullptr;

    // Controls.
    QLabel* lblRoute = nullptr;
    QListWidget* lstRoute = nullptr;
    QTabWidget* PageCtl = nullptr;
    QWidget* tabSimple = nullptr;
    QWidget* tabIC = nullptr;
    QWidget* tabMarker = nullptr;
    QWidget* tabDisp = nullptr;
    QComboBox* cbxArea = nullptr;
    QComboBox* cbxFuku = nullptr;
    QCheckBox* chkRevRun = nullptr;
    QCheckBox* chkDriveAll = nullptr;
    QCheckBox* chkStopInterfere = nullptr;
    QCheckBox* chkFs = nullptr;
    QLineEdit* StaEdit1 = nullptr;
    QLineEdit* StaEdit2 = nullptr;
    QLineEdit* edtKmh = nullptr;
    QLineEdit* edtRunZ = nullptr;
    QLineEdit* edtOffsetHorz = nullptr;
    QLineEdit* edtEyeAngleShift = nullptr;
    QLineEdit* edtEyeAngleShiftV = nullptr;
    TKelGrid* GridIC = nullptr;
    QLabel* PaintBox1 = nullptr;
    QLineEdit* edtOffsetHorz_IC = nullptr;
    QLineEdit* edtRunZ_IC = nullptr;
    QCheckBox* ChkfsIC = nullptr;
    QGroupBox* grpPause = nullptr;
    TKelGrid* GridPause = nullptr;
    QLabel* lblNoPause = nullptr;
    QPushButton* btnPauseDelete = nullptr;
    QPushButton* btnAddRvinPause = nullptr;
    QPushButton* btnCheckPause = nullptr;
    QComboBox* cbxLengthType = nullptr;
    QCheckBox* chkSightFlg = nullptr;
    QLineEdit* edtSightDistance = nullptr;
    QLineEdit* edtSightOffset = nullptr;
    QLineEdit* edtSightWidth = nullptr;
    QLineEdit* edtSightHeight = nullptr;
    QCheckBox* chkEyeAxis = nullptr;
    QGroupBox* grpPers = nullptr;
    QCheckBox* chkVS1 = nullptr;
    QCheckBox* chkCrestStop = nullptr;
    QPushButton* btnGetSightDistance = nullptr;
    QPushButton* btnGetSightDistanceFormSpeed = nullptr;
    QCheckBox* chkTwoScreenFlg = nullptr;
    QComboBox* edtTwoScreenType = nullptr;
    QLineEdit* edtChangeEyeHeight = nullptr;
    QWidget* pnlSync = nullptr;
    QCheckBox* chk2Screen = nullptr;
    QLineEdit* edtSubForm = nullptr;
    QLineEdit* edtDivMode = nullptr;
    QPushButton* btnSelectSubForm = nullptr;
    QPushButton* btnDriveStart = nullptr;
    QPushButton* btnSaveMovie = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnPrevRoute = nullptr;

protected:
    // Closing hides the plan view and keeps the placement.
    void done(int r) override;

private:
    void BuildSimpleTab();
    void BuildICTab();
    void BuildMarkerTab();
    void BuildDispTab();
    void BuildSyncPanel();
    void FillLanes();
    void DispDataPause(std::int32_t Idx);
    void ReadPauseGrid(TDriveInfo& D) const;
    bool ValidRoute() const;
    void RouteClicked(int Row);

    // Writes a changed value of the interchange tab's own edits into the
    // selected route and shows the single-route tab again.
    void ICEditExit();
    void FillGridIC();
    void AdjustColWidth_GridIC();
    std::unique_ptr<TDriveIcGrid> FIcGrid;
    std::unique_ptr<TDriveRouteList> FDriveData;
    IDriveSettingsRoutes& FRoutes;
    TDriveSettingsHost FHost;
    bool FRoadMode = false;
    bool FDisplaying = false;
    std::int32_t bkIdx = -1;
};

} // namespace kel
