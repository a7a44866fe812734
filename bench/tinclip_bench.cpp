// Cutting road areas out of a ground mesh of 1,000,000 triangles: the mesh
// clipper (bucket mode with 1 and 8 workers, one-triangle-per-item mode with
// 8) beside a direct reference that clips every triangle near an area on
// its own through the clipping facade, on one thread.
#include "Ratio.h"
#include "viewer/tinclip/KelClipMeshTin.h"

#include "engine/drawing/KelClip.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kel;

namespace {

constexpr int kN = 707;    // 707 x 707 squares, two triangles each
constexpr double kH = 2.0; // 2 m squares: 1414 m across

double Ground(double x, double y) {
    return 50 + 0.01 * x + 0.02 * y + 3 * std::sin(x / 97) * std::cos(y / 61);
}

struct Scene {
    std::vector<TMakePolyline> tris;
    TPolylineList areas{true};
    Scene() {
        tris.reserve(2 * kN * kN);
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j) {
                const double x = i * kH, y = j * kH;
                TMakePolyline a, b;
                a.AddPoint(x, y, Ground(x, y));
                a.AddPoint(x + kH, y, Ground(x + kH, y));
                a.AddPoint(x + kH, y + kH, Ground(x + kH, y + kH));
                b.AddPoint(x, y, Ground(x, y));
                b.AddPoint(x + kH, y + kH, Ground(x + kH, y + kH));
                b.AddPoint(x, y + kH, Ground(x, y + kH));
                tris.push_back(std::move(a));
                tris.push_back(std::move(b));
            }
        // 300 road pieces: slanted bands of 12 m by 60 m with bent sides.
        for (int k = 0; k < 300; ++k) {
            const double cx = 40 + (k % 20) * 68.3, cy = 40 + (k / 20) * 88.7;
            const double a = 0.3 + 0.1 * (k % 7), ux = std::cos(a), uy = std::sin(a);
            TMakePolyline p;
            for (int s = 0; s <= 6; ++s) {
                const double t = -30 + 10 * s, w = 6 + 0.5 * std::sin(s + k);
                p.AddPoint(cx + t * ux - w * uy, cy + t * uy + w * ux, 0);
            }
            for (int s = 6; s >= 0; --s) {
                const double t = -30 + 10 * s, w = 6 + 0.5 * std::cos(s + k);
                p.AddPoint(cx + t * ux + w * uy, cy + t * uy - w * ux, 0);
            }
            areas.Add_NoCopy(new TMakePolyline(p));
        }
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

void RunClipper(benchmark::State& state, TMClip2DType mode, int workers) {
    Scene& s = TheScene();
    TThreadPool pool(workers);
    size_t out = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto copies = std::make_unique<TPolylineList>(false);
        for (const TMakePolyline& t : s.tris)
            copies->Add_NoCopy(new TMakePolyline(t));
        state.ResumeTiming();
        TCMClip2DPolyTin c(true);
        c.FMode = mode;
        c.FPool = &pool;
        c.FIsClipOut = false;
        c.FIsDivTri = true;
        c.FChkInValid = true;
        c.Calc(*copies, s.areas, false);
        out = static_cast<size_t>(c.FTinList.Count());
        state.PauseTiming();
        copies.reset();
        state.ResumeTiming();
    }
    state.counters["triangles"] = static_cast<double>(out);
}

// The reference: every triangle on its own; the areas whose rectangle meets
// the triangle's are subtracted through the facade, the pieces are split
// into triangles and take the heights of the triangle's plane.
void Reference(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<TRectX> rects;
    for (TMakePolyline* p : s.areas.List())
        rects.push_back(p->Rect());
    size_t out = 0;
    for (auto _ : state) {
        TPolylineList result(true);
        TCKelClip clip(false);
        clip.ClipType = ctDifference;
        clip.FillType = frNonZero;
        TCMClipEncod enc;
        enc.SetKeta(9);
        for (const TMakePolyline& t : s.tris) {
            const TRectX r = t.Rect();
            clip.Clear();
            for (size_t k = 0; k < rects.size(); ++k)
                if (rects[k].IntersectRect(r))
                    clip.AddClip(s.areas[static_cast<int>(k)]);
            if (clip.ClipCount() == 0) {
                result.Add_NoCopy(new TMakePolyline(t));
                continue;
            }
            clip.AddPoly(t);
            enc.SetOrg(std::llround(t[0].dX), std::llround(t[0].dY));
            TPolylineList pieces(true);
            clip.Execute(&enc, pieces);
            const TPoint3 a{t[0].dX, t[0].dY, t[0].dZ}, b{t[1].dX, t[1].dY, t[1].dZ},
                c{t[2].dX, t[2].dY, t[2].dZ};
            for (TMakePolyline* p : pieces.List()) {
                if (p->Count() < 3)
                    continue;
                for (TPointX& q : p->Points())
                    q.dZ = TriangleInterpolateZ(q.dX, q.dY, a, b, c);
                TPolylineList tris(true);
                TriangulatePoly(*p, tris, 9);
                result.AddLines(&tris);
            }
        }
        out = static_cast<size_t>(result.Count());
    }
    state.counters["triangles"] = static_cast<double>(out);
}

} // namespace

// Reference and ours alternate in one program (the machine is shared).
BENCHMARK_CAPTURE(RunClipper, pack_1_worker, cm2dPack, 1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(RunClipper, pack_8_workers, cm2dPack, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(RunClipper, para_8_workers, cm2dPara, 8)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(RunClipper, normal_1_worker, cm2dNormal, 1)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("mesh clip, pack_1_worker, beside per-triangle clips through the facade",
                "RunClipper/pack_1_worker", "Reference");
KEL_BENCH_RATIO("mesh clip, pack_8_workers, beside per-triangle clips through the facade",
                "RunClipper/pack_8_workers", "Reference");
KEL_BENCH_RATIO("mesh clip, para_8_workers, beside per-triangle clips through the facade",
                "RunClipper/para_8_workers", "Reference");
KEL_BENCH_RATIO("mesh clip, normal_1_worker, beside per-triangle clips through the facade",
                "RunClipper/normal_1_worker", "Reference");
