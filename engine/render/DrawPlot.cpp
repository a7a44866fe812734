#include "engine/render/DrawPlot.h"

#include "core/base/ScopedSetter.h"
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelPoint.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/RasterPlot.h"
#include "platform/sys/CBoundary.h"
#include "platform/sys/Codec.h"
#include "platform/sys/ThreadPool.h"
#include "plot/PlotanDraw.h"
#include "plot/PlotanPoint.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace kel {

namespace {

std::atomic<uint8_t> gDrawOrderType{0};

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}
TPlotErrorSink& Sink() {
    static TPlotErrorSink s;
    return s;
}

void ReportPlotError(const THeader* h, const char* what) {
    const std::string type = FigureKindName(h);
    const std::string message = FromAnsi(std::string_view(what ? what : ""));
    char id[16];
    std::snprintf(id, sizeof id, "%u", unsigned(h->HeaderID));
    const std::string text =
        "描画エラー:" + type + "(" + id + ")\r\n\r\n" + (message.empty() ? what : message);
    TPlotErrorSink sink;
    {
        std::lock_guard<std::mutex> lock(SinkMutex());
        sink = Sink();
    }
    if (sink)
        sink(text);
    else
        ShowErrorMessage(Utf8ToUtf16(text));
}

bool IsPlaced(const TBlock* b) {
    return b && (b->nSpMode != 0 || b->nPlotMode != 0);
}

int32_t RouteKindOf(const THeader* h) {
    if (!h->lpData)
        return -1;
    int32_t k = 0;
    std::memcpy(&k, static_cast<const unsigned char*>(h->lpData) + sizeof(int32_t), sizeof(k));
    return k;
}

bool RouteWithoutExtent(int32_t k) {
    return (k >= 10 && k <= 12) || (k >= 20 && k <= 25) || (k >= 30 && k <= 35);
}

bool Meets(const gdi::TGdiRect& a, const gdi::TGdiRect& r) {
    return !(a.right < r.left || a.bottom < r.top || r.right < a.left || r.bottom < a.top);
}

const gdi::TGdiRect* NonEmpty(const gdi::TGdiRect* rect) {
    if (!rect)
        return nullptr;
    if (rect->left == 0 && rect->top == 0 && rect->right == 0 && rect->bottom == 0)
        return nullptr;
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return nullptr;
    return rect;
}

// The 120 ms abort check.
class TAbortClock {
public:
    explicit TAbortClock(const TPlotBreakProc* proc) : FProc(proc), FTick(Now()) {}
    // True when the plot is to stop.
    bool Check() {
        if (!FProc || !FProc->Proc)
            return false;
        const uint32_t now = Now();
        if (uint32_t(now - FTick) <= 120)
            return false;
        if (FProc->Proc(FProc->Context))
            return true;
        FTick = Now();
        return false;
    }

private:
    static uint32_t Now() {
        using namespace std::chrono;
        return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    const TPlotBreakProc* FProc;
    uint32_t FTick;
};

// Context of a figure: its block's for placed blocks (null in extent mode).
TMgrCtrl* FigureCtrl(TMgrCtrl* ctx, THeader* h) {
    TBlock* b = h->lpParent;
    if (!IsPlaced(b))
        return ctx;
    if (IsExtentMode(ctx))
        return nullptr;
    return b ? b->BlkCtl : nullptr;
}

// The drawing keeps a reference of its own on the region last selected.
void SetCurRgn(TPlotCtl* plot, gdi::TGdiRegion* rgn) {
    if (rgn)
        rgn->AddRef();
    if (gdi::TGdiRegion* old = plot->hCurRgn)
        old->Release();
    plot->hCurRgn = rgn;
}

void BeginOrder(TMgrCtrl* ctx, TPlotCtl* plot) {
    SetCurRgn(plot, nullptr);
    brelUpdateGrCtrlDC(plot, ctx->vphDC);
}

// Plots one figure with its abort check; true when the plot is to stop.
bool PlotTop(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect, const TPlotBreakProc* proc,
             TAbortClock& clock) {
    if (TMgrCtrl* c = FigureCtrl(ctx, h))
        PlotOneHeader(c, plot, h, rect, proc);
    return clock.Check();
}

// The drawing state of a context that brelPlot restores.
struct TSavedCtrl {
    explicit TSavedCtrl(const TMgrCtrl& c) : Saved(c) {}
    void Restore(TMgrCtrl& c) const {
        c.nLineType = Saved.nLineType;
        c.nLineWidth = Saved.nLineWidth;
        c.nLinePtnCnt = Saved.nLinePtnCnt;
        std::memcpy(c.nLineActLen, Saved.nLineActLen, sizeof c.nLineActLen);
        c.dArrowWidth = Saved.dArrowWidth;
        c.nArrowSeta = Saved.nArrowSeta;
        std::memcpy(c.nArrowVisible, Saved.nArrowVisible, sizeof c.nArrowVisible);
        std::memcpy(c.szFontName, Saved.szFontName, sizeof c.szFontName);
        c.dFontHeight = Saved.dFontHeight;
        c.dFontPitch = Saved.dFontPitch;
        c.dFontSeta = Saved.dFontSeta;
        c.nStrBase = Saved.nStrBase;
        c.nStrHeightMode = Saved.nStrHeightMode;
        c.lColor = Saved.lColor;
        c.lTextColor = Saved.lTextColor;
        c.lBkColor = Saved.lBkColor;
    }
    TMgrCtrl Saved;
};

using TOrderProc = bool (*)(TMgrCtrl*, TPlotCtl*, const gdi::TGdiRect*, const TPlotBreakProc*);

bool PlotWithRestore(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, bool calcRect,
                     TOrderProc order) {
    if (!ctx || !plot)
        return false;
    if (calcRect)
        brelCalcRect(ctx, plot);
    gdi::TGdiDevice* dev = ctx->vphDC;
    gdi::TGdiRef<gdi::TGdiRegion> savedClip;
    if (dev && dev->ClipRegion())
        savedClip = gdi::TGdiRef<gdi::TGdiRegion>::Share(dev->ClipRegion());
    gdi::TGdiRect savedMgrClip{};
    mgrGetClipRect(&savedMgrClip);
    const TSavedCtrl saved(*ctx);
    const TScopeRestore restore([ctx, dev, &savedClip, savedMgrClip, &saved] {
        saved.Restore(*ctx);
        mgrSetClipRect(savedMgrClip.left, savedMgrClip.top, savedMgrClip.right, savedMgrClip.bottom);
        if (dev)
            dev->SelectClipRgn(savedClip.get());
    });
    try {
        if (rect)
            mgrSetClipRect(rect->left, rect->top, rect->right, rect->bottom);
        brelCalcClipRect(ctx, plot, rect);
        order(ctx, plot, rect, nullptr);
    } catch (...) {
    }
    return false;
}

} // namespace

TPlotErrorSink SetPlotErrorSink(TPlotErrorSink sink) {
    std::lock_guard<std::mutex> lock(SinkMutex());
    TPlotErrorSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

bool IsExtentMode(const TMgrCtrl* ctx) noexcept {
    return ctx && (ctx->nModeFlag & 0xFF) == 1;
}

bool IsOutOfAutoScale(const TMgrCtrl* ctx, const TPlotCtl* plot, const THeader* h) noexcept {
    if (!IsExtentMode(ctx) || !h)
        return false;
    const TSetLayer* l = GetLayerRec(plot, h->nLayer, false);
    return IsTableRecord(l) && l->bNoAutoScale != 0;
}

bool MatchHeightState(uint16_t allowZ, uint16_t wanted) noexcept {
    return allowZ == wanted || (wanted == 1 && allowZ != 2);
}

uint8_t GetDrawOrderTypeValue() noexcept {
    return gDrawOrderType.load();
}

void SetDrawOrderTypeValue(uint8_t type) noexcept {
    gDrawOrderType.store(type);
}

void SelectBlockClip(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (!ctx || !ctx->vphDC || !h)
        return;
    gdi::TGdiRegion* rgn = h->lpParent ? h->lpParent->hClpRgn : nullptr;
    if (rgn == plot->hCurRgn)
        return;
    ctx->vphDC->SelectClipRgn(rgn);
    SetCurRgn(plot, rgn);
}

void PlotHeaderByType(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h) {
    if (!h || IsTableCode(h->nType))
        return;
    if (!PassesDrawFilter(*plot, *h) || !LayerShownByShowBits(*plot, h->nLayer))
        return;
    TPlotProc proc = GetPlotProc(h->nType);
    if (!proc)
        return;
    try {
        proc(ctx, plot, h);
    } catch (const std::exception& e) {
        ReportPlotError(h, e.what());
    }
}

void PlotOneHeader(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect,
                   const TPlotBreakProc* abortProc) {
    if (!h || !ctx)
        return;
    if (!plot->ShowText() && (h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT))
        return;
    if (!brelHeaderVisible(plot, h))
        return;
    if (plot->NewPtn)
        plot->Ptn.nCnt = -1;
    SelectBlockClip(ctx, plot, h);
    const bool extent = IsExtentMode(ctx);
    if (!h->lpSubHeader) {
        // The rectangle kept in the figure is renewed as the plot meets it
        // (written only where it changed).
        if (h->UnknownRect == 2 && !extent) {
            UpdateOneIRect(plot, h);
            h->UnknownRect = 0;
        } else if (h->UnknownRect == 0) {
            KeepFigureDeviceRect(plot, h);
        }
        if (rect && h->UnknownRect == 0) {
            const gdi::TGdiRect ir = TDeviceRectKeeper::Kept(*h);
            if (!Meets(ir, *rect))
                return;
        }
        PlotHeaderByType(ctx, plot, h);
        return;
    }
    if (extent && h->nType == BREL_ROUTE && RouteWithoutExtent(RouteKindOf(h)))
        return;
    const bool polyParent = h->nType == BREL_POLYLINE || h->nType == BREL_POLYGON;
    const bool route0 = extent && h->nType == BREL_ROUTE && RouteKindOf(h) == 0;
    plot->NewPtn = false;
    plot->Ptn.nCnt = -1;
    TAbortClock clock(abortProc);
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext) {
        if (s->nType == BREL_LINE && (polyParent || route0))
            continue;
        PlotOneHeader(ctx, plot, s, rect, abortProc);
        if (clock.Check())
            break;
    }
    plot->NewPtn = true;
}

void PlotFigureAlone(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect) {
    if (!ctx || !plot || !h)
        return;
    if (TMgrCtrl* c = FigureCtrl(ctx, h))
        PlotOneHeader(c, plot, h, rect, nullptr);
}

namespace {

std::atomic<int> gBandCount{0};
std::atomic<TThreadPool*> gBandPool{nullptr};
std::atomic<uint64_t> gBandedPlots{0}, gRedrawnPlots{0};
std::atomic<bool> gScaledIndex{true};
std::atomic<uint64_t> gScaledPassedOver{0};

bool UseScaledIndex() noexcept {
    return gScaledIndex.load(std::memory_order_relaxed);
}

// Rows of ink a figure may have beyond its device rectangle and still be
// drawn by the bands its rectangle meets alone (a band that draws it finds
// out otherwise, and the plot is drawn again in one band).
constexpr int32_t kBandInkMargin = 8;
// Plots of fewer figures are drawn in one band.
constexpr size_t kBandMinFigures = 2048;

// One call of the area walk: a figure in its context with the rectangle
// it is tested against.
struct TAreaCall {
    TMgrCtrl* ctx;
    THeader* h;
    const gdi::TGdiRect* rect;
    // The rows the figure may put ink on (everywhere: any row), once
    // ready.
    int32_t inkTop = 0, inkBottom = 0;
    bool everywhere = false;
    bool ready = false;
};

// Finds the rectangles of a call's figure that are due and the rows it may
// put ink on.
void PrepareCall(TPlotCtl* plot, TAreaCall& c);

// A band's own copies of the contexts the calls plot in (the plot's and
// those of placed blocks), drawing on the band's device.
class TBandContexts {
public:
    explicit TBandContexts(gdi::TGdiDevice* dev) : FDev(dev) {}
    TMgrCtrl* Of(TMgrCtrl* c) {
        if (c == FLastFrom)
            return FLastTo;
        for (auto& [from, to] : FCopies)
            if (from == c)
                return Remember(c, to.get());
        auto copy = std::make_unique<TMgrCtrl>(*c);
        copy->vphDC = FDev;
        FCopies.emplace_back(c, std::move(copy));
        return Remember(c, FCopies.back().second.get());
    }

private:
    TMgrCtrl* Remember(TMgrCtrl* from, TMgrCtrl* to) {
        FLastFrom = from;
        FLastTo = to;
        return to;
    }
    gdi::TGdiDevice* FDev;
    std::vector<std::pair<TMgrCtrl*, std::unique_ptr<TMgrCtrl>>> FCopies;
    TMgrCtrl* FLastFrom = nullptr;
    TMgrCtrl* FLastTo = nullptr;
};

// The bands to plot in: 1 plots on the device itself.
int PlotBandCount(TMgrCtrl* ctx, const TPlotBreakProc* abortProc) {
    gdi::TGdiDevice* dev = ctx->vphDC;
    const int forced = gBandCount.load();
    if (forced == 1 || !dev || !dev->CanSplitBands() || IsExtentMode(ctx) || (abortProc && abortProc->Proc))
        return 1;
    const int height = dev->GetDeviceCaps(gdi::VERTRES);
    if (forced > 1)
        return std::clamp(forced, 1, std::max(1, height));
    TThreadPool* pool = gBandPool.load();
    const int workers = (pool ? *pool : dwaGetThreadPool()).MaxWorkers();
    // A band a thread (the caller takes part), no more than the processors
    // the process may run on: figures near band edges are plotted by both
    // bands, which costs more than the uneven spread of the figures over the
    // bands; none lower than 32 rows.
    const int threads = std::min(workers + 1, std::max(1, UsableProcessorCount()));
    return std::clamp(threads, 1, std::max(1, height / 32));
}

// Finds the rectangles of a figure that are due in the plot.
void ResolveDueRects(TPlotCtl* plot, THeader* h) {
    if (!h->lpSubHeader) {
        if (h->UnknownRect == 2) {
            UpdateOneIRect(plot, h);
            h->UnknownRect = 0;
        } else if (h->UnknownRect == 0) {
            KeepFigureDeviceRect(plot, h);
        }
        return;
    }
    for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
        ResolveDueRects(plot, s);
}

// The ink rows of a figure the bands are chosen by (false: every band):
// its device rectangle and a margin. A text prints at its height on the
// paper, whatever its rectangle says at the view's scale: it is given the
// rows its characters can reach from its point in any turn; other texts
// twice their rectangle's larger side about it.
bool FigureInkRows(const TMgrCtrl* ctx, const TPlotCtl* plot, const THeader* h, int64_t& top,
                   int64_t& bottom) {
    if (h->lpSubHeader || h->UnknownRect != 0)
        return false;
    const gdi::TGdiRect ir = TDeviceRectKeeper::Kept(*h);
    double t = ir.top, b = ir.bottom;
    if (h->nType == BREL_SXFTEXT) {
        const double side = std::max(std::fabs(b - t), std::fabs(double(ir.right) - ir.left));
        t -= 2 * side;
        b += 2 * side;
    }
    if (h->nType == BREL_TEXT && h->lpData) {
        const auto* text = static_cast<const TText*>(h->lpData);
        const TSetText* style = GetTextStyle(plot, h->nAttr);
        const double height = text->dHeight != 0 ? text->dHeight : style ? style->fHeight : 0;
        const size_t bytes = text->lpStr ? std::strlen(text->lpStr) : 0;
        // Cell height with room for a cap-height rule; every byte at most
        // a full character; a scale mark grows into digits.
        const double em = std::fabs(height) * std::fabs(ctx->dvvFact[0]) * 1.5 + 2;
        const double reach = em * double(bytes + 1 + (text->lpStr && std::strchr(text->lpStr, '%') ? 16 : 0));
        // Fields of the packed record are copied out.
        const double px = text->dX, py = text->dY, mx = text->dMvX, my = text->dMvY;
        for (const auto& [x, y] : {std::pair{px, py}, std::pair{px + mx, py + my}}) {
            double dx = 0, dy = 0;
            mgr::Forward(ctx, x, y, dx, dy);
            t = std::min(t, dy - reach);
            b = std::max(b, dy + reach);
        }
    }
    if (!(t > -1e12 && b < 1e12))
        return false;
    top = int64_t(std::floor(t)) - kBandInkMargin;
    bottom = int64_t(std::ceil(b)) + kBandInkMargin + 1;
    return top < bottom;
}

// Plots the calls of the area walk in horizontal bands of the device, each
// on a thread of its own with its own context and drawing state: every band
// makes the calls of the figures that may put ink on its rows, in the
// walk's order. A band that is asked to draw ink beyond a figure's rows puts
// its pixels back and the calls are made again on the device.
void PlotAreaCalls(TMgrCtrl* ctx, TPlotCtl* plot, std::vector<TAreaCall>& calls, int bands) {
    gdi::TGdiDevice* dev = ctx->vphDC;
    const auto serial = [&] {
        for (const TAreaCall& c : calls)
            PlotOneHeader(c.ctx, plot, c.h, c.rect, nullptr);
    };
    const int height = dev->GetDeviceCaps(gdi::VERTRES);
    if (bands <= 1 || (gBandCount.load() == 0 && calls.size() < kBandMinFigures) || height < 2) {
        serial();
        return;
    }
    // Bands of whole runs of 8 rows (a forced count as it stands).
    int rows = (height + bands - 1) / bands;
    if (gBandCount.load() == 0)
        rows = (rows + 7) / 8 * 8;
    bands = (height + rows - 1) / rows;
    // The calls each band makes, gathered in runs of the list in parallel.
    constexpr int64_t kRun = 1 << 12;
    const int64_t runs = (int64_t(calls.size()) + kRun - 1) / kRun;
    std::vector<std::vector<std::vector<uint32_t>>> perRun(
        static_cast<size_t>(runs), std::vector<std::vector<uint32_t>>(static_cast<size_t>(bands)));
    TThreadPool* pool = gBandPool.load();
    ParallelFor(runs, 1, pool, [&](int64_t r) {
        auto& out = perRun[size_t(r)];
        const int64_t end = std::min<int64_t>(int64_t(calls.size()), (r + 1) * kRun);
        for (int64_t i = r * kRun; i < end; ++i) {
            TAreaCall& c = calls[size_t(i)];
            if (!c.ready)
                PrepareCall(plot, c);
            const int64_t top = c.inkTop, bottom = c.inkBottom;
            int b0 = 0, b1 = bands - 1;
            if (!c.everywhere) {
                // Figures above the device go to the first band, below it
                // to the last, so that a band sees their ink.
                b0 = int(std::clamp<int64_t>(top / rows, 0, bands - 1));
                b1 = int(std::clamp<int64_t>((bottom - 1) / rows, 0, bands - 1));
                if (top < 0)
                    b0 = 0;
            }
            for (int b = b0; b <= b1; ++b)
                out[size_t(b)].push_back(uint32_t(i));
        }
    });
    dev->Flush();
    std::vector<std::unique_ptr<gdi::TGdiDevice>> devices(static_cast<size_t>(bands));
    std::vector<char> outside(static_cast<size_t>(bands), 0);
    ParallelFor(bands, 1, pool, [&](int64_t b) {
        const int top = int(b) * rows, bottom = std::min(height, top + rows);
        std::unique_ptr<gdi::TGdiDevice>& band = devices[size_t(b)];
        band = dev->MakeBand(top, bottom);
        if (!band)
            return;
        // The band's own copy of the drawing's plotting state (the figures
        // and tables stay shared and are only read).
        auto own = std::make_unique<TPlotCtl>();
        std::memcpy(static_cast<void*>(own.get()), plot, sizeof(TPlotCtl));
        own->hCurRgn = nullptr;
        SetCurRgn(own.get(), plot->hCurRgn);
        TBandContexts contexts(band.get());
        struct TRelease {
            TPlotCtl* p;
            ~TRelease() { SetCurRgn(p, nullptr); }
        } release{own.get()};
        for (const auto& run : perRun)
            for (const uint32_t i : run[size_t(b)]) {
                const TAreaCall& c = calls[i];
                if (!c.everywhere)
                    band->SetBandInkRows(&c.inkTop, &c.inkBottom);
                else
                    band->SetBandInkRows(nullptr, nullptr);
                PlotOneHeader(contexts.Of(c.ctx), own.get(), c.h, c.rect, nullptr);
            }
        band->Flush();
        outside[size_t(b)] = band->BandInkOutside() ? 1 : 0;
    });
    const bool again = std::any_of(devices.begin(), devices.end(), [](const auto& d) { return !d; }) ||
                       std::find(outside.begin(), outside.end(), 1) != outside.end();
    if (again)
        for (auto& d : devices)
            if (d)
                d->RestoreBandRows();
    devices.clear();
    gBandedPlots.fetch_add(1);
    if (again) {
        gRedrawnPlots.fetch_add(1);
        serial();
    }
}

void PrepareCall(TPlotCtl* plot, TAreaCall& c) {
    ResolveDueRects(plot, c.h);
    int64_t top = 0, bottom = 0;
    c.everywhere = !FigureInkRows(c.ctx, plot, c.h, top, bottom);
    c.inkTop = int32_t(std::clamp<int64_t>(top, INT32_MIN, INT32_MAX));
    c.inkBottom = int32_t(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX));
    c.ready = true;
}

// The drawing's scale-dependent figures (mmHed, texts above all: their
// world rectangles follow the scale and stay out of the area index) laid
// out by where their world rectangles lie, so that a plot of a window
// meets the figures near it instead of walking the whole list. Each block's
// figures get a grid of their own (a block has its own context), and each
// cell keeps the union of its figures' world rectangles: a cell whose union
// does not reach the window at the block's context holds no figure whose
// device rectangle would, and its figures are passed over as the plot
// would pass them, untouched. Figures whose rectangle is not tested
// (unknown rectangle, sub-figures) or not finite are always met. The index
// stands while the list holds the same figures in the same order (checked
// by a walk of its nodes) and no world rectangle was renewed since, or the
// renewals left each figure's rectangle and block as the index has them.
class TScaledIndex {
public:
    // Figures below this count are walked as they stand.
    static constexpr size_t kMinFigures = 512;

    // Brings the index to the drawing's list; false when the list is short.
    bool Refresh(TPlotCtl* plot) {
        const uint64_t epoch = WorldRectEpoch(), freed = BrelFreedCount();
        if (plot == FPlot && ListStands(plot)) {
            // Renewals that left every figure as the index has it (the
            // rectangle pass after a record was freed, at the same scale)
            // leave the index standing; so do records freed while every
            // figure stays in the block it had (its blocks are alive).
            if ((epoch != FEpoch || freed != FFreed) && FiguresStand()) {
                FEpoch = epoch;
                FFreed = freed;
            }
            if (epoch == FEpoch && freed == FFreed)
                return FFigs.size() >= kMinFigures;
        }
        Build(plot, epoch, freed);
        return FFigs.size() >= kMinFigures;
    }

    // The list as the index was made from it.
    const std::vector<THeader*>& All() const { return FFigs; }

    // The figures of the list a plot of rect may draw, in list order.
    const std::vector<THeader*>& Near(const gdi::TGdiRect& rect) {
        // The positions met are marked in a bit set of the list and read
        // back in order (each position is in one cell or always met, once).
        FMet.assign((FFigs.size() + 63) / 64, 0);
        const auto mark = [this](uint32_t k) { FMet[k >> 6] |= uint64_t(1) << (k & 63); };
        for (const uint32_t k : FAlways)
            mark(k);
        for (const TGroup& g : FGroups) {
            TMgrCtrl* ctl = g.Block->BlkCtl;
            if (!ctl)
                continue; // the plot passes over a block without a context
            for (const TCell& c : g.Cells) {
                if (c.Count == 0)
                    continue;
                gdi::TGdiRect d;
                DRectToDeviceRect(ctl, c.Bounds, d);
                // Rounding puts a contained rectangle at most a pixel past
                // its container's edges.
                const gdi::TGdiRect wide{d.left - 2, d.top - 2, d.right + 2, d.bottom + 2};
                if (!Meets(wide, rect))
                    continue;
                const uint32_t* at = g.Entries.data() + c.First;
                for (const uint32_t* e = at; e != at + c.Count; ++e)
                    mark(*e);
            }
        }
        FOut.clear();
        for (size_t w = 0; w < FMet.size(); ++w)
            for (uint64_t bits = FMet[w]; bits; bits &= bits - 1)
                FOut.push_back(FFigs[w * 64 + size_t(__builtin_ctzll(bits))]);
        gScaledPassedOver.fetch_add(FFigs.size() - FOut.size(), std::memory_order_relaxed);
        return FOut;
    }

private:
    struct TCell {
        TDRect Bounds{};
        uint32_t First = 0, Count = 0;
    };
    struct TGroup {
        TBlock* Block = nullptr;
        std::vector<uint32_t> Entries; // list positions, cell after cell
        std::vector<TCell> Cells;
    };

    bool ListStands(const TPlotCtl* plot) const {
        size_t k = 0;
        for (const THeaderCtl* c = plot->mmHed.lpHedCtl; c; c = c->lpNext, ++k)
            if (k >= FFigs.size() || c->lpHead != FFigs[k])
                return false;
        return k == FFigs.size();
    }

    // What the index took from a figure: its rectangle, block and whether
    // its rectangle is tested.
    struct TSeen {
        TPointD Lo, Hi;
        const TBlock* Block;
        bool Always;
        bool operator==(const TSeen& o) const {
            return std::memcmp(&Lo, &o.Lo, sizeof Lo) == 0 && std::memcmp(&Hi, &o.Hi, sizeof Hi) == 0 &&
                   Block == o.Block && Always == o.Always;
        }
    };
    static TSeen SeenOf(const THeader* h) {
        TDRect r;
        std::memcpy(static_cast<void*>(r), h->dRect, sizeof r);
        return {r[0], r[1], h->lpParent, h->lpSubHeader || h->UnknownRect != 0 || !h->lpParent || !Finite(r)};
    }
    bool FiguresStand() const {
        if (FSeen.size() != FFigs.size())
            return false;
        for (size_t k = 0; k < FFigs.size(); ++k)
            if (!(SeenOf(FFigs[k]) == FSeen[k]))
                return false;
        return true;
    }

    static bool Finite(const TDRect& r) {
        return std::isfinite(r[0].dX) && std::isfinite(r[0].dY) && std::isfinite(r[1].dX) &&
               std::isfinite(r[1].dY) && r[0].dX <= r[1].dX && r[0].dY <= r[1].dY;
    }

    void Build(TPlotCtl* plot, uint64_t epoch, uint64_t freed) {
        FPlot = plot;
        FEpoch = epoch;
        FFreed = freed;
        FFigs.clear();
        FSeen.clear();
        FAlways.clear();
        FGroups.clear();
        for (THeaderCtl* c = plot->mmHed.lpHedCtl; c; c = c->lpNext)
            FFigs.push_back(c->lpHead);
        if (FFigs.size() < kMinFigures)
            return;
        // The figures of each block, with their world rectangles.
        std::vector<std::pair<TBlock*, std::vector<uint32_t>>> blocks;
        FSeen.reserve(FFigs.size());
        for (uint32_t k = 0; k < uint32_t(FFigs.size()); ++k) {
            const THeader* h = FFigs[k];
            FSeen.push_back(SeenOf(h));
            if (FSeen.back().Always) {
                FAlways.push_back(k);
                continue;
            }
            if (blocks.empty() || blocks.back().first != h->lpParent) {
                auto it = std::find_if(blocks.begin(), blocks.end(),
                                       [&](const auto& b) { return b.first == h->lpParent; });
                if (it == blocks.end()) {
                    blocks.emplace_back(h->lpParent, std::vector<uint32_t>{});
                    it = blocks.end() - 1;
                }
                std::iter_swap(it, blocks.end() - 1);
            }
            blocks.back().second.push_back(k);
        }
        for (auto& [block, list] : blocks) {
            TGroup& g = FGroups.emplace_back();
            g.Block = block;
            // Cells by the centres of the rectangles.
            double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
            const auto centre = [&](uint32_t k, double& x, double& y) {
                const TSeen& f = FSeen[k];
                x = (f.Lo.dX + f.Hi.dX) * 0.5;
                y = (f.Lo.dY + f.Hi.dY) * 0.5;
            };
            for (const uint32_t k : list) {
                double x, y;
                centre(k, x, y);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
            const int32_t n = std::clamp(int32_t(std::sqrt(double(list.size()) / 16)), 1, 64);
            const double fx = x1 > x0 ? n / (x1 - x0) : 0, fy = y1 > y0 ? n / (y1 - y0) : 0;
            const auto cellOf = [&](uint32_t k) {
                double x, y;
                centre(k, x, y);
                const int32_t i = std::clamp(int32_t((x - x0) * fx), 0, n - 1);
                const int32_t j = std::clamp(int32_t((y - y0) * fy), 0, n - 1);
                return size_t(i) * size_t(n) + size_t(j);
            };
            g.Cells.assign(size_t(n) * size_t(n), TCell{});
            for (const uint32_t k : list)
                ++g.Cells[cellOf(k)].Count;
            uint32_t at = 0;
            for (TCell& c : g.Cells) {
                c.First = at;
                at += c.Count;
                c.Count = 0;
            }
            g.Entries.resize(list.size());
            for (const uint32_t k : list) {
                TCell& c = g.Cells[cellOf(k)];
                const TSeen& f = FSeen[k];
                if (c.Count == 0) {
                    c.Bounds[0] = f.Lo;
                    c.Bounds[1] = f.Hi;
                } else {
                    c.Bounds[0] =
                        TPointD(std::min(c.Bounds[0].dX, f.Lo.dX), std::min(c.Bounds[0].dY, f.Lo.dY));
                    c.Bounds[1] =
                        TPointD(std::max(c.Bounds[1].dX, f.Hi.dX), std::max(c.Bounds[1].dY, f.Hi.dY));
                }
                g.Entries[c.First + c.Count++] = k;
            }
        }
    }

    const TPlotCtl* FPlot = nullptr;
    uint64_t FEpoch = 0, FFreed = 0;
    std::vector<THeader*> FFigs; // the list as built
    std::vector<TSeen> FSeen;    // and its figures as they were then
    std::vector<uint32_t> FAlways;
    std::vector<uint64_t> FMet; // the positions met, a bit each
    std::vector<TGroup> FGroups;
    std::vector<THeader*> FOut;
};

// Whether every block of the drawing clips to one region (or none), and
// which: a call selects its block's region before it draws anything, so
// that with one region the calls passed over change no state the calls
// made would not, but for the region a walk would leave selected.
bool OneBlockClip(const TPlotCtl* plot, gdi::TGdiRegion*& shared) {
    const TBlock* b = plot->lpTopBlock;
    shared = b ? b->hClpRgn : nullptr;
    for (; b; b = b->lpNext)
        if (b->hClpRgn != shared)
            return false;
    return true;
}

} // namespace

TPlotBandStats GetPlotBandStats() noexcept {
    return {gBandedPlots.load(), gRedrawnPlots.load()};
}

void SetScaledIndexUse(bool on) noexcept {
    gScaledIndex.store(on);
}

uint64_t ScaledFiguresPassedOver() noexcept {
    return gScaledPassedOver.load();
}

void SetPlotBands(int count, TThreadPool* pool) noexcept {
    gBandCount.store(std::max(0, count));
    gBandPool.store(pool);
}

bool PlotByArea(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, const TPlotBreakProc* abortProc,
                bool heightPasses) {
    std::feclearexcept(FE_ALL_EXCEPT);
    rect = NonEmpty(rect);
    try {
        const int bands = PlotBandCount(ctx, abortProc);
        // The list of a thread's last banded plot is kept for its next.
        thread_local std::vector<TAreaCall> kept;
        std::vector<TAreaCall> calls = std::move(kept);
        calls.clear();
        const TScopeRestore keep([&calls] {
            if (calls.capacity() <= (size_t(1) << 24))
                kept = std::move(calls);
        });
        // In bands the walk lists its calls, made once it is done.
        const auto plotOne = [&](TMgrCtrl* fc, THeader* h, const gdi::TGdiRect* r) {
            if (bands > 1) {
                // Rectangles due are found before the bands start, so that
                // no band changes a figure: on many threads for a figure's
                // first call, here for a text called again.
                calls.push_back({fc, h, r});
                if (h->PlotID == plot->PlotID)
                    PrepareCall(plot, calls.back());
            } else {
                PlotOneHeader(fc, plot, h, r, abortProc);
            }
        };
        BeginOrder(ctx, plot);
        plot->PlotID = plot->PlotID == 0xFFFFFFFFu ? 1u : plot->PlotID + 1;
        const uint32_t id = plot->PlotID;
        TAreaHedArray* cells = plot->AreaHed;
        const int32_t n = cells ? int32_t(cells->size()) : 0;
        if (GetShowAreaGrid() && n > 0) {
            mgrSXFLineStyle(ctx, 0, 0, nullptr);
            mgrSetPen(ctx, 1, 0);
            const TDRect& c0 = (*cells)[0][0].dRect;
            const TDRect& cl = (*cells)[n - 1][n - 1].dRect;
            const double x0 = c0[0].dX, y0 = c0[0].dY, x1 = cl[1].dX, y1 = cl[1].dY;
            for (int32_t i = 0; i < n; ++i) {
                const double y = (*cells)[0][i].dRect[0].dY, x = (*cells)[i][0].dRect[0].dX;
                mgrLine(ctx, x0, y, x1, y);
                mgrLine(ctx, x, y0, x, y1);
            }
            mgrLine(ctx, x0, y1, x1, y1);
            mgrLine(ctx, x1, y0, x1, y1);
        }
        if (plot->nBkColor != 255)
            brelPlotDibData_List(ctx, plot, rect);
        const bool extent = IsExtentMode(ctx);
        std::vector<uint16_t> passes;
        if (!heightPasses)
            passes.push_back(0);
        else if (plot->ShowBit(kShowHeightFirst))
            passes = {1, 2};
        else
            passes = {2, 1};
        TAbortClock clock(abortProc);
        const auto passes_ok = [&](THeader* h, uint16_t wanted) {
            return wanted == 0 || MatchHeightState(h->nAllowZ, wanted);
        };
        for (uint16_t wanted : passes) {
            for (int32_t i = 0; i < n; ++i)
                for (int32_t j = 0; j < n; ++j) {
                    THeaderArea& cell = (*cells)[i][j];
                    if (!cell.lpHedCtl)
                        continue;
                    const gdi::TGdiRect* cellRect = rect;
                    if (rect) {
                        const gdi::TGdiRect ir = cell.iRect;
                        if (!(ir.right >= rect->left && ir.bottom >= rect->top && rect->right >= ir.left &&
                              rect->bottom >= ir.top))
                            continue;
                        if (ir.left >= rect->left && ir.top >= rect->top && ir.right <= rect->right &&
                            ir.bottom <= rect->bottom)
                            cellRect = nullptr;
                    }
                    const bool go = ForEachListedFigure(cell.lpHedCtl, [&](THeader* h) {
                        const bool everyCell = h->nType == BREL_TEXT && h->lpData &&
                                               static_cast<const TText*>(h->lpData)->StrHeightMode > 1;
                        if (h->PlotID == id && !everyCell)
                            return !clock.Check();
                        if (passes_ok(h, wanted)) {
                            if (TMgrCtrl* fc = FigureCtrl(ctx, h)) {
                                plotOne(fc, h, cellRect);
                                h->PlotID = id;
                            }
                        }
                        return !clock.Check();
                    });
                    if (!go)
                        return false;
                }
            for (THeaderCtl* c = plot->outHed.lpHedCtl; c; c = c->lpNext) {
                THeader* h = c->lpHead;
                if (!passes_ok(h, wanted))
                    continue;
                if (TMgrCtrl* fc = FigureCtrl(ctx, h)) {
                    plotOne(fc, h, rect);
                    h->PlotID = id;
                }
            }
            if (!extent) {
                const auto scaled = [&](THeader* h) {
                    if (!passes_ok(h, wanted) || !h->lpParent || !h->lpParent->BlkCtl)
                        return;
                    plotOne(h->lpParent->BlkCtl, h, rect);
                    h->PlotID = id;
                };
                // A window meets the scale-dependent figures near it only.
                thread_local TScaledIndex scaledIndex;
                gdi::TGdiRegion* clip = nullptr;
                if (rect && UseScaledIndex() && OneBlockClip(plot, clip) && scaledIndex.Refresh(plot)) {
                    const std::vector<THeader*>& near = scaledIndex.Near(*rect);
                    ForEachFigureOf(near.data(), near.size(), scaled);
                    // The walk's first call that reaches the clip selects
                    // the region (calls made in bands leave the drawing's
                    // state as it is).
                    if (bands <= 1 && plot->hCurRgn != clip)
                        for (THeader* h : scaledIndex.All()) {
                            if (!passes_ok(h, wanted) || !h->lpParent || !h->lpParent->BlkCtl)
                                continue;
                            if (!plot->ShowText() && (h->nType == BREL_TEXT || h->nType == BREL_SXFTEXT))
                                continue;
                            if (!brelHeaderVisible(plot, h))
                                continue;
                            if (plot->NewPtn)
                                plot->Ptn.nCnt = -1;
                            SelectBlockClip(h->lpParent->BlkCtl, plot, h);
                            break;
                        }
                } else {
                    for (THeaderCtl* c = plot->mmHed.lpHedCtl; c; c = c->lpNext)
                        scaled(c->lpHead);
                }
            }
        }
        if (bands > 1)
            PlotAreaCalls(ctx, plot, calls, bands);
    } catch (...) {
    }
    return false;
}

} // namespace kel

using namespace kel;

extern "C" {

KEL_EXPORT std::uint8_t brelGetDrawOrderType() {
    return kel::CBoundary<std::uint8_t>(0, [&] { return GetDrawOrderTypeValue(); });
}

KEL_EXPORT void brelSetDrawOrderType(std::uint8_t type) {
    kel::CBoundaryVoid([&] { SetDrawOrderTypeValue(type); });
}

KEL_EXPORT void brelSetDrawOrder(bool on) {
    kel::CBoundaryVoid([&] { SetDrawOrderTypeValue(on ? 1 : 0); });
}

KEL_EXPORT void brelUpdateGrCtrlDC(TPlotCtl* plot, HMGRDC dc) {
    kel::CBoundaryVoid([&] {
        if (!plot)
            return;
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            if (b->BlkCtl)
                b->BlkCtl->vphDC = dc;
    });
}

KEL_EXPORT bool __DovPlot(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect,
                          const TPlotBreakProc* abortProc) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot)
            return false;
        rect = NonEmpty(rect);
        BeginOrder(ctx, plot);
        TAbortClock clock(abortProc);
        if (plot->nBkColor != 255)
            brelPlotDibData_All(ctx, plot, rect);
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (PlotTop(ctx, plot, h, rect, abortProc, clock))
                    return false;
        return false;
    });
}

KEL_EXPORT bool __DovPlot_LayerOrder(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect,
                                     const TPlotBreakProc* abortProc) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot)
            return false;
        rect = NonEmpty(rect);
        BeginOrder(ctx, plot);
        TAbortClock clock(abortProc);
        if (plot->nBkColor != 255)
            brelPlotDibData_All(ctx, plot, rect);
        std::vector<std::unique_ptr<std::vector<THeader*>>> lists(kLayerCount);
        for (TBlock* b = plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                auto& l = lists[h->nLayer % kLayerCount];
                if (!l)
                    l = std::make_unique<std::vector<THeader*>>();
                l->push_back(h);
            }
        for (auto& l : lists)
            if (l)
                for (THeader* h : *l)
                    if (PlotTop(ctx, plot, h, rect, abortProc, clock))
                        return false;
        return false;
    });
}

KEL_EXPORT bool __DovPlot_Area(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect,
                               const TPlotBreakProc* abortProc) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot)
            return false;
        return PlotByArea(ctx, plot, rect, abortProc, false);
    });
}

KEL_EXPORT bool brelPlot(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect) {
    return kel::CBoundary(false, [&]() -> bool {
        const uint8_t type = GetDrawOrderTypeValue();
        const TOrderProc order = type == 1 ? &__DovPlot : type == 2 ? &__DovPlot_LayerOrder : &__DovPlot_Area;
        return PlotWithRestore(ctx, plot, rect, rect != nullptr || type != 1, order);
    });
}

KEL_EXPORT bool brelPlot_LayerOrder(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect) {
    return kel::CBoundary(
        false, [&] { return PlotWithRestore(ctx, plot, rect, rect != nullptr, &__DovPlot_LayerOrder); });
}

KEL_EXPORT void brelOnePlotStd(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect) {
    kel::CBoundaryVoid([&] {
        if (!ctx || !plot)
            return;
        PlotOneHeader(ctx, plot, h, rect, nullptr);
    });
}

KEL_EXPORT bool brelPlotBlock(TMgrCtrl* ctx, TPlotCtl* plot, std::int32_t blockNo,
                              const gdi::TGdiRect* rect) {
    return kel::CBoundary(false, [&]() -> bool {
        if (!ctx || !plot)
            return true;
        rect = NonEmpty(rect);
        brelUpdateGrCtrlDC(plot, ctx->vphDC);
        SetCurRgn(plot, nullptr);
        TBlock* b = plot->lpTopBlock;
        while (b && b->nBlock != blockNo)
            b = b->lpNext;
        if (!b || !b->BlkCtl)
            return true;
        for (THeader* h = b->lpTop; h; h = h->lpNext)
            PlotOneHeader(b->BlkCtl, plot, h, rect, nullptr);
        return true;
    });
}

} // extern "C"
