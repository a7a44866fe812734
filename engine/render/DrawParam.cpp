/*
 * Sizes a view control from the paper of view 0 and records drawings into a metafile with it.
 * Paper millimetres become pixels at the chosen resolution, SetupViewCtrl applies these with the
 * view's scale and origin, and MakeDrawingEmf then creates the device, attaches it to the control
 * and plots. The metafile resolution is shared by the whole process; the functions here do not
 * take RenderLock themselves.
 */
#include "engine/render/DrawParam.h"

#include "core/base/ScopedSetter.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/FigureRect.h"
#include "plot/Plotan.h"

#include <atomic>
#include <cmath>

namespace kel {

namespace {

std::atomic<int32_t> gMetafileDpi{96};

} // namespace

std::mutex& RenderLock() {
    static std::mutex m;
    return m;
}

void View0Paper(const TPlotCtl* plot, double& widthMm, double& heightMm) {
    widthMm = 297;
    heightMm = 210;
    const TSetViewAngle* v = plot ? plot->lpViewAngle[0] : nullptr;
    if (!IsTableRecord(v))
        return;
    TDiskSetPaper paper = v->PaperSize;
    const double w = paper.nPlotWidth(), h = paper.nPlotHeight();
    // Width and height are taken together or not at all, so one unusable value leaves the full 297
    // x 210 default.
    if (w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)) {
        widthMm = w;
        heightMm = h;
    }
}

int32_t PaperPixels(double mm, double dpi) noexcept {
    const double px = std::round(mm * dpi / 25.4);
    // 297 mm at 96 dpi is 1122.5 and gives 1123 pixels. The clamp comes before the cast because
    // converting a double beyond the int32_t range is undefined.
    return px < 1 ? 1 : px > 100000 ? 100000 : int32_t(px);
}

bool SetupViewCtrl(const TPlotCtl* plot, TMgrCtrl& ctl, gdi::TGdiDevice* dev, double dpi) {
    if (!plot)
        return false;
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    const int32_t wpx = PaperPixels(w, dpi), hpx = PaperPixels(h, dpi);
    mgrInit(&ctl, dev);
    mgrSetVVPort(&ctl, wpx, hpx);
    mgrSetVVSize(&ctl, w, h);
    mgrSetVPort(&ctl, 0, 0, wpx, hpx);
    mgrSetAxis(&ctl, 1);
    const TSetViewAngle* v = plot->lpViewAngle[0];
    if (IsTableRecord(v)) {
        mgrSetScale(&ctl, v->nScale > 0 ? v->nScale : 1000);
        mgrSetV0Point(&ctl, v->dOrgX, v->dOrgY, v->dX, v->dY, v->dAngle);
    } else {
        mgrSetScale(&ctl, 1000);
        mgrSetV0Point(&ctl, 0, 0, 0, 0, 0);
    }
    return true;
}

int32_t GetMetafileDpi() noexcept {
    return gMetafileDpi.load();
}

void SetMetafileDpi(int32_t dpi) noexcept {
    if (dpi > 0)
        gMetafileDpi.store(dpi);
}

bool brelGetDrawParam(int32_t target, const TBrelOutInfo&, const TPlotCtl* plot, TMgrCtrl& ctl,
                      int32_t& widthPx, int32_t& heightPx) {
    if (!plot)
        return false;
    const double dpi = target == kTargetMetafile ? GetMetafileDpi() : 96.0;
    double w = 0, h = 0;
    View0Paper(plot, w, h);
    widthPx = PaperPixels(w, dpi);
    heightPx = PaperPixels(h, dpi);
    // No device yet: its constructor needs the pixel size found here, so MakeDrawingEmf sets vphDC
    // afterwards.
    return SetupViewCtrl(plot, ctl, nullptr, dpi);
}

std::unique_ptr<gdi::TMetafileDevice> MakeDrawingEmf(int32_t target, TPlotCtl* plot, const TBrelOutInfo& info,
                                                     bool clip, const std::vector<TPlotCtl*>& under) {
    TMgrCtrl ctl{};
    int32_t w = 0, h = 0;
    if (!brelGetDrawParam(target, info, plot, ctl, w, h))
        return nullptr;
    auto dev = std::make_unique<gdi::TMetafileDevice>(w, h, GetMetafileDpi());
    ctl.vphDC = dev.get();
    // Changes the caller's plot for as long as this call lasts, so nothing else should use it
    // meanwhile. The drawings in under keep their own flags.
    const TScopedSetter allShown(plot->ShowBitFlg, 0x3F);
    const int32_t scale = ctl.lScale;
    EnsureAreaIndex(plot, scale);
    if (clip) {
        const gdi::TGdiRect frame{0, 0, w, h};
        // The drawings in under go first so that the main one is painted over them; plot itself is
        // skipped there to avoid drawing it twice.
        for (TPlotCtl* u : under)
            if (u && u != plot) {
                EnsureAreaIndex(u, scale);
                brelPlot(&ctl, u, &frame);
            }
        brelPlot(&ctl, plot, &frame);
    } else {
        for (TPlotCtl* u : under)
            if (u && u != plot) {
                brelCalcRect(&ctl, u);
                brelPlot(&ctl, u, nullptr);
            }
        brelCalcRect(&ctl, plot);
        brelPlot(&ctl, plot, nullptr);
    }
    dev->Close();
    return dev;
}

} // namespace kel
