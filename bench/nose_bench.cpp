// Ramp noses on a 10 km main line (3 areas, 5 + 5 components) with 16
// straight ramps, height modes 1 to 3, break-line types 0 to 3, with and
// without an EP: building all noses (offset-line arrangement, ramp profile,
// break line), and nose heights on a 0.25 m grid over every nose beside the
// alignment library's main-line cross-section height at the same points;
// the nose block with the model-form zebra of every nose (the plan form
// beside it).
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "engine/drawing/PolylineList.h"
#include "viewer/routecache/TeskNOSE.h"
#include "viewer/routecache/tests/NoseSetup.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;
using kel::test::SetNoseBlockAndZebra;

namespace {

// The nose keeps raw pointers to syu and to the tables of widths, so all three live and die
// together. Each Ramp is held through a unique_ptr, so the address of syu stays the same when the
// list of ramps grows. The destructor body frees the rows of syu before any member is destroyed.
struct Ramp {
    std::unique_ptr<RoadFixture> widths;
    TTeskSYU syu{};
    std::unique_ptr<TCNoseData> nose;
    ~Ramp() { FreeSyuRows(syu); }
};

// Every nose points into main, which is declared before ramps and so is destroyed after them.
struct Scene {
    std::unique_ptr<RoadFixture> main;
    std::vector<std::unique_ptr<Ramp>> ramps;

    Scene() {
        const double L = 10000;
        main = std::make_unique<RoadFixture>(L, 100, 0.5, 60);
        const std::vector<Comp> left = {
            {19, 0.5, 2, 0}, {16, 3.5, 2, 0}, {17, 0.75, 2, 0.02}, {32, 1.0, 4, 0}, {64, 0.5, 4, 0.05}};
        const std::vector<Comp> right = {
            {19, 0.5, 2, 0}, {16, 3.25, 2, 0}, {17, 0.5, 2, 0}, {32, 1.25, 4, 0.02}, {18, 0.25, 4, 0}};
        for (int a = 0; a < 3; ++a)
            main->AddArea(L * a / 3, left, right, 100, L / 300);
        for (int i = 0; i < 16; ++i) {
            auto r = std::make_unique<Ramp>();
            r->widths = std::make_unique<RoadFixture>(400, 101, 1, 4);
            r->widths->AddArea(0, {{16, 1.0, -2, 0}, {1, 3.5, -2, 0}}, {{1, 3.5, -2, 0}, {16, 2.0, -2, 0}});
            const double side = i % 2 ? -1 : 1, th = std::atan(0.08) * side;
            // The ramps start 600 m apart, from 300 to 9300. Each covers 400 * cos(atan(0.08)),
            // about 399 m of the main line, so they do not overlap and the last one ends near
            // 9699, inside the 10 km. Even ramps leave on the positive side, odd ones on the
            // negative.
            const double bp = 300 + i * 600.0;
            MakeSyuFromElement(
                MakeSyuElement(bp, 5 * side, bp + 400 * std::cos(th), 5 * side + 400 * std::sin(th), 0),
                r->syu);
            r->nose = std::make_unique<TCNoseData>();
            TCNoseData& n = *r->nose;
            n.SyuC = main->Syu();
            n.JsfC = main->Jsf();
            n.SetOfkC(main->Ofk());
            n.SyuR = &r->syu;
            n.JsfR = r->widths->Jsf();
            n.SetOfkR(r->widths->Ofk());
            // Mode repeats every 3 ramps and Mode3 every 4, so ramps 0 to 11 cover all 12 pairs
            // and ramps 12 to 15 repeat the first four. dEpUmu follows the parity of i, so it is
            // true with Mode3 0 and 2 and false with 1 and 3.
            n.HeiData.Mode = 1 + i % 3;
            n.HeiData.IndexC = n.HeiData.IndexCX = n.HeiData.IndexR = n.HeiData.IndexRX = -1;
            n.HeiData.TBP = bp + 20;
            n.HeiData.TEP = bp + 200;
            n.HeiData.TBPL = 0;
            n.HeiData.TEPL = 3;
            n.NoseH.mode1 = 2;
            n.NoseH.Mode3 = i % 4;
            n.NoseH.cFkIdx = 2;
            n.NoseH.rFkIdx = 1;
            // nn is the number of Sta and DD pairs filled in below.
            n.NoseH.nn = 2;
            n.NoseH.Sta[0] = bp + 60;
            n.NoseH.DD[0] = 9 * side;
            n.NoseH.Sta[1] = bp + 90;
            n.NoseH.DD[1] = 10 * side;
            n.NoseH.OreLineIdx = 1;
            n.NoseH.OreR = 300;
            n.NoseH.Okk = -2;
            TNOSE_OUT& o = n.NoseOUT;
            o.dBpStaC = bp;
            o.dBpStaR = 0;
            o.dBpDist = 5 * side;
            TTeskXYD p{};
            orvSyuXYD2(&r->syu, 150, -5.5 * side, 0, &p);
            o.dNpStaR = 150;
            o.dNpDistR = -5.5 * side;
            o.dNpX = p.xx;
            o.dNpY = p.yy;
            // The plan x and y of the ramp point are taken as station and distance on the main
            // line. This needs a main line that runs straight along the x axis with station 0 at
            // the origin.
            o.dNpStaC = p.xx;
            o.dNpDistC = p.yy;
            o.dEpUmu = i % 2 == 0;
            o.dEpStaC = bp + 50;
            o.dEpStaR = 50;
            o.dEpDist = 8 * side;
            SetNoseBlockAndZebra(n);
            ramps.push_back(std::move(r));
        }
    }
};

// Built on the first call, which each case makes before its timed loop. All cases share the same
// noses, so what MakeHeiData leaves in them carries over from one case to the next.
Scene& TheScene() {
    static Scene s;
    return s;
}

void BM_BuildAllNoses(benchmark::State& st) {
    Scene& s = TheScene();
    int ok = 0;
    for (auto _ : st) {
        // Reset in each pass, so the counter shows the calls that succeeded in the last pass, 16
        // at most.
        ok = 0;
        for (auto& r : s.ramps)
            ok += r->nose->MakeHeiData() ? 1 : 0;
        benchmark::DoNotOptimize(ok);
    }
    st.counters["built"] = ok;
}
BENCHMARK(BM_BuildAllNoses)->Unit(benchmark::kMillisecond);

template <bool Reference> void BM_NoseHeightGrid(benchmark::State& st) {
    Scene& s = TheScene();
    // Built here untimed, so that the case also works when it is run alone by a filter.
    for (auto& r : s.ramps)
        r->nose->MakeHeiData();
    std::int64_t points = 0;
    for (auto _ : st) {
        double sum = 0;
        for (auto& r : s.ramps) {
            TCNoseData& n = *r->nose;
            // The nose point can lie before or after the start and on either side of the main
            // line, so both ranges are put in ascending order. With NpDistC at -2, d runs from -2
            // to 0 in 9 steps.
            const double a = std::min(n.BpStaC(), n.NpStaC()), b = std::max(n.BpStaC(), n.NpStaC());
            const double d0 = std::min(0.0, n.NpDistC()), d1 = std::max(0.0, n.NpDistC());
            for (double sta = a; sta <= b; sta += 0.25)
                for (double d = d0; d <= d1; d += 0.25) {
                    double h = 0;
                    // Reference is a template constant, so the choice costs nothing per point, and
                    // both cases walk the same grid.
                    if (Reference) {
                        double hh[2] = {0, 0};
                        orvOfk_h(n.SyuC, n.JsfC, n.OfkC(), sta, d, hh);
                        h = hh[0];
                    } else {
                        n.Calch(sta, d, h);
                    }
                    sum += h;
                    ++points;
                }
        }
        benchmark::DoNotOptimize(sum);
    }
    // points is never reset, because kIsRate divides the total of all iterations by the whole
    // time.
    st.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
// The ratio line at the end of the file finds the two cases by these names.
BENCHMARK_TEMPLATE(BM_NoseHeightGrid, false)->Name("BM_NoseCalch")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NoseHeightGrid, true)->Name("BM_MainSectionReference")->Unit(benchmark::kMillisecond);

template <bool Model> void BM_NoseBlockAndZebra(benchmark::State& st) {
    Scene& s = TheScene();
    for (auto& r : s.ramps)
        r->nose->MakeHeiData();
    int pieces = 0;
    for (auto _ : st) {
        pieces = 0;
        for (auto& r : s.ramps) {
            TCNoseData& n = *r->nose;
            TMakePolyline blk;
            n.MakeNoseBlk(true, blk, true, true);
            TPolylineList zebra, lines;
            n.MakeZebra(zebra, lines, Model);
            pieces += zebra.Count() + lines.Count() + (blk.Count() > 0 ? 1 : 0);
        }
        benchmark::DoNotOptimize(pieces);
    }
    // For the time per nose, the rate of 16 noses per iteration is inverted: an iteration of 8 ms
    // gives 0.0005 s.
    st.counters["pieces"] = pieces;
    // Seconds per nose (the iteration time over the 16 noses).
    st.counters["s/nose"] = benchmark::Counter(
        double(s.ramps.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(BM_NoseBlockAndZebra, true)->Name("BM_NoseBlockModelZebra")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_NoseBlockAndZebra, false)->Name("BM_NoseBlockPlanZebra")->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("nose heights, beside the main section", "BM_NoseCalch", "BM_MainSectionReference");
