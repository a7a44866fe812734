// Triangulation, height and merge costs of triangulated surfaces, one core,
// coordinates near (-120 000, 250 000).
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <random>

#include "FreshChild.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"

using namespace kel;
using kel::bench::InFreshChild;
using kel::bench::InTurn;
using kel::bench::ThreadSeconds;

namespace {

// These offsets give every point large coordinates with small differences between neighbours. A
// double just below 262,144 has steps of 2^-35, about 3e-11, so the 0.001 jitter in Fill survives
// the addition with many digits to spare.
constexpr double kX0 = -120000.0, kY0 = 250000.0;

// The values travel as plain integers through Args and are cast back from state.range(0), so their
// order decides the numbers in the benchmark names: BM_Mesh2/1/10000 is kGrid. Inserting a kind in
// the middle renumbers the later ones and breaks comparison with saved results.
enum TKind { kUniform, kGrid, kGridJitter, kCorridorX, kCorridorY, kClustered };

// Adds n points to d without triangulating them; the caller runs Mesh2 or its phases afterwards.
// Except for the corridors, the layout is scaled by side = sqrt(n), which keeps the mean density
// near one point per unit square at any size: n = 1,000,000 gives a square of 1000 by 1000. A
// fixed seed repeats the same points in each run of one build.
void Fill(TDwaDelaunay& d, TKind kind, int n, unsigned seed = 1) {
    std::mt19937_64 g(seed);
    std::uniform_real_distribution<double> u(0, 1), mm(-0.001, 0.001);
    const double side = std::sqrt(static_cast<double>(n));
    d.VertexList().Reserve(n);
    switch (kind) {
    case kUniform:
        for (int i = 0; i < n; ++i)
            d.AddPoint(kX0 + u(g) * side, kY0 + u(g) * side, u(g), true);
        break;
    case kGrid:
    case kGridJitter: {
        // Rounding up lets m columns hold all n points in at most m rows, the last of which may be
        // short. For n = 100,000, side is 316.2 and m is 317, so rows 0 to 314 are full and row
        // 315 holds the remaining 145 points.
        const int m = static_cast<int>(std::ceil(side));
        for (int i = 0; i < n; ++i) {
            // A factor of 0 leaves exact integer coordinates, where the four corners of each cell
            // lie on one circle and whole rows and columns are collinear: the tie cases of a
            // Delaunay triangulation. A factor of 1 moves each coordinate by up to 0.001, which
            // breaks most ties but leaves near-ties.
            const double j = kind == kGridJitter ? 1 : 0;
            d.AddPoint(kX0 + (i % m) + j * mm(g), kY0 + (i / m) + j * mm(g), 0, true);
        }
        break;
    }
    case kCorridorX:
    case kCorridorY:
        // 10 km x 200 m at any density.
        for (int i = 0; i < n; ++i) {
            // Both corridor kinds draw a and b in the same order, so one seed gives the same strip
            // with its axes swapped. A difference between their times therefore comes from the
            // direction of the strip, not from other points. Density follows n here: 1,000,000
            // points over 2,000,000 square units is 0.5 per unit.
            const double a = u(g) * 10000, b = u(g) * 200;
            if (kind == kCorridorX)
                d.AddPoint(kX0 + a, kY0 + b, 0, true);
            else
                d.AddPoint(kX0 + b, kY0 + a, 0, true);
        }
        break;
    case kClustered: {
        // 100 Gaussian clusters of 1/200 of the side over a uniform 10 %.
        std::normal_distribution<double> c(0, side / 200);
        std::vector<std::pair<double, double>> centres(100);
        for (auto& cc : centres)
            cc = {u(g) * side, u(g) * side};
        for (int i = 0; i < n; ++i) {
            // Points 0, 10, 20 and so on form the uniform background, so 1,000,000 points include
            // 100,000 of them.
            if (i % 10 == 0) {
                d.AddPoint(kX0 + u(g) * side, kY0 + u(g) * side, 0, true);
                continue;
            }
            const auto& cc = centres[static_cast<size_t>(i) % centres.size()];
            // The offsets are not clipped, so a centre close to the edge can put points outside
            // the square.
            d.AddPoint(kX0 + cc.first + c(g), kY0 + cc.second + c(g), 0, true);
        }
        break;
    }
    }
}

// Linux gives ru_maxrss in kilobytes, hence the division by 1024. The value is a high-water mark
// that does not fall when memory is freed, so a 10,000-point run after a 1,000,000-point run still
// reports at least the larger run's peak.
double PeakRssMb() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_maxrss) / 1024.0;
}

void BM_Mesh2(benchmark::State& state) {
    const auto kind = static_cast<TKind>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration needs an untriangulated mesh, so a new one is filled while the clock is
        // stopped.
        auto d = std::make_unique<TDwaDelaunay>();
        Fill(*d, kind, n);
        state.ResumeTiming();
        d->Mesh2(nullptr);
        benchmark::DoNotOptimize(d->Tin().FaceCount());
        state.PauseTiming();
        state.counters["faces"] = d->Tin().FaceCount();
        // Freed before the clock resumes; left to the end of the scope, the destruction of the
        // whole mesh would count as Mesh2 time.
        d.reset();
        state.ResumeTiming();
    }
    state.counters["peakRSS_MB"] = PeakRssMb();
}

// Registers 15 runs, five kinds by three sizes, with the size as the inner loop. kClustered is not
// among them; the comparison with CGAL and the phase benchmark cover it.
void Mesh2Args(benchmark::internal::Benchmark* b) {
    for (int kind : {kUniform, kGrid, kGridJitter, kCorridorX, kCorridorY})
        for (int n : {10000, 100000, 1000000})
            b->Args({kind, n});
}

// The points of d as CGAL takes them, in the vertex list's order.
template <class K> std::vector<typename K::Point_2> CgalPoints(TDwaDelaunay& d) {
    std::vector<typename K::Point_2> pts;
    pts.reserve(static_cast<size_t>(d.VertexCount()));
    for (TVertexItem* v : d.VertexList().Items())
        pts.emplace_back(v->Vertex.x, v->Vertex.y);
    return pts;
}

// Mesh2 and CGAL's Delaunay triangulation (spatially sorted insertion with
// exact predicates) of the same points, one after the other under the same
// load, in alternating order over the repetitions; the ratio is Mesh2's
// time over CGAL's (best of the repetitions, wall and thread CPU time).
void BM_Mesh2VsCgal(benchmark::State& state) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using DT = CGAL::Delaunay_triangulation_2<K>;
    const auto kind = static_cast<TKind>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const int reps = static_cast<int>(state.range(2));
    // Infinity lets the first repetition replace the start value through std::min. The four minima
    // are kept separately, so the best wall time and the best CPU time may come from different
    // repetitions.
    double ours = INFINITY, theirs = INFINITY, oursCpu = INFINITY, theirsCpu = INFINITY;
    for (auto _ : state) {
        for (int r = 0; r < reps; ++r) {
            auto d = std::make_unique<TDwaDelaunay>();
            Fill(*d, kind, n);
            // Copied before either side runs, so CGAL's input is the same whether Mesh2 goes first
            // or second.
            const std::vector<K::Point_2> pts = CgalPoints<K>(*d);
            auto runOurs = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = ThreadSeconds();
                d->Mesh2(nullptr);
                oursCpu = std::min(oursCpu, ThreadSeconds() - c0);
                ours = std::min(ours,
                                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            };
            // Declared outside the timed lambda so that its face count can be read afterwards and
            // its destruction stays out of CGAL's time, as that of d stays out of Mesh2's.
            DT dt;
            auto runTheirs = [&] {
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = ThreadSeconds();
                dt.insert(pts.begin(), pts.end());
                theirsCpu = std::min(theirsCpu, ThreadSeconds() - c0);
                theirs = std::min(
                    theirs, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            };
            InTurn(r, runOurs, runTheirs);
            state.counters["faces"] = d->Tin().FaceCount();
            // CGAL counts finite faces here. A full triangulation of n points with h on the hull
            // has 2n - 2 - h triangles however ties are broken (a lone square: 8 - 2 - 4 = 2), so
            // the two counters can be compared even on the grid. Nothing in the code compares
            // them.
            state.counters["cgal_faces"] = static_cast<double>(dt.number_of_faces());
        }
    }
    // Read these counters rather than the library's own time column, which also covers filling,
    // copying and both triangulations. With 0.5 s against 1.0 s, ratio is 0.5 and speed_vs_cgal is
    // 2.
    state.counters["mesh2_s"] = ours;
    state.counters["cgal_s"] = theirs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
    state.counters["ratio_cpu"] = theirsCpu > 0 ? oursCpu / theirsCpu : 0;
    // The same as a speed: above 1 Mesh2 is the faster.
    state.counters["speed_vs_cgal"] = ours > 0 ? theirs / ours : 0;
    state.counters["speed_vs_cgal_cpu"] = oursCpu > 0 ? theirsCpu / oursCpu : 0;
}

// Mesh2 and CGAL each in a process of its own that has touched none of the
// triangulation's memory yet (CPU time, best of the repetitions, alternating).
void BM_Mesh2VsCgalFirstRun(benchmark::State& state) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using DT = CGAL::Delaunay_triangulation_2<K>;
    const auto kind = static_cast<TKind>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const int reps = static_cast<int>(state.range(2));
    double ours = INFINITY, theirs = INFINITY;
    for (auto _ : state) {
        for (int r = 0; r < reps; ++r) {
            auto d = std::make_unique<TDwaDelaunay>();
            Fill(*d, kind, n);
            const std::vector<K::Point_2> pts = CgalPoints<K>(*d);
            auto runOurs = [&] {
                // The points are prepared before the call and stay out of the callable. A mesh
                // built in another process stays there, so just the returned time is used and no
                // face counter is read from d.
                ours = std::min(ours, InFreshChild([&] {
                                    d->Mesh2(nullptr);
                                    benchmark::DoNotOptimize(d->Tin().FaceCount());
                                }));
            };
            auto runTheirs = [&] {
                theirs = std::min(theirs, InFreshChild([&] {
                                      DT dt;
                                      dt.insert(pts.begin(), pts.end());
                                      benchmark::DoNotOptimize(dt.number_of_faces());
                                  }));
            };
            InTurn(r, runOurs, runTheirs);
        }
    }
    // A best time is still infinite when no repetition gave a finite one; a single good repetition
    // is enough to pass. SkipWithError marks the run as failed but does not return, so the
    // counters below are still set.
    if (!std::isfinite(ours) || !std::isfinite(theirs))
        state.SkipWithError("a child process failed");
    state.counters["mesh2_s"] = ours;
    state.counters["cgal_s"] = theirs;
    state.counters["speed_vs_cgal_cpu"] = ours > 0 ? theirs / ours : 0;
}

// The phases of Mesh2 in thread CPU time: the X sort of the vertex list,
// the triangulation of the points and the half-edge records of the faces
// (best of three).
void BM_Mesh2Phases(benchmark::State& state) {
    const auto kind = static_cast<TKind>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    double sortS = INFINITY, triS = INFINITY, tinS = INFINITY;
    for (auto _ : state)
        for (int r = 0; r < 3; ++r) {
            TDwaDelaunay d;
            Fill(d, kind, n);
            // New, empty vectors in each repetition make the phases pay for allocating their own
            // output.
            std::vector<double> x, y;
            std::vector<int> tri, half, left;
            // Neighbouring phases share a clock reading, so no work falls between them. Their
            // order is fixed by the data: Sort fills x and y, DelaunayTriangles turns these into
            // tri and half, and AddSweepTriangles takes both. As each phase keeps its own minimum,
            // the three may add up to less than any single run.
            const double c0 = ThreadSeconds();
            d.VertexList().Sort(x, y);
            const double c1 = ThreadSeconds();
            DelaunayTriangles(x, y, tri, nullptr, &left, &half);
            const double c2 = ThreadSeconds();
            d.Tin().AddSweepTriangles(tri, &half);
            const double c3 = ThreadSeconds();
            sortS = std::min(sortS, c1 - c0);
            triS = std::min(triS, c2 - c1);
            tinS = std::min(tinS, c3 - c2);
        }
    state.counters["sort_s"] = sortS;
    state.counters["triangulate_s"] = triS;
    state.counters["halfedge_s"] = tinS;
}

// The sweep alone (no half-edge records), for comparison with Mesh2.
void BM_DelaunayTrianglesOnly(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937_64 g(1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    const double side = std::sqrt(static_cast<double>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = kX0 + u(g) * side, y[static_cast<size_t>(i)] = kY0 + u(g) * side;
    std::vector<int> t;
    for (auto _ : state) {
        // Without the last two arguments no left or half output is requested, unlike in
        // BM_Mesh2Phases. The coordinates also come straight from the generator, with no X sort
        // before the call.
        DelaunayTriangles(x, y, t, nullptr);
        benchmark::DoNotOptimize(t.data());
    }
}

void BM_CalcHeight(benchmark::State& state) {
    const int n = 1000000;
    // Kept between calls so that the uniform and the clustered run query the same mesh and the
    // million points are triangulated once, ahead of the timed loop.
    static std::unique_ptr<TDwaDelaunay> d;
    if (!d) {
        d = std::make_unique<TDwaDelaunay>();
        Fill(*d, kUniform, n);
        d->Mesh2(nullptr);
    }
    const bool clustered = state.range(0) != 0;
    std::mt19937_64 g(5);
    // The range 1000 is sqrt(n), the side of the square that Fill covers, and 500 below is its
    // middle; all three must change together. The clustered queries, with a deviation of 20, lie
    // 25 deviations from the edge.
    std::uniform_real_distribution<double> u(0, 1000);
    std::normal_distribution<double> c(0, 20);
    std::vector<TPointX> q(1000000);
    for (auto& p : q) {
        if (clustered)
            p = TPointX(kX0 + 500 + c(g), kY0 + 500 + c(g));
        else
            p = TPointX(kX0 + u(g), kY0 + u(g));
    }
    // Begin and End bracket all lookups and stand outside the loop, so their cost is not part of
    // the time per query.
    d->Tin().BeginCalcHeight();
    for (auto _ : state) {
        int found = 0;
        double h;
        for (const auto& p : q)
            found += d->Tin().CalcHeight(p, h);
        benchmark::DoNotOptimize(found);
    }
    d->Tin().EndCalcHeight();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(q.size()));
}

void BM_MergeTIN(benchmark::State& state) {
    TDwaDelaunay a, b;
    Fill(a, kUniform, 50000, 1);
    Fill(b, kUniform, 50000, 2);
    a.Mesh2(nullptr);
    b.Mesh2(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        TDwaDelaunay t;
        // MergeTIN changes its target, so each iteration merges into a copy and a stays as it was.
        // The copying is not timed; t is freed at the end of the body, after the clock has
        // resumed.
        t.Assign(a);
        state.ResumeTiming();
        t.MergeTIN(b);
        benchmark::DoNotOptimize(t.Tin().FaceCount());
    }
    state.counters["faces_each"] = a.Tin().FaceCount();
}

// Boundary loops of the 1 M TIN after its long boundary edges are cut back.
void BM_GetOuter(benchmark::State& state) {
    TDwaDelaunay d;
    Fill(d, kUniform, 1000000);
    // Twice the mean spacing, since a million points on a 1000 by 1000 square leave one unit
    // square to each.
    d.SetLimDistance(2.0);
    d.Mesh2(nullptr);
    for (auto _ : state) {
        TPolylineList l;
        d.Tin().GetOuter(l, false);
        benchmark::DoNotOptimize(l.Count());
        state.counters["loops"] = l.Count();
    }
    state.counters["faces"] = d.Tin().FaceCount();
}

// 10^4 break lines of 5 m between vertices of a 10^5-point TIN.
void BM_BreakLines(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        TDwaDelaunay d;
        Fill(d, kUniform, 100000);
        std::mt19937_64 g(7);
        // The margins keep both ends of a line on the terrain: 100,000 points give a side of
        // 316.2, and a start between 5 and 311 with a length of 5 stays between 0 and 316.
        std::uniform_real_distribution<double> u(5, 311), a(0, 6.283185307179586);
        std::vector<std::pair<TVertexItem*, TVertexItem*>> ends;
        for (int i = 0; i < 10000; ++i) {
            const double x = kX0 + u(g), y = kY0 + u(g), t = a(g);
            // Both ends are added before Mesh2, so they are already vertices when the lines go in,
            // and the mesh has up to 20,000 points beyond the first 100,000. The stored pointers
            // are used again after Mesh2 and rely on the vertex items staying in place.
            ends.emplace_back(d.AddPoint(x, y, 1, true),
                              d.AddPoint(x + 5 * std::cos(t), y + 5 * std::sin(t), 2, true));
        }
        d.Mesh2(nullptr);
        TConstEdgeList edges;
        for (auto& e : ends)
            edges.Add(e.first, e.second);
        // Taken after Mesh2, so the difference counts just the vertices that inserting the lines
        // creates.
        const int before = d.VertexCount();
        state.ResumeTiming();
        d.AddConstEdge(&edges, achmEdge);
        state.PauseTiming();
        state.counters["new_vertices"] = d.VertexCount() - before;
        state.ResumeTiming();
    }
}

} // namespace

// Mesh2 first: its peak RSS counter is the process's peak so far.
BENCHMARK(BM_Mesh2)->Apply(Mesh2Args)->Unit(benchmark::kMillisecond)->Iterations(1);
// The arguments are kind, point count and repetitions. The repetitions run inside the function, so
// one iteration is enough; fixing it also stops the library from calling the function again to
// find a count of its own.
BENCHMARK(BM_Mesh2VsCgal)
    ->Args({kUniform, 10000, 5})
    ->Args({kUniform, 100000, 5})
    ->Args({kUniform, 1000000, 3})
    ->Args({kClustered, 10000, 5})
    ->Args({kClustered, 100000, 5})
    ->Args({kClustered, 1000000, 3})
    ->Args({kGrid, 100000, 3})
    ->Args({kGrid, 1000000, 3})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Mesh2Phases)
    ->Args({kUniform, 100000})
    ->Args({kUniform, 1000000})
    ->Args({kClustered, 1000000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Four repetitions in alternating order let each side go first twice.
BENCHMARK(BM_Mesh2VsCgalFirstRun)
    ->Args({kUniform, 1000000, 4})
    ->Args({kClustered, 1000000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_GetOuter)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BreakLines)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DelaunayTrianglesOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);
// Argument 0 spreads the queries over the whole square, 1 gathers them around its centre.
BENCHMARK(BM_CalcHeight)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MergeTIN)->Unit(benchmark::kMillisecond)->Iterations(1);
