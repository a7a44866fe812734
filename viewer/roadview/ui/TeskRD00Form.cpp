/*
 * Builds the road window, opens its scene and keeps its menus, status bar, settings and closing in
 * step with it. The window begins in viewer mode, where Init3DBrowser and OpenViewerFile show a
 * saved scene; InitForm instead switches it to hosted mode and builds the scene from the host's
 * design data. Both ways fill the document FAPEDATA, copy its options into FSwitches, set the
 * origin and then rebuild through RecreateObj, which reaches the document through Hooks.
 * UpdateToolButton copies the drive session's state into DriveFlg and the menu items, so it has to
 * follow each change of that state. On closing, the window state is copied back into the document
 * before it is compared and saved.
 */
#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/roadview/ui/TeskRD00Kit.h"

#include "core/base/ProjectLib.h"
#include "core/base/ScopedSetter.h"
#include "platform/sys/Codec.h"
#include "viewer/dialogs/DriveSettings.h"
#include "viewer/roadmodel/DriveGeometry.h"
#include "viewer/roadmodel/PlanLibrary.h"
#include "viewer/roadmodel/RDDOVList.h"
#include "viewer/roadview/OpenHistory.h"
#include "viewer/roadview/RoadSimExport.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/SceneHeader.h"
#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/roadview/ui/BusyNow.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/roadview/ui/RoadViewDialogs.h"
#include "viewer/scene/PlanReload.h"
#include "viewer/scene/RouteUnit.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/util/RoadHelp.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/controls/ui/KelApplication.h"
#include "engine/controls/ui/ProgressForm.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/ui/MouseInput.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace kel {

namespace {

// The message the window posts itself to open its file once the loop runs.
const QEvent::Type kOpenFileEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// A static inside a function is made at its first use, so the list exists whenever a window asks
// for it. It does not own the windows; each destructor takes its own entry out.
std::vector<TTeskRD00Form*>& Registry() {
    static std::vector<TTeskRD00Form*> forms;
    return forms;
}

} // namespace

namespace roadform {

// A scene file that cannot be read, reported by its name with the reader's
// reason on the next line; the window stays as it was.
void ShowOpenError(TTeskRD00Form& Form, const std::string& FileName, const std::exception& ex) {
    // A load can fail while the busy form is up, so that form goes before the message appears.
    Form.HideBusy();
    dwaMessageDlgOwned(&Form, "ファイルの読み込みに失敗しました: " + FileName + "\n" + ex.what(), mtError,
                       {mbOK}, 0);
}

// Opens a scene file in the window, a failure reported; false when the file
// was not shown.
bool OpenViewerFileReported(TTeskRD00Form& Form, const std::string& FileName) {
    try {
        // A false from here was already explained to the user by OpenViewerFile; only exceptions
        // still need a message.
        return Form.OpenViewerFile(FileName);
    } catch (const std::exception& ex) {
        ShowOpenError(Form, FileName, ex);
        return false;
    }
}

} // namespace roadform

using namespace roadform;

int GetFormCount() {
    return static_cast<int>(Registry().size());
}
TTeskRD00Form* GetFormItem(int Index) {
    // An index outside the list gives null instead of an error.
    return Index >= 0 && Index < GetFormCount() ? Registry()[static_cast<std::size_t>(Index)] : nullptr;
}
// Compares addresses without following them, so it can also be asked about a window that may have
// closed.
bool IsRegisteredForm(const TTeskRD00Form* Form) {
    return std::find(Registry().begin(), Registry().end(), Form) != Registry().end();
}
void RegisterForm(TTeskRD00Form* Form) {
    // Null and windows already listed are ignored, so a window is counted once however often it
    // registers.
    if (Form && !IsRegisteredForm(Form))
        Registry().push_back(Form);
}
void UnregisterForm(TTeskRD00Form* Form) {
    std::erase(Registry(), Form);
}

TTeskRD00Form::TTeskRD00Form(QWidget* Parent) : QMainWindow(Parent) {
    setObjectName("TTeskRD00Form");
    setProperty("KelClassName", "TTeskRD00Form");
    FormCreate();
}

TTeskRD00Form::~TTeskRD00Form() {
    UnregisterForm(this);
    // The view controller lets go of the panel before the document and the panel are taken down.
    FVMCtrl.Init(nullptr);
    // The display lists go with the panel's context: free them while it lives.
    if (GLPanel && GLPanel->isValid()) {
        GLPanel->MakeCurrent();
        FAPEDATA.reset();
        GLPanel->ReleaseContext();
    }
    // Covers a panel that never got a context. After the branch above the pointer is already empty
    // and this does nothing.
    FAPEDATA.reset();
}

// Puts the window together in order of need: panel, menus and status bar, then the document, the
// hooks on it, the drive session and last the registered dialogs, which receive this window and
// may use all of it.
void TTeskRD00Form::FormCreate() {
    FHintCancel = std::make_unique<THintCancel>(*this);
    setMinimumSize(FMinWidth, FMinHeight);
    resize(800, 600);

    pnlCanvas = new QWidget(this);
    pnlCanvas->setObjectName("pnlCanvas");
    auto* lay = new QVBoxLayout(pnlCanvas);
    lay->setContentsMargins(0, 0, 0, 0);
    GLPanel = new TOpenGLPanel(pnlCanvas);
    GLPanel->setObjectName("GLPanel");
    GLPanel->setFocusPolicy(Qt::StrongFocus);
    GLPanel->setMouseTracking(false);
    lay->addWidget(GLPanel);
    setCentralWidget(pnlCanvas);
    GLPanel->installEventFilter(this);
    // OpenGL calls need a context, which the panel has only later, so set-up and painting are left
    // to these callbacks.
    GLPanel->OnInit = [this](TGLPanelBase&) { GLPanelInit(); };
    GLPanel->OnPaint = [this](TGLPanelBase&, bool off) { GLPanelPaint(off); };

    BuildMenus();
    AttachRoadOutput(*this); // pictures, models, printing and the OpenGL information
    for (int i = 0; i < 3; ++i) {
        // The first two status panels share the spare width; the third has a stretch of 0 and
        // takes only what its text needs.
        FStatus[i] = new QLabel(this);
        FStatus[i]->setObjectName(QString::asprintf("StatusPanel%d", i));
        statusBar()->addWidget(FStatus[i], i == 2 ? 0 : 1);
    }

    // The scene document over the panel, in viewer mode.
    FAPEDATA = std::make_unique<TTeskAPE>(GLPanel);
    FAPEDATA->RouteList()->SetIsViewerMode(true);
    AttachScene();

    // The free view of viewer mode, marked as the road view.
    FVMCtrl.Init(GLPanel);
    FVMCtrl.SetIsRoadView(true);
    // InitForm ends this mode for a hosted window.
    FViewerMode = true;

    // The file looked for, also when it is missing: F1 names it then.
    FHelpFile = RoadHelpFileOrWanted();
    // With -1, ShowHelpContents skips the numbered page and goes straight to the help file's
    // contents. Init3DBrowser sets a real number.
    FHelpContext = -1;
    LoadFormPositionOnScreen(this);

    // The drive: one pass per turn of the event loop while it runs.
    FDrive = std::make_unique<TDriveSession>();
    // The paths are built with this geometry; DriveStart and InitViewPoint return early when it is
    // missing.
    DriveGeometry = std::make_unique<TRDDriveRouteGeometry>();
    FDriveTimer = new QTimer(this);
    FDriveTimer->setObjectName("DriveTimer");
    connect(FDriveTimer, &QTimer::timeout, this, [this] { DrivePass(); });
    // The dialogs the dialogs module registered.
    const TRoadViewDialogs& dlg = RoadViewDialogs();
    // A dialog that was not registered leaves its member null, which is why the uses of these
    // members test them first.
    if (dlg.DriveSetup)
        DriveSetup = dlg.DriveSetup(*this);
    if (dlg.PlanView)
        HorzForm = dlg.PlanView(*this);
    if (dlg.ChgViewPoint)
        ChgViewPointForm = dlg.ChgViewPoint(*this);
    if (QAction* g = Action("chkGeneric"))
        g->setChecked(GetGenericDrive());
    FillReadVPMenu();
    FillRouteMenu();
    // Comes last because the faces of the items depend on the document, the session and the
    // dialogs made above.
    UpdateToolButton();
}

void TTeskRD00Form::AttachScene() {
    // The hooks hold a plain pointer to the document. If FAPEDATA is ever replaced, this method
    // has to run again, or they would reach the old one.
    TTeskAPE* doc = FAPEDATA.get();
    Hooks.Load = [doc](const std::string& FileName, TSceneExtent& Extent) {
        OpenSceneFile(*doc, FileName, Extent);
    };
    Hooks.Recreate = [doc](const TPointX& Origin, bool Rebuild, TDrawType DrawType) {
        RecreateSceneObjects(*doc, Origin, Rebuild, DrawType);
    };
    Hooks.RecreateRoutes = [doc](const std::vector<int>& Routes, TDrawType DrawType) {
        doc->RouteList()->RecreateRoutes(Routes, DrawType);
    };
    Hooks.CallLists = [doc](const std::string& Prop) { CallSceneLists(*doc, Prop); };
    Hooks.ClassLighting = [](TLightClass c) { return SceneClassLighting(c); };
    // The document's options are written into the switches and background colour passed by
    // reference; SwitchesToOptions goes the other way.
    Hooks.Options = [doc](TFrameSwitches& s, std::uint32_t& back) { SceneFrameSwitches(*doc, s, back); };
}

void TTeskRD00Form::Init3DBrowser(const std::string& FileName) {
    FPendingFile.clear();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the program's own path cannot be read, exe is empty and the help file is looked for by
    // its bare name.
    FHelpFile = (exe.parent_path() / "Vistrel.chm").string();
    FHelpContext = 5000;
    // The entries are made once, however often this method is called; they start hidden and
    // without text.
    if (FReOpenItems.empty()) {
        QMenu* reopen = Menu("itmReOpen");
        for (int i = 0; i < kOpenHistoryMax; ++i) {
            QAction* a = reopen->addAction(QString());
            a->setData(i);
            a->setVisible(false);
            connect(a, &QAction::triggered, this, [this, a] {
                // The history is read again at the click and the open file left out, so an entry's
                // number counts only the other files. With A, B and C stored and B open, entry 1
                // opens C.
                const auto list = LoadOpenHistory();
                std::vector<std::string> shown;
                for (const auto& f : list)
                    if (f != FBrwFile)
                        shown.push_back(f);
                const int i = a->data().toInt();
                if (i < static_cast<int>(shown.size()))
                    OpenViewerFileReported(*this, shown[static_cast<std::size_t>(i)]);
            });
            FReOpenItems.push_back(a);
        }
    }
    if (!FileName.empty()) {
        FPendingFile = FileName;
        // Qt takes over the posted event and deletes it after delivery.
        QCoreApplication::postEvent(this, new QEvent(kOpenFileEvent));
    }
}

void TTeskRD00Form::customEvent(QEvent* e) {
    if (e->type() != kOpenFileEvent) {
        QMainWindow::customEvent(e);
        return;
    }
    const std::string f = FPendingFile;
    try {
        // The name is dropped only when the file was refused; it stays when the file opened or
        // failed with an error.
        if (!OpenViewerFile(f))
            FPendingFile.clear();
    } catch (const std::exception& ex) {
        ShowOpenError(*this, f, ex); // the stored name stays
    }
}

void TTeskRD00Form::ExecOpen() {
    // A hosted window shows its host's design data: the open command edits
    // which routes of that data are shown.
    if (!FViewerMode) {
        if (QAction* route = Action("itmSelectRoute"))
            route->trigger();
        return;
    }
    const QString name =
        QFileDialog::getOpenFileName(this, Q("図面を開く"), QString(), Q("Orv 3Dモデルファイル(*.orv3d)"));
    if (name.isEmpty())
        return;
    const std::string f = name.toStdString();
    // A name typed into the dialog need not match its filter, so the ending is tested here. Case
    // does not matter: Model.ORV3D passes.
    if (std::filesystem::path(f).extension().string().size() != 6 ||
        QString::fromStdString(std::filesystem::path(f).extension().string()).toLower() != ".orv3d") {
        dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
        return;
    }
    OpenViewerFileReported(*this, f);
}

bool TTeskRD00Form::OpenViewerFile(const std::string& FileName) {
    // A saved scene holds routes without design data files: loaded into a
    // hosted window they could be neither built nor saved with the host's
    // settings, so the window keeps its scene.
    if (!FViewerMode) {
        dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
        return false;
    }
    // Only the header is read at this point. Every refusal up to the load therefore leaves the
    // shown scene untouched.
    const TSceneFileHeader h = ReadSceneFileHeader(FileName);
    if (!h.IsScene()) {
        // The general model viewer shows files of other kinds; a file not
        // shown is not offered again under "再度開く".
        dwaMessageDlgOwned(this, "未対応の形式です : " + FileName, mtWarning, {mbOK}, 0);
        return false;
    }
    // A file of a higher major version is refused; equal and lower ones go on to the load.
    if (h.Major > kSceneMajorVersion) {
        dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
        return false;
    }
    if (!Hooks.Load)
        throw EKelError("シーンを読み込めません : " + FileName);
    // The extent is read into a local first, so FExtent keeps its old values if the load throws.
    TSceneExtent extent;
    Hooks.Load(FileName, extent);
    FExtent = extent;
    // The origin, the loaded flag and the options must be set before RecreateObj: it passes on the
    // origin and draw type, and builds nothing while FSceneLoaded is false.
    FRoad3DOrgPoint = FExtent.Origin();
    FSceneLoaded = true;
    ApplyOptions();
    RecreateObj(true);
    FInitView = FExtent.SetupFreeView(FVMCtrl);
    GLRepaint();
    // Reached only when the scene was loaded and built, so files that failed do not enter the
    // history.
    AddOpenHistory(FileName);
    FBrwFile = FileName;
    UpdateCaption();
    // What was opened, in the status bar: its routes and height range.
    FStatus[1]->setText(QString::fromStdString(
        SceneStatusText(FExtent, FAPEDATA->RouteList() ? FAPEDATA->RouteList()->Count() : 0)));
    return true;
}

void TTeskRD00Form::ApplyOptions() {
    // Takes the document's options over into the window; the menu marks, clear colour and lighting
    // below then follow from them.
    if (Hooks.Options)
        Hooks.Options(FSwitches, FBackColor);
    // Ties each menu item to its switch. A new switch needs a line here and one in
    // SwitchesToOptions, or it would be shown but not saved.
    static const std::pair<const char*, bool TFrameSwitches::*> items[] = {
        {"itmRomen", &TFrameSwitches::PlotRomen},       {"itmWLine", &TFrameSwitches::PlotWLine},
        {"itmNori", &TFrameSwitches::PlotNori},         {"itmGen", &TFrameSwitches::PlotGen},
        {"itmOfkPitch", &TFrameSwitches::PlotOfkPitch}, {"itmRamp", &TFrameSwitches::PlotRamp},
        {"itmBarrier", &TFrameSwitches::PlotBarrier},   {"itmGuard", &TFrameSwitches::PlotGuard},
        {"itmSecchi", &TFrameSwitches::PlotSecchi},     {"itmSign", &TFrameSwitches::PlotSign},
        {"itmBrd", &TFrameSwitches::PlotBrd},           {"itmTnl", &TFrameSwitches::PlotTnl},
        {"itmBox", &TFrameSwitches::PlotBox},           {"itmSurface", &TFrameSwitches::PlotSurface},
        {"itmPoint", &TFrameSwitches::PlotPoint},       {"itmShape", &TFrameSwitches::PlotShape},
        {"itmContour", &TFrameSwitches::PlotContour},
    };
    for (const auto& [name, member] : items)
        if (QAction* a = Action(name))
            a->setChecked(FSwitches.*member);
    Action("itmWire")->setChecked(FSwitches.DrawType == TDrawType::dtWire);
    Action("itmPers")->setChecked(FSwitches.DrawType == TDrawType::dtPers);
    // A panel without a context is skipped; GLPanelInit sets the same colour when it gets one.
    if (GLPanel->isValid()) {
        GLPanel->MakeCurrent();
        glClearColor((FBackColor & 0xFF) / 255.0f, ((FBackColor >> 8) & 0xFF) / 255.0f,
                     ((FBackColor >> 16) & 0xFF) / 255.0f, 1.0f);
        GLPanel->ReleaseContext();
    }
    SetupLighting();
}

void TTeskRD00Form::UpdateCaption() {
    // A hosted window is named after its design data and modes, a viewer after its file. A viewer
    // with no file yet keeps its present title.
    if (!FViewerMode) {
        setWindowTitle(QString::fromStdString(HostedCaption(FRoadMode, GetDataName(), FHidden.DebugCount(),
                                                            FHidden.HiddenMode(), FAPEDATA->ACOperation())));
        return;
    }
    if (FViewerMode && !FBrwFile.empty())
        setWindowTitle(QString::fromUtf8("Orv-3D Viewer Velmar") + "[" + QString::fromStdString(FBrwFile) +
                       "]");
}

void TTeskRD00Form::RecreateObj(bool Rebuild) {
    InsideBuild([&] {
        // Before a scene is loaded nothing is built, though the call still passes through
        // InsideBuild and asks for a repaint.
        if (Hooks.Recreate && FSceneLoaded)
            Hooks.Recreate(FRoad3DOrgPoint, Rebuild, FSwitches.DrawType);
    });
}

void TTeskRD00Form::RecreateRoutes(const std::vector<int>& Routes) {
    // Without a hook for single routes everything is rebuilt, which costs more time but shows the
    // same change.
    if (!Hooks.RecreateRoutes || !FSceneLoaded) {
        RecreateObj(true);
        return;
    }
    InsideBuild([&] { Hooks.RecreateRoutes(Routes, FSwitches.DrawType); });
}

// The common frame around every build: it shows the busy form, passes the output switches to the
// route list, runs the build and clears up afterwards, also when the build throws.
void TTeskRD00Form::InsideBuild(const std::function<void()>& Build) {
    ShowBusy("表示データ構築中");
    // The hidden output switches count only while the hidden output mode is on.
    auto checked = [this](const char* name) {
        QAction* a = Action(name);
        return FHidden.HiddenMode() && a && a->isChecked();
    };
    TRDRouteList& routes = *FAPEDATA->RouteList();
    routes.SetDivLine(checked("itmDivStraight"));
    const bool pass = !FViewerMode;
    // Only a hosted window makes models from design data; a viewer's scene comes from its file and
    // skips both the begin and the end call.
    if (pass)
        routes.BeginMakeModel(checked("itmSlideMup"));
    // The clearing up sits in a destructor so that it also runs when the build throws. The model
    // pass is closed before the busy form goes.
    struct Done {
        TTeskRD00Form* f;
        TRDRouteList& routes;
        bool pass;
        ~Done() {
            if (pass)
                routes.EndMakeModel();
            f->HideBusy();
        }
    } done{this, routes, pass};
    Build();
    // Reached only after a build that succeeded.
    GLRepaint();
}

// ---- busy form

void TTeskRD00Form::ShowBusy(const std::string& Text) {
    UpdateBusy(Text);
    // The OpenGL information stays out of reach during the work; HideBusy enables it again.
    if (QAction* a = Action("itmOpenGL"))
        a->setEnabled(false);
    FBusyTime = NowMs();
}

void TTeskRD00Form::UpdateBusy(const std::string& Text) {
    // A window not on the screen yet cannot carry the busy form, so the form is then shown without
    // an owner.
    BusyShow(isVisible() ? this : nullptr);
    SetBusyText(Text);
    // The work holds up the event loop, so the window is painted at once; a queued update would
    // wait until the work is over.
    if (isVisible())
        repaint();
}

void TTeskRD00Form::HideBusy() {
    // The elapsed time shows only while the debug output is switched on.
    if (std::getenv("KEL_DEBUG_WINDOW")) {
        const std::uint32_t ms = NowMs() - FBusyTime;
        // The English locale groups the digits, so 12345 is shown as 12,345[ms].
        FStatus[2]->setText("LastTime : " + QLocale(QLocale::English).toString(static_cast<qulonglong>(ms)) +
                            "[ms]");
    } else {
        FStatus[2]->clear();
    }
    BusyHide();
    // Harmless without a matching ShowBusy, which matters because error paths may call this a
    // second time.
    if (QAction* a = Action("itmOpenGL"))
        a->setEnabled(true);
}

// ---- window

void TTeskRD00Form::SetGlAreaSize(int W, int H) {
    // The panel's client size in logical pixels follows the form's size.
    const double dpr = GLPanel->devicePixelRatioF();
    // The wanted size is in device pixels and Qt counts logical ones: at a ratio of 2, a width of
    // 1600 becomes 800.
    const int pw = static_cast<int>(W / dpr), ph = static_cast<int>(H / dpr);
    // The form changes by the difference between the wanted and the present canvas, which leaves
    // room for the menus and status bar. A form 820 wide with a canvas of 800 becomes 1020 wide
    // for a wanted 1000.
    resize(width() + pw - pnlCanvas->width(), height() + ph - pnlCanvas->height());
}

void TTeskRD00Form::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (FHintCancel)
        CancelHint();
    FVMCtrl.OnResize();
    // Joined panels are outside the layouts, so they have to be placed again by hand.
    AlignSubForm();
}

void TTeskRD00Form::closeEvent(QCloseEvent* e) {
    // A viewer has no settings to save and goes straight on to storing its position.
    if (!FViewerMode) {
        // While driving the window stays; the drive ends first and closes it.
        if (DriveFlg) {
            if (!FRequireForm) {
                FDrive->RequestStop();
                // DriveEnded sees this flag and calls close() again, which then gets past this
                // branch.
                FDriveEndAndClose = true;
            }
            e->ignore();
            return;
        }
        // Settings that would be written as they were read need no question.
        PrepareSettingsForSave();
        const QString q =
            QString::fromStdString(GetDataName() + "\r\n" + FSettingsFile + "\rを保存しますか？");
        // Without changes the answer counts as No and the window closes without asking. A No from
        // the user also closes it, and the changes are dropped.
        const auto answer =
            !FAPEDATA->NeedSave(FSettingsFile)
                ? QMessageBox::No
                : QMessageBox::question(this, Q("確認"), q,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        // A save that fails keeps the window open with its unsaved state.
        if (answer == QMessageBox::Yes && !SaveSettingsOrSay()) {
            e->ignore();
            return;
        }
        // The joined panels are separated and the host is told only now, when nothing can refuse
        // the closing any more.
        FormClose();
    }
    SaveFormPosition(this);
    // The model viewer opens next time where the road viewer was closed.
    QWidget companion;
    // A widget that is never shown: it only carries the other window's class name and this
    // window's place into SaveFormPosition.
    companion.setProperty("KelClassName", "TKelVM00Form");
    companion.setGeometry(geometry());
    if (isMaximized())
        companion.setWindowState(Qt::WindowMaximized);
    SaveFormPosition(&companion);
    e->accept();
}

void TTeskRD00Form::ShowHelpTopic(std::int32_t RoadTopic) {
    // Tries the topic's own page first. A topic without a number, or a help file that cannot show
    // it, leads to the contents page.
    const std::int32_t topic = GetHelpContextId(RoadTopic);
    if (topic > 0 && HelpFileCommand(FHelpFile, HELP_CONTEXT, topic))
        return;
    ShowHelpContents();
}

void TTeskRD00Form::ShowHelpContents() {
    // Tries the numbered start page, then the file's contents, and as a last step tells the user.
    if (FHelpContext > 0 && HelpFileCommand(FHelpFile, HELP_CONTEXT, GetHelpContextId(FHelpContext)))
        return;
    if (HelpFileCommand(FHelpFile, HELP_CONTENTS, 0))
        return;
    // No help installed: the user is told so instead of nothing happening.
    dwaMessageDlgOwned(this, "ヘルプファイルがインストールされていません : " + FHelpFile, mtInformation,
                       {mbOK}, 0);
}

// ---- window state

TRoadViewState TTeskRD00Form::State() const {
    // A snapshot of what decides how the menu items look; RoadViewItemFaces turns it into the
    // changes UpdateToolButton applies.
    TRoadViewState s;
    s.ViewerMode = FViewerMode;
    s.RoadMode = FRoadMode;
    // FormCreate builds the menus before the session exists, so a missing session counts as not
    // driving.
    s.Driving = FDrive && FDrive->Driving();
    s.Paused = FDrive && FDrive->Paused();
    s.HasRoute = FAPEDATA->RouteList()->Count() > 0;
    s.Granted = FRoadOpFunc;
    return s;
}

void TTeskRD00Form::UpdateToolButton() {
    // DriveFlg and FDrivePause are copies of the session's state, read by painting and closing.
    // They are only as fresh as the last call of this method.
    DriveFlg = FDrive && FDrive->Driving();
    FDrivePause = FDrive && FDrive->Paused();
    for (const auto& [name, face] : RoadViewItemFaces(State())) {
        // A name can belong to a plain item or to a submenu; for a submenu, the action that opens
        // it is changed instead.
        QAction* a = Action(name.c_str());
        if (!a)
            if (QMenu* m = Menu(name.c_str()))
                a = m->menuAction();
        if (!a)
            continue;
        // Each part of a face is optional: one that is not set leaves the item as it was.
        if (face.Visible)
            a->setVisible(*face.Visible);
        if (face.Enabled)
            a->setEnabled(*face.Enabled);
        if (face.Caption)
            a->setText(QString::fromStdString(*face.Caption));
        if (face.Hint)
            a->setToolTip(QString::fromStdString(*face.Hint));
        if (face.ImageIndex)
            a->setProperty("ImageIndex", *face.ImageIndex);
    }
    // In hosted mode the open item is hidden, and a hidden item's key does
    // nothing: the open key opens the display data instead, as the open
    // command does there.
    if (QAction* route = Action("itmSelectRoute"))
        route->setShortcut(FViewerMode ? QKeySequence() : QKeySequence(QKeySequence::Open));
    // During a drive the viewpoint follows the route, so the window for changing it by hand is put
    // away.
    if (DriveFlg && ChgViewPointForm)
        ChgViewPointForm->HideForm();
}

std::string TTeskRD00Form::GetDataName() const {
    // The host's own text comes first; without it the settings file's name is used, bare of folder
    // and ending, so /data/road1.dat gives road1. A window without host data has an empty name.
    if (!FDataFileCtl)
        return {};
    if (FDataFileCtl->lpText)
        return Utf16ToUtf8(FDataFileCtl->lpText);
    return std::filesystem::path(FSettingsFile).stem().string();
}

void TTeskRD00Form::PrepareSettingsForSave() {
    // Copies the window's state into the document in memory, which happens even if the user then
    // cancels the closing. Only SaveToFile writes it to disk.
    if (DriveSetup)
        FAPEDATA->Option().DriveIc = DriveSetup->GetDriveIcFlag();
    *FAPEDATA->CurVP() = FCurVP;
    SwitchesToOptions();
}

bool TTeskRD00Form::SaveSettings() {
    // The document has to hold the current viewpoint and switches before it is written, or the
    // older ones would be saved.
    PrepareSettingsForSave();
    return FAPEDATA->SaveToFile(FSettingsFile);
}

std::string TTeskRD00Form::LoadProblemsText() {
    // Collects the routes' problems first and then the drawings', one per line under a common
    // heading. An empty text means that everything was read, and callers test for that.
    std::vector<std::string> problems = FAPEDATA->RouteList()->LoadProblems();
    const auto& drawings = FAPEDATA->RDDovList().LoadProblems();
    problems.insert(problems.end(), drawings.begin(), drawings.end());
    if (problems.empty())
        return {};
    std::string text = "設計データのファイルを読み込めませんでした。読み込めたデータで表示します。";
    for (const std::string& p : problems)
        text += "\n" + p;
    return text;
}

void TTeskRD00Form::FailedWithLoadProblems(const std::string& Why) {
    // The design files that did not read may be why.
    const std::string problems = LoadProblemsText();
    dwaMessageDlgOwned(this, Why + (problems.empty() ? "" : "\n\n" + problems), mtError, {mbOK}, 0);
}

bool TTeskRD00Form::SaveSettingsOrSay() {
    try {
        SaveSettings();
        return true;
    } catch (...) {
        // The message names the file and the system's reason; the earlier
        // file stays as it was.
        dwaMessageDlgOwned(this, CommandFailureText(std::current_exception()), mtError, {mbOK}, 0);
        return false;
    }
}

void TTeskRD00Form::SwitchesToOptions() {
    // The way back from ApplyOptions: each switch returns to the option of the same name. One left
    // out here would fall back to its old value at the next opening.
    TAPEOPTION& o = FAPEDATA->Option();
    o.PlotRomen = FSwitches.PlotRomen;
    o.PlotWLine = FSwitches.PlotWLine;
    o.PlotNori = FSwitches.PlotNori;
    o.PlotGen = FSwitches.PlotGen;
    o.PlotOfkPitch = FSwitches.PlotOfkPitch;
    o.PlotRamp = FSwitches.PlotRamp;
    o.PlotBarrier = FSwitches.PlotBarrier;
    o.PlotGuard = FSwitches.PlotGuard;
    o.PlotSecchi = FSwitches.PlotSecchi;
    o.PlotSign = FSwitches.PlotSign;
    o.PlotBrd = FSwitches.PlotBrd;
    o.PlotTnl = FSwitches.PlotTnl;
    o.PlotBox = FSwitches.PlotBox;
    o.PlotSurface = FSwitches.PlotSurface;
    o.PlotPoint = FSwitches.PlotPoint;
    o.PlotShape = FSwitches.PlotShape;
    o.PlotContour = FSwitches.PlotContour;
    FAPEDATA->SetDrawType(FSwitches.DrawType);
}

// ---- hosted entry

bool TTeskRD00Form::InitForm(TDataFileCtl* DataFileCtl, TRDCloseProc CloseProc) {
    // The host's record is kept by pointer and read again by GetDataName, so it has to live as
    // long as the window uses it.
    FDataFileCtl = DataFileCtl;
    FCloseProc = std::move(CloseProc);
    FSettingsFile = DataFileCtl && DataFileCtl->lpName ? Utf16ToUtf8(DataFileCtl->lpName) : std::string();
    if (QScreen* scr = QGuiApplication::primaryScreen(); scr && scr->depth() < 15) {
        dwaMessageDlgOwned(this, "本機能を使用するには、画面の色をHighColor(15bit)以上に設定してください",
                           mtError, {mbOK}, 0);
        return false;
    }
    // The versions are compared as text: 1.0 sorts before 1.1 and is refused, 4.6 sorts after it
    // and passes. A panel without a context yet is not tested.
    if (GLPanel->isValid() && !GLPanel->GLVersion().empty() && GLPanel->GLVersion() < "1.1") {
        dwaMessageDlgOwned(this, "本機能を使用するには、OpenGL Version1.1 以上が必要です", mtError, {mbOK},
                           0);
        return false;
    }
    try {
        // Hosted mode: the window and its lists leave viewer mode first, so
        // that the scene is built from the design data.
        FViewerMode = false;
        // The route list has its own viewer flag, which must change together with the window's and
        // before the file is loaded.
        FAPEDATA->RouteList()->SetIsViewerMode(false);
        FRoadMode = !IsRailwayHost();
        // The granted operations are a set of bits; a railway host grants none of them.
        FRoadOpFunc =
            FRoadMode ? static_cast<TRoadOpFuncs>(OpBit(TRoadOpFunc::rfIC) | OpBit(TRoadOpFunc::rfXML)) : 0;
        FAPEDATA->LoadFromFile(FSettingsFile);
        const TAPEOPTION& o = FAPEDATA->Option();
        // The option holds the angle in radians and the panel wants degrees; the factor is 180
        // divided by pi, so 1.0472 becomes 60.
        GLPanel->Perspective().eyeFovy = o.AngleOfView * 57.29577951308232;
        GLPanel->Perspective().eyeFar = o.VisibilityLength;
        // The switches and colour come from the options just loaded, so this cannot run earlier.
        ApplyOptions();
        // A master file changed since the scene was saved is offered.
        UpdateAPEMST(*FAPEDATA, [this] {
            return dwaMessageDlgOwned(this, kMstUpdateQuestion, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
        });
        const TACOperation op = FAPEDATA->ACOperation();
        if (op == TACOperation::acoPlan || op == TACOperation::acoPlan3D) {
            // For a scene made from plans, the plan names are set first, as the reload works from
            // them; the nose data is checked on the reloaded routes.
            ReSetRoutePlanName(*FAPEDATA);
            ReloadPlanData();
            FAPEDATA->RouteList()->CheckNoseData();
        }
        // Asked again from the document, since the steps above may have changed it. A railway
        // scene gets the normal operation, and a road scene asks the user; an answer outside 1 to
        // 3 leaves it unset.
        if (FAPEDATA->ACOperation() == TACOperation::acoNone) {
            if (!FRoadMode) {
                FAPEDATA->SetACOperation(TACOperation::acoNormal);
            } else if (RoadViewDialogs().SlopeSpec) {
                const int v = RoadViewDialogs().SlopeSpec(this, 2);
                if (v >= 1 && v <= 3)
                    FAPEDATA->SetACOperation(static_cast<TACOperation>(v));
            }
        }
    } catch (const std::exception& ex) {
        FailedWithLoadProblems(ex.what());
        return false;
    }
    if (DriveSetup) {
        // The dialogs were made in FormCreate, before the design data was there, so each is now
        // told of the routes, and the drive dialog also of the stored setting.
        DriveSetup->Init(FAPEDATA->Option().DriveIc, FRoadMode);
        DriveSetup->RouteListChanged();
    }
    if (HorzForm)
        HorzForm->RouteListChanged();
    if (ChgViewPointForm)
        ChgViewPointForm->RouteListChanged();
    FillRouteMenu();
    FillReadVPMenu();
    UpdateCaption();
    UpdateToolButton();
    if (QAction* b = Action("itmBirdView"))
        b->setChecked(FAPEDATA->Option().BirdView);
    SetupLighting();
    try {
        // RecreateObj builds nothing while this is false, and the origin must be known before it
        // runs.
        FSceneLoaded = true;
        FAPEDATA->InitOrgPoint();
        FRoad3DOrgPoint = *FAPEDATA->OrgPoint();
        RecreateObj(true);
    } catch (const std::exception& ex) {
        HideBusy();
        FailedWithLoadProblems(ex.what());
        return false;
    }
    // The saved viewpoint becomes the current one only after the scene stands.
    FCurVP = *FAPEDATA->CurVP();
    DispVp();
    // Windows enter the list only when their scene was built, so a failed one is never offered as
    // a partner.
    RegisterForm(this);
    // The scene is shown with what read; the design files that did not are
    // named once, with their reasons.
    if (const std::string problems = LoadProblemsText(); !problems.empty())
        dwaMessageDlgOwned(this, problems, mtWarning, {mbOK}, 0);
    return true;
}

namespace {
// The shared progress form while the plan library builds the linked
// drawings; a form some caller already shows is left to that caller.
class TSharedLinkProgress final : public ILinkProgress {
public:
    explicit TSharedLinkProgress(QWidget* W) : FWindow(W) {}
    void Start() override {
        // Must be asked before ProgressCreate, after which a form may exist in either case. If a
        // caller's form is already up, this object neither starts nor frees it.
        FOwn = ProgressForm() == nullptr;
        ProgressCreate(FWindow);
        if (FOwn)
            ProgressStart();
    }
    void Finish() override {
        if (FOwn)
            ProgressFree();
        // Cleared so that a second Finish does not free a form that someone else has opened since.
        FOwn = false;
    }

private:
    QWidget* FWindow;
    bool FOwn = false;
};
} // namespace

void UpdateLinkApt3DShown(QWidget* Window, TTeskAPE& Doc, IPlanLinkSource* Source,
                          TRDDmyDataFileCtl& Records) {
    // The progress object lives only for this call, so the update must not keep its address.
    TSharedLinkProgress progress(Window);
    kel::UpdateLinkApt3D(Doc, Source, Records, &progress);
}

void TTeskRD00Form::UpdateLinkApt3D() {
    UpdateLinkApt3DShown(this, *FAPEDATA, PlanLinks, FDmyDataFileCtl);
}

bool TTeskRD00Form::ReloadPlanData() {
    // The plan library is outside: without it the plan interface is nil and
    // the scene keeps its routes.
    pln::IPlanInterfaceBase* intf = nullptr;
    // The library is loaded only when the document names a plan file; otherwise the interface
    // stays null and is passed on as such.
    if (!FAPEDATA->PlnFileName().empty() && LoadPlanLibrary(false))
        CreatePlanArgInterface(intf, FAPEDATA->PlnFileName());
    // Frees the interface on every way out, also after an exception. It holds the variable by
    // reference and so sees the value current at the end.
    const TScopeRestore release([&p = intf] { FreePlanArgInterface(p); });
    TPlanReloadHost host;
    host.RailwayHost = !FRoadMode;
    host.DataFileCtl = [this](const std::string& f) -> TDataFileCtl* {
        try {
            // A failed lookup becomes null here, so one missing project file does not end the
            // whole reload.
            return FAPEDATA->Drawings().GetProjectFileDataCtl(f);
        } catch (const std::exception&) {
            return nullptr; // the project library is not there
        }
    };
    host.UpdateLinkApt3D = [this] { UpdateLinkApt3D(); };
    // The host's callbacks hold this window and the host itself is a local, so both are meant for
    // the length of this call.
    return ReLoadPlanARAData(*FAPEDATA, intf, host);
}

void TTeskRD00Form::FormClose() {
    // A window lent as a partner gets its panel back from the window that holds it; a window that
    // has a partner returns the partner's panel. Otherwise a panel would go down with the wrong
    // window.
    if (FRequireForm)
        FRequireForm->RestoreSubForm();
    else if (FSubForm)
        RestoreSubForm();
    if (FCloseProc)
        FCloseProc(this);
}

void TTeskRD00Form::DispVp() {
    const QString t = QString::fromStdString(ViewPointStatusText(FCurVP));
    FStatus[0]->setText(t);
    // The panel is made as wide as the text plus 10 pixels, so that long coordinates are not cut
    // off.
    FStatus[0]->setMinimumWidth(FStatus[0]->fontMetrics().horizontalAdvance(t) + 10);
    // The plan view is redrawn with each new viewpoint, but only while it can be seen.
    if (HorzForm && HorzForm->IsShown())
        HorzForm->RedrawRoutes();
}

// ---- clipboard

void TTeskRD00Form::itmViewDataCopyClick() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(ViewParamClipText(FVMCtrl)));
}

void TTeskRD00Form::itmViewDataPasteClick() {
    // Clipboard text that is not accepted causes no repaint.
    if (ApplyViewParamClipText(FVMCtrl, QGuiApplication::clipboard()->text().toStdString()))
        GLRepaint();
}

// ---- export

void TTeskRD00Form::itmURvinRoadClick() {
    // Without the library the user is told so in words, not by an entry's name.
    if (!RoadSimExportAvailable()) {
        dwaMessageDlgOwned(this, kRoadSimUnavailable, mtInformation, {mbOK}, 0);
        return;
    }
    try {
        std::vector<TRoadSimRoute> routes;
        const TRDRouteList& L = *FAPEDATA->RouteList();
        for (int i = 0; i < L.Count(); ++i) {
            const TRDRoute* r = L.Items(i);
            const TDataFileCtl* c = r->DataFileCtl();
            // Each route gets an entry; one without a data file goes out with an empty name
            // instead of being left out.
            routes.push_back(
                {c && c->lpName ? Utf16ToUtf8(c->lpName) : std::string(), r->JsfIdx(), r->OfkIdx()});
        }
        ExportToRoadSimulation(this, GetDataName(), routes);
    } catch (const std::exception& ex) {
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
    }
}

void TTeskRD00Form::InitViewPoint(int RouteIdx, int EndFlag) {
    TRDRouteList& L = *FAPEDATA->RouteList();
    // An unknown route or missing geometry leaves the viewpoint as it is, as do the two early
    // returns further down.
    if (RouteIdx < 0 || RouteIdx >= L.Count() || !DriveGeometry)
        return;
    TRDRoute* r = L.Items(RouteIdx);
    // A copy of the route's drive settings: the range is set to the plotted stations here without
    // changing what the route itself stores.
    TDriveInfo d = *r->DriveInfo();
    d.RSSta = r->FPlotSSta;
    d.RESta = r->FPlotESta;
    TDriveRouteList path(DriveGeometry.get());
    try {
        path.MakeDriveData(*r, d, d);
    } catch (const EKelError&) {
        return; // a route without drive settings gives no start point
    }
    TRDXYD p;
    // An EndFlag of 0 takes the start of the path and any other value its end, so a path 1200 long
    // is read at 0 or at 1200.
    if (!path.drvXyd(EndFlag == 0 ? 0.0 : path.FDriveLen, p))
        return;
    FCurVP.eyeX = p.xx;
    FCurVP.eyeY = p.yy;
    // The path gives the height of the road, so the driver's eye height is added; the angles below
    // turn the view along the road.
    FCurVP.eyeZ = p.hh + path.FEyeHeight;
    FCurVP.AngleH = p.sc;
    FCurVP.AngleV = p.vc;
    DispVp();
    GLRepaint();
}

} // namespace kel
