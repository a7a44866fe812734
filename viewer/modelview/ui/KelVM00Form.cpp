// The general 3D model viewer window.
#include "viewer/modelview/ui/KelVM00Form.h"
#include "viewer/roadview/ui/AboutBox.h"
#include "viewer/util/ProgramVersion.h"

#include "core/base/ScopedSetter.h"
#include "engine/controls/FormState.h"
#include "engine/controls/MessageDlg.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/glview/ui/KelVMF90Form.h"
#include "engine/glview/ui/KelVMF91Form.h"
#include "engine/glview/ui/MouseInput.h"
#include "engine/glview/ui/OpenGLPanel.h"
#include "engine/tin/TinFigures.h"
#include "viewer/dialogs/ui/SaveOptionsForm.h"
#include "viewer/modelview/ModelFile.h"
#include "viewer/roadview/OpenHistory.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSlider>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <filesystem>
#include <map>
#include <optional>

// The tool bar's pictures are compiled into the program's library.
static void InitModelViewIcons() {
    Q_INIT_RESOURCE(modelview_icons);
}

namespace kel {

namespace {

constexpr QEvent::Type kOpenEvent = QEvent::Type(QEvent::User + 1); // message 1025
constexpr QEvent::Type kCoarseReadyEvent = QEvent::Type(QEvent::User + 2);

QString Q(const std::string& s) {
    return QString::fromUtf8(s.c_str(), int(s.size()));
}
std::string U(const QString& s) {
    return s.toUtf8().toStdString();
}

const char* const kRstMagniItems[] = {"miRstMagni100", "miRstMagni50", "miRstMagni25"};

// The display switches: menu item, button, caption, default.
struct TSwitchDef {
    const char* Item;
    const char* Button;
    const char* Caption;
    bool Default;
};
const TSwitchDef kSwitches[] = {
    {"miBackColor", "BtnBackColor", "背景を黒で表示する", true},
    {"miLighting", "BtnLighting", "ライトを付ける", true},
    {"miTinDraw", "BtnTinDraw", "面データを表示する", true},
    {"miSolidDraw", "BtnSolidDraw", "面データを塗りつぶす", true},
    {"miShapeDraw", "btnShapeDraw", "図形データを表示する", true},
    {"miPointDraw", "BtnPointDraw", "点群データを表示する", true},
    {"miZeroDraw", "BtnZeroDraw", "標高入力済みのみ表示する", false},
    {"miHataDraw", "BtnHataDraw", "旗上げデータを表示する", true},
    {"miContourDraw", "btnContourDraw", "等高線データを表示する", false},
    {"miRstDraw", "BtnRstDraw", "航空写真を表示する", false},
    {"miGuideDraw", "BtnGuideDraw", "補助図形を表示する", false},
    {"miDotSize", nullptr, "点表示サイズ拡大", false},
};
// Hidden switches that work through their shortcuts.
struct THiddenDef {
    const char* Item;
    const char* Caption;
    const char* Key;
    bool Default;
};
const THiddenDef kHidden[] = {
    {"miPolyDot", "ポリラインの点表示", "Ctrl+4", false},
    {"miEnbleAlpha", "半透明表示", "Ctrl+6", false},
    {"miWidthLine2", "太線表示", "Ctrl+7", true},
    {"miDrawText", "文字列を表示する", "Ctrl+8", false},
    {"miPolygonRev", "裏表反転", "Ctrl+9", false},
    {"miPolygon", "ポリゴン表示モード", "Ctrl+0", false},
    {"miDotView", "点群データ表示", "Ctrl+D", true},
    {"miTINTRANSLUCENTFrame", "透過面のフレーム表示", "Shift+F9", true},
};
const char* const kColorItems[] = {"miDrawColor1", "miDrawColor2", "miDrawColor3", "miDrawColor4"};
const char* const kColorButtons[] = {"BtnDrawColor1", "BtnDrawColor2", "BtnDrawColor3", "BtnDrawColor4"};
const char* const kColorCaptions[] = {"図形色", "標高でグラデーション表示", "標高で明暗表示",
                                      "線種設定でグラデーション表示"};

// Loaded at creation and saved at closing (the lists differ, as the
// settings of earlier versions do).
const char* const kLoaded[] = {"miBackColor",  "miLighting",   "miSolidDraw",  "miZeroDraw",
                               "miTinDraw",    "miDrawColor1", "miDrawColor2", "miDrawColor3",
                               "miDrawColor4", "miShapeDraw",  "miGuideDraw",  "miEnbleAlpha",
                               "miPointDraw",  "miHataDraw",   "miDotSize",    "miTINTRANSLUCENTFrame"};
const char* const kSaved[] = {"miBackColor",   "miSolidDraw",
                              "miZeroDraw",    "miTinDraw",
                              "miDrawColor1",  "miDrawColor2",
                              "miDrawColor3",  "miDrawColor4",
                              "miShapeDraw",   "miGuideDraw",
                              "miEnbleAlpha",  "miDotSize",
                              "miDotView",     "miDrawText",
                              "miWidthLine2",  "miPolygon",
                              "miPolygonRev",  "miPolyDot",
                              "miContourDraw", "miPointDraw",
                              "miHataDraw",    "miTINTRANSLUCENTFrame"};

// The menu items of the fourteen switches of the surface file's view data, by index.
const char* const kViewDataItems[14] = {"miDrawColor1",  "miDrawColor2", "miDrawColor3", "miDrawColor4",
                                        "miTinDraw",     "miSolidDraw",  "miShapeDraw",  "miZeroDraw",
                                        "miContourDraw", "miRstDraw",    "miDotSize",    "miGuideDraw",
                                        "miPointDraw",   "miHataDraw"};

} // namespace

TKelVM00Form::TKelVM00Form(QWidget* Parent) : QMainWindow(Parent) {
    setObjectName("KelVM00Form");
    setWindowTitle(Q(FTITLE));
    resize(1024, 700);
    FBrwPlotCtl = NewPlotCtl();
    InitDrawingDefaults(FBrwPlotCtl);
    FBrwLuxFile = std::make_unique<TLuxFile>();
    // The default guide styles: no box labels, the guide face hidden.
    FGuideStyleDummy = std::make_unique<TLu3DViewGuideStyleList>();
    FGuideStyleDummy->Init();
    FGuideStyleDummy->BoundingBox()->TextVisible = false;
    FGuideStyleDummy->GuideFace()->LineVisible = false;
    FGuideStyleDummy->GuideFace()->TextVisible = false;
    FTextBmpSup.SetFont({"ＭＳ ゴシック", 10, false});
    FHGuideForm = new TKelVMF90Form(this);
    FHGuideForm->OnPaint = [this] { GLPanel->update(); };
    FHGuideForm->SetGuideStyle(FGuideStyleDummy.get());
    FSelViewItemForm = new TKelVMF91Form(this);
    FSelViewItemForm->OnPaint = [this] { GLPanel->update(); };

    auto* central = new QWidget(this);
    auto* lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    FWarning = new QLabel(Q("不正な高さを含むデータです。"), central);
    FWarning->setObjectName("Panel2");
    FWarning->setStyleSheet("background:#ffd0d0;padding:4px");
    FWarning->hide();
    lay->addWidget(FWarning);
    GLPanel = new TOpenGLPanel(central);
    GLPanel->setObjectName("OpenGLPanel");
    GLPanel->setFocusPolicy(Qt::StrongFocus);
    GLPanel->installEventFilter(this);
    lay->addWidget(GLPanel, 1);
    setCentralWidget(central);
    GLPanel->OnInit = [](TGLPanelBase&) { InitModelViewContext(); };
    GLPanel->OnPaint = [this](TGLPanelBase&, bool Offscreen) { Paint(Offscreen); };
    FVMCtrl.Init(GLPanel);
    FVMCtrl.ClearViewModel();

    BuildMenus();
    BuildToolBar();
    const int widths[3] = {200, 450, 50};
    for (int i = 0; i < 3; ++i) {
        FStatus[i] = new QLabel(this);
        FStatus[i]->setMinimumWidth(widths[i]);
        statusBar()->addWidget(FStatus[i], i == 2 ? 1 : 0);
    }
}

TKelVM00Form::~TKelVM00Form() {
    if (NotifyClose)
        NotifyClose(this);
    FreeDisplayLists();
    DeletePlotCtl(FBrwPlotCtl);
}

QAction* TKelVM00Form::AddItem(QMenu* Menu, const char* Name, const char* Caption, bool Checkable, bool On) {
    auto* a = Menu->addAction(QString::fromUtf8(Caption));
    a->setObjectName(Name);
    a->setCheckable(Checkable);
    a->setChecked(On);
    FActions[Name] = a;
    return a;
}

QAction* TKelVM00Form::Action(const char* Name) const {
    auto it = FActions.find(Name);
    return it == FActions.end() ? nullptr : it->second;
}

QWidget* TKelVM00Form::Control(const char* Name) const {
    auto it = FControls.find(Name);
    return it == FControls.end() ? nullptr : it->second;
}

void TKelVM00Form::BuildMenus() {
    BuildFileMenu();
    BuildViewMenu();
    BuildHiddenMenu();
    BuildHelpMenu();
}

// "ファイル(&F)": opening, saving and closing.
void TKelVM00Form::BuildFileMenu() {
    QMenu* file = menuBar()->addMenu(QString::fromUtf8("ファイル(&F)"));
    AddItem(file, "miOpen", "図面を開く")->setShortcut(QKeySequence("Ctrl+O"));
    connect(Action("miOpen"), &QAction::triggered, this, [this] { ExecOpen(false); });
    AddItem(file, "miNewOpen", "新しいウィンドウで図面を開く");
    connect(Action("miNewOpen"), &QAction::triggered, this, [this] { ExecOpen(true); });
    FReOpenMenu = file->addMenu(QString::fromUtf8("再度開く"));
    FReOpenMenu->menuAction()->setObjectName("miReOpen");
    FActions["miReOpen"] = FReOpenMenu->menuAction();
    connect(FReOpenMenu, &QMenu::aboutToShow, this, [this] { FillReOpenMenu(); });
    FActions["N1"] = file->addSeparator();
    AddItem(file, "itmSaveFile", "3Dモデルの保存")->setShortcut(QKeySequence("Ctrl+S"));
    connect(Action("itmSaveFile"), &QAction::triggered, this, [this] { SaveModelClick(); });
    AddItem(file, "itmSavePicture", "イメージの保存")->setShortcut(QKeySequence("Ctrl+P"));
    connect(Action("itmSavePicture"), &QAction::triggered, this, [this] { SavePictureClick(); });
    AddItem(file, "IFCTESTX1", "IFC")->setVisible(false);
    // The hidden save modes, shown after the key word.
    QMenu* modes = file->addMenu(QString::fromUtf8("保存モード"));
    modes->menuAction()->setObjectName("miSaveMode");
    FActions["miSaveMode"] = modes->menuAction();
    modes->menuAction()->setVisible(false);
    auto* modeGroup = new QActionGroup(this);
    int k = 0;
    for (const char* c : {"変更なし", "PLANモード", "PLANモード(交差点)", "標高モード"}) {
        QAction* a = AddItem(modes, ("miSaveMode" + std::to_string(k)).c_str(), c, true, k == 0);
        modeGroup->addAction(a);
        ++k;
    }
    file->addSeparator();
    AddItem(file, "miClose", "閉じる(&C)");
    connect(Action("miClose"), &QAction::triggered, this, &QWidget::close);
}

// "表示(&V)": the display switches, colours, photo scale, forms and views.
void TKelVM00Form::BuildViewMenu() {
    QMenu* view = menuBar()->addMenu(QString::fromUtf8("表示(&V)"));
    for (const auto& s : kSwitches) {
        QAction* a = AddItem(view, s.Item, s.Caption, true, s.Default);
        connect(a, &QAction::triggered, this, [this, n = s.Item] { SwitchChanged(n); });
    }
    Action("miTinDraw")->setShortcut(QKeySequence("Ctrl+T"));
    view->addSeparator();
    auto* colors = new QActionGroup(this);
    for (int i = 0; i < 4; ++i) {
        QAction* a = AddItem(view, kColorItems[i], kColorCaptions[i], true, i == 1);
        colors->addAction(a);
        connect(a, &QAction::triggered, this, [this, n = kColorItems[i]] { SwitchChanged(n); });
    }
    view->addSeparator();
    QMenu* magni = view->addMenu(QString::fromUtf8("航空写真表示倍率"));
    FActions["miRstMagni"] = magni->menuAction();
    auto* mg = new QActionGroup(this);
    for (const char* n : kRstMagniItems) {
        QAction* a = AddItem(magni, n, n + 9, true, std::string(n) == "miRstMagni25");
        mg->addAction(a);
        connect(a, &QAction::triggered, this, [this] { RstMagniItemClick(); });
    }
    view->addSeparator();
    AddItem(view, "itmSoil", "表示要素選択");
    connect(Action("itmSoil"), &QAction::triggered, this, [this] {
        FSelViewItemForm->DispData();
        FSelViewItemForm->show();
        FSelViewItemForm->raise();
    });
    AddItem(view, "miZGuideSetup", "補助図形表示設定");
    connect(Action("miZGuideSetup"), &QAction::triggered, this, [this] {
        FHGuideForm->DispData();
        FHGuideForm->show();
        FHGuideForm->raise();
    });
    // Home: the initial view of the tool button; Ctrl+Home and Shift+Home
    // the preset plan and front views.
    AddItem(view, "miVMClear3", "視点初期化")->setShortcut(QKeySequence("Home"));
    connect(Action("miVMClear3"), &QAction::triggered, this, [this] { InitViewClick(); });
    const struct {
        const char* Name;
        const char* Caption;
        const char* Key;
        int Tag;
    } presets[] = {{"miVMClear1", "平面", "Ctrl+Home", 0}, {"miVMClear2", "正面", "Shift+Home", 1}};
    for (const auto& v : presets) {
        AddItem(view, v.Name, v.Caption)->setShortcut(QKeySequence(v.Key));
        connect(Action(v.Name), &QAction::triggered, this, [this, t = v.Tag] { ViewRotate(t); });
    }
}

// Hidden items that work through their shortcuts.
void TKelVM00Form::BuildHiddenMenu() {
    QMenu* hidden = menuBar()->addMenu("[DEBUG]HideTool");
    hidden->menuAction()->setVisible(false);
    for (const auto& h : kHidden) {
        QAction* a = AddItem(hidden, h.Item, h.Caption, true, h.Default);
        a->setShortcut(QKeySequence(h.Key));
        addAction(a);
        connect(a, &QAction::triggered, this, [this, n = h.Item] { SwitchChanged(n); });
    }
    auto step = [&](const char* name, const char* caption, const char* key, std::function<void()> f) {
        QAction* a = AddItem(hidden, name, caption);
        a->setShortcut(QKeySequence(key));
        addAction(a);
        connect(a, &QAction::triggered, this, f);
    };
    step("miHZoom1", "標高強調倍率 拡大", "Ctrl+1",
         [this] { SetHeightFactor(FVMCtrl.HeightFact() + 100, false); });
    step("miHZoom2", "標高強調倍率 縮小", "Ctrl+2",
         [this] { SetHeightFactor(FVMCtrl.HeightFact() - 100, false); });
    step("miZoom1", "拡大", "Ctrl+Up", [this] {
        if (FVMCtrl.ChgZoomFact(1))
            GLPanel->update();
    });
    step("miZoom2", "縮小", "Ctrl+Down", [this] {
        if (FVMCtrl.ChgZoomFact(-1))
            GLPanel->update();
    });
    const struct {
        const char* n;
        const char* key;
        uint16_t tag;
        bool rotate;
    } moves[] = {{"miRotate1", "Left", 37, true},        {"miRotate2", "Right", 39, true},
                 {"miRotate3", "Up", 38, true},          {"miRotate4", "Down", 40, true},
                 {"miTranse1", "Shift+Up", 38, false},   {"miTranse2", "Shift+Down", 40, false},
                 {"miTranse3", "Shift+Left", 37, false}, {"miTranse4", "Shift+Right", 39, false}};
    for (const auto& m : moves)
        step(m.n, m.n, m.key, [this, m] {
            FVMCtrl.ChgViewModel(m.tag, m.rotate);
            GLPanel->update();
        });
    // About the third axis; a drag in progress keeps its own rotation.
    step("miRotate5", "y軸回転(＋)", "Ctrl+Left", [this] {
        if (!FVMCtrl.IsDown())
            FVMCtrl.OnRotate(4);
    });
    step("miRotate6", "y軸回転(－)", "Ctrl+Right", [this] {
        if (!FVMCtrl.IsDown())
            FVMCtrl.OnRotate(5);
    });
    step("miVMClear", "視点初期化", "", [this] { ViewRotate(0); });
    step("miLimitRotate", "視点の制限", "Ctrl+Q",
         [this] { FVMCtrl.SetIsLimitRotate(!FVMCtrl.IsLimitRotate()); });
    step("miEsc", "モデル操作キャンセル", "Esc", [this] { FVMCtrl.BrkMouseDown(); });
    step("itmCopyViewData", "視点をクリップボードにコピー", "Ctrl+Shift+C", [this] {
        std::vector<std::string> pairs;
        FVMCtrl.ViewDataToClipBord(pairs);
        QGuiApplication::clipboard()->setText(Q(ViewParamText(pairs)));
    });
    step("itmPasteViewData", "始点をクリップボードから貼り付け", "Ctrl+Shift+V", [this] {
        if (auto lines = ParseViewParamText(QGuiApplication::clipboard()->text().toStdString())) {
            FVMCtrl.ViewDataFromClipBord(*lines);
            GLPanel->update();
        }
    });
    step("miAllow3DFile", "3Dモデルファイル保存有効化", "Ctrl+Num+0", [] {});
}

// "ヘルプ(&H)".
void TKelVM00Form::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu(QString::fromUtf8("ヘルプ(&H)"));
    AddItem(help, "miHelp", "ヘルプの表示(&O)")->setVisible(false);
    AddItem(help, "miTopic", "目次(&C)")->setVisible(false);
    AddItem(help, "miAbout", "バージョン情報(&A)....");
    connect(Action("miAbout"), &QAction::triggered, this, [this] { ShowAboutBox(this); });
}

// The picture of a display switch's button.
static const char* SwitchIcon(const std::string& Button) {
    static const std::map<std::string, const char*> icons = {
        {"BtnTinDraw", "tindraw"},         {"BtnSolidDraw", "soliddraw"}, {"btnShapeDraw", "shapedraw"},
        {"BtnPointDraw", "pointdraw"},     {"BtnZeroDraw", "zerodraw"},   {"BtnHataDraw", "hatadraw"},
        {"btnContourDraw", "contourdraw"}, {"BtnRstDraw", "rstdraw"},     {"BtnGuideDraw", "guidedraw"}};
    const auto it = icons.find(Button);
    return it == icons.end() ? "guidedraw" : it->second;
}

void TKelVM00Form::BuildToolBar() {
    InitModelViewIcons();
    FToolBar = addToolBar("Panel1");
    FToolBar->setObjectName("Panel1");
    FToolBar->setMovable(false);
    FToolPanel = new QWidget(FToolBar);
    FToolPanel->setMinimumHeight(36);
    FToolBar->addWidget(FToolPanel);
    int x = 4;
    auto place = [&](QWidget* w, const char* name, int width) {
        w->setObjectName(name);
        w->setParent(FToolPanel);
        w->setGeometry(x, 2, width, 32);
        FControls[name] = w;
        FCtlWidgets.push_back(w);
        FCtlPos.push_back({x, width, true});
        x += width + 2;
    };
    // Icon buttons: the picture of resources/icons/modelview, the menu
    // item's caption (without its accelerator) as the tip.
    auto button = [&](const char* name, QAction* a, const char* icon) {
        // On the action: the button takes its picture from it whenever the
        // action changes.
        a->setIcon(QIcon(QString(":/modelview/%1.svg").arg(QString::fromUtf8(icon))));
        auto* b = new QToolButton(FToolPanel);
        b->setDefaultAction(a);
        b->setIconSize(QSize(20, 20));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setToolTip(Q(ToolTipOfCaption(U(a->text()))));
        place(b, name, 32);
        return b;
    };
    // Text buttons as wide as their caption.
    auto textButton = [&](QToolButton* b, const char* name) {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        place(b, name, std::max(48, b->sizeHint().width() + 8));
    };
    button("BtnNewOpen", Action("miNewOpen"), "newopen");
    button("BtnOpen", Action("miOpen"), "open");
    button("BtnSaveFile", Action("itmSaveFile"), "savefile");
    button("BtnSavePicture", Action("itmSavePicture"), "savepicture");
    auto* regen = new QToolButton(FToolPanel);
    regen->setText(QString::fromUtf8("再構築"));
    regen->setToolTip(QString::fromUtf8("再表示"));
    connect(regen, &QToolButton::clicked, this, [this] { RebuildView(); });
    textButton(regen, "btnRegen");
    x += 4;
    button("BtnInitView", Action("miVMClear3"), "initview");
    button("BtnBackColor", Action("miBackColor"), "backcolor");
    button("BtnLighting", Action("miLighting"), "lighting");
    button("BtnDrawColor4", Action("miDrawColor4"), "drawcolor4");
    for (int i = 0; i < 3; ++i)
        button(kColorButtons[i], Action(kColorItems[i]),
               i == 0   ? "drawcolor1"
               : i == 1 ? "drawcolor2"
                        : "drawcolor3");
    x += 4;
    for (const auto& s : kSwitches)
        if (s.Button && std::string(s.Button) != "BtnBackColor" && std::string(s.Button) != "BtnLighting")
            FButtons[s.Item] = button(s.Button, Action(s.Item), SwitchIcon(s.Button));
    cbxRstMagni = new QComboBox(FToolPanel);
    cbxRstMagni->addItems({"100%", "50%", "25%"});
    cbxRstMagni->setCurrentIndex(2);
    cbxRstMagni->setProperty("tag", 2);
    connect(cbxRstMagni, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (cbxRstMagni->property("tag").toInt() == i)
            return;
        cbxRstMagni->setProperty("tag", i);
        Action(kRstMagniItems[std::clamp(i, 0, 2)])->setChecked(true);
        if (Action("miRstDraw")->isChecked())
            RebuildView();
    });
    place(cbxRstMagni, "cbxRstMagni", 64);
    auto* close = new QToolButton(FToolPanel);
    close->setText(QString::fromUtf8("閉じる"));
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    textButton(close, "btnClose");
    x += 8;
    lblHZoom = new QLabel(FToolPanel);
    lblHZoom->installEventFilter(this);
    place(lblHZoom, "lblHZoom", 90);
    tbarHZoom = new QSlider(Qt::Horizontal, FToolPanel);
    tbarHZoom->setRange(kHeightFactorMin, kHeightFactorMax);
    connect(tbarHZoom, &QSlider::valueChanged, this, [this](int v) { SetHeightFactor(v, false); });
    place(tbarHZoom, "tbarHZoom", 150);
    FToolPanel->setMinimumWidth(x);
    // The hidden preset views box.
    auto* views = new QComboBox(FToolPanel);
    views->setObjectName("ViewComBox");
    views->setToolTip(QString::fromUtf8("視点移動"));
    for (const char* v :
         {"平面", "正面", "背面", "側面（左）", "側面（右）", "左上前方", "左上後方", "右上前方", "右上後方"})
        views->addItem(QString::fromUtf8(v));
    views->setCurrentIndex(-1);
    views->hide();
    connect(views, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            ViewRotate(i);
    });
    FControls["ViewComBox"] = views;
}

void TKelVM00Form::InitViewClick() {
    FVMCtrl.ClearViewModel();
    SetHeightFactor(100, false);
    GLPanel->update();
}

void TKelVM00Form::ViewRotate(int Preset) {
    FVMCtrl.OnViewRotate(Preset);
    GLPanel->update();
}

void TKelVM00Form::RstMagniItemClick() {
    int idx = 2;
    for (int i = 0; i < 3; ++i)
        if (Action(kRstMagniItems[i])->isChecked())
            idx = i;
    {
        // The box's own handler would rebuild a second time.
        const QSignalBlocker block(cbxRstMagni);
        cbxRstMagni->setCurrentIndex(idx);
    }
    cbxRstMagni->setProperty("tag", idx);
    SyncSwitches(true);
    RebuildView();
}

void TKelVM00Form::FormCreate() {
    SetHeightFactor(FVMCtrl.HeightFact(), true);
    Action("miGuideDraw")->setChecked(IsClassName(ClassName(), "TKelVM00Form"));
    LoadStates();
    Action("miEnbleAlpha")->setChecked(false);
    FVMCtrl.SetIsLight(Action("miLighting")->isChecked());
    LayoutToolBar();
}

void TKelVM00Form::LoadStates() {
    TFormStateSection sec(ClassName());
    for (const char* n : kLoaded)
        if (QAction* a = Action(n))
            a->setChecked(sec.ReadBool(std::string(n) + ".Checked", a->isChecked()));
    const int idx = sec.ReadInteger("cbxRstMagni.ItemIndex", cbxRstMagni->currentIndex());
    cbxRstMagni->setCurrentIndex(std::clamp(idx, 0, 2));
}

void TKelVM00Form::SaveStates() {
    TFormStateSection sec(ClassName());
    for (const char* n : kSaved)
        if (QAction* a = Action(n))
            sec.WriteBool(std::string(n) + ".Checked", a->isChecked());
    sec.WriteInteger("cbxRstMagni.ItemIndex", cbxRstMagni->currentIndex());
    sec.Flush();
}

void TKelVM00Form::InitForm(TMbShowMode Mode) {
    FShowMode = Mode;
    const TVMModeItems m = ModeItems(Mode);
    for (const char* n : {"miOpen", "miNewOpen", "miReOpen", "N1"})
        Action(n)->setVisible(m.Open), Action(n)->setEnabled(m.Open);
    for (const char* n : {"itmSaveFile", "itmSavePicture"})
        Action(n)->setVisible(m.Save), Action(n)->setEnabled(m.Save);
    Action("IFCTESTX1")->setVisible(false);
    Action("IFCTESTX1")->setEnabled(m.Save);
    Action("miZGuideSetup")->setVisible(m.GuideSetup);
    Action("miAbout")->setVisible(m.About);
    for (const char* n : {"BtnOpen", "BtnNewOpen"})
        Control(n)->setVisible(m.Open);
    for (const char* n : {"BtnSaveFile", "BtnSavePicture"})
        Control(n)->setVisible(m.Save);
    Control("btnRegen")->setVisible(m.GuideSetup);
    setMinimumSize(m.MinWidth, m.MinHeight);
    SetRoadModel(Mode == smPLAN);
    LayoutToolBar();
}

void TKelVM00Form::LayoutToolBar() {
    for (size_t i = 0; i < FCtlWidgets.size(); ++i)
        FCtlPos[i].Visible = !FCtlWidgets[i]->isHidden();
    const std::vector<int> left = RepositionControls(FCtlPos);
    for (size_t i = 0; i < FCtlWidgets.size(); ++i)
        FCtlWidgets[i]->move(left[i] + 4, FCtlWidgets[i]->y());
}

void TKelVM00Form::Init3DBrowser(const std::string& FileName) {
    FBrwFile.clear();
    FTITLE = kViewerAppTitle;
    setWindowTitle(Q(FTITLE));
    InitForm(smBROWSER);
    if (!FileName.empty()) {
        FBrwFile = FileName;
        QCoreApplication::postEvent(this, new QEvent(kOpenEvent));
    }
}

void TKelVM00Form::customEvent(QEvent* e) {
    if (e->type() == kOpenEvent) {
        if (!OpenFile(FBrwFile))
            FBrwFile.clear();
        return;
    }
    if (e->type() == kCoarseReadyEvent) {
        // Uploaded at rest, so that the first dragged frame does not wait.
        if (FGLLists.Valid && GLPanel && GLPanel->context()) {
            GLPanel->makeCurrent();
            TFpuGuard fpu;
            FCoarse.Upload(FGLLists, FVMCtrl.IsLight(), Action("miSolidDraw")->isChecked());
            GLPanel->doneCurrent();
        }
        return;
    }
    QMainWindow::customEvent(e);
}

int TKelVM00Form::GetColorMode() const {
    for (int i = 3; i >= 1; --i)
        if (Action(kColorItems[i])->isChecked())
            return i;
    return 0;
}

int TKelVM00Form::RstMagni() const {
    return RstMagniOf(cbxRstMagni->currentIndex());
}

TVMSwitches TKelVM00Form::Switches() const {
    TVMSwitches s;
    auto on = [this](const char* n) { return Action(n)->isChecked(); };
    s.BackColor = on("miBackColor");
    s.Lighting = on("miLighting");
    s.TinDraw = on("miTinDraw");
    s.SolidDraw = on("miSolidDraw");
    s.ShapeDraw = on("miShapeDraw");
    s.PointDraw = on("miPointDraw");
    s.ZeroDraw = on("miZeroDraw");
    s.HataDraw = on("miHataDraw");
    s.ContourDraw = on("miContourDraw");
    s.RstDraw = on("miRstDraw");
    s.DotSize = on("miDotSize");
    s.PolyDot = on("miPolyDot");
    s.EnableAlpha = on("miEnbleAlpha");
    s.PolygonRev = on("miPolygonRev");
    s.DotView = on("miDotView");
    s.TranslucentFrame = on("miTINTRANSLUCENTFrame");
    s.DrawText = on("miDrawText");
    s.Polygon = on("miPolygon");
    s.ColorMode = GetColorMode();
    return s;
}

void TKelVM00Form::SyncSwitches(bool) {
    // The buttons act through the menu items' actions, so they are always
    // in step; the light and the surface file's view data follow.
    FVMCtrl.SetIsLight(Action("miLighting")->isChecked());
    if (FLuxFile) {
        TLu3dViewData& v = FLuxFile->Lu3DViewData();
        for (int i = 0; i < 14; ++i)
            v.SetFlag(i, Action(kViewDataItems[i])->isChecked());
    }
}

void TKelVM00Form::SwitchChanged(const char* Name) {
    const std::string n = Name;
    SyncSwitches(true);
    static const std::map<std::string, std::pair<const char*, const char*>> kStatus = {
        {"miDrawText", {"文字列表示:OFF", "文字列表示:ON"}},
        {"miWidthLine2", {"太線表示:OFF", "太線表示:ON"}},
        {"miPolygon", {"ポリゴン表示:OFF", "ポリゴン表示:ON"}},
        {"miPolygonRev", {"表裏反転:OFF", "表裏反転:ON"}},
        {"miDotSize", {"2_DOT", "5_Dot"}}};
    if (auto it = kStatus.find(n); it != kStatus.end())
        FStatus[1]->setText(
            QString::fromUtf8(Action(Name)->isChecked() ? it->second.second : it->second.first));
    if (n == "miGuideDraw" || n == "miWidthLine2") {
        GLPanel->update();
        return;
    }
    if ((n == "miSolidDraw" && !Action("miTinDraw")->isChecked()) ||
        (n == "miZeroDraw" && !Action("miShapeDraw")->isChecked()))
        return; // only the check changes
    if (n.rfind("miDrawColor", 0) == 0 && GetColorMode() == FLastColorMode)
        return;
    RebuildView();
}

void TKelVM00Form::SetHeightFactor(int v, bool Force) {
    v = ClampHeightFactor(v);
    if (!Force && v == FVMCtrl.HeightFact())
        return;
    FVMCtrl.SetHeightFact(v);
    const QSignalBlocker block(tbarHZoom);
    tbarHZoom->setValue(v);
    lblHZoom->setText(Q(HeightFactorLabel(v)));
    GLPanel->update();
}

void TKelVM00Form::SetRoadModel(bool b) {
    if (FShowMode == smBROWSER && b == FbRoadModel)
        return;
    if (b) {
        for (const char* n : {"miShapeDraw", "miTinDraw", "miSolidDraw"})
            Action(n)->setChecked(true);
        Action("miZeroDraw")->setChecked(false);
        if (GetColorMode() == cmLineStyle)
            Action("miDrawColor1")->setChecked(true);
    } else {
        Action("miShapeDraw")->setChecked(true);
    }
    for (const char* n : {"miTinDraw", "miSolidDraw", "miZeroDraw", "miDrawColor4"})
        Action(n)->setVisible(!b), Action(n)->setEnabled(!b);
    for (const char* n : {"BtnTinDraw", "BtnSolidDraw", "BtnZeroDraw", "BtnDrawColor4"})
        Control(n)->setVisible(!b);
    LayoutToolBar();
    FbRoadModel = b;
}

void TKelVM00Form::CheckExistence() {
    bool rst = false, contour = false, hata = false;
    if (FPlotCtl)
        for (TBlock* b = FPlotCtl->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                if (!brelHeaderVisible(FPlotCtl, h))
                    continue;
                const bool plain = b->nSpMode == 0 && b->nPlotMode == 0;
                rst = rst || (plain && h->nType == BREL_DIBDATA);
                contour = contour || (plain && (h->nLayer == LU_HICN || h->nLayer == LU_LWCN));
                hata = hata || h->nLayer == LU_HATA;
            }
    if (rst != FExistedRaster) {
        Action("miRstDraw")->setChecked(rst);
        if (rst)
            Action("miShapeDraw")->setChecked(false);
    }
    FExistedRaster = rst;
    for (const char* n : {"miRstDraw", "miRstMagni"})
        Action(n)->setEnabled(rst);
    cbxRstMagni->setEnabled(rst);
    if (contour != FExistedContour)
        Action("miContourDraw")->setChecked(contour);
    FExistedContour = contour;
    Action("miContourDraw")->setEnabled(contour);
    if (hata != FExistedHata)
        Action("miHataDraw")->setChecked(hata);
    FExistedHata = hata;
    Action("miHataDraw")->setEnabled(hata);
}

void TKelVM00Form::SetPlotCtl(TPlotCtl* Plot, TLuxFile* Lux, const TDwaDelaunayList* Meshes,
                              const TDwaSoilLayerList* Soils) {
    const bool changed = Plot != FPlotCtl;
    FPlotCtl = Plot;
    FLuxFile = Lux;
    FMeshList = Meshes ? Meshes : Lux ? &Lux->MeshList() : nullptr;
    FSoilLayer = Soils ? Soils : Lux ? &Lux->SoilList() : nullptr;
    FreeDisplayLists();
    FLists.Clear();
    FDisplay = TVMDisplayData();
    FDisplayValid = false;
    FRstList.Clear();
    FMeshTex = std::vector<TVMTexData>(size_t(FMeshList ? FMeshList->Count() : 0));
    FSoilTex = std::vector<TVMTexData>(size_t(FSoilLayer ? FSoilLayer->Count() : 0));
    SetGuideStyle(Lux ? &Lux->GuideStyles() : nullptr);
    // The dialog edits the surfaces' attributes, which the paint reads.
    FSelViewItemForm->SetMeshList(const_cast<TDwaDelaunayList*>(FMeshList),
                                  const_cast<TDwaSoilLayerList*>(FSoilLayer));
    if (!FPlotCtl)
        return;
    CheckExistence();
    if (FLuxFile && FLuxFile->Lu3DViewData().ValidateShowFlgs()) {
        const TLu3dViewData& v = FLuxFile->Lu3DViewData();
        for (int i = 0; i < 14; ++i)
            if (i >= 4 || v.Flag(i))
                Action(kViewDataItems[i])->setChecked(v.Flag(i));
    }
    TVMSortParams p;
    p.Origin = DrawingOrigin(*FPlotCtl);
    p.Scale = DrawingScale(*FPlotCtl);
    p.RoadModel = FbRoadModel;
    if (FMeshList && FBrwLuxFile->Lu3DViewData().BrowserModelData == bmdOrvLu && !FMeshList->IsEmpty()) {
        p.MeshExtents = true;
        p.Meshes = FMeshList;
        p.Soils = FSoilLayer;
    }
    {
        std::optional<TVMFHeaderBackup> flat;
        if (IsClassName(ClassName(), "TKelVM00Form3"))
            flat.emplace(*FPlotCtl);
        MakeDrawLists(*FPlotCtl, p, FLists);
        MakeRoadFaceList(*FPlotCtl, FLists);
    }
    // Styles used for the first time put the guide face at the lowest height.
    if (TLu3DViewGuideStyleList& g = GuideStyle(); g.FirstTime) {
        g.FirstTime = false;
        if (TLu3DViewGuideStyle* face = g.GuideFace())
            face->Value = FLists.Range.Low;
    }
    const auto warn = HeightWarning(FLists.Range.Low, FLists.Range.High);
    FWarning->setText(Q(warn.value_or("不正な高さを含むデータです。")));
    FWarning->setVisible(warn.has_value());
    const double* r = FLists.ShapeRect;
    const bool ext = r[0] <= r[2];
    FVMCtrl.SetViewData(ext ? std::max(std::fabs(r[0]), std::fabs(r[2])) : 100,
                        ext ? std::max(std::fabs(r[1]), std::fabs(r[3])) : 100,
                        (FLists.Range.Low + FLists.Range.High) * 0.5 - FLists.Range.Low);
    if (changed) {
        FVMCtrl.ClearViewModel();
        if (FLuxFile && FLuxFile->Lu3DViewData().ModelCtl) {
            const TLu3dViewData& v = FLuxFile->Lu3DViewData();
            FVMCtrl.SetZoomFact(v.ZoomFact);
            FVMCtrl.SetVPoint({v.VPoint.dX, v.VPoint.dY, v.VPoint.dZ});
            FVMCtrl.SetMRotate({v.Rotate.dX, v.Rotate.dY, v.Rotate.dZ});
        }
    }
    MakeDisplayData();
}

void TKelVM00Form::MakeDisplayData() {
    if (!FPlotCtl)
        return;
    FreeDisplayLists();
    TVMBuildInput in;
    in.Plot = FPlotCtl;
    in.Lists = &FLists;
    in.Meshes = FMeshList;
    in.Soils = FSoilLayer;
    in.Origin = DrawingOrigin(*FPlotCtl);
    in.RoadModel = FbRoadModel;
    in.ExistedContour = FExistedContour;
    in.ExistedRaster = FExistedRaster;
    in.Rasters = &FRstList;
    in.MeshTex = &FMeshTex;
    in.SoilTex = &FSoilTex;
    const TVMSwitches s = Switches();
    FLastColorMode = s.ColorMode;
    if (RasterDisplay(in, s) && !s.Polygon) {
        // Tiles no larger than the implementation takes, at most 2048.
        GLint maxTex = 2048;
        try {
            if (const GLint m = GLPanel->GetInteger(GL_MAX_TEXTURE_SIZE); m > 0)
                maxTex = std::min<GLint>(m, 2048);
        } catch (const std::exception&) {
            // no context yet: the largest side the build allows
        }
        // The old display data may point into the photo list that this
        // clears; a photo that cannot be prepared leaves the view without
        // photos.
        FDisplay = TVMDisplayData();
        FDisplayValid = false;
        try {
            FRstList.SetEnabled(kel::MakeTextures(in, RstMagni(), maxTex, !s.BackColor));
        } catch (const std::exception& e) {
            FRstList.Clear();
            dwaMessageDlgOwned(this, e.what(), mtError, {mbOK}, 0);
        }
    }
    {
        std::optional<TVMFHeaderBackup> flat;
        if (IsClassName(ClassName(), "TKelVM00Form3"))
            flat.emplace(*FPlotCtl);
        FDisplay = kel::MakeDisplayData(in, s);
    }
    ++FBuildCount;
    FDisplayValid = !FDisplay.Empty;
    if (FDisplay.Empty && isVisible())
        dwaMessageDlgOwned(this, "表示データが存在しません", mtWarning, {mbOK}, 0);
    GLPanel->update();
}

void TKelVM00Form::RebuildView() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FToolPanel->setEnabled(false);
    const TScopeRestore restore([this] {
        FToolPanel->setEnabled(true);
        QApplication::restoreOverrideCursor();
    });
    FreeDisplayLists();
    MakeDisplayData();
    FStatus[1]->clear();
}

void TKelVM00Form::FreeDisplayLists() {
    // The coarse copy's build reads the display data: stopped before the
    // data changes; its lists share the full lists' textures.
    const bool context = GLPanel && GLPanel->context();
    if (context && FCoarse.CoarseLists().Valid)
        GLPanel->makeCurrent();
    FCoarse.Drop(context);
    if (!FGLLists.Valid || !context)
        return;
    GLPanel->makeCurrent();
    FGLLists.Free();
}

void TKelVM00Form::Paint(bool Offscreen) {
    TFpuGuard fpu;
    const bool black = Action("miBackColor")->isChecked();
    const float back = black ? 0.f : 1.f;
    glClearColor(back, back, back, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!FPlotCtl || !FDisplayValid)
        return;
    if (!FGLLists.Valid)
        UploadDisplayData(FDisplay, FVMCtrl.IsLight(), Action("miSolidDraw")->isChecked(), FGLLists);
    FVMCtrl.ResetViewModel();
    glClearColor(back, back, back, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Visibility and colours of the surfaces as the display-element dialog
    // leaves them.
    for (size_t i = 0; FMeshList && i < FDisplay.Meshes.size() && int(i) < FMeshList->Count(); ++i)
        FDisplay.Meshes[i].Visible = FMeshList->GetAttr(int(i)).Visible;
    int highlight = -1;
    for (size_t i = 0; FSoilLayer && i < FDisplay.Soils.size() && int(i) < FSoilLayer->Count(); ++i) {
        const TDwaDelaunayList& layer = FSoilLayer->GetItems(int(i));
        FDisplay.Soils[i].Visible = layer.Count() > 0 && layer.GetAttr(0).Visible;
        if (layer.Count() > 0)
            FDisplay.Soils[i].ColorNo = layer.GetAttr(0).Color;
        if (FSelViewItemForm->IsSoilHighlight(int(i)))
            highlight = int(i);
    }
    // While the view is dragged the coarse copy once it is made; at rest,
    // off-screen and for pictures the full lists.
    const bool coarse = FVMCtrl.IsDown() && !Offscreen && !FFullDetail;
    const TVMGLLists& lists =
        FCoarse.Lists(coarse, FGLLists, FVMCtrl.IsLight(), Action("miSolidDraw")->isChecked());
    FLastPrimitives = lists.Triangles + lists.Segments;
    CallDisplayData(FDisplay, lists, black, Action("miWidthLine2")->isChecked(), highlight);
    if (Action("miGuideDraw")->isChecked()) {
        TVMGuideFrame g;
        std::copy(std::begin(FLists.ShapeRect), std::end(FLists.ShapeRect), g.ShapeRect);
        g.Low = FDisplay.Range.Low;
        g.High = FDisplay.Range.High;
        g.ZMid = FDisplay.ZMid;
        g.BlackBack = black;
        DrawGuidePlanes(GuideStyle(), g, FTextBmpSup);
    }
    glClear(GL_DEPTH_BUFFER_BIT);
    FVMCtrl.PlotModelVector();
    char buf[128];
    std::snprintf(buf, sizeof buf, "標高 %.3f ～ %.3f", FDisplay.Range.Low, FDisplay.Range.High);
    FStatus[0]->setText(QString::fromUtf8(buf));
    // After the first full frame of the display data: its coarse copy,
    // uploaded as soon as it is made.
    if (!FCoarse.Started())
        FCoarse.Start(FDisplay, [this] { QCoreApplication::postEvent(this, new QEvent(kCoarseReadyEvent)); });
}

void TKelVM00Form::SetGuideStyle(TLu3DViewGuideStyleList* Styles) {
    FGuideStyle = Styles;
    FHGuideForm->SetGuideStyle(&GuideStyle());
}

void TKelVM00Form::DropRasters() {
    FreeDisplayLists();
    FDisplay = TVMDisplayData(); // its tiles point into the photo list
    FDisplayValid = false;
    FLists.Dib.clear();
    FRstList.Clear();
    for (auto* texs : {&FMeshTex, &FSoilTex})
        for (TVMTexData& t : *texs)
            t.Clear();
    FExistedRaster = false;
}

void TKelVM00Form::DeletedRstEvent() {
    DropRasters();
    MakeDisplayData(); // the view goes on without the photos
}

void TKelVM00Form::DeletedTinEvent() {
    DropRasters();
    FLists.OnTin.clear();
    FLists.OffTin.clear();
    FLists.Translucent.clear();
    MakeDisplayData();
}

void TKelVM00Form::LoadFromEditWindow() {
    if (!FmIF)
        return;
    TLuxFile* lux = FmIF->GetLux();
    TPlotCtl* plot = FmIF->GetPlotCtl();
    if (IsClassName(ClassName(), "TKelVM00Form3")) {
        FBrwLuxFile->EmptyData();
        FBrwLuxFile->Lu3DViewData().BrowserMode = bmPLAN;
        SetPlotCtl(plot, FBrwLuxFile.get(), lux ? &lux->MeshList() : nullptr,
                   lux ? &lux->SoilList() : nullptr);
    } else {
        SetPlotCtl(plot, lux);
    }
}

void TKelVM00Form::Regenerate() {
    FreeDisplayLists();
    LoadFromEditWindow();
    GLPanel->update();
}

TKelVM00Form* CreateModelViewForEditWindow(QWidget* Owner, const QRect& Bounds, IBrelInterface* mIF, int Flag,
                                           const std::string& Caption) {
    TKelVM00Form* f = nullptr;
    try {
        f = Flag == 0 ? new TKelVM00Form3(Owner) : new TKelVM00Form(Owner);
        f->setWindowFlag(Qt::Window);
        f->FormCreate();
        if (!Caption.empty())
            f->setWindowTitle(Q(ModelViewTitle("3DModelView", Caption)));
        if (Flag == 0)
            f->setWindowFlag(Qt::WindowMinimizeButtonHint, false);
        if (!Bounds.isEmpty())
            f->setGeometry(Bounds);
        f->InitForm(Flag == 0 ? smPLAN : smOrvLu);
        f->SetEditWindow(mIF);
        f->LoadFromEditWindow();
        // Closing frees the window (its edit window then opens a new one).
        f->setAttribute(Qt::WA_DeleteOnClose);
        if (Flag != 0) {
            f->show();
            return f;
        }
        f->setWindowModality(Qt::ApplicationModal);
        f->show();
        QEventLoop loop;
        QObject::connect(f, &QObject::destroyed, &loop, &QEventLoop::quit);
        loop.exec();
        return nullptr;
    } catch (const std::exception& e) {
        delete f;
        dwaMessageDlgOwned(Owner, std::string("3DModelViewを起動できませんでした。\r\n") + e.what(), mtError,
                           {mbOK}, 0);
        return nullptr;
    }
}

std::string TKelVM00Form::WarningText() const {
    return FWarning->isHidden() ? std::string() : FWarning->text().toStdString();
}

bool TKelVM00Form::OpenFile(const std::string& FileName) {
    const TModelFileKind kind = ClassifyModelFile(FileName, bool(HandOverScene));
    switch (kind) {
    case TModelFileKind::mfUnsupported:
    case TModelFileKind::mfSceneRefused:
        dwaMessageDlgOwned(this, "未対応の形式です", mtWarning, {mbOK}, 0);
        return false;
    case TModelFileKind::mfSceneAccepted:
        // The road viewer adds the scene to the history once it is shown.
        HandOverScene(FileName);
        return false;
    case TModelFileKind::mfModel:
    case TModelFileKind::mfDrawing:
        break;
    }
    SetPlotCtl(nullptr, nullptr);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = LoadModelFile(FileName, FBrwPlotCtl, FBrwLuxFile);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        setWindowTitle(Q(FTITLE));
        FBrwFile.clear();
        dwaMessageDlgOwned(this, "ファイルの読み込みに失敗しました", mtError, {mbOK}, 0);
        return false;
    }
    // A drawing is shown as a design program hands one over: in plan mode,
    // with the surfaces of its mesh file.
    if (kind == TModelFileKind::mfDrawing) {
        FBrwLuxFile->Lu3DViewData().BrowserMode = bmPLAN;
        FBrwLuxFile->Lu3DViewData().BrowserModelData = bmdPLAN;
    }
    AddOpenHistory(FileName);
    SetRoadModel(FBrwLuxFile->Lu3DViewData().BrowserMode == bmPLAN);
    SetPlotCtl(FBrwPlotCtl, FBrwLuxFile.get());
    FBrwFile = FileName;
    setWindowTitle(Q(FTITLE + "[" + FileName + "]"));
    GLPanel->update();
    return true;
}

bool TKelVM00Form::SaveModelFile(const std::string& FileName) {
    if (!FPlotCtl)
        return false;
    TLuxFile* lux = FLuxFile ? FLuxFile : FBrwLuxFile.get();
    TVMCamera cam;
    cam.ZoomFact = FVMCtrl.ZoomFact();
    cam.VPoint = {FVMCtrl.VPoint().x, FVMCtrl.VPoint().y, FVMCtrl.VPoint().z};
    cam.Rotate = {FVMCtrl.MRotate().x, FVMCtrl.MRotate().y, FVMCtrl.MRotate().z};
    // The hidden save modes apply to the plan view of an edit window only,
    // which writes its figures flattened.
    int item = 0;
    for (int i = 0; i < 4; ++i)
        if (Action(("miSaveMode" + std::to_string(i)).c_str())->isChecked())
            item = i;
    std::optional<TVMFHeaderBackup> flat;
    std::optional<TVMSaveModes> modes;
    if (item > 0 && IsClassName(ClassName(), "TKelVM00Form3")) {
        flat.emplace(*FPlotCtl);
        modes = SaveModesOf(item);
    }
    return kel::SaveModelFile(FileName, *FPlotCtl, *lux, cam, modes);
}

bool TKelVM00Form::SavePicture(const std::string& FileName) {
    // Rendered into the widget's off-screen frame buffer, never read from
    // the front buffer of the screen.
    FFullDetail = true;
    const QImage img = GLPanel->grabFramebuffer();
    FFullDetail = false;
    return !img.isNull() && img.save(Q(FileName), nullptr, 100);
}

void TKelVM00Form::SaveModelClick() {
    const auto types = SaveFileTypes(true, false);
    TFormStateSection sec(ClassName());
    const int idx =
        EffectiveFilterIndex(sec.ReadInteger("SaveModelDialog.FilterIndex", 1), int(types.size()));
    QString filter = Q(SaveFilter(types)).replace('|', ";;");
    QStringList parts;
    for (const auto& t : types)
        parts << Q(t.Filter.substr(0, t.Filter.find('|')) + " (*" + t.Ext + ")");
    QString chosen = parts[idx - 1];
    const std::string start =
        FBrwFile.empty() ? "3Dモデルデータ" : ForceExtension(FBrwFile, types[size_t(idx - 1)].Ext);
    const QString f =
        QFileDialog::getSaveFileName(this, QString::fromUtf8("3Dモデルの保存先を指定して下さい"),
                                     SaveDialogStart(FBrwFile, Q(start)), parts.join(";;"), &chosen);
    if (f.isEmpty())
        return;
    RememberSaveFolder(f);
    const int got = int(parts.indexOf(chosen)) + 1;
    sec.WriteInteger("SaveModelDialog.FilterIndex", got);
    sec.Flush();
    const TSaveType& t = types[size_t(std::max(got, 1) - 1)];
    const std::string file = ForceExtension(f.toStdString(), t.Ext);
    if (t.Ext != ".orv3d") {
        // DXF through the drawing export library; DWG needs the outside
        // library, which is not offered here.
        const bool ok = t.Ext == ".dxf" && FPlotCtl && SaveModelDxfFile(file, *FPlotCtl);
        if (!ok)
            dwaMessageDlgOwned(this, "保存に失敗しました。", mtError, {mbOK}, 0);
        else
            dwaMessageDlgOwned(this, SaveDoneMessage(file, false, std::nullopt), mtInformation, {mbOK}, 0);
        return;
    }
    if (!SaveModelFile(file))
        dwaMessageDlgOwned(this, "保存に失敗しました。", mtError, {mbOK}, 0);
    else
        dwaMessageDlgOwned(this, SaveDoneMessage(file, true, std::array<int32_t, 4>{1, 3, 1, 0}),
                           mtInformation, {mbOK}, 0);
}

void TKelVM00Form::SavePictureClick() {
    const QString f = QFileDialog::getSaveFileName(
        this, QString::fromUtf8("イメージの保存先を指定して下さい"),
        SaveDialogStart(FBrwFile, QString::fromUtf8("イメージ.JPG")),
        QString::fromUtf8(
            "すべて (*.jpg *.jpeg *.png *.bmp);;JPEG イメージファイル (*.jpg *.jpeg);;ビットマップ "
            "(*.bmp);;Portable Network Graphics (*.png)"));
    if (f.isEmpty())
        return;
    RememberSaveFolder(f);
    if (!SavePicture(f.toStdString()))
        dwaMessageDlgOwned(this, "イメージ保存に失敗しました。", mtError, {mbOK}, 0);
}

void TKelVM00Form::ExecOpen(bool NewWindow) {
    QString dir;
    if (!FBrwFile.empty())
        dir = Q(std::filesystem::path(FBrwFile).parent_path().string());
    else
        for (const auto& h : LoadOpenHistory())
            if (!h.empty() && std::filesystem::exists(h)) {
                dir = Q(std::filesystem::path(h).parent_path().string());
                break;
            }
    const QString f = QFileDialog::getOpenFileName(
        this, QString::fromUtf8(NewWindow ? "新しいウィンドウで図面を開く" : "図面を開く"), dir,
        QString::fromUtf8("Orv 3Dモデルファイル (*.orv3d)"));
    if (!f.isEmpty())
        OpenFile(f.toStdString());
}

void TKelVM00Form::FillReOpenMenu() {
    FReOpenMenu->clear();
    const auto items = ReOpenItems(LoadOpenHistory(), FBrwFile,
                                   [](const std::string& p) { return std::filesystem::exists(p); });
    for (const auto& it : items) {
        if (!it.Visible)
            continue;
        QAction* a = FReOpenMenu->addAction(Q(it.Caption));
        a->setEnabled(it.Enabled);
        connect(a, &QAction::triggered, this, [this, p = it.Path] { OpenFile(p); });
    }
}

void TKelVM00Form::keyPressEvent(QKeyEvent* e) {
    // The hidden key word shows the save modes.
    static const char kWord[] = "ZEZIZUZ";
    if (e->key() == kWord[KelFuncIdx]) {
        if (++KelFuncIdx == int(sizeof kWord - 1)) {
            Action("miSaveMode")->setVisible(true);
            KelFuncIdx = 0;
        }
    } else {
        KelFuncIdx = e->key() == kWord[0] ? 1 : 0; // a wrong key starts the word again
    }
    QMainWindow::keyPressEvent(e);
}

bool TKelVM00Form::eventFilter(QObject* o, QEvent* e) {
    if (o == lblHZoom && e->type() == QEvent::MouseButtonPress) {
        bool ok = false;
        const QString t =
            QInputDialog::getText(this, QString::fromUtf8("標高強調倍率"), QString::fromUtf8("倍率(%)"),
                                  QLineEdit::Normal, QString::number(FVMCtrl.HeightFact()), &ok);
        if (ok)
            if (auto v = ParseHeightFactor(t.toStdString()))
                SetHeightFactor(*v, false);
        return true;
    }
    if (o == GLPanel) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // The second press of a double click carries the double-click
            // flag: with the right or middle button it resets the camera.
            auto* m = static_cast<QMouseEvent*>(e);
            const TShiftState dbl = e->type() == QEvent::MouseButtonDblClick ? ssDouble : 0;
            FVMCtrl.StMouseDown(MouseButtonOf(m->button()), ShiftStateOf(m->modifiers(), m->buttons()) | dbl,
                                int(m->position().x()), int(m->position().y()));
            return true;
        }
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            FVMCtrl.MouseMove(ShiftStateOf(m->modifiers(), m->buttons()), int(m->position().x()),
                              int(m->position().y()));
            GLPanel->update();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(e);
            FVMCtrl.EdMouseDown(MouseButtonOf(m->button()), ShiftStateOf(m->modifiers(), m->buttons()),
                                int(m->position().x()), int(m->position().y()));
            return true;
        }
        case QEvent::Wheel: {
            // One zoom step per notch; no vertical movement is no step
            // (a zero delta would put the zoom back to 100).
            auto* w = static_cast<QWheelEvent*>(e);
            if (cbxRstMagni->view()->isVisible())
                return true;
            const int n = FWheel.Add(w->angleDelta().y());
            bool changed = false;
            for (int i = 0; i < std::abs(n); ++i) {
                if (!FVMCtrl.ChgZoomFactWheel(n > 0 ? 1 : -1, int(w->position().x()), int(w->position().y())))
                    break;
                changed = true;
            }
            if (changed)
                GLPanel->update();
            return true;
        }
        case QEvent::Resize:
            if (FPlotCtl)
                FVMCtrl.OnResize();
            break;
        default:
            break;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void TKelVM00Form::closeEvent(QCloseEvent* e) {
    setEnabled(false);
    FreeDisplayLists();
    SaveStates();
    setEnabled(true);
    e->accept();
}

} // namespace kel
