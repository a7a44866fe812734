// Mesh file, LandXML surface and contour work on a surface of about 1 M
// faces (~500 k vertices, coordinates ~1e5 m, 100 m of relief), one core.
// Each is measured beside a plain reference doing the same data movement:
// the file's bytes written and read with stdio, the faces' mates linked
// through a hash of directed edges, every face cut at every level without
// merging or chaining. Ratios: Lux/Ref of each pair.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

#include "engine/tin/Contour.h"
#include "engine/tin/LandXMLSurface.h"
#include "engine/tin/LuxFile.h"

using namespace kel;

namespace {

constexpr int kSide = 708; // 708^2 = 501 264 points, 2 x 707^2 = 999 698 faces
constexpr double kX0 = 120000, kY0 = -80000, kStep = 1.0;

// Takes offsets from the grid's corner, not survey coordinates. The product of sine and cosine
// stays within -1 to 1, so heights stay within 0 to 100; a full wave is about 232 long in x and
// 333 in y.
double Height(double x, double y) {
    return 50 + 50 * std::sin(x / 37.0) * std::cos(y / 53.0);
}

// The data is built once, on the first call, and then shared as const. Code that hands it to
// LandXMLTriangulate, which takes a non-const object, passes a copy, so each user starts from the
// same surface.
const TLandXMLData& Surface() {
    static const TLandXMLData data = [] {
        TLandXMLData x;
        x.FVersion = 0x010400;
        x.FCheckNonManifold = true; // loop and non-manifold checks on
        TLandXMLSurfaceData s;
        s.FLandXML_Desc = "ExistingGround";
        s.FTIN.FPointList.reserve(size_t(kSide) * kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) {
                const double px = i * kStep, py = j * kStep;
                s.FTIN.FPointList.emplace_back(kX0 + px, kY0 + py, Height(px, py));
            }
        // Zero-based position in FPointList. It must match the loops above, where j runs fastest:
        // point (1, 0) is number 708.
        auto id = [](int i, int j) { return i * kSide + j; };
        s.FTIN.FFaceList.reserve(size_t(2) * (kSide - 1) * (kSide - 1));
        for (int i = 0; i + 1 < kSide; ++i)
            for (int j = 0; j + 1 < kSide; ++j) {
                // Stored order: clockwise in the mathematical plane.
                const int a = id(i, j), b = id(i, j + 1), c = id(i + 1, j + 1), d = id(i + 1, j);
                TLXMLFace f1, f2;
                // Both triangles keep the same turning sense, so they run along their shared
                // diagonal in opposite directions. In the first square a, b, c, d are 0, 1, 709,
                // 708: the first face has the edge 709 to 0, the second 0 to 709. BM_RefLinkFaces
                // relies on this to pair them.
                const int t1[3] = {a, b, c}, t2[3] = {a, c, d};
                for (int k = 0; k < 3; ++k) {
                    f1.GePointIdx[k] = f1.GePointID[k] = t1[k];
                    f2.GePointIdx[k] = f2.GePointID[k] = t2[k];
                }
                s.FTIN.FFaceList.push_back(f1);
                s.FTIN.FFaceList.push_back(f2);
            }
        x.Surfaces.push_back(std::move(s));
        return x;
    }();
    return data;
}

// Triangulates the surface once and keeps the result on the heap until the process ends. The
// benchmarks here that save, load or contour share it; a refused triangulation aborts, as none of
// them could go on without mesh 0.
TLuxFile& Job() {
    static TLuxFile* lux = [] {
        ::setenv("KEL_CONFIG_HOME", "/nonexistent-kel-bench", 1);
        // Made after KEL_CONFIG_HOME is overwritten, so whatever reads the variable from here on
        // sees that path and not the user's own setting.
        auto* l = new TLuxFile;
        TLandXMLData x = Surface();
        if (!LandXMLTriangulate(x, *l, nullptr, nullptr))
            std::abort();
        return l;
    }();
    return *lux;
}

// The save and load benchmarks share this one path. BM_RefWriteBytes adds ".ref" for its own
// output, which leaves the mesh file intact.
std::string FileName() {
    return std::filesystem::temp_directory_path().string() + "/kel_lux_bench.lux";
}

void BM_LuxSaveToFile(benchmark::State& st) {
    // Fetched before the loop, so a first call that has to triangulate is not timed.
    TLuxFile& job = Job();
    for (auto _ : st)
        job.SaveToFile(FileName());
    st.counters["bytes"] = double(std::filesystem::file_size(FileName()));
}

void BM_RefWriteBytes(benchmark::State& st) {
    // Saving and reading back happen ahead of the loop, which then times only opening, writing and
    // closing for exactly the bytes Lux produces.
    Job().SaveToFile(FileName());
    TMemoryStream m;
    m.LoadFromFile(FileName());
    for (auto _ : st) {
        std::FILE* f = std::fopen((FileName() + ".ref").c_str(), "wb");
        std::fwrite(m.Memory(), 1, size_t(m.Size()), f);
        // Closing flushes stdio's buffer, so it belongs inside the timed loop.
        std::fclose(f);
    }
}

void BM_LuxLoadFromFile(benchmark::State& st) {
    // Writes the file itself, so this benchmark also works when run alone through a filter.
    Job().SaveToFile(FileName());
    for (auto _ : st) {
        // A new object per iteration, so no load meets the contents of the one before. Its
        // construction and destruction are timed as well.
        TLuxFile f;
        f.LoadFromFile(FileName());
        benchmark::DoNotOptimize(f.MeshList().GetItems(0).Tin().FaceCount());
    }
}

void BM_RefReadBytes(benchmark::State& st) {
    Job().SaveToFile(FileName());
    for (auto _ : st) {
        std::FILE* f = std::fopen(FileName().c_str(), "rb");
        // Allocating and zero-filling the buffer is part of the measured time.
        std::vector<char> b(std::filesystem::file_size(FileName()));
        benchmark::DoNotOptimize(std::fread(b.data(), 1, b.size(), f));
        std::fclose(f);
    }
}

void BM_LandXMLTriangulate(benchmark::State& st) {
    const TLandXMLData& src = Surface();
    for (auto _ : st) {
        // The copy and the empty target are made with the clock stopped. Both are destroyed at the
        // end of the iteration, when it is running again.
        st.PauseTiming();
        TLandXMLData x = src;
        TLuxFile lux;
        st.ResumeTiming();
        if (!LandXMLTriangulate(x, lux, nullptr, nullptr))
            st.SkipWithError("refused");
        benchmark::DoNotOptimize(lux.MeshList().GetItems(0).Tin().FaceCount());
    }
}

// Mates of every half-edge through a hash of (start, end).
void BM_RefLinkFaces(benchmark::State& st) {
    const auto& s = Surface().Surfaces[0].FTIN;
    for (auto _ : st) {
        std::unordered_map<uint64_t, int> edges;
        // Room for three directed edges per face, 2 999 094 in all, so the table does not rehash
        // while it is filled.
        edges.reserve(s.FFaceList.size() * 3);
        // Half-edge k of face f has the index f * 3 + k; -1 stays where no neighbour exists, as on
        // the surface's border.
        std::vector<int> mate(s.FFaceList.size() * 3, -1);
        for (size_t f = 0; f < s.FFaceList.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = uint32_t(s.FFaceList[f].GePointIdx[k]),
                               b = uint32_t(s.FFaceList[f].GePointIdx[(k + 1) % 3]);
                // A neighbour runs along the shared edge the other way, so the key is looked up
                // reversed. Half-edge 2 (709 to 0) is stored first; half-edge 3 (0 to 709) then
                // finds it, and the two entries are set to each other.
                auto it = edges.find((uint64_t(b) << 32) | a);
                if (it != edges.end()) {
                    mate[f * 3 + size_t(k)] = it->second;
                    mate[size_t(it->second)] = int(f * 3 + size_t(k));
                }
                edges.emplace((uint64_t(a) << 32) | b, int(f * 3 + size_t(k)));
            }
        benchmark::DoNotOptimize(mate.data());
    }
}

void BM_MakeContour(benchmark::State& st) {
    // The argument counts tenths: 10 gives a pitch of 1.0 and 1 gives 0.1. BM_RefCutFaces must
    // derive it the same way for the pairs to compare.
    const double pitch = st.range(0) / 10.0;
    TDwaDelaunay& mesh = Job().MeshList().GetItems(0);
    size_t lines = 0;
    for (auto _ : st) {
        TDwaContour c;
        c.MakeContour(mesh, pitch, 3, 0.1);
        lines = c.ContourList().size();
    }
    st.counters["lines"] = double(lines);
}

// Every face cut at every level it spans, the cut points only.
void BM_RefCutFaces(benchmark::State& st) {
    const double pitch = st.range(0) / 10.0;
    TDwaDelaunay& mesh = Job().MeshList().GetItems(0);
    for (auto _ : st) {
        std::vector<TPointX> cuts;
        for (TFaceLoop* F : mesh.Tin().Faces())
            for (int i = 0; i < 3; ++i) {
                const dVertex& a = F->Edge(i)->FStart->Vertex;
                const dVertex& b = F->Edge((i + 1) % 3)->FStart->Vertex;
                // A level edge has no single crossing, and the division below would be by zero.
                if (a.z == b.z)
                    continue;
                // j is a whole level number, so heights come from j * pitch and no rounding error
                // builds up. With ends at 12.3 and 14.1 and pitch 1, j takes 13 and 14; for 13, t
                // is 0.7 / 1.8, about 0.39. An edge inside the surface is cut once from each of
                // its two faces.
                for (double j = std::ceil(std::min(a.z, b.z) / pitch);
                     j <= std::floor(std::max(a.z, b.z) / pitch); ++j) {
                    const double t = (j * pitch - a.z) / (b.z - a.z);
                    cuts.emplace_back(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, j * pitch);
                }
            }
        benchmark::DoNotOptimize(cuts.data());
    }
}

} // namespace

// With a fixed count the library need not call the function repeatedly to find one, so the
// preparation ahead of the loops is not repeated for that.
BENCHMARK(BM_LuxSaveToFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefWriteBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LuxLoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefReadBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LandXMLTriangulate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RefLinkFaces)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MakeContour)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_RefCutFaces)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("saving the mesh file, beside writing its bytes", "BM_LuxSaveToFile", "BM_RefWriteBytes");
KEL_BENCH_RATIO("loading the mesh file, beside reading its bytes", "BM_LuxLoadFromFile", "BM_RefReadBytes");
KEL_BENCH_RATIO("LandXML surface triangulation, beside linking the faces through an edge hash",
                "BM_LandXMLTriangulate", "BM_RefLinkFaces");
// The part after the slash is the Arg value of the run, so these names must follow any change to
// the registrations above.
KEL_BENCH_RATIO("contours at 10 levels, beside cutting every face", "BM_MakeContour/10", "BM_RefCutFaces/10");
KEL_BENCH_RATIO("contours at 1 level, beside cutting every face", "BM_MakeContour/1", "BM_RefCutFaces/1");
