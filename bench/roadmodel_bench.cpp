// Offset-line points of a route: 21 offset lines of a 10 km route at every
// metre, each point found through the offset-line items by binary search,
// against the same points found by a scan of the items from the start.
#include "viewer/roadmodel/RouteQueries.h"
#include "viewer/roadmodel/StationRounding.h"

#include "engine/roaddata/TeskJsf.h"
#include "engine/roaddata/TeskSyu.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace kel;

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
            blocks[l].DATA = items[l].data();
            heights[l][0] = heights[l][1] = l * 0.1;
        }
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

template <bool Scan> void Points(benchmark::State& state) {
    const Fixture& f = Fix();
    std::int64_t points = 0;
    for (auto _ : state) {
        double acc = 0;
        for (double sta : f.stations) {
            const TRDXydCache c{true, sta, sta, 0.0, 0.3, std::sin(0.3), std::cos(0.3)};
            for (int l = 0; l < Fixture::kLines; ++l) {
                double d = 0;
                const bool ok = Scan ? ScanOffset(f.blocks[l], sta, d) : OffsetAtSta(f.blocks[l], sta, d);
                if (!ok)
                    continue;
                const TRDOfkXyd o = OfkXydAt(c, d, l, 10, Fixture::kLines, f.heights, Fixture::kLines);
                acc += o.xx + o.zz[0];
                ++points;
            }
        }
        benchmark::DoNotOptimize(acc);
    }
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}

void BM_OfkPointsBinarySearch(benchmark::State& s) { Points<false>(s); }
void BM_OfkPointsScanReference(benchmark::State& s) { Points<true>(s); }
BENCHMARK(BM_OfkPointsBinarySearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OfkPointsScanReference)->Unit(benchmark::kMillisecond)->Iterations(2);

// ---- Station rounding: the station list of a 10 km main line at a pitch of
// 1 m with straights divided, against the same stations added one by one to
// a station list and merged by the list's own duplicate removal.
struct RoundFixture {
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
        TTeskSYU_DATA end{};
        end.sta = kLength;
        end.curve = 65535;
        rows.push_back(end);
        syu.ssta = 0;
        syu.esta = kLength;
        syu.nn = static_cast<int>(rows.size());
        syu.data = rows.data();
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
    state.counters["stations"] = list.Count();
}

// The reference: every element end, metre, cross-section line and vertical
// point added to a list, then the list's DeleteDup.
void BM_GetRoundSta1ListReference(benchmark::State& state) {
    const RoundFixture& f = RoundFix();
    TStaList list;
    for (auto _ : state) {
        list.Clear();
        for (int i = 0; i + 1 < f.syu.nn; ++i) {
            const TTeskSYU_DATA& e = f.rows[static_cast<std::size_t>(i)];
            list.Add(e.sta, 0, TStaKinds(skElement));
            list.Add(e.sta + e.len, 0, TStaKinds(skElement));
            for (double v = e.sta; v < e.sta + e.len; v += 1.0)
                list.Add(v, 0, TStaKinds(skPitch));
        }
        for (double v = 0; v < RoundFixture::kLength; v += 20.0)
            list.Add(v, 0, TStaKinds(skOfkLine));
        for (const TTeskJSF_DATA& p : f.vpts) {
            if (&p == &f.vpts.front() || &p == &f.vpts.back()) {
                list.Add(p.sta, 0, TStaKinds(skVertPoint));
                continue;
            }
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
