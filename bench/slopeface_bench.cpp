// The slope edges and faces of a 10 km road (both sides, 5 tiers of slope
// and berm, a section every 0.5 m: 20,001 sections, 26 edge lines a side,
// about 2 M triangles; coordinates near 3e5 m; keys at 8 decimals): the
// edges as slope edge-point lists, every triangle corner into the vertex
// dictionary beside a text round trip into a hash map of the 24 key bytes,
// the faces saved and loaded as a model list over one dictionary beside a
// raw write and read of the vertex and index arrays, the outer boundary of
// a face set with 1,000 holes, and the .ANR of 10,001 heads (5 tiers a
// side, 21-layer earth volumes) saved packed and loaded, its packing
// beside zlib's own compress2 and uncompress and zlib at level 3 (the
// packer the files had before) of the same bytes, each phase on its own.
#include "Ratio.h"
#include <benchmark/benchmark.h>

#include "core/base/ProgramHeap.h"
#include "core/base/Stream.h"
#include "core/deflate/ZLibStream.h"
#include "core/values/StaText.h"
#include "engine/tin/FaceLoops.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slopefaces/AOExPoints.h"

#include <zlib.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace kel;

namespace {

// The heap settings both programs make at their start.
[[maybe_unused]] const bool kProgramHeap = KeepProgramHeap();

constexpr int kSections = 20001;
constexpr int kLines = 26; // edge lines a side: 5 tiers of slope and berm
constexpr int kKeta = 8;

// The edges of both sides as edge-point lists: one edge per line.
TAOExPointsList& Edges() {
    static TAOExPointsList* L = [] {
        auto* l = new TAOExPointsList(true);
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < kLines; ++k) {
                TAOExPoints& e = *l->NewPoints();
                const double s = lr == 0 ? -1.0 : 1.0;
                for (int i = 0; i < kSections; ++i) {
                    const double sta = 0.5 * i;
                    const double d = s * (5.0 + k * 1.25 + 0.3 * std::sin(sta * 0.01));
                    const double z =
                        100.0 + (k % 2 == 0 ? k * 0.5 : (k - 1) * 0.5 + 0.02) + std::sin(sta * 0.002);
                    TAOExPoint p;
                    p.SetData(TPointX{300000.0 + sta + 1e-3 * d, 300000.0 + d, z}, sta, 0.0, 1.5);
                    e.AddPoint(&p);
                }
                e.SetDataAuto();
            }
        return l;
    }();
    return *L;
}

// Every triangle corner, three per triangle.
const std::vector<TPointX>& Corners() {
    static const std::vector<TPointX> c = [] {
        std::vector<TPointX> v;
        TAOExPointsList& L = Edges();
        v.reserve(size_t(2) * (kLines - 1) * (kSections - 1) * 6);
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k + 1 < kLines; ++k) {
                const TAOExPoints& a = *L[lr * kLines + k];
                const TAOExPoints& b = *L[lr * kLines + k + 1];
                for (int i = 0; i + 1 < kSections; ++i) {
                    const TPointX p0 = a[i]->PntX(), p1 = a[i + 1]->PntX(), p2 = b[i + 1]->PntX(),
                                  p3 = b[i]->PntX();
                    for (const TPointX& p : {p0, p1, p2, p0, p2, p3})
                        v.push_back(p);
                }
            }
        return v;
    }();
    return c;
}

// The reference key: each coordinate through its text at 8 decimals.
struct TKey {
    double v[3];
    bool operator==(const TKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
struct TKeyHash {
    size_t operator()(const TKey& k) const {
        uint64_t h = 1469598103934665603ull;
        const auto* b = reinterpret_cast<const unsigned char*>(k.v);
        for (size_t i = 0; i < sizeof k.v; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
        return static_cast<size_t>(h);
    }
};

double TextRound(double x) {
    const std::string t = FloatToStrDec(x, kKeta);
    double r = x;
    std::from_chars(t.data(), t.data() + t.size(), r);
    return r == 0 ? 0.0 : r;
}

void BM_EdgePoints(benchmark::State& state) {
    for (auto _ : state) {
        TMemoryStream s;
        Edges().BeginSaveStream(s);
        s.SetPosition(0);
        TAOExPointsList back;
        TAOExLoadScope scope(back, s);
        benchmark::DoNotOptimize(back.Count());
        state.SetBytesProcessed(state.bytes_processed() + s.Size() * 2);
    }
}
BENCHMARK(BM_EdgePoints)->Unit(benchmark::kMillisecond);

void BM_AddPoint(benchmark::State& state) {
    const auto& c = Corners();
    for (auto _ : state) {
        TDicVertexList d(kKeta, true);
        for (const TPointX& p : c)
            benchmark::DoNotOptimize(d.AddPoint(p));
        state.counters["vertices"] = d.Count();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}
BENCHMARK(BM_AddPoint)->Unit(benchmark::kMillisecond);

void BM_Ref_AddPoint(benchmark::State& state) {
    const auto& c = Corners();
    for (auto _ : state) {
        std::unordered_map<TKey, int, TKeyHash> m;
        for (const TPointX& p : c) {
            const TKey k{{TextRound(p.dX), TextRound(p.dY), TextRound(p.dZ)}};
            benchmark::DoNotOptimize(m.emplace(k, int(m.size())));
        }
        state.counters["vertices"] = double(m.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(c.size()));
}
BENCHMARK(BM_Ref_AddPoint)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("AddPoint of every corner", "BM_AddPoint", "BM_Ref_AddPoint");

// Keys of the dictionary against the reference on seeded values and ties.
void BM_KeysIdentical(benchmark::State& state) {
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(-3e5, 3e5);
    TDicVertexList d(kKeta, false);
    for (auto _ : state) {
        int64_t bad = 0;
        for (int i = 0; i < 1000000; ++i) {
            double x = u(rng);
            if (i % 4 == 0)
                x = std::floor(x * 1e8) / 1e8 + 0.5e-8; // a decimal tie
            const TPointX k = d.XyzRound(TPointX{x, -x, x * 1e-5});
            const double rx = TextRound(x), ry = TextRound(-x);
            bad += std::memcmp(&k.dX, &rx, 8) != 0;
            bad += std::memcmp(&k.dY, &ry, 8) != 0;
        }
        state.counters["mismatches"] = double(bad);
        if (bad)
            state.SkipWithError("keys differ from the reference");
    }
}
BENCHMARK(BM_KeysIdentical)->Unit(benchmark::kMillisecond)->Iterations(1);

struct TFaces {
    std::unique_ptr<TDicVertexList> Dict;
    std::unique_ptr<TaoModelList> Model[2];
};

TFaces& Faces() {
    static TFaces* f = [] {
        auto* r = new TFaces;
        r->Dict = std::make_unique<TDicVertexList>(kKeta, true);
        const auto& c = Corners();
        const size_t half = c.size() / 2;
        for (int lr = 0; lr < 2; ++lr) {
            r->Model[lr] = std::make_unique<TaoModelList>();
            for (size_t i = lr * half; i < (lr + 1) * half; i += 3)
                r->Model[lr]->AddTin(r->Dict->AddPoint(c[i]), r->Dict->AddPoint(c[i + 1]),
                                     r->Dict->AddPoint(c[i + 2]));
        }
        return r;
    }();
    return *f;
}

void BM_SaveLoadFaces(benchmark::State& state) {
    TFaces& f = Faces();
    for (auto _ : state) {
        TMemoryStream s;
        f.Dict->BeginSaveStream(s);
        for (auto& m : f.Model)
            m->SaveToStream(s, f.Dict.get());
        s.SetPosition(0);
        TDicVertexList d(kKeta, true);
        d.BeginLoadStream(s);
        TaoModelList a, b;
        a.LoadFromStream(s, d);
        b.LoadFromStream(s, d);
        d.EndLoadStream();
        benchmark::DoNotOptimize(b.Origin().Count());
        state.SetBytesProcessed(state.bytes_processed() + 2 * s.Size());
    }
}
BENCHMARK(BM_SaveLoadFaces)->Unit(benchmark::kMillisecond);

void BM_Ref_SaveLoadRaw(benchmark::State& state) {
    TFaces& f = Faces();
    std::vector<TPointX> vertices = f.Dict->Keys();
    std::vector<int32_t> index;
    std::unordered_map<const TVertexItem*, int32_t> no;
    for (auto& m : f.Model)
        for (int i = 0; i < m->Origin().Count(); ++i) {
            const TaoVertexList& l = m->Origin()[i];
            for (int j = 0; j < l.Count(); ++j) {
                const TVertexItem* v = l.GetVertexRec(j);
                auto it = no.emplace(v, int32_t(no.size())).first;
                index.push_back(it->second);
            }
        }
    for (auto _ : state) {
        TMemoryStream s;
        s.WriteBuffer(vertices.data(), int64_t(vertices.size() * sizeof(TPointX)));
        s.WriteBuffer(index.data(), int64_t(index.size() * 4));
        s.SetPosition(0);
        std::vector<TPointX> v2(vertices.size());
        std::vector<int32_t> i2(index.size());
        s.ReadBuffer(v2.data(), int64_t(v2.size() * sizeof(TPointX)));
        s.ReadBuffer(i2.data(), int64_t(i2.size() * 4));
        benchmark::DoNotOptimize(i2.data());
        state.SetBytesProcessed(state.bytes_processed() + 2 * s.Size());
    }
}
BENCHMARK(BM_Ref_SaveLoadRaw)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("faces saved and loaded", "BM_SaveLoadFaces", "BM_Ref_SaveLoadRaw");

void BM_GetOuter1000Holes(benchmark::State& state) {
    constexpr int n = 200;
    for (auto _ : state) {
        state.PauseTiming();
        TDicVertexList d(6, true);
        TaoFaceLoopList faces;
        int holes = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i % 6 == 3 && j % 6 == 3 && holes < 1000) {
                    ++holes;
                    continue;
                }
                TaoVertexList loop(false);
                for (const auto& p :
                     {TPointX{double(i), double(j), 0}, TPointX{double(i + 1), double(j), 0},
                      TPointX{double(i + 1), double(j + 1), 0}, TPointX{double(i), double(j + 1), 0}})
                    loop.AddItem(d.AddPoint(p));
                faces.AddFaceLoop(loop);
            }
        TaoVertexListList outer;
        state.ResumeTiming();
        faces.GetOuter(outer);
        state.counters["loops"] = outer.Count();
    }
}
BENCHMARK(BM_GetOuter1000Holes)->Unit(benchmark::kMillisecond);

std::vector<uint8_t>& AnrBytes() {
    static std::vector<uint8_t> b = [] {
        TNorimen n;
        n.SetCount(10001);
        for (int i = 0; i < n.Count(); ++i) {
            TNoriHead& h = n[i];
            h.Setsta(i * 1.0);
            for (int lr = 0; lr < 2; ++lr) {
                h.SetPata(lr, i % 2);
                h.Setkouten(lr, 1);
                h.Setdansuu(lr, 5);
                for (int t = 0; t < 5; ++t) {
                    TNoriData& d = *h.Getdata(lr, t);
                    d.noriG = 1.5 + 0.1 * t;
                    d.noriH = 5.0;
                    d.KW[2] = 1.5;
                }
                h.NoriKeisan(lr);
            }
            for (int k = 0; k < 2; ++k)
                for (int l = 0; l < kDryouLayers; ++l) {
                    TMakePolyline p;
                    p.AddPoint(0, l, 0);
                    p.AddPoint(2, l + 1, 0);
                    p.AddPoint(0, l + 2, 0);
                    h.DryouData().KMLIST.Add(k, l, p.Points());
                }
            h.DryouData().GetKMSSALL();
        }
        TMemoryStream s;
        n.SaveToStream(s);
        return s.Bytes();
    }();
    return b;
}

void BM_AnrSaveLoad(benchmark::State& state) {
    TNorimen n;
    {
        TMemoryStream s(AnrBytes());
        n.LoadFromStream(s);
    }
    for (auto _ : state) {
        TMemoryStream s;
        n.SaveToStream(s);
        TNorimen::PackStream(s);
        state.counters["packed"] = double(s.Size());
        UnpackZLib(s);
        TNorimen back;
        back.LoadFromStream(s);
        benchmark::DoNotOptimize(back.Count());
    }
}
BENCHMARK(BM_AnrSaveLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_AnrSaveLoadUnpacked(benchmark::State& state) {
    TNorimen n;
    {
        TMemoryStream s(AnrBytes());
        n.LoadFromStream(s);
    }
    for (auto _ : state) {
        TMemoryStream s;
        n.SaveToStream(s);
        s.SetPosition(0);
        TNorimen back;
        back.LoadFromStream(s);
        benchmark::DoNotOptimize(back.Count());
        state.SetBytesProcessed(state.bytes_processed() + 2 * s.Size());
    }
}
BENCHMARK(BM_AnrSaveLoadUnpacked)->Unit(benchmark::kMillisecond);

// Packed as the .ANR is and unpacked.
void BM_AnrPack(benchmark::State& state) {
    const auto& raw = AnrBytes();
    for (auto _ : state) {
        TMemoryStream s(raw);
        TNorimen::PackStream(s);
        state.counters["packed"] = double(s.Size());
        UnpackZLib(s);
        benchmark::DoNotOptimize(s.Size());
    }
}
BENCHMARK(BM_AnrPack)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The unpacking alone, and the copy of the raw bytes each packing starts
// from (the packing alone is BM_AnrPack less both).
void BM_AnrUnpack(benchmark::State& state) {
    TMemoryStream packed(AnrBytes());
    TNorimen::PackStream(packed);
    for (auto _ : state) {
        TMemoryStream s(packed.Bytes());
        UnpackZLib(s);
        benchmark::DoNotOptimize(s.Size());
    }
}
BENCHMARK(BM_AnrUnpack)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

void BM_AnrCopyRaw(benchmark::State& state) {
    const auto& raw = AnrBytes();
    for (auto _ : state) {
        TMemoryStream s(raw);
        benchmark::DoNotOptimize(s.Memory());
    }
}
BENCHMARK(BM_AnrCopyRaw)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// The packer the slope files had before: zlib at level 3, in pieces.
void BM_Ref_AnrPackZLib3(benchmark::State& state) {
    const auto& raw = AnrBytes();
    for (auto _ : state) {
        TMemoryStream s(raw);
        PackZLib(s, 3);
        state.counters["packed"] = double(s.Size());
        UnpackZLib(s);
        benchmark::DoNotOptimize(s.Size());
    }
}
BENCHMARK(BM_Ref_AnrPackZLib3)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
KEL_BENCH_RATIO(".ANR packed and unpacked, against zlib level 3", "BM_AnrPack", "BM_Ref_AnrPackZLib3");

void BM_Ref_Compress2(benchmark::State& state) {
    const auto& raw = AnrBytes();
    for (auto _ : state) {
        uLongf n = compressBound(uLong(raw.size()));
        std::vector<Bytef> packed(n);
        compress2(packed.data(), &n, raw.data(), uLong(raw.size()), Z_DEFAULT_COMPRESSION);
        std::vector<Bytef> out(raw.size());
        uLongf m = uLongf(out.size());
        uncompress(out.data(), &m, packed.data(), n);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["raw"] = double(raw.size());
}
BENCHMARK(BM_Ref_Compress2)->Unit(benchmark::kMillisecond);
// The .ANR bytes packed and unpacked at each deflate level: the time
// against the packed size that chose the level the slope files use.
void BM_AnrPackLevel(benchmark::State& state) {
    const auto& raw = AnrBytes();
    for (auto _ : state) {
        TMemoryStream s(raw);
        PackZLib(s, int(state.range(0)));
        state.counters["packed"] = double(s.Size());
        UnpackZLib(s);
    }
}
BENCHMARK(BM_AnrPackLevel)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
KEL_BENCH_RATIO(".ANR packed and unpacked", "BM_AnrPack", "BM_Ref_Compress2");

} // namespace
