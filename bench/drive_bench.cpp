// The drive-through path: a chain of 12 routes over 30 km (five width areas
// each, 60 driven sections, transfers between the routes, 20 pauses) built
// from drive settings; one frame of the drive loop (time to position,
// position record, vertical angle, head swing) against the same frame found
// by scanning the sections from the start; and the chord point of the
// sight check. Paths of 6, 60 and 600 sections show how a frame scales.
#include "Ratio.h"
#include "viewer/roadmodel/DriveRoute.h"
#include "viewer/roadmodel/tests/FakeDriveGeometry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

using namespace kel;
using namespace kel::testing_drive;

struct TChain {
    TStraightGeometry geo;
    std::vector<std::unique_ptr<TRDRouteData>> routes;
    std::vector<TDriveInfo> infos;
    TDriveRouteList path{&geo};

    explicit TChain(int nRoutes, int areas = 5, int pauses = 20, double len = 2500) {
        for (int k = 0; k < nRoutes; ++k) {
            routes.push_back(std::make_unique<TRDRouteData>());
            MakeRoute(*routes.back(), 0, len);
            geo.areas[routes.back().get()] = areas;
            geo.y0[routes.back().get()] = 60.0 * k;
            TDriveInfo d = Drive(40 + 5 * (k % 5), 0, len, k % 2 == 1);
            d.RouteIdx = k;
            d.DriveAll = true;
            d.ConnectMode = 1;
            d.ConnectLen = 20;
            infos.push_back(d);
        }
        for (int p = 0; p < pauses; ++p) {
            TDrivePauseInfo pi = DefaultPauseInfo();
            pi.EnableFlg = true;
            pi.RouteIdx = p % nRoutes;
            pi.Sta = 100 + 97.0 * p;
            pi.Mode = 1 + p % 2;
            infos[0].PauseInfoList.push_back(pi);
        }
        Build();
    }
    // One settings record per width area in driving order; the transfer
    // to the next route follows the route's last area.
    void Build() {
        path.Clear();
        std::vector<std::pair<TRDRouteData*, TDriveInfo>> recs;
        for (std::size_t k = 0; k < routes.size(); ++k) {
            TRDRouteData& r = *routes[k];
            const int n = geo.AreaCount(r);
            for (int j = 0; j < n; ++j) {
                TDriveInfo d = infos[k];
                d.DriveAll = false;
                d.AreaIdx = d.RevFlg ? n - 1 - j : j;
                geo.AreaRange(r, d.AreaIdx, d.RSSta, d.RESta);
                d.ConnectMode = j + 1 == n && k + 1 < routes.size() ? 1 : 0;
                recs.emplace_back(&r, d);
            }
        }
        for (std::size_t i = 0; i < recs.size(); ++i)
            path.MakeDriveData(*recs[i].first, recs[i].second, recs[i + 1 < recs.size() ? i + 1 : i].second);
        path.MakePauseStops();
    }
};

// The reference frame: sections found by scanning from the start.
double LinearTimeLength(const TDriveRouteList& p, double t) {
    for (int i = 0; i < p.Count(); ++i) {
        const auto& it = p.GetItems(i);
        if (it.FStTime <= t && t <= it.FEdTime)
            return it.FStLen + it.Facc / 2 * (t - it.FStTime) * (t - it.FStTime) +
                   it.Fkmh / 3.6 * (t - it.FStTime);
    }
    return p.FDriveLen;
}
int LinearIdx(const TDriveRouteList& p, double pos) {
    for (int i = 0; i < p.Count(); ++i)
        if (p.GetItems(i).FStLen - 5e-7 < pos && pos < p.GetItems(i).FEdLen + 5e-7)
            return i;
    return -1;
}

void BM_BuildChain(benchmark::State& st) {
    TChain c(12);
    for (auto _ : st) {
        c.Build();
        benchmark::DoNotOptimize(c.path.FDriveLen);
    }
    st.counters["sections"] = c.path.Count();
    st.counters["pauses"] = benchmark::Counter(c.path.FPauseInfoList.size());
}
BENCHMARK(BM_BuildChain)->Unit(benchmark::kMillisecond);

TChain& ChainOf(int sections) {
    static std::unique_ptr<TChain> c6, c60, c600;
    auto& c = sections == 6 ? c6 : sections == 60 ? c60 : c600;
    if (!c)
        c = std::make_unique<TChain>(sections / 5 < 2 ? 2 : sections / 5, sections < 10 ? 3 : 5, 20,
                                     30000.0 / (sections / 5 < 2 ? 2 : sections / 5));
    return *c;
}

// Frames as the drive loop asks them: time advancing by 1/30 s (range 1)
// or at random times over the whole path (range 0, every frame a cache miss).
struct TFrameClock {
    std::mt19937 rng{1};
    std::uniform_real_distribution<double> t;
    bool seq;
    double now = 0, total;
    TFrameClock(double total_, bool seq_) : t(0, total_), seq(seq_), total(total_) {}
    double Next() {
        if (!seq)
            return t(rng);
        now += 1.0 / 30;
        if (now >= total)
            now = 0;
        return now;
    }
};

void BM_Frame(benchmark::State& st) {
    TChain& c = ChainOf(static_cast<int>(st.range(0)));
    TFrameClock clock(c.path.FDriveTime, st.range(1) != 0);
    for (auto _ : st) {
        const double sec = clock.Next();
        const double pos = c.path.CalcTimeLength(sec);
        TRDXYD xyd;
        c.path.drvXyd(pos, xyd);
        benchmark::DoNotOptimize(xyd.hh + c.path.drvVC(pos) + c.path.CalcSwingAngle(sec));
    }
    st.counters["sections"] = c.path.Count();
}
BENCHMARK(BM_Frame)->ArgsProduct({{6, 60, 600}, {1, 0}})->Unit(benchmark::kNanosecond);

// The same frame with the sections scanned from the start.
void BM_FrameScan(benchmark::State& st) {
    TChain& c = ChainOf(static_cast<int>(st.range(0)));
    TFrameClock clock(c.path.FDriveTime, st.range(1) != 0);
    for (auto _ : st) {
        const double sec = clock.Next();
        const double pos = LinearTimeLength(c.path, sec);
        double sum = 0;
        for (double q : {pos, pos - 0.25, pos + 0.25}) {
            const int i = LinearIdx(c.path, c.path.ClampDrivePos(q));
            double zz = 0;
            if (i >= 0)
                c.path.drvHeight_Idx(q, i, zz);
            sum += zz;
        }
        const int i = LinearIdx(c.path, pos);
        TRDXYD xyd;
        if (i >= 0)
            c.path.drvXyd_Idx(pos, i, xyd);
        benchmark::DoNotOptimize(sum + xyd.hh);
    }
    st.counters["sections"] = c.path.Count();
}
BENCHMARK(BM_FrameScan)->ArgsProduct({{6, 60, 600}, {1, 0}})->Unit(benchmark::kNanosecond);

void BM_Chord(benchmark::State& st) {
    TChain& c = ChainOf(60);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> p(0, c.path.FDriveLen);
    for (auto _ : st) {
        TRDXYD b, ch;
        bool inside = false;
        c.path.drvChord(p(rng), 50, b, ch, inside, false);
        benchmark::DoNotOptimize(ch.xx);
    }
}
BENCHMARK(BM_Chord)->Unit(benchmark::kMicrosecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO(
    "one frame of the drive loop, 6 sections, time advancing, beside scanning the sections from the start",
    "BM_Frame/6/1", "BM_FrameScan/6/1");
KEL_BENCH_RATIO(
    "one frame of the drive loop, 6 sections, random times, beside scanning the sections from the start",
    "BM_Frame/6/0", "BM_FrameScan/6/0");
KEL_BENCH_RATIO(
    "one frame of the drive loop, 60 sections, time advancing, beside scanning the sections from the start",
    "BM_Frame/60/1", "BM_FrameScan/60/1");
KEL_BENCH_RATIO(
    "one frame of the drive loop, 60 sections, random times, beside scanning the sections from the start",
    "BM_Frame/60/0", "BM_FrameScan/60/0");
KEL_BENCH_RATIO(
    "one frame of the drive loop, 600 sections, time advancing, beside scanning the sections from the start",
    "BM_Frame/600/1", "BM_FrameScan/600/1");
KEL_BENCH_RATIO(
    "one frame of the drive loop, 600 sections, random times, beside scanning the sections from the start",
    "BM_Frame/600/0", "BM_FrameScan/600/0");
