// Clipping a triangulated surface by a polygon and the union of many small
// rectangles, each through the engine and through the polygon library
// directly (the reference).
#include "Ratio.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/SurfaceClip.h"

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <cmath>

using namespace kel;

namespace {
// About 100,000 triangles over (0,0)-(100,100), heights z = x + y.
std::vector<TMakePolyline> Surface() {
    constexpr int n = 224;
    const double h = 100.0 / n;
    std::vector<TMakePolyline> tris;
    tris.reserve(2 * n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = i * h, y = j * h;
            TMakePolyline a, b;
            a.AddPoint(x, y, x + y);
            a.AddPoint(x + h, y, x + h + y);
            a.AddPoint(x + h, y + h, x + y + 2 * h);
            b.AddPoint(x, y, x + y);
            b.AddPoint(x + h, y + h, x + y + 2 * h);
            b.AddPoint(x, y + h, x + y + h);
            tris.push_back(std::move(a));
            tris.push_back(std::move(b));
        }
    return tris;
}

// A 1,000-vertex star-like outline around (50, 50).
TMakePolyline Outline() {
    TMakePolyline p;
    for (int k = 0; k < 1000; ++k) {
        const double t = 2 * M_PI * k / 1000, r = 35 + 5 * std::sin(7 * t);
        p.AddPoint(50 + r * std::cos(t), 50 + r * std::sin(t), 0);
    }
    return p;
}

bool BoxesOverlap(const TRectX& a, const TRectX& b) {
    return a.dX1 <= b.dX2 && b.dX1 <= a.dX2 && a.dY1 <= b.dY2 && b.dY1 <= a.dY2;
}

void BM_SurfaceClipEngine(benchmark::State& state) {
    const auto tris = Surface();
    const TMakePolyline outline = Outline();
    const TRectX box = outline.Rect();
    for (auto _ : state) {
        size_t pieces = 0;
        TMakePolyLineDynArray out;
        for (const auto& t : tris) {
            if (!BoxesOverlap(box, t.Rect()))
                continue;
            ClipSurfacePolygon(outline, t, true, out);
            pieces += out.size();
        }
        FreePolylineArray(out);
        benchmark::DoNotOptimize(pieces);
        state.counters["pieces"] = static_cast<double>(pieces);
    }
    state.counters["triangles"] = static_cast<double>(tris.size());
}
BENCHMARK(BM_SurfaceClipEngine)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SurfaceClipLibrary(benchmark::State& state) {
    namespace CL = ClipperLib;
    const auto tris = Surface();
    const TMakePolyline outline = Outline();
    const TRectX box = outline.Rect();
    auto toPath = [](const TMakePolyline& p) {
        CL::Path path;
        for (const auto& q : p.Points())
            path.emplace_back(static_cast<CL::cInt>(std::floor(q.dX * 1e6)),
                              static_cast<CL::cInt>(std::floor(q.dY * 1e6)));
        return path;
    };
    const CL::Path clip = toPath(outline);
    for (auto _ : state) {
        size_t pieces = 0;
        for (const auto& t : tris) {
            if (!BoxesOverlap(box, t.Rect()))
                continue;
            CL::Clipper c(CL::ioPreserveCollinear);
            c.AddPath(toPath(t), CL::ptSubject, true);
            c.AddPath(clip, CL::ptClip, true);
            CL::Paths sol;
            c.Execute(CL::ctIntersection, sol, CL::pftNonZero, CL::pftNonZero);
            pieces += sol.size();
        }
        benchmark::DoNotOptimize(pieces);
        state.counters["pieces"] = static_cast<double>(pieces);
    }
}
BENCHMARK(BM_SurfaceClipLibrary)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<TMakePolyline> Rectangles() {
    std::vector<TMakePolyline> r;
    for (int i = 0; i < 100; ++i)
        for (int j = 0; j < 100; ++j) {
            const double x = i * 1.5 + (j % 3) * 0.2, y = j * 1.5 + (i % 3) * 0.2;
            TMakePolyline p;
            p.AddPoint(x, y, 0);
            p.AddPoint(x + 2, y, 0);
            p.AddPoint(x + 2, y + 2, 0);
            p.AddPoint(x, y + 2, 0);
            r.push_back(std::move(p));
        }
    return r;
}

void BM_UnionEngine(benchmark::State& state) {
    const auto rects = Rectangles();
    for (auto _ : state) {
        TCKelClip c(false);
        c.ClipType = ctUnion;
        for (const auto& p : rects)
            c.AddPoly(p);
        TPolylineList out;
        c.Execute(out);
        benchmark::DoNotOptimize(out.Count());
        state.counters["polygons"] = out.Count();
    }
}
BENCHMARK(BM_UnionEngine)->Unit(benchmark::kMillisecond);

void BM_UnionLibrary(benchmark::State& state) {
    namespace CL = ClipperLib;
    const auto rects = Rectangles();
    for (auto _ : state) {
        CL::Clipper c(CL::ioPreserveCollinear);
        for (const auto& p : rects) {
            CL::Path path;
            for (const auto& q : p.Points())
                path.emplace_back(static_cast<CL::cInt>(std::floor(q.dX * 1e6)),
                                  static_cast<CL::cInt>(std::floor(q.dY * 1e6)));
            c.AddPath(path, CL::ptSubject, true);
        }
        CL::Paths sol;
        c.Execute(CL::ctUnion, sol, CL::pftNonZero, CL::pftNonZero);
        benchmark::DoNotOptimize(sol.size());
        state.counters["polygons"] = static_cast<double>(sol.size());
    }
}
BENCHMARK(BM_UnionLibrary)->Unit(benchmark::kMillisecond);
} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("surface clip, the engine beside the polygon library", "BM_SurfaceClipEngine",
                "BM_SurfaceClipLibrary");
KEL_BENCH_RATIO("union, the engine beside the polygon library", "BM_UnionEngine", "BM_UnionLibrary");
