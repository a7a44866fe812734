#pragma once
// Plotting a drawing onto a device through a Plotan context: the walk over
// blocks and figures in chain, layer or area order (also the extent pass,
// when the context is in extent mode), clipping, the abort callback, the
// per-figure error report and the plot procedure of each figure kind.
#include "engine/drawing/PlotCtl.h"
#include "platform/sys/KelExport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kel {

// Abort callback: Proc(Context) true asks the plot to stop; asked at most
// every 120 ms, after a figure.
struct TPlotBreakProc {
    bool (*Proc)(void* context) = nullptr;
    void* Context = nullptr;
};

// The plot procedure of one kind.
using TPlotProc = bool (*)(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
TPlotProc GetPlotProc(uint32_t type) noexcept;

bool IsOutOfAutoScale(const TMgrCtrl* ctx, const TPlotCtl* plot, const THeader* h) noexcept;
bool IsExtentMode(const TMgrCtrl* ctx) noexcept;

void PlotOneHeader(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect,
                   const TPlotBreakProc* abortProc);
void PlotHeaderByType(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
// One figure alone through its block's context (the given one for figures
// of blocks that are not placed), with its block's clip region.
void PlotFigureAlone(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const gdi::TGdiRect* rect);
void SelectBlockClip(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotByArea(TMgrCtrl* ctx, TPlotCtl* plot, const gdi::TGdiRect* rect, const TPlotBreakProc* abortProc,
                bool heightPasses);
bool MatchHeightState(uint16_t allowZ, uint16_t wanted) noexcept;

// Area-order plots on a device that can be split are drawn in horizontal
// bands on a thread pool, pixel for pixel as in one band. count 0 chooses
// the bands by the pool and the device's height, 1 plots in one band, more
// sets the number; pool null takes the module's pool.
class TThreadPool;
void SetPlotBands(int count, TThreadPool* pool = nullptr) noexcept;
// Plots drawn in bands so far, and those of them drawn again in one band
// (a band was asked for ink beyond a figure's rows).
struct TPlotBandStats {
    uint64_t Banded = 0, Redrawn = 0;
};
TPlotBandStats GetPlotBandStats() noexcept;
// Whether the area plot of a window finds the scale-dependent figures near
// it through their own grid (on by default) or walks all of them: the
// same calls either way, so that a plot can be compared with the walk.
void SetScaledIndexUse(bool on) noexcept;
// Scale-dependent figures the area plots have passed over through that grid
// so far.
uint64_t ScaledFiguresPassedOver() noexcept;

// Where a failing figure's message goes ("描画エラー:%s(%d)\r\n\r\n%s"); the
// default sink passes it to the engine's error message handler, which never
// blocks a run without a user interface.
using TPlotErrorSink = std::function<void(const std::string& utf8)>;
TPlotErrorSink SetPlotErrorSink(TPlotErrorSink sink);

// Pens, colours and texts of the plot procedures.
void SelectHeaderPen(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
void SelectHeaderPenEx(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, int32_t colorNo, int32_t lineNo);
void SelectLineStylePen(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, int32_t lineNo, uint32_t rgb);
void SetPlotTextStyle(TMgrCtrl* ctx, const char* ansiFont, const TText* text, double height, double pitch);
void GetTextPlacement(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, double& x, double& y, double& printAngle,
                      double& moveAngle, int32_t& base);
bool PlotTextHeader(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
bool PlotPlotPoly(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h);
void PlotArrowMark(TMgrCtrl* ctx, double x, double y, double angle, double angle2, bool atEnd,
                   const TBrelArrowState& arrow, bool separate, bool withBase);

// One line or text item of a BREL_POLYLINE2's shape lists, as its plot
// procedure draws it.
struct TPolyline2_Line;
struct TPolyline2_Text;
void PlotPolyline2LineItem(TMgrCtrl* ctx, TPlotCtl* plot, THeader* h, const TPolyline2_Line& line);
void PlotPolyline2TextItem(TMgrCtrl* ctx, TPlotCtl* plot, const TPolyline2_Text& text);

// The draw-order type (1 chain, 2 layer, anything else area order).
uint8_t GetDrawOrderTypeValue() noexcept;
void SetDrawOrderTypeValue(uint8_t type) noexcept;

} // namespace kel

extern "C" {
KEL_EXPORT bool brelPlot(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect);
KEL_EXPORT bool brelPlot_LayerOrder(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect);
KEL_EXPORT bool __DovPlot(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                          const kel::TPlotBreakProc* abortProc);
KEL_EXPORT bool __DovPlot_Area(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                               const kel::TPlotBreakProc* abortProc);
KEL_EXPORT bool __DovPlot_LayerOrder(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, const kel::gdi::TGdiRect* rect,
                                     const kel::TPlotBreakProc* abortProc);
KEL_EXPORT void brelOnePlotStd(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, kel::THeader* h,
                               const kel::gdi::TGdiRect* rect);
KEL_EXPORT bool brelPlotBlock(kel::TMgrCtrl* ctx, kel::TPlotCtl* plot, std::int32_t blockNo,
                              const kel::gdi::TGdiRect* rect);
KEL_EXPORT void brelUpdateGrCtrlDC(kel::TPlotCtl* plot, kel::HMGRDC dc);
KEL_EXPORT std::uint8_t brelGetDrawOrderType();
KEL_EXPORT void brelSetDrawOrderType(std::uint8_t type);
KEL_EXPORT void brelSetDrawOrder(bool on);
}
