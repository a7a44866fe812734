// Reading and writing a 10 km road scene file, against copying the same
// bytes (the least any reader of the file must do).
#include "Ratio.h"
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include "core/base/Stream.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

const std::vector<std::uint8_t>& SceneBytes() {
    // The scene is built and saved once, on the first call, and all three benchmarks then get a
    // reference to the same bytes. The lambda returns a copy of the stream's buffer, which
    // therefore outlives the stream and the document.
    static const std::vector<std::uint8_t> bytes = [] {
        kel::TTeskAPE doc;
        kel::TSampleSceneParams p;
        p.Length = 10000;
        p.Step = 10;
        kel::BuildSampleScene(doc, p);
        kel::TMemoryStream m;
        doc.Road3DSaveToStream(m);
        return m.Bytes();
    }();
    return bytes;
}

void BM_SceneLoad10km(benchmark::State& state) {
    const auto& b = SceneBytes();
    // The document lives outside the loop, so from the second pass on each load meets the scene
    // left by the one before.
    kel::TTeskAPE doc;
    for (auto _ : state) {
        kel::TMemoryStream m;
        // Filling the stream is timed too, so a load contains one copy of the bytes, much like the
        // reference.
        m.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
        m.SetPosition(0);
        doc.Road3DLoadFromStream(m);
        benchmark::DoNotOptimize(doc.RouteList()->Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
BENCHMARK(BM_SceneLoad10km)->Unit(benchmark::kMillisecond);

void BM_SceneSave10km(benchmark::State& state) {
    const auto& b = SceneBytes();
    kel::TTeskAPE doc;
    kel::TMemoryStream in;
    in.WriteBuffer(b.data(), static_cast<int64_t>(b.size()));
    in.SetPosition(0);
    // The document to save comes from the same bytes and is read before timing starts.
    doc.Road3DLoadFromStream(in);
    for (auto _ : state) {
        kel::TMemoryStream m;
        doc.Road3DSaveToStream(m);
        benchmark::DoNotOptimize(m.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
BENCHMARK(BM_SceneSave10km)->Unit(benchmark::kMillisecond);

void BM_CopyBytes10km(benchmark::State& state) {
    const auto& b = SceneBytes();
    for (auto _ : state) {
        // The vector is allocated and zero-filled before the copy, so the reference time includes
        // both.
        std::vector<std::uint8_t> copy(b.size());
        std::memcpy(copy.data(), b.data(), b.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(b.size()));
}
BENCHMARK(BM_CopyBytes10km)->Unit(benchmark::kMillisecond);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("reading a 10 km scene, beside copying its bytes", "BM_SceneLoad10km", "BM_CopyBytes10km");
KEL_BENCH_RATIO("writing a 10 km scene, beside copying its bytes", "BM_SceneSave10km", "BM_CopyBytes10km");
