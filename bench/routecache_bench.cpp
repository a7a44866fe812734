// Route caches and station lines: cross-sections of a route every metre
// (each asked at every break and at four offsets) beside the alignment
// library answering the same questions one by one; cache lookups by name
// and identifier beside a linear case-insensitive scan; the file-time check
// of 1,000 caches beside the bare stat calls; station-line data saved and
// loaded beside the same values written straight to a memory stream.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "core/base/Stream.h"
#include "viewer/routecache/A20Data.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/TeskAraCache.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include <strings.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace kel;
using kel::test::Comp;
using kel::test::RoadFixture;

namespace {

// A route of the given length: 3 areas, 5 + 5 components, 300 width
// stations, 60 profile points.
std::unique_ptr<RoadFixture> Route(double length) {
    // The fixture is built afresh for the length asked, and ownership passes to the caller. The
    // benchmarks hold it for their whole run, because the blocks they pass to the queries are
    // obtained from it.
    auto r = std::make_unique<RoadFixture>(length, 100, 0.5, 60);
    const std::vector<Comp> left = {
        {19, 0.5, 2, 0}, {16, 3.5, 2, 0}, {17, 0.75, 2, 0.02}, {32, 1.0, 4, 0}, {64, 0.5, 4, 0.05}};
    const std::vector<Comp> right = {
        {19, 0.5, 2, 0}, {16, 3.25, 2, 0}, {17, 0.5, 2, 0}, {32, 1.25, 4, 0.02}, {18, 0.25, 4, 0}};
    // The areas start at 0, length / 3 and 2 * length / 3; for 10,000 that is 0, 3333.3 and
    // 6666.7. A hundred stations spaced length / 300 cover one third, so the stations of an area
    // reach the start of the next one at whatever length is asked.
    for (int a = 0; a < 3; ++a)
        r->AddArea(length * a / 3, left, right, 100, length / 300);
    return r;
}

// Five left and five right components laid side by side have 5 + 5 + 1 = 11 edges, so b runs from
// 0 to 10. Change this count together with the lists in Route.
constexpr int kBreaks = 11;
// Two negative and two positive offsets, so both signs are asked at each station.
const double kOffsets[4] = {-5.0, -1.7, 2.2, 6.1};

// One record is made per station and then asked 11 + 4 = 15 questions, so the cost of making it is
// spread over those answers. Making the record is inside the timed loop; building the route is
// not.
void BM_SectionsEveryMetre(benchmark::State& st) {
    const double length = static_cast<double>(st.range(0));
    auto r = Route(length);
    TTeskOFK_BLOCK* ofk = r->Ofk();
    // Every answer is added here and the sum is handed to DoNotOptimize at the end; otherwise the
    // compiler could drop work whose result nobody uses.
    double sink = 0;
    std::int64_t sections = 0;
    for (auto _ : st) {
        // The end of the route is not asked: a length of 1,000 gives the 1,000 stations 0 to 999.
        // Steps of 1.0 are exact in a double, so no station is gained or lost by rounding.
        for (double s = 0; s < length; s += 1.0) {
            TOfkSingleData rec;
            MakeOfkSingleData(rec, r->Syu(), r->Jsf(), ofk, s);
            double hh[2];
            for (int b = 0; b < kBreaks; ++b) {
                rec.orvOfk_hh2(b, hh);
                sink += hh[0];
            }
            for (double x : kOffsets) {
                rec.orvOfk_h2(x, hh);
                sink += hh[1];
            }
            ++sections;
        }
    }
    benchmark::DoNotOptimize(sink);
    // The count runs over all iterations, because kIsRate divides it by the time of the whole run
    // and not by that of one pass.
    st.counters["sections/s"] =
        benchmark::Counter(static_cast<double>(sections), benchmark::Counter::kIsRate);
}
// The three lengths show how the rate changes as the route grows. The ratio line uses the 10000
// case.
BENCHMARK(BM_SectionsEveryMetre)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The reference: the alignment library answering each question on its own.
void BM_SectionsEveryMetre_Sorvan(benchmark::State& st) {
    const double length = static_cast<double>(st.range(0));
    auto r = Route(length);
    TTeskOFK_BLOCK* ofk = r->Ofk();
    double sink = 0;
    std::int64_t sections = 0;
    for (auto _ : st) {
        for (double s = 0; s < length; s += 1.0) {
            double hh[2];
            for (int b = 0; b < kBreaks; ++b) {
                // Same stations, breaks, offsets and summing as in the benchmark above, so the two
                // times differ only by how the answers are obtained. Here the route blocks and the
                // station are passed again with each question. Keep both loops alike when changing
                // either.
                orvOfk_hh2(r->Syu(), r->Jsf(), ofk, s, b, hh);
                sink += hh[0];
            }
            for (double x : kOffsets) {
                orvOfk_h2(r->Syu(), r->Jsf(), ofk, s, x, hh);
                sink += hh[1];
            }
            ++sections;
        }
    }
    benchmark::DoNotOptimize(sink);
    st.counters["sections/s"] =
        benchmark::Counter(static_cast<double>(sections), benchmark::Counter::kIsRate);
}
// The argument becomes part of the benchmark's name, and the ratio line looks for "/10000" in both
// names.
BENCHMARK(BM_SectionsEveryMetre_Sorvan)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string CacheName(int i) {
    // Names differ only after a common start of 20 characters, so a comparison has to read past it
    // before it can tell two names apart.
    return "/project/data/Route_" + std::to_string(i) + ".ARA";
}

// The name of cache i as asked for in other case.
std::string UpperCacheName(int i) {
    std::string u = CacheName(i);
    // The cast to unsigned char matters: toupper is undefined for negative values, which a plain
    // char may hold. For i = 7 the result is "/PROJECT/DATA/ROUTE_7.ARA".
    for (char& c : u)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return u;
}

void BM_IndexOfName(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    TTeskAraCacheList l;
    std::vector<std::string> upper;
    // The list and the queries are both filled before the timed loop, so no string is built while
    // lookups are measured. Each query differs from its stored name in letter case alone.
    for (int i = 0; i < n; ++i) {
        l.AddCache(CacheName(i));
        upper.push_back(UpperCacheName(i));
    }
    int i = 0, sum = 0;
    for (auto _ : st) {
        sum += l.IndexOfName(upper[static_cast<size_t>(i)], false);
        // The queries go through all n names in turn and then start again, so early and late
        // entries weigh the same.
        if (++i == n)
            i = 0;
    }
    benchmark::DoNotOptimize(sum);
}
// Each of these sizes has a partner in the linear scan and a ratio line of its own; a size changed
// here must be changed in both.
BENCHMARK(BM_IndexOfName)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The reference: the first case-insensitive match by a linear scan.
void BM_IndexOfName_LinearScan(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    std::vector<std::string> names, upper;
    for (int i = 0; i < n; ++i) {
        names.push_back(CacheName(i));
        upper.push_back(UpperCacheName(i));
    }
    int i = 0, sum = 0;
    for (auto _ : st) {
        const std::string& q = upper[static_cast<size_t>(i)];
        // The names are distinct, so the query for i matches at k == i after i + 1 comparisons.
        // Over a full round that averages (n + 1) / 2: 5.5 for n = 10 and 5000.5 for n = 10000.
        for (int k = 0; k < n; ++k)
            if (strcasecmp(names[static_cast<size_t>(k)].c_str(), q.c_str()) == 0) {
                sum += k;
                // This leaves only the scan over k; the benchmark loop goes on with the next
                // query.
                break;
            }
        if (++i == n)
            i = 0;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_IndexOfName_LinearScan)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// The caches are added before timing starts, so only the lookup by identifier is measured. No
// ratio line names this benchmark; its four sizes can be compared with one another.
void BM_ItemsId(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    TTeskAraCacheList l;
    for (int i = 0; i < n; ++i)
        l.AddCache(CacheName(i));
    int i = 0;
    std::intptr_t sum = 0;
    for (auto _ : st) {
        sum += reinterpret_cast<std::intptr_t>(l.GetItemsId((i * 7919) % n));
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ItemsId)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);

// Holds a temporary folder with 1,000 x 3 = 3,000 one-byte files for as long as the object lives.
// The process id in the folder name keeps runs going on at the same time apart.
struct CacheFolder {
    std::string dir;
    CacheFolder() {
        dir = (std::filesystem::temp_directory_path() / ("kel_routecache_bench_" + std::to_string(getpid())))
                  .string();
        // A folder that already exists is not an error here. That matters because two benchmarks
        // each keep their own object of this type, and both use the same path within one process.
        std::filesystem::create_directories(dir);
        for (int i = 0; i < 1000; ++i)
            for (const char* ext : {".ARA", ".AWR", ".AHR"}) {
                std::FILE* f = std::fopen((dir + "/r" + std::to_string(i) + ext).c_str(), "wb");
                // A file that cannot be created is skipped, and the constructor carries on with
                // the others.
                if (f) {
                    std::fputs("x", f);
                    std::fclose(f);
                }
            }
    }
    ~CacheFolder() {
        // With an error code, a failed removal is reported through ec instead of thrown, which in
        // a destructor would end the program. When two objects share the folder, the second one to
        // be destroyed finds it already gone, which is no error either.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Caches whose three kinds are marked read with a stored time: UpdateAra
// then costs one stat per kind and reads nothing.
void BM_UpdateAra1000(benchmark::State& st) {
    // Static, because the library may call this function several times while it settles the number
    // of iterations; the 3,000 files are then written once and not on each call.
    static CacheFolder folder;
    TTeskAraCacheList l;
    for (int i = 0; i < 1000; ++i) {
        TTeskAraCache* c = l.GetItems(l.AddCache(folder.dir + "/r" + std::to_string(i) + ".ARA"));
        c->FSyuInit = c->FOfkInit = c->FJsfInit = true;
        // A time in 2090 lies after the moment the files were written, so none of them is newer
        // than its stored time.
        c->FSyuDate = c->FOfkDate = c->FJsfDate = TSystemTime{2090, 1, 0, 1, 0, 0, 0, 0};
    }
    for (auto _ : st) {
        l.UpdateAra();
        // One flag of the last cache is tested as a sample, which costs next to nothing beside the
        // stat calls. If it has been cleared, the result is reported as an error, since the
        // comparison with bare stat calls would no longer hold.
        if (!l.GetItems(999)->FOfkInit)
            st.SkipWithError("a kind was sent back to be read");
    }
}
BENCHMARK(BM_UpdateAra1000)->Unit(benchmark::kMicrosecond);

void BM_UpdateAra1000_BareStat(benchmark::State& st) {
    static CacheFolder folder;
    std::vector<std::string> names;
    // The 3,000 full paths are put together before timing, so the loop below holds nothing but the
    // system calls and a sum.
    for (int i = 0; i < 1000; ++i)
        for (const char* ext : {".ARA", ".AWR", ".AHR"})
            names.push_back(folder.dir + "/r" + std::to_string(i) + ext);
    long sum = 0;
    for (auto _ : st)
        for (const auto& n : names) {
            // Zeroed on each pass, so a stat that fails adds 0 to the sum and not an indeterminate
            // value.
            struct stat s {};
            ::stat(n.c_str(), &s);
            sum += s.st_mtim.tv_sec;
        }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_UpdateAra1000_BareStat)->Unit(benchmark::kMicrosecond);

// 2,000 lines x 30 texts x 20 points.
std::unique_ptr<TA20Data> StationLines(TA20MAIN& main) {
    // The data is given the address of main. Both callers declare main before the data, so the
    // data is destroyed first; keep that order.
    auto d = std::make_unique<TA20Data>(&main);
    for (int i = 0; i < 2000; ++i) {
        TA20StaLineData* l = d->FStaLineList.GetData(i * 10.0);
        l->FCaption = "No." + std::to_string(i);
        l->SetData(0, TPointD(i * 10.0, 0), 0.1);
        // Even k gives a negative offset and odd k a positive one, growing by 0.5 each time: -0.5,
        // 1.0, -1.5 and so on up to 10.0 at k = 19. That makes ten points of each sign per line,
        // with the third coordinate rising from 100 to 100.19.
        for (int k = 0; k < 20; ++k)
            l->AddPoint(k % 2, TPointX(i * 10.0, (k % 2 ? 1 : -1) * (k + 1) * 0.5, 100 + k * 0.01), 0.1,
                        k * 0.5, 16, k);
        for (int t = 0; t < 30; ++t) {
            TA20TextData x;
            x.FType1 = plmF;
            x.FBaseData.XX = i * 10.0;
            x.FBaseData.YY = t;
            x.FBaseData.Text = "3.500";
            x.FMoveData.Text = "3.500";
            l->FTextList.Add(&main, x);
        }
    }
    return d;
}

void BM_StationLinesSave(benchmark::State& st) {
    TA20MAIN main;
    auto d = StationLines(main);
    std::int64_t bytes = 0;
    // A new stream on each pass makes its growth part of the measured time, as in the flat
    // reference below.
    for (auto _ : st) {
        TMemoryStream ms;
        d->SaveToStreamEx(ms);
        bytes += ms.Size();
    }
    st.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StationLinesSave)->Unit(benchmark::kMillisecond);

void BM_StationLinesLoad(benchmark::State& st) {
    TA20MAIN main;
    auto d = StationLines(main);
    TMemoryStream ms;
    d->SaveToStreamEx(ms);
    std::int64_t bytes = 0;
    for (auto _ : st) {
        // Each pass loads into a new object, so creating and destroying the lines counts towards
        // the load time.
        TA20Data back(&main);
        // The stream stands at its end after the save, and again after each load, so it must be
        // rewound before every read.
        ms.SetPosition(0);
        back.LoadFromStreamEx(ms);
        bytes += ms.Size();
    }
    st.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StationLinesLoad)->Unit(benchmark::kMillisecond);

// The reference: the same number of values and strings written straight
// into one memory stream, without frames.
void BM_StationLinesSave_FlatStream(benchmark::State& st) {
    std::int64_t bytes = 0;
    for (auto _ : st) {
        TMemoryStream ms;
        for (int i = 0; i < 2000; ++i) {
            WriteValue(ms, i * 10.0);
            WriteString(ms, "No." + std::to_string(i));
            // Multiplying by 1.0 turns the counter into a double, so these are 7 * 3 = 21
            // floating-point values and not integers.
            for (int k = 0; k < 7 * 3; ++k)
                WriteValue(ms, 1.0 * k);
            for (int k = 0; k < 20; ++k) {
                // The cast sets the type written: a single byte, where a bare 1 would be an int.
                WriteValue(ms, std::uint8_t(1));
                for (int v = 0; v < 4; ++v)
                    WriteValue(ms, 1.0 * v);
                WriteValue(ms, std::int32_t(16));
                WriteValue(ms, 0.5);
            }
            for (int t = 0; t < 30; ++t) {
                for (int v = 0; v < 20; ++v)
                    WriteValue(ms, 1.0 * v);
                WriteString(ms, "3.500");
                WriteString(ms, "3.500");
            }
        }
        bytes += ms.Size();
    }
    st.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StationLinesSave_FlatStream)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("cross-sections every metre of 10 km, beside the alignment library",
                "BM_SectionsEveryMetre/10000", "BM_SectionsEveryMetre_Sorvan/10000");
// The strings must match the registered names exactly, including the size after the slash; the
// compiler does not check them.
KEL_BENCH_RATIO("cache lookup by name among 10, beside a linear scan", "BM_IndexOfName/10",
                "BM_IndexOfName_LinearScan/10");
KEL_BENCH_RATIO("cache lookup by name among 100, beside a linear scan", "BM_IndexOfName/100",
                "BM_IndexOfName_LinearScan/100");
KEL_BENCH_RATIO("cache lookup by name among 1000, beside a linear scan", "BM_IndexOfName/1000",
                "BM_IndexOfName_LinearScan/1000");
KEL_BENCH_RATIO("cache lookup by name among 10000, beside a linear scan", "BM_IndexOfName/10000",
                "BM_IndexOfName_LinearScan/10000");
// Neither benchmark takes an argument, so the names carry no suffix.
KEL_BENCH_RATIO("file-time check of 1,000 caches, beside the bare stat calls", "BM_UpdateAra1000",
                "BM_UpdateAra1000_BareStat");
KEL_BENCH_RATIO("station lines saved, beside a flat memory stream", "BM_StationLinesSave",
                "BM_StationLinesSave_FlatStream");
