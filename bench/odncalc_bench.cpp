// The cross-section slope model of a 10 km route: heads on both sides at
// every 20 m section (5 cut tiers with berms), fixed heads made from them,
// ground lines of 200 points at every section; the .AODN stream saved to
// memory and loaded from it, in bytes per second. The cross-section
// calculation at every 20 m station of a straight 10 km route with ten
// width components a side and that model, against the alignment crossings
// it asks for made directly.
#include <benchmark/benchmark.h>

#include "alignment/Sorvan.h"
#include "core/base/ProjectLib.h"
#include "core/base/Stream.h"
#include "engine/drawing/PolylineList.h"
#include "engine/roaddata/HeiData.h"
#include "engine/roaddata/OfkHeiList.h"
#include "engine/tin/ConstEdge.h"
#include "engine/tin/DwaDelaunay.h"
#include "engine/tin/HalfEdgeTIN.h"
#include "engine/tin/VertexIndex.h"
#include "viewer/earthwork/AOMesh.h"
#include "viewer/earthwork/AONrMesh.h"
#include "viewer/earthwork/AOOdnCalc.h"
#include "viewer/earthwork/OrvODNNRData.h"
#include "viewer/routecache/TeskRampCache.h"
#include "viewer/routecache/tests/RampFiles.h"
#include "viewer/routecache/tests/RoadFixture.h"

#include "EarthworkBenchHeads.h"
#include "Ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace kel;

namespace {

// A project-file library that knows no file: stored names stay.
TDataFileCtl* NoFile(const char16_t*) {
    return nullptr;
}
// Answers one entry name with NoFile and any other with null. The function travels as a void
// pointer, so its signature has to stay the one that the caller casts it back to.
class TNoFiles : public TProjectModule {
public:
    void* Entry(const char* Name) override {
        return std::string(Name) == "tirpGetFileToDataCtl" ? reinterpret_cast<void*>(&NoFile) : nullptr;
    }
};
// The module is static because the provider hands out a bare pointer that must stay valid for the
// whole run.
TProjectModule* NoFiles() {
    static TNoFiles m;
    return &m;
}

void SetupHead(TAONrHeadData& h, int lr) {
    h.Setlr(lr);
    h.SetEarthDir(1);
    earthbench::SetFiveCutTiers(h, lr);
}

// The model is filled on the first call and shared by the save, load and calculation cases, so
// none of them may change it. Callers ask for it before their timed loop, which keeps the filling
// out of the measured time.
TOrvODNNRData& Model() {
    static TOrvODNNRData m;
    static bool made = false;
    if (!made) {
        made = true;
        SetProjectLibProvider(&NoFiles);
        m.Config().InitData();
        for (int lr = 0; lr < 2; ++lr) {
            // Stations 0, 20, ... 10000 make 501 heads a side. Add returns the index of the new
            // head, which is then used to reach it.
            TAONrHeadList& l = m.Items(lr).NrHead();
            for (int k = 0; k <= 500; ++k)
                SetupHead(*l.Items(l.Add(k * 20.0)), lr);
            m.Items(lr).NrFixHead().NrHeadToNrFixHead(l, &m.Items(lr).NrNone());
            // The fixed lines as the five tiers would leave them on the
            // ground (the heads' own slope lines need ground sections).
            TAONrFixHeadList& fx = m.Items(lr).NrFixHead();
            for (int g = 0; g < fx.Count(); ++g)
                for (int i = 0; i < fx.GetItems(g).Count(); ++i) {
                    TAONrFixLineList& fl = fx.GetItems(g).GetItems(i);
                    // The count has to be set before the tiers are reached by index.
                    fl.SetCount(5);
                    for (int t = 0; t < 5; ++t) {
                        TAONrFixLine_Rec& d = *fl.GetItems(t).Data();
                        d.NrDirect = 1;
                        d.nHeight = 2;
                        d.nSlp = 1;
                        // The last tier has no berm, so five tiers have four berms between them.
                        // At 1:1 over 2 m each, that is 5 * 2 + 4 * 1.5 = 16 m of width.
                        d.kUmu = t < 4;
                        d.kWidth = 1.5;
                        d.kSlp = 5;
                    }
                }
        }
        // This loop fills the sections that Grd() holds at this point and adds none, so their
        // number comes from the model after both sides are set up. The 200 points run from x =
        // -100 to 99 at heights between 3 and 9, and the shift of i * 0.01 gives each section a
        // slightly different line.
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

// Every iteration writes to a new stream, so growing the memory is part of the time. The model
// does not change between iterations, so the size of the last stream holds for all of them.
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

// The image is made once outside the loop. Building and destroying the model is timed along with
// the reading, since both happen inside the iteration.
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

// ---- the cross-section calculation ------------------------------------------

constexpr double kPi = 3.14159265358979323846;

// Puts the shared model in place of the slope data the cache would otherwise supply. Model is not
// owned, and while it is null the cache reports that it has no data. The pointer is passed on as
// void, so the receiver has to cast it back to TOrvODNNRData.
class TModelCache : public TTeskOdnNrCache {
public:
    using TTeskOdnNrCache::TTeskOdnNrCache;
    TOrvODNNRData* Model = nullptr;
    void* GetOdnNrData() override { return Model; }
    bool OdnNrDataIsData() override { return Model && Model->IsData(); }
};
class TModelCacheList : public TTeskOdnNrCacheList {
public:
    // Makes the list create TModelCache objects. The dynamic_cast in TCalcFixture depends on this
    // and would give null for another cache type.
    std::unique_ptr<TTeskAraCache> NewCache() override { return std::make_unique<TModelCache>(this); }
};

// The order of the members matters: calc refers to caches and is declared after it, so it is
// destroyed first. cache is only a borrowed pointer to an entry of caches.
struct TCalcFixture {
    test::RoadFixture road{10000, 100, 0.5};
    TModelCacheList caches;
    TModelCache* cache = nullptr;
    std::unique_ptr<TAOOdnCalc> calc;
    TCalcFixture() {
        // The process number in the folder name keeps two runs at the same time from sharing
        // files.
        const std::string dir =
            (std::filesystem::temp_directory_path() / ("kel_odncalc_bench_" + std::to_string(::getpid())))
                .string();
        std::filesystem::create_directories(dir);
        std::vector<test::Comp> side;
        for (int i = 0; i < 10; ++i)
            side.push_back({i == 9 ? 32 : 16, 1.0, 2.0, 0.0});
        road.AddArea(0, side, side);
        test::WriteRouteFiles(road, dir + "/main.ARA", 0, 1);
        cache = dynamic_cast<TModelCache*>(caches.GetItems(caches.IndexOfName(dir + "/main.ARA", true)));
        cache->SetJsfIdx(0);
        cache->SetOfkIdx(0);
        // The model is attached before the calculation is registered and begun, so it is already
        // in place when BeginCalc runs.
        cache->Model = &Model();
        calc = std::make_unique<TAOOdnCalc>(&caches, false, true);
        calc->AddCalcID(cache->CacheID(), true);
        calc->BeginCalc();
        // The route files go once BeginCalc has returned, so whatever the calculation needs from
        // them has to be read by then.
        std::filesystem::remove_all(dir);
    }
};

// The constructor calls Model(), so the static model is complete before this fixture is and is
// destroyed after it. The cache's pointer to it therefore stays valid to the end.
TCalcFixture& CalcFixture() {
    static TCalcFixture f;
    return f;
}

void BM_CalcOdn(benchmark::State& state) {
    TCalcFixture& f = CalcFixture();
    std::int64_t sections = 0, lines = 0;
    for (auto _ : state) {
        for (int k = 0; k <= 500; ++k) {
            f.calc->CalcOdn(*f.cache, k * 20.0);
            // Only one calculation ID was added, and the lines of its section are read from item
            // 0. They are summed over all iterations and divided by the sections below, which
            // gives a mean.
            lines += f.calc->Items(0).Count();
            ++sections;
        }
    }
    state.counters["sections_per_s"] =
        benchmark::Counter(static_cast<double>(sections), benchmark::Counter::kIsRate);
    state.counters["lines_per_section"] = static_cast<double>(lines) / static_cast<double>(sections);
}
BENCHMARK(BM_CalcOdn)->Unit(benchmark::kMillisecond);

// The same crossings asked of the alignment library directly: the centre
// line, every width line, both planned-height lines and every offset line of
// the slope works of both sides, with the section's station range.
void BM_CalcOdnCrossingsOnly(benchmark::State& state) {
    TCalcFixture& f = CalcFixture();
    TTeskSYU* syu = f.cache->GetSyuData();
    // The null entry stands for the centre line, which has no offset block. The other entries are
    // bare pointers, so hl, ph and the model must stay alive until the loop has ended.
    std::vector<TTeskHEI_BLOCK*> blocks{nullptr};
    THeiList hl;
    MakeOfkHeiList(syu, f.cache->GetOfkBlock(0), hl);
    for (int i = 0; i < hl.Count(); ++i)
        for (int j = 0; j < hl.GetHeiData(i).BlockCount(); ++j)
            blocks.push_back(hl.GetHeiData(i).GetBlocks(j));
    std::unique_ptr<THeiData> ph = MakePhHei(syu, f.cache->GetOfkBlock(0));
    // ph may be null or hold fewer than two blocks; the condition covers both and takes two at
    // most.
    for (int j = 0; ph && j < ph->BlockCount() && j < 2; ++j)
        blocks.push_back(ph->GetBlocks(j));
    for (int lr = 0; lr < 2; ++lr) {
        TAONrFixHeadList& fx = Model().Items(lr).NrFixHead();
        for (int g = 0; g < fx.Count(); ++g)
            for (THeiData* h :
                 {&fx.GetItems(g).HeiHogo(), &fx.GetItems(g).HeiRohai(), &fx.GetItems(g).HeiNrKdn()})
                for (int j = 0; j < h->BlockCount(); ++j)
                    blocks.push_back(h->GetBlocks(j));
    }
    std::vector<double> st;
    std::int64_t queries = 0;
    for (auto _ : state) {
        for (int k = 0; k <= 500; ++k) {
            const double s = k * 20.0;
            TTeskXYD xyd{};
            orvSyuXYD1(syu, nullptr, s, &xyd);
            // A line through the centre point of the section, turned a quarter turn from the
            // direction of the road, so that it runs across it.
            double line[3] = {xyd.xc, xyd.yc, xyd.sc + kPi / 2};
            for (TTeskHEI_BLOCK* b : blocks) {
                // The narrow range limits the search to the section's own station: at s = 60 it is
                // 59.999999 to 60.000001. It is set again for each block, so every query starts
                // from the same range.
                double rg[2] = {s - 1e-6, s + 1e-6};
                // One buffer is reused for all queries and sized for each block. At least one
                // element is kept, so that data() points to real storage even when no room is
                // asked for.
                st.resize(std::max<std::uint64_t>(sorvan::StationRoom(syu, b, 6), 1));
                std::int32_t n = 0;
                orvSyuLine(syu, b, rg, line, &n, st.data());
                benchmark::DoNotOptimize(n);
                ++queries;
            }
        }
    }
    // Each section asks every block exactly once, so the number of blocks is the number of queries
    // per section.
    state.counters["queries_per_section"] = static_cast<double>(blocks.size());
    state.counters["queries_per_s"] =
        benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalcOdnCrossingsOnly)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("cross-sections at every 20 m station against their alignment crossings alone", "BM_CalcOdn",
                "BM_CalcOdnCrossingsOnly");

// ---- slope meshes --------------------------------------------------------------

// Both sides of a straight 10 km road (edges at 10 m) with five cut tiers
// (1:1 over 2 m, berms of 1.5 m at 5 % between them), one section every
// Step m.
struct TMeshSides {
    TAONrMeshs side[2];
    explicit TMeshSides(double Step) {
        TAONrFixLineList l;
        l.SetCount(5);
        for (int t = 0; t < 5; ++t) {
            TAONrFixLine_Rec& d = *l.GetItems(t).Data();
            d.NrDirect = 1;
            d.nHeight = 2;
            d.nSlp = 1;
            d.kUmu = t < 4;
            d.kWidth = 1.5;
            d.kSlp = 5;
        }
        // Rounded rather than cut off, so that a quotient just below a whole number does not lose
        // the last section. A step of 20 gives n = 500 and 501 sections, a step of 2 gives 5001.
        const int n = static_cast<int>(std::lround(10000 / Step));
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k <= n; ++k) {
                // Only the station and x are set; y and the direction stay zero, which makes the
                // road a straight line along x.
                TTeskXYD xyd{};
                xyd.sta = xyd.xc = k * Step;
                side[lr]
                    .GetItems(side[lr].Add())
                    .MakeDataXyz(lr, l, TPointX(lr == 0 ? -10 : 10, 100, 0), 2, 0, xyd, true);
            }
    }
};

// Both sets are built on the first call, whichever is asked for. Step only chooses between them,
// so a step of 5 would also get the 2 m set; another spacing needs a set of its own.
TMeshSides& MeshSides(double Step) {
    static TMeshSides coarse(20), fine(2);
    return Step < 10 ? fine : coarse;
}

void BM_TriangulateAndGetTin(benchmark::State& state) {
    // The argument is the step in tenths of a metre: 200 means 20 m and 20 means 2 m.
    TMeshSides& m = MeshSides(static_cast<double>(state.range(0)) / 10);
    std::int64_t tris = 0;
    for (auto _ : state) {
        for (TAONrMeshs& s : m.side) {
            s.Triangulate();
            TAOMesh* mesh = s.Mesh();
            std::vector<std::int32_t> tags;
            for (int i = 0; i < mesh->AreaList().Count(); ++i) {
                const auto t = static_cast<std::int32_t>(mesh->AreaList().Items(i).Tag);
                // Several areas can carry the same tag. Each tag is kept once, because TinCorners
                // is asked by tag and a repeated one would count its triangles twice.
                if (std::find(tags.begin(), tags.end(), t) == tags.end())
                    tags.push_back(t);
            }
            // Each tag's triangles as the mesh's one array of corners.
            for (std::int32_t t : tags)
                tris += static_cast<std::int64_t>(mesh->TinCorners(t).size() / 3);
        }
    }
    // The total of all iterations is divided by their number, which leaves the triangles of both
    // sides in one pass.
    state.counters["triangles"] = static_cast<double>(tris) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TriangulateAndGetTin)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);

// The bare triangulation of the same vertices with the same constraints: the
// section lines and the lines joining each point to its neighbour section's.
void BM_BareMesh(benchmark::State& state) {
    TMeshSides& m = MeshSides(static_cast<double>(state.range(0)) / 10);
    for (auto _ : state) {
        for (TAONrMeshs& s : m.side) {
            TMakePolyline outer;
            s.MakeOutline(&outer);
            // The edges and rows hold pointers to the vertex items of this tree, so it must
            // outlive the call of Mesh. Vertices, edges and outline are made anew in each
            // iteration and are part of the measured time.
            auto tree = std::make_unique<TVertexAVLTree>();
            TConstEdgeList edges;
            std::vector<std::vector<TVertexItem*>> rows(static_cast<std::size_t>(s.Count()));
            for (int k = 0; k < s.Count(); ++k) {
                TMakePolyline line;
                s.GetItems(k).MakeLine(line, false);
                for (const TPointX& p : line.Points()) {
                    TVertexItem* v = nullptr;
                    tree->AddVertex(p.dX, p.dY, p.dZ, v);
                    // Two points in a row can yield the same vertex item. An edge from an item to
                    // itself is left out.
                    if (!rows[static_cast<std::size_t>(k)].empty() &&
                        rows[static_cast<std::size_t>(k)].back() != v)
                        edges.Add(rows[static_cast<std::size_t>(k)].back(), v);
                    rows[static_cast<std::size_t>(k)].push_back(v);
                }
                // Points are joined by their index in the row, as far as the shorter row goes:
                // rows of 10 and 8 points give 8 edges. The first section has no row before it.
                if (k > 0)
                    for (std::size_t i = 0; i < rows[static_cast<std::size_t>(k)].size() &&
                                            i < rows[static_cast<std::size_t>(k) - 1].size();
                         ++i)
                        edges.Add(rows[static_cast<std::size_t>(k) - 1][i],
                                  rows[static_cast<std::size_t>(k)][i]);
            }
            // The triangulation takes its vertices from the tree first; the constraints passed to
            // Mesh refer to those same items.
            TDwaDelaunay d;
            d.MakeVertexList(tree.get());
            d.Mesh(nullptr, &edges, &outer.Points());
            benchmark::DoNotOptimize(d.Tin().FaceCount());
        }
    }
}
BENCHMARK(BM_BareMesh)->Arg(200)->Arg(20)->Unit(benchmark::kMillisecond);
// The library adds the argument to the name of a case, so the names here end in /200 or /20 and
// have to follow the Arg values above.
KEL_BENCH_RATIO(
    "slope meshes and their triangles by tag, sections every 20 m, against the bare triangulation",
    "BM_TriangulateAndGetTin/200", "BM_BareMesh/200");
KEL_BENCH_RATIO("slope meshes and their triangles by tag, sections every 2 m, against the bare triangulation",
                "BM_TriangulateAndGetTin/20", "BM_BareMesh/20");
// The finer set has 5001 sections against 501, so a ratio near 10 means that the time grows in
// step with the number of sections.
KEL_BENCH_RATIO("slope meshes and their triangles by tag: ten times the sections",
                "BM_TriangulateAndGetTin/20", "BM_TriangulateAndGetTin/200");
KEL_BENCH_RATIO("the bare triangulation: ten times the sections", "BM_BareMesh/20", "BM_BareMesh/200");

} // namespace
