#pragma once
// The display data dialog: which routes the road viewer shows and in which
// order, each route's range, blocks, display switches, colour and layer and
// data-making pitches; the existing-condition drawings; the slopes of plan
// data. It edits the working copies of TDisplayDataEdit; "適用(&R)" and OK
// write them back.
#include "viewer/dialogs/DisplayDataEdit.h"
#include "viewer/dialogs/GenkyoListEdit.h"
#include "viewer/dialogs/ui/RoutePageBase.h"
#include "viewer/roadmodel/RailTrackNames.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

namespace kel {

struct TDataFileCtl;
class ICommonProcs;
class TTeskRDIMGForm;

// What the dialog asks of its host (the project's data-file selection).
struct TDisplayDataHost {
    // A data file of the kind chosen by the user (nil: cancelled).
    std::function<TDataFileCtl*(const std::string& Title, std::int32_t Kind)> SelectDataFile;
    // Messages: warnings and errors (the window owns the boxes).
    std::function<void(const std::string& Text, const std::string& Caption)> Warn;
    // Yes / no questions; true on Yes.
    std::function<bool(const std::string& Text, const std::string& Caption)> Ask;
    // Whether the window grants the interchange option.
    bool GrantIC = true;
    // While a drive-through runs routes cannot be added, removed or reordered.
    bool EditLock = false;
    // The window's services for the per-route pages (help, viewpoint).
    ICommonProcs* CommonProcs = nullptr;
    // Plan data ("参照(&R)"): the plan file chosen (empty: cancelled), and
    // taking it into the working copies through the plan library.
    std::function<std::string()> SelectPlanFile;
    std::function<TDisplayDataEdit::TPlanChoice(TDisplayDataEdit& Edit, const std::string& File,
                                                std::string& Warning)>
        ChoosePlan;
    // The project's record of a design file chosen by its path (nil: not
    // part of the project): an alignment file chosen in place of plan data
    // adds that route.
    std::function<TDataFileCtl*(const std::string& File)> DataFileOf;
    // The railway tracks of a route (railway scenes; nil: no track lists).
    IRDTrackNames* Tracks = nullptr;
    // The scene's existing-ground objects (railway scenes; nil: no tab).
    IGenkyoListEdit* Genkyo = nullptr;
};

class TTeskRD10Form : public QDialog, public IRoutePageHost {
public:
    TTeskRD10Form(QWidget* Owner, TDisplayDataEdit& Edit, IDisplayDataWindow& Window, bool RoadMode,
                  TDisplayDataHost Host);
    ~TTeskRD10Form() override;

    void InitForm();
    // Shows the route at list position RsnIdx (saving the one shown).
    void DispData(int RsnIdx);
    // Writes the controls into the route at list position RsnIdx.
    void GetData(int RsnIdx);
    void SetMstComboBoxIdx(std::int32_t ID, std::int32_t Index, QComboBox* Combo);
    void ShowMstMessage(bool Tab3DMode);
    void UpdateMstData();
    // True when everything was written; errors are reported.
    bool Apply();

    // Buttons.
    void btnAddClick();
    void btnAddRSNClick();
    // Adds the route of the data file and shows it; warnings are shown.
    void AddRouteOf(TDataFileCtl* Ctl);
    void btnDeleteClick();
    void btnUPClick();
    void btnDownClick();
    void BtnAddAPTClick();
    void BtnDelAPTClick();
    void cbxColorChange(QComboBox* Combo);
    void OfkListChange();

    // ---- areas of the shown route and the per-route pages
    void UpdateAreaList(int RsnIdx, int OfkIdx);
    void DispAreaData(int RsnIdx, int OfkIdx, int AreaIdx);
    void GetAreaData(int RsnIdx, int OfkIdx, int AreaIdx);
    void ChangeArea(int AreaIdx);
    int AreaIndex() const { return FAreaIndex; }
    void SetAreaIndex(int AreaIdx);
    // The page in a slot (0 lane lines .. 5 ramps; nil when not made).
    TTeskRD1ZForm* Page(int Slot) const { return FAddTabs[static_cast<std::size_t>(Slot)].get(); }
    // The page whose sheet is the active inner tab, if any.
    TTeskRD1ZForm* ActivePage() const;
    const std::vector<std::string>& AreaItems() const { return FAreaItems; }

    // ---- what the pages ask of the dialog
    TRDRouteData* GetRoute(std::int32_t nRsnIdx) override;
    TTeskOFK_BLOCK* GetOfkBlock(std::int32_t nRsnIdx, std::int32_t nOfkIdx) override;
    std::int32_t AddMstItem(std::int32_t nID, std::int32_t LocalIndex) override;
    TRDIMGList* RDIMG() override;
    TTeskRDIMGForm* IMGFORM() override;
    void AreaChange(std::int32_t nAreaIdx) override { ChangeArea(nAreaIdx); }

    int bkRsnIdx = -1;
    int bkOfkIdx = -1;
    int bkAreaIdx = -1;

    QTabWidget* PageCtlRoot = nullptr;
    QWidget* TabRoute = nullptr;
    QWidget* TabApt = nullptr;
    QWidget* TabGenkyo = nullptr;
    QWidget* Tab3DNori = nullptr;
    QListWidget* lstRoute = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnUP = nullptr;
    QPushButton* btnDown = nullptr;
    QTabWidget* PageCtlRoute = nullptr;
    QWidget* TabConfig = nullptr;
    QLabel* SyuName = nullptr;
    QLineEdit* SSta = nullptr;
    QLineEdit* ESta = nullptr;
    QLineEdit* SSta1 = nullptr;
    QLineEdit* ESta1 = nullptr;
    QComboBox* OfkList = nullptr;
    QComboBox* JsfList = nullptr;
    // Railway scenes: the route's track in place of the width block.
    QComboBox* RailList = nullptr;
    QCheckBox* chkPlotGen = nullptr;
    QCheckBox* chkPlotNori = nullptr;
    QCheckBox* chkPlotOfkPitch = nullptr;
    QCheckBox* chkPlotGuard = nullptr;
    QCheckBox* chkPlotBarrier = nullptr;
    QCheckBox* chkPlotSecchi = nullptr;
    QCheckBox* chkPlotSign = nullptr;
    QCheckBox* chkPlotRamp = nullptr;
    QCheckBox* chkPlotBrd = nullptr;
    QCheckBox* chkPlotTnl = nullptr;
    QCheckBox* ChkPlotBox = nullptr;
    QLineEdit* edtOfkPitch = nullptr;
    QLineEdit* edtGenLimitL = nullptr;
    QLineEdit* edtGenLimitR = nullptr;
    QLineEdit* edtDivPitch = nullptr;
    QCheckBox* chkTrimGen = nullptr;
    QComboBox* cbxColor = nullptr;
    QComboBox* cbxLayer = nullptr;
    QLabel* MesLabelMst1 = nullptr;
    QLabel* MesLabelMst2 = nullptr;
    QListWidget* lstApt = nullptr;
    // The platforms tab (railway scenes): the platforms of the scene in
    // display order, and the shown one's kind and lines.
    QWidget* TabPForm = nullptr;
    QListWidget* lstPForm = nullptr;
    QPushButton* btnAddPForm = nullptr;
    QPushButton* btnDelPForm = nullptr;
    QPushButton* btnUpPForm = nullptr;
    QPushButton* btnDownPForm = nullptr;
    QLabel* lblPFormType = nullptr;
    QTableWidget* gridPFormTan = nullptr;
    QTableWidget* gridPFormShima = nullptr;
    void btnAddPFormClick();
    void btnDelPFormClick();
    void btnUpPFormClick();
    void btnDownPFormClick();
    void Update_lstPForm(int Select);
    void DispDataPForm(int PFormIdx);
    // The existing-ground tab: the objects with their check marks, and the
    // selected one's colour mode, colour and interference colour.
    QListWidget* lstGenkyo = nullptr;
    QTableWidget* gridGenkyo = nullptr;
    QComboBox* cbxGenkyoMode = nullptr;
    void Update_lstGenkyo();
    void DispDataGenkyo(int GenIdx);
    void GetDataGenkyo(int GenIdx);
    QPushButton* BtnAddAPT = nullptr;
    QPushButton* BtnDelAPT = nullptr;
    QCheckBox* ChkPlot3DNori = nullptr;
    QComboBox* CbxNoriColor = nullptr;
    QComboBox* CbxNoriLayer = nullptr;
    QLabel* MesLabelMstNori1 = nullptr;
    QLabel* MesLabelMstNori2 = nullptr;
    QLabel* Label8 = nullptr;
    QPushButton* btnDeleteLine = nullptr;
    QPushButton* btnInsertLine = nullptr;
    QPushButton* btnSort = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnApply = nullptr;

private:
    void BuildRouteTab();
    void BuildAptTab();
    void BuildGenkyoTab();
    int bkGenIdx = -1;
    void BuildPFormTab();
    void BuildNoriTab();
    void UpdateLstRoute();
    void UpdateLstApt();
    void UpdateEnabled();
    void InputEnabled(bool Value);
    void DispData3DNori();
    void GetData3DNori();
    QComboBox* MasterCombo(QWidget* Parent);
    void CreatePages();
    void UpdateEditButton();

    TDisplayDataEdit& FEdit;
    IDisplayDataWindow& FWindow;
    bool FRoadMode = true;
    TDisplayDataHost FHost;
    bool FFilling = false;
    std::array<std::unique_ptr<TTeskRD1ZForm>, 6> FAddTabs;
    TTeskRDIMGForm* FIMGForm = nullptr;
    std::vector<std::string> FAreaItems;
    int FAreaIndex = 0;
};

} // namespace kel
