// Region clipping of output figures on one core: a rotated sheet window
// with three clip-out windows over 1M lines, 200k 10-vertex polylines and
// 10k arcs of which a tenth cross the sheet's edge; lines wholly inside
// beside copying them, and beside an independent Cyrus-Beck clipper. The
// lines wholly inside twice: at random, and in the order a drawing holds
// them (chains of short segments), the latter also as the exports take
// them, runs gathered from a figure chain, each line cut as the walk meets it. Then
// a 100 km alignment of 3,000 elements divided at 0.5 m through the piece
// exports beside evaluating the same stations one by one. The chain walk
// also over a part of the road plan and of the clustered site of
// BenchDrawings.h, mapped into the sheet: lines among the other figures,
// the runs as short as the drawing makes them.
#include "BenchDrawings.h"
#include "Ratio.h"

#include "alignment/tests/SorvanTestSupport.h"
#include "export/axis/AxisExports.h"
#include "export/clip/LineRuns.h"
#include "export/clip/RegionClip.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using namespace kel;

constexpr double kAngle = 0.3, kHalfW = 500, kHalfH = 350;

TPointX Rotated(double u, double v) {
    return TPointX(u * std::cos(kAngle) - v * std::sin(kAngle), u * std::sin(kAngle) + v * std::cos(kAngle),
                   0);
}

// The sheet's field window and three small clip-out windows inside it.
struct TSheet {
    TBlockFieldItem item;
    TPointX corners[4];
    TSheet() {
        TDxfOutInfo f = ZeroDxfOutInfo();
        f.ClipFlg = 1;
        const double c[4][2] = {{-kHalfW, -kHalfH}, {kHalfW, -kHalfH}, {kHalfW, kHalfH}, {-kHalfW, kHalfH}};
        for (int i = 0; i < 4; ++i)
            f.ClipRect[i] = corners[i] = Rotated(c[i][0], c[i][1]);
        item.Assign(nullptr, f);
        for (double u : {-300.0, 0.0, 300.0}) {
            TPointX* w = item.ClipOutList().Items(item.ClipOutList().Add(5));
            const double d[4][2] = {{u - 10, -10}, {u + 10, -10}, {u + 10, 10}, {u - 10, 10}};
            for (int i = 0; i < 4; ++i)
                w[i] = Rotated(d[i][0], d[i][1]);
            w[4] = w[0];
        }
    }
};

// A point in the sheet's own frame: inside, or (cross) beyond its edge.
TPointX SheetPoint(std::mt19937& rng, bool cross) {
    std::uniform_real_distribution<double> u(-0.95, 0.95);
    if (!cross)
        return Rotated(u(rng) * kHalfW, u(rng) * kHalfH);
    return Rotated((1.2 + 0.2 * u(rng)) * kHalfW, u(rng) * kHalfH);
}

struct TFigures {
    // inside: at random; drawn: the same count in chains of 5 to 60
    // segments of up to 12 across each way, each chain kept within the
    // sheet's 0.95.
    std::vector<TLine> lines, inside, drawn;
    std::vector<std::vector<TPointX>> polys;
    std::vector<TCircle> arcs;
    TFigures() {
        std::mt19937 rng(3);
        // Segments of drawings are short: up to 25 across, a tenth of them
        // from inside to beyond the sheet's edge.
        std::uniform_real_distribution<double> near(-25, 25);
        auto line = [&](bool cross) {
            const TPointX a = SheetPoint(rng, false);
            const TPointX b = cross ? SheetPoint(rng, true) : TPointX(a.dX + near(rng), a.dY + near(rng), 0);
            TLine l;
            l.dX1 = a.dX, l.dY1 = a.dY, l.dZ1 = 0, l.dX2 = b.dX, l.dY2 = b.dY, l.dZ2 = 0;
            return l;
        };
        for (int i = 0; i < 1000000; ++i) {
            lines.push_back(line(i % 10 == 0));
            inside.push_back(line(false));
        }
        std::uniform_real_distribution<double> walk(-12, 12);
        std::uniform_int_distribution<int> chain(5, 60);
        std::uniform_real_distribution<double> su(-0.95 * kHalfW, 0.95 * kHalfW),
            sv(-0.95 * kHalfH, 0.95 * kHalfH);
        while (drawn.size() < 1000000) {
            double u = su(rng), v = sv(rng);
            for (int k = chain(rng); k > 0 && drawn.size() < 1000000; --k) {
                const double nu = std::clamp(u + walk(rng), -0.95 * kHalfW, 0.95 * kHalfW);
                const double nv = std::clamp(v + walk(rng), -0.95 * kHalfH, 0.95 * kHalfH);
                const TPointX a = Rotated(u, v), b = Rotated(nu, nv);
                drawn.push_back(TLine{a.dX, a.dY, 0, b.dX, b.dY, 0});
                u = nu, v = nv;
            }
        }
        std::uniform_real_distribution<double> step(-20, 20);
        for (int i = 0; i < 200000; ++i) {
            std::vector<TPointX> p{SheetPoint(rng, false)};
            for (int k = 1; k < 10; ++k)
                p.push_back(TPointX(p.back().dX + step(rng), p.back().dY + step(rng), 0));
            if (i % 10 == 0)
                p.back() = SheetPoint(rng, true);
            polys.push_back(std::move(p));
        }
        for (int i = 0; i < 10000; ++i) {
            const TPointX c = i % 10 == 0 ? Rotated(kHalfW, 0) : SheetPoint(rng, false);
            TCircle a{};
            a.dX = c.dX, a.dY = c.dY, a.dR = 5 + i % 20, a.dS1 = 0.1, a.dS2 = 2.5;
            arcs.push_back(a);
        }
    }
};

const TSheet& Sheet() {
    static const TSheet s;
    return s;
}
const TFigures& Figures() {
    static const TFigures f;
    return f;
}

void BM_ClipSheetFigures(benchmark::State& state) {
    const TSheet& s = Sheet();
    const TFigures& f = Figures();
    std::vector<TLine> lo;
    std::vector<TPolyLine> po;
    std::vector<TCircle> ao;
    for (auto _ : state) {
        size_t pieces = 0;
        for (const TLine& l : f.lines)
            pieces += dclpLineClp(s.item, l, lo) ? lo.size() : 0;
        for (const auto& p : f.polys) {
            dclpPolyLineClp(s.item, TPolyLine{int32_t(p.size()), const_cast<TPointX*>(p.data())}, po);
            pieces += po.size();
            dclpFreePolyLines(po);
        }
        for (const TCircle& a : f.arcs)
            pieces += dclpArcClp(s.item, a, ao) ? ao.size() : 0;
        benchmark::DoNotOptimize(pieces);
    }
}
BENCHMARK(BM_ClipSheetFigures)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClipInsideLines(benchmark::State& state) {
    const TSheet& s = Sheet();
    const std::vector<TLine>& inside = Figures().inside;
    std::vector<TLine> out;
    for (auto _ : state)
        for (const TLine& l : inside) {
            dclpLineClp(s.item, l, out);
            benchmark::DoNotOptimize(out.data());
        }
    // The share of them that the clear cells pass without the window tests,
    // and of these the share that their first cell's reach passes alone.
    size_t held = 0, reached = 0;
    for (const TLine& l : inside) {
        held += s.item.Windows().Clear.Holds(l.dX1, l.dY1, l.dX2, l.dY2) ? 1 : 0;
        reached += s.item.Windows().Clear.Reaches(l.dX1, l.dY1, l.dX2, l.dY2) ? 1 : 0;
    }
    state.counters["held"] = double(held) / double(inside.size());
    state.counters["reached"] = double(reached) / double(std::max<size_t>(held, 1));
}
BENCHMARK(BM_ClipInsideLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyInsideLines(benchmark::State& state) {
    const std::vector<TLine>& inside = Figures().inside;
    std::vector<TLine> out;
    for (auto _ : state)
        for (const TLine& l : inside) {
            out.assign(1, l);
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_CopyInsideLines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same lines as an export hands them on in runs (of 256): clipped as a
// run, beside copying each run into the same pieces and ends.
constexpr size_t kRun = 256;

// Lines clipped as runs, beside copying each run into the same pieces and
// ends.
void ClipRuns(benchmark::State& state, const std::vector<TLine>& lines) {
    const TSheet& s = Sheet();
    std::vector<TLine> pieces;
    std::vector<uint32_t> ends;
    for (auto _ : state)
        for (size_t i = 0; i < lines.size(); i += kRun) {
            dclpLinesClp(s.item, std::span(lines).subspan(i, std::min(kRun, lines.size() - i)), pieces, ends);
            benchmark::DoNotOptimize(pieces.data());
            benchmark::DoNotOptimize(ends.data());
        }
}
void CopyRuns(benchmark::State& state, const std::vector<TLine>& lines) {
    std::vector<TLine> pieces;
    std::vector<uint32_t> ends;
    for (auto _ : state)
        for (size_t i = 0; i < lines.size(); i += kRun) {
            const size_t n = std::min(kRun, lines.size() - i);
            pieces.assign(lines.begin() + ptrdiff_t(i), lines.begin() + ptrdiff_t(i + n));
            ends.resize(n);
            for (size_t k = 0; k < n; ++k)
                ends[k] = uint32_t(k + 1);
            benchmark::DoNotOptimize(pieces.data());
            benchmark::DoNotOptimize(ends.data());
        }
}

void BM_ClipInsideRuns(benchmark::State& state) {
    ClipRuns(state, Figures().inside);
}
BENCHMARK(BM_ClipInsideRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyInsideRuns(benchmark::State& state) {
    CopyRuns(state, Figures().inside);
}
BENCHMARK(BM_CopyInsideRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

// The lines in drawing order: clipped as runs on an array, and as the
// exports take them from a figure chain (headers apart from their data, a
// run gathered, each line cut as the walk meets it, each line's pieces read), beside the
// same walk copying each run and its ends.
void BM_ClipDrawnRuns(benchmark::State& state) {
    ClipRuns(state, Figures().drawn);
}
BENCHMARK(BM_ClipDrawnRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyDrawnRuns(benchmark::State& state) {
    CopyRuns(state, Figures().drawn);
}
BENCHMARK(BM_CopyDrawnRuns)->Unit(benchmark::kMillisecond)->Iterations(3);

// A block's figure chain over the drawn lines.
struct TChain {
    std::vector<TLine> data;
    std::vector<THeader> heads;
    explicit TChain(const std::vector<TLine>& lines) : data(lines), heads(lines.size()) {
        for (size_t i = 0; i < heads.size(); ++i) {
            heads[i].nType = BREL_LINE;
            heads[i].bPlot = true;
            heads[i].lpData = &data[i];
            heads[i].lpNext = i + 1 < heads.size() ? &heads[i + 1] : nullptr;
        }
    }
};
// A block of the first 10^5 drawn lines (its headers and lines stay in the
// last-level cache, so that the walk measures the work and not the memory
// of the loaded machine), walked ten times an iteration.
constexpr int kChainWalks = 10;
const TChain& DrawnChain() {
    static const TChain c(std::vector<TLine>(Figures().drawn.begin(), Figures().drawn.begin() + 100000));
    return c;
}
bool TakeLine(const THeader* h) noexcept {
    return h->nType == BREL_LINE && h->lpData && h->bPlot;
}

void BM_ClipDrawnChain(benchmark::State& state) {
    const TSheet& s = Sheet();
    THeader* first = const_cast<THeader*>(DrawnChain().heads.data());
    TLineRunClip run;
    // One walk first: its pages and the item's windows ready.
    for (THeader* h = first; h;)
        h = run.Clip(s.item, h, TakeLine);
    for (auto _ : state) {
        size_t pieces = 0;
        for (int k = 0; k < kChainWalks; ++k)
            for (THeader* h = first; h;) {
                h = run.Clip(s.item, h, TakeLine);
                for (size_t i = 0; i < run.Count(); ++i)
                    pieces += run.Pieces(i).size();
            }
        benchmark::DoNotOptimize(pieces);
    }
}
BENCHMARK(BM_ClipDrawnChain)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same walk gathering each run as the exports do, its lines copied
// into the pieces one by one with their ends (a block copy's speed here
// depends on where the allocator put the two arrays); the other figures
// counted.
void CopyChainRuns(benchmark::State& state, THeader* first) {
    std::vector<THeader*> heads;
    std::vector<TLine> lines, pieces(TLineRunClip::kMaxRun);
    std::vector<uint32_t> ends(TLineRunClip::kMaxRun);
    size_t count = 0, others = 0;
    auto walk = [&] {
        for (THeader* h = first; h;) {
            if (!TakeLine(h)) {
                ++others;
                h = h->lpNext;
                continue;
            }
            heads.clear();
            lines.clear();
            for (; h && heads.size() < TLineRunClip::kMaxRun && TakeLine(h); h = h->lpNext) {
                heads.push_back(h);
                lines.push_back(*static_cast<const TLine*>(h->lpData));
            }
            for (size_t k = 0; k < lines.size(); ++k) {
                pieces[k] = lines[k];
                ends[k] = uint32_t(k + 1);
            }
            benchmark::DoNotOptimize(pieces.data());
            for (size_t i = 0; i < heads.size(); ++i)
                count += ends[i] - (i ? ends[i - 1] : 0);
        }
    };
    walk();
    for (auto _ : state) {
        for (int k = 0; k < kChainWalks; ++k)
            walk();
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(others);
    }
}
void BM_CopyDrawnChain(benchmark::State& state) {
    CopyChainRuns(state, const_cast<THeader*>(DrawnChain().heads.data()));
}
BENCHMARK(BM_CopyDrawnChain)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10^5 figures of a bench drawing from its 450,000th on, in drawing order,
// mapped from its 10 km square into the sheet's 0.95: its lines with their
// data, the other figures as headers of their kind.
struct TDrawingChainSink {
    static constexpr int64_t kFrom = 450000, kCount = 100000;
    std::vector<THeader> heads;
    std::vector<TLine> lines;
    int64_t seen = 0;
    static TPointX Map(double x, double y) {
        const double k = 0.95 * kHalfH / 5000;
        return Rotated((x - 5000) * k, (y - 5000) * k);
    }
    bool Keep() {
        const int64_t i = seen++;
        return i >= kFrom && i < kFrom + kCount;
    }
    void Other(uint32_t type) {
        if (Keep()) {
            THeader h{};
            h.nType = type;
            h.bPlot = true;
            heads.push_back(h);
        }
    }
    void Line(const bench::TBenchStyle&, double x1, double y1, double x2, double y2) {
        if (!Keep())
            return;
        const TPointX a = Map(x1, y1), b = Map(x2, y2);
        lines.push_back(TLine{a.dX, a.dY, 0, b.dX, b.dY, 0});
        THeader h{};
        h.nType = BREL_LINE;
        h.bPlot = true;
        heads.push_back(h);
    }
    void Poly(const bench::TBenchStyle&, const double*, int) { Other(BREL_POLYLINE); }
    void Polygon(const bench::TBenchStyle&, const double*, int) { Other(BREL_POLYGON); }
    void Fill(const bench::TBenchStyle&, const double*, int) { Other(BREL_HATCHSOLID); }
    void Circle(const bench::TBenchStyle&, double, double, double, double, double) { Other(BREL_CIRCLE); }
    void Text(const bench::TBenchStyle&, double, double, double, double, const AnsiString&) {
        Other(BREL_TEXT);
    }
};
struct TDrawingChain {
    std::vector<TLine> data;
    std::vector<THeader> heads;
    explicit TDrawingChain(bench::TBenchDrawing kind) {
        TDrawingChainSink sink;
        if (kind == bench::TBenchDrawing::RoadPlan)
            bench::MakeRoadPlan(sink, 1000000);
        else
            bench::MakeSite(sink, 1000000);
        data = std::move(sink.lines);
        heads = std::move(sink.heads);
        size_t line = 0;
        for (size_t i = 0; i < heads.size(); ++i) {
            if (heads[i].nType == BREL_LINE)
                heads[i].lpData = &data[line++];
            heads[i].lpNext = i + 1 < heads.size() ? &heads[i + 1] : nullptr;
        }
    }
};
const TDrawingChain& DrawingChain(bench::TBenchDrawing kind) {
    if (kind == bench::TBenchDrawing::RoadPlan) {
        static const TDrawingChain road(kind);
        return road;
    }
    static const TDrawingChain site(kind);
    return site;
}

// A drawing's chain as a writer walks it: each figure but the lines
// written alone (here: counted), each run of lines cut in one call and its
// lines' pieces read (TLineRunClip::Write, as the exports call it).
void ClipDrawingChain(benchmark::State& state, bench::TBenchDrawing kind) {
    const TSheet& s = Sheet();
    THeader* first = const_cast<THeader*>(DrawingChain(kind).heads.data());
    TLineRunClip run;
    size_t pieces = 0, others = 0;
    auto walk = [&] {
        for (THeader* h = first; h;)
            h = run.Write(
                h, [&](THeader*) { return &s.item; }, TakeLine, [&](THeader*) { ++others; },
                [&](THeader*, std::span<const TLine> p) { pieces += p.size(); });
    };
    walk();
    for (auto _ : state) {
        for (int k = 0; k < kChainWalks; ++k)
            walk();
        benchmark::DoNotOptimize(pieces);
        benchmark::DoNotOptimize(others);
    }
    // Its lines, and the share of them that the clear cells pass without
    // the window tests.
    const std::vector<TLine>& lines = DrawingChain(kind).data;
    size_t held = 0;
    for (const TLine& l : lines)
        held += s.item.Windows().Clear.Holds(l.dX1, l.dY1, l.dX2, l.dY2) ? 1 : 0;
    state.counters["lines"] = double(lines.size());
    state.counters["held"] = double(held) / double(std::max<size_t>(lines.size(), 1));
    state.SetLabel(bench::BenchDrawingName(kind));
}

// The same walk, each run of lines gathered and copied into the pieces
// with their ends.
void CopyDrawingChain(benchmark::State& state, bench::TBenchDrawing kind) {
    CopyChainRuns(state, const_cast<THeader*>(DrawingChain(kind).heads.data()));
    state.SetLabel(bench::BenchDrawingName(kind));
}

void BM_ClipRoadPlanChain(benchmark::State& state) {
    ClipDrawingChain(state, bench::TBenchDrawing::RoadPlan);
}
BENCHMARK(BM_ClipRoadPlanChain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_CopyRoadPlanChain(benchmark::State& state) {
    CopyDrawingChain(state, bench::TBenchDrawing::RoadPlan);
}
BENCHMARK(BM_CopyRoadPlanChain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_ClipSiteChain(benchmark::State& state) {
    ClipDrawingChain(state, bench::TBenchDrawing::Site);
}
BENCHMARK(BM_ClipSiteChain)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_CopySiteChain(benchmark::State& state) {
    CopyDrawingChain(state, bench::TBenchDrawing::Site);
}
BENCHMARK(BM_CopySiteChain)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: a segment against the sheet and then outside three
// windows, by the parametric rule, written for this program alone.
bool CyrusBeck(const TPointX* poly, const TLine& l, double& t0, double& t1) {
    t0 = 0, t1 = 1;
    const double dx = l.dX2 - l.dX1, dy = l.dY2 - l.dY1;
    for (int i = 0; i < 4; ++i) {
        const TPointX &a = poly[i], &b = poly[(i + 1) % 4];
        const double nx = -(b.dY - a.dY), ny = b.dX - a.dX;
        const double num = nx * (l.dX1 - a.dX) + ny * (l.dY1 - a.dY), den = nx * dx + ny * dy;
        if (den == 0) {
            if (num < 0)
                return false;
            continue;
        }
        const double t = -num / den;
        (den > 0 ? t0 : t1) = den > 0 ? std::max(t0, t) : std::min(t1, t);
    }
    return t0 < t1;
}

void BM_CyrusBeckLines(benchmark::State& state) {
    const TSheet& s = Sheet();
    std::vector<TPointX> outs[3];
    for (int k = 0; k < 3; ++k)
        outs[k].assign(s.item.ClipOutList().Items(k), s.item.ClipOutList().Items(k) + 4);
    const std::vector<TLine>& lines = Figures().lines;
    std::vector<TLine> out;
    for (auto _ : state)
        for (const TLine& l : lines) {
            out.clear();
            double t0, t1;
            if (!CyrusBeck(s.corners, l, t0, t1))
                continue;
            TLine in = l;
            in.dX1 = l.dX1 + t0 * (l.dX2 - l.dX1), in.dY1 = l.dY1 + t0 * (l.dY2 - l.dY1);
            in.dX2 = l.dX1 + t1 * (l.dX2 - l.dX1), in.dY2 = l.dY1 + t1 * (l.dY2 - l.dY1);
            out.push_back(in);
            for (const auto& w : outs) {
                std::vector<TLine> next;
                for (const TLine& p : out) {
                    double u0, u1;
                    if (!CyrusBeck(w.data(), p, u0, u1)) {
                        next.push_back(p);
                        continue;
                    }
                    TLine a = p, b = p;
                    a.dX2 = p.dX1 + u0 * (p.dX2 - p.dX1), a.dY2 = p.dY1 + u0 * (p.dY2 - p.dY1);
                    b.dX1 = p.dX1 + u1 * (p.dX2 - p.dX1), b.dY1 = p.dY1 + u1 * (p.dY2 - p.dY1);
                    if (u0 > 0)
                        next.push_back(a);
                    if (u1 < 1)
                        next.push_back(b);
                }
                out.swap(next);
            }
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_CyrusBeckLines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClipLines(benchmark::State& state) {
    const TSheet& s = Sheet();
    const std::vector<TLine>& lines = Figures().lines;
    std::vector<TLine> out;
    for (auto _ : state)
        for (const TLine& l : lines) {
            dclpLineClp(s.item, l, out);
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_ClipLines)->Unit(benchmark::kMillisecond)->Iterations(3);

KEL_BENCH_RATIO("figures wholly inside: clipping over copying", "BM_ClipInsideLines", "BM_CopyInsideLines");
KEL_BENCH_RATIO("figures wholly inside, in runs: clipping over copying", "BM_ClipInsideRuns",
                "BM_CopyInsideRuns");
KEL_BENCH_RATIO("drawn lines wholly inside, in runs: clipping over copying", "BM_ClipDrawnRuns",
                "BM_CopyDrawnRuns");
KEL_BENCH_RATIO("drawn lines wholly inside, from a figure chain as the exports take them: clipping over "
                "copying",
                "BM_ClipDrawnChain", "BM_CopyDrawnChain");
KEL_BENCH_RATIO("road plan's lines wholly inside, from its figure chain as the exports take them: "
                "clipping over copying",
                "BM_ClipRoadPlanChain", "BM_CopyRoadPlanChain");
KEL_BENCH_RATIO("clustered site's lines wholly inside, from its figure chain as the exports take them: "
                "clipping over copying",
                "BM_ClipSiteChain", "BM_CopySiteChain");
KEL_BENCH_RATIO("1M lines: region clipping over Cyrus-Beck", "BM_ClipLines", "BM_CyrusBeckLines");

// ---------------------------------------------------------------------------
// A 100 km alignment of 3,000 elements.

const testing::TestAlignment& LongAlignment() {
    static testing::TestAlignment a;
    static const bool built = [] {
        std::mt19937 rng(9);
        std::uniform_real_distribution<double> rad(400, 3000);
        std::vector<testing::Elem> es;
        for (int i = 0; i < 750; ++i) {
            const double r = (i % 2 ? 1 : -1) * rad(rng);
            es.push_back(testing::Straight(40));
            es.push_back(testing::Clothoid(std::sqrt(std::fabs(r) * 30), 0, r));
            es.push_back(testing::Arc(r, 40));
            es.push_back(testing::Clothoid(std::sqrt(std::fabs(r) * 30), r, 0));
        }
        // Stretch the straights so that the whole runs 100 km.
        double len = 0;
        for (const auto& e : es)
            len += e.len;
        const double extra = (100000 - len) / 750;
        for (size_t i = 0; i < es.size(); i += 4)
            es[i] = testing::Straight(40 + extra);
        a.Build({0, 0, 0}, 0, es);
        return true;
    }();
    (void)built;
    return a;
}

void BM_DivideAlignment(benchmark::State& state) {
    const auto& a = LongAlignment();
    for (auto _ : state) {
        int32_t n = 0;
        TOrvLine2R* lines = nullptr;
        dovEnumOrvline2r(&a.syu, nullptr, 0, 0, 0, &n, &lines);
        size_t points = 0;
        for (int32_t i = 0; i < n; ++i) {
            TPolyLine* p = nullptr;
            dovOrvLineToPolyLine(2, &lines[i], 0.5, &p);
            points += size_t(p->nN);
            dovFreeMem(p->lpPoint);
            dovFreeMem(p);
        }
        dovFreeMem(lines);
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_DivideAlignment)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StationsOneByOne(benchmark::State& state) {
    const auto& a = LongAlignment();
    const double last = a.rows.back().sta;
    for (auto _ : state) {
        double sum = 0;
        TTeskXYD x{};
        for (double s = 0; s <= last; s += 0.5) {
            orvSyuXYD1(const_cast<TTeskSYU*>(&a.syu), nullptr, s, &x);
            sum += x.xc;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StationsOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);

KEL_BENCH_RATIO("100 km at 0.5 m: pieces and divisions over station by station", "BM_DivideAlignment",
                "BM_StationsOneByOne");

} // namespace
