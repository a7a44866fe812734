// Clipping a triangulated surface by a polygon and the union of many small
// rectangles, each through the engine and through the polygon library
// directly (the reference); Boolean operations of two large polygons and
// the union of the rectangles through the engine and through GEOS
// (OverlayNG), one after the other in one program.
#include "ClipFamilies.h"
#include "Ratio.h"
#include "engine/drawing/KelClip.h"
#include "engine/drawing/SurfaceClip.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <random>
#include <string>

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

namespace {
// A star-shaped ring of n vertices round (cx, cy): radius 100 m with waves
// of 10 m and 3 m and 5 mm of noise, so that two such rings, shifted and
// turned, cross each other a few hundred times.
TMakePolyline Star(int n, double cx, double cy, unsigned seed) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(-0.005, 0.005), phase(0, 2 * M_PI);
    const double p1 = phase(g), p2 = phase(g);
    TMakePolyline p;
    for (int k = 0; k < n; ++k) {
        const double t = 2 * M_PI * k / n;
        const double r = 100 + 10 * std::sin(40 * t + p1) + 3 * std::sin(173 * t + p2) + u(g);
        p.AddPoint(cx + r * std::cos(t), cy + r * std::sin(t), r); // heights for the runs with them
    }
    return p;
}

constexpr double kCx = -12000.0, kCy = 25000.0;

// Signed area of the result rings (holes count negative).
double RingsArea(const TPolylineList& l) {
    double a = 0;
    for (int i = 0; i < l.Count(); ++i) {
        const auto& q = l[i].Points();
        for (size_t k = 0, n = q.size(); k < n; ++k) {
            const TPointX& p0 = q[k];
            const TPointX& p1 = q[(k + 1) % n];
            a += ((p0.dX - kCx) * (p1.dY - kCy) - (p1.dX - kCx) * (p0.dY - kCy)) / 2;
        }
    }
    return a;
}

// A hash of every coordinate of the result in order (48 bits, exact as a
// counter), to tell two builds' results apart.
uint64_t OutputHash(const TPolylineList& l) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](double v) {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof b);
        h = (h ^ b) * 1099511628211ull;
    };
    for (int i = 0; i < l.Count(); ++i) {
        mix(-1.0);
        for (const TPointX& p : l[i].Points()) {
            mix(p.dX);
            mix(p.dY);
        }
    }
    return h >> 16;
}

TClipType OpOf(int64_t k) {
    return k == 0 ? ctIntersection : k == 1 ? ctUnion : ctDifference;
}

// The CPU time of this thread in seconds.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The least CPU time of one run, by benchmark and size, for the growth
// factors.
std::map<std::string, std::map<int64_t, double>>& Fastest() {
    static std::map<std::string, std::map<int64_t, double>> m;
    return m;
}
void KeepFastest(double* fastest, double seconds) {
    if (fastest && (*fastest == 0 || seconds < *fastest))
        *fastest = seconds;
}

// Runs the operation through the facade on the subjects and the clip,
// keeping collinear vertices and filling heights as asked; the result's
// area and ring count as counters; the fastest run's CPU time into fastest
// when given.
void RunFacade(benchmark::State& state, const std::vector<const TMakePolyline*>& subjects,
               const TMakePolyline& clip, bool keepCollinear, TCalcZFill z, TClipType op,
               double* fastest = nullptr) {
    double area = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        TCKelClip c(false);
        c.ClipType = op;
        c.KeepCollinear = keepCollinear;
        c.CalcZFill = z;
        for (const TMakePolyline* s : subjects)
            c.AddPoly(*s);
        c.AddClip(clip);
        TPolylineList out;
        c.Execute(out);
        KeepFastest(fastest, ThreadSeconds() - t0);
        state.PauseTiming();
        area = std::fabs(RingsArea(out));
        state.counters["rings"] = out.Count();
        state.counters["hash"] = static_cast<double>(OutputHash(out));
        state.ResumeTiming();
    }
    state.counters["area"] = area;
}

void BM_TwoPolygonsFacade(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    const TMakePolyline a = Star(n, kCx, kCy, 1), b = Star(n, kCx + 7, kCy + 3, 2);
    RunFacade(state, {&a}, b, state.range(2) != 0, state.range(2) == 2 ? czPoly : czNone,
              OpOf(state.range(0)));
}
// Third argument: collinear vertices kept (the default call), not kept, or
// kept with heights for the new vertices (czPoly).
BENCHMARK(BM_TwoPolygonsFacade)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}, {1, 0, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

struct TGeos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~TGeos() { GEOS_finish_r(h); }
    GEOSGeometry* Ring(const TMakePolyline& p) const {
        const auto& q = p.Points();
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(q.size() + 1), 2);
        for (size_t k = 0; k <= q.size(); ++k)
            GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), q[k % q.size()].dX, q[k % q.size()].dY);
        return GEOSGeom_createLinearRing_r(h, s);
    }
    // A polygon, with one hole when given.
    GEOSGeometry* Polygon(const TMakePolyline& p, const TMakePolyline* hole = nullptr) const {
        GEOSGeometry* holes[1] = {hole ? Ring(*hole) : nullptr};
        return GEOSGeom_createPolygon_r(h, Ring(p), hole ? holes : nullptr, hole ? 1 : 0);
    }
};

// The operation (intersection, union, difference) of ga and gb through
// GEOS, which are freed afterwards; area and parts as counters.
void RunGeos(benchmark::State& state, const TGeos& g, GEOSGeometry* ga, GEOSGeometry* gb, TClipType op,
             double* fastest = nullptr) {
    double area = 0;
    for (auto _ : state) {
        const double t0 = ThreadSeconds();
        GEOSGeometry* r = op == ctIntersection ? GEOSIntersection_r(g.h, ga, gb)
                          : op == ctUnion      ? GEOSUnion_r(g.h, ga, gb)
                                               : GEOSDifference_r(g.h, ga, gb);
        KeepFastest(fastest, ThreadSeconds() - t0);
        state.PauseTiming();
        GEOSArea_r(g.h, r, &area);
        state.counters["polygons"] = GEOSGetNumGeometries_r(g.h, r);
        GEOSGeom_destroy_r(g.h, r);
        state.ResumeTiming();
    }
    state.counters["area"] = area;
    GEOSGeom_destroy_r(g.h, ga);
    GEOSGeom_destroy_r(g.h, gb);
}

void BM_TwoPolygonsGeos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    const TMakePolyline a = Star(n, kCx, kCy, 1), b = Star(n, kCx + 7, kCy + 3, 2);
    TGeos g;
    RunGeos(state, g, g.Polygon(a), g.Polygon(b), OpOf(state.range(0)));
}
BENCHMARK(BM_TwoPolygonsGeos)
    ->ArgsProduct({{0, 1, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

// Growth: intersection through the default call and through GEOS at
// 2x10^4, 2x10^5 and 2x10^6 vertices a ring; BM_GrowthFactors, run after
// them, prints the factor per x10 of each (the fastest runs' CPU times).
constexpr int64_t kGrowthSizes[] = {20000, 200000, 2000000};

// Each size, three rounds.
void GrowthRuns(benchmark::internal::Benchmark* b) {
    for (const int64_t n : kGrowthSizes)
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Repetitions(3);
}

void BM_GrowthFacade(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TMakePolyline a = Star(n, kCx, kCy, 1), b = Star(n, kCx + 7, kCy + 3, 2);
    RunFacade(state, {&a}, b, true, czNone, ctIntersection, &Fastest()["facade"][n]);
}
BENCHMARK(BM_GrowthFacade)->Apply(GrowthRuns);

void BM_GrowthGeos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TMakePolyline a = Star(n, kCx, kCy, 1), b = Star(n, kCx + 7, kCy + 3, 2);
    TGeos g;
    RunGeos(state, g, g.Polygon(a), g.Polygon(b), ctIntersection, &Fastest()["geos"][n]);
}
BENCHMARK(BM_GrowthGeos)->Apply(GrowthRuns);

// The growth per x10 of each: a counter ratio line each (sizes that did not
// run are left out), and ours over GEOS's.
void BM_GrowthFactors(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& f = Fastest();
    for (size_t k = 0; k + 1 < std::size(kGrowthSizes); ++k) {
        const int64_t lo = kGrowthSizes[k], hi = kGrowthSizes[k + 1];
        const std::string span = std::to_string(lo) + "_to_" + std::to_string(hi);
        double growth[2] = {0, 0};
        int i = 0;
        for (const char* who : {"facade", "geos"}) {
            const auto& t = f[who];
            if (t.count(lo) && t.count(hi) && t.at(lo) > 0) {
                growth[i] = t.at(hi) / t.at(lo);
                state.counters[std::string(who) + "_growth_ratio_" + span] = growth[i];
            }
            ++i;
        }
        if (growth[0] > 0 && growth[1] > 0)
            state.counters["facade_over_geos_growth_ratio_" + span] = growth[0] / growth[1];
    }
}
BENCHMARK(BM_GrowthFactors)->Iterations(1);

// Input families at growing sizes, each operation through the default
// facade call and through GEOS on the same rings:
//   0  the stars above (waves of 10 m and 3 m, 5 mm of noise);
//   1  overlapping random stars: smooth outlines of six random waves of up
//      to 8 m round 100 m, the second ring of other waves and 5 m away, so
//      that the outlines cross where the waves do;
//   2  the same with radii random by up to three vertex spacings besides;
//   3  random stars drawn along each other: one outline, the second ring
//      with its own random radii and a spacing or so away, so that the two
//      cross about everywhere, as a road outline drawn along a parcel does;
//   4  long thin road-like strips: a gently curved road 900 m long and 10 m
//      wide, sides random by up to three vertex spacings, and a serpentine
//      road over it whose long straight legs cross it 156 times;
//   5  the road drawn twice, the second a spacing or so away, so that their
//      sides cross all along.
// Each family has an intersection, union and difference row per size, and
// BM_FamilyGrowth prints the growth per x10 of size of ours and GEOS's.
// From 10^6 on, among the million crossings of families 3 and 5 a few
// corners (4 to 36) fall on the other ring's sides on the grid. The clipping
// library takes such rings in tens of minutes (family 3's intersection at
// 10^6: 28 minutes, its union 33; GEOS: seconds), nearly all of it spent
// finding the lowest point of an output ring each time it joins two (a walk
// round the whole ring, again and again). The default call takes rings that
// touch at points only through the own overlay (a ring that rounding makes
// cross itself snap rounded near where it does), with the passes through a
// point of contact paired as the library pairs them and the points on level
// sides it keeps: every row runs.
constexpr int64_t kFamilySizes[] = {20000, 200000, 1000000, 2000000};
constexpr int kFamilies = 6;
const char* const kFamilyNames[kFamilies] = {"the bench's stars",
                                             "random stars",
                                             "random stars with random radii",
                                             "random stars along each other",
                                             "road strips",
                                             "road strips along each other"};
// The largest size of each family by operation (intersection, union,
// difference) that runs.
constexpr int64_t kFamilyLargest[kFamilies][3] = {{2000000, 2000000, 2000000}, {2000000, 2000000, 2000000},
                                                  {2000000, 2000000, 2000000}, {2000000, 2000000, 2000000},
                                                  {2000000, 2000000, 2000000}, {2000000, 2000000, 2000000}};

using namespace kel::clipfamilies;

// The two rings of family f at size n.
void FamilyRings(int f, int n, TMakePolyline& a, TMakePolyline& b) {
    const double starSpacing = 2 * M_PI * 100 / n, roadSpacing = 900.0 / (n / 2 - 1);
    switch (f) {
    case 0:
        a = Star(n, kCx, kCy, 1);
        b = Star(n, kCx + 7, kCy + 3, 2);
        break;
    case 1:
        a = RandomStar(n, kCx, kCy, 7, 1, 0);
        b = RandomStar(n, kCx + 4, kCy - 3, 8, 2, 0);
        break;
    case 2:
        a = RandomStar(n, kCx, kCy, 7, 1);
        b = RandomStar(n, kCx + 4, kCy - 3, 8, 2);
        break;
    case 3:
        a = RandomStar(n, kCx, kCy, 7, 1);
        b = RandomStar(n, kCx + 1.3 * starSpacing, kCy + 0.6 * starSpacing, 7, 2);
        break;
    case 4:
        a = Road(n, kCx - 450, kCy, 1);
        b = Serpentine(n, kCx - 450, kCy);
        break;
    default:
        a = Road(n, kCx - 450, kCy, 1);
        b = Road(n, kCx - 450 + 0.37 * roadSpacing, kCy + 1.1 * roadSpacing, 2);
        break;
    }
}

std::string FamilyKey(const char* who, int64_t f, int64_t op) {
    return std::string(who) + "/" + std::to_string(f) + "/" + std::to_string(op);
}

void BM_FamilyFacade(benchmark::State& state) {
    const int f = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(2));
    TMakePolyline a, b;
    FamilyRings(f, n, a, b);
    RunFacade(state, {&a}, b, true, czNone, OpOf(state.range(1)),
              &Fastest()[FamilyKey("facade", f, state.range(1))][n]);
}

void BM_FamilyGeos(benchmark::State& state) {
    const int f = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(2));
    TMakePolyline a, b;
    FamilyRings(f, n, a, b);
    TGeos g;
    RunGeos(state, g, g.Polygon(a), g.Polygon(b), OpOf(state.range(1)),
            &Fastest()[FamilyKey("geos", f, state.range(1))][n]);
}

// Ours and GEOS's one after the other for each family, operation and size,
// so that a change of the machine's load falls on both.
[[maybe_unused]] const bool kFamilyRuns = [] {
    for (int64_t f = 0; f < kFamilies; ++f)
        for (int64_t op = 0; op < 3; ++op)
            for (const int64_t n : kFamilySizes) {
                if (n > kFamilyLargest[f][op])
                    continue;
                for (auto [name, fn] : {std::pair{"BM_FamilyFacade", &BM_FamilyFacade},
                                        std::pair{"BM_FamilyGeos", &BM_FamilyGeos}})
                    benchmark::RegisterBenchmark(name, fn)
                        ->Args({f, op, n})
                        ->Unit(benchmark::kMillisecond)
                        ->Repetitions(3);
            }
    return true;
}();

// The growth per x10 of size (2x10^4 to 2x10^5 and 2x10^5 to 2x10^6) of
// ours and GEOS's for each family and operation, from the fastest runs, and
// ours over GEOS's.
void BM_FamilyGrowth(benchmark::State& state) {
    for (auto _ : state) {
    }
    auto& fastest = Fastest();
    const char* ops[] = {"intersection", "union", "difference"};
    for (int f = 0; f < kFamilies; ++f)
        for (int op = 0; op < 3; ++op)
            for (const auto& [lo, hi] : {std::pair<int64_t, int64_t>{20000, 200000}, {200000, 2000000}}) {
                double growth[2] = {0, 0};
                int i = 0;
                for (const char* who : {"facade", "geos"}) {
                    const auto& t = fastest[FamilyKey(who, f, op)];
                    if (t.count(lo) && t.count(hi) && t.at(lo) > 0)
                        growth[i] = t.at(hi) / t.at(lo);
                    ++i;
                }
                if (growth[0] > 0 && growth[1] > 0)
                    std::printf("growth %s, %s, %lld to %lld vertices: ours x%.2f, GEOS x%.2f, ours over "
                                "GEOS's %.3f\n",
                                kFamilyNames[f], ops[op], static_cast<long long>(lo),
                                static_cast<long long>(hi), growth[0], growth[1], growth[0] / growth[1]);
            }
}
BENCHMARK(BM_FamilyGrowth)->Iterations(1);

// A star with a hole (a star of half the vertices at half the size)
// against a star, through the default facade call and through GEOS.
TMakePolyline Hole(int n) {
    TMakePolyline h = Star(n / 2, 0, 0, 3), out;
    for (int k = h.Count() - 1; k >= 0; --k) {
        const TPointX& p = h.GetPoint(k);
        out.AddPoint(kCx + p.dX / 2, kCy + p.dY / 2, p.dZ);
    }
    return out;
}

void BM_RingWithHoleFacade(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    const TMakePolyline a = Star(n, kCx, kCy, 1), hole = Hole(n), b = Star(n, kCx + 7, kCy + 3, 2);
    RunFacade(state, {&a, &hole}, b, true, czNone, OpOf(state.range(0)));
}
BENCHMARK(BM_RingWithHoleFacade)
    ->ArgsProduct({{0, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

void BM_RingWithHoleGeos(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    const TMakePolyline a = Star(n, kCx, kCy, 1), hole = Hole(n), b = Star(n, kCx + 7, kCy + 3, 2);
    TGeos g;
    RunGeos(state, g, g.Polygon(a, &hole), g.Polygon(b), OpOf(state.range(0)));
}
BENCHMARK(BM_RingWithHoleGeos)
    ->ArgsProduct({{0, 2}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

// The union of the rectangles above through GEOS (one unary union of the
// collection, its cascaded union).
void BM_UnionGeos(benchmark::State& state) {
    const auto rects = Rectangles();
    TGeos g;
    std::vector<GEOSGeometry*> parts;
    for (const auto& p : rects)
        parts.push_back(g.Polygon(p));
    GEOSGeometry* all = GEOSGeom_createCollection_r(g.h, GEOS_MULTIPOLYGON, parts.data(),
                                                    static_cast<unsigned>(parts.size()));
    for (auto _ : state) {
        GEOSGeometry* r = GEOSUnaryUnion_r(g.h, all);
        state.PauseTiming();
        state.counters["polygons"] = GEOSGetNumGeometries_r(g.h, r);
        GEOSGeom_destroy_r(g.h, r);
        state.ResumeTiming();
    }
    GEOSGeom_destroy_r(g.h, all);
}
BENCHMARK(BM_UnionGeos)->Unit(benchmark::kMillisecond);
} // namespace

// Ours over GEOS for each operation, size and kind of call.
[[maybe_unused]] const bool kTwoPolygonRatios = [] {
    const char* ops[] = {"intersection", "union", "difference"};
    const char* kinds[] = {"the engine's overlay", "collinear vertices kept (the default call)",
                           "collinear vertices kept, with heights"};
    for (int op = 0; op < 3; ++op)
        for (const char* n : {"1000", "10000", "100000"}) {
            for (int kind : {1, 2, 0})
                kelbench::AddRatio(std::string(ops[op]) + " of two " + n + "-vertex polygons, " +
                                       kinds[kind] + ", the engine beside GEOS",
                                   "BM_TwoPolygonsFacade/" + std::to_string(op) + "/" + n + "/" +
                                       std::to_string(kind),
                                   "BM_TwoPolygonsGeos/" + std::to_string(op) + "/" + n);
            if (op != 1)
                kelbench::AddRatio(
                    std::string(ops[op]) + " of a " + n +
                        "-vertex polygon with a hole and a polygon, the default call beside GEOS",
                    "BM_RingWithHoleFacade/" + std::to_string(op) + "/" + n,
                    "BM_RingWithHoleGeos/" + std::to_string(op) + "/" + n);
        }
    return true;
}();
KEL_BENCH_RATIO("union of many squares, the engine beside GEOS", "BM_UnionEngine", "BM_UnionGeos");
[[maybe_unused]] const bool kGrowthRatios = [] {
    for (const int64_t n : kGrowthSizes)
        kelbench::AddRatio("intersection of two " + std::to_string(n) +
                               "-vertex polygons, the default call beside GEOS (growth rows)",
                           "BM_GrowthFacade/" + std::to_string(n), "BM_GrowthGeos/" + std::to_string(n));
    return true;
}();
[[maybe_unused]] const bool kFamilyRatios = [] {
    const char* ops[] = {"intersection", "union", "difference"};
    for (int f = 0; f < kFamilies; ++f)
        for (int op = 0; op < 3; ++op)
            for (const int64_t n : kFamilySizes) {
                const std::string args =
                    std::to_string(f) + "/" + std::to_string(op) + "/" + std::to_string(n);
                kelbench::AddRatio(std::string(kFamilyNames[f]) + ", " + ops[op] + " of two " +
                                       std::to_string(n) + "-vertex rings, the default call beside GEOS",
                                   "BM_FamilyFacade/" + args, "BM_FamilyGeos/" + args);
            }
    return true;
}();
