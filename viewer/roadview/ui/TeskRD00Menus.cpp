// The road window's menus: the menu bar of the stand-alone viewer, the hosted window's menus one function a
// group, the reopen, viewpoint and route lists.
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
#include "engine/controls/ui/ProgressForm.h"
#include "engine/glview/GLOffscreen.h"
#include "engine/glview/ui/MouseInput.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QToolBar>

#include <algorithm>
#include <filesystem>
#include <tuple>
namespace kel {

using namespace roadform;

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
            SaveSettingsOrSay();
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

} // namespace kel
