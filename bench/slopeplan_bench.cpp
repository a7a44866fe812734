// A 3D slope plan of 50 slope lines (each a generated fill and cut side of
// 100 m), a structure slope file of 20 items and 20 earthwork areas merged
// into a ground of about 80k triangles: the plan file saved and loaded
// beside a plain copy of its bytes, the slope data asked by type (lines and
// structures, merged ground only), and the plan clip by 100 no-slope
// polygons (two across each line) on eight workers beside one; and the
// clip of the same plan by 5,000 polygons (a hundred across each line) with
// a section every 0.015 m (medium) and every 0.008 m (large, well over a
// second on one worker), on eight workers beside one.
#include "core/base/ProgramHeap.h"
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "platform/sys/ThreadPool.h"
#include "viewer/slopegen/SlopePlan.h"

#include "bench/Ratio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include <time.h>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// The heap settings both programs make at their start.
[[maybe_unused]] const bool kProgramHeap = KeepProgramHeap();

// A project library that knows every file by the name asked for.
TDataFileCtl* KnowsAll(const char16_t* Name) {
    static std::map<std::u16string, std::pair<std::u16string, TDataFileCtl>> known;
    auto& e = known[Name ? Name : u""];
    e.first = Name ? Name : u"";
    e.second.lpName = e.first.data();
    e.second.lpText = e.first.data();
    return &e.second;
}
class TAllFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&KnowsAll) : nullptr;
    }
};
TProjectModule* AllFiles() {
    static TAllFiles m;
    return &m;
}

// A side of one style (fill 1 : 1.5, cut 1 : 1, no shoulder) along +x at
// y0 from x0, a section every step metres, generated against g.
void Side(TOrvODNnorimenData& s, int lr, double x0, double y0, TDwaDelaunay& g, double step = 10) {
    TAONoriMstData& st = s.MstNorimen().GetItems(s.MstNorimen().Count() ? 0 : s.MstNorimen().Add());
    for (int mk = 0; mk < 2; ++mk)
        st.GetEarth(mk).SetIsHogo(false);
    TAOExPoints* S = s.RefPoint().NewPoints();
    const int n = static_cast<int>(std::lround(100 / step));
    for (int i = 0; i <= n; ++i) {
        const double x = i * step;
        auto* e = new TAOExPoint(S);
        e->SetData(TPointX(x0 + x, y0, 0), x, 0, 0);
        S->Add(e);
    }
    S->SetData(0, 100);
    s.SetLR(lr);
    s.GetEarthList(0).InitData(lr, 0);
    s.GetEarthList(1).InitData(lr, 1);
    s.MakeEarthAuto({&g}, -1);
}

struct TPlanFixture {
    fs::path Dir;
    std::string Project, PlanFile;
    TDwaDelaunayList Ground;
    std::vector<std::uint8_t> Bytes;
    // Lines with a section every step metres.
    explicit TPlanFixture(double step = 10, const char* dir = "slopeplan_bench.tmp")
        : Dir(fs::absolute(dir)) {
        SetProjectLibProvider(&AllFiles);
        fs::create_directories(Dir);
        setenv("XDG_CACHE_HOME", (Dir / "cache").c_str(), 1);
        // Ground from -3 (x < 600) rising to +3: fill and cut slopes.
        TDwaDelaunay& g = Ground.GetItems(Ground.Emplace());
        for (int i = 0; i <= 100; ++i)
            for (int k = 0; k <= 400; ++k)
                g.AddPoint(-20 + 3.0 * k, -100 + 3.0 * i, k < 200 ? -3 : 3);
        g.Mesh(nullptr);
        const std::string grd = (Dir / "ground.lux").string();
        std::ofstream(grd) << "ground";
        TOrv3DNorimenFile P;
        for (int n = 0; n < 50; ++n) {
            TOrv3DNorimenLineData& l = P.LineList().Add();
            TOrv3DNorimenAreaAra a;
            a.FAra.ID = n;
            a.FAra.SetFileName((Dir / ("route" + std::to_string(n) + ".ARA")).string());
            a.FLR = n % 2;
            a.FSta2 = 100;
            l.AddArea(a);
            l.AreaLine().ResetLenInfo();
            l.SetLR(n % 2);
            Side(l.Norimen().Items(l.Norimen().Add()), n % 2, 110.0 * (n % 10), -80 + 35.0 * (n / 10), g,
                 step);
        }
        for (int n = 0; n + 1 < 50; n += 2) {
            const int b = P.BlendList().AddData(true);
            P.BlendList().Items(b).GetLineInfo(0).SetLineIdx(n);
            P.BlendList().Items(b).GetLineInfo(1).SetLineIdx(n + 1);
        }
        P.BlendList().UpdateLineHash(P.LineList());
        // 20 structure items with a generated bridge-end piece per side.
        TAoStructList S;
        for (int n = 0; n < 20; ++n) {
            TAoStructData& d = S.Items(S.AddData());
            d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{30, -20, 0}, {60, -20, 0}, {60, 20, 0}};
            for (int lr = 0; lr < 2; ++lr) {
                TAoStructNorimen& p = d.Add();
                p.InitData(0, lr, stBRD);
                Side(p.Add(), lr, 0, lr == 0 ? -5 : 5, g);
            }
        }
        const std::string road = (Dir / "road.ARA").string();
        S.SaveToFile(road);
        P.RefFileList().AddFile(TAoStructList::StructFileName(road), kStructRefDataType, true);
        // 20 areas of 20 x 20 m at +2 merged into the ground.
        TOrv3DMergeGrdMesh& M = P.MergeGrd();
        M.SetIsUsedCached(false);
        M.SetGrdFileName(grd);
        for (int i = 0; i < 20; ++i) {
            TOrv3DMGAreaData& a = M.Items(M.AddData());
            const double x = 20 + 55.0 * (i % 10), y = 120 + 40.0 * (i / 10);
            a.Poly().Points() = {{x, y, 2}, {x + 20, y, 2}, {x + 20, y + 20, 2}, {x, y + 20, 2}};
            a.SetUniqNrKdn(7, 1.5, 1.5, 0);
        }
        M.MakeMergeGrdMesh([this](std::int32_t, const std::string&, TDwaDelaunayList*& L) {
            L = &Ground;
            return true;
        });
        Project = (Dir / "site.APE").string();
        P.SaveToFile(Project);
        PlanFile = TOrv3DNorimenFile::GetFileName(Project);
        std::ifstream f(PlanFile, std::ios::binary);
        Bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    ~TPlanFixture() { fs::remove_all(Dir); }
};

TPlanFixture& Fixture() {
    static TPlanFixture f;
    return f;
}

// The same plan with a section every step metres; one such plan is kept at
// a time (the large one takes gigabytes), the last asked for.
TPlanFixture& DenseFixture(double step) {
    static std::unique_ptr<TPlanFixture> f;
    static double made = 0;
    if (!f || made != step) {
        f.reset();
        f = std::make_unique<TPlanFixture>(step, "slopeplan_bench_dense.tmp");
        made = step;
    }
    return *f;
}

void PlanLoad(benchmark::State& state) {
    TPlanFixture& f = Fixture();
    for (auto _ : state) {
        TOrv3DNorimenFile P;
        if (!P.LoadFromFile(f.Project))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(P.LineList().Count());
    }
    state.counters["bytes"] = static_cast<double>(f.Bytes.size());
}

void PlanSave(benchmark::State& state) {
    TPlanFixture& f = Fixture();
    TOrv3DNorimenFile P;
    P.LoadFromFile(f.Project);
    const std::string other = (f.Dir / "copy.APE").string();
    for (auto _ : state)
        P.SaveToFile(other);
}

// The least a load does: the file's bytes read into memory.
void FileRead(benchmark::State& state) {
    TPlanFixture& f = Fixture();
    for (auto _ : state) {
        std::ifstream in(f.PlanFile, std::ios::binary);
        std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        benchmark::DoNotOptimize(b.data());
    }
}

// The least a save does: the bytes written to a file.
void FileWrite(benchmark::State& state) {
    TPlanFixture& f = Fixture();
    const fs::path out = f.Dir / "raw.bin";
    for (auto _ : state)
        std::ofstream(out, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(f.Bytes.data()),
                   static_cast<std::streamsize>(f.Bytes.size()));
}

void NorimenList(benchmark::State& state) {
    TPlanFixture& f = Fixture();
    TOrv3DNorimenFile P;
    P.LoadFromFile(f.Project);
    const auto mask = static_cast<std::uint8_t>(state.range(0));
    std::vector<TOrvODNnorimenData*> list;
    for (auto _ : state) {
        // Structure files are read on first use: every round starts anew.
        P.ClearStruct();
        P.MakeNorimenList(list, nullptr, mask);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["data"] = static_cast<double>(list.size());
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// The plan clip of f's plan by cuts polygons across each line's slopes
// on range(0) workers.
void ClipPlan(benchmark::State& state, TPlanFixture& f, int cuts) {
    TThreadPool& pool = dwaGetThreadPool();
    const int oldMin = pool.MinWorkers(), oldMax = pool.MaxWorkers();
    pool.SetMinWorkers(0);
    // The calling thread takes part in its loops: n workers are n - 1
    // pool threads beside it.
    pool.SetMaxWorkersDirect(static_cast<int>(state.range(0)) - 1);
    TPolylineList none;
    // Two: at 20 and 60 m along the line, 8 m wide; more: evenly spread,
    // as wide as fits.
    std::vector<double> at = {20.0, 60.0};
    if (cuts != 2) {
        at.clear();
        for (int c = 0; c < cuts; ++c)
            at.push_back(5 + 90.0 * (c + 0.5) / cuts);
    }
    const double w = std::min(8.0, 45.0 / cuts);
    for (int n = 0; n < 50; ++n)
        for (double dx : at) {
            const double x = 110.0 * (n % 10) + dx, y = -80 + 35.0 * (n / 10);
            none.Items(none.Add()).Points() = {
                {x, y - 15, 0}, {x + w, y - 15, 0}, {x + w, y + 15, 0}, {x, y + 15, 0}};
        }
    double cpu = 0;
    for (auto _ : state) {
        TOrv3DNorimenFile P;
        TMemoryStream m(f.Bytes);
        P.LoadFromStream(m);
        // The structure file (box outlines) is read outside the timing.
        P.StructFile();
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = ProcessCpuSeconds();
        P.Norimen3DClip2DPoly(none);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        cpu += ProcessCpuSeconds() - c0;
        benchmark::DoNotOptimize(P.LineList().Count());
    }
    // The processor time of every thread during the clips: against one
    // worker's, how much the work grows when it is shared.
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
    pool.SetMaxWorkersDirect(oldMax);
    pool.SetMinWorkers(oldMin);
}

// Two polygons across each line's slopes.
void Clip(benchmark::State& state) {
    ClipPlan(state, Fixture(), 2);
}

// A hundred polygons across each line's slopes with a section every
// 0.015 m (about 1.3 million faces).
void ClipMedium(benchmark::State& state) {
    ClipPlan(state, DenseFixture(0.015), 100);
}

// The same with a section every 0.008 m (about 2.5 million faces): over a
// second on one worker.
void ClipLarge(benchmark::State& state) {
    ClipPlan(state, DenseFixture(0.008), 100);
}

} // namespace

BENCHMARK(FileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(FileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanSave)->Unit(benchmark::kMillisecond);
BENCHMARK(NorimenList)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);
// Six workers: the run on six cores of their own beside one worker; two and
// three for runs on a few cores of their own.
BENCHMARK(Clip)->Arg(1)->Arg(2)->Arg(3)->Arg(6)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ClipMedium)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
BENCHMARK(ClipLarge)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);
KEL_BENCH_RATIO("plan load / reading its bytes", "PlanLoad", "FileRead");
KEL_BENCH_RATIO("plan save / writing its bytes", "PlanSave", "FileWrite");
KEL_BENCH_RATIO("plan clip on 8 workers / on 1 (target <= 0.2)", "Clip/8", "Clip/1");
KEL_BENCH_RATIO("plan clip on 6 workers / on 1", "Clip/6", "Clip/1");
KEL_BENCH_RATIO("medium plan clip on 8 workers / on 1", "ClipMedium/8", "ClipMedium/1");
KEL_BENCH_RATIO("large plan clip on 8 workers / on 1 (target <= 0.2)", "ClipLarge/8", "ClipLarge/1");
