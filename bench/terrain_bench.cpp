// The terrain of a placed drawing cut around the road: a mesh of about a
// million triangles, 300 inner polygons and 20,000 contour lines, with
// eight workers and with one, run alternately in one program. The set-up
// checks that both give the same output. A pool runs its loops on the
// calling thread beside its own threads, so eight working threads are a
// pool of seven and one working thread a pool of none. Each run gets fresh
// output lists; the previous output is freed outside the timing.
#include "viewer/scene/TerrainTriangulate.h"

#include "viewer/roadmodel/RDDOVList.h"

#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/ThreadPool.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace kel;

constexpr int kGrid = 708;    // points per side: 2 * 707^2 triangles
constexpr double kStep = 2.0; // metres
constexpr int kPolygons = 300;
constexpr int kContours = 20000;

struct TContours : IRDDovDrawing {
    std::vector<TDovSceneFigure> figs;
    void EnumFigures(const std::function<void(const TDovSceneFigure&)>& Proc) override {
        for (const auto& f : figs)
            Proc(f);
    }
};

struct TScene {
    TKel3DModel_RDDOV model;
    TContours drawing;
    TPolylineList inner;
    TThreadPool pool8{7}, pool1{0};

    TScene() {
        const double size = (kGrid - 1) * kStep;
        auto mesh = std::make_unique<TDwaDelaunay>();
        for (int i = 0; i < kGrid; ++i)
            for (int j = 0; j < kGrid; ++j) {
                const double x = i * kStep, y = j * kStep;
                mesh->AddPoint(x, y, 20 + 5 * std::sin(x / 90) + 3 * std::cos(y / 70));
            }
        mesh->Mesh2(nullptr);
        model.FMeshList = std::make_unique<TDwaDelaunayList>();
        model.FMeshList->Add(std::move(mesh));
        // A road winding across the terrain as 300 area polygons, 12 m wide.
        std::mt19937 rng(7);
        for (int i = 0; i < kPolygons; ++i) {
            const double t0 = size * (i + 0.02) / kPolygons, t1 = size * (i + 0.98) / kPolygons;
            const double c0 = size / 2 + 300 * std::sin(t0 / 200), c1 = size / 2 + 300 * std::sin(t1 / 200);
            TMakePolyline& p = inner[inner.Add()];
            p.AddPoint(t0, c0 - 6, 0);
            p.AddPoint(t1, c1 - 6, 0);
            p.AddPoint(t1, c1 + 6, 0);
            p.AddPoint(t0, c0 + 6, 0);
        }
        // Contour lines: wavy lines across the whole terrain, crossing the road.
        std::uniform_real_distribution<double> u(0, size);
        for (int i = 0; i < kContours; ++i) {
            TDovSceneFigure f;
            f.Type = kDovPolyline;
            f.Layer = i % 5 == 0 ? kLayerHiContour : kLayerLwContour;
            const double y0 = u(rng), x0 = u(rng) * 0.8;
            for (int k = 0; k < 40; ++k)
                f.Points.push_back({x0 + k * 5.0, y0 + 4 * std::sin(k * 0.7), 20.0});
            drawing.figs.push_back(std::move(f));
        }
        model.FlpPlotCtl = &drawing;
    }

    struct TOut {
        TPolylineList faces, low, high, trans;
    };
    void Run(TThreadPool& Pool, TOut& Out) {
        Out.low.Clear();
        Out.high.Clear();
        Out.trans.Clear();
        roadTriangulate(model, &inner, Out.faces, Out.low, Out.high, Out.trans, &Pool);
    }
};

bool Same(const TPolylineList& a, const TPolylineList& b) {
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!a[i].IsEqual(b[i]))
            return false;
    return true;
}

TScene& Scene() {
    static TScene* s = [] {
        auto* p = new TScene;
        TScene::TOut a, b;
        p->Run(p->pool8, a);
        p->Run(p->pool1, b);
        if (!Same(a.faces, b.faces) || !Same(a.low, b.low) || !Same(a.high, b.high)) {
            std::fprintf(stderr, "eight workers and one give different output\n");
            std::abort();
        }
        std::fprintf(stderr, "faces %d, low contours %d, high contours %d (equal for 8 and 1 workers)\n",
                     a.faces.Count(), a.low.Count(), a.high.Count());
        return p;
    }();
    return *s;
}

// Eight workers and one in turn within each iteration, so that the load of
// the machine falls on both alike; the counters give both times and their
// ratio.
void BM_RoadTriangulate_8vs1(benchmark::State& state) {
    TScene& s = Scene();
    double t8 = 0, t1 = 0;
    for (auto _ : state) {
        auto o8 = std::make_unique<TScene::TOut>(), o1 = std::make_unique<TScene::TOut>();
        const auto a = std::chrono::steady_clock::now();
        s.Run(s.pool8, *o8);
        const auto b = std::chrono::steady_clock::now();
        s.Run(s.pool1, *o1);
        const auto c = std::chrono::steady_clock::now();
        t8 += std::chrono::duration<double, std::milli>(b - a).count();
        t1 += std::chrono::duration<double, std::milli>(c - b).count();
        benchmark::DoNotOptimize(o1->faces.Count());
        state.PauseTiming();
        o8.reset();
        o1.reset();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_8_workers"] = t8 / n;
    state.counters["ms_1_worker"] = t1 / n;
    state.counters["ratio_1_to_8"] = t1 / t8;
}
BENCHMARK(BM_RoadTriangulate_8vs1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
