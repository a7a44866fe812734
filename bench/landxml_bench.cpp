// LandXML surfaces of a 708 x 708 grid TIN (501,264 points, 999,698 faces,
// about 59 MB): writing the document by the surface writer, and loading it
// with the surface model built (LoadFromXML + MakeSurfDatas), with the peak
// resident size; beside them xmllint --noout and --stream on the same file
// as floors.
#include "engine/landxml/LandXMLData.h"
#include "engine/landxml/LandXMLWriter.h"
#include "engine/tin/DwaDelaunay.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
        const std::string n = (std::filesystem::temp_directory_path() / "kel_landxml_bench.xml").string();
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

void BM_LoadAndMakeSurfDatas(benchmark::State& state) {
    const std::string& file = File();
    size_t faces = 0;
    for (auto _ : state) {
        kel::landxml::TLandXMLData d;
        if (!d.LoadFromFile(file) || !d.MakeSurfDatas())
            state.SkipWithError("not loaded");
        faces = d.GetSurfaceData(0).TIN.FaceList.size();
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["faces"] = double(faces);
    state.counters["peakMB"] = double(ru.ru_maxrss) / 1024;
}
BENCHMARK(BM_LoadAndMakeSurfDatas)->Unit(benchmark::kMillisecond)->Iterations(3);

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
