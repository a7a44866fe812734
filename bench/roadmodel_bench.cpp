// Route queries and linking of a road scene built in code:
//  - offset-line points of a route: 21 offset lines of a 10 km route at
//    every metre, each point found through the offset-line items by binary
//    search, against the same points found by a scan of the items;
//  - RouteOfkXydEx (the caller evaluates point and section once per
//    station) against RouteOfkXyd (the section evaluated per line);
//  - CheckNoseDataList over a 10 km main line with 20 ramps and 300 more
//    routes, and over ten such blocks, against the all-pairs walk;
//  - AddNoseRange of 10,000 seeded ranges, against the plain merging range
//    list of the same ranges.
#include "Ratio.h"
#include "viewer/roadmodel/RDRouteData.h"
#include "viewer/roadmodel/RouteLinking.h"
#include "viewer/roadmodel/RouteModelInfo.h"
#include "viewer/roadmodel/RouteQueries.h"
#include "viewer/roadmodel/StationRounding.h"
#include "viewer/roadmodel/tests/RouteListFixture.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskAR1.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "alignment/Sorvan.h"
#include "core/records/TeskJsf.h"
#include "core/records/TeskSyu.h"
#include "engine/roaddata/JsfData.h"
#include "engine/section/OfkData.h"
#include "platform/sys/Codec.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <vector>

namespace {

using namespace kel;

// The blocks hold raw pointers into the vectors of items, so the data stays valid only while items
// is neither copied away from nor grown. Fix() hands out one const instance for that reason.
struct Fixture {
    static constexpr int kLines = 21;
    static constexpr double kLength = 10000.0;
    std::vector<std::vector<TTeskHEI_DATA>> items;
    std::vector<TTeskHEI_BLOCK> blocks;
    std::vector<double> stations;
    double heights[kLines][2];

    Fixture() {
        items.resize(kLines);
        blocks.resize(kLines);
        for (int l = 0; l < kLines; ++l) {
            // An item every 20 m: constant and linear pieces in turn.
            for (double s = 0; s < kLength; s += 20.0) {
                TTeskHEI_DATA d = {};
                d.mode = static_cast<int>(s / 20.0) % 2;
                d.lsta1 = s;
                d.lsta2 = s + 20.0;
                d.d1 = (l - 10) * 1.75;
                d.d2 = d.d1 + (d.mode ? 0.25 : 0.0);
                items[l].push_back(d);
            }
            blocks[l] = {};
            blocks[l].NN = static_cast<int>(items[l].size());
            // Taken after the last push_back of this line, because a growing vector moves its
            // items and would leave DATA pointing at freed memory.
            blocks[l].DATA = items[l].data();
            heights[l][0] = heights[l][1] = l * 0.1;
        }
        // Both ends count, so there are 10,001 stations. Whole metres are exact in a double, so
        // the sum reaches kLength without drift.
        for (double s = 0; s <= kLength; s += 1.0)
            stations.push_back(s);
    }
};

const Fixture& Fix() {
    static const Fixture f;
    return f;
}

// The reference: the first item holding the station, scanning from the start.
bool ScanOffset(const TTeskHEI_BLOCK& b, double sta, double& d) {
    for (int i = 0; i < b.NN; ++i) {
        const TTeskHEI_DATA& x = b.DATA[i];
        if (sta >= x.lsta1 - 0.5e-6 && sta <= x.lsta2 + 0.5e-6) {
            d = x.mode == 0 ? x.d1 : x.d1 + (x.d2 - x.d1) * (sta - x.lsta1) / (x.lsta2 - x.lsta1);
            return true;
        }
    }
    return false;
}

// Scan is a template argument, so the choice of search is settled at compile time and adds no
// branch to the inner loop. Everything else is the same code for both searches, and the difference
// in time comes from the lookup.
template <bool Scan> void Points(benchmark::State& state) {
    const Fixture& f = Fix();
    std::int64_t points = 0;
    for (auto _ : state) {
        double acc = 0;
        for (double sta : f.stations) {
            // A made-up alignment point: the station serves as x, y is 0 and the direction is 0.3
            // rad with its sine and cosine. No alignment is evaluated, which keeps that cost out
            // of the figure.
            const TRDXydCache c{true, sta, sta, 0.0, 0.3, std::sin(0.3), std::cos(0.3)};
            for (int l = 0; l < Fixture::kLines; ++l) {
                double d = 0;
                const bool ok = Scan ? ScanOffset(f.blocks[l], sta, d) : OffsetAtSta(f.blocks[l], sta, d);
                // A station that no item holds is skipped and not counted, so the rate covers
                // found points alone.
                if (!ok)
                    continue;
                const TRDOfkXyd o = OfkXydAt(c, d, l, 10, Fixture::kLines, f.heights, Fixture::kLines);
                acc += o.xx + o.zz[0];
                ++points;
            }
        }
        // The sum is handed to the benchmark library so that the optimizer can't drop the loops as
        // unused work.
        benchmark::DoNotOptimize(acc);
    }
    // points adds up over all iterations, as a rate counter divides the total by the elapsed time
    // of the whole run.
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

void BM_OfkPointsBinarySearch(benchmark::State& s) {
    Points<false>(s);
}
void BM_OfkPointsScanReference(benchmark::State& s) {
    Points<true>(s);
}
BENCHMARK(BM_OfkPointsBinarySearch)->Unit(benchmark::kMillisecond);
// One pass makes 210,021 lookups, and a scan of 500 items walks about half of them on average, so
// the number of passes is set by hand to keep the run short.
BENCHMARK(BM_OfkPointsScanReference)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Station rounding: the station list of a 10 km main line at a pitch of
// 1 m with straights divided, against the same stations added one by one to
// a station list and merged by the list's own duplicate removal.
struct RoundFixture {
    // route, syu and jsf point into this object and its vectors. A copy would still point at the
    // source, so the fixture is built in place and shared by reference through RoundFix().
    static constexpr double kLength = 10000.0;
    std::vector<TTeskSYU_DATA> rows;
    std::vector<TTeskJSF_DATA> vpts;
    TTeskSYU syu{};
    TTeskJSF_BLOCK jsf{};
    TRDRoundStaRoute route;
    RoundFixture() {
        // Straights and arcs of 250 m in turn.
        for (double s = 0; s < kLength; s += 250.0) {
            TTeskSYU_DATA d{};
            d.sta = s;
            d.len = 250.0;
            d.curve = static_cast<int>(s / 250.0) % 2 ? 2 : 1;
            rows.push_back(d);
        }
        // The closing row has no length but is counted in nn: 40 elements give nn = 41. A loop
        // over the elements therefore stops at nn - 1, as the list reference does.
        TTeskSYU_DATA end{};
        end.sta = kLength;
        end.curve = 65535;
        rows.push_back(end);
        syu.ssta = 0;
        syu.esta = kLength;
        syu.nn = static_cast<int>(rows.size());
        // The pointer is set once all rows, the closing one included, are in the vector; a later
        // push_back could move them.
        syu.data = rows.data();
        // Vertical points at 0, 500, ... 10000, 21 in all. A curve length of 100 reaches 50 m to
        // each side, so the curve at 500 runs from 450 to 550.
        for (double s = 0; s <= kLength; s += 500.0) {
            TTeskJSF_DATA p{};
            p.sta = s;
            p.vcl = 100;
            vpts.push_back(p);
        }
        jsf.nn = static_cast<int>(vpts.size());
        jsf.Data = vpts.data();
        route.Syu = &syu;
        route.PlotESta = kLength;
        route.PlotOfkPitch = true;
    }
};

const RoundFixture& RoundFix() {
    static const RoundFixture f;
    return f;
}

void BM_GetRoundSta1MainLine(benchmark::State& state) {
    const RoundFixture& f = RoundFix();
    TStaList list;
    for (auto _ : state) {
        GetRoundSta1(f.route, list, &f.jsf, nullptr, true, true, 1.0, 0, RoundFixture::kLength);
        benchmark::DoNotOptimize(list.Count());
    }
    // Read after the loop, so it is the count left by the last pass. The list reference reports
    // the same counter, which lets the two station counts be compared beside the times.
    state.counters["stations"] = list.Count();
}

// The reference: every element end, metre, cross-section line and vertical
// point added to a list, then the list's DeleteDup.
void BM_GetRoundSta1ListReference(benchmark::State& state) {
    const RoundFixture& f = RoundFix();
    TStaList list;
    for (auto _ : state) {
        // The list outlives the passes, so it is emptied here; otherwise each pass would add to
        // the result of the one before and time more than one list.
        list.Clear();
        for (int i = 0; i + 1 < f.syu.nn; ++i) {
            const TTeskSYU_DATA& e = f.rows[static_cast<std::size_t>(i)];
            // Duplicates are intended, as merging them is part of the work measured. Station 250
            // goes in three times: as the end of the first element, the start of the second and
            // the first metre of the second.
            list.Add(e.sta, 0, TStaKinds(skElement));
            list.Add(e.sta + e.len, 0, TStaKinds(skElement));
            for (double v = e.sta; v < e.sta + e.len; v += 1.0)
                list.Add(v, 0, TStaKinds(skPitch));
        }
        // The end station is left out by this loop; it enters as the end of the last element, 9750
        // + 250.
        for (double v = 0; v < RoundFixture::kLength; v += 20.0)
            list.Add(v, 0, TStaKinds(skOfkLine));
        for (const TTeskJSF_DATA& p : f.vpts) {
            // The first and last points are told apart by address, which works because p is a
            // reference into vpts. With a copy neither comparison would hold, and the route ends
            // would be treated as curves reaching 50 m past the route.
            if (&p == &f.vpts.front() || &p == &f.vpts.back()) {
                list.Add(p.sta, 0, TStaKinds(skVertPoint));
                continue;
            }
            // An inner point gives its two curve ends in place of itself, then the metres between:
            // the point at 500 adds 450 and 550 and the metres 450 to 549, which the element loop
            // has added once already.
            list.Add(p.sta - p.vcl / 2, 0, TStaKinds(skVertCurve));
            list.Add(p.sta + p.vcl / 2, 0, TStaKinds(skVertCurve));
            for (double v = p.sta - p.vcl / 2; v < p.sta + p.vcl / 2; v += 1.0)
                if (v >= 0 && v <= RoundFixture::kLength)
                    list.Add(v, 0, TStaKinds(skPitch));
        }
        list.DeleteDup();
        benchmark::DoNotOptimize(list.Count());
    }
    state.counters["stations"] = list.Count();
}

BENCHMARK(BM_GetRoundSta1MainLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetRoundSta1ListReference)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

using namespace kel;

// ---- RouteOfkXydEx

struct OfkRoute {
    static constexpr int kSide = 10; // components per side: 21 offset lines
    // Declared first and so destroyed last: route and info below keep pointers into road and must
    // not outlive it.
    test::RoadFixture road{10000, 10, 1};
    TTeskOFK ofkRoot{};
    TRDRouteData route;
    TRDMakeModelInfo info;
    std::vector<double> stations;

    OfkRoute() {
        std::vector<test::Comp> side;
        for (int i = 0; i < kSide; ++i)
            side.push_back({1, 1.75, -2, 0});
        // Both sides get the same ten components. Their 1.75 is the step between the offset lines
        // set up below, and the two must be changed together.
        road.AddArea(0, side, side);
        ofkRoot.bnn = 1;
        ofkRoot.BLOCK = road.Ofk();
        // The alignment stays with road, so the shared_ptr gets a deleter that does nothing. The
        // default one would delete an object that road still holds.
        route.SetSyu(std::shared_ptr<TTeskSYU>(road.Syu(), [](TTeskSYU*) {}));
        info.lpOfk = road.Ofk();
        info.lpJsf = road.Jsf();
        info.FkMst[0] = road.Master(0).DATA[0];
        info.FkMst[1] = road.Master(0).DATA[1];
        // Line 0 the centre, 1..10 the first side outwards in, 11..20 the second.
        info.OfkHei = std::make_unique<THeiData>();
        info.OfkHei->SetBlockCount(2 * kSide + 1);
        for (int b = 0; b <= 2 * kSide; ++b) {
            const double d = b == 0 ? 0 : b <= kSide ? (kSide + 1 - b) * 1.75 : -(b - kSide) * 1.75;
            const int items = 500; // an item every 20 m
            // The count is set before the items are written, since DATA is indexed up to it. 500
            // items of 20 m cover the whole 10 km, so each station finds an item on each line.
            info.OfkHei->SetDataCounts(b, items);
            for (int i = 0; i < items; ++i) {
                TTeskHEI_DATA& it = info.OfkHei->GetBlocks(b)->DATA[i];
                it.lsta1 = i * 20.0;
                it.lsta2 = i * 20.0 + 20.0;
                it.mode = 0;
                it.d1 = it.d2 = d;
            }
        }
        for (double st = 0; st <= 10000; st += 1.0)
            stations.push_back(st);
    }
};

// Not const, unlike the other fixtures: RouteOfkXyd works with a cache in route, which the
// reference benchmark clears. Both benchmarks share this one object.
OfkRoute& Ofk() {
    static OfkRoute f;
    return f;
}

void BM_RouteOfkXydEx(benchmark::State& state) {
    OfkRoute& f = Ofk();
    std::int64_t points = 0;
    for (auto _ : state) {
        double acc = 0;
        for (double st : f.stations) {
            TTeskXYD p{};
            orvSyuXYD1(f.road.Syu(), nullptr, st, &p);
            // The point, its sine and cosine and the section below are worked out once here and
            // reused for all 21 lines: 10,001 evaluations for 210,021 points in a pass.
            const TRDXydCache c{true, st, p.xc, p.yc, p.sc, std::sin(p.sc), std::cos(p.sc)};
            // Made anew for each station, so nothing of the previous section can carry over into
            // this one.
            TOfkSingleData sec;
            MakeOfkSingleData(sec, f.road.Syu(), f.road.Jsf(), f.road.Ofk(), st);
            for (int k = 0; k <= 2 * OfkRoute::kSide; ++k) {
                TRDOfkXyd o;
                f.route.RouteOfkXydEx(c, sec, f.info, false, k, o);
                acc += o.xx + o.zz[0];
                ++points;
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

// The reference: RouteOfkXyd, which evaluates the section for every line.
void BM_RouteOfkXydReference(benchmark::State& state) {
    OfkRoute& f = Ofk();
    std::int64_t points = 0;
    // The counter belongs to the shared route and runs on from earlier runs, so its start value is
    // kept and subtracted at the end.
    const std::uint64_t evals0 = f.route.SyuEvalCount();
    std::uint64_t stationsDone = 0;
    for (auto _ : state) {
        double acc = 0;
        // Empties the cache so that each pass starts cold and doesn't find alignment points left
        // by the pass before.
        f.route.ClearXydCache();
        for (double st : f.stations) {
            for (int k = 0; k <= 2 * OfkRoute::kSide; ++k) {
                TRDOfkXyd o;
                f.route.RouteOfkXyd(f.info, false, st, k, o);
                acc += o.xx + o.zz[0];
                ++points;
            }
        }
        stationsDone += f.stations.size();
        benchmark::DoNotOptimize(acc);
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
    // Alignment evaluations per station: 1 when the cache does its work.
    state.counters["syu evals/station"] =
        static_cast<double>(f.route.SyuEvalCount() - evals0) / static_cast<double>(stationsDone);
}

BENCHMARK(BM_RouteOfkXydEx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RouteOfkXydReference)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- CheckNoseDataList

// The nose of a ramp leaving its main line at main station BpStaC[ramp].
class TBenchNoses : public IRDNoseServices {
public:
    // Keyed by the address of the ramp, which holds because Scene keeps each route in its own heap
    // object. Looking up a route that was never entered inserts it with station 0.
    std::map<const TRDRouteData*, double> BpStaC;
    // Gives a ready-made nose of 60 m and computes no geometry, so the linking time holds next to
    // nothing for finding noses. A ramp at 250 gets 250 to 310 on the main line and 0 to 60 on
    // itself.
    bool SetupRouteNose(TRDRouteData& Route, int NoseIdx, TRDRouteData&) override {
        TCNoseData& n = Route.GetCNoseData(NoseIdx);
        const double b = BpStaC[&Route];
        n.OkFlg = true;
        n.NoseOUT.dBpStaC = b, n.NoseOUT.dNpStaC = b + 60;
        n.NoseOUT.dBpStaR = 0, n.NoseOUT.dNpStaR = 60;
        n.NoseOUT.FNpDistC = 8, n.NoseOUT.FNpDistR = -2;
        n.HeiData.Mode = 1;
        return true;
    }
    void AddNoseBreakStations(TRDRouteData&, int, TRDRouteData&) override {}
};

// Blocks of a 10 km main line with 20 ramps and 300 streets on a 100 m
// lattice beside it; block k lies 12 km east of block k - 1.
class Scene {
public:
    // Each block adds 1 + 20 + 300 = 321 routes. The routes keep pointers to list and services,
    // which are members, so a Scene must stay where it was built.
    explicit Scene(int blocks) {
        // The process id keeps two runs started together apart. Within one process the name is the
        // same for every Scene, and the destructor removes the directory, so two scenes must not
        // be alive at once.
        dir = std::filesystem::temp_directory_path() / ("kel_roadmodel_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        services.ProjectFiles = &project;
        services.Noses = &noses;
        std::uniform_int_distribution<int> lat(0, 20), len(1, 4), way(0, 3);
        for (int k = 0; k < blocks; ++k) {
            std::mt19937 rng(7); // every block the same: ten blocks are ten times the work
            const double x0 = k * 12000.0;
            const std::string mainFile = (dir / ("MAIN" + std::to_string(k) + ".ARA")).string();
            std::ofstream(mainFile) << "x";
            TRDRouteData& main = Add(x0, 0, x0 + 10000, 0);
            // Replaces the file control that Add has just set by the one the project registers for
            // this path. The ramps name the same path in SyuFile, which ties them to this main
            // line.
            main.SetDataFileCtl(project.Add(mainFile, mainFile));
            for (int r = 0; r < 20; ++r) {
                // Ramps start at 250, 730, ... 9370. The last nose ends at 9430, still on the 10
                // km main line.
                const double b = 250 + r * 480.0;
                TRDRouteData& ramp = Add(x0 + b, -6, x0 + b + 300, -100);
                // Entered before any linking run, since SetupRouteNose reads a missing ramp as
                // station 0.
                noses.BpStaC[&ramp] = b;
                auto ar1 = std::make_unique<TTeskAR1>();
                ar1->Nose[0].NoseData.TypeK = 1;
                ar1->NoseHei[0].Mode = 1;
                std::strncpy(ar1->Nose[0].SyuFile, mainFile.c_str(), 255);
                ramp.SetNose(std::move(ar1));
            }
            for (int r = 0; r < 300; ++r) {
                // Corners lie on whole multiples of 100 m and lengths are 100 to 400 m, so many
                // streets meet exactly at their ends, and one may even lie on another. The order
                // of the draws is part of the scene: swapping two of them changes every street
                // after it.
                const double x = x0 + lat(rng) * 100.0, y = 500 + lat(rng) * 100.0;
                const double l = len(rng) * 100.0;
                const int w = way(rng);
                Add(x, y, x + (w == 0 ? l : w == 1 ? -l : 0), y + (w == 2 ? l : w == 3 ? -l : 0));
            }
        }
    }
    ~Scene() { std::filesystem::remove_all(dir); }
    const std::vector<TRDRouteData*>& Routes() const { return routes; }

private:
    TRDRouteData& Add(double x1, double y1, double x2, double y2) {
        auto r = std::make_unique<test::TListRoute>();
        auto* syu = new TTeskSYU{};
        MakeSyuFromElement(MakeSyuElement(x1, y1, x2, y2, 0), *syu);
        // The rows are an allocation of their own and are freed first, while the struct that
        // points to them still exists.
        r->SetSyu(std::shared_ptr<TTeskSYU>(syu, [](TTeskSYU* s) {
            FreeSyuRows(*s);
            delete s;
        }));
        r->FPlotSSta = 0;
        r->FPlotESta = syu->esta;
        // A pointer to the shared list, not a copy: routes added later are visible to those added
        // earlier.
        r->List = &list;
        r->SetServices(&services);
        ctls.push_back(std::make_unique<TDataFileCtl>());
        r->SetDataFileCtl(ctls.back().get());
        list.push_back(r.get());
        routes.push_back(r.get());
        owned.push_back(std::move(r));
        // r is empty after the move, so the route is returned through the list. The reference
        // stays valid as the vectors grow, because they hold pointers and not the routes.
        return *list.back();
    }

    std::filesystem::path dir;
    test::TFakeProject project;
    TBenchNoses noses;
    TRDRouteServices services;
    std::vector<std::unique_ptr<TDataFileCtl>> ctls;
    // Declared after services and ctls, so the routes are destroyed before the objects they point
    // to.
    std::vector<std::unique_ptr<test::TListRoute>> owned;
    test::TRouteVec list;
    std::vector<TRDRouteData*> routes;
};

void Entries(benchmark::State& state, const Scene& scene) {
    std::int64_t entries = 0;
    // Sums the lists of both route ends. It runs after the timed loop and adds nothing to the
    // time.
    for (TRDRouteData* r : scene.Routes())
        entries += r->GetIcStaList(0).Count() + r->GetIcStaList(1).Count();
    state.counters["routes"] = static_cast<double>(scene.Routes().size());
    state.counters["entries"] = static_cast<double>(entries);
}

void RunCheckNoseList(benchmark::State& state, int blocks) {
    // Built before the loop, so creating files and routes isn't timed. Each later pass gets the
    // routes as the pass before left them.
    Scene scene(blocks);
    for (auto _ : state)
        CheckNoseDataList(scene.Routes());
    Entries(state, scene);
}

// The interchange stations alone, after one full run has set the noses:
// pairs pruned by extents, and the reference walk of every pair.
void RunLinkEnds(benchmark::State& state, bool allPairs) {
    Scene scene(1);
    CheckNoseDataList(scene.Routes());
    for (auto _ : state) {
        for (TRDRouteData* r : scene.Routes())
            for (int i = 0; i < 2; ++i)
                r->GetIcStaList(i).Clear();
        LinkRouteEnds(scene.Routes(), allPairs);
    }
    Entries(state, scene);
}

void BM_CheckNoseDataList321(benchmark::State& s) {
    RunCheckNoseList(s, 1);
}
void BM_CheckNoseDataList3210(benchmark::State& s) {
    RunCheckNoseList(s, 10);
}
void BM_LinkRouteEnds321(benchmark::State& s) {
    RunLinkEnds(s, false);
}
void BM_LinkRouteEndsAllPairs321(benchmark::State& s) {
    RunLinkEnds(s, true);
}
BENCHMARK(BM_CheckNoseDataList321)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckNoseDataList3210)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkRouteEnds321)->Unit(benchmark::kMillisecond);
// 321 routes make 51,360 pairs, so the number of passes is set by hand.
BENCHMARK(BM_LinkRouteEndsAllPairs321)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- AddNoseRange

struct Ranges {
    std::vector<std::unique_ptr<TNoseStaRangeItem>> items;
    // The seed makes the ranges the same in every run. 10,000 ranges of 175 m on average over 10
    // km lie about 175 deep at a station, so nearly every add meets ranges already there. The last
    // ones may end up to 300 m past 10,000.
    Ranges() {
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> at(0, 10000), len(50, 300);
        std::uniform_int_distribution<int> side(1, 3);
        for (int i = 0; i < 10000; ++i) {
            auto it = std::make_unique<TNoseStaRangeItem>();
            const double s = at(rng);
            it->Setssta(s);
            it->Setesta(s + len(rng));
            it->FMode = side(rng);
            it->FFB[0] = it->FFB[1] = i % 2;
            items.push_back(std::move(it));
        }
    }
};

const Ranges& Rng() {
    static const Ranges r;
    return r;
}

void BM_AddNoseRange10000(benchmark::State& state) {
    std::int64_t pieces = 0;
    for (auto _ : state) {
        // A new list for each pass, so the adds start from empty; building and freeing the list
        // are part of the time.
        TNoseStaRangeList l;
        for (const auto& it : Rng().items)
            l.AddNoseRange(*it);
        pieces = l.Count();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}

// The reference: the plain merging range list of the same ranges.
void BM_StaRangeAddReference10000(benchmark::State& state) {
    for (auto _ : state) {
        TStaRange l;
        for (const auto& it : Rng().items)
            l.Add(it->ssta(), it->esta());
        benchmark::DoNotOptimize(l.Count());
    }
}

BENCHMARK(BM_AddNoseRange10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaRangeAddReference10000)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("offset-line points by binary search, beside the scan", "BM_OfkPointsBinarySearch",
                "BM_OfkPointsScanReference");
// The benchmarks are named by strings, so renaming a function means changing its name here too;
// the compiler won't notice a mismatch. A time of 2 ms beside 8 ms gives 0.25.
KEL_BENCH_RATIO("rounded stations of the main line, beside the list", "BM_GetRoundSta1MainLine",
                "BM_GetRoundSta1ListReference");
// Both sides compute the same 210,021 points in a pass, so their times compare directly.
KEL_BENCH_RATIO("offset-line coordinates, beside the reference", "BM_RouteOfkXydEx",
                "BM_RouteOfkXydReference");
KEL_BENCH_RATIO("linking route ends, beside all pairs", "BM_LinkRouteEnds321", "BM_LinkRouteEndsAllPairs321");
KEL_BENCH_RATIO("adding 10,000 nose ranges, beside the station-range add", "BM_AddNoseRange10000",
                "BM_StaRangeAddReference10000");
