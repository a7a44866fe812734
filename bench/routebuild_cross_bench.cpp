// The cut lines of a structure solid against a ground mesh (the bridge and
// tunnel cut of the route build): a solid of about 20,000 triangles against
// a mesh of about a million, on a pool of one worker (the caller alone,
// the reference) and of eight, in the same program, alternately.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/scene/RouteBuild.h"

using namespace kel;

namespace {

// About 500,000 ground points on a 1 m grid, gently undulating.
TDwaDelaunay& Ground() {
    static std::unique_ptr<TDwaDelaunay> m = [] {
        auto g = std::make_unique<TDwaDelaunay>();
        const int n = 707;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const double x = i + 0.01 * ((i * 7 + j * 3) % 5), y = j + 0.01 * ((i * 5 + j) % 7);
                g->AddPoint(x, y, 2.0 * std::sin(x / 40.0) * std::cos(y / 55.0));
            }
        g->Mesh({});
        return g;
    }();
    return *m;
}

// A box 120 x 90 x 30 m through the ground, each face cut into 41 x 41
// squares of two triangles: 20,172 triangles.
const TPolylineList& Solid() {
    static std::unique_ptr<TPolylineList> s = [] {
        auto t = std::make_unique<TPolylineList>();
        const int n = 41;
        const double x0 = 300, x1 = 420, y0 = 310, y1 = 400, z0 = -15, z1 = 15;
        auto face = [&](auto P) {
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    const double u0 = double(i) / n, u1 = double(i + 1) / n, v0 = double(j) / n,
                                 v1 = double(j + 1) / n;
                    (*t)[t->Add()].Points() = {P(u0, v0), P(u1, v0), P(u1, v1)};
                    (*t)[t->Add()].Points() = {P(u0, v0), P(u1, v1), P(u0, v1)};
                }
        };
        auto lerp = [](double a, double b, double f) { return a + (b - a) * f; };
        for (double z : {z0, z1})
            face([&](double u, double v) { return TPointX{lerp(x0, x1, u), lerp(y0, y1, v), z}; });
        for (double y : {y0, y1})
            face([&](double u, double v) { return TPointX{lerp(x0, x1, u), y, lerp(z0, z1, v)}; });
        for (double x : {x0, x1})
            face([&](double u, double v) { return TPointX{x, lerp(y0, y1, u), lerp(z0, z1, v)}; });
        return t;
    }();
    return *s;
}

void Run(benchmark::State& state, int extraWorkers, bool prepared = false) {
    TDwaDelaunay& g = Ground();
    if (prepared)
        g.Tin().BeginCalcHeight();
    const TPolylineList& s = Solid();
    TThreadPool pool(extraWorkers);
    std::int64_t points = 0;
    for (auto _ : state) {
        TPolylineList out;
        CrossMeshLines(g, s, out, &pool);
        points = 0;
        for (int i = 0; i < out.Count(); ++i)
            points += out[i].Count();
        benchmark::DoNotOptimize(points);
    }
    if (prepared)
        g.Tin().EndCalcHeight();
    state.counters["solid_tris"] = s.Count();
    state.counters["outline_pts"] = static_cast<double>(points);
}

// The same on a mesh whose grid a height batch keeps: the loop alone.
void BM_CrossPreparedOneWorker(benchmark::State& state) {
    Run(state, 0, true);
}
void BM_CrossPreparedEightWorkers(benchmark::State& state) {
    Run(state, 7, true);
}
// The caller alone: the one-worker reference.
void BM_CrossOneWorker(benchmark::State& state) {
    Run(state, 0);
}
// Seven pool threads beside the caller: eight workers.
void BM_CrossEightWorkers(benchmark::State& state) {
    Run(state, 7);
}

// The serial preparation inside each cut: the mesh's point-location grid.
void BM_GroundGridOnly(benchmark::State& state) {
    TDwaDelaunay& g = Ground();
    for (auto _ : state)
        g.Tin().UpdateLoopGrid();
}

} // namespace

BENCHMARK(BM_GroundGridOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossPreparedOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossPreparedEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossPreparedOneWorker)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossPreparedEightWorkers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("cut lines on eight workers, beside one", "BM_CrossEightWorkers", "BM_CrossOneWorker");
KEL_BENCH_RATIO("prepared cut lines on eight workers, beside one", "BM_CrossPreparedEightWorkers",
                "BM_CrossPreparedOneWorker");
