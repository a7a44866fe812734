#pragma once
// The general 3D model viewer window: a drawing with its surface data
// (meshes, soil layers) in an OpenGL panel, in one of three show modes.
// TKelVM00Form2 is the window of the exports, TKelVM00Form3 the modal plan
// view of an edit window; each class keeps its own settings section.
#include "viewer/modelview/CoarseView.h"
#include "viewer/modelview/DisplayData.h"
#include "viewer/modelview/ModelGL.h"
#include "viewer/modelview/ModelViewLogic.h"

#include "engine/controls/WheelNotch.h"
#include "engine/glview/GLBitmapSup.h"
#include "engine/glview/RstDrape.h"
#include "engine/glview/ViewModelCtrl.h"
#include "engine/tin/LuxFile.h"

#include <QMainWindow>
#include <QRect>

#include <map>
#include <memory>
#include <string>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QSlider;
class QToolBar;
class QToolButton;

namespace kel {

class IBrelInterface;
class TKelVMF90Form;
class TKelVMF91Form;
class TOpenGLPanel;

class TKelVM00Form : public QMainWindow {
public:
    explicit TKelVM00Form(QWidget* Parent = nullptr);
    ~TKelVM00Form() override;

    // The class name: the settings section and the class rules.
    virtual const char* ClassName() const { return "TKelVM00Form"; }

    // Runs the creation steps that depend on the class (settings, guide
    // planes); the constructors of the derived classes have run by then.
    void FormCreate();
    void InitForm(TMbShowMode Mode);
    void Init3DBrowser(const std::string& FileName);
    // True when a model file was opened and shown.
    bool OpenFile(const std::string& FileName);
    // The drawing shown (not owned) with its surface data (not owned, may be
    // null); the meshes and soil layers shown are the surface data's unless
    // given.
    void SetPlotCtl(TPlotCtl* Plot, TLuxFile* Lux, const TDwaDelaunayList* Meshes = nullptr,
                    const TDwaSoilLayerList* Soils = nullptr);
    // The edit window's data: its surfaces and its drawing (flattened for
    // the plan view of TKelVM00Form3).
    void SetEditWindow(IBrelInterface* mIF) { FmIF = mIF; }
    void LoadFromEditWindow();
    // After the edit window changed its drawing.
    void Regenerate();
    // Called with this window when it is destroyed.
    std::function<void(TKelVM00Form*)> NotifyClose;
    // The surface object of a file opened by the window itself (and of the exports).
    TLuxFile* BrowserLux() const { return FBrwLuxFile.get(); }
    // Writes the model file (drawing with surface data); false on failure.
    bool SaveModelFile(const std::string& FileName);
    // The visible frame rendered off-screen into an image file.
    bool SavePicture(const std::string& FileName);
    void RebuildView();
    void SetHeightFactor(int v, bool Force);
    void SetRoadModel(bool b);
    int GetColorMode() const;
    int RstMagni() const;
    bool IsBrowserMode() const { return FShowMode == smBROWSER; }
    TMbShowMode ShowMode() const { return FShowMode; }
    const std::string& BrwFile() const { return FBrwFile; }
    void SetTitleBase(const std::string& t) { FTITLE = t; }
    TViewModelCtrl& VMCtrl() { return FVMCtrl; }
    const TVMDrawLists& DrawLists() const { return FLists; }
    const TVMDisplayData& DisplayData() const { return FDisplay; }
    // The prepared photos of the drawing.
    const TVMRstList& RstList() const { return FRstList; }
    // The guide styles of the surface data, or the window's own defaults.
    TLu3DViewGuideStyleList& GuideStyle() const { return FGuideStyle ? *FGuideStyle : *FGuideStyleDummy; }
    void SetGuideStyle(TLu3DViewGuideStyleList* Styles);
    // The guide-plane dialog and the display-element dialog (owned).
    TKelVMF90Form* GuideForm() const { return FHGuideForm; }
    TKelVMF91Form* SelViewItemForm() const { return FSelViewItemForm; }
    // The edit window removed its photos: textures, photo lists and the
    // surfaces' draping go. DeletedTinEvent: its surfaces too.
    void DeletedRstEvent();
    void DeletedTinEvent();
    int BuildCount() const { return FBuildCount; }
    // The coarse copy drawn while the view is dragged.
    TVMCoarseView& CoarseView() { return FCoarse; }
    // Triangles and line segments of the lists the last frame drew.
    int64_t LastFramePrimitives() const { return FLastPrimitives; }
    TVMSwitches Switches() const;
    QAction* Action(const char* Name) const;
    QWidget* Control(const char* Name) const;
    TOpenGLPanel* GLPanel = nullptr;
    // The warning panel's text (empty when hidden).
    std::string WarningText() const;
    // The window's placement of the shell's main form, for a hand-over.
    std::function<void(const std::string& SceneFile)> HandOverScene;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void customEvent(QEvent* e) override;

private:
    void BuildMenus();
    void BuildFileMenu();
    void BuildViewMenu();
    void BuildHiddenMenu();
    void BuildHelpMenu();
    void BuildToolBar();
    QAction* AddItem(QMenu* Menu, const char* Name, const char* Caption, bool Checkable = false,
                     bool On = false);
    void LoadStates();
    void SaveStates();
    void SyncSwitches(bool FromMenus);
    void SwitchChanged(const char* Name);
    void FreeDisplayLists();
    void DropRasters();
    void MakeDisplayData();
    void Paint(bool Offscreen);
    void ExecOpen(bool NewWindow);
    void FillReOpenMenu();
    void SaveModelClick();
    void SavePictureClick();
    void LayoutToolBar();
    void CheckExistence();
    // The camera reset of the initial-view button (height factor 100).
    void InitViewClick();
    // A preset view of the controller.
    void ViewRotate(int Preset);
    void RstMagniItemClick();

    TViewModelCtrl FVMCtrl;
    TWheelNotches FWheel;
    TMbShowMode FShowMode = smBROWSER;
    bool FbRoadModel = false;
    int FLastColorMode = -1;
    int KelFuncIdx = 0;
    IBrelInterface* FmIF = nullptr;
    TPlotCtl* FPlotCtl = nullptr;
    TLuxFile* FLuxFile = nullptr;
    const TDwaDelaunayList* FMeshList = nullptr;
    const TDwaSoilLayerList* FSoilLayer = nullptr;
    TPlotCtl* FBrwPlotCtl = nullptr;
    std::unique_ptr<TLuxFile> FBrwLuxFile;
    TVMDrawLists FLists;
    TVMDisplayData FDisplay;
    bool FDisplayValid = false;
    TVMGLLists FGLLists;
    TVMCoarseView FCoarse;
    bool FFullDetail = false; // a picture is being taken: full lists even while dragging
    int64_t FLastPrimitives = 0;
    TVMRstList FRstList;
    std::vector<TVMTexData> FMeshTex, FSoilTex;
    TLu3DViewGuideStyleList* FGuideStyle = nullptr;
    std::unique_ptr<TLu3DViewGuideStyleList> FGuideStyleDummy;
    TGLBitmapSup FTextBmpSup;
    TKelVMF90Form* FHGuideForm = nullptr;
    TKelVMF91Form* FSelViewItemForm = nullptr;
    int FBuildCount = 0;
    bool FExistedHata = false, FExistedRaster = false, FExistedContour = false;
    std::string FBrwFile, FTITLE = "3DModelView";
    std::map<std::string, QAction*> FActions;
    std::map<std::string, QWidget*> FControls;
    std::map<std::string, QToolButton*> FButtons; // switch name -> button
    std::vector<TDwaControlPos> FCtlPos;
    std::vector<QWidget*> FCtlWidgets;
    QMenu* FReOpenMenu = nullptr;
    QToolBar* FToolBar = nullptr;
    QWidget* FToolPanel = nullptr;
    QLabel* FWarning = nullptr;
    QLabel* lblHZoom = nullptr;
    QSlider* tbarHZoom = nullptr;
    QComboBox* cbxRstMagni = nullptr;
    QLabel* FStatus[3] = {};
    bool FSaveModeVisible = false;
};

// The window of an edit window: flag 0 the modal plan view
// (TKelVM00Form3, nullptr afterwards), flag 1 the modeless height view
// (TKelVM00Form, returned). A failure is reported in a message owned by the
// edit window and gives nullptr.
class TKelVM00Form;
TKelVM00Form* CreateModelViewForEditWindow(QWidget* Owner, const QRect& Bounds, IBrelInterface* mIF, int Flag,
                                           const std::string& Caption);
// Fills the edit window's 3D view entries with this window (the viewer
// library's start list does; entries already set stay).
void RegisterEditWindowModelView();

class TKelVM00Form2 : public TKelVM00Form {
public:
    using TKelVM00Form::TKelVM00Form;
    const char* ClassName() const override { return "TKelVM00Form2"; }
};

class TKelVM00Form3 : public TKelVM00Form {
public:
    using TKelVM00Form::TKelVM00Form;
    const char* ClassName() const override { return "TKelVM00Form3"; }
};

} // namespace kel
