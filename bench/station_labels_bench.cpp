// Pitch stations with labels and alignment polylines of a 100 km alignment
// of 3,000 elements. References in the same program: the alignment
// library's evaluation of the same stations with the same side lines (the
// labels' geometry without the station list, the texts and the area
// lookup), and the element pieces divided into points without joining.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "alignment/tests/OfkTestSupport.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/roaddata/OrvLine.h"
#include "engine/roaddata/SyuChukan.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace kel;

constexpr double kRoadLength = 100000.0;
constexpr int kMainPoints = 3000;

struct Road {
    testing::TestAlignment a;
    testing::TestOfk ofk;
    TTeskOFK_BLOCK* blk = nullptr;
    Road() {
        std::vector<testing::Elem> es;
        const double len = kRoadLength / (kMainPoints - 1);
        for (int i = 0; i < kMainPoints - 1; ++i)
            es.push_back(i % 2 ? testing::Arc(i % 4 == 1 ? 1500.0 : -1500.0, len) : testing::Straight(len));
        a.Build({-30000, 20000, 0.7}, 0, es);
        a.syu.soksyu1 = 0;
        a.syu.sokpit = 20;
        // Ten width areas of two lanes each side.
        for (int k = 0; k < 10; ++k) {
            const double s = k * kRoadLength / 10;
            const int i = ofk.AddArea(s, {AWRTP_SY, AWRTP_SY}, {AWRTP_SY, AWRTP_SY});
            ofk.AddWidthRow(i, s, 0, {3.25, 1.5}, {3.25, 1.5});
        }
        blk = ofk.Block();
    }
};

Road& R() {
    static Road r;
    return r;
}

void BM_MakeChukanList20m(benchmark::State& st) {
    Road& r = R();
    TChukanRecArray list;
    for (auto _ : st) {
        MakeChukanList(list, &r.a.syu, r.blk, 20, 0, kRoadLength, 3, 1, AnsiString(""), true, 0, false,
                       nullptr);
        benchmark::DoNotOptimize(list.data());
    }
    st.counters["stations"] = double(list.size());
}
BENCHMARK(BM_MakeChukanList20m)->Unit(benchmark::kMillisecond);

// The same stations evaluated directly on the outer side lines of each area.
void BM_ReferenceSidePoints20m(benchmark::State& st) {
    Road& r = R();
    std::vector<std::unique_ptr<THeiData>> areas;
    for (int k = 0; k < r.blk->nn; ++k)
        areas.push_back(MakeHeiDataFromOfk(&r.a.syu, r.blk, k));
    for (auto _ : st) {
        double sum = 0;
        for (double s = 0; s <= kRoadLength; s += 20) {
            THeiData& h = *areas[size_t(std::min(int(s / (kRoadLength / 10)), 9))];
            TTeskXYD a{}, b{};
            orvSyuXYD1(&r.a.syu, h.GetBlocks(1), s, &a);
            orvSyuXYD1(&r.a.syu, h.Last(), s, &b);
            sum += a.xx + b.yy;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReferenceSidePoints20m)->Unit(benchmark::kMillisecond);

void BM_MakeSyuPolylines1m(benchmark::State& st) {
    Road& r = R();
    TPolylineList list;
    for (auto _ : st) {
        MakeSyuPolylines(list, &r.a.syu, nullptr, 0, kRoadLength, 0, 1);
        benchmark::DoNotOptimize(list.Count());
    }
    st.counters["points"] = list.Count() ? double(list[0].Count()) : 0;
}
BENCHMARK(BM_MakeSyuPolylines1m)->Unit(benchmark::kMillisecond);

void BM_ReferencePieces1m(benchmark::State& st) {
    Road& r = R();
    for (auto _ : st) {
        int32_t count = 0;
        TOrvLine2R* lines = nullptr;
        EnumOrvline2r(&r.a.syu, nullptr, 0, kRoadLength, 0, count, lines);
        size_t points = 0;
        for (int32_t i = 0; i < count; ++i) {
            TPolyLine* p = nullptr;
            OrvLineToPolyLine(2, lines[i], 1, p);
            points += size_t(p->nN);
            FreeOrvMem(p->lpPoint);
            FreeOrvMem(p);
        }
        FreeOrvMem(lines);
        benchmark::DoNotOptimize(points);
    }
}
BENCHMARK(BM_ReferencePieces1m)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("intermediate stations every 20 m, beside the side points", "BM_MakeChukanList20m",
                "BM_ReferenceSidePoints20m");
KEL_BENCH_RATIO("offset polylines every metre, beside the pieces", "BM_MakeSyuPolylines1m",
                "BM_ReferencePieces1m");
