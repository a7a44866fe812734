// The running-speed study and the masters: an .AJT of 10,000 control
// points, 50,000 height-check entries and 50 parallel routes read and
// written (bytes per second; the reference copies the same bytes with
// memcpy), the profile drawing master of 100 patterns of 20 bands read and
// written (time per cycle), and the speed-grade model over grade sections
// (sections per second; the reference integrates the same first step
// numerically with Simpson's rule over 64 intervals).
#include "Ratio.h"
#include "engine/roaddata/AjtData.h"
#include "engine/roaddata/AjtMst.h"
#include "engine/roaddata/JspData.h"
#include "engine/roaddata/RoadDataNotice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

using namespace kel;

std::vector<uint8_t> BigStudy() {
    // Installs a handler that ignores notices. It stays in place after this function returns, so
    // it also covers the timed loads and saves.
    SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
    TAjtData d;
    for (int i = 0; i < 10000; ++i) {
        // The braces zero the fields that are not set below, so the image does not depend on
        // leftover memory.
        TTeskAJT_JCP p{};
        std::snprintf(p.name, sizeof p.name, "P%d", i);
        p.sta = i * 10.0;
        p.h = 100 + i * 0.01;
        d.JCP.push_back(p);
    }
    // The count comes first because GetList is then asked for entries by index. The entries lie 2
    // apart and reach 99998, about the same span as the control points, which end at 99990.
    d.OfkVData.SetCount(50000);
    for (int i = 0; i < 50000; ++i) {
        TOfkVSubData* e = d.OfkVData.GetList(i);
        e->Sta = i * 2.0;
        e->JH = 50;
        e->Text[0] = "L";
    }
    for (int i = 0; i < 50; ++i)
        d.ParallelInfo.AddFileName("route" + std::to_string(i) + ".ARA");
    TMemoryStream m;
    d.SaveToStream(m);
    return m.Bytes();
}

// The study is generated once, on the first call, and the read, write and memcpy benchmarks all
// work on these same bytes.
const std::vector<uint8_t>& Study() {
    static const std::vector<uint8_t> b = BigStudy();
    return b;
}

void BM_AjtRead(benchmark::State& st) {
    const auto& bytes = Study();
    // One object receives all the loads, so after the first pass it is loaded while already
    // filled.
    TAjtData d;
    for (auto _ : st) {
        TMemoryStream s(bytes.data(), bytes.size());
        d.LoadFromStream(s);
        benchmark::DoNotOptimize(d.JCPCount());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AjtRead)->Unit(benchmark::kMillisecond);

void BM_AjtWrite(benchmark::State& st) {
    const auto& bytes = Study();
    TAjtData d;
    TMemoryStream s(bytes.data(), bytes.size());
    // The object to be written is filled from the image before timing starts, so the loop contains
    // only the save.
    d.LoadFromStream(s);
    for (auto _ : st) {
        TMemoryStream m;
        d.SaveToStream(m);
        benchmark::DoNotOptimize(m.Size());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AjtWrite)->Unit(benchmark::kMillisecond);

void BM_AjtReference_Memcpy(benchmark::State& st) {
    const auto& bytes = Study();
    // The target is allocated once, outside the loop, so the reference times the bare copy without
    // allocation.
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : st) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as observed; otherwise it could drop the
        // repeated copies.
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_AjtReference_Memcpy)->Unit(benchmark::kMillisecond);

std::vector<uint8_t> BigProfileMaster() {
    SetDataNoticeHandler([](TDataNoticeKind, const std::string&) {});
    TJspData m;
    m.MakeDefault();
    // The pattern count has to be set before the loop gives each pattern its 20 bands by index.
    m.SetCountnn(100);
    for (int i = 0; i < 100; ++i)
        m.SetCountdan(i, 20);
    TMemoryStream s;
    m.SaveToStream(s);
    return s.Bytes();
}

void BM_ProfileMasterReadWrite(benchmark::State& st) {
    static const std::vector<uint8_t> bytes = BigProfileMaster();
    TJspData m;
    for (auto _ : st) {
        TMemoryStream in(bytes.data(), bytes.size());
        m.LoadFromStream(in);
        TMemoryStream out;
        m.SaveToStream(out);
        benchmark::DoNotOptimize(out.Size());
    }
    // Doubled because one cycle passes the image through twice, once in and once out.
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes.size()) * 2);
}
BENCHMARK(BM_ProfileMasterReadWrite)->Unit(benchmark::kMillisecond);

TTeskAJTMST_DATA Vehicle() {
    TAJTMST m(TAJTMST::NoLoad{});
    m.SetDefaultData();
    // Returned by value because the master is local and its entries go away with it.
    return *m.GetData(0);
}

void BM_SKoubaiZU(benchmark::State& st) {
    const TTeskAJTMST_DATA v = Vehicle();
    const double grades[8] = {0, 2, 4, -1, 3, 5, 1, 6};
    double speed = 80;
    int64_t n = 0;
    for (auto _ : st) {
        double d = 0;
        // The resulting speed is the entry speed of the next section, so the calls form a chain.
        // The masks cycle through 8 grades and 16 lengths from 300 to 1050: n = 9 takes grade 2
        // and length 750.
        speed = v.SKoubaiZU(speed, grades[n & 7], 300 + double(n & 15) * 50, 80, d);
        // Restarts the chain at 80 once the vehicle has slowed below 20, so long climbs do not
        // carry the speed further down.
        if (speed < 20)
            speed = 80;
        benchmark::DoNotOptimize(d);
        ++n;
    }
    st.SetItemsProcessed(n);
}
BENCHMARK(BM_SKoubaiZU);

// Reference: the distance of the first step by Simpson's rule, written out.
void BM_Reference_SimpsonDistance(benchmark::State& st) {
    const TTeskAJTMST_DATA v = Vehicle();
    int64_t n = 0;
    for (auto _ : st) {
        // The grade changes from pass to pass through 0, 1, 2 and 3, so the sum cannot be computed
        // once and reused for the whole loop.
        const double i = double(n & 3);
        const int k = 5;
        const double va = 80, vb = 76;
        const int steps = 64;
        // The speed falls from 80 to 76, so the step is negative: -4 / 64 = -0.0625.
        const double h = (vb - va) / steps;
        double sum = 0;
        for (int j = 0; j <= steps; ++j) {
            const double s = va + j * h;
            const double F = 270.0 / v.GIA[k] * v.eta[k] * v.PS;
            const double x = s / v.GIA[k] - 0.6;
            // Drive force, a parabola in the scaled speed x, less rolling, grade and air
            // resistance; the integrand is speed over this net force.
            const double net =
                F * (1.2 - 1.3 * x * x) - (1000 * v.Mu + 10 * i + v.lamuda * v.S * s * s / v.W);
            // Simpson weights run 1, 4, 2, 4, ..., 2, 4, 1 over 65 points. The pattern closes
            // properly only for an even number of steps.
            sum += s / net * (j == 0 || j == steps ? 1 : (j % 2 ? 4 : 2));
        }
        benchmark::DoNotOptimize(sum);
        ++n;
    }
    st.SetItemsProcessed(n);
}
BENCHMARK(BM_Reference_SimpsonDistance);

} // namespace

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO(".AJT read, beside memcpy of the bytes", "BM_AjtRead", "BM_AjtReference_Memcpy");
KEL_BENCH_RATIO(".AJT write, beside memcpy of the bytes", "BM_AjtWrite", "BM_AjtReference_Memcpy");
KEL_BENCH_RATIO("speed-grade model, beside Simpson's distance", "BM_SKoubaiZU",
                "BM_Reference_SimpsonDistance");
