// Ramp caches: the height ranges of one width break of a main line
// (MakeOdnHeiRange) with 10 and with 1,000 caches in the list, beside the
// same ranges found by asking every cache of the list for the main line of
// each of its ends.
#include <benchmark/benchmark.h>

#include "viewer/routecache/TeskRampCache.h"

#include <string>

using namespace kel;

namespace {

// A list of n route caches whose files do not exist (no ramp records): the
// main line is the first.
void Fill(TTeskRampCacheList& l, int n) {
    for (int i = 0; i < n; ++i)
        l.AddCache("/nonexistent/route" + std::to_string(i) + ".ARA");
}

void BM_OdnHeiRange(benchmark::State& st) {
    TTeskRampCacheList l;
    Fill(l, int(st.range(0)));
    TTeskRampCache* main = l.GetItems(0);
    TStaRange r;
    for (auto _ : st) {
        main->MakeOdnHeiRange(0, 1, 0, 10000, r);
        benchmark::DoNotOptimize(r.Count());
    }
}
BENCHMARK(BM_OdnHeiRange)->Arg(10)->Arg(1000);

// Reference: the range, then every other cache asked for each end.
void BM_OdnHeiRangeScanAll(benchmark::State& st) {
    TTeskRampCacheList l;
    Fill(l, int(st.range(0)));
    TTeskRampCache* main = l.GetItems(0);
    TStaRange r;
    for (auto _ : st) {
        r.Clear();
        r.Add(0, 10000);
        int hits = 0;
        for (int i = 0; i < l.Count(); ++i) {
            TTeskRampCache* c = l.GetItems(i);
            if (c == main)
                continue;
            for (int se = 0; se < 2; ++se)
                hits += c->GetCCacheID(se) == main->CacheID() && c->GetIsNoseHei(se);
        }
        benchmark::DoNotOptimize(hits);
        benchmark::DoNotOptimize(r.Count());
    }
}
BENCHMARK(BM_OdnHeiRangeScanAll)->Arg(10)->Arg(1000);

} // namespace
