// Prismoidal earth volume of a designed surface of 100,000 triangles over a
// ground of 1,000,000 triangles of another triangulation, on one core:
// through the lists (both bucket indexes built in the call) and on indexes
// built beforehand.
#include "viewer/slopegen/MeshTinVolume.h"
#include "viewer/tinclip/KelClipRectBuket.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace kel;

namespace {

constexpr double kX0 = -120000, kY0 = 250000;
constexpr int kGround = 707;  // 707 x 707 squares of 1 m, two triangles each
constexpr int kDesign = 223;  // 223 x 223 squares over the same area
constexpr double kSpan = 707; // metres

double GroundZ(double u, double v) {
    return 50 + 0.01 * u + 0.02 * v + 3 * std::sin(u / 97) * std::cos(v / 61);
}

double DesignZ(double u, double v) {
    return 52 + 0.012 * u + 0.018 * v;
}

void Grid(TPolylineList& L, int n, double skew, double (*z)(double, double)) {
    const double h = kSpan / n;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double u = i * h, v = j * h;
            const TPointX a(kX0 + u, kY0 + v, z(u, v)), b(kX0 + u + h, kY0 + v, z(u + h, v)),
                c(kX0 + u + h, kY0 + v + h, z(u + h, v + h)), d(kX0 + u, kY0 + v + h, z(u, v + h));
            // The design splits its squares along the other diagonal.
            if (skew > 0) {
                L.Items(L.Add()).Points() = {a, b, d};
                L.Items(L.Add()).Points() = {b, c, d};
            } else {
                L.Items(L.Add()).Points() = {a, b, c};
                L.Items(L.Add()).Points() = {a, c, d};
            }
        }
}

struct Scene {
    TPolylineList ground{true}, design{true};
    Scene() {
        Grid(ground, kGround, 0, GroundZ);
        Grid(design, kDesign, 1, DesignZ);
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void Lists(benchmark::State& state) {
    Scene& s = TheScene();
    double fill = 0, cut = 0;
    for (auto _ : state) {
        TCMVolumeMeshTin v;
        v.CalcPrismoidal(s.ground, s.design);
        fill = v.GetVolume(0);
        cut = v.GetVolume(1);
    }
    state.counters["fill_m3"] = fill;
    state.counters["cut_m3"] = cut;
    state.counters["design_tri_per_s"] = benchmark::Counter(static_cast<double>(s.design.Count()),
                                                            benchmark::Counter::kIsIterationInvariantRate);
}

void Indexes(benchmark::State& state) {
    Scene& s = TheScene();
    TAOBuketBlocks G, D;
    G.SetBuketSize(2);
    D.SetBuketSize(6);
    G.AddList(s.ground);
    D.AddList(s.design);
    double fill = 0, cut = 0;
    for (auto _ : state) {
        TCMVolumeMeshTin v;
        v.CalcPrismoidal(G, D);
        fill = v.GetVolume(0);
        cut = v.GetVolume(1);
    }
    state.counters["fill_m3"] = fill;
    state.counters["cut_m3"] = cut;
    state.counters["design_tri_per_s"] = benchmark::Counter(static_cast<double>(s.design.Count()),
                                                            benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(Lists)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Indexes)->Unit(benchmark::kMillisecond)->Iterations(2);
