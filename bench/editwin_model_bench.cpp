// The edit window model on the 1 M-figure bench drawing shown whole on
// 4000 x 3000 pixels: a click hit (the window's hit box around a world
// point, against the raw brelHitTestEx on the same box), a click selection
// (against the raw collecting hit test of its 9 x 9 square), an end-point
// snap (against the raw end-point pick), the selection of a 1 % window
// (against the raw area search), select all + delete + undo + redo of every
// figure, and the undo and redo of a one-figure edit (the figure look-up by
// header ID over the whole drawing).
#include "ClickFixture.h"
#include "Ratio.h"
#include "engine/dovcalc/PointPick.h"
#include "engine/editwin/EditWindow.h"
#include "engine/render/HitTest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace kel {
namespace {

using namespace kel::bench;

struct TWindowFixture {
    TClickFixture Click{11};
    std::shared_ptr<TEditWindow> Win;
    std::vector<TPointX> World; // the boxes' centres in drawing coordinates
    TWindowFixture() {
        // View 0 shows the drawing as the click fixture's context does.
        TSetViewAngle* v = Click.Plot->lpViewAngle[0];
        v->PaperSize = {};
        v->PaperSize.nWidth = kW * 25.4 / 96;
        v->PaperSize.nHeight = kH * 25.4 / 96;
        v->nScale = Click.Ctl.lScale;
        v->dOrgX = v->dOrgY = v->dX = v->dY = v->dAngle = 0;
        Win = TEditWindow::Create(Click.Plot, false);
        Win->View().SetDpi(96);
        Win->View().SetAxisMode(1);
        Win->View().SetZoomDirect(100);
        Win->SetDevice(&Click.Dev);
        Win->View().PrepareContext(Win->View().GrCtrl());
        for (const gdi::TGdiRect& b : Click.Boxes) {
            TPointX p;
            Win->ConvAxis2((b.left + b.right) / 2.0, (b.top + b.bottom) / 2.0, p.dX, p.dY);
            World.push_back(p);
        }
    }
};

TWindowFixture& Fixture() {
    static TWindowFixture f;
    return f;
}

void BM_WindowClickHit(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    for (auto _ : st) {
        THitTestEx req;
        benchmark::DoNotOptimize(f.Win->HitTest(f.World[k].dX, f.World[k].dY, req));
        k = (k + 1) % f.World.size();
    }
}

void BM_RawHitTestEx(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    for (auto _ : st) {
        THitTestEx req;
        const gdi::TGdiRect r = f.Win->GetHitRect(f.World[k].dX, f.World[k].dY);
        benchmark::DoNotOptimize(brelHitTestEx(&f.Win->View().GrCtrl(), f.Click.Plot, &r, &req));
        k = (k + 1) % f.World.size();
    }
}

void BM_WindowClickSelect(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    for (auto _ : st) {
        const gdi::TGdiRect& b = f.Click.Boxes[k];
        benchmark::DoNotOptimize(f.Win->ClickSelect((b.left + b.right) / 2, (b.top + b.bottom) / 2, 0));
        k = (k + 1) % f.Click.Boxes.size();
    }
    f.Win->SelectList().Clear();
    f.Win->GetUndoList()->Clear(0);
}

void BM_RawCollectingHitTest(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    THitTestRecAry hits;
    for (auto _ : st) {
        const gdi::TGdiRect& b = f.Click.Boxes[k];
        const int32_t x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
        const gdi::TGdiRect r{x - 4, y - 4, x + 4, y + 4};
        THitTestEx req;
        benchmark::DoNotOptimize(brelHitTestEx2(&f.Win->View().GrCtrl(), f.Click.Plot, &r, &req, &hits));
        k = (k + 1) % f.Click.Boxes.size();
    }
}

void BM_WindowEndPointSnap(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    for (auto _ : st) {
        THitInfo info;
        benchmark::DoNotOptimize(f.Win->GetTanten(f.World[k].dX, f.World[k].dY, nullptr, -1, info));
        k = (k + 1) % f.World.size();
    }
}

void BM_RawEndPointPick(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    size_t k = 0;
    for (auto _ : st) {
        THitTestEx req;
        TTanRec tan;
        const gdi::TGdiRect r = f.Win->GetHitRect(f.World[k].dX, f.World[k].dY);
        benchmark::DoNotOptimize(PickEndPoint(&f.Win->View().GrCtrl(), f.Click.Plot, r, req, tan));
        k = (k + 1) % f.World.size();
    }
}

// A window of a tenth of the width and of the height: 1 % of the view.
std::vector<gdi::TGdiPoint> OnePercent() {
    const int x0 = kW / 2, y0 = kH / 2, w = kW / 10, h = kH / 10;
    return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + h}, {x0, y0 + h}};
}

void BM_WindowRectSelect1pc(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    const auto poly = OnePercent();
    for (auto _ : st) {
        gdi::TGdiRect r;
        benchmark::DoNotOptimize(f.Win->SelectByArea(poly, 1, nullptr, r));
        st.PauseTiming();
        st.counters["selected"] = f.Win->SelectList().Count();
        f.Win->SelectList().Clear();
        st.ResumeTiming();
    }
}

void BM_RawAreaSearch1pc(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    const auto poly = OnePercent();
    THitTestRecList hits;
    for (auto _ : st) {
        hits.clear();
        gdi::TGdiRect r;
        benchmark::DoNotOptimize(HitAreaPolygon(&f.Win->View().GrCtrl(), f.Click.Plot, int32_t(poly.size()),
                                                poly.data(), 0, 0, &hits, &r));
    }
}

double Seconds(const std::function<void()>& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One pass each: every figure selected, deleted, the deletion undone and
// redone (and undone again, so that the drawing stays whole).
void BM_SelectAllDeleteUndoRedo(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TUndoManager& u = *f.Win->GetUndoList();
    for (auto _ : st) {
        u.Clear(0);
        st.counters["select_all_s"] = Seconds([&] { f.Win->SelectAll(); });
        st.counters["figures"] = f.Win->SelectList().Count();
        st.counters["delete_s"] = Seconds([&] { f.Win->DeleteSelectHeader(); });
        st.counters["undo_s"] = Seconds([&] { u.Undo(); });
        st.counters["redo_s"] = Seconds([&] { u.Redo(); });
        st.counters["delete_record_bytes"] = double(sizeof(TDeleteUndoRec));
        u.Undo();
        f.Win->SelectList().Clear();
        u.Clear(0);
    }
}

// A one-figure point edit undone and redone.
void BM_UndoRedoOneFigure(benchmark::State& st) {
    TWindowFixture& f = Fixture();
    TUndoManager& u = *f.Win->GetUndoList();
    u.Clear(0);
    THeader* h = f.Click.Plot->lpTopBlock->lpTop;
    TUndoItem* item = u.AddUndoData(ueMovePnt);
    item->AddUndoHead(static_cast<void*>(h), -1);
    for (auto _ : st) {
        u.Undo();
        u.Redo();
    }
    u.Clear(0);
}

BENCHMARK(BM_WindowClickHit);
BENCHMARK(BM_RawHitTestEx);
BENCHMARK(BM_WindowClickSelect);
BENCHMARK(BM_RawCollectingHitTest);
BENCHMARK(BM_WindowEndPointSnap);
BENCHMARK(BM_RawEndPointPick);
BENCHMARK(BM_WindowRectSelect1pc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawAreaSearch1pc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectAllDeleteUndoRedo)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_UndoRedoOneFigure)->Unit(benchmark::kMillisecond);

KEL_BENCH_RATIO("click hit, window over raw", "BM_WindowClickHit", "BM_RawHitTestEx");
KEL_BENCH_RATIO("click selection over its raw search", "BM_WindowClickSelect", "BM_RawCollectingHitTest");
KEL_BENCH_RATIO("end-point snap, window over raw", "BM_WindowEndPointSnap", "BM_RawEndPointPick");
KEL_BENCH_RATIO("1 % window selection over the raw area search", "BM_WindowRectSelect1pc",
                "BM_RawAreaSearch1pc");

} // namespace
} // namespace kel
