#include "viewer/roadview/ui/TeskRD00Form.h"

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
#include "engine/controls/ui/ProgressForm.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/ui/MouseInput.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfenv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <tuple>

namespace kel {

namespace {

// The message the window posts itself to open its file once the loop runs.
const QEvent::Type kOpenFileEvent = static_cast<QEvent::Type>(QEvent::User + 1);

std::vector<TTeskRD00Form*>& Registry() {
    static std::vector<TTeskRD00Form*> forms;
    return forms;
}

std::uint32_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint16_t VirtualKeyOf(int key) {
    switch (key) {
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_Home:
        return VK_HOME;
    default:
        return 0;
    }
}

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A scene file that cannot be read, reported by its name with the reader's
// reason on the next line; the window stays as it was.
void ShowOpenError(TTeskRD00Form& Form, const std::string& FileName, const std::exception& ex) {
    Form.HideBusy();
    dwaMessageDlgOwned(&Form, "ファイルの読み込みに失敗しました: " + FileName + "\n" + ex.what(), mtError,
                       {mbOK}, 0);
}

// Opens a scene file in the window, a failure reported; false when the file
// was not shown.
bool OpenViewerFileReported(TTeskRD00Form& Form, const std::string& FileName) {
    try {
        return Form.OpenViewerFile(FileName);
    } catch (const std::exception& ex) {
        ShowOpenError(Form, FileName, ex);
        return false;
    }
}

} // namespace

int GetFormCount() {
    return static_cast<int>(Registry().size());
}
TTeskRD00Form* GetFormItem(int Index) {
    return Index >= 0 && Index < GetFormCount() ? Registry()[static_cast<std::size_t>(Index)] : nullptr;
}
bool IsRegisteredForm(const TTeskRD00Form* Form) {
    return std::find(Registry().begin(), Registry().end(), Form) != Registry().end();
}
void RegisterForm(TTeskRD00Form* Form) {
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
    FVMCtrl.Init(nullptr);
    // The display lists go with the panel's context: free them while it lives.
    if (GLPanel && GLPanel->isValid()) {
        GLPanel->MakeCurrent();
        FAPEDATA.reset();
        GLPanel->ReleaseContext();
    }
    FAPEDATA.reset();
}

QAction* TTeskRD00Form::Action(const char* Name) const {
    return findChild<QAction*>(QString::fromLatin1(Name));
}
QMenu* TTeskRD00Form::Menu(const char* Name) const {
    return findChild<QMenu*>(QString::fromLatin1(Name));
}

QAction* TTeskRD00Form::AddItem(QMenu* menu, const char* name, const char* caption) {
    QAction* a = menu->addAction(Q(caption));
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TTeskRD00Form::AddSwitch(QMenu* menu, const char* name, const char* caption,
                              bool TFrameSwitches::*member) {
    QAction* a = AddItem(menu, name, caption);
    a->setCheckable(true);
    a->setChecked(FSwitches.*member);
    connect(a, &QAction::triggered, this, [this, a, member](bool on) {
        FSwitches.*member = on;
        a->setChecked(on);
        GLRepaint();
    });
}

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
    GLPanel->OnInit = [this](TGLPanelBase&) { GLPanelInit(); };
    GLPanel->OnPaint = [this](TGLPanelBase&, bool off) { GLPanelPaint(off); };

    BuildMenus();
    AttachRoadOutput(*this); // pictures, models, printing and the OpenGL information
    for (int i = 0; i < 3; ++i) {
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
    FViewerMode = true;

    // The file looked for, also when it is missing: F1 names it then.
    FHelpFile = RoadHelpFileOrWanted();
    FHelpContext = -1;
    LoadFormPositionOnScreen(this);

    // The drive: one pass per turn of the event loop while it runs.
    FDrive = std::make_unique<TDriveSession>();
    DriveGeometry = std::make_unique<TRDDriveRouteGeometry>();
    FDriveTimer = new QTimer(this);
    FDriveTimer->setObjectName("DriveTimer");
    connect(FDriveTimer, &QTimer::timeout, this, [this] { DrivePass(); });
    // The dialogs the dialogs module registered.
    const TRoadViewDialogs& dlg = RoadViewDialogs();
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
    UpdateToolButton();
}

void TTeskRD00Form::AttachScene() {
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
    Hooks.Options = [doc](TFrameSwitches& s, std::uint32_t& back) { SceneFrameSwitches(*doc, s, back); };
}

void TTeskRD00Form::BuildMenus() {
    QMenuBar* mb = menuBar();
    QMenu* file = mb->addMenu(Q("ファイル(&F)"));
    file->setObjectName("mnuFile");
    BuildFileMenu(file);

    QMenu* disp = mb->addMenu(Q("表示(&V)"));
    disp->setObjectName("mnuDisp");
    // The object switches have a submenu of their own, so that their access
    // letters and those of the display menu's commands do not meet.
    QMenu* objects = disp->addMenu(Q("オブジェクト表示ON/OFF(&O)"));
    objects->setObjectName("mnuObjDisp");
    AddSwitch(objects, "itmRomen", "路面(&R)", &TFrameSwitches::PlotRomen);
    AddSwitch(objects, "itmWLine", "ライン(&W)", &TFrameSwitches::PlotWLine);
    AddSwitch(objects, "itmNori", "法面(&N)", &TFrameSwitches::PlotNori);
    AddSwitch(objects, "itmGen", "横断現況(&G)", &TFrameSwitches::PlotGen);
    AddSwitch(objects, "itmOfkPitch", "横断線(&O)", &TFrameSwitches::PlotOfkPitch);
    AddSwitch(objects, "itmRamp", "分合流部(&A)", &TFrameSwitches::PlotRamp);
    AddSwitch(objects, "itmBarrier", "遮音壁(&B)", &TFrameSwitches::PlotBarrier);
    AddSwitch(objects, "itmGuard", "ガードレール(&U)", &TFrameSwitches::PlotGuard);
    AddSwitch(objects, "itmSecchi", "固定設置物(&S)", &TFrameSwitches::PlotSecchi);
    AddSwitch(objects, "itmSign", "標識(&D)", &TFrameSwitches::PlotSign);
    AddSwitch(objects, "itmBrd", "橋梁(&K)", &TFrameSwitches::PlotBrd);
    AddSwitch(objects, "itmTnl", "トンネル(&T)", &TFrameSwitches::PlotTnl);
    AddSwitch(objects, "itmBox", "ボックス(&X)", &TFrameSwitches::PlotBox);
    AddSwitch(objects, "itmSurface", "現況図-面データ(&M)", &TFrameSwitches::PlotSurface);
    AddSwitch(objects, "itmPoint", "現況図-点群データ(&Q)", &TFrameSwitches::PlotPoint);
    AddSwitch(objects, "itmShape", "現況図-一般図形データ(&P)", &TFrameSwitches::PlotShape);
    AddSwitch(objects, "itmContour", "現況図-等高線データ(&C)", &TFrameSwitches::PlotContour);
    disp->addSeparator();
    // Wire frame and perspective drawing: each toggles between itself and shaded faces.
    auto drawType = [this, disp](const char* name, const char* caption, TDrawType type) {
        QAction* a = AddItem(disp, name, caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, type] {
            SetDrawTypeAndRebuild(FSwitches.DrawType == type ? TDrawType::dtFace : type);
            // A two-screen partner takes this window's wire-frame button state.
            if (type == TDrawType::dtWire && FSubForm)
                FSubForm->SetDrawTypeAndRebuild(FSwitches.DrawType == TDrawType::dtWire ? TDrawType::dtWire
                                                                                        : TDrawType::dtFace);
        });
    };
    drawType("itmWire", "ワイヤーフレーム表示(&W)", TDrawType::dtWire);
    drawType("itmPers", "透視図表示", TDrawType::dtPers);
    disp->addSeparator();
    QMenu* area = disp->addMenu(Q("表示領域サイズ変更(&V)"));
    area->setObjectName("N27");
    const int sizes[10][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 960},
                              {426, 240}, {640, 360}, {854, 480}, {1280, 720}, {1920, 1080}};
    for (int i = 0; i < 10; ++i) {
        if (i == 5)
            area->addSeparator(); // the second column of the menu
        const int w = sizes[i][0], h = sizes[i][1];
        QAction* a = area->addAction(QString::asprintf("%dx%d", w, h));
        a->setObjectName(QString::asprintf("itm%dx%d", w, h));
        connect(a, &QAction::triggered, this, [this, w, h] { SetGlAreaSize(w, h); });
    }

    BuildHostedDispMenu(disp);

    QMenu* view = mb->addMenu(Q("視点(&P)"));
    view->setObjectName("mnuView");
    auto step = [this](QMenu* m, const char* name, const char* caption, int tag, QKeySequence key,
                       std::function<void(int)> f) {
        QAction* a = AddItem(m, name, caption);
        a->setData(tag);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, [this, a, f] {
            if (DriveFlg && !FDrivePause)
                return;
            f(a->data().toInt());
            GLRepaint();
        });
    };
    step(view, "itmZoom1", "拡大", 38, {}, [this](int) { MoveVP(maFront, 1); });
    step(view, "itmZoom2", "縮小", 40, {}, [this](int) { MoveVP(maBack, 1); });
    view->addSeparator();
    auto transe = [this](int tag) { FVMCtrl.ChgViewModel(static_cast<std::uint16_t>(tag), false); };
    auto rotate = [this](int tag) { FVMCtrl.ChgViewModel(static_cast<std::uint16_t>(tag), true); };
    step(view, "itmTranse1", "上移動", 38, QKeySequence(Qt::SHIFT | Qt::Key_Up), transe);
    step(view, "itmTranse2", "下移動", 40, QKeySequence(Qt::SHIFT | Qt::Key_Down), transe);
    step(view, "itmTranse3", "左移動", 37, QKeySequence(Qt::SHIFT | Qt::Key_Left), transe);
    step(view, "itmTranse4", "右移動", 39, QKeySequence(Qt::SHIFT | Qt::Key_Right), transe);
    view->addSeparator();
    step(view, "itmRotate1", "左回転", 37, QKeySequence(Qt::Key_Left), rotate);
    step(view, "itmRotate2", "右回転", 39, QKeySequence(Qt::Key_Right), rotate);
    step(view, "itmRotate3", "上回転", 38, QKeySequence(Qt::Key_Up), rotate);
    step(view, "itmRotate4", "下回転", 40, QKeySequence(Qt::Key_Down), rotate);
    view->addSeparator();
    QAction* clear = AddItem(view, "itmVMClear", "視点初期化");
    clear->setShortcut(QKeySequence(Qt::Key_Home));
    connect(clear, &QAction::triggered, this, [this] { btnInitViewClick(); });
    step(view, "itmVMClear1", "平面", 0, QKeySequence(Qt::CTRL | Qt::Key_Home),
         [this](int tag) { FVMCtrl.OnViewRotate(tag); });
    step(view, "itmVMClear2", "正面", 1, QKeySequence(Qt::SHIFT | Qt::Key_Home),
         [this](int tag) { FVMCtrl.OnViewRotate(tag); });

    BuildHostedViewMenu(view);
    BuildDriveMenu();
    BuildDebugMenu();

    QMenu* help = mb->addMenu(Q("ヘルプ(&H)"));
    help->setObjectName("mnuHelp");
    QAction* contents = AddItem(help, "itmHelp", "目次(&C)");
    contents->setShortcut(QKeySequence(Qt::Key_F1));
    connect(contents, &QAction::triggered, this, [this] { ShowHelpContents(); });
    QAction* gl = AddItem(help, "itmOpenGL", "OpenGL情報(&G)");
    connect(gl, &QAction::triggered, this, [this] {
        dwaMessageDlgOwned(this, "OpenGL " + GLPanel->GLVersion() + "\n" + GLPanel->GLRenderer(),
                           mtInformation, {mbOK}, 0);
    });

    QAction* keyRef = AddItem(help, "itmKeyRef", "視点キー操作リファレンス");
    connect(keyRef, &QAction::triggered, this, [this] {
        if (RoadViewDialogs().KeyHelp)
            RoadViewDialogs().KeyHelp(this, FViewerMode);
    });
    QAction* about = AddItem(help, "itmAbout", "バージョン情報(&A)...");
    connect(about, &QAction::triggered, this, [this] { ShowAboutBox(this); });

    ToolBar1 = addToolBar(Q("ツールバー"));
    ToolBar1->setObjectName("ToolBar1");
    QAction* btnOpen = ToolBar1->addAction(Q("開く"));
    btnOpen->setObjectName("btnSelectRoute");
    btnOpen->setToolTip(Q("図面を開く"));
    connect(btnOpen, &QAction::triggered, this, [this] { ExecOpen(); });
    QAction* btnInit = ToolBar1->addAction(Q("視点初期化"));
    btnInit->setObjectName("btnInitView");
    connect(btnInit, &QAction::triggered, this, [this] { btnInitViewClick(); });
    ToolBar1->addAction(Action("itmWire"));
    BuildHostedToolBar();
    // Every menu of the bar: its open time is not driven.
    for (QMenu* m : mb->findChildren<QMenu*>()) {
        connect(m, &QMenu::aboutToShow, this, [this] { MenuLoopEnter(); });
        connect(m, &QMenu::aboutToHide, this, [this] { MenuLoopExit(); });
    }
}

void TTeskRD00Form::Init3DBrowser(const std::string& FileName) {
    FPendingFile.clear();
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    FHelpFile = (exe.parent_path() / "Vistrel.chm").string();
    FHelpContext = 5000;
    if (FReOpenItems.empty()) {
        QMenu* reopen = Menu("itmReOpen");
        for (int i = 0; i < kOpenHistoryMax; ++i) {
            QAction* a = reopen->addAction(QString());
            a->setData(i);
            a->setVisible(false);
            connect(a, &QAction::triggered, this, [this, a] {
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
        if (!OpenViewerFile(f))
            FPendingFile.clear();
    } catch (const std::exception& ex) {
        ShowOpenError(*this, f, ex); // the stored name stays
    }
}

void TTeskRD00Form::FillReOpenMenu() {
    std::vector<std::string> list;
    for (const auto& f : LoadOpenHistory())
        if (f != FBrwFile)
            list.push_back(f);
    for (int i = 0; i < static_cast<int>(FReOpenItems.size()); ++i) {
        QAction* a = FReOpenItems[static_cast<std::size_t>(i)];
        if (i < static_cast<int>(list.size())) {
            const std::string& f = list[static_cast<std::size_t>(i)];
            std::error_code ec;
            a->setVisible(true);
            a->setEnabled(std::filesystem::exists(f, ec));
            a->setText(QString::asprintf("%d:", i + 1) + QString::fromStdString(f));
        } else {
            a->setVisible(false);
        }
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
    const TSceneFileHeader h = ReadSceneFileHeader(FileName);
    if (!h.IsScene()) {
        // The general model viewer shows files of other kinds; a file not
        // shown is not offered again under "再度開く".
        dwaMessageDlgOwned(this, "未対応の形式です : " + FileName, mtWarning, {mbOK}, 0);
        return false;
    }
    if (h.Major > kSceneMajorVersion) {
        dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
        return false;
    }
    if (!Hooks.Load)
        throw EKelError("シーンを読み込めません : " + FileName);
    TSceneExtent extent;
    Hooks.Load(FileName, extent);
    FExtent = extent;
    FRoad3DOrgPoint = FExtent.Origin();
    FSceneLoaded = true;
    ApplyOptions();
    RecreateObj(true);
    FInitView = FExtent.SetupFreeView(FVMCtrl);
    GLRepaint();
    AddOpenHistory(FileName);
    FBrwFile = FileName;
    UpdateCaption();
    // What was opened, in the status bar: its routes and height range.
    FStatus[1]->setText(QString::fromStdString(
        SceneStatusText(FExtent, FAPEDATA->RouteList() ? FAPEDATA->RouteList()->Count() : 0)));
    return true;
}

void TTeskRD00Form::ApplyOptions() {
    if (Hooks.Options)
        Hooks.Options(FSwitches, FBackColor);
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
    if (GLPanel->isValid()) {
        GLPanel->MakeCurrent();
        glClearColor((FBackColor & 0xFF) / 255.0f, ((FBackColor >> 8) & 0xFF) / 255.0f,
                     ((FBackColor >> 16) & 0xFF) / 255.0f, 1.0f);
        GLPanel->ReleaseContext();
    }
    SetupLighting();
}

void TTeskRD00Form::UpdateCaption() {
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
        if (Hooks.Recreate && FSceneLoaded)
            Hooks.Recreate(FRoad3DOrgPoint, Rebuild, FSwitches.DrawType);
    });
}

void TTeskRD00Form::RecreateRoutes(const std::vector<int>& Routes) {
    if (!Hooks.RecreateRoutes || !FSceneLoaded) {
        RecreateObj(true);
        return;
    }
    InsideBuild([&] { Hooks.RecreateRoutes(Routes, FSwitches.DrawType); });
}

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
    if (pass)
        routes.BeginMakeModel(checked("itmSlideMup"));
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
    GLRepaint();
}

// ---- busy form

void TTeskRD00Form::ShowBusy(const std::string& Text) {
    UpdateBusy(Text);
    if (QAction* a = Action("itmOpenGL"))
        a->setEnabled(false);
    FBusyTime = NowMs();
}

void TTeskRD00Form::UpdateBusy(const std::string& Text) {
    BusyShow(isVisible() ? this : nullptr);
    SetBusyText(Text);
    if (isVisible())
        repaint();
}

void TTeskRD00Form::HideBusy() {
    // The elapsed time shows only while the debug output is switched on.
    if (std::getenv("KEL_DEBUG_WINDOW")) {
        const std::uint32_t ms = NowMs() - FBusyTime;
        FStatus[2]->setText("LastTime : " + QLocale(QLocale::English).toString(static_cast<qulonglong>(ms)) +
                            "[ms]");
    } else {
        FStatus[2]->clear();
    }
    BusyHide();
    if (QAction* a = Action("itmOpenGL"))
        a->setEnabled(true);
}

// ---- drawing

void TTeskRD00Form::GLRepaint() {
    TFpuGuard fpu;
    GLPanel->SetOrthographic(FViewerMode);
    GLPanel->update();
}

void TTeskRD00Form::GLPanelInit() {
    glEnableClientState(GL_VERTEX_ARRAY);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glCullFace(GL_BACK);
    glClearColor((FBackColor & 0xFF) / 255.0f, ((FBackColor >> 8) & 0xFF) / 255.0f,
                 ((FBackColor >> 16) & 0xFF) / 255.0f, 1.0f);
    glClearStencil(0);
    glEnable(GL_POLYGON_OFFSET_FILL);
    SetupLighting();
}

void TTeskRD00Form::SetLight1Level(double a) {
    kel::SetLight1Level(a);
}

void TTeskRD00Form::SetDrawTypeAndRebuild(TDrawType Type) {
    // Rebuilding takes time that a running drive does not count.
    MenuLoopEnter();
    FSwitches.DrawType = Type;
    Action("itmWire")->setChecked(FSwitches.DrawType == TDrawType::dtWire);
    Action("itmPers")->setChecked(FSwitches.DrawType == TDrawType::dtPers);
    SetupLighting();
    try {
        RecreateObj(false);
    } catch (...) {
        MenuLoopExit();
        throw;
    }
    MenuLoopExit();
    GLRepaint();
}

void TTeskRD00Form::SetupLighting() {
    const bool own = !GLContextIsCurrent();
    if (own) {
        if (!GLPanel->isValid())
            return;
        GLPanel->MakeCurrent();
    }
    SetupFrameLighting(FSwitches.DrawType);
    if (own)
        GLPanel->ReleaseContext();
}

void TTeskRD00Form::UpdateEyeAxis() {
    kel::UpdateEyeAxis(FCurVP, RotH, RotV, LookVect, DriveFlg ? TraShiftH : 0.0, DriveFlg ? TraShiftV : 0.0);
}

void TTeskRD00Form::GLPanelPaint(bool Offscreen) {
    TFpuGuard fpu;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (FViewerMode)
        FVMCtrl.ResetViewModel(Offscreen);
    // A drive split in this window: the driver's view, then the bird view
    // (pictures and movies lay the screens out by their own division).
    const TDriveRouteList* path = DriveFlg ? FDrive->OwnPath() : nullptr;
    TViewportRect first, second;
    if (!Offscreen && !FViewerMode && FAPEDATA && path && path->FTwoScreenFlg &&
        TwoScreenViewports(path->FTwoScreenType, GLPanel->ClientWidth(), GLPanel->ClientHeight(), first,
                           second)) {
        bool& bird = FAPEDATA->Option().BirdView;
        const TScopedSetter keepBird(bird);
        for (const TViewportRect* v : {&first, &second}) {
            bird = v == &second;
            glViewport(v->X, v->Y, v->W, v->H);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            GLDraw(Offscreen);
        }
        return;
    }
    GLDraw(Offscreen);
    if (FViewerMode)
        FVMCtrl.PlotModelVector();
}

void TTeskRD00Form::GLDraw(bool Offscreen) {
    const TPointX org = FRoad3DOrgPoint;
    const double ex = FCurVP.eyeX - org.dX, ey = FCurVP.eyeY - org.dY, ez = FCurVP.eyeZ - org.dZ;
    UpdateEyeAxis();
    const bool bird = BirdView();
    if (!FViewerMode) {
        // OpenGL x is the survey Y (east), y the survey X (north).
        if (bird) {
            // Straight down from 100 m above the eye, north up.
            gluLookAt(0, 0, 0, 0, 1, 0, 0, 0, 1);
            glRotated(90, 1, 0, 0);
            glTranslated(-ey, -ex, -100 - ez);
        } else {
            gluLookAt(ey, ex, ez, ey + LookVect.yy, ex + LookVect.yx, ez + LookVect.yz, LookVect.zy,
                      LookVect.zx, LookVect.zz);
        }
    }
    if (!Offscreen && !GLPanel->SelectionMode()) {
        // Picks and the bird-view grab unproject through this frame's view.
        glGetDoublev(GL_MODELVIEW_MATRIX, FFrameView.ModelView);
        glGetDoublev(GL_PROJECTION_MATRIX, FFrameView.Projection);
        glGetIntegerv(GL_VIEWPORT, FFrameView.Viewport);
        FFrameView.Valid = FFrameView.Viewport[2] > 0 && FFrameView.Viewport[3] > 0;
    }
    SetFrameLightPositions(FSwitches.DrawType);
    DrawFrameLists(FSwitches, Hooks.CallLists, Hooks.ClassLighting);
    if (DriveFlg && bird && !FViewerMode)
        DrawBirdViewMarker(ex, ey, ez);
}

void TTeskRD00Form::DrawBirdViewMarker(double ex, double ey, double ez) {
    // The eye's position in cyan, unlit and untextured.
    glPushAttrib(GL_ENABLE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glPointSize(5.0f);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_POINTS);
    glVertex3d(ey, ex, ez + 0.5);
    glEnd();
    glPopAttrib();
}

bool TTeskRD00Form::BirdView() const {
    return FAPEDATA && FAPEDATA->Option().BirdView;
}

bool TTeskRD00Form::PickObject(double X, double Y, TPickHit& Hit) {
    Hit = {};
    if (!GLPanel->isValid())
        return false;
    std::vector<GLuint> buf(512);
    int hits = 0;
    {
        TFpuGuard fpu;
        GLPanel->SetOrthographic(FViewerMode);
        hits = GLPanel->Selection(static_cast<int>(X), static_cast<int>(Y), buf.data(),
                                  static_cast<int>(buf.size()));
    }
    Hit = NearestPickHit(buf.data(), static_cast<int>(buf.size()), hits);
    return Hit.Hit;
}

bool TTeskRD00Form::UnProjectPoint(double X, double Y, double Depth, TPickPoint& P) const {
    if (!FFrameView.Valid)
        return false;
    const int* vp = FFrameView.Viewport;
    double ox = 0, oy = 0, oz = 0;
    if (gluUnProject(X, vp[3] - Y, Depth, FFrameView.ModelView, FFrameView.Projection, vp, &ox, &oy, &oz) !=
        GL_TRUE)
        return false;
    // OpenGL y is the survey X, x the survey Y.
    P.X = oy + FRoad3DOrgPoint.dX;
    P.Y = ox + FRoad3DOrgPoint.dY;
    P.Z = oz + FRoad3DOrgPoint.dZ;
    return true;
}

// ---- viewpoint movement

void TTeskRD00Form::MoveVP(TMoveAction Action, double MovePitch) {
    if (DriveFlg && !FDrivePause)
        return;
    UpdateEyeAxis();
    if (FViewerMode) {
        if (StepFreeView(FVMCtrl, Action))
            GLRepaint();
        return;
    }
    StepViewPoint(FCurVP, Action, MovePitch, BirdView());
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::itmMoveClick(QAction* Sender) {
    static const std::pair<const char*, TMoveAction> items[] = {
        {"itmMoveFront", maFront},
        {"itmMoveBack", maBack},
        {"itmMoveLeft", maLeft},
        {"itmMoveRight", maRight},
        {"itmMoveUp", maUp},
        {"itmMoveDown", maDown},
        {"itmMoveTurnLeft", maTurnLeft},
        {"itmMoveTurnRight", maTurnRight},
        {"itmMoveTurnUp", maTurnUp},
        {"itmMoveTurnDown", maTurnDown},
    };
    if (!Sender)
        return;
    for (const auto& [name, action] : items)
        if (Sender->objectName() == QLatin1String(name)) {
            MoveVP(action, 1.0);
            return;
        }
}

void TTeskRD00Form::SetVP(const TViewPoint& VP) {
    FCurVP = VP;
    GLRepaint();
}

void TTeskRD00Form::btnInitViewClick() {
    RestoreFreeView(FVMCtrl, FInitView);
    GLRepaint();
}

void TTeskRD00Form::RecheckDragState(Qt::KeyboardModifiers Mods) {
    const bool c = Mods & Qt::ControlModifier, s = Mods & Qt::ShiftModifier;
    if (c != FCtrl || s != FShift) {
        const QPoint p = GLPanel->mapFromGlobal(QCursor::pos());
        RecordDragState(p.x(), p.y(), Mods);
    }
}

bool TTeskRD00Form::FormKeyDown(int QtKey, Qt::KeyboardModifiers Mods) {
    CancelHint();
    if (FDrag) {
        RecheckDragState(Mods);
        return true;
    }
    if (DriveFlg)
        return DriveKeyDown(QtKey, Mods);
    const std::uint16_t vk = VirtualKeyOf(QtKey);
    if (!vk)
        return false;
    const auto a = KeyMoveAction(vk, ShiftStateOf(Mods));
    if (!a)
        return false;
    MoveVP(*a, 1.0);
    return true;
}

void TTeskRD00Form::keyPressEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat() && std::find(FKeysDown.begin(), FKeysDown.end(), e->key()) == FKeysDown.end())
        FKeysDown.push_back(e->key());
    if (FormKeyDown(e->key(), e->modifiers()))
        return;
    // Characters typed into the window: the hidden word and the debug chord.
    const QString text = e->text();
    if (!text.isEmpty() && !FViewerMode) {
        const bool chord = (e->modifiers() & Qt::ShiftModifier) && (e->modifiers() & Qt::ControlModifier) &&
                           std::count(FKeysDown.begin(), FKeysDown.end(), Qt::Key_K) &&
                           std::count(FKeysDown.begin(), FKeysDown.end(), Qt::Key_L);
        bool rebuild = false;
        for (const char32_t c : text.toUcs4())
            rebuild |= FHidden.KeyPress(c, chord);
        if (FHidden.DebugMode())
            FRoadOpFunc |= OpBit(TRoadOpFunc::rfDebug);
        else
            FRoadOpFunc &= static_cast<TRoadOpFuncs>(~OpBit(TRoadOpFunc::rfDebug));
        if (rebuild)
            RecreateObj(false);
        UpdateToolButton();
        UpdateCaption();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TTeskRD00Form::keyReleaseEvent(QKeyEvent* e) {
    if (!e->isAutoRepeat())
        std::erase(FKeysDown, e->key());
    if (FDrag)
        RecheckDragState(e->modifiers());
    QMainWindow::keyReleaseEvent(e);
}

bool TTeskRD00Form::FormMouseWheel(QWheelEvent* e) {
    const QPointF pos = e->position() * GLPanel->devicePixelRatioF();
    const int delta = e->angleDelta().y();
    if (FViewerMode) {
        // One zoom step per notch of the wheel; no vertical movement (a
        // sideways scroll, a gesture) is no step.
        if (pos.x() < 0 || pos.y() < 0 || pos.x() >= GLPanel->ClientWidth() ||
            pos.y() >= GLPanel->ClientHeight())
            return true;
        const int n = FWheel.Add(delta);
        bool changed = false;
        for (int i = 0; i < std::abs(n); ++i) {
            if (!FVMCtrl.ChgZoomFactWheel(n > 0 ? 1 : -1, static_cast<int>(pos.x()),
                                          static_cast<int>(pos.y())))
                break;
            changed = true;
        }
        if (changed)
            GLRepaint();
        return true;
    }
    CancelHint();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= GLPanel->ClientWidth() || pos.y() >= GLPanel->ClientHeight())
        return false;
    // Whole notches only: no vertical movement is no step, and parts of a
    // notch from high-resolution wheels add up to one.
    const int n = FWheel.Add(delta);
    if (n == 0)
        return true;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (DriveFlg) {
        // A paused drive proceeds (up) or returns (down).
        if (!FDrivePause)
            return true;
        if (n > 0)
            FDrive->RequestProceed(m & Qt::ShiftModifier, m & Qt::ControlModifier);
        else
            FDrive->RequestReturn(m & Qt::ShiftModifier, m & Qt::ControlModifier);
        UpdateToolButton();
        UpdateDriveTimer();
        return true;
    }
    const TMoveAction a = WheelMoveAction(n > 0 ? 1 : -1, ShiftStateOf(m));
    for (int i = 0; i < std::abs(n); ++i)
        MoveVP(a, 1.0);
    return true;
}

void TTeskRD00Form::RecordDragState(double x, double y, Qt::KeyboardModifiers Mods) {
    FCtrl = Mods & Qt::ControlModifier;
    FShift = Mods & Qt::ShiftModifier;
    // In bird view the drag grabs the object under the pointer at its depth.
    FHit = false;
    FStWZ = 1.0;
    if (BirdView()) {
        TPickHit hit;
        FHit = PickObject(x, y, hit);
        if (FHit)
            FStWZ = hit.Depth;
    }
    FStWX = x;
    FStWY = y;
    FStVP = FCurVP;
}

void TTeskRD00Form::PickMoveViewPoint(double x, double y, Qt::KeyboardModifiers Mods) {
    TPickHit hit;
    TPickPoint pt;
    if (!PickObject(x, y, hit) || !UnProjectPoint(x, y, hit.Depth, pt))
        return;
    const bool ctrl = Mods & Qt::ControlModifier, shift = Mods & Qt::ShiftModifier;
    std::string routeName, sta;
    const std::string* name = nullptr;
    const TRDRouteList& L = *FAPEDATA->RouteList();
    if (PickKind(hit.Name) == 1 && PickIndex(hit.Name) < L.Count()) {
        const TRDRoute* r = L.Items(PickIndex(hit.Name));
        routeName = r->Name();
        sta = PickStationText(r->Syu(), pt.X, pt.Y);
        name = &routeName;
    }
    std::string msg = PickPointText(name, sta, pt, ctrl);
    if (ctrl && shift)
        QGuiApplication::clipboard()->setText(QString::fromStdString(msg));
    msg += std::string("\r\n\r\n") + kPickMoveQuestion;
    if (dwaMessageDlgOwned(this, msg, mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
        return;
    MoveToPickPoint(FCurVP, pt, ctrl);
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::GLPanelMouseDown(QMouseEvent* e, bool Double) {
    if (FDrag || (DriveFlg && !FDrivePause))
        return;
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        if (Double && (e->button() == Qt::RightButton || e->button() == Qt::MiddleButton)) {
            btnInitViewClick();
            return;
        }
        FVMCtrl.StMouseDown(MouseButtonOf(e->button()),
                            ShiftStateOf(e->modifiers(), e->buttons()) | (Double ? ssDouble : 0),
                            static_cast<int>(p.x()), static_cast<int>(p.y()));
        return;
    }
    if (e->buttons() & Qt::RightButton) {
        RecordDragState(p.x(), p.y(), e->modifiers());
        FDragButtonOn = true;
    } else {
        FDragButtonOn = false;
        if (Double && e->button() != Qt::RightButton)
            PickMoveViewPoint(p.x(), p.y(), e->modifiers());
    }
}

void TTeskRD00Form::GLPanelMouseMove(QMouseEvent* e) {
    if (DriveFlg && !FDrivePause)
        return;
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.MouseMove(ShiftStateOf(e->modifiers(), e->buttons()), static_cast<int>(p.x()),
                          static_cast<int>(p.y()));
        return;
    }
    const double dx = p.x() - FStWX, dy = p.y() - FStWY;
    if (FDragButtonOn) {
        const int drag = QApplication::startDragDistance();
        if (std::abs(dx) >= drag || std::abs(dy) >= drag) {
            FDrag = true;
            FDragButtonOn = false;
        }
    }
    if (!FDrag)
        return;
    const double fx = dx / std::max(1, GLPanel->ClientWidth());
    const double fy = dy / std::max(1, GLPanel->ClientHeight());
    const bool bird = BirdView();
    if (bird && !FCtrl) {
        // The grabbed point stays under the pointer; nothing grabbed, nothing moves.
        TPickPoint from, to;
        if (!FHit || !UnProjectPoint(FStWX, FStWY, FStWZ, from) || !UnProjectPoint(p.x(), p.y(), FStWZ, to))
            return;
        FCurVP = BirdGrabViewPoint(FStVP, from, to);
    } else {
        FCurVP = DragViewPoint(FStVP, FCurVP, fx, fy, FCtrl, FShift, bird);
    }
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::GLPanelMouseUp(QMouseEvent* e) {
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.EdMouseDown(MouseButtonOf(e->button()), ShiftStateOf(e->modifiers()), static_cast<int>(p.x()),
                            static_cast<int>(p.y()));
        return;
    }
    FDrag = false;
    FDragButtonOn = false;
}

bool TTeskRD00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == GLPanel) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            GLPanelMouseDown(static_cast<QMouseEvent*>(e), false);
            return true;
        case QEvent::MouseButtonDblClick:
            GLPanelMouseDown(static_cast<QMouseEvent*>(e), true);
            return true;
        case QEvent::MouseMove:
            GLPanelMouseMove(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::MouseButtonRelease:
            GLPanelMouseUp(static_cast<QMouseEvent*>(e));
            return true;
        case QEvent::Wheel:
            return FormMouseWheel(static_cast<QWheelEvent*>(e));
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            return FormKeyDown(k->key(), k->modifiers());
        }
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

// ---- window

void TTeskRD00Form::SetGlAreaSize(int W, int H) {
    // The panel's client size in logical pixels follows the form's size.
    const double dpr = GLPanel->devicePixelRatioF();
    const int pw = static_cast<int>(W / dpr), ph = static_cast<int>(H / dpr);
    resize(width() + pw - pnlCanvas->width(), height() + ph - pnlCanvas->height());
}

void TTeskRD00Form::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (FHintCancel)
        CancelHint();
    FVMCtrl.OnResize();
    AlignSubForm();
}

void TTeskRD00Form::closeEvent(QCloseEvent* e) {
    if (!FViewerMode) {
        // While driving the window stays; the drive ends first and closes it.
        if (DriveFlg) {
            if (!FRequireForm) {
                FDrive->RequestStop();
                FDriveEndAndClose = true;
            }
            e->ignore();
            return;
        }
        // Settings that would be written as they were read need no question.
        PrepareSettingsForSave();
        const QString q =
            QString::fromStdString(GetDataName() + "\r\n" + FSettingsFile + "\rを保存しますか？");
        const auto answer =
            !FAPEDATA->NeedSave(FSettingsFile)
                ? QMessageBox::No
                : QMessageBox::question(this, Q("確認"), q,
                                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            e->ignore();
            return;
        }
        if (answer == QMessageBox::Yes) {
            try {
                SaveSettings();
            } catch (const std::exception& ex) {
                dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
                e->ignore();
                return;
            }
        }
        FormClose();
    }
    SaveFormPosition(this);
    // The model viewer opens next time where the road viewer was closed.
    QWidget companion;
    companion.setProperty("KelClassName", "TKelVM00Form");
    companion.setGeometry(geometry());
    if (isMaximized())
        companion.setWindowState(Qt::WindowMaximized);
    SaveFormPosition(&companion);
    e->accept();
}

void TTeskRD00Form::ShowHelpTopic(std::int32_t RoadTopic) {
    const std::int32_t topic = GetHelpContextId(RoadTopic);
    if (topic > 0 && HelpFileCommand(FHelpFile, HELP_CONTEXT, topic))
        return;
    ShowHelpContents();
}

void TTeskRD00Form::ShowHelpContents() {
    if (FHelpContext > 0 && HelpFileCommand(FHelpFile, HELP_CONTEXT, GetHelpContextId(FHelpContext)))
        return;
    if (HelpFileCommand(FHelpFile, HELP_CONTENTS, 0))
        return;
    // No help installed: the user is told so instead of nothing happening.
    dwaMessageDlgOwned(this, "ヘルプファイルがインストールされていません : " + FHelpFile, mtInformation,
                       {mbOK}, 0);
}

// ---- menus of the hosted window (one function per group)

void TTeskRD00Form::BuildFileMenu(QMenu* file) {
    QAction* open = AddItem(file, "itmOpen", "開く(&O)...");
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { ExecOpen(); });
    QAction* newOpen = AddItem(file, "itmNewOpen", "新しいウィンドウで開く(&N)...");
    connect(newOpen, &QAction::triggered, this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, Q("新しいウィンドウで図面を開く"), QString(),
                                                          Q("Orv 3Dモデルファイル(*.orv3d)"));
        if (name.isEmpty())
            return;
        if (FBrwFile.empty()) {
            OpenViewerFileReported(*this, name.toStdString());
            return;
        }
        if (QFileInfo(name).suffix().compare("orv3d", Qt::CaseInsensitive) != 0) {
            dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
            return;
        }
        // A new process with its arguments as a list: no command string is composed.
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {name, "--no-splash"});
    });
    QMenu* reopen = file->addMenu(Q("再度開く(&R)"));
    reopen->setObjectName("itmReOpen");
    connect(reopen, &QMenu::aboutToShow, this, [this] { FillReOpenMenu(); });
    file->addSeparator()->setObjectName("N2");
    QAction* route = AddItem(file, "itmSelectRoute", "表示線形設定(&V)...");
    connect(route, &QAction::triggered, this, [this] {
        if (!RoadViewDialogs().DisplayData)
            return;
        MenuLoopEnter();
        RoadViewDialogs().DisplayData(this, *FAPEDATA, DriveFlg, [this] {
            if (DriveSetup)
                DriveSetup->RouteListChanged();
            if (HorzForm)
                HorzForm->RouteListChanged();
            if (ChgViewPointForm)
                ChgViewPointForm->RouteListChanged();
            FillRouteMenu();
            GLRepaint();
            UpdateToolButton();
        });
        MenuLoopExit();
    });
    QAction* save = AddItem(file, "btnSave", "上書き保存(&F)...");
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] {
        const QString q =
            QString::fromStdString(GetDataName() + "\r\n" + FSettingsFile + "\rを保存しますか？");
        if (QMessageBox::question(this, Q("確認"), q, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
            SaveSettings();
    });
    QAction* exp = AddItem(file, "itmURvinRoad", "UC-win/Roadデータエクスポート");
    connect(exp, &QAction::triggered, this, [this] { itmURvinRoadClick(); });
    file->addSeparator()->setObjectName("N10");
    QAction* quit = AddItem(file, "itmExit", "終了(&X)");
    connect(quit, &QAction::triggered, this, [this] { close(); });
}

void TTeskRD00Form::BuildHostedDispMenu(QMenu* disp) {
    disp->addSeparator()->setObjectName("N26");
    QAction* generic = AddItem(disp, "chkGeneric", "ハードウェアアクセラレータを無効化(&G)");
    generic->setCheckable(true);
    connect(generic, &QAction::triggered, this, [](bool on) {
        // Stored at once; the OpenGL driver is chosen when the next start loads it.
        SetGenericDrive(on);
    });
    // The hidden output submenu: shown while the hidden output or debug mode is on.
    QMenu* hidden = disp->addMenu(Q(kHiddenWord));
    hidden->setObjectName("mnuHidden");
    hidden->menuAction()->setVisible(false);
    for (const auto& [name, caption, on] : {std::tuple{"itmSlideMup", "マウントアップ上部を1mmずらす", true},
                                            std::tuple{"itmDivStraight", "直線部も分割出力", false}}) {
        QAction* a = AddItem(hidden, name, caption);
        a->setCheckable(true);
        a->setChecked(on);
        connect(a, &QAction::triggered, this, [this] { RecreateObj(true); });
    }
    connect(disp, &QMenu::aboutToShow, this, [this, hidden] {
        hidden->menuAction()->setVisible(FHidden.HiddenMode() || CheckOP(TRoadOpFunc::rfDebug));
    });
    QAction* viewSet = AddItem(disp, "itmViewSetting", "視界設定(&P)...");
    connect(viewSet, &QAction::triggered, this, [this] {
        if (!RoadViewDialogs().ViewSettings)
            return;
        double fov = FAPEDATA->Option().AngleOfView;
        int vis = FAPEDATA->Option().VisibilityLength;
        MenuLoopEnter();
        const bool ok = RoadViewDialogs().ViewSettings(this, fov, vis);
        MenuLoopExit();
        if (!ok)
            return;
        FAPEDATA->Option().AngleOfView = fov;
        FAPEDATA->Option().VisibilityLength = vis;
        GLPanel->Perspective().eyeFovy = fov * 57.29577951308232;
        GLPanel->Perspective().eyeFar = vis;
        GLRepaint();
    });
    QAction* mst = AddItem(disp, "itmMst", "マスタ設定(&M)...");
    connect(mst, &QAction::triggered, this, [this] { MasterSettingsClick(); });
    QAction* colors = AddItem(disp, "itmCommonColor", "共通部の色設定(&C)...");
    connect(colors, &QAction::triggered, this, [this] {
        if (!RoadViewDialogs().CommonColor)
            return;
        MenuLoopEnter();
        const bool changed = RoadViewDialogs().CommonColor(this, FRoadMode, *FAPEDATA);
        MenuLoopExit();
        if (changed) {
            ApplyOptions();
            RecreateObj(true);
        }
    });
}

void TTeskRD00Form::MasterSettingsClick() {
    if (!RoadViewDialogs().MasterSettings)
        return;
    // Every open road viewer window's scene takes the edited entries; this
    // program's own window when none is registered.
    std::vector<TTeskAPE*> scenes;
    std::vector<TTeskRD00Form*> windows;
    for (int i = 0; i < GetFormCount(); ++i)
        if (TTeskRD00Form* w = GetFormItem(i); w && w->FAPEDATA) {
            scenes.push_back(w->FAPEDATA.get());
            windows.push_back(w);
        }
    if (std::find(windows.begin(), windows.end(), this) == windows.end()) {
        scenes.push_back(FAPEDATA.get());
        windows.push_back(this);
    }
    MenuLoopEnter();
    const bool ok = RoadViewDialogs().MasterSettings(this, scenes);
    MenuLoopExit();
    if (!ok)
        return;
    // The linked drawings take the edited colours. Without the plan
    // library the drawings the scene file brought stay.
    if (FRoadMode && PlanLinks)
        UpdateLinkApt3D();
    for (TTeskRD00Form* w : windows)
        w->RecreateObj(true);
}

void TTeskRD00Form::BuildHostedViewMenu(QMenu* view) {
    view->addSeparator()->setObjectName("N5");
    QAction* saveVP = AddItem(view, "itmSaveVP", "視点保存(&S)...");
    saveVP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(saveVP, &QAction::triggered, this, [this] {
        TViewPointList list;
        for (const auto& [n, vp] : FAPEDATA->VPList())
            list.Add(n, vp);
        MenuLoopEnter();
        TViewPointNameDialog dlg;
        if (RoadViewDialogs().ViewPointName)
            dlg = RoadViewDialogs().ViewPointName(this);
        else
            dlg = [](TVPDialogMode, TViewPointList& L, const TViewPoint& VP, const std::string& Proposed,
                     std::int32_t) {
                L.Add(Proposed, VP);
                return true;
            };
        const bool saved = list.SaveVP(FCurVP, dlg);
        MenuLoopExit();
        if (saved) {
            FAPEDATA->VPList().clear();
            for (int i = 0; i < list.Count(); ++i)
                FAPEDATA->VPList().emplace_back(list.GetName(i), list.GetViewPoint(i));
        }
        FillReadVPMenu();
    });
    QAction* listVP = AddItem(view, "itmListVP", "視点一覧(&I)...");
    listVP->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    connect(listVP, &QAction::triggered, this, [this] {
        if (!RoadViewDialogs().ViewPointList)
            return;
        MenuLoopEnter();
        RoadViewDialogs().ViewPointList(this, *FAPEDATA);
        MenuLoopExit();
        FillReadVPMenu();
    });
    QMenu* read = view->addMenu(Q("視点読み込み(&L)"));
    read->setObjectName("itmReadVP");
    QMenu* routes = view->addMenu(Q("視点を線形の開始・終了測点へ移動(&R)"));
    routes->setObjectName("itmInitViewPoint");
    QAction* chg = AddItem(view, "itmChgViewPoint", "視点座標入力(&A)...");
    connect(chg, &QAction::triggered, this, [this] {
        if (!ChgViewPointForm)
            return;
        ChgViewPointForm->InitDisp();
        ChgViewPointForm->ShowForm();
    });
    QAction* horz = AddItem(view, "itmHorz", "簡易平面図表示(&T)");
    connect(horz, &QAction::triggered, this, [this] {
        if (!HorzForm)
            return;
        HorzForm->RedrawRoutes();
        HorzForm->ShowForm();
    });
    QAction* bird = AddItem(view, "itmBirdView", "上空表示(&B)");
    bird->setCheckable(true);
    connect(bird, &QAction::triggered, this, [this](bool on) {
        FAPEDATA->Option().BirdView = on;
        GLRepaint();
        if (FSubForm)
            if (QAction* b = FSubForm->Action("itmBirdView"))
                b->trigger();
    });
    QMenu* move = view->addMenu(Q("視点移動(&M)"));
    move->setObjectName("itmMoveVP");
    for (const auto& [name, caption] :
         {std::pair{"itmMoveFront", "前進(&F)"}, std::pair{"itmMoveBack", "後退(&B)"},
          std::pair{"itmMoveLeft", "左移動(&L)"}, std::pair{"itmMoveRight", "右移動(&R)"},
          std::pair{"itmMoveUp", "高度上げる(&U)"}, std::pair{"itmMoveDown", "高度下げる(&D)"},
          std::pair{"itmMoveTurnLeft", "左回転(&E)"}, std::pair{"itmMoveTurnRight", "右回転(&I)"},
          std::pair{"itmMoveTurnUp", "上回転(&T)"}, std::pair{"itmMoveTurnDown", "下回転(&V)"}}) {
        QAction* a = AddItem(move, name, caption);
        connect(a, &QAction::triggered, this, [this, a] { itmMoveClick(a); });
    }
    QAction* copy = AddItem(view, "itmViewDataCopy", "視点をクリップボードにコピー");
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    connect(copy, &QAction::triggered, this, [this] { itmViewDataCopyClick(); });
    QAction* paste = AddItem(view, "itmViewDataPaste", "視点をクリップボードから貼り付け");
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V));
    connect(paste, &QAction::triggered, this, [this] { itmViewDataPasteClick(); });
}

void TTeskRD00Form::BuildDriveMenu() {
    QMenu* drive = menuBar()->addMenu(Q("走行(&D)"));
    drive->setObjectName("itmDrive");
    QAction* start = AddItem(drive, "itmStartDrive", "開始/再開/一時停止(&S)");
    connect(start, &QAction::triggered, this, [this] { itmStartDriveClick(true); });
    QAction* stop = AddItem(drive, "itmStopDrive", "停止(&E)");
    connect(stop, &QAction::triggered, this, [this] { itmStopDriveClick(); });
    // The step reads Shift and Ctrl at the moment of the click.
    auto step = [this](const char* name, const char* caption, void (TDriveSession::*request)(bool, bool)) {
        QAction* a = AddItem(Menu("itmDrive"), name, caption);
        connect(a, &QAction::triggered, this, [this, request] {
            const auto m = QGuiApplication::queryKeyboardModifiers();
            ((*FDrive).*request)(m & Qt::ShiftModifier, m & Qt::ControlModifier);
        });
    };
    step("itmReturn", "位置を戻す(&R)", &TDriveSession::RequestReturn);
    step("itmProceed", "位置を進める(&P)", &TDriveSession::RequestProceed);
}

void TTeskRD00Form::BuildDebugMenu() {
    QMenu* debug = menuBar()->addMenu(Q("Debug"));
    debug->setObjectName("mnuDebug");
    QAction* again = AddItem(debug, "itmRecreate", "オブジェクト再作成");
    connect(again, &QAction::triggered, this, [this] { RecreateObj(true); });
}

void TTeskRD00Form::BuildHostedToolBar() {
    auto button = [this](const char* name, const char* caption, std::function<void()> f) {
        QAction* a = ToolBar1->addAction(Q(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(Q(caption));
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    ToolBar1->addSeparator()->setObjectName("ToolButton3");
    button("btnStartDrive", "開始", [this] { itmStartDriveClick(false); });
    button("btnStopDrive", "停止", [this] { itmStopDriveClick(); });
    button("btnReturn", "位置を戻す", [this] { Action("itmReturn")->trigger(); });
    button("btnProceed", "位置を進める", [this] { Action("itmProceed")->trigger(); });
    button("btnAddPause", "停止位置追加", [this] { FDrive->RequestAddPause(); });
    ToolBar1->addSeparator()->setObjectName("ToolButton7");
    button("btnSaveVP", "視点保存", [this] { Action("itmSaveVP")->trigger(); });
    button("btnListVP", "視点一覧", [this] { Action("itmListVP")->trigger(); });
    button("btnBirdView", "上空表示切り替え", [this] { Action("itmBirdView")->trigger(); });
}

void TTeskRD00Form::FillReadVPMenu() {
    QMenu* m = Menu("itmReadVP");
    if (!m)
        return;
    m->clear();
    const auto& list = FAPEDATA->VPList();
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        QAction* a = m->addAction(QString::fromStdString(list[static_cast<std::size_t>(i)].first));
        a->setData(i);
        connect(a, &QAction::triggered, this, [this, i] {
            FAPEDATA->LoadViewPoint(i);
            FCurVP = *FAPEDATA->CurVP();
            DispVp();
            GLRepaint();
        });
    }
    m->setEnabled(!list.empty());
}

void TTeskRD00Form::FillRouteMenu() {
    QMenu* m = Menu("itmInitViewPoint");
    if (!m)
        return;
    m->clear();
    const auto names = FAPEDATA->RouteList()->NameStrings();
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        QMenu* sub = m->addMenu(QString::fromStdString(names[static_cast<std::size_t>(i)]));
        sub->menuAction()->setData(i);
        for (int tag = 0; tag < 2; ++tag) {
            QAction* a = sub->addAction(Q(tag == 0 ? "開始測点" : "終了測点"));
            a->setData(tag);
            connect(a, &QAction::triggered, this, [this, i, tag] { InitViewPoint(i, tag); });
        }
    }
    m->setEnabled(!names.empty());
}

// ---- window state

TRoadViewState TTeskRD00Form::State() const {
    TRoadViewState s;
    s.ViewerMode = FViewerMode;
    s.RoadMode = FRoadMode;
    s.Driving = FDrive && FDrive->Driving();
    s.Paused = FDrive && FDrive->Paused();
    s.HasRoute = FAPEDATA->RouteList()->Count() > 0;
    s.Granted = FRoadOpFunc;
    return s;
}

void TTeskRD00Form::UpdateToolButton() {
    DriveFlg = FDrive && FDrive->Driving();
    FDrivePause = FDrive && FDrive->Paused();
    for (const auto& [name, face] : RoadViewItemFaces(State())) {
        QAction* a = Action(name.c_str());
        if (!a)
            if (QMenu* m = Menu(name.c_str()))
                a = m->menuAction();
        if (!a)
            continue;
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
    if (DriveFlg && ChgViewPointForm)
        ChgViewPointForm->HideForm();
}

std::string TTeskRD00Form::GetDataName() const {
    if (!FDataFileCtl)
        return {};
    if (FDataFileCtl->lpText)
        return Utf16ToUtf8(FDataFileCtl->lpText);
    return std::filesystem::path(FSettingsFile).stem().string();
}

void TTeskRD00Form::PrepareSettingsForSave() {
    if (DriveSetup)
        FAPEDATA->Option().DriveIc = DriveSetup->GetDriveIcFlag();
    *FAPEDATA->CurVP() = FCurVP;
    SwitchesToOptions();
}

bool TTeskRD00Form::SaveSettings() {
    PrepareSettingsForSave();
    return FAPEDATA->SaveToFile(FSettingsFile);
}

void TTeskRD00Form::SwitchesToOptions() {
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
    FDataFileCtl = DataFileCtl;
    FCloseProc = std::move(CloseProc);
    FSettingsFile = DataFileCtl && DataFileCtl->lpName ? Utf16ToUtf8(DataFileCtl->lpName) : std::string();
    if (QScreen* scr = QGuiApplication::primaryScreen(); scr && scr->depth() < 15) {
        dwaMessageDlgOwned(this, "本機能を使用するには、画面の色をHighColor(15bit)以上に設定してください",
                           mtError, {mbOK}, 0);
        return false;
    }
    if (GLPanel->isValid() && !GLPanel->GLVersion().empty() && GLPanel->GLVersion() < "1.1") {
        dwaMessageDlgOwned(this, "本機能を使用するには、OpenGL Version1.1 以上が必要です", mtError, {mbOK},
                           0);
        return false;
    }
    try {
        // Hosted mode: the window and its lists leave viewer mode first, so
        // that the scene is built from the design data.
        FViewerMode = false;
        FAPEDATA->RouteList()->SetIsViewerMode(false);
        FRoadMode = !IsRailwayHost();
        FRoadOpFunc =
            FRoadMode ? static_cast<TRoadOpFuncs>(OpBit(TRoadOpFunc::rfIC) | OpBit(TRoadOpFunc::rfXML)) : 0;
        FAPEDATA->LoadFromFile(FSettingsFile);
        const TAPEOPTION& o = FAPEDATA->Option();
        GLPanel->Perspective().eyeFovy = o.AngleOfView * 57.29577951308232;
        GLPanel->Perspective().eyeFar = o.VisibilityLength;
        ApplyOptions();
        // A master file changed since the scene was saved is offered.
        UpdateAPEMST(*FAPEDATA, [this] {
            return dwaMessageDlgOwned(this, kMstUpdateQuestion, mtConfirmation, {mbYes, mbNo}, 0) == mrYes;
        });
        const TACOperation op = FAPEDATA->ACOperation();
        if (op == TACOperation::acoPlan || op == TACOperation::acoPlan3D) {
            ReSetRoutePlanName(*FAPEDATA);
            ReloadPlanData();
            FAPEDATA->RouteList()->CheckNoseData();
        }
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
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
        return false;
    }
    if (DriveSetup) {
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
        FSceneLoaded = true;
        FAPEDATA->InitOrgPoint();
        FRoad3DOrgPoint = *FAPEDATA->OrgPoint();
        RecreateObj(true);
    } catch (const std::exception& ex) {
        HideBusy();
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
        return false;
    }
    FCurVP = *FAPEDATA->CurVP();
    DispVp();
    RegisterForm(this);
    return true;
}

namespace {
// The shared progress form while the plan library builds the linked
// drawings; a form some caller already shows is left to that caller.
class TSharedLinkProgress final : public ILinkProgress {
public:
    explicit TSharedLinkProgress(QWidget* W) : FWindow(W) {}
    void Start() override {
        FOwn = ProgressForm() == nullptr;
        ProgressCreate(FWindow);
        if (FOwn)
            ProgressStart();
    }
    void Finish() override {
        if (FOwn)
            ProgressFree();
        FOwn = false;
    }

private:
    QWidget* FWindow;
    bool FOwn = false;
};
} // namespace

void UpdateLinkApt3DShown(QWidget* Window, TTeskAPE& Doc, IPlanLinkSource* Source,
                          TRDDmyDataFileCtl& Records) {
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
    if (!FAPEDATA->PlnFileName().empty() && LoadPlanLibrary(false))
        CreatePlanArgInterface(intf, FAPEDATA->PlnFileName());
    struct TFree {
        pln::IPlanInterfaceBase*& p;
        ~TFree() { FreePlanArgInterface(p); }
    } release{intf};
    TPlanReloadHost host;
    host.RailwayHost = !FRoadMode;
    host.DataFileCtl = [this](const std::string& f) -> TDataFileCtl* {
        try {
            return FAPEDATA->Drawings().GetProjectFileDataCtl(f);
        } catch (const std::exception&) {
            return nullptr; // the project library is not there
        }
    };
    host.UpdateLinkApt3D = [this] { UpdateLinkApt3D(); };
    return ReLoadPlanARAData(*FAPEDATA, intf, host);
}

void TTeskRD00Form::FormClose() {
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
    FStatus[0]->setMinimumWidth(FStatus[0]->fontMetrics().horizontalAdvance(t) + 10);
    if (HorzForm && HorzForm->IsShown())
        HorzForm->RedrawRoutes();
}

// ---- clipboard

void TTeskRD00Form::itmViewDataCopyClick() {
    QGuiApplication::clipboard()->setText(QString::fromStdString(ViewParamClipText(FVMCtrl)));
}

void TTeskRD00Form::itmViewDataPasteClick() {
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
            routes.push_back(
                {c && c->lpName ? Utf16ToUtf8(c->lpName) : std::string(), r->JsfIdx(), r->OfkIdx()});
        }
        ExportToRoadSimulation(this, GetDataName(), routes);
    } catch (const std::exception& ex) {
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
    }
}

// ---- drive-through

void TTeskRD00Form::SetDriveClock(IMonotonicClock& Clock) {
    if (!FDrive->Driving())
        FDrive = std::make_unique<TDriveSession>(Clock);
}

void TTeskRD00Form::MenuLoopEnter() {
    CancelHint();
    FDrive->MenuLoopEnter();
}

void TTeskRD00Form::MenuLoopExit() {
    FDrive->MenuLoopExit();
}

void TTeskRD00Form::itmStartDriveClick(bool FromMenu) {
    FViewerMode = false; // left for good
    if (!FDrive->Driving()) {
        DriveStart();
        return;
    }
    FDrive->TogglePause(FromMenu);
    UpdateDriveTimer();
    UpdateToolButton();
    if (FSubForm)
        FSubForm->UpdateToolButton();
}

void TTeskRD00Form::itmStopDriveClick() {
    if (FDrive->Driving()) {
        FDrive->RequestStop();
        GLRepaint();
    }
}

void TTeskRD00Form::DriveStart() {
    TRDRouteList& L = *FAPEDATA->RouteList();
    if (L.Count() == 0 || FDrive->Driving())
        return;
    int idx = FAPEDATA->Option().DriveIndex;
    TTeskRD00Form* partner = nullptr;
    bool movie = false;
    if (DriveSetup) {
        DriveSetup->SetViewerMode(FViewerMode);
        MenuLoopEnter();
        const auto r = DriveSetup->Execute();
        MenuLoopExit();
        if (r == IDriveSetupDialog::drCancel)
            return;
        movie = r == IDriveSetupDialog::drMovie; // the drive is recorded instead of shown
        idx = DriveSetup->GetSelectIndex();
        FAPEDATA->Option().DriveIndex = idx;
        if (DriveSetup->GetDrive2Screen() && IsRegisteredForm(DriveSetup->GetSubForm()))
            partner = DriveSetup->GetSubForm();
        FDrive->PreviewsOnePause = DriveSetup->GetIsDrivePause();
        FDrive->DrivesOverIC = DriveSetup->GetDriveIC();
    }
    FDriveEndAndClose = false;
    if (idx < 0 || idx >= L.Count())
        idx = 0;
    if (!DriveGeometry)
        return;
    TRDRoute* route = L.Items(idx);
    auto path = std::make_unique<TDriveRouteList>(DriveGeometry.get());
    ShowBusy("走行データ作成中");
    try {
        TDriveRouteChoice choice;
        choice.PreviewPause = FDrive->PreviewsOnePause;
        choice.PauseIdx = DriveSetup ? DriveSetup->GetPauseIndex() : -1;
        choice.OverIC = FDrive->DrivesOverIC;
        MakeDriveRoute(*path, *route, choice);
    } catch (...) {
        HideBusy();
        throw;
    }
    HideBusy();
    std::unique_ptr<TDriveRouteList> partnerPath;
    if (partner && partner->DriveGeometry && partner->APEDATA()->RouteList()->Count() > 0) {
        TTeskAPE& pd = *partner->APEDATA();
        int pi = pd.Option().DriveIndex;
        if (pi < 0 || pi >= pd.RouteList()->Count())
            pi = 0;
        TRDRoute* pr = pd.RouteList()->Items(pi);
        partnerPath = std::make_unique<TDriveRouteList>(partner->DriveGeometry.get());
        // The partner drives its own route alone, with its own settings.
        MakeDriveRoute(*partnerPath, *pr, TDriveRouteChoice{});
        ShowSubForm(partner, DriveSetup ? DriveSetup->GetScreenDivIdx() : 0);
    }
    if (movie) {
        if (TRoadOutput* out = RoadOutputOf(*this))
            out->RecordDrive(DriveSetup->GetMovieFileName(), *path, partnerPath ? partner : nullptr,
                             partnerPath.get());
        RestoreSubForm();
        return;
    }
    BeginDrive(std::move(path), std::move(partnerPath));
}

TInterfereInfoList* TTeskRD00Form::InterfereOf(TRDRouteData* Route) {
    if (FRoadMode || !Route || !Route->DataFileCtl() || !Route->DataFileCtl()->lpName)
        return nullptr;
    return FRailProjects.InterfereOf(Utf16ToUtf8(Route->DataFileCtl()->lpName));
}

TMovieInterference TTeskRD00Form::PrepareRailInterference(bool NoStop) {
    TMovieInterference I;
    if (FRoadMode)
        return I;
    if (ISceneGenkyo* g = FAPEDATA->Genkyo())
        I.GenNames = g->CheckedNames();
    TRDRouteList& L = *FAPEDATA->RouteList();
    for (int i = 0; i < L.Count(); ++i)
        if (TInterfereInfoList* list = InterfereOf(L.Items(i)))
            PrepareInterference(*list, I.GenNames, NoStop);
    I.InterfereOf = [this](TRDRouteData* r) { return InterfereOf(r); };
    I.StaText = [](double v) { return QString::number(v, 'f', 3).toStdString(); };
    return I;
}

void TTeskRD00Form::BeginDrive(std::unique_ptr<TDriveRouteList> Path,
                               std::unique_ptr<TDriveRouteList> PartnerPath) {
    if (!Path || FDrive->Driving())
        return;
    FDrive->RailwayHost = !FRoadMode;
    if (!FRoadMode) {
        TMovieInterference I = PrepareRailInterference(Path->PreDriveInfo.NoStopInterfere);
        FDrive->GenNames = std::move(I.GenNames);
        FDrive->InterfereOf = std::move(I.InterfereOf);
    } else {
        FDrive->GenNames.clear();
        FDrive->InterfereOf = nullptr;
    }
    FDrive->HasRvinRoute = FAPEDATA->RouteList()->IsExistRvinRoute();
    FDrive->ShowRate = [this](const std::string& t) { FStatus[1]->setText(QString::fromStdString(t)); };
    FDrive->Message = [this](const std::string& t) { dwaMessageDlgOwned(this, t, mtWarning, {mbOK}, 0); };
    FDrive->StationText = [](const TRDXYD& p) {
        return std::string("線形:") + (p.Route ? p.Route->Name() : std::string()) +
               ", 測点:" + QString::number(p.sta, 'f', 3).toStdString();
    };
    FDrive->AddPauseAt = [this](TRDRouteData*, std::int32_t RouteIdx, double Sta) {
        if (!RoadViewDialogs().AddPause)
            return;
        TRDRouteList& L = *FAPEDATA->RouteList();
        const int idx = FAPEDATA->Option().DriveIndex;
        if (idx < 0 || idx >= L.Count())
            return;
        MenuLoopEnter();
        RoadViewDialogs().AddPause(this, *L.Items(idx)->DriveInfo(), RouteIdx, Sta);
        MenuLoopExit();
    };
    FDrive->PauseCount = [this] {
        TRDRouteList& L = *FAPEDATA->RouteList();
        const int idx = FAPEDATA->Option().DriveIndex;
        return idx >= 0 && idx < L.Count() ? static_cast<int>(L.Items(idx)->DriveInfo()->PauseInfoList.size())
                                           : 0;
    };
    FDrive->OnEnded = [this] { DriveEnded(); };
    IDriveWindow* partnerWin = nullptr;
    if (FSubForm && PartnerPath) {
        FSubForm->PushVP();
        partnerWin = FSubForm;
        // The partner shows the second screen: neither window is split.
        Path->DisableTwoScreen();
        PartnerPath->DisableTwoScreen();
    }
    if (HorzForm)
        HorzForm->UpdateDriveData(Path.get());
    FDrive->Begin(std::move(Path), this, std::move(PartnerPath), partnerWin);
    UpdateToolButton();
    UpdateDriveTimer();
}

void TTeskRD00Form::UpdateDriveTimer() {
    if (!FDrive->Driving()) {
        FDriveTimer->stop();
        return;
    }
    // Running: a frame on every pass of the loop; paused: the loop waits.
    FDriveTimer->start(FDrive->Paused() ? 15 : 0);
}

void TTeskRD00Form::DrivePass() {
    try {
        TFpuGuard fpu;
        FDrive->Pass();
    } catch (const std::exception& ex) {
        FDriveTimer->stop();
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
        return;
    }
    if (FDrive->Driving())
        UpdateDriveTimer();
}

void TTeskRD00Form::DriveEnded() {
    FDriveTimer->stop();
    if (FSubForm) {
        FSubForm->PopVP();
        FSubForm->UpdateToolButton();
        FSubForm->GLRepaint();
    }
    FStatus[2]->clear();
    if (HorzForm)
        HorzForm->UpdateDriveData(nullptr);
    FDriveFrame = {};
    UpdateToolButton();
    GLRepaint();
    RestoreSubForm();
    if (FDriveEndAndClose) {
        FDriveEndAndClose = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

void TTeskRD00Form::ShowDriveFrame(const TDriveFrame& Frame) {
    if (!Frame.Ok)
        return;
    FDriveFrame = Frame;
    FCurVP = Frame.VP;
    FStatus[2]->setText(QString::fromStdString(Frame.StatusText));
    DispVp();
    GLRepaint();
}

void TTeskRD00Form::DriveTurn(TMoveAction Action) {
    StepViewPoint(FCurVP, Action, 1.0, BirdView());
    GLRepaint();
}

bool TTeskRD00Form::DriveKeyDown(int QtKey, Qt::KeyboardModifiers Mods) {
    TDriveKey k = TDriveKey::dkNone;
    switch (QtKey) {
    case Qt::Key_P:
        k = TDriveKey::dkP;
        break;
    case Qt::Key_Space:
        k = TDriveKey::dkSpace;
        break;
    case Qt::Key_Escape:
        k = TDriveKey::dkEscape;
        break;
    case Qt::Key_Up:
        k = TDriveKey::dkUp;
        break;
    case Qt::Key_Down:
        k = TDriveKey::dkDown;
        break;
    case Qt::Key_PageUp:
        k = TDriveKey::dkPageUp;
        break;
    case Qt::Key_PageDown:
        k = TDriveKey::dkPageDown;
        break;
    case Qt::Key_Home:
        k = TDriveKey::dkHome;
        break;
    case Qt::Key_End:
        k = TDriveKey::dkEnd;
        break;
    case Qt::Key_Left:
        k = TDriveKey::dkLeft;
        break;
    case Qt::Key_Right:
        k = TDriveKey::dkRight;
        break;
    case Qt::Key_S:
        k = TDriveKey::dkS;
        break;
    default:
        return false;
    }
    const bool used = FDrive->KeyDown(k, Mods & Qt::ShiftModifier, Mods & Qt::ControlModifier, FViewerMode);
    UpdateToolButton();
    UpdateDriveTimer();
    return used;
}

// ---- two-screen partner

bool TTeskRD00Form::SelectSubForm(TTeskRD00Form*& ASubForm, int& ADivIdx) {
    ASubForm = nullptr;
    ADivIdx = -1;
    std::vector<TTeskRD00Form*> forms;
    std::vector<std::string> names;
    for (int i = 0; i < GetFormCount(); ++i) {
        TTeskRD00Form* f = GetFormItem(i);
        if (f == this || f->IsDriveing() || f->FRequireForm || f->FSubForm)
            continue;
        forms.push_back(f);
        names.push_back(f->GetDataName());
    }
    int chosen = -1, div = 0;
    if (!RoadViewDialogs().SubForm || !RoadViewDialogs().SubForm(this, names, chosen, div) || chosen < 0 ||
        chosen >= static_cast<int>(forms.size()))
        return false;
    ASubForm = forms[static_cast<std::size_t>(chosen)];
    ADivIdx = std::clamp(div, 0, 3);
    return true;
}

void TTeskRD00Form::ShowSubForm(TTeskRD00Form* ASubForm, int ADivIdx) {
    RestoreSubForm();
    if (!ASubForm || ASubForm == this)
        return;
    FSubForm = ASubForm;
    ASubForm->FRequireForm = this;
    FScreenDivIdx = ADivIdx;
    ASubForm->hide();
    pnlCanvas->layout()->removeWidget(GLPanel);
    ASubForm->pnlCanvas->layout()->removeWidget(ASubForm->GLPanel);
    // With shared contexts the partner's display lists survive the move.
    ASubForm->GLPanel->setParent(pnlCanvas);
    ASubForm->GLPanel->show();
    AlignSubForm();
}

void TTeskRD00Form::AlignSubForm() {
    if (!FSubForm)
        return;
    TPanelBounds own, partner;
    SubFormBounds(FScreenDivIdx, pnlCanvas->width(), pnlCanvas->height(), own, partner);
    GLPanel->setGeometry(own.Left, own.Top, own.Width, own.Height);
    FSubForm->GLPanel->setGeometry(partner.Left, partner.Top, partner.Width, partner.Height);
}

void TTeskRD00Form::RestoreSubForm() {
    if (!FSubForm)
        return;
    TTeskRD00Form* sub = FSubForm;
    sub->GLPanel->setParent(sub->pnlCanvas);
    sub->pnlCanvas->layout()->addWidget(sub->GLPanel);
    sub->GLPanel->show();
    pnlCanvas->layout()->addWidget(GLPanel);
    sub->FRequireForm = nullptr;
    FSubForm = nullptr;
    if (!sub->isVisible())
        sub->show();
    raise();
}

void TTeskRD00Form::InitViewPoint(int RouteIdx, int EndFlag) {
    TRDRouteList& L = *FAPEDATA->RouteList();
    if (RouteIdx < 0 || RouteIdx >= L.Count() || !DriveGeometry)
        return;
    TRDRoute* r = L.Items(RouteIdx);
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
    if (!path.drvXyd(EndFlag == 0 ? 0.0 : path.FDriveLen, p))
        return;
    FCurVP.eyeX = p.xx;
    FCurVP.eyeY = p.yy;
    FCurVP.eyeZ = p.hh + path.FEyeHeight;
    FCurVP.AngleH = p.sc;
    FCurVP.AngleV = p.vc;
    DispVp();
    GLRepaint();
}

} // namespace kel
