// LAZ point clouds (engine/gisimport LazFile.h) against the plain LAS path
// over the same points:
// - 10^7 points of a road corridor (format 3, chunks of 50,000 points)
//   held in memory, decoded into records by the reader on one worker (the
//   calling thread, two chunks together) and on eight of the module's pool,
//   against the LAS reader over
//   the same records, and against laz-perf (WebAssembly, under node:
//   bench/tools/lazperf_decode.js, timed inside node) decoding the same
//   file; laz-perf comes from the npm folder of the source's build/
//   (`make deps`) or $KEL_NPM_DIR;
// - the conversion with thinning (0.5 m cells) of such a cloud from a
//   file on disk, LAZ against LAS, with the time and the peak resident size
//   of each run: 10^7 points, and 10^8 (a LAS file of 3.4 GB, written
//   beside the program and removed after).
// The points are a road corridor: 100 points/m^2, 20 m wide, in scan order.
// The decode runs, ours and laz-perf's, go over a second cloud of 10^7
// points as well: terrain in an airborne scanner's order (scan lines across
// the flight, forth and back), up to four returns a pulse over vegetation,
// intensities, scan angles and colours varying point by point, GPS times
// of irregular steps with gaps at the lines' ends.
#include "Ratio.h"
#include "bench/MemoryUse.h"
#include "bench/ViewStream.h"
#include <benchmark/benchmark.h>

#include "engine/gisimport/LasFile.h"
#include "engine/gisimport/LazFile.h"
#include "engine/gisimport/PointToDov.h"
#include "engine/gisimport/TxtFileData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace kel;
using kel::bench::CorridorPlace;
using kel::bench::PeakRssKiB;
using kel::bench::ResetPeakRss;
using kel::bench::StatusKiB;
using kel::bench::TViewStream;

// KEL_LAZ_BENCH_POINTS sets a smaller cloud for the decode runs (for a
// run under an instruction counter).
const int64_t kPoints = [] {
    const char* e = std::getenv("KEL_LAZ_BENCH_POINTS");
    return e && std::atoll(e) > 0 ? int64_t(std::atoll(e)) : int64_t(10000000);
}();
const double kScale[3] = {0.001, 0.001, 0.001}, kOffset[3] = {0, 0, 0};

// Point i of the corridor with smooth colours, as a scan's change slowly.
TLasPoint CorridorPoint(int64_t i) {
    uint64_t h = 0;
    TLasPoint p = CorridorPlace(i, h);
    p.Red = uint16_t(20000 + 10000 * std::sin(p.X * 0.3));
    p.Green = uint16_t(p.Red + (h >> 56));
    p.Blue = uint16_t(p.Red / 2);
    return p;
}

void WriteCloud(TStream& s, uint32_t chunk, int64_t points = kPoints) {
    TLasWriter w(s, 3, kScale, kOffset, chunk);
    for (int64_t i = 0; i < points; ++i)
        w.Add(CorridorPoint(i));
    w.Finish();
}

// The record (format 3) of each return of pulse j of the terrain cloud; the
// returns of a pulse, first to last, share its time.
class TTerrainScan {
public:
    // Appends the records of the next pulse to Out; their count.
    int Pulse(std::vector<uint8_t>& Out) {
        const uint64_t h = kel::bench::Mix(FPulse ^ 0x5EEDull);
        const int64_t line = FPulse / kLine, at = FPulse % kLine;
        ++FPulse;
        // Forth and back across the flight, 0.5 m apart, jittered.
        const int64_t across = line % 2 ? kLine - 1 - at : at;
        const double x = double(across) * 0.5 + double(h & 0xFFF) / 4096.0 * 0.2;
        const double y = double(line) * 0.6 + double((h >> 12) & 0xFFF) / 4096.0 * 0.2;
        const double ground = 120 + 8 * std::sin(x * 0.013) * std::cos(y * 0.009) +
                              2 * std::sin(x * 0.11 + y * 0.07) + double((h >> 24) & 0xFF) / 255.0 * 0.05;
        // Vegetation in patches: up to four returns, the canopy first.
        const double veg = std::sin(x * 0.05) * std::sin(y * 0.04);
        const int n = veg > 0.3 ? 1 + int((h >> 32) % 4) : (h >> 32) % 16 == 0 ? 2 : 1;
        const double canopy = veg > 0 ? 6 + 10 * veg : 1.5;
        // Pulses about 10 us apart, some missed, 2 ms between the lines.
        FTime += 1e-5 * (1 + double((h >> 40) & 0xFF) / 2560.0) + ((h >> 48) % 32 == 0 ? 1e-5 : 0) +
                 (at == 0 ? 2e-3 : 0);
        const double angle = (double(across) / double(kLine - 1) - 0.5) * 40;
        const double albedo = 0.5 + 0.3 * std::sin(x * 0.021 + 1) * std::sin(y * 0.017);
        for (int r = 1; r <= n; ++r) {
            const uint64_t g = kel::bench::Mix(h + uint64_t(r));
            const bool last = r == n;
            const double z =
                last ? ground
                     : ground + canopy * (1 - double(r - 1) / double(n)) + double(g & 0xFFF) / 4096.0;
            uint8_t rec[34] = {};
            Put32(rec, int32_t(std::lround(x / kScale[0])));
            Put32(rec + 4, int32_t(std::lround(y / kScale[1])));
            Put32(rec + 8, int32_t(std::lround(z / kScale[2])));
            const uint16_t intensity = uint16_t((last ? 900 * albedo : 350.0 / n) + double(g >> 54) * 0.5);
            std::memcpy(rec + 12, &intensity, 2);
            rec[14] = uint8_t(r | (n << 3) | ((line % 2) << 6) | ((at == 0 || at == kLine - 1) << 7));
            rec[15] = uint8_t(last ? 2 : z - ground > 5 ? 5 : z - ground > 2 ? 4 : 3);
            rec[16] = uint8_t(int8_t(std::lround(angle)));
            rec[17] = 0;
            const uint16_t source = uint16_t(1 + line / 1000);
            std::memcpy(rec + 18, &source, 2);
            std::memcpy(rec + 20, &FTime, 8);
            // An orthophoto's colour under the point, 8 bits scaled to 16.
            const double shade = last ? albedo : 0.35 + 0.1 * veg;
            const uint16_t rgb[3] = {uint16_t(Byte(shade * 200 + double((g >> 8) & 15)) * 256),
                                     uint16_t(Byte(shade * 230 + double((g >> 12) & 15)) * 256),
                                     uint16_t(Byte(shade * 150 + double((g >> 16) & 31)) * 256)};
            std::memcpy(rec + 28, rgb, 6);
            Out.insert(Out.end(), rec, rec + 34);
        }
        return n;
    }

private:
    static constexpr int64_t kLine = 500;
    static void Put32(uint8_t* p, int32_t v) { std::memcpy(p, &v, 4); }
    static unsigned Byte(double v) { return v <= 0 ? 0u : v >= 255 ? 255u : unsigned(v); }
    uint64_t FPulse = 0;
    double FTime = 400000.0;
};

const std::vector<uint8_t>& TerrainBytes() {
    static const std::vector<uint8_t> packed = [] {
        TMemoryStream m;
        TLasWriter w(m, 3, kScale, kOffset, kLazDefaultChunk);
        TTerrainScan scan;
        std::vector<uint8_t> recs;
        for (int64_t i = 0; i < kPoints;) {
            recs.clear();
            const int n = int(std::min<int64_t>(scan.Pulse(recs), kPoints - i));
            for (int r = 0; r < n; ++r)
                w.AddRecord(recs.data() + 34 * r);
            i += n;
        }
        w.Finish();
        return m.Bytes();
    }();
    return packed;
}

const std::vector<uint8_t>& CloudBytes(bool laz) {
    static const std::vector<uint8_t> las = [] {
        TMemoryStream m;
        WriteCloud(m, 0);
        return m.Bytes();
    }();
    static const std::vector<uint8_t> packed = [] {
        TMemoryStream m;
        WriteCloud(m, kLazDefaultChunk);
        return m.Bytes();
    }();
    return laz ? packed : las;
}

// Every record of the cloud through the reader; range 0: the workers that
// decode chunks (0 for the LAS file).
void ReadAll(benchmark::State& state, bool laz, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        TViewStream s(bytes);
        TLasReader r(s);
        if (laz)
            r.Laz()->SetParallelChunks(int(state.range(0)));
        uint64_t sum = 0;
        const uint8_t* p = nullptr;
        size_t n;
        while ((n = r.ReadRaw(p, 8192)) > 0)
            sum += p[(n - 1) * r.Header().RecordLength];
        benchmark::DoNotOptimize(sum);
    }
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_LazDecode(benchmark::State& state) {
    ReadAll(state, true, CloudBytes(true));
}
BENCHMARK(BM_LazDecode)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_LazDecodeTerrain(benchmark::State& state) {
    ReadAll(state, true, TerrainBytes());
}
BENCHMARK(BM_LazDecodeTerrain)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Reference_LasRead(benchmark::State& state) {
    ReadAll(state, false, CloudBytes(false));
}
BENCHMARK(BM_Reference_LasRead)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
KEL_BENCH_RATIO("LAZ decode, one worker, against the LAS read", "BM_LazDecode/1", "BM_Reference_LasRead/0");

// laz-perf decodes the same file: node runs the decode three times and
// reports the mean, which is this benchmark's (manual) time. The byte sum
// of its records must be that of ours.
void LazPerfDecode(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    const char* env = std::getenv("KEL_NPM_DIR");
    const std::filesystem::path npm = env && *env ? env : KEL_SOURCE_DIR "/build/npm";
    if (!std::filesystem::is_directory(npm / "node_modules" / "laz-perf")) {
        state.SkipWithError(("laz-perf is not installed in " + npm.string() + " (make deps)").c_str());
        return;
    }
    uint32_t ours = 0;
    {
        TViewStream s(bytes);
        TLasReader r(s);
        const uint8_t* p = nullptr;
        size_t n;
        while ((n = r.ReadRaw(p, 8192)) > 0)
            for (size_t i = 0; i < n * r.Header().RecordLength; ++i)
                ours += p[i];
    }
    const std::string file = (std::filesystem::current_path() / "bench_lazperf.laz").string();
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    const std::string cmd =
        "node " KEL_SOURCE_DIR "/bench/tools/lazperf_decode.js '" + npm.string() + "' '" + file + "' 3";
    for (auto _ : state) {
        FILE* p = popen(cmd.c_str(), "r");
        double ms = 0;
        unsigned long sum = 0;
        const int got = p ? std::fscanf(p, "%lf %lu", &ms, &sum) : 0;
        if (p)
            pclose(p);
        if (got != 2 || uint32_t(sum) != ours) {
            state.SkipWithError("laz-perf did not decode the cloud to our records");
            break;
        }
        state.SetIterationTime(ms / 1000);
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_Reference_LazPerf(benchmark::State& state) {
    LazPerfDecode(state, CloudBytes(true));
}
BENCHMARK(BM_Reference_LazPerf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
KEL_BENCH_RATIO("LAZ decode, one worker, against laz-perf (WebAssembly)", "BM_LazDecode/1",
                "BM_Reference_LazPerf");

void BM_Reference_LazPerfTerrain(benchmark::State& state) {
    LazPerfDecode(state, TerrainBytes());
}
BENCHMARK(BM_Reference_LazPerfTerrain)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
KEL_BENCH_RATIO("LAZ decode of the terrain, one worker, against laz-perf (WebAssembly)",
                "BM_LazDecodeTerrain/1", "BM_Reference_LazPerfTerrain");
KEL_BENCH_RATIO("LAZ decode, 8 workers, against the LAS read", "BM_LazDecode/8", "BM_Reference_LasRead/0");

// The conversion with thinning of a cloud of range(0) points from a file
// on disk.
void Thin(benchmark::State& state, bool laz) {
    const int64_t points = state.range(0);
    const std::string in =
        (std::filesystem::current_path() / (laz ? "bench_laz.laz" : "bench_laz.las")).string();
    const std::string out = (std::filesystem::current_path() / "bench_laz.dov").string();
    {
        TFileStream f(in, fmCreate);
        WriteCloud(f, laz ? kLazDefaultChunk : 0, points);
    }
    const bool own = ResetPeakRss();
    const int64_t before = StatusKiB("VmRSS:");
    for (auto _ : state) {
        TTxtFileData d;
        d.IsLas = true;
        if (!d.PreLoadFromFile(in)) {
            state.SkipWithError("no preview");
            break;
        }
        d.IsPCDownSample = true;
        d.PCDownSampleSize[0] = 0.5;
        d.PCDownSampleMode[0] = 0;
        TTxtCnvOption o;
        if (!brelTextFileDataToDovFile(d, out, o)) {
            state.SkipWithError("conversion failed");
            break;
        }
    }
    state.counters["file_MB"] = double(std::filesystem::file_size(in)) / 1e6;
    state.counters["peak_rss_MB"] = double(PeakRssKiB()) / 1024;
    if (own)
        state.counters["run_peak_MB"] = double(StatusKiB("VmHWM:") - before) / 1024;
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    state.SetItemsProcessed(state.iterations() * points);
}

// 10^7 and 10^8 points, one run each.
void ThinSizes(benchmark::internal::Benchmark* b) {
    b->Arg(10000000)->Arg(100000000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

void BM_LazThinned(benchmark::State& state) {
    Thin(state, true);
}
BENCHMARK(BM_LazThinned)->Apply(ThinSizes);

void BM_Reference_LasThinned(benchmark::State& state) {
    Thin(state, false);
}
BENCHMARK(BM_Reference_LasThinned)->Apply(ThinSizes);
KEL_BENCH_RATIO("LAZ thinned into a drawing against LAS, 10^7 points", "BM_LazThinned/10000000",
                "BM_Reference_LasThinned/10000000");
KEL_BENCH_RATIO("LAZ thinned into a drawing against LAS, 10^8 points", "BM_LazThinned/100000000",
                "BM_Reference_LasThinned/100000000");

} // namespace
