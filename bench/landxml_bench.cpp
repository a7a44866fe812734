// LandXML surfaces of a 708 x 708 grid TIN (501,264 points, 999,698 faces,
// about 59 MB): writing the document by the surface writer, and loading it
// with the surface model built (LoadFromXML + MakeSurfDatas), with the peak
// resident size; beside them a direct parse of the same file into arrays
// (pugixml, the points and faces read with the standard number parsers) as
// the reference, also each side with a heap of its own, and xmllint --noout
// and --stream as floors.
#include "BenchFolder.h"
#include "FreshChild.h"
#include "MemoryUse.h"
#include "Ratio.h"
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLWriter.h"
#include "engine/tin/DwaDelaunay.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kGrid = 708;

std::unique_ptr<kel::TDwaDelaunay> GridMesh() {
    auto m = std::make_unique<kel::TDwaDelaunay>();
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j)
            m->AddPoint(i * 1.0, j * 1.0, 50 + 0.01 * ((i * 7 + j * 13) % 101));
    m->VertexList().SetAttr_ListIndex();
    for (int i = 0; i + 1 < kGrid; ++i)
        for (int j = 0; j + 1 < kGrid; ++j) {
            const int a = i * kGrid + j, b = a + 1, c = a + kGrid, d = c + 1;
            m->Tin().AddTriangle(a, c, d, false, 0, true);
            m->Tin().AddTriangle(a, d, b, false, 0, true);
        }
    return m;
}

kel::TDwaDelaunay& Mesh() {
    static auto m = GridMesh();
    return *m;
}

std::string Export() {
    kel::TLandXMLInfo info;
    info.horizontalDatum = "JGD2011";
    info.horizontalCoordinateSystemName = "9";
    auto doc = kel::landxml::NewLandXMLDocument(info);
    auto surfaces = kel::landxml::FirstChildNamed(doc->DOMDocument()->doc.document_element(), "Surfaces");
    kel::landxml::WriteTinSurface(surfaces, "grid", "ExistingGround", Mesh());
    std::string s;
    doc->SaveToXML(s);
    return s;
}

const std::string& File() {
    static const std::string name = [] {
        const std::string n = (kelbench::RunFolder() / "kel_landxml_bench.xml").string();
        std::ofstream(n, std::ios::binary) << Export();
        return n;
    }();
    return name;
}

void BM_Export(benchmark::State& state) {
    Mesh();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string s = Export();
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->Iterations(3);

// One load as the product does it: the number of faces read.
size_t LoadOurs(const std::string& file) {
    kel::landxml::TLandXMLData d;
    if (!d.LoadFromFile(file) || !d.MakeSurfDatas())
        return 0;
    return d.GetSurfaceData(0).TIN.FaceList.size();
}

// The surface as a program that wanted only its numbers would read it: the
// document parsed in place, each <P> three numbers into a point array by
// its id, each <F> three ids into a face array.
size_t LoadPugixmlArrays(const std::string& file) {
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str()))
        return 0;
    std::vector<double> xyz;
    std::vector<int> ids, tri;
    for (pugi::xpath_node s : doc.select_nodes("//Surface/Definition")) {
        const pugi::xml_node def = s.node();
        for (pugi::xml_node p : def.child("Pnts").children("P")) {
            const char* t = p.child_value();
            const char* end = t + std::char_traits<char>::length(t);
            ids.push_back(p.attribute("id").as_int());
            for (int k = 0; k < 3; ++k) {
                while (t < end && (*t == ' ' || *t == '\n' || *t == '\t' || *t == '\r'))
                    ++t;
                double v = 0;
                t = std::from_chars(t, end, v).ptr;
                xyz.push_back(v);
            }
        }
        for (pugi::xml_node f : def.child("Faces").children("F")) {
            const char* t = f.child_value();
            const char* end = t + std::char_traits<char>::length(t);
            for (int k = 0; k < 3; ++k) {
                while (t < end && *t == ' ')
                    ++t;
                int v = 0;
                t = std::from_chars(t, end, v).ptr;
                tri.push_back(v);
            }
        }
    }
    benchmark::DoNotOptimize(xyz.data());
    return tri.size() / 3;
}

void BM_LoadAndMakeSurfDatas(benchmark::State& state) {
    const std::string& file = File();
    size_t faces = 0;
    for (auto _ : state)
        if ((faces = LoadOurs(file)) == 0)
            state.SkipWithError("not loaded");
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["faces"] = double(faces);
    state.counters["peakMB"] = double(ru.ru_maxrss) / 1024;
}
BENCHMARK(BM_LoadAndMakeSurfDatas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PugixmlArrays(benchmark::State& state) {
    const std::string& file = File();
    size_t faces = 0;
    for (auto _ : state)
        if ((faces = LoadPugixmlArrays(file)) == 0)
            state.SkipWithError("not parsed");
    state.counters["faces"] = double(faces);
}
BENCHMARK(BM_PugixmlArrays)->Unit(benchmark::kMillisecond)->Iterations(3);
KEL_BENCH_RATIO("surface load, 10^6 faces", "BM_LoadAndMakeSurfDatas", "BM_PugixmlArrays");

// The two runs above share one heap: what the allocator gives back or keeps
// after one side decides what the other pays for its pages. Here each side
// has a heap of its own (thread CPU time, best of the repetitions, sides in
// turn): arg 0, each run in a fresh child process that has touched none of
// the memory it needs (a session's first load); arg 1, both sides in one
// child whose allocator keeps what is freed (no trimming, no mapping of
// large blocks), each side run once unmeasured first, so that every load
// reuses memory already in place (loads of a session after the first).
void BM_SurfaceLoadOwnHeaps(benchmark::State& state) {
    const std::string& file = File();
    const bool kept = state.range(0) != 0;
    const int reps = 4;
    double ours = INFINITY, theirs = INFINITY, peakOurs = 0, peakTheirs = 0;
    bool failed = false;
    // The peak of a child above what it started with (the parent's pages).
    auto growthMb = [](const auto& load) {
        kel::bench::ResetPeakRss();
        const int64_t start = kel::bench::StatusKiB("VmRSS:");
        load();
        return double(kel::bench::StatusKiB("VmHWM:") - start) / 1024;
    };
    // Nothing of this process's freed memory is handed to a child to reuse.
    malloc_trim(0);
    for (auto _ : state) {
        if (kept) {
            double v[2] = {NAN, NAN};
            failed |= !kel::bench::InChild(
                [&](double* out) {
                    mallopt(M_MMAP_THRESHOLD, 1 << 30);
                    mallopt(M_TRIM_THRESHOLD, -1);
                    mallopt(M_TOP_PAD, 0);
                    LoadOurs(file);
                    LoadPugixmlArrays(file);
                    out[0] = out[1] = INFINITY;
                    for (int r = 0; r < reps; ++r) {
                        auto a = [&] {
                            const double c0 = kel::bench::ThreadSeconds();
                            LoadOurs(file);
                            out[0] = std::min(out[0], kel::bench::ThreadSeconds() - c0);
                        };
                        auto b = [&] {
                            const double c0 = kel::bench::ThreadSeconds();
                            LoadPugixmlArrays(file);
                            out[1] = std::min(out[1], kel::bench::ThreadSeconds() - c0);
                        };
                        kel::bench::InTurn(r, a, b);
                    }
                },
                v, 2);
            ours = v[0];
            theirs = v[1];
        } else {
            // One load in a child of its own: the best time and the peak.
            auto fresh = [&](size_t (*load)(const std::string&), double& best, double& peak) {
                double v[2] = {NAN, NAN};
                failed |= !kel::bench::InChild(
                    [&](double* out) {
                        out[1] = growthMb([&] {
                            const double c0 = kel::bench::ThreadSeconds();
                            load(file);
                            out[0] = kel::bench::ThreadSeconds() - c0;
                        });
                    },
                    v, 2);
                best = std::min(best, v[0]);
                peak = v[1];
            };
            for (int r = 0; r < reps; ++r) {
                auto a = [&] { fresh(LoadOurs, ours, peakOurs); };
                auto b = [&] { fresh(LoadPugixmlArrays, theirs, peakTheirs); };
                kel::bench::InTurn(r, a, b);
            }
        }
    }
    if (failed || !std::isfinite(ours) || !std::isfinite(theirs))
        state.SkipWithError("a child process failed");
    state.counters["ours_ms"] = ours * 1e3;
    state.counters["pugixml_ms"] = theirs * 1e3;
    state.counters["speed_vs_pugixml_cpu"] = ours > 0 ? theirs / ours : 0;
    if (!kept) {
        state.counters["peakMB_ours"] = peakOurs;
        state.counters["peakMB_pugixml"] = peakTheirs;
    }
}
BENCHMARK(BM_SurfaceLoadOwnHeaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void Xmllint(benchmark::State& state, const char* option) {
    const std::string cmd = std::string("xmllint ") + option + " '" + File() + "' >/dev/null 2>&1";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("xmllint failed");
}
void BM_XmllintNoout(benchmark::State& state) {
    Xmllint(state, "--noout");
}
void BM_XmllintStream(benchmark::State& state) {
    Xmllint(state, "--noout --stream");
}
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_XmllintStream)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
