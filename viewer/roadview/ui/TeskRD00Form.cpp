#include "viewer/roadview/ui/TeskRD00Form.h"

#include "viewer/roadview/OpenHistory.h"
#include "viewer/util/RoadHelp.h"
#include "viewer/roadview/SceneDocView.h"
#include "viewer/roadview/SceneHeader.h"
#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/roadview/ui/BusyNow.h"
#include "viewer/roadview/ui/RoadOutput.h"
#include "viewer/scene/TeskAPE.h"

#include "engine/controls/HelpFile.h"
#include "engine/controls/MessageDlg.h"
#include "engine/controls/ui/ControlState.h"
#include "engine/glview/GLOffscreen.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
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

TShiftState ShiftOf(Qt::KeyboardModifiers m, Qt::MouseButtons b = Qt::NoButton) {
    TShiftState s = 0;
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

TMouseButton ButtonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::RightButton:
        return TMouseButton::mbRight;
    case Qt::MiddleButton:
        return TMouseButton::mbMiddle;
    default:
        return TMouseButton::mbLeft;
    }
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

    FHelpFile = FindHelpFile(GetRoadHelpName());
    FHelpContext = -1;
    LoadFormPosition(this);
}

void TTeskRD00Form::AttachScene() {
    TTeskAPE* doc = FAPEDATA.get();
    Hooks.Load = [doc](const std::string& FileName, TSceneExtent& Extent) {
        OpenSceneFile(*doc, FileName, Extent);
    };
    Hooks.Recreate = [doc](const TPointX& Origin, bool Rebuild, TDrawType DrawType) {
        RecreateSceneObjects(*doc, Origin, Rebuild, DrawType);
    };
    Hooks.CallLists = [doc](const std::string& Prop) { CallSceneLists(*doc, Prop); };
    Hooks.ClassLighting = [](TLightClass c) { return SceneClassLighting(c); };
    Hooks.Options = [doc](TFrameSwitches& s, std::uint32_t& back) { SceneFrameSwitches(*doc, s, back); };
}

void TTeskRD00Form::BuildMenus() {
    QMenuBar* mb = menuBar();
    QMenu* file = mb->addMenu(Q("ファイル(&F)"));
    file->setObjectName("mnuFile");
    QAction* open = AddItem(file, "itmOpen", "開く(&O)...");
    open->setShortcut(QKeySequence::Open);
    connect(open, &QAction::triggered, this, [this] { ExecOpen(); });
    QMenu* reopen = file->addMenu(Q("再度開く(&R)"));
    reopen->setObjectName("itmReOpen");
    connect(reopen, &QMenu::aboutToShow, this, [this] { FillReOpenMenu(); });
    file->addSeparator();
    QAction* quit = AddItem(file, "itmExit", "終了(&X)");
    connect(quit, &QAction::triggered, this, [this] { close(); });

    QMenu* disp = mb->addMenu(Q("表示(&D)"));
    disp->setObjectName("mnuDisp");
    AddSwitch(disp, "itmRomen", "路面(&R)", &TFrameSwitches::PlotRomen);
    AddSwitch(disp, "itmWLine", "ライン(&W)", &TFrameSwitches::PlotWLine);
    AddSwitch(disp, "itmNori", "法面(&N)", &TFrameSwitches::PlotNori);
    AddSwitch(disp, "itmGen", "横断現況(&G)", &TFrameSwitches::PlotGen);
    AddSwitch(disp, "itmOfkPitch", "横断線(&O)", &TFrameSwitches::PlotOfkPitch);
    AddSwitch(disp, "itmRamp", "分合流部(&A)", &TFrameSwitches::PlotRamp);
    AddSwitch(disp, "itmBarrier", "遮音壁(&B)", &TFrameSwitches::PlotBarrier);
    AddSwitch(disp, "itmGuard", "ガードレール(&U)", &TFrameSwitches::PlotGuard);
    AddSwitch(disp, "itmSecchi", "固定設置物(&S)", &TFrameSwitches::PlotSecchi);
    AddSwitch(disp, "itmSign", "標識(&D)", &TFrameSwitches::PlotSign);
    AddSwitch(disp, "itmBrd", "橋梁(&K)", &TFrameSwitches::PlotBrd);
    AddSwitch(disp, "itmTnl", "トンネル(&T)", &TFrameSwitches::PlotTnl);
    AddSwitch(disp, "itmBox", "ボックス(&X)", &TFrameSwitches::PlotBox);
    AddSwitch(disp, "itmSurface", "現況図-面データ(&M)", &TFrameSwitches::PlotSurface);
    AddSwitch(disp, "itmPoint", "現況図-点群データ(&Q)", &TFrameSwitches::PlotPoint);
    AddSwitch(disp, "itmShape", "現況図-一般図形データ(&P)", &TFrameSwitches::PlotShape);
    AddSwitch(disp, "itmContour", "現況図-等高線データ(&C)", &TFrameSwitches::PlotContour);
    disp->addSeparator();
    // Wire frame and perspective drawing: each toggles between itself and shaded faces.
    auto drawType = [this, disp](const char* name, const char* caption, TDrawType type) {
        QAction* a = AddItem(disp, name, caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, type] {
            FSwitches.DrawType = FSwitches.DrawType == type ? TDrawType::dtFace : type;
            Action("itmWire")->setChecked(FSwitches.DrawType == TDrawType::dtWire);
            Action("itmPers")->setChecked(FSwitches.DrawType == TDrawType::dtPers);
            SetupLighting();
            RecreateObj(false);
        });
    };
    drawType("itmWire", "ワイヤーフレーム(&F)", TDrawType::dtWire);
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

    QMenu* view = mb->addMenu(Q("視点(&V)"));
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
                    OpenViewerFile(shown[static_cast<std::size_t>(i)]);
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
        // A damaged file is reported; the window stays as it was.
        HideBusy();
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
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
    try {
        OpenViewerFile(f);
    } catch (const std::exception& ex) {
        HideBusy();
        dwaMessageDlgOwned(this, ex.what(), mtError, {mbOK}, 0);
    }
}

bool TTeskRD00Form::OpenViewerFile(const std::string& FileName) {
    const TSceneFileHeader h = ReadSceneFileHeader(FileName);
    if (!h.IsScene()) {
        // The general model viewer shows files of other kinds.
        AddOpenHistory(FileName);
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
    if (FViewerMode && !FBrwFile.empty())
        setWindowTitle(QString::fromUtf8("Orv-3D Viewer Velmar") + "[" + QString::fromStdString(FBrwFile) +
                       "]");
}

void TTeskRD00Form::RecreateObj(bool Rebuild) {
    ShowBusy("表示データ構築中");
    struct Done {
        TTeskRD00Form* f;
        ~Done() { f->HideBusy(); }
    } done{this};
    if (Hooks.Recreate && FSceneLoaded)
        Hooks.Recreate(FRoad3DOrgPoint, Rebuild, FSwitches.DrawType);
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
        FVMCtrl.ResetViewModel();
    GLDraw(Offscreen);
    if (FViewerMode)
        FVMCtrl.PlotModelVector();
}

void TTeskRD00Form::GLDraw(bool Offscreen) {
    (void)Offscreen;
    const TPointX org = FRoad3DOrgPoint;
    const double ex = FCurVP.eyeX - org.dX, ey = FCurVP.eyeY - org.dY, ez = FCurVP.eyeZ - org.dZ;
    UpdateEyeAxis();
    if (!FViewerMode) {
        // OpenGL x is the survey Y (east), y the survey X (north).
        gluLookAt(ey, ex, ez, ey + LookVect.yy, ex + LookVect.yx, ez + LookVect.yz, LookVect.zy, LookVect.zx,
                  LookVect.zz);
    }
    SetFrameLightPositions(FSwitches.DrawType);
    DrawFrameLists(FSwitches, Hooks.CallLists, Hooks.ClassLighting);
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
    StepViewPoint(FCurVP, Action, MovePitch, false);
    GLRepaint();
}

void TTeskRD00Form::SetVP(const TViewPoint& VP) {
    FCurVP = VP;
    GLRepaint();
}

void TTeskRD00Form::btnInitViewClick() {
    RestoreFreeView(FVMCtrl, FInitView);
    GLRepaint();
}

bool TTeskRD00Form::FormKeyDown(int QtKey, Qt::KeyboardModifiers Mods) {
    if (FDrag) {
        const bool c = Mods & Qt::ControlModifier, s = Mods & Qt::ShiftModifier;
        if (c != FCtrl || s != FShift) {
            const QPoint p = GLPanel->mapFromGlobal(QCursor::pos());
            RecordDragState(p.x(), p.y(), Mods);
        }
        return true;
    }
    if (DriveFlg)
        return false;
    const std::uint16_t vk = VirtualKeyOf(QtKey);
    if (!vk)
        return false;
    const auto a = KeyMoveAction(vk, ShiftOf(Mods));
    if (!a)
        return false;
    MoveVP(*a, 1.0);
    return true;
}

void TTeskRD00Form::keyPressEvent(QKeyEvent* e) {
    if (!FormKeyDown(e->key(), e->modifiers()))
        QMainWindow::keyPressEvent(e);
}

void TTeskRD00Form::keyReleaseEvent(QKeyEvent* e) {
    if (FDrag)
        FormKeyDown(0, e->modifiers());
    QMainWindow::keyReleaseEvent(e);
}

bool TTeskRD00Form::FormMouseWheel(QWheelEvent* e) {
    const QPointF pos = e->position() * GLPanel->devicePixelRatioF();
    const int delta = e->angleDelta().y();
    if (FViewerMode) {
        if (pos.x() >= 0 && pos.y() >= 0 && pos.x() < GLPanel->ClientWidth() &&
            pos.y() < GLPanel->ClientHeight() &&
            FVMCtrl.ChgZoomFactWheel(delta >= 0 ? 1 : -1, static_cast<int>(pos.x()),
                                     static_cast<int>(pos.y())))
            GLRepaint();
        return true;
    }
    if (DriveFlg)
        return true;
    MoveVP(WheelMoveAction(delta, ShiftOf(e->modifiers())), 1.0);
    return true;
}

void TTeskRD00Form::RecordDragState(double x, double y, Qt::KeyboardModifiers Mods) {
    FCtrl = Mods & Qt::ControlModifier;
    FShift = Mods & Qt::ShiftModifier;
    FStWX = x;
    FStWY = y;
    FStVP = FCurVP;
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
        FVMCtrl.StMouseDown(ButtonOf(e->button()),
                            ShiftOf(e->modifiers(), e->buttons()) | (Double ? ssDouble : 0),
                            static_cast<int>(p.x()), static_cast<int>(p.y()));
        return;
    }
    if (e->buttons() & Qt::RightButton) {
        RecordDragState(p.x(), p.y(), e->modifiers());
        FDragButtonOn = true;
    } else {
        FDragButtonOn = false;
    }
}

void TTeskRD00Form::GLPanelMouseMove(QMouseEvent* e) {
    if (DriveFlg && !FDrivePause)
        return;
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.MouseMove(ShiftOf(e->modifiers(), e->buttons()), static_cast<int>(p.x()),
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
    FCurVP = DragViewPoint(FStVP, FCurVP, fx, fy, FCtrl, FShift, false);
    GLRepaint();
}

void TTeskRD00Form::GLPanelMouseUp(QMouseEvent* e) {
    const QPointF p = e->position() * GLPanel->devicePixelRatioF();
    if (FViewerMode) {
        FVMCtrl.EdMouseDown(ButtonOf(e->button()), ShiftOf(e->modifiers()), static_cast<int>(p.x()),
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
    FVMCtrl.OnResize();
}

void TTeskRD00Form::closeEvent(QCloseEvent* e) {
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

void TTeskRD00Form::ShowHelpContents() {
    if (FHelpContext > 0 && HelpFileCommand(FHelpFile, HELP_CONTEXT, GetHelpContextId(FHelpContext)))
        return;
    HelpFileCommand(FHelpFile, HELP_CONTENTS, 0);
}

} // namespace kel
