#pragma once
// Plotting contexts for output targets without a window: the context of a
// drawing's view 0 on a device (surveying axes, the view's paper at the
// device's dots per millimetre, Y downwards), the metafile resolution, the
// drawing parameters of an output target and the plot of a drawing into a
// metafile. One lock serialises rendering (the plot shares process-wide
// state: Plotan's clip rectangle, the drawing's pass marks).
#include "engine/drawing/DrawingUtils.h"
#include "engine/drawing/PlotCtl.h"
#include "platform/gdi/MetafileDevice.h"

#include <memory>
#include <mutex>
#include <vector>

namespace kel {

std::mutex& RenderLock();

// The paper of view 0 in millimetres (width, height as plotted); A4
// landscape without view 0 or with an empty paper.
void View0Paper(const TPlotCtl* plot, double& widthMm, double& heightMm);
int32_t PaperPixels(double mm, double dpi) noexcept;
// Sets ctl up for view 0 on dev at dpi; false without a drawing.
bool SetupViewCtrl(const TPlotCtl* plot, TMgrCtrl& ctl, gdi::TGdiDevice* dev, double dpi);

// Device units per inch of metafile targets (96 at start).
int32_t GetMetafileDpi() noexcept;
void SetMetafileDpi(int32_t dpi) noexcept;

// Output targets.
inline constexpr int32_t kTargetMetafile = 2;
// The context of a target for the drawing's view 0 (metafiles at the
// metafile resolution); the device size in pixels.
bool brelGetDrawParam(int32_t target, const TBrelOutInfo& info, const TPlotCtl* plot, TMgrCtrl& ctl,
                      int32_t& widthPx, int32_t& heightPx);
// A metafile recording of the drawing with every display bit on: with clip,
// the paper frame only (clipped to it), without, the whole drawing; closed
// and returned.
// Further drawings (the placed rasters of a window) are plotted first, on
// the same context, under the drawing.
std::unique_ptr<gdi::TMetafileDevice> MakeDrawingEmf(int32_t target, TPlotCtl* plot, const TBrelOutInfo& info,
                                                     bool clip, const std::vector<TPlotCtl*>& under = {});

} // namespace kel
