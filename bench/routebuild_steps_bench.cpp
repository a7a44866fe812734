// The standard route build of a 10 km two-area road from design data
// (two lanes, a shoulder strip and a shoulder with a kerb a side: nine
// offset lines, pitch 2 m, white lines on every edge), against evaluating
// the same surface points directly through the alignment library. Reports
// stations and faces per second of the build. The whole build adds W-beam
// guardrails along both outer edges, 2 km of noise barrier, 100 installed
// objects and 50 signs, all through the build driver. The whole build with
// structures adds cut slopes of two tiers on the left and fill slopes on the
// right, a 300 m bridge and a 500 m tunnel from the route's structure data
// with the cut of their solids against a ground mesh of the corridor on
// eight workers, and the road clearance envelopes of both areas; it is
// reported beside the whole build without them.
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
#include "core/base/ProjectLib.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/tin/DwaDelaunay.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/railmodel/AcisSection.h"
#include "viewer/roadmodel/RoadModelServices.h"
#include "viewer/roadmodel/RouteSlopes.h"
#include "viewer/scene/RoadModels.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/ClmDataReaders.h"
#include "viewer/structures/CstBridge.h"
#include "viewer/structures/CstTunnel.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kel;

namespace {

constexpr double kLength = 10000;

// A scene route whose slope offset lines the benchmark sets.
class TSlopeRoute : public TRDRoute {
public:
    using TRDRoute::TRDRoute;
    void SetSlopeLines(bool Cut, int lr, std::unique_ptr<THeiData> Hei, std::unique_ptr<TJsfData> Jsf) {
        (Cut ? FNoriHei_Kiri : FNoriHei_Mori)[lr] = std::move(Hei);
        (Cut ? FNoriJsf_Kiri : FNoriJsf_Mori)[lr] = std::move(Jsf);
    }
};

struct TBuildScene {
    test::RoadFixture road{kLength, 30, 1};
    TTeskOFK ofkRoot{};
    TTeskJSF jsfRoot{};
    TTeskAPE ape;
    TRDRoute* route = nullptr;
    TBuildScene() {
        const std::vector<test::Comp> side = {
            {16, 3.5, -2, 0}, {16, 3.5, -2, 0}, {17, 0.75, -2, 0}, {32, 0.5, -2, 0.15}};
        road.AddArea(0, side, side);
        road.AddArea(kLength / 2, side, side);
        auto r = std::make_unique<TSlopeRoute>(ape.RouteList(), nullptr, "");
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

    // ---- slopes, a bridge, a tunnel and the ground they cut

    static constexpr double kBrd1 = 2000, kBrd2 = 2300, kTnl1 = 6000, kTnl2 = 6500;
    static constexpr double kEdge = 8.25; // outer edge of the widths
    double Centre(double sta) const { return 30 + 0.01 * sta; }

    std::u16string fileName = u"bench.ARA";
    TDataFileCtl ctl{};
    TClmDataReaders readers;
    TRDRouteServices services;
    // The slope lines' height points, kept for the whole run.
    std::vector<std::vector<TTeskJSF_DATA>> slopePts;
    std::vector<std::array<TTeskJSF_BLOCK, 9>> slopeBlocks;
    std::vector<TTeskJSF> slopeRoots;
    std::unique_ptr<TDwaDelaunay> ground;
    TThreadPool pool{7}; // seven workers beside the caller: eight

    // One side's slope lines of two tiers of 2 m at 1:1 with a 1.5 m berm
    // (blocks 0, 1, 7 and 8), rising (cut) or falling (fill) from the edge.
    void AddSlopeLines(bool Cut, int lr) {
        const double off[9] = {0, 2, 0, 0, 0, 0, 0, 3.5, 5.5}, dz[9] = {0, 2, 0, 0, 0, 0, 0, 2, 4};
        const double sg = lr == 0 ? -1 : 1, up = Cut ? 1 : -1;
        auto hei = std::make_unique<THeiData>();
        hei->SetBlockCount(9);
        for (int b : {0, 1, 7, 8}) {
            hei->SetDataCounts(b, 1);
            TTeskHEI_DATA& d = hei->GetBlocks(b)->DATA[0];
            d.lsta1 = 0;
            d.lsta2 = kLength;
            d.d1 = d.d2 = sg * (kEdge + off[b]);
        }
        slopeBlocks.emplace_back();
        for (int b = 0; b < 9; ++b) {
            slopePts.push_back({TTeskJSF_DATA{}, TTeskJSF_DATA{}});
            std::vector<TTeskJSF_DATA>& p = slopePts.back();
            p[0].sta = 0, p[0].hyoko = Centre(0) - 0.17 + up * dz[b];
            p[1].sta = kLength, p[1].hyoko = Centre(kLength) - 0.17 + up * dz[b];
            TTeskJSF_BLOCK& k = slopeBlocks.back()[static_cast<std::size_t>(b)];
            k = TTeskJSF_BLOCK{};
            k.nn = 2;
            k.Data = p.data();
            k.esta = kLength;
        }
        slopeRoots.push_back(TTeskJSF{});
        slopeRoots.back().bnn = 9;
        slopeRoots.back().BLOCK = slopeBlocks.back().data();
        auto jsf = std::make_unique<TJsfData>();
        jsf->Assign(&slopeRoots.back());
        static_cast<TSlopeRoute*>(route)->SetSlopeLines(Cut, lr, std::move(hei), std::move(jsf));
    }

    void AddStructures() {
        slopePts.reserve(64);
        slopeBlocks.reserve(4);
        slopeRoots.reserve(4);
        // Cut on the left, fill on the right, none over the structures.
        AddSlopeLines(true, 0);
        AddSlopeLines(false, 1);
        route->Nori().Heads.push_back({0, 0, {true, true}, {-kEdge, kEdge}});
        for (int lr = 0; lr < 2; ++lr) {
            route->Nori().Sections[lr].emplace_back(kBrd1, kBrd2);
            route->Nori().Sections[lr].emplace_back(kTnl1, kTnl2);
        }
        // The structure data of the route.
        ctl.lpName = fileName.data();
        route->SetDataFileCtl(&ctl);
        services.Readers = &readers;
        route->SetServices(&services);
        readers.LoadStructures(*route, "no-such-file.AST");
        TCESData& ces = *readers.CesData(*route);
        TCEBrdData& b = ces.BrdList().GetItems(ces.BrdList().Add("橋"));
        b.SetdSta1(kBrd1);
        b.SetdSta2(kBrd2);
        b.InitData(true, 0);
        TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("T"));
        t.SetShapeType(tnl3Circles);
        t.SetdSta1(kTnl1);
        t.SetdSta2(kTnl2);
        route->SetPlotBit(pbBrd, true);
        route->SetPlotBit(pbTnl, true);
        // The clearance envelope of the road class's dimensions.
        readers.LoadClearances(*route, "no-such-file.CLM");
        readers.Data(*route)->SetEnabled(true);
        route->SetPlotBit(pbCLM, true);
        // The ground of the corridor, 5 m apart, 100 m either side: a valley
        // 12 m deep under the bridge, a hill 30 m high over the tunnel.
        ground = std::make_unique<TDwaDelaunay>();
        auto bump = [](double s, double a, double b, double h) {
            const double m = (a + b) / 2, w = (b - a) / 2 + 60;
            const double u = (s - m) / w;
            return std::fabs(u) < 1 ? h * 0.5 * (1 + std::cos(M_PI * u)) : 0;
        };
        for (double s = 0; s <= kLength; s += 5)
            for (int k = -20; k <= 20; ++k) {
                TTeskXYD x{};
                const double o = k * 5.0 + 0.013 * (k % 3);
                orvSyuXYD2(road.Syu(), s, o, 0, &x);
                ground->AddPoint(x.xx, x.yy,
                                 Centre(s) - 0.5 - bump(s, kBrd1, kBrd2, 12) + bump(s, kTnl1, kTnl2, 30));
            }
        ground->Mesh({});
        TRouteBuildDriver& d = *ape.RouteList()->BuildDriver();
        d.SetGroundMeshes([this] { return std::vector<TDwaDelaunay*>{ground.get()}; });
        d.SetThreadPool(&pool);
    }
    ~TBuildScene() {
        if (route)
            route->SetServices(nullptr);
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

// The same build with slopes on both sides, the bridge and the tunnel with
// their cut against the ground on eight workers, and the clearance
// envelopes; the faces and cut lines of
// each kind are counters.
void BM_WholeBuildStructures10km(benchmark::State& st) {
    TBuildScene s;
    s.AddRoadside();
    s.AddStructures();
    TRDRouteList& list = *s.ape.RouteList();
    std::int64_t surface = 0, slope = 0, bridge = 0, tunnel = 0, clearance = 0, cuts = 0, bodies = 0;
    for (auto _ : st) {
        list.BeginMakeModel(false);
        list.RecreateObj(true, TDrawType::dtFace);
        list.EndMakeModel();
        TRDRoute& r = *s.route;
        surface = ModelFaces(r.RomenModel) + ModelFaces(r.WLineModel);
        slope = 0;
        for (const auto& p : r.NoriModel_Kiri)
            slope += ModelFaces(p);
        for (const auto& p : r.NoriModel_Mori)
            slope += ModelFaces(p);
        bridge = ModelFaces(r.BrdModel);
        tunnel = ModelFaces(r.TnlModel);
        clearance = ModelFaces(r.CLMModel);
        cuts = r.TnlAreaS.Count();
        bodies = 0;
        for (const auto& m : r.BrdModel)
            if (m)
                bodies += m->Acis().BodyList().Count();
        for (const auto& m : r.TnlModel)
            if (m)
                bodies += m->Acis().BodyList().Count();
        for (const auto& m : r.CLMModel)
            if (m)
                bodies += m->Acis().BodyList().Count();
    }
    if (slope == 0 || bridge == 0 || tunnel == 0 || clearance == 0 || cuts == 0)
        st.SkipWithError("slopes, structures, clearance or the cut built nothing");
    st.counters["surface faces"] = static_cast<double>(surface);
    st.counters["slope faces"] = static_cast<double>(slope);
    st.counters["bridge faces"] = static_cast<double>(bridge);
    st.counters["tunnel faces"] = static_cast<double>(tunnel);
    st.counters["clearance faces"] = static_cast<double>(clearance);
    st.counters["solid bodies"] = static_cast<double>(bodies);
    st.counters["cut lines"] = static_cast<double>(cuts);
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
BENCHMARK(BM_WholeBuildStructures10km)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_WholeBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeBuildStructures10km)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_StandardBuild10km)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectSurfacePoints10km)->Unit(benchmark::kMillisecond)->Iterations(5);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("the standard build of 10 km, beside the surface points evaluated directly",
                "BM_StandardBuild10km", "BM_DirectSurfacePoints10km");
KEL_BENCH_RATIO("the whole build with slopes, a bridge, a tunnel and clearance envelopes on eight workers "
                "(target <= 1 s), "
                "beside the whole build without them",
                "BM_WholeBuildStructures10km", "BM_WholeBuild10km");
