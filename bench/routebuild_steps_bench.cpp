// The standard route build of a 10 km two-area road from design data
// (widths of four items a side with a kerb: nine offset lines, pitch 2 m,
// white lines on every edge), against evaluating the same surface points
// directly through the alignment library. Reports stations and faces per
// second of the build. The whole build adds W-beam guardrails along both
// outer edges, 2 km of noise barrier, 100 installed objects and 50 signs,
// all through the build driver.
#include "Ratio.h"
#include "RoadsideObjectRows.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/FukuInfo.h"

#include "alignment/Sorvan.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace kel;

namespace {

constexpr double kLength = 10000;

struct TBuildScene {
    test::RoadFixture road{kLength, 30, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TRDRoute* route = nullptr;
    TBuildScene() {
        const std::vector<test::Comp> side = {
            {16, 3.5, -2, 0}, {16, 3.5, -2, 0}, {1, 0.75, -2, 0}, {1, 0.5, -2, 0.15}};
        road.AddArea(0, side, side);
        road.AddArea(kLength / 2, side, side);
        auto r = std::make_unique<TRDRoute>(ape.RouteList(), nullptr, "");
        test::TakeRoadData(*r, road.Syu(), road.Ofk(), road.Jsf(), ofkRoot, jsfRoot, true);
        r->MakeFukuList();
        // Solid white lines on every edge but the centres.
        TFukuBlock& blk = *r->CurFukuData();
        for (int a = 0; a < blk.Count(); ++a) {
            TFukuInfo& info = blk.GetItems(a);
            for (int k = 0; k < info.Count(); ++k)
                if (info.GetItem(k)->fkIdx > 0)
                    info.GetItem(k)->LStyle = -4;
        }
        r->FDivPitch = 2;
        r->FOfkPitch = 20;
        r->FPlotSSta = 0;
        r->FPlotESta = kLength;
        r->FPlotOfkPitch = true;
        route = r.get();
        ape.RouteList()->Add(std::move(r));
    }
    // Guardrails on both outer edges, a 2 km barrier on the right, an
    // installed object every 100 m and a sign every 200 m.
    void AddRoadside() {
        route->SetRDMST(ape.RDMST());
        route->SetRDIMG(ape.RDIMG());
        TRDMST& mst = *ape.RDMST();
        mst.GuardList().Clear();
        mst.GuardList().Add("w-beam", false);
        TMstGuard& g = *mst.GuardList().GetItem(0);
        g = TMstGuard{};
        g.GType = gtRail, g.GColor = 0x2040E0, g.GPitch = 4, g.GHeight = 1.0, g.DPitch = 0;
        mst.BarrierList().Clear();
        mst.BarrierList().Add("wall", false);
        TRDBarrier& w = *mst.BarrierList().GetItem(0);
        w = TRDBarrier{};
        w.Color = 0x30C060, w.LHeight = 3.0, w.HPitch = 0, w.VPitch = 10;
        bench::SetSignPosts(mst);
        const int areas = 2, outer = 8;
        TGuardBlock& gb = route->GuardData().GetItems(route->GuardData().Add());
        TBarrierBlock& bb = route->BarrierData().GetItems(route->BarrierData().Add());
        TSecchiBlock& sb = route->SecchiRows().GetItems(route->SecchiRows().Add());
        TSignBlock& nb = route->SignRows().GetItems(route->SignRows().Add());
        for (int a = 0; a < areas; ++a) {
            gb.Add();
            bb.Add();
            sb.Add();
            nb.Add();
            const double s1 = a * kLength / 2, s2 = s1 + kLength / 2;
            TGuardInfo& gi = gb.GetItems(a);
            for (int side = 0; side < 2; ++side) {
                TGuardInfoRec& gr = *gi.GetItem(gi.Add());
                gr.GStyle = 0, gr.FkIndex = side ? outer : 0, gr.Dist = side ? -0.5 : 0.5, gr.SSta = s1,
                gr.ESta = s2;
            }
            if (a == 0) {
                TBarrierInfo& bi = bb.GetItems(a);
                TBarrierInfoRec& br = *bi.GetItem(bi.Add());
                br.BStyle = 0, br.FkIndex = outer, br.Dist = 0.3, br.SSta = 3000, br.ESta = 5000;
            }
        }
        bench::AddObjectsAndSigns(sb, nb, kLength, 0, outer);
    }
};

std::int64_t Faces(const TKel3DModel& m) {
    std::int64_t n = 0;
    for (int c = 0; c < TKel3DModel::kColorCount; ++c)
        n += static_cast<std::int64_t>(m.FaceList(c).size() + m.FaceListCull(c).size());
    return n;
}

void BM_StandardBuild10km(benchmark::State& st) {
    TBuildScene s;
    TRDRouteList& list = *s.ape.RouteList();
    std::int64_t faces = 0, stations = 0;
    for (auto _ : st) {
        list.BeginMakeModel(false);
        list.RecreateObj(true, TDrawType::dtFace);
        stations = 0;
        for (int a = 0; a < s.route->StaListCount(); ++a)
            if (const TStaList* l = s.route->GetStaList(a))
                stations += l->Count();
        list.EndMakeModel();
        faces = 0;
        for (const auto& m : s.route->RomenModel)
            if (m)
                faces += Faces(*m);
        for (const auto& m : s.route->WLineModel)
            if (m)
                faces += Faces(*m);
    }
    st.counters["stations/s"] =
        benchmark::Counter(static_cast<double>(stations), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
}

template <class Models> std::int64_t ModelFaces(const Models& ms) {
    std::int64_t n = 0;
    for (const auto& m : ms)
        if (m)
            n += Faces(*m);
    return n;
}

// Everything the driver builds for the road with its roadside rows; the
// faces of each kind are counters, so a kind that built nothing shows.
void BM_WholeBuild10km(benchmark::State& st) {
    TBuildScene s;
    s.AddRoadside();
    TRDRouteList& list = *s.ape.RouteList();
    std::int64_t surface = 0, guard = 0, barrier = 0, secchi = 0, sign = 0;
    for (auto _ : st) {
        list.BeginMakeModel(false);
        list.RecreateObj(true, TDrawType::dtFace);
        list.EndMakeModel();
        TRDRoute& r = *s.route;
        surface = ModelFaces(r.RomenModel) + ModelFaces(r.WLineModel);
        guard = ModelFaces(r.GuardModel);
        barrier = ModelFaces(r.BarrierModel);
        secchi = r.SecchiModel ? Faces(*r.SecchiModel) : 0;
        sign = r.SignModel ? Faces(*r.SignModel) : 0;
    }
    if (guard == 0 || barrier == 0 || secchi == 0 || sign == 0)
        st.SkipWithError("a roadside kind built no faces");
    st.counters["surface faces"] = static_cast<double>(surface);
    st.counters["guardrail faces"] = static_cast<double>(guard);
    st.counters["barrier faces"] = static_cast<double>(barrier);
    st.counters["object faces"] = static_cast<double>(secchi);
    st.counters["sign faces"] = static_cast<double>(sign);
}

// The reference: every station every 2 m at the nine offsets, point and
// profile height straight from the library.
void BM_DirectSurfacePoints10km(benchmark::State& st) {
    TBuildScene s;
    const double offsets[9] = {-8.25, -7.75, -7, -3.5, 0, 3.5, 7, 7.75, 8.25};
    for (auto _ : st) {
        double acc = 0;
        for (double sta = 0; sta <= kLength; sta += 2) {
            double gh = 0, h = 0, g = 0;
            orvSyuXYD3(s.road.Syu(), s.road.Jsf(), sta, &gh, &h, &g);
            for (double o : offsets) {
                TTeskXYD x{};
                orvSyuXYD2(s.road.Syu(), sta, o, 0, &x);
                acc += x.xx + x.yy + h;
            }
        }
        benchmark::DoNotOptimize(acc);
    }
}

} // namespace

BENCHMARK(BM_StandardBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectSurfacePoints10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StandardBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectSurfacePoints10km)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("the standard build of 10 km, beside the surface points evaluated directly",
                "BM_StandardBuild10km", "BM_DirectSurfacePoints10km");
