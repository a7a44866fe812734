// Boundary polylines and the surface from boring rows, one core: a polyline
// of 1 M points streamed out and back (its bytes against a plain copy of the
// same bytes: the stream costs should stay near a copy), and the ribbon of
// 10 000 boring rows along a straight alignment against the same vertices
// and index triples built directly in arrays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Ratio.h"
#include "engine/dovcalc/DovCalcConst.h"
#include "engine/subeditors/CreateJbdTin.h"
#include "engine/subeditors/RvPolyline.h"
#include "engine/tin/DwaDelaunay.h"

using namespace kel;

namespace {

constexpr int kPoints = 1000000;
constexpr int kRows = 10000;

TKelRef<IRvPolyline> BigPolyline() {
    auto p = TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create());
    p->SetCount(kPoints);
    for (int i = 0; i < kPoints; ++i)
        p->SetPoints(i, TPointX(i, -i, 0.5 * i));
    return p;
}

std::vector<uint8_t> Saved(IRvPolyline* p) {
    TMemoryStream m;
    p->SaveToStream(m);
    return m.Bytes();
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * (4 + 24 * int64_t(kPoints)));
}

void BM_StreamSave(benchmark::State& state) {
    auto p = BigPolyline();
    for (auto _ : state) {
        TMemoryStream m;
        m.SetSize(4 + 24 * int64_t(kPoints));
        m.SetPosition(0);
        p->SaveToStream(m);
        benchmark::DoNotOptimize(m.Memory());
    }
    SetBytes(state);
}
BENCHMARK(BM_StreamSave)->Unit(benchmark::kMillisecond);

void BM_StreamLoad(benchmark::State& state) {
    auto src = BigPolyline();
    const std::vector<uint8_t> bytes = Saved(src.get());
    auto p = TKelRef<IRvPolyline>::Adopt(TRvPolyline::Create());
    for (auto _ : state) {
        TMemoryStream m(bytes.data(), bytes.size());
        p->LoadFormStream(m);
        benchmark::DoNotOptimize(p->GetPointData());
    }
    SetBytes(state);
}
BENCHMARK(BM_StreamLoad)->Unit(benchmark::kMillisecond);

// The reference: the same bytes copied into a fresh buffer.
void BM_Copy(benchmark::State& state) {
    auto src = BigPolyline();
    const std::vector<uint8_t> bytes = Saved(src.get());
    for (auto _ : state) {
        std::vector<uint8_t> out(bytes.size());
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

struct TLine {
    TTeskSYU Syu{};
    std::vector<TTeskSYU_DATA> Rows;
    TLine() { SyuFromPoints({{0, 0}, {kRows + 10.0, 0}}, Syu, Rows); }
};

// Boring rows at every metre of the line, heights along a slow wave.
void AddBoringRows(TJBDItem& rows) {
    for (int i = 0; i < kRows; ++i) {
        TTeskJBD_DATA d{};
        d.sta = i + 1;
        d.jh = std::sin(i * 0.01);
        rows.Data.push_back(d);
    }
}

void BM_JbdTin(benchmark::State& state) {
    TLine line;
    TJBDItem rows;
    AddBoringRows(rows);
    TCreateJbdTin maker;
    maker.SetData(&line.Syu, rows, 10, 10);
    for (auto _ : state) {
        auto tin = maker.MakeTin();
        benchmark::DoNotOptimize(tin->Tin().FaceCount());
    }
}
BENCHMARK(BM_JbdTin)->Unit(benchmark::kMillisecond);

// The whole export's work: the surface and both files written.
void BM_JbdTinFiles(benchmark::State& state) {
    TLine line;
    TJBDItem rows;
    AddBoringRows(rows);
    TCreateJbdTin maker;
    maker.SetData(&line.Syu, rows, 10, 10);
    const std::string base = (std::filesystem::temp_directory_path() / "kel_bench_jbdtin.dat").string();
    for (auto _ : state)
        benchmark::DoNotOptimize(maker.SaveToFile(base, "bench"));
    std::filesystem::remove(std::filesystem::path(base).replace_extension(".dov"));
    std::filesystem::remove(std::filesystem::path(base).replace_extension(".lux"));
}
BENCHMARK(BM_JbdTinFiles)->Unit(benchmark::kMillisecond);

// The reference: the same ribbon's vertices and index triples in arrays.
void BM_DirectRibbon(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<double> v;
        std::vector<int> t;
        v.reserve(size_t(kRows) * 9);
        t.reserve(size_t(kRows) * 12);
        for (int i = 0; i < kRows; ++i) {
            const double x = i + 1, z = std::sin(i * 0.01);
            for (double y : {0.0, -10.0, 10.0})
                v.insert(v.end(), {x, y, z});
            if (i > 0) {
                const int p = 3 * (i - 1), c = 3 * i;
                t.insert(t.end(), {p, c, c + 1, p, c + 1, p + 1, c, p, c + 2, p, p + 2, c + 2});
            }
        }
        benchmark::DoNotOptimize(t.data());
    }
}
BENCHMARK(BM_DirectRibbon)->Unit(benchmark::kMillisecond);

KEL_BENCH_RATIO("polyline of 1 M points saved to a stream, against a copy of its bytes", "BM_StreamSave",
                "BM_Copy");
KEL_BENCH_RATIO("polyline of 1 M points loaded from a stream, against a copy of its bytes", "BM_StreamLoad",
                "BM_Copy");
KEL_BENCH_RATIO("ribbon surface of 10 000 boring rows, against the same arrays built directly", "BM_JbdTin",
                "BM_DirectRibbon");

} // namespace
