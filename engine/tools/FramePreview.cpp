#include "engine/tools/FramePreview.h"

#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "plot/Plotan.h"

#include <algorithm>
#include <cmath>

namespace kel {

namespace {

int32_t ViewScale(const TSetViewAngle* v) noexcept {
    return IsTableRecord(v) && v->nScale > 0 ? v->nScale : 1000;
}

// Whole millimetres, at least one, bounded so a paper stays drawable.
double PaperSide(double worldSide, int32_t scale) noexcept {
    const double mm = std::trunc(worldSide * 1000.0 / scale);
    return std::clamp(mm, 1.0, 1e7);
}

} // namespace

bool CollectDrawingExtent(TPlotCtl* plot, double& x1, double& y1, double& x2, double& y2) {
    if (!plot || !plot->lpTopBlock)
        return false;
    // A context without a device, at the view's scale (texts and marks
    // sized on paper count with their size in the drawing), surveying axes.
    TMgrCtrl ctx{};
    mgrInit(&ctx, nullptr);
    mgrSetAxis(&ctx, 1);
    const int32_t scale = ViewScale(plot->lpViewAngle[0]);
    mgrSetScale(&ctx, scale);
    // A drawing read without its rectangles has no area index yet, and the
    // area order walks that index.
    EnsureAreaIndex(plot, scale);
    ctx.nModeFlag = (ctx.nModeFlag & ~0xFF) | 1;
    mgrLimInit(&ctx);
    brelPlot(&ctx, plot, nullptr);
    const double* L = ctx.LimPoint;
    if (!(L[0] <= L[2] && L[1] <= L[3]) || !std::isfinite(L[0]) || !std::isfinite(L[1]) ||
        !std::isfinite(L[2]) || !std::isfinite(L[3]))
        return false;
    x1 = L[0], y1 = L[1], x2 = L[2], y2 = L[3];
    return true;
}

bool FitPaperToDrawingExtent(TPlotCtl* plot, double border) {
    if (!plot || !IsTableRecord(plot->lpViewAngle[0]))
        return false;
    double x1, y1, x2, y2;
    if (!CollectDrawingExtent(plot, x1, y1, x2, y2))
        return false;
    TSetViewAngle& v = *plot->lpViewAngle[0];
    const int32_t scale = ViewScale(&v);
    TDiskSetPaper& p = v.PaperSize;
    p = TDiskSetPaper{};
    // The record is packed: its fields are read and written by value.
    double height = PaperSide(x2 - x1, scale), width = PaperSide(y2 - y1, scale);
    if (border > 0 && std::isfinite(border)) {
        const double m = std::min(border, 1.0) * std::max(height, width);
        height += 2 * m;
        width += 2 * m;
    }
    p.nHeight = height;
    p.nWidth = width;
    p.nDirect = 0;
    v.nScale = scale;
    v.dOrgX = width / 2;
    v.dOrgY = height / 2;
    v.dX = (x1 + x2) / 2;
    v.dY = (y1 + y2) / 2;
    v.dAngle = 0;
    plot->PaperLine.OutPaperLine.nFlg = 0;
    plot->PaperLine.InPaperLine.nFlg = 0;
    return true;
}

} // namespace kel
