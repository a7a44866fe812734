// Offset-line points of a route: 21 offset lines of a 10 km route at every
// metre, each point found through the offset-line items by binary search,
// against the same points found by a scan of the items from the start.
#include "viewer/roadmodel/RouteQueries.h"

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

} // namespace
