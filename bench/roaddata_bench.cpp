// Road design data of a 100 km road: reading and writing the alignment,
// profile, offset-line and ground-profile images in memory and from disk,
// planned heights, offsets of offset lines and lengths along them. Each
// capability is measured beside a reference in the same program: a plain
// copy of the same bytes for the images, the alignment library's own
// evaluation for heights and offset-line lengths, and a direct binary search
// for offsets.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/roaddata/AraData.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/JbdData.h"
#include "engine/roaddata/JsfData.h"
#include "engine/roaddata/SyuGeoHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kel;

// The stations generated below run from 0 up to and including this value, and the query loops wrap
// at it, so a change here moves the data and the queries together.
constexpr double kRoadLength = 100000.0;
constexpr int kMainPoints = 3000;

// The road: alternating straights and arcs, the profile, 40 offset lines and
// the ground line, with their images and files.
struct Road {
    // Owns the alignment that the length benchmarks and the library calls reach through a pointer
    // to its syu member, so it has to live as long as they run. The static in R() sees to that.
    testing::TestAlignment a;
    TARAData ara;
    TJsfData jsf;
    THeiData hei;
    TJBDData jbd;
    std::vector<uint8_t> araImg, jsfImg, heiImg, jbdImg;
    std::string dir;

    Road() {
        std::vector<testing::Elem> es;
        // 3000 main points bound 2999 elements, so an element is about 33.34 long and the lengths
        // add up to the whole road.
        const double len = kRoadLength / (kMainPoints - 1);
        // Even indices are straights. Odd ones are arcs whose sign alternates: i = 1 gives radius
        // 1500, i = 3 gives -1500. The last index, 2998, is even, so the road ends on a straight,
        // which the far-end length benchmark relies on.
        for (int i = 0; i < kMainPoints - 1; ++i)
            es.push_back(i % 2 ? testing::Arc(i % 4 == 1 ? 1500.0 : -1500.0, len) : testing::Straight(len));
        a.Build({-30000, 20000, 0.7}, 0, es);
        ara.Assign(&a.syu);

        jsf.SetBlockCount(3);
        for (int b = 0; b < 3; ++b) {
            TJsfBlock* k = jsf.GetData(b);
            k->SetDataCount(600);
            for (int i = 0; i < 600; ++i) {
                TTeskJSF_DATA& p = *k->GetData2(i);
                // The product is a double before the division, so nothing is truncated: i = 0
                // gives 0, i = 1 about 166.9 and i = 599 exactly 100000. The end points get vcl 0
                // and the inner ones 60, well below that spacing.
                p.sta = kRoadLength * i / 599;
                p.hyoko = 100 + 8 * std::sin(i * 0.7 + b);
                p.vcl = (i > 0 && i < 599) ? 60 : 0;
            }
        }
        hei.SetBlockCount(40);
        for (int b = 0; b < 40; ++b) {
            hei.SetNames(b, "line" + std::to_string(b));
            hei.SetDataCounts(b, 2000);
            for (int i = 0; i < 2000; ++i) {
                // Block and element counts are set before this pointer is used, since the elements
                // are written in place.
                TTeskHEI_DATA& d = hei.GetBlocks(b)->DATA[i];
                d.lsta1 = kRoadLength * i / 2000;
                // The same expression yields the next element's lsta1, so the 50-long elements
                // join with no gap or overlap.
                d.lsta2 = kRoadLength * (i + 1) / 2000;
                // The offsets join as well, because d2 of one element equals d1 of the next. In
                // block 7 the base is 3 + 3.5 = 6.5, so the elements run 6.5 to 7.5, 7.5 to 8.5,
                // 8.5 to 6.5, and then repeat.
                d.d1 = 3 + b * 0.5 + (i % 3);
                d.d2 = 3 + b * 0.5 + ((i + 1) % 3);
                d.mode = 1;
            }
        }
        // One entry for each whole station from 0 to 100000 with both ends included, hence the odd
        // count and the <= in the loop.
        jbd.SetCount(100001);
        for (int i = 0; i <= 100000; ++i) {
            jbd.GetData(i).sta = i;
            jbd.GetData(i).jh = 95 + 5 * std::sin(i * 0.001);
        }
        // The images are taken only after all the data is filled in. Their sizes also serve as the
        // byte counts of the write benchmarks.
        araImg = Save([&](TStream& s) { ara.SaveToStream(s); });
        jsfImg = Save([&](TStream& s) { jsf.SaveToStream(s); });
        heiImg = Save([&](TStream& s) { hei.SaveToStream(s); });
        jbdImg = Save([&](TStream& s) { jbd.SaveToStream(s); });

        // The directory name is fixed, so a later run reuses the same paths; create_directories
        // accepts a directory that already exists.
        dir = (std::filesystem::temp_directory_path() / "roaddata_bench").string();
        std::filesystem::create_directories(dir);
        ara.SaveToFile(dir + "/road.ARA");
        jsf.SaveToFile(dir + "/road.AHR");
        hei.SaveToFile(dir + "/road.AWL");
        jbd.SaveToFile(dir + "/road.AJB");
    }
    template <class F> static std::vector<uint8_t> Save(F f) {
        TMemoryStream ms;
        f(ms);
        return ms.Bytes();
    }
};

// The road is built on the first call and shared afterwards. Each benchmark calls this before its
// timed loop starts, so the construction is not part of a measurement, and calls inside a loop
// only fetch the finished object.
Road& R() {
    static Road road;
    return road;
}

// --- images in memory, against a copy of the same bytes

template <class Load> void ReadImage(benchmark::State& st, const std::vector<uint8_t>& img, Load load) {
    for (auto _ : st) {
        // A new stream per pass puts the read position back at the start. Its construction is
        // timed too, and it is the same step that the copy reference times by itself.
        TMemoryStream ms(img.data(), img.size());
        load(ms);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}

template <class Save> void WriteImage(benchmark::State& st, size_t bytes, Save save) {
    for (auto _ : st) {
        // Each pass starts with an empty stream, so the growth of its buffer counts as part of the
        // write.
        TMemoryStream ms;
        save(ms);
        benchmark::DoNotOptimize(ms.Memory());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
}

void BM_CopyReference(benchmark::State& st) {
    // This one image is the reference for all eight read and write ratios. The images differ in
    // size, so bytes per second is the figure that compares, not time per pass.
    const auto& img = R().jbdImg;
    for (auto _ : st) {
        TMemoryStream ms(img.data(), img.size());
        benchmark::DoNotOptimize(ms.Memory());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(img.size()));
}
BENCHMARK(BM_CopyReference);

void BM_AraRead(benchmark::State& st) {
    // The object outlives the loop, so from the second pass on the load goes into an object that
    // already holds the data.
    TARAData d;
    ReadImage(st, R().araImg, [&](TStream& s) { d.LoadFromStream(s); });
}
void BM_AraWrite(benchmark::State& st) {
    WriteImage(st, R().araImg.size(), [&](TStream& s) { R().ara.SaveToStream(s); });
}
void BM_AhrRead(benchmark::State& st) {
    TJsfData d;
    ReadImage(st, R().jsfImg, [&](TStream& s) { d.LoadFromStream(s, false); });
}
void BM_AhrWrite(benchmark::State& st) {
    WriteImage(st, R().jsfImg.size(), [&](TStream& s) { R().jsf.SaveToStream(s); });
}
void BM_AwlRead(benchmark::State& st) {
    THeiData d;
    ReadImage(st, R().heiImg, [&](TStream& s) { d.LoadFromStream(s); });
}
void BM_AwlWrite(benchmark::State& st) {
    WriteImage(st, R().heiImg.size(), [&](TStream& s) { R().hei.SaveToStream(s); });
}
void BM_AjbRead(benchmark::State& st) {
    TJBDData d;
    ReadImage(st, R().jbdImg, [&](TStream& s) { d.LoadFromStream(s); });
}
void BM_AjbWrite(benchmark::State& st) {
    WriteImage(st, R().jbdImg.size(), [&](TStream& s) { R().jbd.SaveToStream(s); });
}
BENCHMARK(BM_AraRead);
BENCHMARK(BM_AraWrite);
BENCHMARK(BM_AhrRead);
BENCHMARK(BM_AhrWrite);
BENCHMARK(BM_AwlRead);
BENCHMARK(BM_AwlWrite);
BENCHMARK(BM_AjbRead);
BENCHMARK(BM_AjbWrite);

// --- all four files from disk, against reading their bytes

void BM_LoadAllFromDisk(benchmark::State& st) {
    const std::string& dir = R().dir;
    for (auto _ : st) {
        // The four objects are made and destroyed inside the loop, so allocating and freeing their
        // contents is included in the time.
        TARAData a;
        TJsfData j;
        THeiData h;
        TJBDData g;
        // The first file is named in full and the other three by the bare path, although all were
        // saved with an extension, so this depends on those loaders finding their own. The chain
        // stops at the first failure, which is reported as an error.
        bool ok = a.LoadFromFile(dir + "/road.ARA") && j.LoadFromFile(dir + "/road") &&
                  h.LoadFromFile(dir + "/road") && g.LoadFromFile(dir + "/road");
        if (!ok)
            st.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadAllFromDisk)->Unit(benchmark::kMillisecond);

void BM_ReadAllBytesReference(benchmark::State& st) {
    const std::string& dir = R().dir;
    for (auto _ : st)
        for (const char* ext : {".ARA", ".AHR", ".AWL", ".AJB"}) {
            TMemoryStream ms;
            ms.LoadFromFile(dir + "/road" + ext);
            benchmark::DoNotOptimize(ms.Memory());
        }
}
BENCHMARK(BM_ReadAllBytesReference)->Unit(benchmark::kMillisecond);

// --- planned heights on 600 points, against the alignment library

void BM_GetKeikaku(benchmark::State& st) {
    TJsfBlock b;
    // Block 0 is fetched once, outside the timing; the library reference takes the same block and
    // walks the same stations.
    R().jsf.GetBlockClass(b, 0);
    double s = 0, sum = 0;
    for (auto _ : st) {
        sum += b.GetKeikaku(s, true);
        // The step is shorter than the point spacing of about 167, so four or five queries fall
        // between two points. Subtracting the length instead of resetting to 0 shifts the next
        // lap: after 2681 steps s is 100001.3 and wraps to 1.3.
        s += 37.3;
        if (s > kRoadLength)
            s -= kRoadLength;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_GetKeikaku);

void BM_SorvanHeightReference(benchmark::State& st) {
    TJsfBlock b;
    R().jsf.GetBlockClass(b, 0);
    double s = 0, sum = 0;
    for (auto _ : st) {
        double hs = 0, hk = 0, kk = 0;
        // The results come back through the pointers, and only hk, the value set beside
        // GetKeikaku, is summed.
        orvSyuXYD3(&R().a.syu, b.Memory(), s, &hs, &hk, &kk);
        sum += hk;
        s += 37.3;
        if (s > kRoadLength)
            s -= kRoadLength;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SorvanHeightReference);

// --- offsets of an offset line, against a direct binary search

void BM_CalcHanareEx(benchmark::State& st) {
    THeiData& h = R().hei;
    double s = 0, sum = 0;
    for (auto _ : st) {
        int hit = 0;
        double dd = 0;
        h.CalcHanareEx(7, s, hit, dd);
        sum += dd;
        // Three or four queries fall in each 50-long element. Step 7300 reaches about 100010 and
        // wraps to about 10, so laps do not repeat the same stations.
        s += 13.7;
        if (s > kRoadLength)
            s -= kRoadLength;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_CalcHanareEx);

void BM_DirectSearchReference(benchmark::State& st) {
    const TTeskHEI_BLOCK& b = *R().hei.GetBlocks(7);
    // The element ends are gathered before timing. They rise with the index, as lower_bound
    // requires.
    std::vector<double> ends(size_t(b.NN));
    for (int i = 0; i < b.NN; ++i)
        ends[size_t(i)] = b.DATA[i].lsta2;
    double s = 0, sum = 0;
    for (auto _ : st) {
        // Finds the first element whose end is not before s, so a shared boundary belongs to the
        // earlier element: s = 50 gives k = 0 and s = 50.1 gives k = 1.
        const size_t k = size_t(std::lower_bound(ends.begin(), ends.end(), s) - ends.begin());
        // The clamp keeps the index valid should s lie past the last end.
        const TTeskHEI_DATA& it = b.DATA[std::min(k, ends.size() - 1)];
        // Linear interpolation inside the element: at s = 13.7 in block 7 it gives 6.5 + 1 * 13.7
        // / 50 = 6.774.
        sum += it.d1 + (it.d2 - it.d1) * (s - it.lsta1) / (it.lsta2 - it.lsta1);
        s += 13.7;
        if (s > kRoadLength)
            s -= kRoadLength;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_DirectSearchReference);

// --- lengths along an offset line at the far end of the road

// Stations cycle inside one element near the far end: the last one (a
// straight) or the arc before it (Arg 1).
void BM_KfkLenAtStaWarm(benchmark::State& st) {
    TKfkLenAry cache(size_t(R().a.syu.nn));
    TTeskHEI_BLOCK* b = R().hei.GetBlocks(3);
    // With 3000 main points, Arg 0 selects element 2998, the closing straight, and Arg 1 selects
    // 2997, an arc of radius 1500. The row after it holds the element's end station.
    const int elem = R().a.syu.nn - 2 - int(st.range(0));
    const double e0 = R().a.rows[size_t(elem)].sta, e1 = R().a.rows[size_t(elem) + 1].sta;
    double len = 0;
    // One untimed call at the end of the road uses the cache first, so the loop does not pay for a
    // cold start.
    KfkLenAtSta(&R().a.syu, cache, b, kRoadLength, len);
    double s = e0 + 1;
    for (auto _ : st) {
        KfkLenAtSta(&R().a.syu, cache, b, s, len);
        benchmark::DoNotOptimize(len);
        // Going back to e0 + 1 once s passes e1 - 2 keeps s at least 1.6 short of the element's
        // end.
        s = s > e1 - 2 ? e0 + 1 : s + 0.37;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_KfkLenAtStaWarm)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_KfkStaAtLenWarm(benchmark::State& st) {
    TKfkLenAry cache(size_t(R().a.syu.nn));
    TTeskHEI_BLOCK* b = R().hei.GetBlocks(3);
    double len = 0, sta = 0;
    // Warms the cache and also supplies the length that the loop turns back into a station.
    KfkLenAtSta(&R().a.syu, cache, b, kRoadLength - 10, len);
    for (auto _ : st) {
        KfkStaAtLen(&R().a.syu, cache, b, len, sta);
        benchmark::DoNotOptimize(sta);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_KfkStaAtLenWarm)->Unit(benchmark::kMicrosecond);

void BM_SorvanKfkHeiReference(benchmark::State& st) {
    TTeskHEI_BLOCK* b = R().hei.GetBlocks(3);
    double len = 0;
    for (auto _ : st) {
        // No cache is passed here. The station lies in the closing straight, which starts near
        // 99966.7, and this timing is the reference for both the straight and the arc case.
        orvKfkHei(&R().a.syu, b, kRoadLength - 10, &len);
        benchmark::DoNotOptimize(len);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SorvanKfkHeiReference)->Unit(benchmark::kMicrosecond);

void BM_SorvanKfkSyuReference(benchmark::State& st) {
    TTeskHEI_BLOCK* b = R().hei.GetBlocks(3);
    double len = 0, sta = 0;
    orvKfkHei(&R().a.syu, b, kRoadLength - 10, &len);
    for (auto _ : st) {
        orvKfkSyu(&R().a.syu, b, len, &sta);
        benchmark::DoNotOptimize(sta);
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SorvanKfkSyuReference)->Unit(benchmark::kMicrosecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("AraRead, beside a plain copy of the bytes", "BM_AraRead", "BM_CopyReference");
KEL_BENCH_RATIO("AraWrite, beside a plain copy of the bytes", "BM_AraWrite", "BM_CopyReference");
KEL_BENCH_RATIO("AhrRead, beside a plain copy of the bytes", "BM_AhrRead", "BM_CopyReference");
KEL_BENCH_RATIO("AhrWrite, beside a plain copy of the bytes", "BM_AhrWrite", "BM_CopyReference");
KEL_BENCH_RATIO("AwlRead, beside a plain copy of the bytes", "BM_AwlRead", "BM_CopyReference");
KEL_BENCH_RATIO("AwlWrite, beside a plain copy of the bytes", "BM_AwlWrite", "BM_CopyReference");
KEL_BENCH_RATIO("AjbRead, beside a plain copy of the bytes", "BM_AjbRead", "BM_CopyReference");
KEL_BENCH_RATIO("AjbWrite, beside a plain copy of the bytes", "BM_AjbWrite", "BM_CopyReference");
KEL_BENCH_RATIO("loading all files from disk, beside reading their bytes", "BM_LoadAllFromDisk",
                "BM_ReadAllBytesReference");
KEL_BENCH_RATIO("planned heights, beside the alignment library", "BM_GetKeikaku", "BM_SorvanHeightReference");
KEL_BENCH_RATIO("offsets of offset lines, beside a direct binary search", "BM_CalcHanareEx",
                "BM_DirectSearchReference");
// The suffixes /0 and /1 are what Google Benchmark appends to the name for the Arg value.
KEL_BENCH_RATIO("length at a station (straight), beside orvKfkHei", "BM_KfkLenAtStaWarm/0",
                "BM_SorvanKfkHeiReference");
KEL_BENCH_RATIO("length at a station (arc), beside orvKfkHei", "BM_KfkLenAtStaWarm/1",
                "BM_SorvanKfkHeiReference");
KEL_BENCH_RATIO("station at a length, beside orvKfkSyu", "BM_KfkStaAtLenWarm", "BM_SorvanKfkSyuReference");
