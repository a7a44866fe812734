// The figure tools on large inputs: the extend and trim preview of one
// mouse move over a set of 200 figures with circles of radius 1000, with
// the boundaries divided once per set (the tools' cache) beside divided
// anew at every move (the same crossings are checked first); the clip of
// 100k figures by 10 regions beside the polygon cuts called directly on
// the same shapes; and the vertex clean-up of a 1 M-vertex polyline beside
// the polyline builder's own simplification; and the cross-point insertion
// into selected polylines against 100k figures, beside the plain crossing of
// each selected polyline with every figure's points.
#include "Ratio.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/FigureClip.h"
#include "engine/drawing/HeaderList.h"
#include "engine/editwin/EditWindow.h"
#include "engine/subeditors/InsertCrossPoint.h"
#include "engine/tools/ClipExisting.h"
#include "engine/tools/ShapeEdit.h"
#include "engine/tools/ShapeExtendTrim.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace kel {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A drawing and its edit window, freed together.
struct TBenchDrawing {
    // Owned by this struct and deleted in the destructor; the headers returned by the functions
    // below are handed out as plain pointers.
    TPlotCtl* Plot = nullptr;
    std::shared_ptr<TEditWindow> Win;
    TBenchDrawing() {
        Plot = NewPlotCtl();
        InitDrawingDefaults(Plot);
        Plot->ID_Current = 1;
        Win = TEditWindow::Create(Plot, false);
    }
    ~TBenchDrawing() {
        // The window was created on Plot, so this reference to it is dropped before Plot is
        // deleted.
        Win.reset();
        DeletePlotCtl(Plot);
    }
    THeader* Line(double x1, double y1, double x2, double y2) {
        TLine l;
        l.dX1 = x1, l.dY1 = y1, l.dX2 = x2, l.dY2 = y2;
        return Win->MakeLine(l, 1, 0);
    }
    // pts is taken by value and lpPoint borrows its storage, which lasts only until this function
    // returns.
    THeader* Poly(std::vector<TPointX> pts, bool closed) {
        TPolyLine p;
        p.nN = int32_t(pts.size());
        p.lpPoint = pts.data();
        return Win->MakePolyline(p, 1, closed);
    }
    THeader* Circle(double x, double y, double r) {
        TCircle c;
        c.dX = x, c.dY = y, c.dR = r, c.dS2 = 2 * kPi;
        return Win->MakeCircle(c, 1, 0);
    }
};

// 200 figures: 20 circles of radius 1000 around the origin's neighbourhood,
// 180 lines and polylines across them; the source a line ending inside.
struct TExtendSet {
    // Declared before the header pointers that refer to its figures. The set ends up with 201
    // entries, the source being the last.
    TBenchDrawing D;
    std::vector<THeader*> Set;
    THeader* Src = nullptr;
    TExtendSet() {
        // A fixed seed, so every run searches the same figures.
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> u(-1500, 1500);
        for (int i = 0; i < 20; ++i)
            Set.push_back(D.Circle(u(rng) * 0.2, u(rng) * 0.2, 1000));
        // Odd numbers make two-point lines and even ones three-point polylines, 90 of each.
        for (int i = 0; i < 180; ++i) {
            if (i % 2)
                Set.push_back(D.Line(u(rng), u(rng), u(rng), u(rng)));
            else
                Set.push_back(D.Poly({{u(rng), u(rng), 0}, {u(rng), u(rng), 0}, {u(rng), u(rng), 0}}, false));
        }
        // The circle centres lie within 300 of the origin in x and y, at most about 424 away, so
        // this short line is inside all 20 circles of radius 1000. Extended either way it meets
        // every one of them.
        Src = D.Line(-5, 0, 5, 0);
        Set.push_back(Src);
    }
    // One mouse move: resets c, then offers it every boundary but the source itself. c gathers the
    // crossings over the calls, and the result tells whether any boundary was hit.
    bool Search(TLUExtendShape& c, const TPointX& click) {
        c.Clear();
        bool any = false;
        for (THeader* b : Set)
            if (b != Src)
                any = c.CalcExtendCross(Src, b, click) || any;
        return any;
    }
};

TExtendSet& ExtendSet() {
    static TExtendSet s;
    return s;
}

// Runs the search with and without a cache and stops the program if either finds nothing or the
// points differ at all. The static initialiser does this once, though the library may enter a
// benchmark function several times.
void CheckSameCrossing() {
    static const bool once = [] {
        TExtendSet& s = ExtendSet();
        TShapePointCache cache;
        TLUExtendShape a, b;
        b.Cache = &cache;
        const TPointX click(4, 0, 0);
        if (!s.Search(a, click) || !s.Search(b, click) || a.CrossPnt().dX != b.CrossPnt().dX ||
            a.CrossPnt().dY != b.CrossPnt().dY)
            throw std::runtime_error("the cached and the fresh search differ");
        return true;
    }();
    (void)once;
}

void BM_ExtendPreviewCached(benchmark::State& st) {
    CheckSameCrossing();
    TExtendSet& s = ExtendSet();
    // Declared before c, which keeps a plain pointer to it, so the cache outlives its user.
    TShapePointCache cache;
    TLUExtendShape c;
    c.Cache = &cache;
    // This untimed search fills the cache, so the loop measures later moves without the first
    // division.
    s.Search(c, TPointX(4, 0, 0)); // the set was just gathered
    double x = 4;
    for (auto _ : st) {
        // Switches between two nearby clicks, so no move repeats the position of the one before.
        // The comparison is exact because x only ever holds one of these two literals.
        x = x == 4 ? 4.001 : 4;
        benchmark::DoNotOptimize(s.Search(c, TPointX(x, 0, 0)));
    }
}
BENCHMARK(BM_ExtendPreviewCached)->Unit(benchmark::kMillisecond);

void BM_ExtendPreviewDividedEachMove(benchmark::State& st) {
    TExtendSet& s = ExtendSet();
    // Cache stays unset here, so the boundaries are divided again in each search.
    TLUExtendShape c;
    for (auto _ : st)
        benchmark::DoNotOptimize(s.Search(c, TPointX(4, 0, 0)));
}
BENCHMARK(BM_ExtendPreviewDividedEachMove)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("extend preview: cached boundaries / divided at every move", "BM_ExtendPreviewCached",
                "BM_ExtendPreviewDividedEachMove");

// Trims the first circle of the set against all other figures, the short source line included.
// There is no search ahead of the loop, so filling the cache falls into the first timed iteration.
void BM_TrimPreviewCached(benchmark::State& st) {
    TExtendSet& s = ExtendSet();
    TShapePointCache cache;
    TLUTrimShape c;
    c.Cache = &cache;
    for (auto _ : st) {
        c.Clear();
        bool any = false;
        for (THeader* b : s.Set)
            if (b != s.Set[0])
                any = c.CalcTrimCross(s.Set[0], b, TPointX(1000, 0, 0)) || any;
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_TrimPreviewCached)->Unit(benchmark::kMillisecond);

// 100k short polylines over a 1000 x 1000 field, 10 square regions.
struct TClipSet {
    // Held by pointer so that Make can replace the drawing and the benchmark can free it while
    // timing is paused.
    std::unique_ptr<TBenchDrawing> D;
    std::vector<TMakePolyline> Shapes;
    std::vector<TMakePolyline> Regions;
    // Builds every shape twice, as a figure of the drawing and as a plain polyline, so that the
    // tool and the direct cuts get the same input. The seed is n, hence equal sizes give equal
    // shapes in both benchmarks.
    void Make(size_t n) {
        D = std::make_unique<TBenchDrawing>();
        Shapes.clear();
        Regions.clear();
        std::mt19937_64 rng(n);
        std::uniform_real_distribution<double> u(0, 1000), d(-5, 5);
        for (size_t i = 0; i < n; ++i) {
            const double x = u(rng), y = u(rng);
            std::vector<TPointX> pts = {{x, y, 1}, {x + d(rng), y + d(rng), 2}, {x + d(rng), y + d(rng), 3}};
            D->Poly(pts, false);
            TMakePolyline p;
            p.Points() = pts;
            Shapes.push_back(p);
        }
        // Empties the list so that afterwards it holds the ten regions and none of the shapes.
        D->Win->GetHeaderList()->Clear();
        for (int k = 0; k < 10; ++k) {
            // Squares of side 80 placed 90 apart in x, so they leave gaps of 10 and never overlap.
            // The last spans 860 to 940 in x and 730 to 810 in y, still inside the field.
            const double x = 50 + 90 * k, y = 100 + 70 * k;
            std::vector<TPointX> r = {{x, y, 0}, {x + 80, y, 0}, {x + 80, y + 80, 0}, {x, y + 80, 0}};
            THeader* h = D->Poly(r, true);
            D->Win->GetHeaderList()->Add(h, -1);
            TMakePolyline rp;
            rp.Points() = r;
            // The drawing's figure is closed by its flag, whereas the plain polyline repeats its
            // first point and so has five.
            rp.AddPoint(r.front());
            Regions.push_back(rp);
        }
    }
};

void BM_ClipExisting(benchmark::State& st) {
    TClipSet s;
    for (auto _ : st) {
        st.PauseTiming();
        // Each iteration clips a newly made drawing, since the previous one has already been
        // clipped; making and freeing it happen with the clock stopped.
        s.Make(size_t(st.range(0)));
        st.ResumeTiming();
        TLUClipExistingToolForm clip;
        // An empty handler, so that messages from the tool neither wait for anybody nor add output
        // to the run.
        clip.Message = [](const std::string&, bool) {};
        benchmark::DoNotOptimize(clip.DoClipExisting(s.D->Win.get()));
        st.PauseTiming();
        s.D.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_ClipExisting)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The same inside pieces through the polygon cuts directly.
void BM_ClipDirect(benchmark::State& st) {
    TClipSet s;
    // Made once before the loop: the direct cuts read shapes and regions through const references
    // and leave them as they are.
    s.Make(size_t(st.range(0)));
    for (auto _ : st) {
        size_t pieces = 0;
        for (const TMakePolyline& shape : s.Shapes) {
            // A shape for which the containment test holds with some region is passed over before
            // any cut. The || ends the tests at the first region that holds.
            bool held = false;
            for (const TMakePolyline& r : s.Regions)
                held = held || PolygonInPolygon(r, shape);
            if (held)
                continue;
            for (const TMakePolyline& r : s.Regions) {
                TMakePolyLineDynArray out;
                ClipPolylineByPolygon(r, shape, true, out);
                pieces += out.size();
                // The pieces are freed for each pair once counted, so the time includes releasing
                // them.
                FreePolylineArray(out);
            }
        }
        benchmark::DoNotOptimize(pieces);
    }
}
BENCHMARK(BM_ClipDirect)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
KEL_BENCH_RATIO("clip of 100k figures by 10 regions / the cuts called directly", "BM_ClipExisting/100000",
                "BM_ClipDirect/100000");

// A sine wave of height 50 sampled every 0.1, with a jitter of up to 0.004 either way. The jitter
// stays below the tolerance of 0.01 used by both clean-up benchmarks, so it alone gives little
// reason to keep a vertex.
std::vector<TPointX> Wiggle(size_t n) {
    std::vector<TPointX> v(n);
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> j(-0.004, 0.004);
    for (size_t i = 0; i < n; ++i)
        v[i] = TPointX(double(i) * 0.1, std::sin(double(i) * 0.001) * 50 + j(rng), 0);
    return v;
}

void BM_VertexCleanUp(benchmark::State& st) {
    const std::vector<TPointX> src = Wiggle(size_t(st.range(0)));
    for (auto _ : st) {
        // The clean-up works on the vector it is given, so it gets a fresh copy each time. The
        // direct run below copies the source as well, which keeps the two comparable.
        std::vector<TPointX> v = src;
        benchmark::DoNotOptimize(SimplifyPointList(v, 0.01, false));
    }
}
BENCHMARK(BM_VertexCleanUp)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SimplyDirect(benchmark::State& st) {
    const std::vector<TPointX> src = Wiggle(size_t(st.range(0)));
    for (auto _ : st) {
        TMakePolyline p;
        p.Points() = src;
        benchmark::DoNotOptimize(p.Simply(0.01));
    }
}
BENCHMARK(BM_SimplyDirect)->Arg(1000000)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("vertex clean-up of 1 M vertices / the builder's simplification", "BM_VertexCleanUp/1000000",
                "BM_SimplyDirect/1000000");

// n selected two-point polylines across a field of 100k short lines.
struct TCrossSet {
    std::unique_ptr<TBenchDrawing> D;
    std::vector<THeader*> Sources;
    std::vector<TMakePolyline> Figures;
    // The field always has 100,000 short lines and the argument changes just the number of
    // selected polylines. The fixed seed gives the same field for every size.
    void Make(size_t sources) {
        D = std::make_unique<TBenchDrawing>();
        Sources.clear();
        Figures.clear();
        std::mt19937_64 rng(11);
        std::uniform_real_distribution<double> u(0, 10000), d(-5, 5), z(1, 100);
        for (size_t i = 0; i < 100000; ++i) {
            const double x = u(rng), y = u(rng);
            TLine l;
            l.dX1 = x, l.dY1 = y, l.dZ1 = z(rng), l.dX2 = x + d(rng), l.dY2 = y + d(rng), l.dZ2 = z(rng);
            D->Win->MakeLine(l, 2, 0);
            // The same end points as the line just drawn, kept as a plain polyline for the direct
            // crossings.
            TMakePolyline p;
            p.AddPoint(TPointX(l.dX1, l.dY1, l.dZ1));
            p.AddPoint(TPointX(l.dX2, l.dY2, l.dZ2));
            Figures.push_back(p);
        }
        for (size_t i = 0; i < sources; ++i) {
            // Evenly spaced over the field, 10 apart for 1,000 sources. All rise by 3 across the
            // full width, so they are parallel and never cross each other; the crossings come from
            // the short lines alone.
            const double y = 10000.0 * double(i) / double(sources);
            Sources.push_back(D->Poly({{0, y, 0}, {10000, y + 3, 0}}, false));
        }
    }
};

void BM_InsertCrossPoints(benchmark::State& st) {
    TCrossSet s;
    for (auto _ : st) {
        st.PauseTiming();
        // Insertion alters the selected polylines, so drawing, selection and tool are set up anew,
        // outside the measured time.
        s.Make(size_t(st.range(0)));
        THeaderList* sel = s.D->Win->GetHeaderList();
        sel->Clear();
        for (THeader* h : s.Sources)
            sel->Add(h, -1);
        TToolInsertCrossPoint tool(kToolInsertCrossPoint, s.D->Win.get(), nullptr);
        tool.CalcHei = false;
        tool.SkipZero = false;
        tool.Message = [](const std::string&, bool) {};
        st.ResumeTiming();
        benchmark::DoNotOptimize(tool.InsertCrossPnt().size());
        st.PauseTiming();
        s.D.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_InsertCrossPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CrossPointsDirect(benchmark::State& st) {
    TCrossSet s;
    s.Make(size_t(st.range(0)));
    std::vector<TMakePolyline> src;
    // Copies the points out of the drawing, so the loop deals with plain polylines only. The cast
    // holds because every source was made by Poly.
    for (THeader* h : s.Sources) {
        const auto* p = static_cast<const TPolyLine*>(h->lpData);
        TMakePolyline m;
        m.Points().assign(p->lpPoint, p->lpPoint + p->nN);
        src.push_back(m);
    }
    for (auto _ : st) {
        size_t n = 0;
        // Every source meets every figure with no preselection: 1,000 x 100,000 is 100 million
        // pairs, which is why a single iteration is asked for.
        for (const TMakePolyline& a : src)
            for (const TMakePolyline& f : s.Figures) {
                TMakePolyline cross;
                TCrossIndex index;
                a.CrossPoint(f, cross, index);
                n += size_t(cross.Count());
            }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_CrossPointsDirect)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
// The names carry the argument, so the runs with 1,000 sources are compared; the 10,000 run has no
// direct counterpart and shows how the tool's time grows.
KEL_BENCH_RATIO("cross-point insertion, 1k polylines over 100k figures / plain crossings",
                "BM_InsertCrossPoints/1000", "BM_CrossPointsDirect/1000");

} // namespace
} // namespace kel
