// The XML layer on a LandXML surface of a million faces (about 60 MB):
// loading into a document, and loading plus a walk over every face node
// reading its three point indices; beside each, the same work done with
// pugixml directly (the same parse options as the layer), as the reference.
// Every byte of the layer's input is checked to be UTF-8 before it is
// parsed; pugixml alone checks nothing. BM_AlternatingWithPugi runs both
// sides one after the other in every iteration, so that a loaded machine
// falls on both alike.
#include "Ratio.h"
#include "core/base/XMLDocument.h"
#include "core/base/XMLNodeView.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <malloc.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

namespace {

// Freed memory stays with the process (as in a program that loads one
// document after another), so that a load does not fault its few hundred
// megabytes of tree pages in afresh each time: otherwise the kernel's page
// faults, not the parse, decide the times of both sides alike.
[[maybe_unused]] const bool kKeepHeap = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    return true;
}();

constexpr int kFaces = 1000000;
constexpr int kPoints = 700000;

const std::string& SurfaceXml() {
    static const std::string xml = [] {
        std::string s;
        s.reserve(64u << 20);
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
             "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" "
             "volumeUnit=\"cubicMeter\"/></Units>\n"
             "<Surfaces><Surface name=\"TIN\"><Definition surfType=\"TIN\">\n<Pnts>\n";
        std::uint64_t r = 12345;
        auto next = [&r] {
            r = r * 6364136223846793005ull + 1442695040888963407ull;
            return r >> 33;
        };
        char buf[128];
        for (int i = 1; i <= kPoints; ++i) {
            // Plane-rectangular coordinates in metres, millimetre resolution.
            double x = -150000.0 + static_cast<double>(next() % 300000000) / 1000.0;
            double y = -150000.0 + static_cast<double>(next() % 300000000) / 1000.0;
            double z = static_cast<double>(next() % 100000) / 1000.0;
            int n = std::snprintf(buf, sizeof buf, "<P id=\"%d\">%.3f %.3f %.3f</P>\n", i, y, x, z);
            s.append(buf, static_cast<size_t>(n));
        }
        s += "</Pnts>\n<Faces>\n";
        for (int i = 0; i < kFaces; ++i) {
            int a = 1 + static_cast<int>(next() % kPoints);
            int b = 1 + static_cast<int>(next() % kPoints);
            int c = 1 + static_cast<int>(next() % kPoints);
            int n = std::snprintf(buf, sizeof buf, "<F>%d %d %d</F>\n", a, b, c);
            s.append(buf, static_cast<size_t>(n));
        }
        s += "</Faces>\n</Definition></Surface></Surfaces>\n</LandXML>\n";
        return s;
    }();
    return xml;
}

// The three indices of a face text, summed.
inline std::int64_t SumOfIndices(std::string_view t) {
    const char* p = t.data();
    const char* end = p + t.size();
    std::int64_t sum = 0;
    for (int k = 0; k < 3; ++k) {
        while (p < end && *p == ' ')
            ++p;
        int v = 0;
        p = std::from_chars(p, end, v).ptr;
        sum += v;
    }
    return sum;
}

// The parse options of the layer (its default ones).
constexpr unsigned kLayerParseFlags = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                      pugi::parse_eol | pugi::parse_declaration | pugi::parse_pi |
                                      pugi::parse_comments | pugi::parse_doctype;

// The reference: the same walk over pugixml's own tree.
std::int64_t PugiWalkFaces(const pugi::xml_document& doc) {
    pugi::xml_node faces =
        doc.child("LandXML").child("Surfaces").child("Surface").child("Definition").child("Faces");
    std::int64_t sum = 0;
    for (pugi::xml_node f = faces.first_child(); f; f = f.next_sibling())
        sum += SumOfIndices(f.first_child().value());
    return sum;
}

std::int64_t PugiLoadAndWalk(const std::string& xml) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), kLayerParseFlags, pugi::encoding_utf8))
        return -1;
    return PugiWalkFaces(doc);
}

kel::IXMLNodePtr FacesNode(kel::IXMLDocument& doc) {
    return doc.DocumentElement()
        ->ChildNodes()
        ->Nodes("Surfaces")
        ->ChildNodes()
        ->Nodes("Surface")
        ->ChildNodes()
        ->Nodes("Definition")
        ->ChildNodes()
        ->Nodes("Faces");
}

// Reads the three indices of every face through the layer's interface
// (a node per face and a view of its text); returns their sum as a checksum.
std::int64_t WalkFaceNodes(kel::IXMLDocument& doc) {
    auto list = FacesNode(doc)->ChildNodes();
    std::int64_t sum = 0;
    const int n = list->Count();
    for (int i = 0; i < n; ++i)
        sum += SumOfIndices(list->Get(i)->TextView());
    return sum;
}

// The same through the light element views of the engine's readers.
std::int64_t WalkFaces(kel::IXMLDocument& doc) {
    const kel::TXMLNodeView faces(*FacesNode(doc));
    std::int64_t sum = 0;
    for (kel::TXMLNodeView f = faces.FirstChild(); f; f = f.NextSibling())
        sum += SumOfIndices(f.Text());
    return sum;
}

void BM_LoadSurface(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state) {
        auto doc = kel::LoadXMLData(xml);
        benchmark::DoNotOptimize(doc->DocumentElement());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(xml.size()));
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_LoadSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);

template <std::int64_t (*Walk)(kel::IXMLDocument&)> void LoadAndWalk(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state) {
        auto doc = kel::LoadXMLData(xml);
        std::int64_t sum = Walk(*doc);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(xml.size()));
    state.counters["faces"] = kFaces;
}
void BM_LoadAndWalkFaces(benchmark::State& state) {
    LoadAndWalk<WalkFaces>(state);
}
BENCHMARK(BM_LoadAndWalkFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_LoadAndWalkFaces_Nodes(benchmark::State& state) {
    LoadAndWalk<WalkFaceNodes>(state);
}
BENCHMARK(BM_LoadAndWalkFaces_Nodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same load and walk with pugixml alone.
void BM_Pugi_LoadAndWalkFaces(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state)
        benchmark::DoNotOptimize(PugiLoadAndWalk(xml));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(xml.size()));
    state.counters["faces"] = kFaces;
}
BENCHMARK(BM_Pugi_LoadAndWalkFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Pugi_LoadSurface(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(xml.data(), xml.size(), kLayerParseFlags, pugi::encoding_utf8));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(xml.size()));
}
BENCHMARK(BM_Pugi_LoadSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The walk alone (the load of a fresh document outside the timing), per face.
template <std::int64_t (*Walk)(kel::IXMLDocument&)> void WalkOnly(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    std::int64_t want = -1;
    {
        pugi::xml_document doc;
        doc.load_buffer(xml.data(), xml.size(), kLayerParseFlags, pugi::encoding_utf8);
        want = PugiWalkFaces(doc);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = kel::LoadXMLData(xml);
        state.ResumeTiming();
        const std::int64_t sum = Walk(*doc);
        if (sum != want)
            state.SkipWithError("the walk differs from pugixml's");
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFaces);
}
void BM_WalkFaces(benchmark::State& state) {
    WalkOnly<WalkFaces>(state);
}
BENCHMARK(BM_WalkFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
void BM_WalkFaces_Nodes(benchmark::State& state) {
    WalkOnly<WalkFaceNodes>(state);
}
BENCHMARK(BM_WalkFaces_Nodes)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Pugi_WalkFaces(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    pugi::xml_document doc;
    doc.load_buffer(xml.data(), xml.size(), kLayerParseFlags, pugi::encoding_utf8);
    for (auto _ : state)
        benchmark::DoNotOptimize(PugiWalkFaces(doc));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kFaces);
}
BENCHMARK(BM_Pugi_WalkFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Both sides alternately in each iteration (the side that goes first
// changes every time); their wall times and ratios (ours / pugixml).
void BM_AlternatingWithPugi(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point t0) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    };
    auto oursLoad = [&] {
        const auto t0 = Clock::now();
        {
            auto doc = kel::LoadXMLData(xml);
            benchmark::DoNotOptimize(doc->DocumentElement());
        }
        return ms(t0);
    };
    auto pugiLoad = [&] {
        const auto t0 = Clock::now();
        {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(
                doc.load_buffer(xml.data(), xml.size(), kLayerParseFlags, pugi::encoding_utf8));
        }
        return ms(t0);
    };
    std::int64_t sumOurs = 0, sumPugi = 0;
    auto oursWalk = [&] {
        const auto t0 = Clock::now();
        {
            auto doc = kel::LoadXMLData(xml);
            sumOurs = WalkFaces(*doc);
        }
        return ms(t0);
    };
    auto pugiWalk = [&] {
        const auto t0 = Clock::now();
        sumPugi = PugiLoadAndWalk(xml);
        return ms(t0);
    };
    // One untimed round first: the heap grows to its size once.
    oursWalk();
    pugiWalk();
    double load = 0, loadRef = 0, walk = 0, walkRef = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            load += oursLoad();
            loadRef += pugiLoad();
            walk += oursWalk();
            walkRef += pugiWalk();
        } else {
            loadRef += pugiLoad();
            load += oursLoad();
            walkRef += pugiWalk();
            walk += oursWalk();
        }
        oursFirst = !oursFirst;
        if (sumOurs != sumPugi)
            state.SkipWithError("the walk differs from pugixml's");
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["pugi_load_ms"] = loadRef / n;
    state.counters["walk_ms"] = walk / n;
    state.counters["pugi_walk_ms"] = walkRef / n;
    state.counters["load_ratio"] = load / loadRef;
    state.counters["load_walk_ratio"] = walk / walkRef;
}
BENCHMARK(BM_AlternatingWithPugi)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

KEL_BENCH_RATIO("load a surface", "BM_LoadSurface", "BM_Pugi_LoadSurface");
KEL_BENCH_RATIO("load and walk the faces through the views", "BM_LoadAndWalkFaces",
                "BM_Pugi_LoadAndWalkFaces");
KEL_BENCH_RATIO("load and walk the faces through the nodes", "BM_LoadAndWalkFaces_Nodes",
                "BM_Pugi_LoadAndWalkFaces");
KEL_BENCH_RATIO("walk the faces through the views", "BM_WalkFaces", "BM_Pugi_WalkFaces");
KEL_BENCH_RATIO("walk the faces through the nodes", "BM_WalkFaces_Nodes", "BM_Pugi_WalkFaces");

} // namespace
