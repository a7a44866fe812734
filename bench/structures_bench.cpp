// Structures of a road route. Measured: the bridge decks and piers of a
// 10 km straight road at 2 m stations with 20 bridges of 300 m beside the
// road-section evaluation at every one of those stations (the work each
// section needs at least); the tunnels (10 of 500 m with their portals) and
// the box culverts (40 under 5 crossing roads that weave across the route)
// of the same road, and all four builders together; the wing and edge questions of the route
// context (CalcFkXyd, CalcCordXyd) per call beside one alignment
// evaluation; and an .AST of 1,000 structures saved and loaded beside a
// plain copy of its bytes.
#include "Ratio.h"
#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "core/base/Stream.h"
#include "engine/section/OfkData.h"
#include "viewer/routecache/OfkSingleData.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/structures/CesData.h"
#include "viewer/structures/CstBoxCalc.h"
#include "viewer/structures/CstBoxModel.h"
#include "viewer/structures/CstBrdModel.h"
#include "viewer/structures/CstRoute.h"
#include "viewer/structures/CstTnlModel.h"
#include "viewer/structures/CstTunnel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace kel {
namespace {

// Times the structure builders of a route against the road sections and alignment evaluations
// beneath them. TheRoad() sets up one route with its bridges, tunnels, culverts and crossing roads
// on first use, and all the benchmarks of builders and route points share it. Culverts need two
// steps in order, first BoxCalc over the crossing routes and then MakeBox3DList. Thousand() is a
// separate static set of structures without a route, used only for saving, loading and copying
// bytes.
constexpr double kLength = 10000;
constexpr double kPitch = 2;

// A road that weaves across the route: straights of 69.28 m at +-60
// degrees, each crossing the route at its middle, joined by arcs of 20 m
// radius, 8 crossings in all; 8 m above the route there.
struct WeavingRoad {
    // The profile block points into pts, so a plain copy of this struct would still point at the
    // points of its source. Road therefore keeps each one behind a unique_ptr, where its address
    // stays put.
    testing::TestAlignment align;
    std::vector<TTeskJSF_DATA> pts;
    TTeskJSF_BLOCK jsf{};
    WeavingRoad(double x0, double height) {
        // A straight climbs from y = -30 to y = 30, so it is 60 / sin 60 = 69.28 m long and meets
        // y = 0 halfway. An arc turns through 120 degrees, which is 41.89 m at a radius of 20.
        const double L = 60 / std::sin(testing::kPi / 3), arc = 20 * 2 * testing::kPi / 3;
        std::vector<testing::Elem> es;
        for (int i = 0; i < 8; ++i) {
            es.push_back(testing::Straight(L));
            // Seven arcs join eight straights. The sign alternates to bend the road back at y = 30
            // and again at y = -30.
            if (i < 7)
                es.push_back(testing::Arc(i % 2 == 0 ? -20 : 20, arc));
        }
        align.Build({x0, -30, testing::kPi / 3}, 0, es);
        // Two profile points of equal height, at the start and at the end, make the road level.
        for (double st : {0.0, align.syu.esta}) {
            TTeskJSF_DATA p{};
            p.sta = st;
            p.hyoko = height;
            pts.push_back(p);
        }
        // Set only after both points are in, since a push_back may move the vector's storage.
        jsf.nn = 2;
        jsf.Data = pts.data();
        jsf.esta = align.syu.esta;
    }
    // The route stations (x) where the road crosses y = 0.
    std::vector<double> Crossings() const {
        std::vector<double> x;
        TTeskXYD a{}, b{};
        orvSyuXYD1(const_cast<TTeskSYU*>(&align.syu), nullptr, 0, &a);
        // Walks in 0.5 m steps, far shorter than the 69.28 m between two crossings along the
        // route, so no step can jump over two of them.
        for (double st = 0.5; st <= align.syu.esta; st += 0.5) {
            orvSyuXYD1(const_cast<TTeskSYU*>(&align.syu), nullptr, st, &b);
            // Zero counts as not negative, so a point exactly on the route gives one crossing and
            // not two. A change of sign also means the two values differ, so the division below is
            // never by zero.
            if ((a.yc < 0) != (b.yc < 0))
                x.push_back(a.xc + (b.xc - a.xc) * (-a.yc) / (b.yc - a.yc));
            a = b;
        }
        return x;
    }
};

// The members refer to each other by address: root to the blocks of road, ofk to root, route to
// ofk and ces, and routes to the weaving roads. The object must therefore stay where it was built,
// which the static in TheRoad() ensures.
struct Road {
    test::RoadFixture road{kLength, 10, 0.5};
    TTeskOFK root{};
    TOfkData ofk;
    TCESData ces;
    TCSTRouteData route;
    TStaList stations;
    Road() {
        road.AddArea(0, {{1, 3.5, 2, 0}, {2, 1.5, 4, 0}}, {{1, 3.5, 2, 0}, {2, 1.5, 4, 0}});
        root.bnn = 1;
        root.BLOCK = road.Ofk();
        ofk.SetShareData(&root);
        // Takes the address of ces while its lists are still empty; the structures are added to
        // that same object further down.
        route.Init("bench.ARA", road.Syu(), nullptr, &ofk, nullptr, &ces, -1, 0, -1, true);
        stations.SetStSta(0);
        stations.SetEdSta(kLength);
        for (double s = 0; s <= kLength; s += kPitch)
            stations.Add(s);
        // Bridges at 200 to 500, 680 to 980 and so on up to 9320 to 9620, with 180 m between them.
        for (int i = 0; i < 20; ++i) {
            TCEBrdData& b = ces.BrdList().GetItems(ces.BrdList().Add("B"));
            b.SetdSta1(200 + 480.0 * i);
            b.SetdSta2(500 + 480.0 * i);
            b.InitData(true, 0);
        }
        // Tunnels from 700 to 1200 up to 9250 to 9750. They share stations with bridges, for
        // example 700 to 980, and each kind is built by its own call.
        for (int j = 0; j < 10; ++j) {
            TCETnlData& t = ces.TnlList().GetItems(ces.TnlList().Add("T"));
            t.SetShapeType(tnl3Circles);
            t.SetdSta1(700 + 950.0 * j);
            t.SetdSta2(1200 + 950.0 * j);
        }
        // Runs once all ten tunnels have their shape and stations.
        ces.InitTnlList(TTnlRoadSection(route.SyuData(), route.JsfBlock(), route.OfkBlock()), true);
        for (int k = 0; k < 5; ++k) {
            const double x0 = 1000 + 2000.0 * k;
            // The height is that of the route at x0 + 270, about the middle of the eight
            // crossings, plus 8 m. For x0 = 1000 this is 10 + 6.35 + 8 = 24.35.
            weaving.push_back(std::make_unique<WeavingRoad>(x0, 10 + 0.005 * (x0 + 270) + 8));
            // One 20 m culvert about each crossing, so 5 roads with 8 crossings give 40.
            for (double x : weaving.back()->Crossings()) {
                TCEBoxData& b = ces.BoxList().GetItems(ces.BoxList().Add("BOX"));
                b.SetdSta1(x - 10);
                b.SetdSta2(x + 10);
            }
        }
        // The route itself is number 0 and the weaving roads follow as 1 to 5, with no width block
        // of their own.
        routes = {{0, true, road.Syu(), road.Jsf(), road.Ofk()}};
        for (std::size_t i = 0; i < weaving.size(); ++i)
            routes.push_back(
                {static_cast<std::int32_t>(i + 1), true, &weaving[i]->align.syu, &weaving[i]->jsf, nullptr});
        // Comes last, because the sizes are worked out from the finished routes and the complete
        // list of culverts.
        TCSTBoxCalc sizes;
        sizes.InitCommon(routes, &ces);
        sizes.CalcInitSize(ces.BoxList());
    }
    std::vector<std::unique_ptr<WeavingRoad>> weaving;
    std::vector<TCstBoxRoute> routes;
};

Road& TheRoad() {
    static Road r;
    return r;
}

void BM_MakeBrd3DList(benchmark::State& state) {
    Road& r = TheRoad();
    for (auto _ : state) {
        TCEBrd3DList decks;
        MakeBrd3DList(r.stations, r.route, decks);
        benchmark::DoNotOptimize(decks.Count());
    }
}
BENCHMARK(BM_MakeBrd3DList)->Unit(benchmark::kMillisecond);

// The road section at every deck and pier station (about 3,000 of them).
void BM_RoadSections(benchmark::State& state) {
    Road& r = TheRoad();
    for (auto _ : state) {
        double sum = 0;
        // Each bridge has 151 stations, both ends included, so the 20 bridges take 3,020 sections.
        for (int i = 0; i < 20; ++i)
            for (double s = 200 + 480.0 * i; s <= 500 + 480.0 * i; s += kPitch) {
                TOfkSingleData rec;
                rec.Clear();
                MakeOfkSingleData(rec, r.road.Syu(), r.road.Jsf(), r.road.Ofk(), s);
                TMakePolyline p;
                rec.MakePolyLine(-1, p, true, true);
                sum += p.Count();
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RoadSections)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("bridge decks and piers over the road sections they need", "BM_MakeBrd3DList",
                "BM_RoadSections");

void BM_MakeTnl3DList(benchmark::State& state) {
    Road& r = TheRoad();
    int built = 0;
    for (auto _ : state) {
        TCETnl3DList tunnels;
        MakeTnl3DList(r.stations, r.route, tunnels);
        built = 0;
        // Counts a tunnel only if its own flag and those of both portals are set, so the counter
        // falls below 10 as soon as one portal fails.
        for (int i = 0; i < tunnels.Count(); ++i)
            built += tunnels.GetItems(i).IsNOERROR && tunnels.GetItems(i).GetEnt(0).IsNOERROR &&
                     tunnels.GetItems(i).GetEnt(1).IsNOERROR;
        benchmark::DoNotOptimize(built);
    }
    state.counters["with_portals"] = built;
}
BENCHMARK(BM_MakeTnl3DList)->Unit(benchmark::kMillisecond);

void BM_BoxCalc(benchmark::State& state) {
    Road& r = TheRoad();
    int crossings = 0;
    for (auto _ : state) {
        TCSTBoxCalc calc;
        // Works on the shared structure data and not on a copy, so every iteration starts from
        // what the one before left there.
        benchmark::DoNotOptimize(calc.BoxCalc(r.routes, &r.ces));
        benchmark::DoNotOptimize(calc.Count());
        crossings = static_cast<int>(calc.IntsctList().size());
    }
    state.counters["culverts"] = r.ces.BoxList().Count();
    state.counters["crossings"] = crossings;
}
BENCHMARK(BM_BoxCalc)->Unit(benchmark::kMillisecond);

void BM_MakeBox3DList(benchmark::State& state) {
    Road& r = TheRoad();
    TCSTBoxCalc calc;
    // An untimed calculation first, so that the culverts have been through it even when this
    // benchmark is run alone.
    calc.BoxCalc(r.routes, &r.ces);
    int built = 0;
    for (auto _ : state) {
        TCEBox3DList boxes;
        MakeBox3DList(&r.stations, r.route, boxes);
        built = 0;
        for (int i = 0; i < boxes.Count(); ++i)
            built += boxes.GetItems(i).IsNOERROR;
        benchmark::DoNotOptimize(built);
    }
    state.counters["built"] = built;
}
BENCHMARK(BM_MakeBox3DList)->Unit(benchmark::kMillisecond);

// What the route build does for the structures of one road.
void BM_AllStructures(benchmark::State& state) {
    Road& r = TheRoad();
    for (auto _ : state) {
        TCEBrd3DList decks;
        MakeBrd3DList(r.stations, r.route, decks);
        TCETnl3DList tunnels;
        MakeTnl3DList(r.stations, r.route, tunnels);
        TCSTBoxCalc calc;
        // Has to stand before MakeBox3DList, and here its time counts, unlike in the benchmark of
        // the culvert solids alone.
        calc.BoxCalc(r.routes, &r.ces);
        TCEBox3DList boxes;
        MakeBox3DList(&r.stations, r.route, boxes);
        benchmark::DoNotOptimize(decks.Count() + tunnels.Count() + boxes.Count());
    }
}
BENCHMARK(BM_AllStructures)->Unit(benchmark::kMillisecond);
// The divisor holds the sections of the bridges only, so tunnels and culverts add to the ratio
// without adding to its reference.
KEL_BENCH_RATIO("bridges, tunnels and box culverts over the road sections of the bridges", "BM_AllStructures",
                "BM_RoadSections");

void BM_CalcFkXyd(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD c{}, out{};
        // The centre point is found inside the timed loop, so the figure covers this step and the
        // edge point together.
        r.route.SyuXyd(s, c);
        benchmark::DoNotOptimize(r.route.CalcFkXyd(1, c, 0.2, 0.34, out));
        // Steps from 100 by 37 m up to 9831 and then starts again at 100, so s stays on the 10 km
        // route. The next two benchmarks take the same 264 stations, which keeps the ratios
        // comparable.
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_CalcFkXyd);

void BM_CalcCordXyd(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD out{};
        benchmark::DoNotOptimize(r.route.CalcCordXyd(0, s, -5.34, s, 0.34, 10, out));
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_CalcCordXyd);

void BM_SyuXyd1(benchmark::State& state) {
    Road& r = TheRoad();
    double s = 100;
    for (auto _ : state) {
        TTeskXYD x{};
        benchmark::DoNotOptimize(orvSyuXYD1(r.road.Syu(), nullptr, s, &x));
        s = s > 9800 ? 100 : s + 37;
    }
}
BENCHMARK(BM_SyuXyd1);
KEL_BENCH_RATIO("edge point of a skewed line over one alignment evaluation", "BM_CalcFkXyd", "BM_SyuXyd1");
KEL_BENCH_RATIO("wing chord over one alignment evaluation", "BM_CalcCordXyd", "BM_SyuXyd1");

TCESData& Thousand() {
    static TCESData d;
    static bool made = false;
    if (!made) {
        made = true;
        // 400 tunnels and 400 bridges here and 200 culverts below make 1,000. The 65 m bridges
        // start every 25 m and so overlap, which does not matter as nothing is built from them
        // here.
        for (int i = 0; i < 400; ++i) {
            TCETnlData& t = d.TnlList().GetItems(d.TnlList().Add("トンネル"));
            t.SetdSta1(i * 25.0);
            t.SetdSta2(i * 25.0 + 20);
            TCEBrdData& b = d.BrdList().GetItems(d.BrdList().Add("橋梁"));
            b.SetdSta1(i * 25.0);
            b.SetdSta2(i * 25.0 + 65);
            b.InitData(true, 2);
        }
        for (int i = 0; i < 200; ++i) {
            TCEBoxData& x = d.BoxList().GetItems(d.BoxList().Add("ボックス"));
            x.SetdSta1(i * 50.0);
            x.SetdSta2(i * 50.0 + 10);
        }
    }
    return d;
}

void BM_AstSaveLoad(benchmark::State& state) {
    TCESData& d = Thousand();
    for (auto _ : state) {
        TMemoryStream m;
        d.SaveToStream(m);
        // Back to the start, since saving leaves the position at the end of the data.
        m.SetPosition(0);
        TCESData e;
        benchmark::DoNotOptimize(e.LoadFromStream(m));
    }
    // Counts the size of the file once for each round, although it is both written and read.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(d.SavedBytes().size()));
}
BENCHMARK(BM_AstSaveLoad)->Unit(benchmark::kMillisecond);

void BM_CopyAstBytes(benchmark::State& state) {
    const std::vector<std::uint8_t> b = Thousand().SavedBytes();
    for (auto _ : state) {
        // The vector is filled with zeros before the copy, and that is timed too. The second
        // vector is copy-constructed, which gives two copies to set beside one save and one load.
        std::vector<std::uint8_t> a(b.size());
        std::memcpy(a.data(), b.data(), b.size());
        std::vector<std::uint8_t> c(a);
        benchmark::DoNotOptimize(c.data());
    }
}
BENCHMARK(BM_CopyAstBytes)->Unit(benchmark::kMillisecond);
KEL_BENCH_RATIO("an .AST of 1,000 structures saved and loaded over copying its bytes twice", "BM_AstSaveLoad",
                "BM_CopyAstBytes");

} // namespace
} // namespace kel
