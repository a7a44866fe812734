#include "engine/editwin/EditWindow.h"
#include "engine/editwin/internal/PageLux.h"

#include "alignment/Sorvan.h"
#include "core/base/ScopedSetter.h"
#include "core/values/TempFiles.h"
#include "engine/controls/MessageDlg.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/dovcalc/PointPick.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelColor.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/drawing/FreedFigures.h"
#include "engine/drawing/HeaderServices.h"
#include "engine/editwin/internal/DrawPassScope.h"
#include "engine/editwin/internal/FigureVertices.h"
#include "engine/editwin/internal/RingArea.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/BlockLayout.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureFilters.h"
#include "platform/mathul/Mathul.h"
#include "platform/sys/KelError.h"
#include "platform/win/OpenFileMark.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kel {

uint32_t IEditWindowHost::TickCount() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::shared_ptr<TEditWindow> TEditWindow::Create(TPlotCtl* plot, bool owned, IEditWindowHost* host) {
    std::shared_ptr<TEditWindow> w(new TEditWindow(plot, owned, host));
    w->FSelf = w;
    return w;
}

TEditWindow::TEditWindow(TPlotCtl* plot, bool owned, IEditWindowHost* host)
    : FHost(host ? host : &FDefaultHost), FPlot(plot), FOwned(owned), FView(*this) {
    FUndo = std::make_unique<TUndoManager>(this);
    FToolMgr = std::make_unique<TBrelToolManager>(this);
    FOwnLux = std::shared_ptr<TLuxFile>(NewLuxFile().release(), TLuxDeleter{});
    FLux = FOwnLux.get();
    if (FPlot && FPlot->lpViewAngle[0])
        FView.SetView(FPlot->lpViewAngle[0]);
}

TEditWindow::~TEditWindow() {
    // Tools and undo items go first: they still talk to the window.
    FToolMgr.reset();
    FSelectUndo.reset();
    FUndo.reset();
    FSelectList.EndSelectUndo();
    FreeMoveFigInfo(FFigInfo);
    FHost->SendToHost(EWM_HOST_DESTROYED, reinterpret_cast<uintptr_t>(this), 0);
    FSelectList.Clear();
    if (FOwned && FPlot)
        DeletePlotCtl(FPlot);
}

void TEditWindow::SetDevice(gdi::TGdiDevice* dev) noexcept {
    FDevice = dev;
    FView.GrCtrl().vphDC = dev;
}

void TEditWindow::SetClientSize(int32_t W, int32_t H) {
    FView.SetClientSize(W, H);
    FView.UpdateLayout();
    FView.UpdateViewRect();
}

void TEditWindow::SetPages(const std::vector<TDovFileList>& pages, int32_t current) {
    FPages = pages;
    FTextTransparentAry.assign(pages.size(), 1);
    FOutFileNameAry.assign(pages.size(), AnsiString());
    FOpeParamAry.assign(pages.size(), TOperateParamRec{true, 0});
    FZuIdx = current >= 0 && current < int32_t(pages.size()) ? current : -1;
    FOpeParam = FZuIdx >= 0 ? FOpeParamAry[size_t(FZuIdx)] : TOperateParamRec{true, 0};
}

bool TEditWindow::TextTransparent(int32_t page) const {
    return page >= 0 && page < int32_t(FTextTransparentAry.size()) && FTextTransparentAry[size_t(page)] != 0;
}

// ---------------------------------------------------------------------------
// View host

void TEditWindow::DovPlot() {
    FHost->DovPlot();
}
void TEditWindow::PlotModifiedRect(const gdi::TGdiRect& r) {
    FHost->PlotRect(r);
}
void TEditWindow::RepaintOverlay() {
    FHost->RepaintOverlay();
}
void TEditWindow::ShowWarning(const std::string& text) {
    FHost->ShowWarning(text);
}
bool TEditWindow::CursorPos(int32_t& x, int32_t& y) {
    return FHost->CursorPos(x, y);
}
uint32_t TEditWindow::TickCount() {
    return FHost->TickCount();
}
bool TEditWindow::StartSettleTimer(uint32_t ms) {
    return FHost->StartSettleTimer(ms);
}
void TEditWindow::CopyBackBitmap(const gdi::TGdiRect& source, const gdi::TGdiRect& dest) {
    FHost->CopyBackBitmap(source, dest);
}

TBlock* TEditWindow::OperationBlock() const noexcept {
    if (!FPlot || FOpeParam.opMainParam || FOpeParam.opBlkNo == 0)
        return nullptr;
    for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
        if (b->nBlock == FOpeParam.opBlkNo)
            return b->nSpMode != 0 ? b : nullptr;
    return nullptr;
}

TMgrCtrl* TEditWindow::OperatedBlockContext() {
    const TBlock* b = OperationBlock();
    if (!b)
        return nullptr;
    // The view's context is prepared by the caller; the block's placement
    // is laid over a copy of it.
    SetupBlockMgrCtrl(&FOpeBlockCtl, &FView.GrCtrl(), FPlot, b);
    return &FOpeBlockCtl;
}

TBlockSpInfo* TEditWindow::OperatedBlockPlacement() {
    TBlock* b = OperationBlock();
    return b ? &b->SpInfo : nullptr;
}

void TEditWindow::ChangeViewNum(int32_t z, int32_t ph, int32_t pv) {
    TSetViewAngle* view = FPlot ? FPlot->lpViewAngle[0] : nullptr;
    const bool unscaled = view && view->nScale == 0;
    constexpr int32_t kKeepZoom = 1; // the page change state msNone
    FView.ChangeView(view, z, ph, pv, FPageChangeState == kKeepZoom);
    if (!view) {
        FView.SetView(nullptr);
        FView.ResetZoomForFit();
        FView.AutoZoom();
    }
    if (unscaled)
        FitScale();
}

std::string TEditWindow::GetTempDrawingName() {
    return MakeTempFileName(".dov");
}

bool TEditWindow::GetHostLuMode() {
    if (HasStyle(FCadStyle, kStyleDebug))
        return true;
    return FLuInterface && FLuInterface->GetLuMode();
}

void TEditWindow::RecordViewUndo(bool mergeViewPos) {
    if (!FPlot || !FPlot->lpViewAngle[0])
        return;
    TUndoItem* item = FUndo->CurItem();
    if (mergeViewPos && dynamic_cast<TViewPosUndo*>(item)) {
        // Successive view moves make one step: the redo tail goes and the
        // current item is recorded again.
        FUndo->Clear(FUndo->Index());
        item = FUndo->CurItem();
        item->Clear();
    } else {
        item = FUndo->AddUndoData(ueViewPos);
    }
    item->AddUndoHead(FPlot->lpViewAngle[0], -1);
}

// ---------------------------------------------------------------------------
// Redraws and notifications

void TEditWindow::AllRedraw() {
    FHost->DovPlot();
}

namespace {

void ReleaseCurRgn(TPlotCtl* plot) noexcept {
    if (gdi::TGdiRegion* r = plot->hCurRgn)
        r->Release();
    plot->hCurRgn = nullptr;
}

} // namespace

void TEditWindow::TempDraw(gdi::TGdiDevice* dc, int32_t mx, int32_t my, const std::vector<THeader*>& list) {
    if (!dc || !FPlot || list.empty() || FDrawTerminated)
        return;
    TMgrCtrl ctx = FView.GrCtrl();
    FView.PrepareContext(ctx);
    ctx.vphDC = dc;
    int32_t sx = 0, sy = 0;
    FView.ScrollOffset(sx, sy);
    gdi::TGdiRect clip = FView.ViewBox().Rect();
    clip.left -= mx, clip.right -= mx, clip.top -= my, clip.bottom -= my;
    const TDrawPassScope scope(sx - mx, sy - my, clip, FBackColorFlg);
    // The block contexts draw onto the device for the while; each gets its
    // own device back, and no clip region of the device stays selected.
    std::vector<std::pair<TMgrCtrl*, HMGRDC>> devices;
    for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
        if (b->BlkCtl)
            devices.emplace_back(b->BlkCtl, b->BlkCtl->vphDC);
    const TScopeRestore back([plot = FPlot, &devices] {
        for (auto& [c, d] : devices)
            c->vphDC = d;
        ReleaseCurRgn(plot);
    });
    brelCalcClipRect(&ctx, FPlot, nullptr);
    ReleaseCurRgn(FPlot);
    brelUpdateGrCtrlDC(FPlot, dc);
    for (THeader* h : list) {
        if (FDrawTerminated)
            break;
        if (!h)
            continue;
        // A figure of no block (a tool's detached copy) draws through the
        // window's context.
        TMgrCtrl* blk = h->lpParent ? h->lpParent->BlkCtl : &ctx;
        if (!blk)
            continue;
        SelectBlockClip(blk, FPlot, h);
        PlotHeaderByType(blk, FPlot, h);
    }
}

void TEditWindow::TempDrawMgr(gdi::TGdiDevice* dc, int32_t mx, int32_t my,
                              const std::function<void(TMgrCtrl*)>& proc) {
    if (!dc || !proc || FDrawTerminated || !FPlot)
        return;
    TMgrCtrl ctx = FView.GrCtrl();
    FView.PrepareContext(ctx);
    ctx.vphDC = dc;
    int32_t sx = 0, sy = 0;
    FView.ScrollOffset(sx, sy);
    const TDrawPassScope scope(sx - mx, sy - my, FView.ViewBox().Rect(), FBackColorFlg);
    proc(&ctx);
}

void TEditWindow::WorkRedraw() {
    FHost->RepaintOverlay();
}

void TEditWindow::UpdateDRect() {
    if (!FPlot)
        return;
    if (FRectPassDefer > 0) {
        if (FreedFigureCount() == FRectPassFreed) {
            FRectPassDue = true;
            return;
        }
        FRectPassDue = false;
    }
    // The full pass stands for the pass of any edits waiting.
    FRectPassRenew = false;
    FRectPassAdded.clear();
    FView.PrepareContext(FView.GrCtrl());
    // The refill of the area index runs only from range flag 0: without it
    // the index's lists were emptied and every figure left the area plots.
    FPlot->nRangeFlg = 0;
    brelUpdateDRect(FPlot, FView.vScale());
    brelCalcRect(&FView.GrCtrl(), FPlot);
    FRectPassFreed = FreedFigureCount();
}

TEditWindow::TRectPassScope::TRectPassScope(TEditWindow& w) : FWindow(w) {
    if (w.FRectPassDefer++ == 0)
        w.FRectPassFreed = FreedFigureCount();
}

void TEditWindow::FiguresLeftIndex() {
    // Figures waiting for their entries may be among those freed.
    if (!FRectPassAdded.empty()) {
        FRectPassAdded.clear();
        FRectPassDue = FRectPassDue || FRectPassRenew;
    }
    FRectPassFreed = FreedFigureCount();
    // Nor were they in the last refill's record of the chains.
    RefillOutlivesFreedFigures(FPlot);
}

void TEditWindow::UpdateEditedDRect() {
    if (!FPlot)
        return;
    if (FreedFigureCount() != FRectPassFreed || FRectPassDue) {
        UpdateDRect();
        return;
    }
    FRectPassRenew = true;
    if (FRectPassDefer == 0)
        RenewEditedRects();
}

void TEditWindow::RenewEditedRects() {
    FRectPassRenew = false;
    std::vector<THeader*> added;
    added.swap(FRectPassAdded);
    // Only figures the index followed out have been freed since the last
    // pass: the refill's record holds no freed figure.
    if (FreedFigureCount() != FRectPassFreed) {
        UpdateDRect();
        return;
    }
    FView.PrepareContext(FView.GrCtrl());
    const int32_t scale = FView.vScale();
    const bool kept =
        added.empty() ? RenewTextSizeRects(FPlot, scale) : AppendFiguresToIndex(FPlot, scale, added);
    if (!kept) {
        UpdateDRect();
        return;
    }
    brelCalcRect(&FView.GrCtrl(), FPlot);
    FRectPassFreed = FreedFigureCount();
}

bool TEditWindow::TakeLayerFiguresOutOfIndex(std::initializer_list<int> layers) {
    if (!FPlot)
        return false;
    if (!FRectPassDue && FreedFigureCount() == FRectPassFreed && FRectPassAdded.empty() &&
        TakeLayerFiguresOutOfRefill(FPlot, FView.vScale(), layers))
        return true;
    EmptyIndexForRefill(FPlot, layers);
    return false;
}

bool TEditWindow::RenewLayerTailInIndex(std::initializer_list<int> layers, const std::vector<THeader*>& old,
                                        const std::vector<THeader*>& figures) {
    if (!FPlot)
        return false;
    if (!FRectPassDue && FreedFigureCount() == FRectPassFreed && FRectPassAdded.empty() &&
        RenewLayerTailInRefill(FPlot, FView.vScale(), layers, old, figures)) {
        FRectPassRenew = true;
        if (FRectPassDefer == 0)
            RenewEditedRects();
        return true;
    }
    EmptyIndexForRefill(FPlot, layers);
    UpdateDRect();
    return false;
}

TEditWindow::TRectPassScope::~TRectPassScope() {
    if (--FWindow.FRectPassDefer > 0)
        return;
    if (FWindow.FRectPassDue) {
        FWindow.FRectPassDue = false;
        FWindow.UpdateDRect();
    } else if (FWindow.FRectPassRenew) {
        FWindow.RenewEditedRects();
    }
}

void TEditWindow::RegisterFigures(const std::vector<THeader*>& figures) {
    if (!FPlot || figures.empty())
        return;
    if (!FPlot->AreaHed || figures.size() > 4096) {
        // Many figures at once: entered after the others where they end
        // the drawing and the rest stands as the last refill left it, else
        // the full pass.
        if (FPlot->AreaHed && FPlot->nRangeFlg == 1 && !FRectPassDue &&
            FreedFigureCount() == FRectPassFreed) {
            FRectPassAdded.insert(FRectPassAdded.end(), figures.begin(), figures.end());
            FRectPassRenew = true;
            if (FRectPassDefer == 0)
                RenewEditedRects();
            return;
        }
        UpdateDRect();
        return;
    }
    // One figure at a time: out of the index, its rectangle, back in.
    for (THeader* h : figures) {
        RemoveHeaderArea(FPlot, h);
        brelUpdateOneDRect(FPlot, FView.vScale(), h);
        RegisterHeaderArea(FPlot, h);
        UpdateOneIRect(FPlot, h);
    }
}

void TEditWindow::ShowGuideMes(unsigned shift) {
    FGuideText = FToolMgr ? FToolMgr->GetGuideMessage(shift) : std::string();
}

TSnapRec TEditWindow::GetSnapData() {
    TSnapRec s = FSnap;
    if (!FHost->SnapAvailable())
        s.bSnap = false;
    return s;
}

void TEditWindow::SetHelp_GuiBtn(const AnsiString& file, int32_t context, const AnsiString& hint) {
    FGuiHelp = file;
    FGuiHelpContext = context;
    FHost->SetGuiButtonHint(hint);
}

void TEditWindow::FitScale() {
    FNotifyAutoScale = true;
    TSetViewAngle* view = FPlot ? FPlot->lpViewAngle[0] : nullptr;
    if (!FAutoScalePass && view) {
        // The extent: the drawing plotted at 100 % into a context that only
        // accumulates what would be drawn.
        TMgrCtrl ctx{};
        FView.PrepareContextAt(ctx, 100);
        ctx.nModeFlag = (ctx.nModeFlag & ~0xFF) | 1;
        mgrLimInit(&ctx);
        const int32_t previous = mgrGetAutoScalePitch();
        mgrSetAutoScalePitch(int32_t(FAutoScalePitch));
        brelPlot(&ctx, FPlot, nullptr);
        if (FExtraAutoScale)
            FExtraAutoScale(ctx);
        int32_t scale = 1000;
        double X = 0, Y = 0;
        const double* L = ctx.LimPoint;
        if (L[0] <= L[2] && L[1] <= L[3]) {
            const TDiskSetPaper& paper = view->PaperSize;
            scale = mgrGetLimScaleMgn(&ctx, paper.nLeft + paper.nRight, paper.nTop + paper.nBottom);
            const double cx = (L[0] + L[2]) / 2, cy = (L[1] + L[3]) / 2, a = view->dAngle;
            X = cx * std::cos(a) + cy * std::sin(a);
            Y = -cx * std::sin(a) + cy * std::cos(a);
        }
        mgrSetAutoScalePitch(previous);
        // With scale pitches the page's own default scale wins; the centre
        // then stays.
        const int32_t def =
            HasStyle(FCadStyle, kStyleScalePitch) && FZuIdx >= 0 && FZuIdx < int32_t(FDefScaleAry.size())
                ? FDefScaleAry[size_t(FZuIdx)]
                : 0;
        if (def > 0) {
            FView.SetvScale(def);
        } else {
            FView.SetvScale(scale);
            FView.SetvX(X);
            FView.SetvY(Y);
        }
    }
    FView.ResetZoomForFit();
    FView.AutoZoom();
    FModified = true;
    ParamNotify();
}

void TEditWindow::MakeFigInfo() {
    if (!FPlot)
        return;
    const int64_t param =
        FOpeParam.opMainParam || FOpeParam.opBlkNo == 0 ? 0 : int64_t(FOpeParam.opBlkNo) << 32;
    MakeMoveFigInfo(&FView.GrCtrl(), FPlot, param, FFigInfo);
}

void TEditWindow::ParamNotify() {
    if (!FEnableParamNotify)
        return;
    const bool executing = FToolMgr && FToolMgr->IsExecuting();
    const TScopedSetter inNotify(FInParamNotify);
    if (executing)
        FInParamNotify = true;
    MakeFigInfo();
    if (FModifiedProc) {
        int32_t z = 0, h = 0, v = 0;
        FView.GetViewPos(z, h, v);
        FFigInfo.nZoom = z;
        FFigInfo.nHorizPos = h;
        FFigInfo.nVertiPos = v;
        FFigInfo.bAutoScale = FNotifyAutoScale;
        FModifiedProc(FuID, &FFigInfo);
    }
    FNotifyAutoScale = false;
}

// ---------------------------------------------------------------------------
// Interface identity and simple properties

int32_t TEditWindow::QueryInterface(const TKelGuid& iid, void** obj) {
    if (!obj)
        return kNoInterface;
    *obj = nullptr;
    if (iid == IID_IBrelInterface)
        *obj = static_cast<IBrelInterface*>(this);
    else if (iid == IID_IBrelHelpContext)
        *obj = static_cast<IBrelHelpContext*>(this);
    else if (iid == IID_ILuInterface && FLuInterface)
        *obj = FLuInterface.get();
    return *obj ? 0 : kNoInterface;
}

int32_t TEditWindow::GetExeType() {
    // The suite's host programs by their base names: the road design
    // program first, the height-editing program last.
    static const char* const kHosts[6] = {"TESKROAD",  "TESKHOST2", "TESKHOST3",
                                          "TESKHOST4", "TESKHOST5", "TESKLU"};
    std::string base = FszExeName;
    if (auto slash = base.find_last_of("/\\"); slash != std::string::npos)
        base = base.substr(slash + 1);
    if (auto dot = base.find_last_of('.'); dot != std::string::npos)
        base = base.substr(0, dot);
    for (char& c : base)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    for (int i = 0; i < 6; ++i)
        if (base == kHosts[i]) {
            if (i == 0 && (HasStyle(FCadStyle, kStyleLuFunctions) || HasStyle(FCadStyle, kStyleDebug)))
                return 6;
            return i + 1;
        }
    return 0;
}

void TEditWindow::SetScalePitch(int32_t v) {
    FView.SetSclPitch(v <= 0 ? 1 : v);
    FCadStyle.set(size_t(kStyleScalePitch));
    FView.SetScalePitchStyle(true);
}

void TEditWindow::SetRotatePitch(int32_t v) {
    FView.SetRotatePitch(v <= 0 || v >= 360 ? 0 : v);
}

void TEditWindow::SetPlotAxisMode(int32_t v) {
    FPlotAxisMode = v;
    FView.SetPlotAxisMode(v);
}

void TEditWindow::SetDrawOrder(bool v) {
    FValidDrawOrder = true;
    FGetDrawOrderType = v ? 1 : 0;
}

AnsiString TEditWindow::GetOutFileName(int32_t nIdx) {
    if (nIdx < 0 || nIdx >= int32_t(FPages.size()))
        return {};
    if (!FOutFileNameAry[size_t(nIdx)].empty())
        return FOutFileNameAry[size_t(nIdx)];
    const TDovFileList& e = FPages[size_t(nIdx)];
    return AnsiString(std::string(e.lpFileName, strnlen(e.lpFileName, sizeof e.lpFileName)));
}

void TEditWindow::SetOutFileName(int32_t nIdx, const AnsiString& v) {
    if (nIdx >= 0 && nIdx < int32_t(FPages.size()))
        FOutFileNameAry[size_t(nIdx)] = v;
}

AnsiString TEditWindow::CurFileName() {
    if (FZuIdx < 0 || FZuIdx >= int32_t(FPages.size()))
        return {};
    const TDovFileList& e = FPages[size_t(FZuIdx)];
    return AnsiString(std::string(e.lpFileName, strnlen(e.lpFileName, sizeof e.lpFileName)));
}

bool TEditWindow::GetViewAngle(TSetViewAngle& v) {
    if (!FPlot || !FPlot->lpViewAngle[0])
        return false;
    v = *FPlot->lpViewAngle[0];
    return true;
}

void TEditWindow::ResetViewAngle() {
    if (TBlockSpInfo* sp = OperatedBlockPlacement()) {
        sp->dSpAngle = 0;
        FView.SetUpdateRectFlag();
    } else {
        FView.SetvAngle(0);
    }
    FHost->DovPlot();
    FView.RefreshLabels();
    FModified = true;
    ParamNotify();
}

void TEditWindow::SetMainBlockNo(int32_t zuIdx, int32_t blkNo) {
    if (zuIdx < 0 || zuIdx >= int32_t(FOpeParamAry.size()))
        return;
    FOpeParamAry[size_t(zuIdx)] = {false, blkNo};
    if (zuIdx == FZuIdx) {
        FOpeParam = FOpeParamAry[size_t(zuIdx)];
        // The labels show the block's scale and angle now; hover feedback
        // follows the cursor again.
        FView.RefreshLabels();
        FHost->RefreshMouseCursor();
    }
}

int32_t TEditWindow::GetMainBlockNo(int32_t zuIdx) {
    if (zuIdx < 0 || zuIdx >= int32_t(FOpeParamAry.size()) || FOpeParamAry[size_t(zuIdx)].opMainParam)
        return 0;
    return FOpeParamAry[size_t(zuIdx)].opBlkNo;
}

void TEditWindow::CallGuiSetupEvent(int32_t groupNo) {
    DbgAddStringP("Drafton", "Group番号 : " + std::to_string(groupNo));
    if (FNotifyGuiEdit)
        FNotifyGuiEdit(this, groupNo);
}

int32_t TEditWindow::CallGuiSetupCursor(int32_t groupNo) {
    if (FGetGuiCursor)
        return FGetGuiCursor(groupNo);
    return groupNo != 0 ? -21 : -18;
}

int32_t TEditWindow::GetGeneHelpContext(TDwaHelpGene request) {
    if (request == mhNone || !FGeneHelpEvent)
        return -1;
    return FGeneHelpEvent(request);
}

// ---------------------------------------------------------------------------
// Hit box, hit tests and point snaps

void TEditWindow::UpdateHitBoxSize(int32_t curX, int32_t curY) {
    bool snap;
    if (TBrelTool* t = FToolMgr ? FToolMgr->WorkingTool() : nullptr)
        snap = t->HitMode();
    else
        snap = FSnap.bSnap;
    FHitBoxSize = snap ? kHitBoxSnap : kHitBoxPlain;
    FHitBoxCX = curX;
    FHitBoxCY = curY;
}

gdi::TGdiRect TEditWindow::GetHitRect(double dX, double dY) {
    double cx = 0, cy = 0;
    FView.ConvAxis1(dX, dY, cx, cy);
    const double h = FHitBoxSize / 2.0;
    return {int32_t(std::trunc(cx - h + 0.5)), int32_t(std::trunc(cy - h + 0.5)),
            int32_t(std::trunc(cx + h + 0.5)), int32_t(std::trunc(cy + h + 0.5))};
}

bool TEditWindow::HitTest(double dX, double dY, THitTestEx& req) {
    if (!Searchable())
        return false;
    const gdi::TGdiRect r = GetHitRect(dX, dY);
    return brelHitTestEx(&FView.GrCtrl(), FPlot, &r, &req);
}

bool TEditWindow::HitTestEx(double dX, double dY, THitTestEx& req, std::vector<THitTestRec>& list) {
    list.clear();
    if (!Searchable())
        return false;
    const gdi::TGdiRect r = GetHitRect(dX, dY);
    return brelHitTestEx2(&FView.GrCtrl(), FPlot, &r, &req, &list);
}

bool TEditWindow::HitTestGrp(double dX, double dY, THitTestEx& req) {
    THitTestRecAry list;
    if (!HitTestEx(dX, dY, req, list) || list.empty())
        return false;
    const THitTestRec* pick = &list.front();
    for (const THitTestRec& r : list)
        if (r.HitHead && r.HitHead->nGroupNo != 0) {
            pick = &r;
            break;
        }
    req.lpHeader = pick->HitHead;
    req.lpBlock = pick->HitHead->lpParent;
    req.BlockNo = req.lpBlock ? req.lpBlock->nBlock : 0;
    req.SetCord(pick->Cord);
    return true;
}

int32_t TEditWindow::HitTest_Select(double dX, double dY) {
    if (!Searchable() || FSelectList.Count() == 0)
        return -1;
    std::vector<THeader*> heads;
    heads.reserve(size_t(FSelectList.Count()));
    for (int32_t i = 0; i < FSelectList.Count(); ++i)
        heads.push_back(FSelectList.Headers(i));
    const gdi::TGdiRect r = GetHitRect(dX, dY);
    return HitTestList(&FView.GrCtrl(), FPlot, r, heads);
}

bool TEditWindow::SnapResult(bool found, const TPointX& p, const THitTestEx& req, int32_t tanFlg,
                             THitInfo& info) {
    if (!found) {
        info.HitXYD.dS = -1.0;
        info.HitShape = nullptr;
        return false;
    }
    info.HitXYD.dX = p.dX;
    info.HitXYD.dY = p.dY;
    info.HitXYD.dZ = p.dZ;
    info.HitShape = req.lpHeader;
    info.Cord = req.Cord();
    info.iTanFlg = tanFlg;
    return true;
}

bool TEditWindow::GetTanten(double dX, double dY, THeader* noHit, int32_t noHitFlg, THitInfo& info) {
    THitTestEx req;
    req.lpHeader = noHit;
    req.BlockNo = noHitFlg;
    TTanRec tan{};
    const bool found =
        FPlot && PickEndPoint(&FView.GrCtrl(), FPlot, GetHitRect(dX, dY), req, tan) && tan.lpHead;
    if (found)
        info.HitXYD.dS = tan.dSS;
    return SnapResult(found, tan.dPnt, req, tan.iFlg, info);
}

bool TEditWindow::GetChoten(double dX, double dY, THitInfo& info) {
    THitTestEx req;
    req.lpHeader = info.HitShape;
    TTanRec tan{};
    const bool found =
        FPlot && PickVertex(&FView.GrCtrl(), FPlot, GetHitRect(dX, dY), req, tan) && tan.lpHead;
    if (found) {
        info.HitXYD.dS = 0;
        req.SetCord(tan.iFlg);
    }
    return SnapResult(found, tan.dPnt, req, tan.iFlg, info);
}

bool TEditWindow::GetInterPoint(double dX, double dY, THitInfo& info) {
    THitTestEx req;
    TPointX p;
    TPlotCtl* plots[1] = {FPlot};
    const bool found = FPlot && kel::GetInterPoint(&FView.GrCtrl(), 1, plots, GetHitRect(dX, dY), req, p);
    if (found)
        info.HitXYD.dS = 0;
    return SnapResult(found, p, req, 0, info);
}

bool TEditWindow::GetEnshin(double dX, double dY, THitInfo& info) {
    THitTestEx req;
    req.lpHeader = info.HitShape;
    TPointX p;
    const bool found = FPlot && PickCircleCentre(&FView.GrCtrl(), FPlot, GetHitRect(dX, dY), req, p);
    if (found)
        info.HitXYD.dS = 0;
    return SnapResult(found, p, req, 0, info);
}

bool TEditWindow::GetPointZ(double dX, double dY, THitInfo& info) {
    THitTestEx req;
    req.lpHeader = info.HitShape;
    TPointX p;
    const bool found = FPlot && PickPointZ(&FView.GrCtrl(), FPlot, GetHitRect(dX, dY), req, p);
    if (found)
        info.HitXYD.dS = 0;
    return SnapResult(found, p, req, 0, info);
}

// ---------------------------------------------------------------------------
// Figure geometry

namespace {

double Direction(const TPointX& a, const TPointX& b) {
    double dir = 0, dist = 0;
    nubDirectiond(0, a.dX, a.dY, b.dX, b.dY, &dir, &dist);
    return dir;
}

// Feet of the perpendiculars from (dX, dY) on the figure taken as an
// alignment: the nearest foot (the first of equals) with its station and
// direction. False when the figure is no alignment or no foot exists.
bool NearestFootOnFigure(THeader* h, double dX, double dY, double& best, double& dL, double& ax, double& ay,
                         double& ass) {
    TTeskSYU syu{};
    std::vector<TTeskSYU_DATA> rows;
    TTeskHEI_BLOCK hei{};
    std::vector<TTeskHEI_DATA> heiRows;
    if (!brelHeaderToSyu(h, syu, rows, hei, heiRows) || syu.nn < 1)
        return false;
    const uint64_t room = sorvan::StationRoom(&syu, nullptr, 2);
    if (room == 0 || room > (uint64_t(1) << 24))
        return false;
    std::vector<double> stations(size_t(room), 0.0);
    double range[2] = {0, 0};
    double point[6] = {dX, dY, 0, 0, 0, 0};
    int32_t count = 0;
    if (orvGeo1(0, &syu, nullptr, range, point, &count, stations.data()) != 0 || count <= 0)
        return false;
    count = std::min<int32_t>(count, int32_t(stations.size()));
    bool found = false;
    for (int32_t i = 0; i < count; ++i) {
        TTeskXYD xyd{};
        if (orvSyuXYD1(&syu, nullptr, stations[size_t(i)], &xyd) != 0)
            continue;
        const double d = std::hypot(dX - xyd.xc, dY - xyd.yc);
        if (!found || d < best) {
            found = true;
            best = d;
            dL = xyd.sta;
            ax = xyd.xc;
            ay = xyd.yc;
            ass = xyd.sc;
        }
    }
    return found;
}

} // namespace

bool TEditWindow::GetGeo1(THeader* h, double dX, double dY, bool bPntOnly, int32_t& nNo, double& dL,
                          double& ax, double& ay, double& ass) {
    nNo = -1;
    dL = ax = ay = 0;
    if (!h || !h->lpData)
        return false;
    double best = 0;
    bool found = !bPntOnly && NearestFootOnFigure(h, dX, dY, best, dL, ax, ay, ass);
    const std::vector<TPointX> pts = LineFigureVertices(h);
    // The nearest vertex, when it lies strictly nearer than the foot point.
    int32_t vi = -1;
    double vd = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const double d = std::hypot(dX - pts[i].dX, dY - pts[i].dY);
        if (vi < 0 || d < vd) {
            vi = int32_t(i);
            vd = d;
        }
    }
    if (vi >= 0 && (!found || vd < best)) {
        nNo = vi;
        ax = pts[size_t(vi)].dX;
        ay = pts[size_t(vi)].dY;
        const size_t n = pts.size();
        if (n == 1)
            ass = 0;
        else if (vi == 0)
            ass = Direction(pts[0], pts[1]);
        else if (size_t(vi) == n - 1)
            ass = Direction(pts[n - 2], pts[n - 1]);
        else
            ass = Direction(pts[size_t(vi)], pts[size_t(vi) + 1]);
        found = true;
    }
    return found;
}

bool TEditWindow::GetPolyArea(THeader* h, bool bConnect, double& dX, double& dY, double& dAns) {
    dX = dY = 0;
    if (!h || !h->lpData || (h->nType != BREL_POLYGON && h->nType != BREL_POLYLINE))
        return false;
    const auto* p = static_cast<const TPolyLine*>(h->lpData);
    if (!p->lpPoint || p->nN < 1)
        return false;
    if (h->nType == BREL_POLYLINE && !bConnect) {
        const TPointX& a = p->lpPoint[0];
        const TPointX& b = p->lpPoint[p->nN - 1];
        const double dx = a.dX - b.dX, dy = a.dY - b.dY;
        if (!(dx * dx + dy * dy < 1e-16))
            return false;
    }
    TPointX c;
    const double area = RingAreaCentroid(*p, c);
    dX = area == 0 ? 0 : c.dX;
    dY = area == 0 ? 0 : c.dY;
    dAns = area;
    return true;
}

// ---------------------------------------------------------------------------
// Selection

bool TEditWindow::ToolBlocksSelection(bool alsoNonSelecting) const {
    TBrelTool* t = FToolMgr ? FToolMgr->WorkingTool() : nullptr;
    if (!t)
        return false;
    if (t->ToolFlg() == kContourInputTool)
        return true;
    if (!alsoNonSelecting)
        return false;
    return t->ToolFlg() == kPolyOffsetTool || !t->IsShapeSelect();
}

void TEditWindow::BeginSelectUndo() {
    FSelectUndo = FUndo->CreateUndoItem(ueSelect);
    FSelectList.BeginSelectUndo(FSelectUndo.get());
}

void TEditWindow::EndSelectUndo() {
    FSelectList.EndSelectUndo();
    if (FSelectUndo && FSelectUndo->UndoCount() > 0)
        FUndo->AddUndoData2(std::move(FSelectUndo));
    FSelectUndo.reset();
}

namespace {
struct TSelectScope {
    TEditWindow& w;
    explicit TSelectScope(TEditWindow& win) : w(win) { w.BeginSelectUndo(); }
    ~TSelectScope() { w.EndSelectUndo(); }
};
} // namespace

bool TEditWindow::AddUndoBuffer_SelectShape(TUndoEvent ev) {
    if (FSelectList.Count() == 0)
        return false;
    TUndoItem* item = FUndo->AddUndoData(ev);
    if (auto* del = dynamic_cast<TDeleteUndo*>(item)) {
        // A bulk deletion appends and sorts once.
        for (int32_t i = 0; i < FSelectList.Count(); ++i)
            del->_AddUndoHead(FSelectList.Headers(i), FSelectList.Items(i).nIdx);
        del->Sort();
        return true;
    }
    for (int32_t i = 0; i < FSelectList.Count(); ++i)
        item->AddUndoHead(static_cast<void*>(FSelectList.Headers(i)), FSelectList.Items(i).nIdx);
    return true;
}

void TEditWindow::PlotAround(const gdi::TGdiRect& r) {
    gdi::TGdiRect g{r.left - 8, r.top - 8, r.right + 8, r.bottom + 8}, out;
    if (IntersectRect(out, g, FView.ViewBox().Rect()))
        FHost->PlotRect(out);
}

void TEditWindow::SelectHeader(THeader* h, int32_t nIdx) {
    if (!h)
        return;
    TSelectScope scope(*this);
    const int32_t idx = h->nType == BREL_POINTCLOUD ? nIdx : -1;
    if (h->GetAlign(idx) != 0) {
        FSelectList.Delete(h, idx);
        if (h->GetAlign(idx) != 0) // marked without its entry
            h->SetAlign(0, idx);
    } else {
        FSelectList.Add(h, idx);
    }
    const gdi::TGdiRect figureRect = FigureDeviceRect(FPlot, h);
    PlotAround(figureRect);
}

bool TEditWindow::ClickSelect(int32_t X, int32_t Y, uint32_t shift) {
    if (!Searchable())
        return false;
    THitTestEx req;
    THitTestRecAry hits;
    const gdi::TGdiRect r{X - 4, Y - 4, X + 4, Y + 4};
    if (!brelHitTestEx2(&FView.GrCtrl(), FPlot, &r, &req, &hits) || hits.empty())
        return false;
    auto selected = [](const THitTestRec& h) {
        return h.HitHead->GetAlign(h.HitHead->nType == BREL_POINTCLOUD ? h.Cord : -1) != 0;
    };
    const size_t n = hits.size();
    size_t nsel = 0;
    for (const THitTestRec& h : hits)
        nsel += selected(h) ? 1 : 0;
    const bool ctrlOnly = (shift & (kShiftShift | kShiftAlt | kShiftCtrl)) == kShiftCtrl;
    auto toggle = [&](const THitTestRec& h) { SelectHeader(h.HitHead, h.Cord); };
    if (n >= 2 && ctrlOnly) {
        if (nsel == n) {
            for (const THitTestRec& h : hits)
                toggle(h);
        } else if (nsel == 0) {
            toggle(hits.front());
        } else {
            size_t s = 0;
            while (!selected(hits[s]))
                ++s;
            size_t t = (s + 1) % n;
            while (selected(hits[t]))
                t = (t + 1) % n;
            for (const THitTestRec& h : hits)
                if (selected(h))
                    toggle(h);
            toggle(hits[t]);
        }
    } else if (nsel == 0) {
        toggle(hits.front());
    } else {
        for (const THitTestRec& h : hits)
            if (selected(h))
                toggle(h);
    }
    FToolMgr->UpdateSelectShape();
    return true;
}

void TEditWindow::SelectAll() {
    if (!FPlot || ToolBlocksSelection(true))
        return;
    THitTestRecList hits;
    brelSelectHeaderAll2(FPlot, hits);
    {
        TSelectScope scope(*this);
        for (const THitTestRec& h : hits)
            FSelectList.Add2(h.HitHead, h.HitHead->nType == BREL_POINTCLOUD ? h.Cord : -1);
        FSelectList.Sort();
    }
    FToolMgr->UpdateSelectShape();
    AllRedraw();
}

bool TEditWindow::SelectInner() {
    if (!Searchable() || ToolBlocksSelection(true))
        return false;
    bool found = false;
    gdi::TGdiRect all{};
    {
        TSelectScope scope(*this);
        // The outlines are taken from the selection as it was: what the
        // first outline adds is no outline itself.
        THitTestRecAry skip;
        skip.reserve(size_t(FSelectList.Count()));
        for (int32_t i = 0; i < FSelectList.Count(); ++i)
            skip.push_back({FSelectList.Items(i).lpHead, FSelectList.Items(i).nIdx});
        for (const THitTestRec& e : skip) {
            TPolyLine outline;
            HeaderToPolyLineEx(e.HitHead, outline, false, e.Cord);
            std::vector<gdi::TGdiPoint> pixels;
            pixels.reserve(size_t(std::max(outline.nN, 0)));
            for (int32_t k = 0; k < outline.nN; ++k) {
                double px, py;
                FView.ConvAxis1(outline.lpPoint[k].dX, outline.lpPoint[k].dY, px, py);
                pixels.push_back({int32_t(std::trunc(px + 0.5)), int32_t(std::trunc(py + 0.5))});
            }
            FreePolyLine(outline);
            if (pixels.size() < 3)
                continue;
            gdi::TGdiRect r;
            if (SelectByArea(pixels, 1, &skip, r)) {
                all = found ? gdi::TGdiRect{std::min(all.left, r.left), std::min(all.top, r.top),
                                            std::max(all.right, r.right), std::max(all.bottom, r.bottom)}
                            : r;
                found = true;
            }
        }
    }
    if (!found)
        return false;
    PlotAround(all);
    FToolMgr->UpdateSelectShape();
    return true;
}

void TEditWindow::CancelSelectHeader() {
    if (FSelectList.Count() == 0)
        return;
    {
        TSelectScope scope(*this);
        TBrelTool* t = FToolMgr->WorkingTool();
        if (t && t->ToolFlg() == kContourInputTool) {
            FToolMgr->OneCancel();
        } else {
            FSelectList.Clear();
            FToolMgr->UpdateSelectShape();
        }
    }
    AllRedraw();
}

void TEditWindow::DeleteSelectHeader() {
    TBrelTool* t = FToolMgr->WorkingTool();
    if (t && t->ToolFlg() == kContourInputTool)
        return;
    if (!AddUndoBuffer_SelectShape(ueDelete))
        return;
    for (int32_t i = 0; i < FSelectList.Count(); ++i) {
        THeader* h = FSelectList.Headers(i);
        SetHeaderPlot(h, false, h->nType == BREL_POINTCLOUD ? FSelectList.Items(i).nIdx : -1);
    }
    FSelectList.Clear();
    FToolMgr->UpdateSelectShape();
    FModified = true;
    AllRedraw();
}

void TEditWindow::SelectInterLine(double x1, double y1, double x2, double y2) {
    SelectCrossedHeaders(FPlot, x1, y1, x2, y2, FSelectList);
}

void TEditWindow::SelectWalk(TSelectHeadersProc proc, void* style, void* data) {
    TBrelTool* t = FToolMgr->WorkingTool();
    if (!proc || !FPlot || (t && t->ToolFlg() == kContourInputTool))
        return;
    {
        TSelectScope scope(*this);
        SelectHeadersWalk(FPlot, FSelectList, proc, style, data);
    }
    FToolMgr->UpdateSelectShape();
    AllRedraw();
}

void TEditWindow::UnselectWalk(TSelectHeadersProc proc, void* style, void* data) {
    TBrelTool* t = FToolMgr->WorkingTool();
    if (!proc || !FPlot || (t && t->ToolFlg() == kContourInputTool))
        return;
    FSelectList.ClearDeleteMark();
    {
        TSelectScope scope(*this);
        for (TBlock* b = FPlot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                if (!brelHeaderVisible(FPlot, h))
                    continue;
                if (TBrelPointCloud* c = h->nType == BREL_POINTCLOUD ? h->PointCloud() : nullptr) {
                    for (int32_t i = 0; i < c->nN; ++i)
                        if (c->lpPoint[i].nAlign != 0 && proc(h, style, data, i))
                            FSelectList.DeleteMark(h, i);
                } else if (h->GetAlign(-1) != 0 && proc(h, style, data, -1)) {
                    FSelectList.DeleteMark(h, -1);
                }
            }
        FSelectList.ApplyDeleteMark();
        FSelectList.Sort();
    }
    FToolMgr->UpdateSelectShape();
    AllRedraw();
}

bool TEditWindow::SelectByArea(const std::vector<gdi::TGdiPoint>& poly, int32_t mode,
                               const THitTestRecAry* skip, gdi::TGdiRect& rect) {
    rect = {};
    if (!Searchable() || poly.size() < 3)
        return false;
    THitTestRecList hits;
    hits.reserve(16384);
    if (!HitAreaPolygon(&FView.GrCtrl(), FPlot, int32_t(poly.size()), poly.data(),
                        FSelMode == amConnotation ? 1 : 0, 0, &hits, &rect) ||
        hits.empty())
        return false;
    if (skip)
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&](const THitTestRec& h) {
                                      return std::find(skip->begin(), skip->end(), h) != skip->end();
                                  }),
                   hits.end());
    // One pass and one sort: a figure's mark tells whether it is listed.
    if (mode == 2) {
        FSelectList.Sort();
        FSelectList.ClearDeleteMark();
        for (const THitTestRec& h : hits)
            FSelectList.DeleteMark(h.HitHead, h.HitHead->nType == BREL_POINTCLOUD ? h.Cord : -1);
        FSelectList.ApplyDeleteMark();
    } else {
        for (const THitTestRec& h : hits) {
            const int32_t idx = h.HitHead->nType == BREL_POINTCLOUD ? h.Cord : -1;
            if (h.HitHead->GetAlign(idx) == 0)
                FSelectList.Add2(h.HitHead, idx);
        }
    }
    FSelectList.Sort();
    return true;
}

bool TEditWindow::SelectInArea(const std::vector<gdi::TGdiPoint>& poly, bool remove) {
    gdi::TGdiRect changed{};
    bool found = false;
    {
        TSelectScope scope(*this);
        found = SelectByArea(poly, remove ? 2 : 1, nullptr, changed);
    }
    if (found) {
        AreaPlot(changed);
        FToolMgr->UpdateSelectShape();
    }
    return found;
}

// ---------------------------------------------------------------------------
// Private messages

intptr_t TEditWindow::Dispatch(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case EWM_GETPARAM:
        return GetParam(wParam, lParam);
    case EWM_SETPARAM:
        return SetParam(wParam, lParam);
    case EWM_PLOT:
        if (wParam == 0) {
            AllRedraw();
        } else if (wParam == 1) {
            AutoScale();
        }
        return 0;
    case EWM_CLOSE:
        return FHost->HostCloseRequest(wParam == 1);
    case EWM_GETINTERFACE:
        if (wParam == 1)
            return reinterpret_cast<intptr_t>(static_cast<IBrelHelpContext*>(this));
        return reinterpret_cast<intptr_t>(static_cast<IBrelInterface*>(this));
    default:
        return 0;
    }
}

intptr_t TEditWindow::GetParam(uintptr_t code, intptr_t lParam) {
    switch (code) {
    case 0:
        return FZuIdx >= 0 && FZuIdx < int32_t(FPages.size())
                   ? reinterpret_cast<intptr_t>(&FPages[size_t(FZuIdx)])
                   : 0;
    case 2:
        return reinterpret_cast<intptr_t>(FTitleFormat.c_str());
    case 3:
        return reinterpret_cast<intptr_t>(FPrintTitle.c_str());
    case 100:
        return FMovePitch;
    case 200:
        return HasStyle(FCadStyle, kStylePages) ? FZuIdx : -1;
    case 201:
        return FuID;
    case 203:
        return FGuiButtonDown ? 1 : 0;
    case 206:
        return intptr_t(FAutoScalePitch);
    case 207: {
        if (FPages.empty())
            return 0;
        int64_t page = (uint64_t(lParam) >> 8);
        if (page == 0)
            page = 1;
        if (page > int64_t(FPages.size()))
            return 0;
        return FTextTransparentAry[size_t(page - 1)];
    }
    default:
        return 0;
    }
}

intptr_t TEditWindow::SetParam(uintptr_t code, intptr_t lParam) {
    switch (code) {
    case 0: {
        if (!lParam || FZuIdx < 0 || FZuIdx >= int32_t(FPages.size()))
            return 0;
        TDovFileList& e = FPages[size_t(FZuIdx)];
        const char* name = reinterpret_cast<const char*>(lParam);
        const size_t n = strnlen(name, 259);
        std::memset(e.lpFileName, 0, sizeof e.lpFileName);
        std::memcpy(e.lpFileName, name, n);
        return 1;
    }
    case 2:
        FTitleFormat = lParam ? std::string(reinterpret_cast<const char*>(lParam)) : "図面出力 - %%F";
        FHost->UpdateCaption();
        return 0;
    case 3:
        FPrintTitle = lParam ? std::u16string(reinterpret_cast<const char16_t*>(lParam)) : u"図面出力";
        return 0;
    case 100:
        if (lParam <= 0)
            return 0;
        FMovePitch = lParam < 5 ? 1 : lParam < 10 ? 5 : 10;
        FCadStyle.set(size_t(kStyleMovePitch));
        return 0;
    case 101:
        if (lParam >= 1 && lParam <= GetZoomLimitValue() && lParam != FView.vZoom())
            FView.ZoomValue(int32_t(lParam));
        return 0;
    case 102: {
        if (!lParam)
            return 0;
        int32_t pos[2];
        std::memcpy(pos, reinterpret_cast<const void*>(lParam), sizeof pos);
        FView.SetViewPos(pos[0], pos[1]);
        ParamNotify();
        AllRedraw();
        return 0;
    }
    case 200:
        // The page shown afterwards: the page export hands it on.
        SetZuIdx(int32_t(lParam));
        return FZuIdx;
    case 202:
        FWriteLW = (lParam & 0xFF) != 0;
        return 0;
    case 203: {
        const bool down = lParam != 0;
        if (down != FGuiButtonDown) {
            FGuiButtonDown = down;
            FToolMgr->SetToolFlg(21);
        }
        return 0;
    }
    case 204:
        FSaveState = int32_t(lParam & 0xFF);
        return 0;
    case 205:
        FPageChangeState = int32_t(lParam & 0xFF);
        return 0;
    case 206:
        FAutoScalePitch = uint32_t(lParam);
        FView.SetAutoScalePitch(int32_t(FAutoScalePitch));
        return 0;
    case 207: {
        const uint8_t flag = (lParam & 0x0F) != 0 ? 1 : 0;
        const int64_t page = int64_t(uint64_t(lParam) >> 8);
        if (page == 0)
            std::fill(FTextTransparentAry.begin(), FTextTransparentAry.end(), flag);
        else if (page <= int64_t(FPages.size()))
            FTextTransparentAry[size_t(page - 1)] = flag;
        return 0;
    }
    case 300: {
        if (!lParam)
            return 0;
        int32_t index;
        std::memcpy(&index, reinterpret_cast<const void*>(lParam), sizeof index);
        if (index < 0 || index >= int32_t(FPages.size()))
            return 0;
        std::memcpy(&FPages[size_t(index)], reinterpret_cast<const char*>(lParam) + 4, sizeof(TDovFileList));
        if (index == FZuIdx) {
            // The shown page is read again from its (new) file; when that
            // cannot be shown the page stays as it was.
            FModified = false;
            FZuIdx = -1;
            if (!SetZuIdx(index))
                FZuIdx = index;
        }
        FHost->PagesChanged();
        return 0;
    }
    case 999:
        if (!lParam)
            return 0;
        FDrawProc = *reinterpret_cast<const TDrawProc*>(lParam);
        AllRedraw();
        return 0;
    default:
        return 0;
    }
}

} // namespace kel
