// The edit window on screen with the 1 M-figure bench drawing: an
// off-screen 1600 x 1000 window showing about 1 % of the drawing's extent
// (an A4 sheet at 1:1000 zoomed to 300 %). A settled zoom frame (plot,
// overlay, present) against render's direct plot of the same rectangle and
// against plain QPainter redraws of the figures in view (found by a walk
// over the drawing, or listed beforehand), the
// scaled preview during the settle wait, one scroll step, a mouse move with
// a rubber band, and opening a window to its first frame.
#include "BigDrawing.h"
#include "QPainterFigures.h"
#include "Ratio.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/editwin/ui/EditForm.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/qt/QtPainterDevice.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

namespace kel {
namespace {

using namespace kel::bench;

QApplication& WidgetApp() {
    static int argc = 1;
    static char name[] = "editwin_bench";
    static char* argv[] = {name, nullptr};
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        return a;
    }();
    return *app;
}

// A zoom-window tool that never ends: its rubber band follows the mouse.
struct TRubberTool : TBrelTool {
    using TBrelTool::TBrelTool;
    void InitTool() override {
        TBrelTool::InitTool();
        SetToolAttr(taToggle);
        TOneAction a{};
        a.Act = evPoint;
        SetActions({a, a, a});
    }
    bool SnapFree() override { return true; }
    void DrawShape(gdi::TGdiDevice* c, const THitXYD& xyd, bool backup) override {
        if (backup || ActionIndex() < 1 || !c)
            return;
        const THitXYD a = GetHitInfo(0)->HitXYD;
        double ax, ay, bx, by;
        mIF()->ConvAxis1(a.dX, a.dY, ax, ay);
        mIF()->ConvAxis1(xyd.dX, xyd.dY, bx, by);
        const int32_t x1 = int32_t(ax) - xyd.iOrgX, y1 = int32_t(ay) - xyd.iOrgY;
        const int32_t x2 = int32_t(bx) - xyd.iOrgX, y2 = int32_t(by) - xyd.iOrgY;
        auto pen = gdi::TGdiPen::Create(gdi::PS_DOT, 1, 0);
        c->SelectObject(pen.get());
        const gdi::TGdiPoint pts[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}};
        c->Polyline(pts, 5);
    }
};
constexpr int32_t kRubberTool = 990;

void ShowCentre(TPlotCtl* plot) {
    TSetViewAngle* v = plot->lpViewAngle[0];
    v->nScale = 1000;
    v->PaperSize = {};
    v->PaperSize.nWidth = 297;
    v->PaperSize.nHeight = 210;
    v->dOrgX = 148.5;
    v->dOrgY = 105;
    v->dX = v->dY = 5000;
    v->dAngle = 0;
}

// The window shared by the benchmarks lives until the process ends: torn
// down from the exit handlers, after the main thread's storage is gone,
// Qt's window would read that storage.
struct TWindowFixture {
    TKelAD00Form* Form = nullptr;
    TWindowFixture() {
        WidgetApp();
        TBig& b = Big();
        ShowCentre(b.plot);
        Form = new TKelAD00Form(b.plot, false);
        Form->Model().View().SetAxisMode(1);
        Form->show();
        // The drawing area of 1600 x 1000 pixels (bars included).
        Form->resize(1600 + (Form->width() - Form->pnlWorld->width()),
                     1000 + (Form->height() - Form->pnlWorld->height()));
        QApplication::processEvents();
        TEditView& v = Form->Model().View();
        v.SetZoomDirect(300);
        v.ScrollTo(v.VvSize().iSizeZW / 2, v.VvSize().iSizeZH / 2);
        Form->DovPlot();
        static const bool registered = [] {
            RegisterToolClass(kRubberTool, &MakeToolOf<TRubberTool>);
            return true;
        }();
        (void)registered;
    }
    void Present() { Form->PaintBox->repaint(); }
};

TWindowFixture& Fixture() {
    static TWindowFixture* f = new TWindowFixture;
    return *f;
}

void BM_SettledZoomFrame(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TEditView& v = f.Form->Model().View();
    int32_t z = 300;
    for (auto _ : st) {
        z = z == 300 ? 305 : 300;
        v.ZoomValue(z);
        f.Form->SettleElapsed();
        f.Present();
    }
    st.counters["zoom"] = v.vZoom();
}

// The same rectangle plotted directly through render into an image of the
// view's size (the window's plot without the window).
void BM_DirectPlotOfTheView(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TEditView& v = f.Form->Model().View();
    TPlotCtl* plot = f.Form->Model().GetPlotCtl();
    const TViewBox vb = v.ViewBox();
    const gdi::TGdiRect r{vb.Left, vb.Top, vb.Left + vb.Width, vb.Top + vb.Height};
    for (auto _ : st) {
        gdi::TQtImageDevice dev(vb.Width, vb.Height, 96);
        TMgrCtrl ctx{};
        ctx.vphDC = &dev;
        v.PrepareContext(ctx);
        int32_t ox, oy;
        brelGetDrawOrg(&ox, &oy);
        brelSetDrawOrg(r.left, r.top);
        brelCalcRect(&ctx, plot);
        brelPlot(&ctx, plot, &r);
        brelSetDrawOrg(ox, oy);
        benchmark::DoNotOptimize(dev.Image().constBits());
    }
}

// A plain redraw of the figures in view straight through QPainter on one
// thread: the figures whose world rectangle meets the view's, found by a
// walk over the drawing in each redraw (walk true) or listed once before
// the timing, are drawn in the view's pixels (lines, polylines, arcs, texts
// in one font at their printed size), dashed where the figure is.
void QPainterRedrawOfTheView(benchmark::State& st, bool walk) {
    TWindowFixture& f = Fixture();
    TEditView& v = f.Form->Model().View();
    TBig& b = Big();
    const TViewBox vb = v.ViewBox();
    // The view's transform: world (X north, Y east) to the view's pixels.
    double ox, oy, xx, xy, yx, yy;
    v.ConvAxis1(0, 0, ox, oy);
    v.ConvAxis1(1, 0, xx, xy);
    v.ConvAxis1(0, 1, yx, yy);
    const double aX = xx - ox, bX = xy - oy, aY = yx - ox, bY = yy - oy;
    const auto map = [&](double X, double Y) {
        return QPointF(ox - vb.Left + X * aX + Y * aY, oy - vb.Top + X * bX + Y * bY);
    };
    // The world window of the view (its corners back in world units).
    double wx0 = 1e300, wy0 = 1e300, wx1 = -1e300, wy1 = -1e300;
    for (const auto& [px, py] : {std::pair{0, 0}, {vb.Width, 0}, {0, vb.Height}, {vb.Width, vb.Height}}) {
        double X, Y;
        v.ConvAxis2(vb.Left + px, vb.Top + py, X, Y);
        wx0 = std::min(wx0, X), wy0 = std::min(wy0, Y), wx1 = std::max(wx1, X), wy1 = std::max(wy1, Y);
    }
    const double pxPerM = std::hypot(aY, bY);
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPixelSize(std::max(1, int(std::lround(2.5 * 96 / 25.4 * v.vZoom() / 100))));
    const QString label = QString::fromUtf8("測点12");
    std::vector<const THeader*> inView;
    const auto list = [&] {
        inView.clear();
        for (TBlock* blk = b.plot->lpTopBlock; blk; blk = blk->lpNext)
            for (THeader* h = blk->lpTop; h; h = h->lpNext) {
                const TPointD lo = h->dRect[0], hi = h->dRect[1];
                if (!(hi.dX < wx0 || lo.dX > wx1 || hi.dY < wy0 || lo.dY > wy1))
                    inView.push_back(h);
            }
    };
    list();
    for (auto _ : st) {
        if (walk)
            list();
        QImage img(vb.Width, vb.Height, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setFont(font);
        QPen pen;
        for (const THeader* h : inView)
            DrawBenchFigure(p, pen, h, map, pxPerM, label, [](const THeader*) {});
        p.end();
        benchmark::DoNotOptimize(img.constBits());
    }
    st.counters["figures"] = double(inView.size());
}

void BM_QPainterRedrawOfTheView(benchmark::State& st) {
    QPainterRedrawOfTheView(st, true);
}

void BM_QPainterDrawOfTheListedFigures(benchmark::State& st) {
    QPainterRedrawOfTheView(st, false);
}

void BM_ScaledPreview(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TEditView& v = f.Form->Model().View();
    v.ZoomValue(v.vZoom() + 5); // the wait starts and stays
    for (auto _ : st)
        f.Present();
    f.Form->SettleElapsed();
}

void BM_ScrollStep(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TEditView& v = f.Form->Model().View();
    int32_t d = kScrollSmallChange;
    for (auto _ : st) {
        v.ScrollHorzByCopy(v.ScrollBarH().Position + d);
        d = -d;
        f.Present();
    }
}

void BM_RubberBandMove(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TBrelToolManager& mgr = f.Form->Model().ToolMgr();
    mgr.SetToolFlg(kRubberTool);
    f.Form->PaintBoxMouseDown(Qt::LeftButton, 0, 400, 300, false);
    const int plots = f.Form->PlotCount();
    int32_t x = 800;
    for (auto _ : st) {
        x = x == 800 ? 801 : 800;
        f.Form->PaintBoxMouseMove(0, x, 600);
        f.Present();
    }
    st.counters["plots"] = f.Form->PlotCount() - plots;
    mgr.AllCancel();
}

void BM_OpenToFirstFrame(benchmark::State& st) {
    WidgetApp();
    TBig& b = Big();
    for (auto _ : st) {
        ShowCentre(b.plot);
        auto form = std::make_unique<TKelAD00Form>(b.plot, false);
        form->resize(1600, 1100);
        form->show();
        QApplication::processEvents();
        form->PaintBox->repaint();
        benchmark::DoNotOptimize(form->BackImage().constBits());
    }
}

BENCHMARK(BM_SettledZoomFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectPlotOfTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterRedrawOfTheView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawOfTheListedFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaledPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RubberBandMove)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

KEL_BENCH_RATIO("settled zoom frame over render's direct plot", "BM_SettledZoomFrame",
                "BM_DirectPlotOfTheView");
KEL_BENCH_RATIO("settled zoom frame over a plain QPainter redraw of the figures in view",
                "BM_SettledZoomFrame", "BM_QPainterRedrawOfTheView");
KEL_BENCH_RATIO("settled zoom frame over QPainter drawing the figures in view, listed beforehand",
                "BM_SettledZoomFrame", "BM_QPainterDrawOfTheListedFigures");

} // namespace
} // namespace kel
