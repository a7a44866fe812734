// Earthwork areas of a slope plan merged into a large ground: 20 squares of
// 20 x 20 m at +2 (fill 1 : 1.5) over a level ground of about 10^6
// triangles. The full merge (planned surfaces, slopes, the ground cut and
// the merged mesh) beside a rerun with unchanged inputs that reads the
// cache, and beside a plain copy of the ground (the least a merge does);
// and a structure slope list of 20 items with generated pieces saved and
// loaded in memory.
#include "core/base/Stream.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/SurfaceList.h"
#include "viewer/slopegen/EarthArea.h"
#include "viewer/slopegen/SlopeStruct.h"

#include "bench/Ratio.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace kel;
namespace fs = std::filesystem;

namespace {

// Times merges over one static ground and the save and load of one static structure list. Ground()
// builds the mesh, its file and the cache directory on first use, and the three ground benchmarks
// share them until exit. Areas() gives both merge benchmarks the same inputs, so one can rebuild
// while the other reads what an untimed merge stored. StructList() is likewise filled once and
// then only saved. The ratios at the end set the rerun against the full merge and the full merge
// against a plain copy.
constexpr int kGrid = 708; // points a side at 2 m: 2 * 707^2 triangles
constexpr double kPitch = 2.0;

// The ground, its mesh file (read for the cache key) and a private cache.
struct TPlanGround {
    // Loader() hands out the address of this list, so the ground must outlive every merge that
    // uses it; the static in Ground() sees to that.
    TDwaDelaunayList List;
    fs::path Dir = fs::absolute("slopeplan_struct_bench.tmp");
    std::string File;
    TPlanGround() {
        fs::create_directories(Dir);
        // The last argument replaces a value already set in the environment. The variable holds
        // for the whole process, and the destructor removes the directory with everything cached
        // in it.
        setenv("XDG_CACHE_HOME", (Dir / "cache").c_str(), 1);
        TDwaDelaunay& g = List.GetItems(List.Emplace());
        for (int i = 0; i < kGrid; ++i)
            for (int k = 0; k < kGrid; ++k)
                g.AddPoint(kPitch * k, kPitch * i, 0);
        g.Mesh(nullptr);
        File = (Dir / "ground.lux").string();
        TMemoryStream m;
        g.SaveToStream(m);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a merge can look at it.
        std::ofstream(File, std::ios::binary)
            .write(reinterpret_cast<const char*>(m.Bytes().data()),
                   static_cast<std::streamsize>(m.Bytes().size()));
    }
    ~TPlanGround() { fs::remove_all(Dir); }
    // Ignores the index and the file name and returns the mesh already in memory, so the merge
    // times hold no parsing of the ground file by this loader.
    TGrdLoadFromFileMethod Loader() {
        return [this](std::int32_t, const std::string&, TDwaDelaunayList*& L) {
            L = &List;
            return true;
        };
    }
};

TPlanGround& Ground() {
    static TPlanGround g;
    return g;
}

void Areas(TOrv3DMergeGrdMesh& M) {
    M.SetGrdFileName(Ground().File);
    // Five columns 250 m apart and four rows 300 m apart: i = 7 gives x = 100 + 250 * 2 = 600 and
    // y = 100 + 300 * 1 = 400. A 2 m fill at 1 : 1.5 reaches 3 m out, so neighbours never touch
    // and the last square, ending at (1120, 1020), stays inside the 1414 m ground.
    for (int i = 0; i < 20; ++i) {
        TOrv3DMGAreaData& a = M.Items(M.AddData());
        const double x = 100 + 250.0 * (i % 5), y = 100 + 300.0 * (i / 5);
        a.Poly().Points() = {{x, y, 2}, {x + 20, y, 2}, {x + 20, y + 20, 2}, {x, y + 20, 2}};
        a.SetUniqNrKdn(7, 1.5, 1.5, 0);
    }
}

void MergeBuild(benchmark::State& state) {
    TPlanGround& g = Ground();
    TOrv3DMergeGrdMesh M;
    // Must come before the loop: with the cache on, a later iteration could read the result of an
    // earlier one instead of building it.
    M.SetIsUsedCached(false);
    Areas(M);
    for (auto _ : state) {
        if (M.MakeMergeGrdMesh(g.Loader()) == 0)
            state.SkipWithError("merge failed");
        benchmark::DoNotOptimize(M.MergeGrdMesh().GetItems(0).Tin().FaceCount());
    }
    state.counters["faces"] = M.MergeGrdMesh().GetItems(0).Tin().FaceCount();
}

void MergeFromCache(benchmark::State& state) {
    TPlanGround& g = Ground();
    TOrv3DMergeGrdMesh M;
    Areas(M);
    // Untimed merge that leaves a cache entry for these inputs; the in-memory result is then
    // dropped before the timed reruns.
    M.MakeMergeGrdMesh(g.Loader());
    M.ClearMergeGrdMesh();
    for (auto _ : state) {
        M.MakeMergeGrdMesh(g.Loader());
        // Without this check a rerun that silently rebuilt the mesh would be reported as a cache
        // read.
        if (!M.UsedCabFile())
            state.SkipWithError("the cache was not read");
        benchmark::DoNotOptimize(M.MergeGrdMesh().GetItems(0).Tin().FaceCount());
    }
}

void GroundCopy(benchmark::State& state) {
    TPlanGround& g = Ground();
    for (auto _ : state) {
        TDwaDelaunay copy;
        copy.Assign(g.List.GetItems(0));
        benchmark::DoNotOptimize(copy.Tin().FaceCount());
    }
}

// 20 items, each with a generated bridge-end piece per road side.
TAoStructList& StructList() {
    static TAoStructList L;
    static bool made = false;
    if (!made) {
        made = true;
        TDwaDelaunay ground;
        // The ground spans x -20 to 120 and y -30 to 30 at -3, well past the road edges at y = -5
        // and 5 between x = 0 and 100. It is local to this block, so its address is good only
        // while the list is being built.
        for (int i = 0; i <= 30; ++i)
            for (int k = 0; k <= 70; ++k)
                ground.AddPoint(-20 + 2.0 * k, -30 + 2.0 * i, -3);
        ground.Mesh(nullptr);
        for (int n = 0; n < 20; ++n) {
            TAoStructData& d = L.Items(L.AddData());
            d.PolyList2D().Items(d.PolyList2D().Add()).Points() = {{30, -20, 0}, {60, -20, 0}, {60, 20, 0}};
            for (int lr = 0; lr < 2; ++lr) {
                TAoStructNorimen& p = d.Add();
                p.InitData(0, lr, stBRD);
                TOrvODNnorimenData& s = p.Add();
                // Takes the first entry if there is one and otherwise the index of a newly added
                // one, so the reference is valid in both cases.
                TAONoriMstData& st =
                    s.MstNorimen().GetItems(s.MstNorimen().Count() ? 0 : s.MstNorimen().Add());
                for (int mk = 0; mk < 2; ++mk)
                    st.GetEarth(mk).SetIsHogo(false);
                TAOExPoints* S = s.RefPoint().NewPoints();
                // Eleven edge points, x = 0, 10 to 100. Whole tens are exact in a double, so the
                // last point is reached and agrees with the range 0 to 100 set below.
                for (double x = 0; x <= 100; x += 10) {
                    auto* e = new TAOExPoint(S);
                    e->SetData(TPointX(x, lr == 0 ? -5 : 5, 0), x, 0, 0);
                    S->Add(e);
                }
                S->SetData(0, 100);
                s.SetLR(lr);
                s.GetEarthList(0).InitData(lr, 0);
                s.GetEarthList(1).InitData(lr, 1);
                // Runs last for a piece, once its edge points, side and both earth lists are set.
                s.MakeEarthAuto({&ground}, -1);
            }
        }
        L.Norimen3DClip2DPoly();
    }
    return L;
}

void StructSave(benchmark::State& state) {
    TAoStructList& L = StructList();
    for (auto _ : state) {
        TMemoryStream m;
        L.SaveToStream(m);
        benchmark::DoNotOptimize(m.Size());
    }
}

void StructLoad(benchmark::State& state) {
    TMemoryStream m;
    StructList().SaveToStream(m);
    for (auto _ : state) {
        TAoStructList back;
        // Saving, and each load before, leaves the position past the data, so every pass has to
        // rewind.
        m.SetPosition(0);
        if (!back.TryLoadFromStream(m))
            state.SkipWithError("load failed");
    }
    state.counters["bytes"] = static_cast<double>(m.Size());
}

} // namespace

BENCHMARK(GroundCopy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MergeBuild)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(MergeFromCache)->Unit(benchmark::kMillisecond)->Iterations(3);
// No fixed iteration count here, so the library may enter the function several times; the static
// list keeps the setup from being repeated.
BENCHMARK(StructSave)->Unit(benchmark::kMillisecond);
BENCHMARK(StructLoad)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("merge rerun from the cache / full merge (target <= 0.2)", "MergeFromCache", "MergeBuild");
KEL_BENCH_RATIO("full merge / copy of the ground", "MergeBuild", "GroundCopy");
