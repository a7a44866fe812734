// The route slope result file of a 10 km route: both sides, fill and cut
// with 4 slope tiers and their berms each, one cross-section line every
// 0.8 m (about 4.5 * 10^5 shared vertices and 1.2 * 10^6 face loops),
// saved and loaded in memory and loaded from its file beside the same
// numbers written and read as flat arrays through the same stream helpers;
// and the outlines of every layer of a side.
#include "bench/MemoryUse.h"
#include "core/base/CacheStream.h"
#include "core/base/ProgramHeap.h"
#include "core/base/Stream.h"
#include "viewer/slopegen/OrvODNNorimen20.h"

#include "bench/Ratio.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace kel;

namespace {

// The heap settings both programs make at their start.
[[maybe_unused]] const bool kProgramHeap = KeepProgramHeap();

using kel::bench::PeakRssKiB;

constexpr int kLines = 12500; // 10 km at 0.8 m
constexpr double kPitch = 0.8;
constexpr int kTiers = 4;

// The layers of one side and kind: layer k's lines run from the outer edge
// of layer k - 1, so neighbouring layers share their edge vertices; every
// strip has two origin triangles and one clip loop, and no line has an
// attach line.
void Layers(TaoStdEarthList& L, const TAOExPointsList& Start) {
    const double sign = L.FLr == 0 ? 1.0 : -1.0;
    const double fall = L.FMk == 0 ? -1.0 : 1.0;
    double offset = 0, height = 0;
    for (int layer = 0; layer < 2 * kTiers; ++layer) {
        const bool berm = layer % 2 == 1;
        TaoStdEarthData& d = L.Add();
        d.InitData(L.FLr, L.FMk, layer / 2, berm ? nkKdn : nkNori);
        d.SetVertexList(Start);
        TaoStdEarthArea& a = d.EarthFace();
        TAOExPoints& e = *d.PointsList().Items(0);
        const double w = berm ? 1.5 : 7.0, h = berm ? 0.1 : 5.0;
        for (int i = 0; i < e.Count(); ++i) {
            const TAOExPoint* p = e.Items(i);
            TMakePolyline poly;
            poly.AddPoint(p->dx, p->dy + sign * offset, p->dz + fall * height);
            poly.AddPoint(p->dx, p->dy + sign * (offset + w), p->dz + fall * (height + h));
            a.Add().SetData(e.Items(i), poly);
        }
        for (int i = 0; i + 1 < a.Count(); ++i) {
            TaoStdEarthLine& l0 = a.Items(i);
            TaoStdEarthLine& l1 = a.Items(i + 1);
            // Linked as the generator links a strip's lines; lines without
            // attach faces keep their attach lists unlinked.
            l0.Face().FNext = &l1;
            l1.Face().FPrev = &l0;
            TaoStdEarthLineFace& f = l0.Face().Add();
            f.AddTin(l0.First(), l0.Last(), l1.Last());
            f.AddTin(l0.First(), l1.Last(), l1.First());
            auto* c = new TaoVertexList(false);
            c->AddItem(l0.First());
            c->AddItem(l0.Last());
            c->AddItem(l1.Last());
            c->AddItem(l1.First());
            c->IsEnabled = true;
            f.AddClipPoly(c);
        }
        TAOEarth def;
        def.InitData(L.FMk);
        auto info = std::make_unique<TEarthInfoData>();
        info->Earth().Assign(def);
        d.EarthInfoList().Add(std::move(info));
        offset += w;
        height += h;
    }
}

// AEach of the origin and the clip loops of every face of the layers of L.
template <class F> void EachFaceLoopList(const TaoStdEarthList& L, F&& AEach) {
    for (int i = 0; i < L.Count(); ++i) {
        const TaoStdEarthArea& a = L.Items(i).EarthFace();
        for (int j = 0; j < a.Count(); ++j)
            for (int f = 0; f < a.Items(j).Face().Count(); ++f) {
                const TaoStdEarthLineFace& face = a.Items(j).Face().Items(f);
                AEach(face.AddrOrigin());
                AEach(face.AddrClipData());
            }
    }
}

struct Route {
    TOrvODNnorimenList list;
    std::vector<std::uint8_t> image;
    // The same numbers as flat arrays: vertices per dictionary, loops as
    // vertex numbers.
    std::vector<std::vector<double>> xyz;
    std::vector<std::vector<std::int32_t>> loops;
    int vertices = 0, faceLoops = 0;
    Route() {
        list.InitData();
        for (int lr = 0; lr < 2; ++lr) {
            TOrvODNnorimenData& s = list.Items(lr);
            TAOExPoints* e = s.RefPoint().NewPoints();
            for (int i = 0; i < kLines; ++i) {
                auto* p = new TAOExPoint(e);
                const double sta = i * kPitch;
                p->SetData(TPointX(-20000 + sta, 30000 + (lr == 0 ? 5 : -5), 40 + 0.01 * sta), sta, 0, 1.5);
                e->Add(p);
            }
            e->SetData(0, (kLines - 1) * kPitch);
            for (int mk = 0; mk < 2; ++mk)
                Layers(s.GetEarthList(mk), s.RefPoint());
        }
        TMemoryStream m;
        list.SaveToStream(m);
        image = m.Bytes();
        for (int lr = 0; lr < 2; ++lr)
            for (int mk = 0; mk < 2; ++mk) {
                TaoStdEarthList& L = list.Items(lr).GetEarthList(mk);
                std::vector<double> v;
                for (const TPointX& k : L.Vertex().Keys()) {
                    v.push_back(k.dX);
                    v.push_back(k.dY);
                    v.push_back(k.dZ);
                }
                vertices += L.Vertex().Count();
                std::vector<std::int32_t> l;
                EachFaceLoopList(L, [&](const TaoVertexListList& set) {
                    for (int k = 0; k < set.Count(); ++k) {
                        l.push_back(set[k].Count());
                        for (int q = 0; q < set[k].Count(); ++q)
                            l.push_back(set[k].GetVertexRec(q)->Attr);
                        ++faceLoops;
                    }
                });
                xyz.push_back(std::move(v));
                loops.push_back(std::move(l));
            }
    }
};

Route& TheRoute() {
    static Route r;
    return r;
}

void Counters(benchmark::State& state, std::size_t bytes) {
    Route& r = TheRoute();
    state.counters["MB_per_s"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vertices"] = r.vertices;
    state.counters["face_loops"] = r.faceLoops;
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRssKiB()) / 1024.0;
}

void Save(benchmark::State& state) {
    Route& r = TheRoute();
    for (auto _ : state) {
        TMemoryStream m;
        r.list.SaveToStream(m);
        benchmark::DoNotOptimize(m.Size());
    }
    Counters(state, r.image.size());
}

// The file's image loaded into l as the program loads it; a failure ends the
// case.
void LoadImage(benchmark::State& state, const std::vector<std::uint8_t>& image, TOrvODNnorimenList& l) {
    TMemoryStream m(image);
    if (!l.TryLoadFromStream(m))
        state.SkipWithError(l.LastError().c_str());
}

void Load(benchmark::State& state) {
    Route& r = TheRoute();
    for (auto _ : state) {
        TOrvODNnorimenList l;
        LoadImage(state, r.image, l);
        benchmark::DoNotOptimize(l.Count());
    }
    Counters(state, r.image.size());
}

// Load, then every face loop asked for, as drawing the faces asks.
void LoadAndUse(benchmark::State& state) {
    Route& r = TheRoute();
    long vertices = 0;
    for (auto _ : state) {
        TOrvODNnorimenList l;
        LoadImage(state, r.image, l);
        vertices = 0;
        for (int lr = 0; lr < l.Count(); ++lr)
            for (int mk = 0; mk < 2; ++mk)
                EachFaceLoopList(l.Items(lr).GetEarthList(mk), [&](const TaoVertexListList& set) {
                    for (int k = 0; k < set.Count(); ++k)
                        vertices += set[k].Count();
                });
        benchmark::DoNotOptimize(vertices);
    }
    Counters(state, r.image.size());
    state.counters["loop_vertices"] = static_cast<double>(vertices);
}

// Load, then the file saved again, as a project opened and saved does.
void LoadAndSave(benchmark::State& state) {
    Route& r = TheRoute();
    for (auto _ : state) {
        TOrvODNnorimenList l;
        LoadImage(state, r.image, l);
        TMemoryStream out;
        l.SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    Counters(state, r.image.size());
}

void FlatSave(benchmark::State& state) {
    Route& r = TheRoute();
    std::size_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream m;
        for (std::size_t k = 0; k < r.xyz.size(); ++k) {
            WriteValue(m, static_cast<std::int32_t>(r.xyz[k].size()));
            for (double v : r.xyz[k])
                WriteValue(m, v);
            WriteValue(m, static_cast<std::int32_t>(r.loops[k].size()));
            for (std::int32_t v : r.loops[k])
                WriteValue(m, v);
        }
        bytes = static_cast<std::size_t>(m.Size());
        benchmark::DoNotOptimize(bytes);
    }
    Counters(state, bytes);
}

// The flat arrays' bytes.
std::vector<std::uint8_t> FlatBytes() {
    Route& r = TheRoute();
    TMemoryStream src;
    for (std::size_t k = 0; k < r.xyz.size(); ++k) {
        WriteValue(src, static_cast<std::int32_t>(r.xyz[k].size()));
        for (double v : r.xyz[k])
            WriteValue(src, v);
        WriteValue(src, static_cast<std::int32_t>(r.loops[k].size()));
        for (std::int32_t v : r.loops[k])
            WriteValue(src, v);
    }
    return src.Bytes();
}

// The flat arrays read from S through the stream helpers.
void ReadFlat(TStream& S) {
    Route& r = TheRoute();
    std::vector<std::vector<double>> xyz(r.xyz.size());
    std::vector<std::vector<std::int32_t>> loops(r.loops.size());
    for (std::size_t k = 0; k < r.xyz.size(); ++k) {
        std::int32_t n = 0;
        ReadValue(S, n);
        xyz[k].resize(static_cast<std::size_t>(n));
        for (double& v : xyz[k])
            ReadValue(S, v);
        ReadValue(S, n);
        loops[k].resize(static_cast<std::size_t>(n));
        for (std::int32_t& v : loops[k])
            ReadValue(S, v);
    }
    benchmark::DoNotOptimize(xyz.data());
}

void FlatLoad(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = FlatBytes();
    for (auto _ : state) {
        TMemoryStream m(bytes);
        ReadFlat(m);
    }
    Counters(state, bytes.size());
}

// Load and FlatLoad in turn in each iteration, each timed on its own, so
// that both see the same load of the machine: the medians of both and of
// the ratio of each pair.
void LoadBesideFlat(benchmark::State& state) {
    Route& r = TheRoute();
    const std::vector<std::uint8_t> flat = FlatBytes();
    std::vector<double> ours, reference, ratio;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        {
            TMemoryStream m(flat);
            ReadFlat(m);
        }
        const Clock::time_point t1 = Clock::now();
        {
            TOrvODNnorimenList l;
            LoadImage(state, r.image, l);
            benchmark::DoNotOptimize(l.Count());
        }
        const Clock::time_point t2 = Clock::now();
        reference.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ours.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        ratio.push_back(ours.back() / reference.back());
    }
    const auto median = [](std::vector<double> v) {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    state.counters["ours_ms"] = median(ours);
    state.counters["reference_ms"] = median(reference);
    state.counters["ratio"] = median(ratio);
}

// The files of the route and of the flat arrays, written once in a folder of
// the bench's own, removed at the end.
struct Files {
    std::filesystem::path dir;
    std::string ara, flat;
    Files() {
        dir = std::filesystem::temp_directory_path() / ("n3dara_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        ara = (dir / "ROUTE.ARA").string();
        flat = (dir / "ROUTE.FLAT").string();
        TheRoute().list.SaveToFile(ara);
        const std::vector<std::uint8_t> b = FlatBytes();
        std::ofstream(flat, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& TheFiles() {
    static Files f;
    return f;
}

// The route file read as a program reads it.
void LoadFile(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        TOrvODNnorimenList l;
        if (!l.LoadFromFile(f.ara))
            state.SkipWithError(l.LastError().c_str());
        benchmark::DoNotOptimize(l.Count());
    }
    Counters(state, TheRoute().image.size());
}

// The flat arrays' file read whole through the same buffered file stream,
// then its numbers through the stream helpers.
void FlatLoadFile(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        TDwaFileStream s(f.flat, fmOpenRead | fmShareDenyWrite);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(s.Size()));
        s.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
        TMemoryStream m(std::move(bytes));
        ReadFlat(m);
    }
    Counters(state, FlatBytes().size());
}

void OuterOfEverySideLayer(benchmark::State& state) {
    Route& r = TheRoute();
    TOrvODNnorimenData& s = r.list.Items(0);
    int loops = 0;
    for (auto _ : state) {
        loops = 0;
        for (int mk = 0; mk < 2; ++mk) {
            TaoStdEarthList& L = s.GetEarthList(mk);
            for (int i = 0; i < L.Count(); ++i) {
                TaoVertexListList outer(true);
                L.Items(i).EarthFace().GetOuter(outer, false);
                loops += outer.Count();
            }
        }
    }
    state.counters["outer_loops"] = loops;
}

} // namespace

// The flat arrays read first as well, before anything of ours ran in the
// process, so that the reference is also timed alone (after our loads it
// reads into the heap they leave).
BENCHMARK(FlatLoad)->Name("FlatLoadFirst")->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FlatSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Load)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(FlatLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadBesideFlat)->Unit(benchmark::kMillisecond)->MinTime(4.0);
BENCHMARK(FlatLoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadFile)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadAndUse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(OuterOfEverySideLayer)->Unit(benchmark::kMillisecond)->MinTime(2.0);
KEL_BENCH_RATIO("save the result file / the same numbers as flat arrays", "Save", "FlatSave");
KEL_BENCH_RATIO("load the result file / the same numbers as flat arrays", "Load", "FlatLoad");
KEL_BENCH_RATIO("load the result file / the same numbers as flat arrays read before any of ours", "Load",
                "FlatLoadFirst");
KEL_BENCH_RATIO("load the result file from its file / the flat arrays' file", "LoadFile", "FlatLoadFile");
KEL_BENCH_RATIO("load the result file and use every loop / the same numbers as flat arrays", "LoadAndUse",
                "FlatLoad");
