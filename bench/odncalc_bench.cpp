// The cross-section slope model of a 10 km route: heads on both sides at
// every 20 m section (5 cut tiers with berms), fixed heads made from them,
// ground lines of 200 points at every section; the .AODN stream saved to
// memory and loaded from it, in bytes per second.
#include <benchmark/benchmark.h>

#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "viewer/earthwork/OrvODNNRData.h"

#include "EarthworkBenchHeads.h"

#include <cmath>

using namespace kel;

namespace {

// A project-file library that knows no file: stored names stay.
TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
TProjectModule* NoFiles() {
    static TNoFiles m;
    return &m;
}

void SetupHead(TAONrHeadData& h, int lr) {
    h.Setlr(lr);
    h.SetEarthDir(1);
    earthbench::SetFiveCutTiers(h, lr);
}

TOrvODNNRData& Model() {
    static TOrvODNNRData m;
    static bool made = false;
    if (!made) {
        made = true;
        SetProjectLibProvider(&NoFiles);
        m.Config().InitData();
        for (int lr = 0; lr < 2; ++lr) {
            TAONrHeadList& l = m.Items(lr).NrHead();
            for (int k = 0; k <= 500; ++k)
                SetupHead(*l.Items(l.Add(k * 20.0)), lr);
            m.Items(lr).NrFixHead().NrHeadToNrFixHead(l, &m.Items(lr).NrNone());
        }
        for (int i = 0; i < m.Grd().Count(); ++i) {
            TMakePolyline& g = m.Grd().Items(i).GetPoly(0);
            for (int k = 0; k < 200; ++k) {
                const double x = -100 + k;
                g.AddPoint(x, 6 + 3 * std::sin(x * 0.05 + i * 0.01), 0);
            }
        }
    }
    return m;
}

void BM_OdnSave(benchmark::State& state) {
    TOrvODNNRData& m = Model();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        TMemoryStream s;
        m.SaveToStream(s);
        bytes = s.Size();
        benchmark::DoNotOptimize(s.Memory());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OdnSave)->Unit(benchmark::kMillisecond);

void BM_OdnLoad(benchmark::State& state) {
    TMemoryStream s;
    Model().SaveToStream(s);
    const std::vector<std::uint8_t> img = s.Bytes();
    for (auto _ : state) {
        TOrvODNNRData m;
        TMemoryStream in(img);
        m.LoadFromStream(in);
        benchmark::DoNotOptimize(m.Grd().Count());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(img.size()));
}
BENCHMARK(BM_OdnLoad)->Unit(benchmark::kMillisecond);

} // namespace
