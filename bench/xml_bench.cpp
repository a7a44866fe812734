// The XML layer on a LandXML surface of a million faces (about 60 MB):
// loading into a document, and loading plus a walk over every face node
// reading its three point indices.
#include "engine/base/XMLDocument.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string>

namespace {

constexpr int kFaces = 1000000;
constexpr int kPoints = 700000;

const std::string& SurfaceXml() {
    static const std::string xml = [] {
        std::string s;
        s.reserve(64u << 20);
        s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
             "<Units><Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\"/></Units>\n"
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

// Reads the three indices of every face; returns their sum as a checksum.
std::int64_t WalkFaces(kel::IXMLDocument& doc) {
    auto faces = doc.DocumentElement()
                     ->ChildNodes()
                     ->Nodes("Surfaces")
                     ->ChildNodes()
                     ->Nodes("Surface")
                     ->ChildNodes()
                     ->Nodes("Definition")
                     ->ChildNodes()
                     ->Nodes("Faces");
    auto list = faces->ChildNodes();
    std::int64_t sum = 0;
    const int n = list->Count();
    for (int i = 0; i < n; ++i) {
        std::string t = list->Get(i)->Text();
        const char* p = t.data();
        const char* end = p + t.size();
        for (int k = 0; k < 3; ++k) {
            while (p < end && *p == ' ') ++p;
            int v = 0;
            p = std::from_chars(p, end, v).ptr;
            sum += v;
        }
    }
    return sum;
}

void BM_LoadSurface(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state) {
        auto doc = kel::LoadXMLData(xml);
        benchmark::DoNotOptimize(doc->DocumentElement());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
    state.counters["MB"] = static_cast<double>(xml.size()) / 1e6;
}
BENCHMARK(BM_LoadSurface)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadAndWalkFaces(benchmark::State& state) {
    const std::string& xml = SurfaceXml();
    for (auto _ : state) {
        auto doc = kel::LoadXMLData(xml);
        std::int64_t sum = WalkFaces(*doc);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(xml.size()));
    state.counters["faces"] = kFaces;
}
BENCHMARK(BM_LoadAndWalkFaces)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
