// The height tools on large inputs: the end pairing of the automatic
// connection for 100k and 1 M open polylines whose ends are jittered around
// 30k (300k) junctions, beside a sorted sweep that finds every end's
// mutual nearest by brute force within the limit (the pairs are checked to
// be the same); the reading of 1 M spot-height texts, cold and cached,
// beside a plain decimal conversion of the same strings; a condition walk
// of the edit window over 1 M figures; and the height adjustment of 100k
// figures and a 1 M-vertex surface.
#include "Ratio.h"
#include "engine/dov/DovFile.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/editwin/EditCommands.h"
#include "engine/editwin/EditWindow.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/LuxFile.h"
#include "engine/tin/SurfaceList.h"
#include "engine/tin/TinFigures.h"
#include "engine/tools/AutoConnect.h"
#include "engine/tools/DigitText.h"
#include "engine/tools/HeightAdjust.h"
#include "engine/tools/SelectConditions.h"
#include "engine/tools/TinHeightTool.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kel {
namespace {

constexpr double kLimit = 0.5;

// Open figures as connection records: each joins two junctions picked at
// random, its ends jittered by up to 5 cm; junctions lie on a grid of 10 m.
std::vector<TConnInfo> MakeEnds(size_t figures, size_t junctions, THeader* dummy) {
    std::mt19937_64 rng(figures);
    const size_t side = size_t(std::ceil(std::sqrt(double(junctions))));
    std::uniform_int_distribution<size_t> pick(0, junctions - 1);
    std::uniform_real_distribution<double> jit(-0.05, 0.05);
    std::vector<TConnInfo> recs(figures);
    for (TConnInfo& r : recs) {
        r = TConnInfo{};
        r.lpHead = dummy;
        for (TPointX& p : r.TanPnt) {
            const size_t j = pick(rng);
            p = TPointX(double(j % side) * 10 + jit(rng), double(j / side) * 10 + jit(rng), 0);
        }
    }
    return recs;
}

using TPairs = std::vector<std::pair<size_t, size_t>>; // end ids 2*i+j, smaller first

TPairs PairsOf(const std::vector<TConnInfo>& recs) {
    TPairs out;
    for (size_t i = 0; i < recs.size(); ++i)
        for (int j = 0; j < 2; ++j) {
            const TConnInfo* q = recs[i].Conn[j].Other;
            if (!q)
                continue;
            const size_t a = 2 * i + size_t(j),
                         b = 2 * size_t(q - recs.data()) + size_t(recs[i].Conn[j].Index);
            if (a < b)
                out.emplace_back(a, b);
        }
    std::sort(out.begin(), out.end());
    return out;
}

// Every end's nearest end of another figure closer than the limit, by a
// sweep over the ends sorted by X; mutual choices kept.
TPairs SweepPairs(const std::vector<TConnInfo>& recs) {
    const size_t n = recs.size() * 2;
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    auto pt = [&](size_t e) -> const TPointX& { return recs[e / 2].TanPnt[e % 2]; };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return pt(a).dX < pt(b).dX; });
    std::vector<size_t> best(n, SIZE_MAX);
    std::vector<double> bestD(n, 0);
    for (size_t k = 0; k < n; ++k) {
        const size_t a = order[k];
        for (size_t m = k + 1; m < n && pt(order[m]).dX - pt(a).dX < kLimit; ++m) {
            const size_t b = order[m];
            if (a / 2 == b / 2)
                continue;
            const double dx = pt(a).dX - pt(b).dX, dy = pt(a).dY - pt(b).dY, d = dx * dx + dy * dy;
            if (d >= kLimit * kLimit)
                continue;
            if (best[a] == SIZE_MAX || d < bestD[a])
                best[a] = b, bestD[a] = d;
            if (best[b] == SIZE_MAX || d < bestD[b])
                best[b] = a, bestD[b] = d;
        }
    }
    TPairs out;
    for (size_t a = 0; a < n; ++a)
        if (best[a] != SIZE_MAX && best[best[a]] == a && a < best[a])
            out.emplace_back(a, best[a]);
    return out;
}

void BM_AutoConnectPairs(benchmark::State& st) {
    const size_t figures = size_t(st.range(0));
    THeader dummy{};
    std::vector<TConnInfo> base = MakeEnds(figures, figures * 3 / 10, &dummy), recs;
    bool same = false;
    for (auto _ : st) {
        st.PauseTiming();
        recs = base;
        st.ResumeTiming();
        TConnGrid grid;
        grid.Build(recs);
        FindNearestEnds(grid, recs, kLimit, false);
        benchmark::DoNotOptimize(recs.data());
    }
    same = PairsOf(recs) == SweepPairs(base);
    st.counters["same_pairs"] = same ? 1 : 0;
}
BENCHMARK(BM_AutoConnectPairs)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SweepPairs(benchmark::State& st) {
    THeader dummy{};
    std::vector<TConnInfo> base = MakeEnds(size_t(st.range(0)), size_t(st.range(0)) * 3 / 10, &dummy);
    for (auto _ : st)
        benchmark::DoNotOptimize(SweepPairs(base).size());
}
KEL_BENCH_RATIO("automatic connection pairs, 1 M figures over 100k (target at most 12)",
                "BM_AutoConnectPairs/1000000", "BM_AutoConnectPairs/100000");
BENCHMARK(BM_SweepPairs)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("automatic connection pairs, 100k figures, beside a sorted sweep",
                "BM_AutoConnectPairs/100000", "BM_SweepPairs/100000");

// ---------------------------------------------------------------------------
// Texts.

struct TTexts {
    std::vector<THeader> Heads;
    std::vector<TText> Texts;
    std::vector<std::string> Strings;
    explicit TTexts(size_t n) : Heads(n), Texts(n), Strings(n) {
        std::mt19937 rng(3);
        std::uniform_int_distribution<int> v(0, 999999), kind(0, 3);
        for (size_t i = 0; i < n; ++i) {
            char buf[32];
            const int x = v(rng);
            static const char* const pre[] = {"", "H=", "z:", ""};
            std::snprintf(buf, sizeof buf, "%s%d.%02d", pre[kind(rng)], x / 100, x % 100);
            Strings[i] = buf;
            Texts[i] = TText{};
            Texts[i].lpStr = Strings[i].data();
            Heads[i] = THeader{};
            Heads[i].nType = BREL_TEXT;
            Heads[i].lpData = &Texts[i];
        }
    }
};

TTexts& Texts() {
    static TTexts t(1000000);
    return t;
}

void BM_GetValueHZCold(benchmark::State& st) {
    TTexts& t = Texts();
    for (auto _ : st) {
        TGetDigitText reader;
        double sum = 0;
        for (const THeader& h : t.Heads) {
            bool digit = false;
            double v = 0;
            reader.GetValueHZ(&h, digit, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_GetValueHZCold)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetValueHZCached(benchmark::State& st) {
    TTexts& t = Texts();
    TGetDigitText reader;
    for (const THeader& h : t.Heads) {
        bool digit = false;
        double v = 0;
        reader.GetValueHZ(&h, digit, v);
    }
    size_t k = 0;
    for (auto _ : st) {
        bool digit = false;
        double v = 0;
        reader.GetValueHZ(&t.Heads[k], digit, v);
        benchmark::DoNotOptimize(v);
        k = (k + 7919) % t.Heads.size();
    }
}
BENCHMARK(BM_GetValueHZCached);

void BM_PlainFromChars(benchmark::State& st) {
    TTexts& t = Texts();
    for (auto _ : st) {
        double sum = 0;
        for (const std::string& s : t.Strings) {
            size_t b = s.find_first_of("0123456789+-");
            double v = 0;
            std::from_chars(s.data() + b, s.data() + s.size(), v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainFromChars)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("1 M height texts read cold, beside from_chars after the prefix", "BM_GetValueHZCold",
                "BM_PlainFromChars");

// ---------------------------------------------------------------------------
// Drawings in an edit window.

struct TDrawing {
    TPlotCtl* Plot = nullptr;
    std::shared_ptr<TEditWindow> Win;
    std::vector<THeader*> Figures;
    TLuxFile Lux;
    explicit TDrawing(size_t n, size_t meshVertices = 0) {
        Plot = NewPlotCtl();
        InitDrawingDefaults(Plot);
        TBlock* b = FindBlockByNo(Plot, 0);
        Plot->ID_Current = 1;
        for (size_t i = 0; i < n; ++i) {
            THeader* h = AppendNewFigure(b);
            auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
            new (pl) TPolyLine();
            AllocPolyLine(*pl, 2);
            pl->lpPoint[0] = TPointX(double(i % 1000), double(i / 1000), double(i % 7));
            pl->lpPoint[1] = TPointX(double(i % 1000) + 0.5, double(i / 1000), 3);
            h->nType = BREL_POLYLINE;
            h->lpData = pl;
            h->nAllowZ = uint16_t(i % 2 ? 2 : 1);
            h->HeaderID = Plot->ID_Current++;
            Figures.push_back(h);
        }
        if (meshVertices) {
            TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
            const int side = int(std::sqrt(double(meshVertices)));
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    m.AddPoint(x, y, 100 + 0.01 * x);
            m.Mesh2(nullptr);
        }
        Win = TEditWindow::Create(Plot, false);
        if (meshVertices) {
            // The surface figures stand, as after a surface file is opened.
            Win->SetLux(&Lux);
            MakeTinPlotHeaders(Win.get());
        }
    }
    ~TDrawing() {
        Win.reset();
        DeletePlotCtl(Plot);
    }
};

void BM_ConditionWalk(benchmark::State& st) {
    static TDrawing d(1000000);
    for (auto _ : st) {
        d.Win->SelectList().Clear();
        d.Win->SelectWalk(SelectConditions()[0].Test, nullptr, nullptr);
        benchmark::DoNotOptimize(d.Win->SelectList().Count());
    }
    st.counters["selected"] = d.Win->SelectList().Count();
}
BENCHMARK(BM_ConditionWalk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RawConditionLoop(benchmark::State& st) {
    static TDrawing d(1000000);
    for (auto _ : st) {
        size_t n = 0;
        for (THeader* h : d.Figures)
            n += (h->nAllowZ & 2) != 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_RawConditionLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("condition walk over 1 M figures, beside a bare loop of the test", "BM_ConditionWalk",
                "BM_RawConditionLoop");

void BM_HeightAdjust(benchmark::State& st) {
    static TDrawing plain(100000);
    static TDrawing withMesh(100000, 1000000);
    TDrawing& d = st.range(0) ? withMesh : plain;
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    THOpRequest req;
    req.SeleMode = 1;
    req.TinFlg = st.range(0) > 0;
    req.OpIdx = 0;
    req.Value = 0.001;
    for (auto _ : st) {
        benchmark::DoNotOptimize(ApplyHeightAdjust(d.Win.get(), req));
        // The step's saved heights are freed outside the timing.
        st.PauseTiming();
        d.Win->GetUndoList()->Clear(0);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_HeightAdjust)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RawHeightLoop(benchmark::State& st) {
    static TDrawing d(100000);
    for (auto _ : st)
        for (THeader* h : d.Figures) {
            auto* p = static_cast<TPolyLine*>(h->lpData);
            for (int i = 0; i < p->nN; ++i)
                p->lpPoint[i].dZ += 0.001;
        }
}
BENCHMARK(BM_RawHeightLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("height adjustment of 100k figures (with undo), beside a bare loop", "BM_HeightAdjust/0",
                "BM_RawHeightLoop");

// Heights from a surface of about 1 M faces (708 x 708 grid) for 100k
// polylines of 10 vertices, beside the surface's own point query over the
// same vertices.
struct TTinDrawing {
    TPlotCtl* Plot = nullptr;
    std::shared_ptr<TEditWindow> Win;
    TLuxFile Lux;
    std::vector<TPointX> Vertices;
    TTinDrawing() {
        Plot = NewPlotCtl();
        InitDrawingDefaults(Plot);
        Plot->ID_Current = 1;
        TDwaDelaunay& m = Lux.MeshList().GetItems(Lux.MeshList().Emplace());
        const int side = 708;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                m.AddPoint(x, y, 100 + 0.01 * x + 0.02 * y);
        m.Mesh2(nullptr);
        TBlock* b = FindBlockByNo(Plot, 0);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(1, side - 12);
        for (int i = 0; i < 100000; ++i) {
            THeader* h = AppendNewFigure(b);
            auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
            new (pl) TPolyLine();
            AllocPolyLine(*pl, 10);
            const double x0 = u(rng), y0 = u(rng);
            for (int k = 0; k < 10; ++k) {
                pl->lpPoint[k] = TPointX(x0 + k * 1.1, y0 + 0.3 * k, 0);
                Vertices.push_back(pl->lpPoint[k]);
            }
            h->nType = BREL_POLYLINE;
            h->lpData = pl;
            h->nAllowZ = 1;
            h->HeaderID = Plot->ID_Current++;
        }
        Win = TEditWindow::Create(Plot, false);
        Win->SetLux(&Lux);
    }
    ~TTinDrawing() {
        Win.reset();
        DeletePlotCtl(Plot);
    }
};

TTinDrawing& TinDrawing() {
    static TTinDrawing d;
    return d;
}

void BM_TinHeights(benchmark::State& st) {
    TTinDrawing& d = TinDrawing();
    EditDialogServices().Ask = [](void*, const std::string&, TAskKind, TAskIcon) { return true; };
    TTinHeightOptions o;
    o.CalcHeightMode = false;
    for (auto _ : st) {
        d.Win->SelectList().Clear();
        benchmark::DoNotOptimize(ApplyTinHeight(d.Win.get(), o));
    }
}
BENCHMARK(BM_TinHeights)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SurfacePointQuery(benchmark::State& st) {
    TTinDrawing& d = TinDrawing();
    IBrelSurfaces& s = *d.Win;
    IBrelSurface* tin = s.Surface(0);
    for (auto _ : st) {
        tin->BeginCalc();
        double sum = 0;
        for (const TPointX& p : d.Vertices) {
            double z = 0;
            if (tin->CalcHeight(p.dX, p.dY, z))
                sum += z;
        }
        tin->EndCalc();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SurfacePointQuery)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
KEL_BENCH_RATIO("heights from a 1 M-face surface for 100k polylines, beside the surface's point query",
                "BM_TinHeights", "BM_SurfacePointQuery");

} // namespace
} // namespace kel
