#pragma once
// The base of the per-route settings pages of the display data dialog:
// what the dialog offers its pages, and the page with its master
// bookkeeping, notes, grid commands and image operations. Each page's sheet
// is lifted into the dialog's tab widget; the pages themselves have a header
// each (RouteLinePage.h, RouteRowsPage.h, RouteGuardPage.h,
// RouteObjectPage.h, RouteSignPage.h, RouteRampPage.h).
#include "engine/controls/ui/KelGrid.h"
#include "viewer/dialogs/RoutePages.h"

#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QColorDialog;
class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

namespace kel {

class ICommonProcs;
class TRDIMGList;
class TRDMST;
class TRDRouteData;
class TTeskRDIMGForm;
struct TTeskOFK_BLOCK;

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
    // Keeps the area the page shows (route, block, area); its route, or none.
    TRDRouteData* KeepShownArea(std::int32_t nRsnIdx, std::int32_t nOfkIdx, std::int32_t nAreaIdx);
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
    // The area shown by a page edited per area.
    std::int32_t FRsnIdx = -1, FOfkIdx = -1, FAreaIdx = -1;
    std::int32_t FColorHelpContext = 0;

private:
    QColorDialog* FColorDialog = nullptr;
};

} // namespace kel
