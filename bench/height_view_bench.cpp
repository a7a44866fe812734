// The ground height check: crossings and heights of 100 cut lines of 2 km
// over 100k line figures, against a direct intersection of every line with
// every figure in this program (the ratio line), and the height-view
// master and the mesh-making settings read and written (10^5 round trips,
// MB/s).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "engine/dov/DovFile.h"
#include "engine/drawing/PlotCtl.h"
#include "engine/render/AreaIndex.h"
#include "engine/tools/HeightView.h"
#include "engine/tools/MakeMeshInfo.h"

namespace {

using namespace kel;

// Builds one shared drawing and times two ways of finding where the cut lines cross its figures,
// then times stream round trips that don't use the drawing. The constructor fills the drawing and
// a plain copy of the same end points, so CalcHeightResults and the direct loop work on equal
// geometry. The scene is made on the first Scene() call, which both crossing benchmarks make
// before their timed loops.
struct TScene {
    TPlotCtl* p = nullptr;
    std::vector<std::pair<TPointX, TPointX>> lines;
    TLuLineList cuts;
    TScene() {
        p = NewPlotCtl();
        InitDrawingDefaults(p);
        // The fixed seed gives the same figures on every run, so timings of separate runs can be
        // compared.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> u(0, 2000), z(10, 60), d(-20, 20);
        for (int i = 0; i < 100000; ++i) {
            TPointX a(u(rng), u(rng), z(rng));
            TPointX b(a.dX + d(rng), a.dY + d(rng), z(rng));
            auto* l = static_cast<TLine*>(BrelAllocMem(sizeof(TLine)));
            *l = TLine{};
            l->dX1 = a.dX, l->dY1 = a.dY, l->dZ1 = a.dZ, l->dX2 = b.dX, l->dY2 = b.dY, l->dZ2 = b.dZ;
            THeader* h = AppendNewFigure(FindBlockByNo(p, 0));
            h->nType = BREL_LINE;
            h->lpData = l;
            h->nAllowZ = 1;
            h->bPlot = true;
            lines.push_back({a, b});
        }
        brelUpdateDRect(p, 500);
        // Each cut climbs 1 in 2000 of length, so it is never exactly level; cut 3 runs from (0,
        // 60) to (2000, 61).
        for (int k = 0; k < 100; ++k)
            cuts.Add(0, 20 * k, 2000, 20 * k + 1, AnsiString());
        cuts.SetJO_CalcModes(1u << jocmShapeVect);
    }
    ~TScene() { DeletePlotCtl(p); }
};

TScene& Scene() {
    static TScene s;
    return s;
}

void BM_CutLineCrossings(benchmark::State& st) {
    TScene& s = Scene();
    for (auto _ : st) {
        CalcHeightResults(s.p, s.cuts, false);
        benchmark::DoNotOptimize(s.cuts.GetItems(0).GetAnsNn(0));
    }
}
BENCHMARK(BM_CutLineCrossings)->Unit(benchmark::kMillisecond);

// The reference: every cut line against every figure, heights interpolated.
void BM_DirectCrossings(benchmark::State& st) {
    TScene& s = Scene();
    for (auto _ : st) {
        size_t n = 0;
        for (int k = 0; k < s.cuts.Count(); ++k) {
            const TPointX p = s.cuts.GetItems(k).Points[0], q = s.cuts.GetItems(k).Points[1];
            std::vector<std::pair<double, double>> out;
            for (const auto& [a, b] : s.lines) {
                const double rx = q.dX - p.dX, ry = q.dY - p.dY, sx = b.dX - a.dX, sy = b.dY - a.dY;
                const double den = rx * sy - ry * sx;
                // The cross product is near zero for parallel or zero-length lines, which have no
                // single crossing and would make the divisions below blow up.
                if (std::fabs(den) < 1e-12)
                    continue;
                // t is the fraction along the cut and u the fraction along the figure. For the cut
                // (0, 20)-(2000, 21) and a figure (100, 15, 10)-(100, 25, 20), den is 20000, t
                // 0.05 and u 0.505: distance about 100, height 15.05.
                const double t = ((a.dX - p.dX) * sy - (a.dY - p.dY) * sx) / den;
                const double u = ((a.dX - p.dX) * ry - (a.dY - p.dY) * rx) / den;
                if (t >= 0 && t <= 1 && u >= 0 && u <= 1)
                    out.push_back({t * std::hypot(rx, ry), a.dZ + u * (b.dZ - a.dZ)});
            }
            // Orders the crossings by distance along the cut, then by height where distances are
            // equal.
            std::sort(out.begin(), out.end());
            n += out.size();
        }
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_DirectCrossings)->Unit(benchmark::kMillisecond);

void BM_MasterRoundTrips(benchmark::State& st) {
    TLuMstFile m;
    TMakeMeshInfo mi;
    bool isNew = false;
    for (const char* n : {"ROAD", "GROUND", "SITE", "WATER"})
        mi.LayerInfo().Add(AnsiString(n), isNew);
    int64_t bytes = 0;
    for (auto _ : st) {
        for (int i = 0; i < 100000; ++i) {
            TMemoryStream s;
            m.SaveToStream(s);
            mi.SaveToStream(s);
            // Writing leaves the position at the end. The loads must follow the order of the
            // saves, master first, as both share one stream.
            s.SetPosition(0);
            TLuMstFile r;
            r.LoadFromStream(s);
            TMakeMeshInfo ri;
            ri.LoadFromStream(s);
            // Counts the stream twice, once written and once read.
            bytes += 2 * s.Size();
        }
    }
    st.SetBytesProcessed(bytes);
}
// One iteration is enough, since the body already makes 100000 round trips.
BENCHMARK(BM_MasterRoundTrips)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
