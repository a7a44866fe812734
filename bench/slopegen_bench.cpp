// Slope generation of a road edge on both sides over a rolling ground: a
// clothoid-arc-clothoid road (KEL_SLOPEGEN_KM kilometres, 10 by default;
// edge points every 1 to 20 m, 5 m either side of the centre line, level at
// 0) over a 1 m jittered grid ground 300 m wide whose hills and hollows give
// 1 to 4 tiers of fill and of cut. Measured: the full generation of both
// sides on 8 workers and on one, the faces-only regeneration (likewise), the stages of
// one layer (lines, trims, faces, ground clip) and the invalid areas; the
// 3D intersection of two crossing strips of 10^4 triangles beside CGAL's
// box intersection with its triangle intersection; and one station's
// cut-slope section line.
#include "Ratio.h"
#include "core/records/TeskSyu.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/earthwork/AONoriMst.h"
#include "viewer/slopegen/EarthLayers.h"
#include "viewer/slopegen/OrvODNCalc40.h"
#include "viewer/slopegen/OrvODNNorimen20.h"
#include "viewer/tinclip/OrvODNClipInter3D.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/box_intersection_d.h>
#include <CGAL/intersections.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

using namespace kel;

namespace {

// The four vectors are parallel: sample i lies at station 0.5 * i, so a station turns into an
// index by dividing by 0.5. The heading a is in radians, measured from +x towards +y.
struct TRoad {
    std::vector<double> s, x, y, a; // centre line every 0.5 m
    double Len = 0;
};

double Km() {
    const char* e = std::getenv("KEL_SLOPEGEN_KM");
    // Text that atof cannot read gives 0, so an unset variable, an unreadable one and any length
    // up to 0.05 km all end up as 10 km.
    const double v = e ? std::atof(e) : 10.0;
    return v > 0.05 ? v : 10.0;
}

// Curvature 0 -> 1 / R over the first quarter, 1 / R over the half, back.
const TRoad& Road() {
    static const TRoad r = [] {
        TRoad t;
        t.Len = Km() * 1000;
        // The radius grows with the road: 10 km gives 2000 m, while 1 km would give 200 m and is
        // held at 300 m.
        const double R = std::max(300.0, t.Len / 5), h = 0.5;
        double x = 0, y = 0, a = 0;
        // Steps of 0.5 add up exactly; the tolerance keeps the last station when Km() * 1000
        // rounds to just under a multiple of 0.5.
        for (double s = 0; s <= t.Len + 1e-9; s += h) {
            t.s.push_back(s);
            t.x.push_back(x);
            t.y.push_back(y);
            t.a.push_back(a);
            const double q = s / t.Len;
            // The ramps mirror each other: q = 0.125 and q = 0.875 both give half of 1 / R.
            const double k = q < 0.25 ? q / 0.25 / R : q < 0.75 ? 1 / R : (1 - q) / 0.25 / R;
            // The heading is advanced before the position, so each step runs along its new
            // heading. The sample was stored above, which puts the first one at the origin with
            // heading 0.
            a += k * h;
            x += h * std::cos(a);
            y += h * std::sin(a);
        }
        return t;
    }();
    return r;
}

// Height at station s and offset o. As the road is level at 0, a positive value asks for cut and a
// negative one for fill. Within 150 m of the centre line the height stays within 13 + 7 + 3 = 23
// m, which at 7 m a tier comes to at most four tiers.
double GroundZ(double s, double o) {
    return 13 * std::sin(s / 310) + 7 * std::sin(s / 83 + o / 45) + 0.02 * o;
}

// Built on the first call and then shared by the benchmarks until the process ends. Callers fetch
// it before their timed loop, so meshing is not measured.
TDwaDelaunay& Ground() {
    static TDwaDelaunay* g = [] {
        auto* d = new TDwaDelaunay;
        const TRoad& r = Road();
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> j(-0.3, 0.3);
        // Every second sample gives one row of 301 points per metre: a 10 km road has 10,001 rows,
        // about 3 million points.
        for (std::size_t i = 0; i < r.s.size(); i += 2)
            for (int o = -150; o <= 150; ++o) {
                // A jitter of at most 0.3 m on a 1 m spacing leaves neighbours in a row at least
                // about 0.4 m apart and in their order.
                const double oo = o + j(rng), ss = r.s[i] + j(rng);
                const double nx = std::sin(r.a[i]), ny = -std::cos(r.a[i]);
                // The offset is subtracted here but added in EdgePoints: at heading 0 a positive
                // offset lies at +y, while side 0 of the road lies at y = -5.
                d->AddPoint(r.x[i] - oo * nx, r.y[i] - oo * ny, GroundZ(ss, oo));
            }
        d->Mesh(nullptr);
        return d;
    }();
    return *g;
}

// Edge points of side lr every 1 to 20 m.
void EdgePoints(TAOExPointsList& L, int lr) {
    const TRoad& r = Road();
    // A fixed seed per side makes every call give the same edge, and the two sides get different
    // pitches, so their sections do not line up.
    std::mt19937 rng(lr + 7);
    std::uniform_real_distribution<double> pitch(1, 20);
    TAOExPoints* S = L.NewPoints();
    const double off = lr == 0 ? 5 : -5;
    for (double s = 0; s <= r.Len;) {
        // Rounds down to a centre-line sample: s = 7.3 takes index 14, station 7.0. The point
        // below gets that sample's station too, so position and station agree. With a pitch of at
        // least 1 m no two points share a sample.
        const std::size_t i = std::min(r.s.size() - 1, static_cast<std::size_t>(s / 0.5));
        const double nx = std::sin(r.a[i]), ny = -std::cos(r.a[i]);
        auto* p = new TAOExPoint(S);
        p->SetData(TPointX(r.x[i] + off * nx, r.y[i] + off * ny, 0), r.s[i], r.a[i], 0);
        S->Add(p);
        s += pitch(rng);
    }
    // The range ends at the last centre-line station, although the last edge point may lie up to
    // 20 m before it.
    S->SetData(0, r.s.back(), 0);
}

void Style(TOrvODNnorimenData& side) {
    side.MstNorimen().Clear();
    TAONoriMstData& st = side.MstNorimen().GetItems(side.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk) {
        TAOEarth& e = st.GetEarth(mk);
        e.SetIsHogo(false);
        auto* row = e.ERSlpList().GetItems(0).Data();
        // Index 0 is fill at 1 : 1.5 and index 1 is cut at 1 : 1, the same numbering InitData gets
        // in Side.
        row->nSlp = mk == 0 ? 1.5 : 1.0;
        row->nHeight = 7;
        row->InterMode = 0;
    }
}

// Returns a side with style and edge but no layers; the caller has to run MakeEarthAuto before
// reading them.
std::unique_ptr<TOrvODNnorimenData> Side(int lr) {
    auto side = std::make_unique<TOrvODNnorimenData>();
    Style(*side);
    EdgePoints(side->RefPoint(), lr);
    side->GetEarthList(0).InitData(lr, 0);
    side->GetEarthList(1).InitData(lr, 1);
    return side;
}

// n workers run each loop: the calling thread takes part in its own loops,
// so the pool keeps n - 1 threads beside it (0 for one worker).
void Workers(int n) {
    TThreadPool& p = dwaGetThreadPool();
    // The minimum goes down first, so that the maximum of 0 set for one worker does not fall below
    // it. The setting stays in the shared pool until the next call.
    p.SetMinWorkers(0);
    p.SetMaxWorkersDirect(n - 1);
}

void BM_FullGeneration(benchmark::State& st) {
    const std::vector<TDwaDelaunay*> g{&Ground()};
    Workers(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        // New sides in each round leave nothing of an earlier generation to reuse; setting up
        // their style and edge points is therefore part of the measured time.
        auto l = Side(0), r = Side(1);
        l->MakeEarthAuto(g, -1);
        r->MakeEarthAuto(g, -1);
        benchmark::DoNotOptimize(l->GetEarthList(0).Count());
    }
}
// Wall time is reported because the calling thread's processor time would leave out the work done
// on pool threads.
BENCHMARK(BM_FullGeneration)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FacesOnly(benchmark::State& st) {
    const std::vector<TDwaDelaunay*> g{&Ground()};
    Workers(static_cast<int>(st.range(0)));
    auto l = Side(0), r = Side(1);
    // This first generation is untimed; the loop then repeats the call on sides whose inputs have
    // not changed.
    l->MakeEarthAuto(g, -1);
    r->MakeEarthAuto(g, -1);
    for (auto _ : st) {
        l->MakeEarthAuto(g, -1);
        r->MakeEarthAuto(g, -1);
    }
}
BENCHMARK(BM_FacesOnly)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("full generation of both sides, 8 workers over 1", "BM_FullGeneration/8",
                "BM_FullGeneration/1");
KEL_BENCH_RATIO("faces only, 8 workers over 1", "BM_FacesOnly/8", "BM_FacesOnly/1");
KEL_BENCH_RATIO("faces only over full generation", "BM_FacesOnly/8", "BM_FullGeneration/8");

// Stages of the first slope tier of the left fill, on 8 workers.
void BM_Stage(benchmark::State& st) {
    TDwaDelaunay& g = Ground();
    Workers(8);
    // The library may enter this function several times per stage, so the side is generated once
    // and all stages work on the same one.
    static auto side = [] {
        auto s = Side(0);
        s->MakeEarthAuto({&Ground()}, -1);
        return s;
    }();
    TaoStdEarthList& L = side->GetEarthList(0);
    TaoStdEarthData* tier = nullptr;
    for (int i = 0; i < L.Count() && !tier; ++i)
        if (L.Items(i).FNrKdnType == nkNori)
            tier = &L.Items(i);
    if (!tier) {
        st.SkipWithError("no tier");
        return;
    }
    TaoStdEarthArea& a = tier->EarthFace();
    for (auto _ : st) {
        switch (st.range(0)) {
        case 0:
            tier->MakeEarthFace();
            break;
        case 1:
            a.TrimLines3D();
            a.TrimLines2D();
            break;
        case 2:
            a.MakeFaces();
            break;
        case 3:
            a.CalcClipMesh(g);
            break;
        default:
            // Unlike the other stages, which work on the one tier, this one covers the whole fill
            // list.
            L.ChkTinEnabled();
            break;
        }
    }
    // Indexed by the benchmark argument, so the order has to match the switch, and a new stage
    // also needs a wider DenseRange.
    static const char* names[] = {"lines+extend+trims", "trims", "faces", "faces+ground clip",
                                  "invalid areas"};
    st.SetLabel(names[st.range(0)]);
}
BENCHMARK(BM_Stage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The faces and ground clip of every layer of both kinds of the left side,
// the ground's height grid held open as a generation run holds it.
void BM_GroundClip(benchmark::State& st) {
    const std::vector<TDwaDelaunay*> g{&Ground()};
    static auto side = [] {
        Workers(8);
        auto s = Side(0);
        s->MakeEarthAuto({&Ground()}, -1);
        return s;
    }();
    // Has to follow the side's set-up, which sets 8 workers itself and would otherwise override
    // the count to be measured on the first entry.
    Workers(static_cast<int>(st.range(0)));
    const TGroundHeightBatch batch(g);
    for (auto _ : st)
        for (int mk = 0; mk < 2; ++mk)
            for (int i = 0; i < side->GetEarthList(mk).Count(); ++i)
                side->GetEarthList(mk).Items(i).EarthFace().CalcClipMesh(&g);
}
BENCHMARK(BM_GroundClip)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
KEL_BENCH_RATIO("ground clip of a side's layers, 8 workers over 1", "BM_GroundClip/8", "BM_GroundClip/1");

// Two crossing strips of 10^4 triangles each.
struct TStrip {
    TMakePolyline In, Out;
    TPolylineList Tin{true};
};

// The first call builds both strips, whichever is asked for; k is 0 or 1. Strip 0 runs along x and
// falls from about 0 to -6 over 8 m, strip 1 runs along y and rises from -8 at x = 50 to 4 at x =
// 40. Waves aside, they meet on a line from about (43.3, 0, 0) to (48.3, 8, -6).
TStrip& Strip(int k) {
    static TStrip s[2] = {};
    static const bool made = [] {
        for (int f = 0; f < 2; ++f) {
            TStrip& t = s[f];
            for (int i = 0; i <= 5000; ++i) {
                const double u = 0.02 * i;
                if (f == 0) {
                    t.In.Points().push_back(TPointX{u, 0, 0.3 * std::sin(u)});
                    t.Out.Points().push_back(TPointX{u, 8, -6 + 0.3 * std::cos(u)});
                } else {
                    t.In.Points().push_back(TPointX{50 + 0.3 * std::sin(3 * u), u - 50, -8});
                    t.Out.Points().push_back(TPointX{40, u - 50, 4});
                }
            }
            for (int i = 0; i < 5000; ++i) {
                const auto& I = t.In.Points();
                const auto& O = t.Out.Points();
                TMakePolyline& a = t.Tin.Items(t.Tin.Add());
                // Each of the 5000 quads is split along the diagonal from O[i] to I[i + 1]; its
                // two triangles carry the same Tag.
                a.Points() = {I[i], O[i], I[i + 1]};
                a.Tag = i;
                TMakePolyline& b = t.Tin.Items(t.Tin.Add());
                b.Points() = {O[i], O[i + 1], I[i + 1]};
                b.Tag = i;
            }
        }
        return true;
    }();
    (void)made;
    return s[k];
}

void BM_ClipInter3D(benchmark::State& st) {
    for (auto _ : st) {
        TAOClipInter3D c;
        c.AddTin(Strip(0).In, Strip(0).Out, Strip(0).Tin);
        c.AddTin(Strip(1).In, Strip(1).Out, Strip(1).Tin);
        c.Calc();
        benchmark::DoNotOptimize(c.Items(0).xPntList().Count());
    }
}
BENCHMARK(BM_ClipInter3D)->Unit(benchmark::kMillisecond);

void BM_Cgal_BoxTriangleIntersection(benchmark::State& st) {
    using K = CGAL::Exact_predicates_inexact_constructions_kernel;
    using Tri = K::Triangle_3;
    using Box = CGAL::Box_intersection_d::Box_with_handle_d<double, 3, const Tri*>;
    std::vector<Tri> t[2];
    for (int f = 0; f < 2; ++f)
        for (int i = 0; i < Strip(f).Tin.Count(); ++i) {
            const auto& p = Strip(f).Tin.Items(i).Points();
            t[f].emplace_back(K::Point_3(p[0].dX, p[0].dY, p[0].dZ), K::Point_3(p[1].dX, p[1].dY, p[1].dZ),
                              K::Point_3(p[2].dX, p[2].dY, p[2].dZ));
        }
    for (auto _ : st) {
        // The boxes are made anew each round because box_intersection_d reorders its ranges. They
        // hold pointers into t, which must not grow while they are in use.
        std::vector<Box> b[2];
        for (int f = 0; f < 2; ++f)
            for (const Tri& x : t[f])
                b[f].emplace_back(x.bbox(), &x);
        std::size_t segs = 0;
        CGAL::box_intersection_d(b[0].begin(), b[0].end(), b[1].begin(), b[1].end(),
                                 [&](const Box& p, const Box& q) {
                                     // Overlapping boxes are only candidates; the count takes the
                                     // pairs whose triangles really meet, be it in a point, a
                                     // segment or an area.
                                     if (const auto r = CGAL::intersection(*p.handle(), *q.handle()))
                                         segs += 1;
                                 });
        benchmark::DoNotOptimize(segs);
    }
}
BENCHMARK(BM_Cgal_BoxTriangleIntersection)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("3D intersection of two strips of 10^4 triangles", "BM_ClipInter3D",
                "BM_Cgal_BoxTriangleIntersection");

void BM_StationSection(benchmark::State& st) {
    static auto sides = [] {
        std::vector<std::unique_ptr<TOrvODNnorimenData>> v;
        v.push_back(Side(0));
        v.push_back(Side(1));
        for (auto& s : v)
            s->MakeEarthAuto({&Ground()}, -1);
        return v;
    }();
    const TRoad& r = Road();
    // A third of the way along lies on the constant arc: for 10 km this is index 6667, station
    // 3333.5.
    const std::size_t i = r.s.size() / 3;
    TTeskXYD xyd{};
    xyd.sta = r.s[i];
    xyd.xx = r.x[i];
    xyd.yy = r.y[i];
    xyd.ss = r.a[i];
    // Plain pointers: the static vector keeps owning the sides.
    const std::vector<TOrvODNnorimenData*> list{sides[0].get(), sides[1].get()};
    for (auto _ : st) {
        TMakePolyline p;
        NorimenNrKdnPoly(xyd, list, p, 1);
        NorimenNrKdnPoly(xyd, list, p, 0);
        benchmark::DoNotOptimize(p.Count());
    }
}
BENCHMARK(BM_StationSection)->Unit(benchmark::kMicrosecond);

} // namespace
