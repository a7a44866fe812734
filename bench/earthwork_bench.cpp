// The cross-section earthwork model on a 10 km route with slope heads on
// both sides every 20 m and every 1 m (5 cut tiers with berms) against
// ground lines of 5,120 points: the slope lines to the ground beside GEOS
// intersecting the same tier segments with a prepared ground line; the
// cached width edges at 10,001 stations; the streams of the head lists and
// of the fixed heads; the offset lines of the fixed heads of both sides.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "core/base/Stream.h"
#include "viewer/earthwork/AOCalcStd.h"
#include "viewer/earthwork/AONrFix.h"
#include "viewer/earthwork/AONrHead.h"

#include <geos_c.h>

#include "EarthworkBenchHeads.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kel;

namespace {

constexpr double kLen = 10000;
constexpr int kGroundPts = 5120;

// A rolling ground from -100 to 100 m, 3 to 9 m above the formation.
TMakePolyline Ground(double sta) {
    TMakePolyline g;
    for (int i = 0; i < kGroundPts; ++i) {
        const double x = -100 + 200.0 * i / (kGroundPts - 1);
        g.AddPoint(x, 6 + 3 * std::sin(x * 0.05 + sta * 0.001), 0);
    }
    return g;
}

void SetupHead(TAONrHeadData& h, int lr) {
    h.Setlr(lr);
    earthbench::SetFiveCutTiers(h, lr);
}

struct TSide {
    std::unique_ptr<TAONrHeadList> heads;
    std::vector<TMakePolyline> grounds;
};

// Heads every pitch metres on side lr; ground lines sampled once per 100 m
// (the same 5,120-point line is shared by the heads of that stretch).
TSide MakeSide(int lr, double pitch) {
    TSide s;
    s.heads = std::make_unique<TAONrHeadList>(lr);
    for (int k = 0; k <= 100; ++k)
        s.grounds.push_back(Ground(k * 100.0));
    for (double sta = 0; sta <= kLen + 1e-9; sta += pitch)
        SetupHead(*s.heads->Items(s.heads->Add(sta)), lr);
    return s;
}

const TMakePolyline& GroundAt(const TSide& s, double sta) {
    return s.grounds[static_cast<std::size_t>(std::lround(sta / 100)) % s.grounds.size()];
}

void CalcAll(TSide& s) {
    for (int i = 0; i < s.heads->Count(); ++i) {
        TAONrHeadData& h = *s.heads->Items(i);
        benchmark::DoNotOptimize(h.CalcNrLine(GroundAt(s, h.Sta()), nullptr, false, false, true));
    }
}

void BM_CalcNrLine(benchmark::State& state) {
    const double pitch = state.range(0) == 0 ? 20.0 : 1.0;
    TSide l = MakeSide(0, pitch), r = MakeSide(1, pitch);
    for (auto _ : state) {
        CalcAll(l);
        CalcAll(r);
    }
    state.SetItemsProcessed(state.iterations() * (l.heads->Count() + r.heads->Count()));
}
BENCHMARK(BM_CalcNrLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same walk of tiers from the slope start, each tier's slope (and then
// berm) segment crossed with the prepared ground line through GEOS.
struct TGeos {
    GEOSContextHandle_t h = GEOS_init_r();
    ~TGeos() { GEOS_finish_r(h); }
};

struct TPrepGround {
    GEOSGeometry* line = nullptr;
    const GEOSPreparedGeometry* prep = nullptr;
};

bool GeosCross(TGeos& g, const TPrepGround& G, double x1, double y1, double x2, double y2, double& cx,
               double& cy) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(g.h, 2, 2);
    GEOSCoordSeq_setXY_r(g.h, s, 0, x1, y1);
    GEOSCoordSeq_setXY_r(g.h, s, 1, x2, y2);
    GEOSGeometry* seg = GEOSGeom_createLineString_r(g.h, s);
    bool found = false;
    if (GEOSPreparedIntersects_r(g.h, G.prep, seg) == 1) {
        GEOSGeometry* x = GEOSIntersection_r(g.h, G.line, seg);
        // The crossing nearest the segment's start.
        const int n = GEOSGetNumGeometries_r(g.h, x);
        double best = 1e300;
        for (int i = 0; i < n; ++i) {
            const GEOSGeometry* p = GEOSGetGeometryN_r(g.h, x, i);
            if (GEOSGeomTypeId_r(g.h, p) != GEOS_POINT)
                continue;
            double px = 0, py = 0;
            GEOSGeomGetX_r(g.h, p, &px);
            GEOSGeomGetY_r(g.h, p, &py);
            const double d = std::hypot(px - x1, py - y1);
            if (d < best) {
                best = d;
                cx = px;
                cy = py;
                found = true;
            }
        }
        GEOSGeom_destroy_r(g.h, x);
    }
    GEOSGeom_destroy_r(g.h, seg);
    return found;
}

struct TGeosSide {
    std::vector<TPrepGround> grounds;
};

TGeosSide Prepare(TGeos& g, const TSide& s) {
    TGeosSide r;
    for (const TMakePolyline& p : s.grounds) {
        GEOSCoordSequence* q = GEOSCoordSeq_create_r(g.h, static_cast<unsigned>(p.Count()), 2);
        for (int i = 0; i < p.Count(); ++i)
            GEOSCoordSeq_setXY_r(g.h, q, static_cast<unsigned>(i), p.GetPoint(i).dX, p.GetPoint(i).dY);
        TPrepGround G;
        G.line = GEOSGeom_createLineString_r(g.h, q);
        G.prep = GEOSPrepare_r(g.h, G.line);
        r.grounds.push_back(G);
    }
    return r;
}

void Release(TGeos& g, TGeosSide& s) {
    for (auto& G : s.grounds) {
        GEOSPreparedGeom_destroy_r(g.h, G.prep);
        GEOSGeom_destroy_r(g.h, G.line);
    }
}

// Returns the last crossing of the chain (x, y).
bool GeosChain(TGeos& g, const TPrepGround& G, int lr, double& x, double& y) {
    const double s = lr == 0 ? -1 : 1;
    double px = lr == 0 ? -6 : 6, py = 0;
    for (int t = 0; t < 5; ++t) {
        const double ex = px + s * 2.0, ey = py + 2.0;
        if (GeosCross(g, G, px, py, ex, ey, x, y))
            return true;
        const double bx = ex + s * 1.5, by = ey + 1.5 * 0.05;
        if (GeosCross(g, G, ex, ey, bx, by, x, y))
            return true;
        px = bx;
        py = by;
    }
    return false;
}

void BM_Geos_CalcNrLine(benchmark::State& state) {
    const double pitch = state.range(0) == 0 ? 20.0 : 1.0;
    TSide l = MakeSide(0, pitch), r = MakeSide(1, pitch);
    TGeos g;
    TGeosSide gl = Prepare(g, l), gr = Prepare(g, r);
    // Both give the same crossings.
    CalcAll(l);
    CalcAll(r);
    double worst = 0;
    for (TSide* s : {&l, &r}) {
        TGeosSide& gs = s == &l ? gl : gr;
        for (int i = 0; i < s->heads->Count(); i += 97) {
            TAONrHeadData& h = *s->heads->Items(i);
            double x = 0, y = 0;
            const auto& G =
                gs.grounds[static_cast<std::size_t>(std::lround(h.Sta() / 100)) % gs.grounds.size()];
            if (GeosChain(g, G, h.lr(), x, y)) {
                TMakePolyline all;
                h.NrLine().GetNrLine(all);
                const TPointX e = all.GetPoint(all.Count() - 1);
                worst = std::max(worst, std::hypot(e.dX - x, e.dY - y));
            }
        }
    }
    state.counters["max_diff"] = worst;
    const int n = l.heads->Count() + r.heads->Count();
    for (auto _ : state) {
        for (TSide* s : {&l, &r}) {
            TGeosSide& gs = s == &l ? gl : gr;
            for (int i = 0; i < s->heads->Count(); ++i) {
                const TAONrHeadData& h = *s->heads->Items(i);
                double x = 0, y = 0;
                const auto& G =
                    gs.grounds[static_cast<std::size_t>(std::lround(h.Sta() / 100)) % gs.grounds.size()];
                benchmark::DoNotOptimize(GeosChain(g, G, h.lr(), x, y));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    Release(g, gl);
    Release(g, gr);
}
BENCHMARK(BM_Geos_CalcNrLine)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("slope lines to the ground, 20 m pitch", "BM_CalcNrLine/0", "BM_Geos_CalcNrLine/0");
KEL_BENCH_RATIO("slope lines to the ground, 1 m pitch", "BM_CalcNrLine/1", "BM_Geos_CalcNrLine/1");

void BM_GetEdgeAtSta_Cached(benchmark::State& state) {
    TAOPtnFkEdgeList rows;
    TAOStaList edges;
    TAOCalcStd_Rec rec;
    rec.SetHeadData(&rows, &edges, 1);
    TPointX p;
    double slp = 0, dir = 0;
    for (int i = 0; i <= 10000; ++i)
        rec.GetEdgeAtSta(i * 1.0, p, slp, dir);
    for (auto _ : state)
        for (int i = 0; i <= 10000; ++i)
            benchmark::DoNotOptimize(rec.GetEdgeAtSta(i * 1.0, p, slp, dir));
    state.SetItemsProcessed(state.iterations() * 10001);
    state.counters["cached"] = edges.Count();
}
BENCHMARK(BM_GetEdgeAtSta_Cached);

struct TModel {
    TSide l = MakeSide(0, 1.0), r = MakeSide(1, 1.0);
    TAONrFixHeadList fl{0}, fr{1};
    TModel() {
        CalcAll(l);
        CalcAll(r);
        fl.NrHeadToNrFixHead(*l.heads, nullptr);
        fr.NrHeadToNrFixHead(*r.heads, nullptr);
    }
};

TModel& Model() {
    static TModel m;
    return m;
}

template <class T>
void SaveLoad(benchmark::State& state, T& x, const std::function<std::unique_ptr<T>()>& make) {
    TMemoryStream m;
    x.SaveToStream(m);
    const std::int64_t bytes = m.Size();
    for (auto _ : state) {
        if (state.range(0) == 0) {
            TMemoryStream o;
            x.SaveToStream(o);
            benchmark::DoNotOptimize(o.Size());
        } else {
            m.SetPosition(0);
            auto y = make();
            y->LoadFromStream(m);
            benchmark::DoNotOptimize(y.get());
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_HeadListStream(benchmark::State& state) {
    SaveLoad<TAONrHeadList>(state, *Model().r.heads, [] { return std::make_unique<TAONrHeadList>(1); });
}
BENCHMARK(BM_HeadListStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FixHeadStream(benchmark::State& state) {
    SaveLoad<TAONrFixHeadList>(state, Model().fr, [] { return std::make_unique<TAONrFixHeadList>(1); });
}
BENCHMARK(BM_FixHeadStream)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MakeFixHeadHei(benchmark::State& state) {
    TModel& m = Model();
    for (auto _ : state) {
        for (int lr = 0; lr < 2; ++lr) {
            TAOPtnFkEdgeList rows;
            TAOStaList edges;
            TAOCalcStd_Rec rec;
            rec.SetHeadData(&rows, &edges, lr);
            rec.MakeFixHeadHei(lr == 0 ? *m.l.heads : *m.r.heads, lr == 0 ? m.fl : m.fr);
        }
    }
}
BENCHMARK(BM_MakeFixHeadHei)->Unit(benchmark::kMillisecond);

} // namespace
