#pragma once
// The road viewer window: a road scene in 3D on an OpenGL panel. The
// program opens it in viewer mode over a saved scene file, which it shows
// read-only through the free view (orbit, pan, zoom, preset views).
#include "viewer/roadview/DriveMovie.h"
#include "viewer/roadview/DriveSession.h"
#include "viewer/roadview/FrameLists.h"
#include "viewer/roadview/Matrix33.h"
#include "viewer/roadview/RoadViewState.h"
#include "viewer/roadview/SceneExtent.h"
#include "viewer/roadview/ViewMove.h"
#include "viewer/roadview/ViewPick.h"
#include "viewer/roadview/ui/HintCancel.h"

#include "viewer/railmodel/ZimpData.h"
#include "viewer/roadmodel/RDDOVList.h"

#include "engine/controls/WheelNotch.h"
#include "engine/glview/ViewModelCtrl.h"
#include "engine/glview/ui/OpenGLPanel.h"

#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QLabel;
class QToolBar;
class QTimer;

namespace kel {

class TTeskAPE;
class TTeskRD00Form;
struct TDataFileCtl;
class IDriveSetupDialog;
class IPlanViewForm;
class IChgViewPointForm;

// Called by the window of a hosting program when it closes.
using TRDCloseProc = std::function<void(TTeskRD00Form* CloseForm)>;

class IPlanLinkSource;

// UpdateLinkApt3D of the scene with the shared progress form shown as a
// pop-up of Window while the plan library works.
void UpdateLinkApt3DShown(QWidget* Window, TTeskAPE& Doc, IPlanLinkSource* Source,
                          TRDDmyDataFileCtl& Records);

// What the window needs of its scene: the form fills these from its scene
// document when it attaches it (AttachScene); a test may put its own.
struct TRoadSceneHooks {
    // Loads a scene file (raising on a damaged file) and reports its extent
    // and height range.
    std::function<void(const std::string& FileName, TSceneExtent& Extent)> Load;
    // Sets the scene origin, moves the models to it and rebuilds the
    // display objects (the models too when the flag is set).
    std::function<void(const TPointX& Origin, bool Rebuild, TDrawType DrawType)> Recreate;
    // Rebuilds the models and display objects of some scene routes only.
    std::function<void(const std::vector<int>& Routes, TDrawType DrawType)> RecreateRoutes;
    // Calls the display lists of one list property for every scene item.
    std::function<void(const std::string& Prop)> CallLists;
    // The lighting of a model class.
    std::function<bool(TLightClass)> ClassLighting;
    // The scene's display switches and options of the frame.
    std::function<void(TFrameSwitches& Switches, std::uint32_t& BackColor)> Options;
};

class TTeskRD00Form : public QMainWindow, private IDriveWindow {
public:
    explicit TTeskRD00Form(QWidget* Parent = nullptr);
    ~TTeskRD00Form() override;

    // Viewer mode: prepares the window and posts itself the opening of the file.
    void Init3DBrowser(const std::string& FileName);
    // True when the file was shown as a scene in this window.
    bool OpenViewerFile(const std::string& FileName);
    // Hosted mode: the window leaves viewer mode, loads the host's settings
    // file (the record's lpName) and builds the scene; false (with the
    // message shown) when it cannot.
    bool InitForm(TDataFileCtl* DataFileCtl, TRDCloseProc CloseProc);

    // ---- the window's procedures offered to the scene and the dialogs
    void ShowBusy(const std::string& Text);
    void UpdateBusy(const std::string& Text);
    void HideBusy();
    void GLRepaint();
    TDrawType GetDrawType() const { return FSwitches.DrawType; }
    bool IsDriveing() const { return DriveFlg; }
    void MoveVP(TMoveAction Action, double MovePitch);
    // The ten items of "視点移動(&M)"; any other sender does nothing.
    void itmMoveClick(QAction* Sender);
    // The scene is seen from straight above (the scene option).
    bool BirdView() const;
    TViewPoint GetVP() const { return FCurVP; }
    void SetVP(const TViewPoint& VP);
    void RecreateObj(bool Rebuild);
    // The master settings command: the user's master edited, the open
    // windows' scene masters brought along, their displays rebuilt.
    void MasterSettingsClick();
    // The models of these scene routes (and their nose partners) only.
    void RecreateRoutes(const std::vector<int>& Routes);
    // Runs a model build with the busy note, inside one build of the
    // scene's routes (not in viewer mode), then repaints.
    void InsideBuild(const std::function<void()>& Build);
    bool IsRoadMode() const { return FRoadMode; }
    bool IsViewerMode() const { return FViewerMode; }
    bool CheckOP(TRoadOpFunc Op) const { return State().CheckOP(Op); }
    TRoadViewState State() const;
    // The menu items and tool buttons by the window's state.
    void UpdateToolButton();
    // The data name of the hosted data (the record's lpText).
    std::string GetDataName() const;
    const std::string& SettingsFileName() const { return FSettingsFile; }
    // Writes the scene's settings file when it changed (overwrite save);
    // raises the save's error.
    bool SaveSettings();
    // SaveSettings with its failure shown in an error box: false when the
    // file could not be written.
    bool SaveSettingsOrSay();
    // The design files the scene's settings name that did not read, each
    // with its reason, as one message; empty when all read.
    std::string LoadProblemsText();
    // The error box of an opening that failed, with LoadProblemsText.
    void FailedWithLoadProblems(const std::string& Why);
    // The window's state (drive interchange switch, viewpoint, display
    // switches) into the document, as a save writes it.
    void PrepareSettingsForSave();
    // The scene's routes brought in line with the routes of its plan (the
    // outside plan library); false when the plan is not available.
    bool ReloadPlanData();
    // The records of the plan-linked drawings of the window's scene.
    TRDDmyDataFileCtl& DmyDataFileCtl() noexcept { return FDmyDataFileCtl; }
    // The drawings the plan library links to the plan; nil without it.
    IPlanLinkSource* PlanLinks = nullptr;
    // The scene's plan-link drawings, outline and exclusion ranges rebuilt
    // from PlanLinks, with the shared progress form over this window.
    void UpdateLinkApt3D();

    // ---- drive-through
    void itmStartDriveClick(bool FromMenu);
    void itmStopDriveClick();
    // The drive settings, then a drive (the settings dialog when one is registered).
    void DriveStart();
    // Drives Path (and the partner's path in the partner window); the
    // event loop runs one frame per pass until the drive ends.
    void BeginDrive(std::unique_ptr<TDriveRouteList> Path,
                    std::unique_ptr<TDriveRouteList> PartnerPath = nullptr);
    TDriveSession& Drive() { return *FDrive; }
    // The railway drawing projects of the scene's routes (one per alignment
    // file, beside it), whose interference ranges stop railway drives.
    TRailDrawingProjects& RailProjects() { return FRailProjects; }
    // A railway route's interference ranges (nullptr for road mode or a
    // route without an alignment file).
    TInterfereInfoList* InterfereOf(TRDRouteData* Route);
    // Before a railway drive or movie: every route's ranges cleared of
    // stops, enabled by the scene's checked existing-ground objects, all
    // counted as stopped at with NoStop. The names, the ranges and the
    // station text for the path.
    TMovieInterference PrepareRailInterference(bool NoStop);
    // Tests drive the window on their own clock (not while driving).
    void SetDriveClock(IMonotonicClock& Clock);
    // The tool-tip shown or about to show is cancelled (keys, the wheel,
    // resizing, menus and commands).
    void CancelHint() { FHintCancel->CancelHint(); }
    // Menus and modal dialogs: their time is taken out of the drive; any
    // tool-tip is cancelled first.
    void MenuLoopEnter();
    void MenuLoopExit();
    void PushVP() { FStackVP = FCurVP; }
    void PopVP() { FCurVP = FStackVP; }

    // ---- viewpoints and the clipboard
    void DispVp();
    // The eye at the start (EndFlag 0) or end of a route's drive; a
    // negative index does nothing.
    void InitViewPoint(int RouteIdx, int EndFlag);
    void itmViewDataCopyClick();
    void itmViewDataPasteClick();

    // ---- two-screen partner
    // The partner choice among the registered windows that drive nothing
    // and have no partner relation; false (nullptr, -1) on cancel.
    bool SelectSubForm(TTeskRD00Form*& ASubForm, int& ADivIdx);
    void ShowSubForm(TTeskRD00Form* ASubForm, int ADivIdx);
    void AlignSubForm();
    void RestoreSubForm();
    TTeskRD00Form* SubForm() const { return FSubForm; }
    IPlanViewForm* PlanView() const { return HorzForm.get(); }
    TTeskRD00Form* RequireForm() const { return FRequireForm; }
    int ScreenDivIdx() const { return FScreenDivIdx; }
    THiddenWord& HiddenWord() { return FHidden; }
    TRoadOpFuncs FRoadOpFunc = 0;
    // How drive paths meet the scene's routes (their drive lines); a drive
    // starts only with one.
    std::unique_ptr<IDriveRouteGeometry> DriveGeometry;

    // Makes the drawing panel's client area exactly W x H pixels.
    void SetGlAreaSize(int W, int H);
    void SetupLighting();
    // The draw type with its menu checks, lighting and display objects
    // rebuilt from the models, then a repaint.
    void SetDrawTypeAndRebuild(TDrawType Type);
    static void SetLight1Level(double a);
    // Resets the free view to the first frame of the scene.
    void btnInitViewClick();

    // ---- state
    TRoadSceneHooks Hooks;
    bool ViewerMode() const { return FViewerMode; }
    const std::string& BrwFile() const { return FBrwFile; }
    TViewModelCtrl& VMCtrl() { return FVMCtrl; }
    const TInitialFreeView& InitialFreeView() const { return FInitView; }
    const TSceneExtent& Extent() const { return FExtent; }
    const TPointX& Road3DOrgPoint() const { return FRoad3DOrgPoint; }
    TFrameSwitches& Switches() { return FSwitches; }
    // The scene document shown.
    TTeskAPE* APEDATA() const { return FAPEDATA.get(); }
    TOpenGLPanel* GLPanel = nullptr;
    QWidget* pnlCanvas = nullptr;
    QAction* Action(const char* Name) const;
    QMenu* Menu(const char* Name) const;
    // Status bar panel 0 (eye), 1 (drive rate) or 2 (station, build time).
    QLabel* StatusPanel(int Index) const { return Index >= 0 && Index < 3 ? FStatus[Index] : nullptr; }
    // The nearest object under the panel point (device pixels) by the
    // panel's selection mode; false when nothing is hit.
    bool PickObject(double X, double Y, TPickHit& Hit);
    // The scene point (survey axes, scene origin added) under the panel
    // point at a depth of 0 .. 1, through the view of the last frame drawn;
    // false before the first frame.
    bool UnProjectPoint(double X, double Y, double Depth, TPickPoint& P) const;

    // The help page of a road topic (the railway set's when the window shows
    // a railway), or the note that no help is installed.
    void ShowHelpTopic(std::int32_t RoadTopic);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void customEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void FormCreate();
    void BuildMenus();
    void BuildFileMenu(QMenu* file);
    void BuildDriveMenu();
    void BuildHostedViewMenu(QMenu* view);
    void BuildHostedDispMenu(QMenu* disp);
    void BuildDebugMenu();
    void BuildHostedToolBar();
    void FillReadVPMenu();
    void FillRouteMenu();
    void SwitchesToOptions();
    void DrivePass();
    void DriveEnded();
    void UpdateDriveTimer();
    bool DriveKeyDown(int QtKey, Qt::KeyboardModifiers Mods);
    void FormClose();
    void itmURvinRoadClick();
    // IDriveWindow
    TViewPoint CurrentVP() override { return FCurVP; }
    void ShowDriveFrame(const TDriveFrame& Frame) override;
    void DriveRepaint() override { GLRepaint(); }
    void DriveStateChanged() override { UpdateToolButton(); }
    void DriveTurn(TMoveAction Action) override;
    QAction* AddItem(QMenu* menu, const char* name, const char* caption);
    void AddSwitch(QMenu* menu, const char* name, const char* caption, bool TFrameSwitches::*member);
    void FillReOpenMenu();
    void GLPanelInit();
    void GLPanelPaint(bool Offscreen);
    void GLDraw(bool Offscreen);
    void UpdateEyeAxis();
    bool FormKeyDown(int QtKey, Qt::KeyboardModifiers Mods);
    bool FormMouseWheel(QWheelEvent* e);
    void GLPanelMouseDown(QMouseEvent* e, bool Double);
    void GLPanelMouseMove(QMouseEvent* e);
    void GLPanelMouseUp(QMouseEvent* e);
    void RecordDragState(double x, double y, Qt::KeyboardModifiers Mods);
    // During a drag: the state recorded again when Ctrl or Shift changed.
    void RecheckDragState(Qt::KeyboardModifiers Mods);
    // A double click outside viewer mode: the picked point offered as the new eye.
    void PickMoveViewPoint(double x, double y, Qt::KeyboardModifiers Mods);
    void DrawBirdViewMarker(double ex, double ey, double ez);
    void ExecOpen();
    void UpdateCaption();
    void ShowHelpContents();
    void ApplyOptions();
    void AttachScene();

    std::unique_ptr<TTeskAPE> FAPEDATA;
    TViewModelCtrl FVMCtrl;
    TWheelNotches FWheel; // parts of a wheel notch of the viewer-mode zoom
    TFrameSwitches FSwitches;
    std::uint32_t FBackColor = 0x000000; // Windows colour value, red in the low byte
    bool FViewerMode = true;
    bool FRoadMode = true;
    bool FSceneLoaded = false;
    std::string FBrwFile;
    std::string FPendingFile;
    std::string FHelpFile;
    int FHelpContext = -1;
    TViewPoint FCurVP;
    TMatrix33 LookVect, RotH, RotV;
    double TraShiftH = 0.0, TraShiftV = 0.0;
    TSceneExtent FExtent;
    TPointX FRoad3DOrgPoint;
    TInitialFreeView FInitView;
    std::uint32_t FBusyTime = 0;
    int FMinWidth = 160, FMinHeight = 120;
    bool DriveFlg = false, FDrivePause = false, FDriveEndAndClose = false;
    std::unique_ptr<TDriveSession> FDrive;
    std::unique_ptr<THintCancel> FHintCancel;
    TRailDrawingProjects FRailProjects;
    QTimer* FDriveTimer = nullptr;
    TDriveFrame FDriveFrame;
    TViewPoint FStackVP;
    TDataFileCtl* FDataFileCtl = nullptr;
    TRDDmyDataFileCtl FDmyDataFileCtl; // records of the plan-linked drawings
    TRDCloseProc FCloseProc;
    std::string FSettingsFile;
    TTeskRD00Form* FSubForm = nullptr;
    TTeskRD00Form* FRequireForm = nullptr;
    int FScreenDivIdx = 0;
    THiddenWord FHidden;
    std::vector<int> FKeysDown;
    std::unique_ptr<IDriveSetupDialog> DriveSetup;
    std::unique_ptr<IPlanViewForm> HorzForm;
    std::unique_ptr<IChgViewPointForm> ChgViewPointForm;
    // Right-button drag outside viewer mode.
    bool FDragButtonOn = false, FDrag = false, FCtrl = false, FShift = false;
    bool FHit = false; // the bird-view drag began on an object
    double FStWX = 0, FStWY = 0, FStWZ = 1.0;
    // The view of the last frame drawn on screen, for unprojection.
    struct TFrameView {
        bool Valid = false;
        double ModelView[16] = {}, Projection[16] = {};
        int Viewport[4] = {};
    } FFrameView;
    TViewPoint FStVP;
    std::vector<QAction*> FReOpenItems;
    QLabel* FStatus[3] = {nullptr, nullptr, nullptr};
    QToolBar* ToolBar1 = nullptr;
};

// The registry of road viewer windows that a hosting program fills; this
// program registers none.
int GetFormCount();
TTeskRD00Form* GetFormItem(int Index);
bool IsRegisteredForm(const TTeskRD00Form* Form);
void RegisterForm(TTeskRD00Form* Form);
void UnregisterForm(TTeskRD00Form* Form);

} // namespace kel
