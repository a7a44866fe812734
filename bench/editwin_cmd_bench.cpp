// The edit window's commands on the 1 M-figure bench drawing: deleting 100k
// selected figures with its undo and redo, duplicate removal over the
// whole drawing with 10 % duplicates and its undo, the text-size factor on
// the drawing's 50k texts, and the layer dialog's load and apply with 4096
// layers.
#include "BigDrawing.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/LayerTable.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace kel {
namespace {

using namespace kel::bench;

struct TCmdFixture {
    TBig Drawing = Build(1000000);
    std::shared_ptr<TEditWindow> Win;
    TCmdFixture() {
        for (TBlock* b = Drawing.plot->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext) {
                h->HeaderID = Drawing.plot->ID_Current++;
                h->bPlot = true;
            }
        Win = TEditWindow::Create(Drawing.plot, false);
        Win->View().PrepareContext(Win->View().GrCtrl());
        EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    }
};

template <class F> double Seconds(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Delete100kUndoRedo(benchmark::State& st) {
    TCmdFixture f;
    for (auto _ : st) {
        st.PauseTiming();
        f.Win->BeginSelectUndo();
        int32_t n = 0;
        for (THeader* h = f.Drawing.plot->lpTopBlock->lpTop; h && n < 100000; h = h->lpNext, ++n)
            f.Win->SelectList().Add2(h, -1);
        f.Win->SelectList().Sort();
        f.Win->EndSelectUndo();
        st.ResumeTiming();
        st.counters["delete_s"] = Seconds([&] { f.Win->DeleteCommand(); });
        st.counters["undo_s"] = Seconds([&] { f.Win->UndoCommand(); });
        st.counters["redo_s"] = Seconds([&] { f.Win->RedoCommand(); });
        st.PauseTiming();
        f.Win->UndoCommand();
        f.Win->GetUndoList()->Clear(0);
        f.Win->SelectList().Clear();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Delete100kUndoRedo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoveDuplicatesAndUndo(benchmark::State& st) {
    TCmdFixture f;
    // Every tenth line gets a twin.
    TBlock* b = f.Drawing.plot->lpTopBlock;
    THeader* last = b->lpLast;
    int32_t i = 0;
    for (THeader* h = b->lpTop; h; h = h->lpNext, ++i) {
        if (h->nType == BREL_LINE && i % 10 == 0) {
            TLine l = *static_cast<TLine*>(h->lpData);
            f.Win->MakeLine_none(l, 0, 0);
        }
        if (h == last)
            break;
    }
    f.Win->UpdateDRect();
    for (auto _ : st) {
        int32_t hidden = 0;
        st.counters["remove_s"] = Seconds([&] { hidden = f.Win->RemoveDuplicates(); });
        st.counters["hidden"] = hidden;
        st.counters["undo_s"] = Seconds([&] { f.Win->UndoCommand(); });
    }
}
BENCHMARK(BM_RemoveDuplicatesAndUndo)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FactTextAll(benchmark::State& st) {
    TCmdFixture f;
    double factor = 1.5;
    EditDialogServices().InputFact = [&](void*, double& out, const std::function<void()>&, int32_t) {
        out = factor;
        return true;
    };
    for (auto _ : st) {
        f.Win->FactTextAll();
        factor = factor == 1.5 ? 1 / 1.5 : 1.5;
    }
}
BENCHMARK(BM_FactTextAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LayerDialog4096(benchmark::State& st) {
    TCmdFixture f;
    TPlotCtl* p = f.Drawing.plot;
    for (int32_t l = 0; l < kLayerCount; ++l)
        if (!IsTableRecord(p->lpLayer[l]))
            brelAddLayer_mem(p, l, ("L" + std::to_string(l)).c_str(), 7, 0);
    bool on = false;
    for (auto _ : st) {
        TLayerWorkCopy w;
        w.Load(p);
        benchmark::DoNotOptimize(w.Entries());
        for (int32_t l = 2; l < 64; ++l)
            w.SetVisible(l, on);
        on = !on;
        w.Apply(*f.Win);
    }
}
BENCHMARK(BM_LayerDialog4096)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace kel
