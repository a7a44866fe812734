#pragma once
// The per-route settings pages of the display data dialog: the base page
// with its master bookkeeping, notes, grid commands and image operations,
// and the pages for lane lines, guardrails (with the embankment dialog),
// noise barriers, installed objects, signs and ramp merge/diverge markings.
// Each page's sheet is lifted into the dialog's tab widget.
#include "engine/controls/ui/KelGrid.h"
#include "viewer/dialogs/RoutePages.h"
#include <QMenu>

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QColorDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QWidget;

namespace kel {

class ICommonProcs;
class TRDIMGList;
class TRDMST;
class TRDRouteData;
class TTeskRDIMGForm;
struct TTeskOFK_BLOCK;
struct TRDSign;
class TSignInfo;
struct TSignInfoRec;

// What the display data dialog offers its pages: its working copies of
// the routes and the image list, its image check form, and the area change
// that selects an area in every page.
class IRoutePageHost {
public:
    virtual ~IRoutePageHost() = default;
    virtual TRDRouteData* GetRoute(std::int32_t nRsnIdx) = 0;
    virtual TTeskOFK_BLOCK* GetOfkBlock(std::int32_t nRsnIdx, std::int32_t nOfkIdx) = 0;
    // Appends scene entry LocalIndex of list nID to the user's master; its index there.
    virtual std::int32_t AddMstItem(std::int32_t nID, std::int32_t LocalIndex) = 0;
    virtual TRDIMGList* RDIMG() = 0;
    virtual TTeskRDIMGForm* IMGFORM() = 0;
    virtual void AreaChange(std::int32_t nAreaIdx) = 0;
};

enum TMenuCommand : std::uint8_t { tmDeleteLine, tmInsertLine, tmSort };

class TTeskRD1ZForm : public QDialog {
public:
    // ARoadMode 1 road, 0 railway; OfkSupport: the page is edited per area.
    TTeskRD1ZForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode, bool OfkSupport, const char* TabCaption, std::int32_t HelpContext);
    ~TTeskRD1ZForm() override;

    // ---- hosting
    void SetPageCtl(QTabWidget* APageCtl);
    void RestorePageCtl();
    QWidget* GetTabSheet() const;
    const QString& TabCaption() const { return FTabCaption; }
    std::int32_t HelpContext() const { return FHelpContext; }

    // ---- operations the dialog calls
    virtual bool GetShowEditButton() { return true; }
    virtual int GetShowIMGForm() { return 0; }
    virtual void _UpdateMstData() {}
    virtual void _DispData(std::int32_t) {}
    virtual void _GetData(std::int32_t) {}
    virtual void _DispAreaData(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void _GetAreaData(std::int32_t, std::int32_t, std::int32_t) {}
    virtual void DoCommand(TMenuCommand) {}
    virtual void ReSetItmNo(std::int32_t, std::int32_t, std::int32_t) {}

    // ---- services
    TRDRouteData* GetRouteInfo(std::int32_t nRsnIdx) const;
    TTeskOFK_BLOCK* GetOfkBlock(std::int32_t nRsnIdx, std::int32_t nOfkIdx) const;
    std::int32_t GblIndexOf(std::int32_t nID, std::int32_t Local) const;
    std::int32_t LclIndexOf(std::int32_t nID, std::int32_t Global) const;
    // The scene index of global entry Global for storing in a row: a global
    // entry the scene master lacks is appended to it first, so that a stored
    // row never holds a negative index.
    std::int32_t SceneIndexOf(std::int32_t nID, std::int32_t Global);
    // Names of the area's width items from item 1 on.
    const std::vector<std::string>& GetFukuStrings(std::int32_t nRsnIdx, std::int32_t nOfkIdx,
                                                   std::int32_t nAreaIdx);
    const std::vector<std::string>& GetComboBoxItem(std::int32_t nID);
    std::int32_t ItmCount() const { return static_cast<std::int32_t>(FItmNo.size()); }
    std::int32_t GetItmNo(std::int32_t i) const;
    void SetItmNo(std::int32_t i, std::int32_t v);
    void SetItmCount(std::int32_t n);
    void InsItmNo(std::int32_t ix);
    void DelItmNo(std::int32_t ix);
    const std::vector<std::int32_t>& ItmNo() const { return FItmNo; }
    // Rows of the grid's selection take reference nIndex.
    void SetArySelectindex(TKelGrid& Grid, std::int32_t nIndex);
    void BeginGridSort(TKelGrid& Grid);
    void EndGridSort(TKelGrid& Grid);
    // Draws the scene entry's name of a negative reference in blue or red;
    // false when the cell is not such a cell.
    bool _DrawMstCell(TKelGrid& Grid, QPainter& P, std::int32_t Col, std::int32_t Row, const QRect& R,
                      std::int32_t nIndex, std::int32_t nCtrlType, std::int32_t nID);
    void _ShowMesPnl(std::int32_t nID);
    // Notes by marks (1 blue, 2 red, 3 both): two lines 32 pixels high, one
    // line OneLineHeight, both at 96 dpi and scaled by the screen's.
    void ShowNotes(int Marks, const char* BlueText, const char* RedText, int OneLineHeight = 20);
    void _CtrlMouseDown(TKelGrid& Grid, std::int32_t Col, std::int32_t Row);
    std::int32_t AddGblMst(std::int32_t nID, std::int32_t nIndex, bool UpMstflag);
    std::string BmpFile_Dialog(const std::string& FileName, double& Width, double& Height, bool flg);
    std::string ImgDataExport(const std::string& szPath, bool flg);
    void ImgDataPreview(const std::string& szPath);
    // Chooses a texture for a cell holding Current: the picked file, made
    // relative to the program's folder and registered in the image list
    // (asking before a changed registered image is replaced); empty when
    // nothing was chosen.
    std::string ChooseTexture(const std::string& Current, bool flg, double& Width, double& Height);
    std::uint8_t ImgMode() const { return FImgMode; }
    void SetImgMode(std::uint8_t v) { FImgMode = v; }
    bool OfkSupport() const { return FOfkSupport; }
    TRDMST* GBLMst() const { return FGBLMst; }
    TRDMST* LCLMst() const { return FLCLMst; }
    TRDIMGList* RDIMG() const;
    TTeskRDIMGForm* IMGFORM() const;
    std::uint8_t RoadMode() const { return FRoadMode; }

    // The area's station range: area start to the next area's start, clamped to the alignment.
    void AreaStaRange(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx,
                      double Range[2]) const;
    // Station style 1 of the grid and its station drop-down for the range.
    void SetAreaStations(TKelGrid& Grid, std::int32_t nRsnIdx, const double Range[2]);

    // Stand-ins for the file dialogs (tests replace them). Texture picker:
    // (initial name, guide-sign folder) -> chosen name, width, height.
    std::function<std::string(const std::string&, bool, double&, double&)> PickTextureHandler;
    // Save dialog: (folder, file name) -> chosen path or empty.
    std::function<std::string(const std::string&, const std::string&)> SaveFileHandler;

    QComboBox* cbxArea = nullptr;
    QLabel* PnlMesMst1 = nullptr;
    QLabel* PnlMesMst2 = nullptr;
    QWidget* PnlMes = nullptr;
    QMenu* PopupMenu = nullptr;
    // The colour dialog of the page's colour cells: the custom colours
    // preset, a help button only with the road help set.
    QColorDialog* ColorDialog();
    QAbstractButton* ColorHelpButton();
    std::int32_t ColorHelpContext() const { return FColorHelpContext; }

protected:
    // The grid panel of the page's sheet.
    QWidget* Pnl110 = nullptr;
    QWidget* pnl900 = nullptr;
    QWidget* TabOfk = nullptr;
    QWidget* TabRoute = nullptr;
    QTabWidget* PageCtl = nullptr;
    IRoutePageHost* FOwner;
    ICommonProcs* FCommonProcs;
    TRDMST* FGBLMst;
    TRDMST* FLCLMst;
    std::uint8_t FRoadMode;
    bool FOfkSupport;
    std::uint8_t FImgMode = 0;
    std::vector<std::int32_t> FItmNo;
    std::vector<std::string> FOfkItems, FComboBoxItems;
    QString FTabCaption;
    std::int32_t FHelpContext;
    QPointer<QTabWidget> FHostPageCtl;
    int FSortCol = -1;
    std::int32_t FColorHelpContext = 0;

private:
    QColorDialog* FColorDialog = nullptr;
};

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
    std::int32_t FRsnIdx = -1, FOfkIdx = -1, FAreaIdx = -1;
    bool FInCount = false;
};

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

// Signs of the area.
class TTeskRD1EForm : public TTeskRD1ZForm {
public:
    TTeskRD1EForm(IRoutePageHost* AOwner, ICommonProcs* ACommonProcs, TRDMST* amstdata, TRDMST* bmstdata,
                  std::uint8_t ARoadMode);
    ~TTeskRD1EForm() override;
    int GetShowIMGForm() override { return FImgMode; }
    void _UpdateMstData() override;
    void _DispAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void _GetAreaData(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx) override;
    void DoCommand(TMenuCommand ACommand) override;
    void SetCount(int n);
    void KelGrid1RowChanged(std::int32_t OldRow);
    void KelGrid2ComboSelected(TKelGrid& G, std::int32_t ACol, std::int32_t ARow, std::int32_t Index);
    // Non-negative sizes in the board grid.
    void KelGrid4CheckCell(std::int32_t ACol, std::int32_t ARow);
    void KelGrid4GridButtonClick(std::int32_t ACol, std::int32_t ARow);
    // Delete on a file cell of a board row empties it; true when handled.
    bool KelGrid4KeyDown(int Key);
    // The file of a board side (0 main, 1 auxiliary), empty without a file cell.
    std::string BoardFile(std::int32_t Row, int Side) const;
    QPushButton* TexExBtn = nullptr;
    QPushButton* TexShowBtn = nullptr;
    TKelGrid *KelGrid1 = nullptr, *KelGrid2 = nullptr, *KelGrid3 = nullptr, *KelGrid4 = nullptr;
    QSpinBox* edtSignNum = nullptr;
    QLabel* MesLabelMst = nullptr;

private:
    struct TState;
    const TRDSign* PostEntry() const;
    void ShowList();
    void ShowDetails(std::int32_t n);
    void StoreDetails(std::int32_t n);
    void LayoutBoards(const TRDSign& S, const TSignInfoRec* Rec);
    void SetupPostGrid(int Type);
    // The post grid of an entry filled from a sign.
    void ShowPost(const TRDSign& e, const TSignInfoRec& s, std::int32_t Ref);
    void ShowPostNote();
    void ShowImgNotes();
    // Board sides showing Name get the image state 0.
    void MarkBoardFile(const std::string& Name);
    TSignInfo* FSigns = nullptr;
    std::int32_t FRsnIdx = -1, FOfkIdx = -1, FAreaIdx = -1, FCur = -1;
    double FArea[2] = {0, 0};
    std::vector<std::int32_t> FTexMode;
    bool FInCount = false;
};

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
    bool FSwitching = false;
    int FShownSide = -1;
};

} // namespace kel
