// Throughput of the plane-geometry library's hot entries.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/mathul/Mathul.h"

namespace {

kel::TSENKEId Clothoid()
{
    kel::TSENKEId e{};
    e.mode = 3;
    e.x1 = -12000.5;
    e.y1 = 34000.25;
    e.s1 = 0.8;
    e.rs = 0;
    e.para = 150;
    e.re = 400;
    e.len = 150.0 * 150.0 / 400.0;
    return e;
}

void BM_SenkeiXYD1d_ClothoidWithOffset(benchmark::State& st)
{
    const kel::TSENKEId e = Clothoid();
    kel::THEIKOUd p{};
    p.SetData(10, 3.5, 40, 5.0);
    double t = 0, sum = 0;
    for (auto _ : st) {
        double x, y, d;
        nubSenkeiXYD1d(1, &e, &p, t, &x, &y, &d);
        sum += x + y + d;
        t += 0.37;
        if (t > e.len) t = 0;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SenkeiXYD1d_ClothoidWithOffset);

void BM_SenkeiXYD1d_EggClothoidMode0(benchmark::State& st)
{
    kel::TSENKEId e = Clothoid();
    e.rs = 800;
    e.len = nubCloAtoLd(150, 800, 400);
    kel::THEIKOUd p{};
    p.SetData(0, -2.0, 0, -2.0);
    double t = 0, sum = 0;
    for (auto _ : st) {
        double x, y, d;
        nubSenkeiXYD1d(0, &e, &p, t, &x, &y, &d);
        sum += x + y + d;
        t += 0.37;
        if (t > e.len) t = 0;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_SenkeiXYD1d_EggClothoidMode0);

void BM_InterLined(benchmark::State& st)
{
    double a = 0.1, sum = 0;
    for (auto _ : st) {
        double x, y;
        nubInterLined(2, 100, 200, a, 1.5, 300, -50, a + 1.2, -0.5, &x, &y);
        sum += x + y;
        a += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_InterLined);

void BM_Geo1xd_Clothoid(benchmark::State& st)
{
    const kel::TSENKEId e = Clothoid();
    double x0, y0, d0;
    nubSenkeiXYD1d(1, &e, nullptr, 31.0, &x0, &y0, &d0);
    double off = 0, sum = 0;
    for (auto _ : st) {
        double t1, t2;
        nubGeo1xd(1, x0 + (5 + off) * std::cos(d0), y0 - (5 + off) * std::sin(d0), &e, 0, e.len, &t1,
                  &t2);
        sum += t1;
        off += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Geo1xd_Clothoid);

void BM_Geo1xd_Straight(benchmark::State& st)
{
    kel::TSENKEId e{};
    e.mode = 1;
    e.s1 = 0.3;
    e.len = 500;
    double off = 0, sum = 0;
    for (auto _ : st) {
        double t1, t2;
        nubGeo1xd(1, 50 + off, 120, &e, 0, 500, &t1, &t2);
        sum += t1;
        off += 1e-6;
    }
    benchmark::DoNotOptimize(sum);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Geo1xd_Straight);

}  // namespace
