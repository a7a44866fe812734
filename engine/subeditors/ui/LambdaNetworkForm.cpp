#include "engine/subeditors/ui/LambdaNetworkForm.h"

#include "engine/controls/HelpFile.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/DxfOption.h"
#include "engine/editwin/EditSettings.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/HitTest.h"
#include "engine/subeditors/FigureMove.h"
#include "engine/subeditors/MeasureTools.h"
#include "engine/subeditors/TextTools.h"
#include "engine/subeditors/ViewTools.h"
#include "engine/subeditors/ui/FigMoveForm.h"
#include "engine/subeditors/ui/GridForm.h"
#include "engine/subeditors/ui/MeasureForm.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/KelError.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

#include <cstring>

namespace kel {

namespace {

struct TLamButton {
    QToolButton* TLAMNET00FORM::*Field;
    const char* Name;
    const char* Caption;
    int32_t Tag;
};
constexpr TLamButton kButtons[] = {
    {&TLAMNET00FORM::sbnAddSpot, "sbnAddSpot", "地点追加", 200},
    {&TLAMNET00FORM::sbnDelSpot, "sbnDelSpot", "地点削除", 201},
    {&TLAMNET00FORM::sbnMoveSpot, "sbnMoveSpot", "地点移動", 202},
    {&TLAMNET00FORM::sbnSelectCourse, "sbnSelectCourse", "経路選択", 206},
    {&TLAMNET00FORM::sbnConnectLink, "sbnConnectLink", "リンク接続", 203},
    {&TLAMNET00FORM::sbnDisconnectLink, "sbnDisconnectLink", "リンク切断", 204},
    {&TLAMNET00FORM::sbnSpotInfo, "sbnSpotInfo", "地点情報", 205},
};

TBrelStyle LambdaStyle() {
    TBrelStyle s;
    for (int item :
         {csFontViewBtn, csArrangementBtn, csRedrawBtn, csLayerSetup, csScale, csScaleEdit, csCenterMove})
        s.set(size_t(item));
    return s;
}

TPlotCtl* ReadNetwork(const std::string& file) {
    TPlotCtl* plot = NewPlotCtl();
    try {
        if (LoadDrawingFileChecked(file, plot, nullptr, TBrelReadSkipRec())) {
            brelUpdateDRect(plot, 1000);
            return plot;
        }
    } catch (const std::exception&) {
    }
    DeletePlotCtl(plot);
    return nullptr;
}

} // namespace

std::function<void(const std::string&)>& LambdaMessageHook() {
    static std::function<void(const std::string&)> hook = [](const std::string& text) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("警告"),
                             QString::fromStdString(text));
    };
    return hook;
}

std::function<void(TLAMNET00FORM*)>& LambdaShownHook() {
    static std::function<void(TLAMNET00FORM*)> hook;
    return hook;
}

TLAMNET00FORM::TLAMNET00FORM(ILambdaNetworkEvent* netEvent, const std::string& dovFile,
                             const TDiskSetPaper& paper)
    : TKelAD00Form(NewPlotCtl(), true), FNetEvent(netEvent), FDovFile(dovFile), FPaperSize(paper) {
    setWindowTitle(QStringLiteral("ネットワーク設定"));
    // The buttons at the right end of the short-cut bar, in their order,
    // with separators after the spot buttons and after the link buttons.
    for (const TLamButton& b : kButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setText(QString::fromStdString(b.Caption));
        button->setCheckable(true);
        const int32_t tag = b.Tag;
        connect(button, &QToolButton::clicked, this, [this, tag] { sbnLamToolClick(tag); });
        this->*(b.Field) = button;
    }
    if (tbShortCutBar) {
        auto add = [this](QToolButton* b) { FActions[b] = tbShortCutBar->addWidget(b); };
        add(sbnAddSpot);
        add(sbnDelSpot);
        add(sbnMoveSpot);
        tbShortCutBar->addSeparator();
        add(sbnConnectLink);
        add(sbnDisconnectLink);
        tbShortCutBar->addSeparator();
        add(sbnSpotInfo);
    }
    sbnSelectCourse->hide();
    LinkLambdaEditor(&Model(), {FNetEvent.get(), this});
    Model().SetLuHitTest([this](double x, double y, THitTestEx& req) { return HitOverlay(x, y, req); });
    // The overlay is drawn over every plot of the background.
    Model().SetDrawProc([this](TMgrCtrl* ctx, const gdi::TGdiRect* rect) {
        if (FNet)
            __DovPlot(ctx, FNet, rect, nullptr);
    });
    FNet = ReadNetwork(FDovFile);
}

void TLAMNET00FORM::UpdatePlotColorMode(int32_t& mode, uint32_t& colour) {
    brelGetColorMode(&mode, &colour);
    brelSetColorMode(17, palColor);
}

TLAMNET00FORM::~TLAMNET00FORM() {
    if (FNetEvent) {
        FNetEvent->EditorDestroying(&Model());
        FNetEvent->EditorClosed(this);
    }
    Model().ToolMgr().AllCancel();
    Model().SetLuHitTest(nullptr);
    Model().SetDrawProc(nullptr);
    UnlinkLambdaEditor(&Model());
    if (FNet)
        DeletePlotCtl(FNet);
}

int32_t TLAMNET00FORM::QueryInterface(const TKelGuid& iid, void** out) {
    if (!out)
        return kNoInterface;
    *out = nullptr;
    if (iid == IID_ILambdaInterface) {
        *out = static_cast<ILambdaInterface*>(this);
        return 0;
    }
    return kNoInterface;
}

void TLAMNET00FORM::ReloadNetwork() {
    Model().ToolMgr().AllCancel();
    if (FNet)
        DeletePlotCtl(FNet);
    FNet = ReadNetwork(FDovFile);
    DovPlot();
}

void TLAMNET00FORM::StartCourseSelection() {
    TBrelToolManager& mgr = Model().ToolMgr();
    if (mgr.ToolFlg() == kToolSelectCourse)
        mgr.Cancel();
    sbnLamToolClick(206);
}

void TLAMNET00FORM::sbnLamToolClick(int32_t tag) {
    if (tag < 200 || tag > 206)
        return;
    TBrelToolManager& mgr = Model().ToolMgr();
    const int32_t tool = tag - 8;
    if (mgr.ToolFlg() == tool)
        mgr.Cancel(); // a second click on the down button ends its tool
    else
        mgr.SetToolFlg(tool);
    ShowGuideMes(0);
    SyncButtons();
}

void TLAMNET00FORM::SyncButtons() {
    const int32_t tool = Model().ToolMgr().ToolFlg();
    for (const TLamButton& b : kButtons)
        (this->*(b.Field))->setChecked(tool == b.Tag - 8);
}

void TLAMNET00FORM::SetMode(int32_t mode) {
    sbnSelectCourse->hide();
    const bool edit = mode == 1;
    for (const TLamButton& b : kButtons) {
        QToolButton* button = this->*(b.Field);
        if (b.Tag == 206)
            continue;
        auto it = FActions.find(button);
        if (it != FActions.end())
            it->second->setVisible(edit);
        else
            button->setVisible(edit);
    }
}

void TLAMNET00FORM::PageLoaded() {
    TPlotCtl* plot = Model().GetPlotCtl();
    TSetViewAngle* view = nullptr;
    if (plot)
        std::memcpy(&view, reinterpret_cast<const char*>(plot) + offsetof(TPlotCtl, lpViewAngle),
                    sizeof view);
    if (!view)
        return;
    TSetViewAngle v;
    std::memcpy(&v, view, sizeof v);
    LambdaRemapPaper(v, FPaperSize);
    std::memcpy(view, &v, sizeof v);
    Model().SetViewAngle(v);
}

namespace {

// A help file's page at a context; its contents page without a context
// (0 or less) or when the context has no page.
bool OpenHelpAt(const AnsiString& ansiFile, int32_t context) {
    if (ansiFile.empty())
        return false;
    if (context > 0 && HelpFileCommandA(ansiFile.bytes(), HELP_CONTEXT, context) != 0)
        return true;
    return HelpFileCommandA(ansiFile.bytes(), HELP_CONTENTS, 0) != 0;
}

} // namespace

bool TLAMNET00FORM::Contents1Click() {
    if (!FNetEvent)
        return false;
    AnsiString file;
    int32_t context = 0;
    FNetEvent->GetHelpInfo(&Model(), 0, file, context);
    return OpenHelpAt(file, context);
}

bool TLAMNET00FORM::itmHelpClick() {
    TBrelToolManager& mgr = Model().ToolMgr();
    TBrelTool* tool = mgr.CurTool();
    const int32_t id = tool ? tool->ToolFlg() : 0;
    if (id >= kToolAddSpot && id <= kToolDisconnectLink)
        return OpenHelpAt(ToAnsi(tool->HelpFile()), tool->ContextID());
    // The window's own help, also for the spot-information and route tools.
    int32_t context = Model().GetGeneHelpContext(mgr.GetDwaHelpGeneFlg());
    if (context <= 0)
        context = mgr.ContextID();
    return OpenHelpAt(Model().GetGeneHelpFile(), context);
}

bool TLAMNET00FORM::HitOverlay(double dX, double dY, THitTestEx& req) {
    if (!FNet)
        return false;
    const gdi::TGdiRect r = Model().GetHitRect(dX, dY);
    // The overlay's figure rectangles at the window's current view.
    brelCalcClipRect(Model().GetGrCtl(), FNet, nullptr);
    brelCalcRect(Model().GetGrCtl(), FNet);
    THitTestRecAry list;
    if (!brelHitTestEx2(Model().GetGrCtl(), FNet, &r, &req, &list) || list.empty())
        return false;
    // A figure with a group number is preferred.
    const THitTestRec* pick = &list.front();
    for (const THitTestRec& h : list)
        if (h.HitHead && h.HitHead->nGroupNo != 0) {
            pick = &h;
            break;
        }
    req.lpHeader = pick->HitHead;
    req.lpBlock = pick->HitHead ? pick->HitHead->lpParent : nullptr;
    req.SetCord(pick->Cord);
    return req.lpHeader != nullptr;
}

void TLAMNET00FORM::showEvent(QShowEvent* e) {
    TKelAD00Form::showEvent(e);
    if (!FShownOnce) {
        FShownOnce = true;
        if (FNetEvent)
            FNetEvent->EditorShown(&Model());
    }
}

void RegisterLambdaEditorTools() {
    // Each step is once of its own; the settings start first, as with the
    // first window.
    EnsureLibraryStarted();
    RegisterViewTools();
    RegisterLambdaTools();
    RegisterTextTools();
    RegisterFigureMoveTool();
    RegisterMeasureTools();
    InstallMeasureForm();
    InstallFigMoveForm();
    RegisterGridTool();
}

bool OpenLambdaNetworkEditor(int32_t mode, const char* backFile, const char* dovFile,
                             const TDiskSetPaper* paper, int32_t colorNo, ILambdaNetworkEvent* netEvent) {
    const std::string problem = LambdaOpenError(backFile, dovFile);
    if (!problem.empty()) {
        if (LambdaMessageHook())
            LambdaMessageHook()(problem);
        return false;
    }
    RegisterLambdaEditorTools();
    // The empty background, when none is named, lives for this opening only.
    std::unique_ptr<TLambdaTempBackground> temp;
    std::string background = backFile ? backFile : "";
    if (background.empty()) {
        temp = std::make_unique<TLambdaTempBackground>();
        background = temp->Path();
    }
    TDovFileList entry{};
    entry.SetData(ToAnsi(background), AnsiString());
    TDiskSetPaper hostPaper{};
    if (paper)
        std::memcpy(&hostPaper, paper, sizeof hostPaper);
    QPointer<TLAMNET00FORM> form = new TLAMNET00FORM(netEvent, dovFile, hostPaper);
    try {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->SetMode(mode);
        {
            // The colour number's RGB value in the 64 colour mode.
            int32_t oldMode = 0;
            uint32_t oldColour = 0;
            brelGetColorMode(&oldMode, &oldColour);
            brelSetColorMode(64, oldColour);
            form->SetPalColor(brelColorNoToRef(nullptr, nullptr, colorNo));
            brelSetColorMode(oldMode, oldColour);
        }
        TEditWindow& w = form->Model();
        w.SetModified(true);
        w.SetPlotAxisMode(1);
        w.SetDovList(1, &entry);
        form->SetStyle(LambdaStyle());
        if (!w.SetZuIdx(0))
            throw EKelError(background + "は存在しないファイルです");
        // Without the host's paper the page keeps its own.
        if (paper)
            form->PageLoaded();
        form->setWindowTitle(QStringLiteral("ネットワーク設定"));
    } catch (const std::exception& e) {
        delete form.data();
        if (LambdaMessageHook())
            LambdaMessageHook()(e.what());
        return false;
    }
    if (netEvent)
        netEvent->EditorOpened(form.data());
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(form.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    bool closed = false;
    // The modal run ends when the window is closed (it deletes itself later).
    struct TCloseWatch : QObject {
        bool* Closed;
        QEventLoop* Loop;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Close && e->isAccepted()) {
                *Closed = true;
                Loop->quit();
            }
            return false;
        }
    } watch;
    watch.Closed = &closed;
    watch.Loop = &loop;
    form->installEventFilter(&watch);
    form->resize(900, 700);
    form->show();
    // The fit once the drawing area has its size.
    form->Model().AutoZoom();
    if (LambdaShownHook())
        LambdaShownHook()(form.data());
    if (form && form->isVisible())
        loop.exec();
    if (form)
        form->removeEventFilter(&watch);
    if (netEvent)
        netEvent->EditorClosed(form ? form.data() : nullptr);
    return true;
}

} // namespace kel

using namespace kel;

extern "C" {
void brelEditLambdaNetwork(const char* lpBackFile, const char* lpDovFile, const TDiskSetPaper* lpPaper,
                           int32_t ColorNo, ILambdaNetworkEvent* NetEvent) {
    CBoundaryVoid([&] { OpenLambdaNetworkEditor(1, lpBackFile, lpDovFile, lpPaper, ColorNo, NetEvent); });
}
void brelLambdaSelectRoute(const char* lpBackFile, const char* lpDovFile, const TDiskSetPaper* lpPaper,
                           int32_t ColorNo, ILambdaNetworkEvent* NetEvent) {
    CBoundaryVoid([&] { OpenLambdaNetworkEditor(0, lpBackFile, lpDovFile, lpPaper, ColorNo, NetEvent); });
}
}
