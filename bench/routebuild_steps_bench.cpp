// The standard route build of a 10 km two-area road from design data
// (widths of four items a side with a kerb: nine offset lines, pitch 2 m,
// white lines on every edge), against evaluating the same surface points
// directly through the alignment library. Reports stations and faces per
// second of the build.
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/RouteBuild.h"
#include "viewer/scene/TeskAPE.h"
#include "viewer/scene3d/FukuInfo.h"
#include "viewer/roadmodel/tests/RoadRoute.h"
#include "viewer/routecache/tests/RoadFixture.h"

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
    st.counters["stations/s"] = benchmark::Counter(static_cast<double>(stations), benchmark::Counter::kIsIterationInvariantRate);
    st.counters["faces/s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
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
BENCHMARK(BM_StandardBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectSurfacePoints10km)->Unit(benchmark::kMillisecond)->Iterations(5);
