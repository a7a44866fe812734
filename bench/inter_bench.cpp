// Existing ground from a drawing of 100 000 contour polylines of 50 points
// with heights (5 M vertices) and a TIN layer of about 200 000 triangles over
// 10 km x 10 km: the crossings along a 5 km alignment (brelDovInter_AJW4)
// and across it at 250 stations (brelDovPolyInter_AOW4), each against the
// same work done by crossing every figure segment with every alignment
// element (or section line) in this program.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "alignment/Sorvan.h"
#include "alignment/SorvanSolve.h"
#include "engine/dov/DovFile.h"
#include "engine/dovcalc/DovCalc.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/render/AreaIndex.h"

using namespace kel;

namespace {

// Contour starts are drawn within this square, but a line walks up to 49 x 8 = 392 m from its
// start, so some run past the edges. The TIN grid fills the square exactly.
constexpr double kSide = 10000;

// Placement new runs the default member values in memory that came from BrelAllocMem, so such a
// record must never be given to delete.
template <class T> T* NewRecord() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// Holds the same ground and alignment twice: Plot and Syu for the library calls, Segs and Path for
// the references. A figure or bend added to one side must be added to the other, or the two sides
// no longer do the same work.
struct TWorld {
    TPlotCtl* Plot = nullptr;
    TTeskSYU Syu{};
    // A member rather than a local of the constructor, so it lives as long as Syu, which is filled
    // together with it.
    std::vector<TTeskSYU_DATA> Rows;
    std::vector<std::pair<double, double>> Path;
    // Every figure segment (contours and triangle edges) for the references.
    struct TSeg {
        TPointX a, b;
    };
    // 100 000 x 49 contour segments and 3 x 316 x 316 + 2 x 316 = 300 200 grid edges, 5 200 200 in
    // all; the reserve in the constructor covers them without a reallocation.
    std::vector<TSeg> Segs;

    TWorld() {
        Plot = NewPlotCtl();
        InitDrawingDefaults(Plot);
        auto* v = NewRecord<TSetViewAngle>();
        v->nScale = 500;
        Plot->lpViewAngle[0] = v;
        auto* tin = NewRecord<TSetLayer>();
        tin->nNo = LU_TIN;
        tin->bVisible = -1;
        Plot->lpLayer[LU_TIN] = tin;
        TBlock* b = FindBlockByNo(Plot, 0);
        // A fixed seed gives every run the same drawing, so times and answer counts can be
        // compared between runs.
        std::mt19937_64 g(5);
        std::uniform_real_distribution<double> u(0, kSide), step(-1, 1), zz(10, 200);
        // Appends one figure to block b. The header takes the pointer pl itself, and AllocPolyLine
        // must come before the copy because it provides lpPoint.
        auto add = [&](uint32_t type, const std::vector<TPointX>& pts, uint16_t layer) {
            auto* pl = NewRecord<TPolyLine>();
            AllocPolyLine(*pl, int32_t(pts.size()));
            for (size_t i = 0; i < pts.size(); ++i)
                pl->lpPoint[i] = pts[i];
            THeader* h = AppendNewFigure(b);
            h->nType = type;
            h->lpData = pl;
            h->nLayer = layer;
            h->nAllowZ = 1;
            h->bPlot = true;
        };
        Segs.reserve(5000000 + 600000);
        for (int c = 0; c < 100000; ++c) {
            std::vector<TPointX> pts;
            double x = u(g), y = u(g), dir = step(g) * 3.14159;
            // One height for the whole line, as on a contour, so interpolating between two of its
            // points gives the same height back.
            const double z = zz(g);
            for (int i = 0; i < 50; ++i) {
                pts.push_back({x, y, z});
                // The heading drifts by at most 0.3 rad a step, which gives a winding line instead
                // of a scatter of points.
                dir += step(g) * 0.3;
                x += 8 * std::cos(dir);
                y += 8 * std::sin(dir);
            }
            // 50 points make 49 segments; the line is left open, with none from the last point to
            // the first.
            for (int i = 0; i + 1 < 50; ++i)
                Segs.push_back({pts[size_t(i)], pts[size_t(i) + 1]});
            add(BREL_POLYLINE, pts, 0);
        }
        const int m = 317; // 316 x 316 cells, two triangles each
        const double h = kSide / (m - 1);
        // The heights lie on one plane, from 50 at the origin to 50 + 30 + 20 = 100 at the far
        // corner, so linear interpolation along an edge agrees with the surface.
        auto zAt = [](double x, double y) { return 50 + 0.003 * x + 0.002 * y; };
        for (int i = 0; i + 1 < m; ++i)
            for (int j = 0; j + 1 < m; ++j) {
                const TPointX p0{i * h, j * h, zAt(i * h, j * h)};
                const TPointX p1{(i + 1) * h, j * h, zAt((i + 1) * h, j * h)};
                const TPointX p2{(i + 1) * h, (j + 1) * h, zAt((i + 1) * h, (j + 1) * h)};
                const TPointX p3{i * h, (j + 1) * h, zAt(i * h, (j + 1) * h)};
                // Both triangles contain the diagonal p0-p2 and run counterclockwise in x and y.
                add(BREL_POLYGON, {p0, p1, p2}, LU_TIN);
                add(BREL_POLYGON, {p0, p2, p3}, LU_TIN);
                // Each edge of the grid once (the reference keeps no
                // duplicate index): bottom, left and diagonal of every cell,
                // the top and right edges of the last row and column.
                Segs.push_back({p0, p1});
                Segs.push_back({p0, p3});
                Segs.push_back({p0, p2});
                if (j + 2 == m)
                    Segs.push_back({p3, p2});
                if (i + 2 == m)
                    Segs.push_back({p1, p2});
            }
        brelUpdateDRect(Plot, 500);
        // 5 km of straight elements through the middle.
        Path = {{2500, 3000}, {3600, 3900}, {4200, 5400}, {5600, 6100}, {6300, 7200}, {6400, 7300}};
        double len = 0;
        for (size_t i = 0; i + 1 < Path.size(); ++i)
            len += std::hypot(Path[i + 1].first - Path[i].first, Path[i + 1].second - Path[i].second);
        // Scaling every point about Path[0] multiplies each leg by f and keeps its direction. The
        // legs above add up to about 6047.3 m, so f is about 0.8268 and the length becomes 5000 m.
        const double f = 5000 / len;
        for (size_t i = 1; i < Path.size(); ++i)
            Path[i] = {Path[0].first + (Path[i].first - Path[0].first) * f,
                       Path[0].second + (Path[i].second - Path[0].second) * f};
        std::vector<TPointD> pts;
        for (auto [x, y] : Path)
            pts.push_back({x, y});
        SyuFromPoints(pts, Syu, Rows);
    }
};

// Built on the first call. Each benchmark calls it ahead of its loop, so building the drawing is
// never part of a measured time.
TWorld& World() {
    static TWorld w;
    return w;
}

// Solves c + t(d - c) = a + w(b - a): t runs along the line c-d, w along the figure segment a-b.
// With c (0,0), d (10,0), a (5,-1), b (5,3): den = 40, t = 20/40 = 0.5 and w = 10/40 = 0.25, the
// point (5,0).
bool Cross(const TPointX& a, const TPointX& b, double cx, double cy, double dx, double dy, double& t,
           double& w) {
    const double rX = dx - cx, rY = dy - cy, sX = b.dX - a.dX, sY = b.dY - a.dY;
    const double den = rX * sY - rY * sX;
    // Parallel lines and segments of no length end here, so a segment lying along the line counts
    // as no crossing. t and w are not set in this case.
    if (std::fabs(den) < 1e-12)
        return false;
    t = ((a.dX - cx) * sY - (a.dY - cy) * sX) / den;
    w = ((a.dX - cx) * rY - (a.dY - cy) * rX) / den;
    // Both ends count, so a line through a vertex shared by two segments is reported once for each
    // of them.
    return t >= 0 && t <= 1 && w >= 0 && w <= 1;
}

void BM_AJW4(benchmark::State& state) {
    TWorld& w = World();
    int32_t found = 0;
    for (auto _ : state) {
        int32_t nn = -1;
        TInterXYD* buf = nullptr;
        found = brelDovInter_AJW4(w.Plot, &w.Syu, (jocmShapeVect | jocmShapeTIN | JocmHideProgress).Bits, 0,
                                  &nn, &buf);
        // brelFreeMem takes the address of a void pointer, hence the copy. The buffer is released
        // in every pass, within the measured time.
        void* p = buf;
        brelFreeMem(&p);
    }
    state.counters["answers"] = found;
}
BENCHMARK(BM_AJW4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every figure segment against every alignment element.
void BM_AJW4_EverySegment(benchmark::State& state) {
    TWorld& w = World();
    size_t found = 0;
    for (auto _ : state) {
        std::vector<std::pair<double, TPointX>> ans;
        // Length of the elements already passed, which turns t into a distance along the whole
        // alignment: halfway along the second element is about 1175.1 + 667.9 = 1843.0 m.
        double base = 0;
        for (size_t k = 0; k + 1 < w.Path.size(); ++k) {
            const double cx = w.Path[k].first, cy = w.Path[k].second;
            const double dx = w.Path[k + 1].first, dy = w.Path[k + 1].second;
            const double len = std::hypot(dx - cx, dy - cy);
            for (const auto& s : w.Segs) {
                double t, u;
                if (Cross(s.a, s.b, cx, cy, dx, dy, t, u))
                    ans.push_back({base + t * len,
                                   {cx + t * (dx - cx), cy + t * (dy - cy), s.a.dZ + u * (s.b.dZ - s.a.dZ)}});
            }
            base += len;
        }
        // Within an element the crossings come in the order of Segs, so they are put in order of
        // distance here; ties keep no particular order.
        std::sort(ans.begin(), ans.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        found = ans.size();
        benchmark::DoNotOptimize(ans.data());
    }
    state.counters["answers"] = double(found);
}
BENCHMARK(BM_AJW4_EverySegment)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<double> Stations() {
    std::vector<double> s;
    // Stations 10, 30, ... 4990, all inside the 5000 m alignment.
    for (int i = 0; i < 250; ++i)
        s.push_back(10 + 20 * i);
    return s;
}

void BM_AOW4(benchmark::State& state) {
    TWorld& w = World();
    int64_t found = 0;
    for (auto _ : state) {
        IPolyInterXyd* obj = nullptr;
        // A new object for each pass, so no pass starts with the sections or answers of the one
        // before; making and releasing it is measured too.
        brelCreateInterXydObject(&obj);
        for (double s : Stations())
            obj->AddSectSta(s, true);
        brelDovPolyInter_AOW4(w.Plot, &w.Syu, -50, 50, (jocmShapeVect | jocmShapeTIN).Bits, false, obj);
        found = 0;
        for (int32_t i = 0; i < obj->GetCount(); ++i)
            found += obj->GetInterCount(i);
        obj->Release();
    }
    state.counters["answers"] = double(found);
}
BENCHMARK(BM_AOW4)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every figure segment against every section line.
void BM_AOW4_EverySegment(benchmark::State& state) {
    TWorld& w = World();
    // The section lines are worked out before the loop, so the reference is timed on crossing and
    // sorting alone.
    std::vector<std::array<double, 4>> lines;
    for (double s : Stations()) {
        TTeskXYD x{};
        orvSyuXYD1(&w.Syu, nullptr, s, &x);
        // A quarter turn from the alignment's direction. With x.sc = 0 the line runs from (xc, yc
        // - 50) to (xc, yc + 50), the same -50 to 50 that BM_AOW4 passes.
        const double d = x.sc + 3.141592653589793 / 2;
        lines.push_back({x.xc - 50 * std::cos(d), x.yc - 50 * std::sin(d), x.xc + 50 * std::cos(d),
                         x.yc + 50 * std::sin(d)});
    }
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const auto& l : lines) {
            std::vector<std::pair<double, double>> ans;
            for (const auto& s : w.Segs) {
                double t, u;
                if (Cross(s.a, s.b, l[0], l[1], l[2], l[3], t, u))
                    ans.push_back({t * 100 - 50, s.a.dZ + u * (s.b.dZ - s.a.dZ)});
            }
            std::sort(ans.begin(), ans.end());
            found += ans.size();
        }
    }
    state.counters["answers"] = double(found);
}
// One pass makes 250 x 5.2 million, about 1.3 billion, calls of Cross, hence the single iteration.
BENCHMARK(BM_AOW4_EverySegment)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("crossings along the alignment (brelDovInter_AJW4), beside every segment with every element",
                "BM_AJW4", "BM_AJW4_EverySegment");
// The names are those of the benchmark functions above and have to change with them.
KEL_BENCH_RATIO("crossings across it at 250 stations (brelDovPolyInter_AOW4), beside every segment with "
                "every section line",
                "BM_AOW4", "BM_AOW4_EverySegment");
