// The edit window's commands on the 1 M-figure bench drawing: deleting 100k
// selected figures with its undo and redo, duplicate removal over the
// whole drawing with 10 % duplicates and its undo, the text-size factor on
// the drawing's 50k texts, the layer dialog's load and apply with 4096
// layers, and the TIN rebuild from 500k height points against the
// triangulation of the same points alone.
#include "BigDrawing.h"
#include "PerfWindow.h"
#include "core/base/ProgramHeap.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/FigurePages.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/editwin/LayerTable.h"
#include "engine/editwin/SurfaceCommands.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdge.h"
#include "engine/tin/LuxFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <random>
#include <vector>

#include <sys/resource.h>

namespace kel {
namespace {

using namespace kel::bench;

// The heap settings both programs make at their start.
[[maybe_unused]] const bool kProgramHeap = KeepProgramHeap();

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

// CPU seconds of the whole process (the pool's workers included) spent in
// f, which a loaded machine disturbs less than the wall time.
template <class F> double CpuSeconds(F f) {
    auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const double c0 = now();
    f();
    return now() - c0;
}

// The user CPU seconds of the whole process in f (without the time the
// system spends clearing pages, which another program's load on memory
// decides) and the pages it met for the first time (minor faults): memory
// the system had to make afresh, which a loaded machine makes slowly.
struct TUsage {
    double User = 0;
    long FreshPages = 0;
};
template <class F> TUsage UsageOf(F f) {
    rusage u0{}, u1{};
    getrusage(RUSAGE_SELF, &u0);
    f();
    getrusage(RUSAGE_SELF, &u1);
    const auto secs = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {secs(u1.ru_utime) - secs(u0.ru_utime), u1.ru_minflt - u0.ru_minflt};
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
    // The window has drawn the drawing once before the command is chosen.
    f.Win->UpdateDRect();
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

// The window's TIN command over 500k height points (the surface figures
// written into the drawing included), first build and rebuild, against the
// triangulation of the same points alone (its best of three), both in one
// run; arg 0: the rebuild over the same points, arg 1: every point moved
// before the rebuild (so that no surface figure of the last build can be
// kept). The command
// takes points closer than the vertex tolerance in plan as one vertex, the
// reference keeps every point: `close_pairs` counts such pairs, and
// `command_vertices` + the points merged away is the point count. The
// rebuild alone is profiled through KEL_BENCH_PERF_FIFOS (PerfWindow.h):
//   mkfifo ctl ack; KEL_BENCH_PERF_FIFOS=ctl:ack taskset -c 3 perf record -g
//     -D -1 --control=fifo:ctl,ack build-bench/bench/editwin_cmd_bench
//     --benchmark_filter=TinRebuild
void BM_TinRebuild500k(benchmark::State& st) {
    constexpr int kPoints = 500000, kLayer = 5;
    const bool moved = st.range(0) != 0;
    TPlotCtl* p = NewPlotCtl();
    InitDrawingDefaults(p);
    auto* v = Rec<TSetViewAngle>();
    v->nScale = 1000;
    v->PaperSize.nWidth = 297;
    v->PaperSize.nHeight = 210;
    p->lpViewAngle[0] = p->lpViewAngle[1] = v;
    for (int no : {kLayer, 4088, 4089, 4090, 4091, 4092, 4093, 4094})
        if (!IsTableRecord(p->lpLayer[no])) {
            TSetLayer l{};
            l.nNo = no;
            l.bVisible = -1;
            brelAddSetLayer(p, no, &l);
        }
    std::mt19937_64 g(7);
    std::uniform_real_distribution<double> u(0, 1);
    const double side = std::sqrt(double(kPoints));
    std::vector<TPointX> pts(kPoints);
    auto scatter = [&] {
        for (TPointX& q : pts)
            q = TPointX(-120000 + u(g) * side, 250000 + u(g) * side, 10 + u(g));
    };
    scatter();
    TBlock* b = FindBlockByNo(p, 0);
    std::vector<TPointX*> figures;
    figures.reserve(kPoints);
    for (const TPointX& q : pts) {
        THeader* h = AppendNewFigure(b);
        h->nType = BREL_POINTZ;
        h->lpData = new (BrelAllocMem(sizeof(TPointX))) TPointX(q);
        figures.push_back(static_cast<TPointX*>(h->lpData));
        h->nLayer = kLayer;
        h->nAllowZ = 2;
        h->bPlot = true;
        h->HeaderID = p->ID_Current++;
    }
    TLuxFile lux;
    {
        auto w = TEditWindow::Create(p, false);
        w->SetLux(&lux);
        w->View().PrepareContext(w->View().GrCtrl());
        EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
        SurfaceDialogServices().TinSettings = [](TEditWindow&, TMakeMeshInfoRec& info, bool&, int32_t) {
            TMakeMeshLayerInfo l;
            l.FLayerNo = kLayer;
            info.FLayerInfo = {l};
            return true;
        };
        for (auto _ : st) {
            const double build = Seconds([&] { MakeTinCommand(*w); });
            if (moved) {
                scatter();
                for (size_t i = 0; i < pts.size(); ++i)
                    *figures[i] = pts[i];
            }
            // The huge pages the build's refill asked for under the
            // drawing's records are made by a thread of their own, which on
            // the one core would otherwise take the rebuild's time.
            figure_pages::WaitSettled();
            double rebuild = 0, reference = INFINITY, referenceCpu = INFINITY;
            long referencePages = 0;
            double referenceUser = INFINITY;
            double rebuildCpu = 0;
            TUsage rebuildUsage;
            {
                // A profile of the rebuild alone (bench/PerfWindow.h).
                TPerfWindow perf;
                rebuildUsage = UsageOf([&] {
                    rebuildCpu = CpuSeconds([&] { rebuild = Seconds([&] { MakeTinCommand(*w); }); });
                });
            }
            int32_t faces = 0;
            // The reference's best of three: its first run may meet memory
            // the system has to make afresh (the command's surface holds the
            // blocks the triangulation keeps), which costs anything from
            // nothing to twice the triangulation, whatever the code does.
            for (int r = 0; r < 3; ++r) {
                TDwaDelaunay d;
                d.VertexList().Reserve(kPoints);
                for (const TPointX& q : pts)
                    d.AddPoint(q.dX, q.dY, q.dZ, true);
                double wall = 0, cpu = 0;
                const TUsage usage =
                    UsageOf([&] { cpu = CpuSeconds([&] { wall = Seconds([&] { d.Mesh2(nullptr); }); }); });
                if (wall < reference)
                    referencePages = usage.FreshPages;
                referenceUser = std::min(referenceUser, usage.User);
                reference = std::min(reference, wall);
                referenceCpu = std::min(referenceCpu, cpu);
                faces = d.Tin().FaceCount();
            }
            // Pairs of points closer than the vertex tolerance in plan.
            std::vector<TPointX> byX = pts;
            std::sort(byX.begin(), byX.end(), [](const TPointX& a, const TPointX& c) { return a.dX < c.dX; });
            const double tol = VertexTolerance();
            int32_t close = 0;
            for (size_t i = 0; i < byX.size(); ++i)
                for (size_t j = i + 1; j < byX.size() && byX[j].dX - byX[i].dX < tol; ++j)
                    close += std::fabs(byX[j].dY - byX[i].dY) < tol;
            st.counters["build_s"] = build;
            st.counters["rebuild_s"] = rebuild;
            st.counters["triangulation_s"] = reference;
            st.counters["rebuild_ratio"] = rebuild / reference;
            st.counters["rebuild_cpu_s"] = rebuildCpu;
            st.counters["triangulation_cpu_s"] = referenceCpu;
            st.counters["rebuild_cpu_ratio"] = rebuildCpu / referenceCpu;
            st.counters["rebuild_user_s"] = rebuildUsage.User;
            st.counters["triangulation_user_s"] = referenceUser;
            st.counters["rebuild_fresh_pages"] = double(rebuildUsage.FreshPages);
            st.counters["triangulation_fresh_pages"] = double(referencePages);
            st.counters["faces"] = faces;
            st.counters["close_pairs"] = close;
            const bool made = lux.MeshList().Count() > 0;
            st.counters["command_faces"] = made ? lux.MeshList().GetItems(0).Tin().FaceCount() : 0;
            st.counters["command_vertices"] = made ? lux.MeshList().GetItems(0).VertexCount() : 0;
        }
        SurfaceDialogServices() = TSurfaceDialogServices{};
        EditDialogServices() = TEditDialogServices{};
    }
    lux.MeshList().Clear();
    DeletePlotCtl(p);
}
BENCHMARK(BM_TinRebuild500k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace kel
