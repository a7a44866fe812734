// Alignment-bound figures of a 10 km alignment of 60 elements with two
// offset lines: the expansion of its route set (centre, both offset lines,
// IP line, intermediate points every 20 m, round stations, station flags of
// every kind), the reference evaluating the same number of stations
// directly with orvSyuXYD1, the set with 2,000 flag and 500 section figures
// rendered into 4000 x 3000 pixels, and the shapes of the 2,000 flags.
#include "Ratio.h"
#include "alignment/Sorvan.h"
#include "alignment/tests/SorvanTestSupport.h"
#include "engine/dov/DovFile.h"
#include "engine/dov/DovRoute.h"
#include "engine/dov/ParaDimRecord.h"
#include "engine/dov/RouteExpand.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/render/AreaIndex.h"
#include "engine/render/DrawPlot.h"
#include "engine/render/LineDimShape.h"
#include "engine/render/ParaDimShape.h"
#include "engine/roaddata/AraFile.h"
#include "platform/gdi/qt/QtPainterDevice.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kel {
namespace {

// Image size in pixels. The render benchmark derives its size in millimetres from it at 96 dots
// per inch.
constexpr int kW = 4000, kH = 3000;

QGuiApplication& App() {
    // Qt keeps references to argc and argv for the life of the application, so they are static and
    // not locals of the call.
    static int argc = 1;
    static char name[] = "route_bench";
    static char* argv[] = {name, nullptr};
    // Headless unless a platform is asked for.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen in this constructor, so the variable must be set before it. The
    // object is never deleted, which avoids a teardown during static destruction.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// The memory comes from BrelAllocMem and the constructor is run on it by hand, so such a record
// must not be passed to delete.
template <class T> T* Rec() {
    T* r = static_cast<T*>(BrelAllocMem(sizeof(T)));
    new (r) T();
    return r;
}

// 15 groups of straight, clothoid, arc, clothoid: 60 elements, 10 km,
// turning alternately right and left.
std::vector<testing::Elem> Elements() {
    std::vector<testing::Elem> es;
    double total = 0;
    for (int g = 0; g < 15; ++g) {
        // The sign gives the turn and the size grows by 40 a group: 400, -440, 480, up to 960.
        // Lengths are therefore taken from the absolute value below.
        const double r = (g % 2 ? -1 : 1) * (400 + 40 * g);
        const double a = 200;
        es.push_back(testing::Straight(300));
        es.push_back(testing::Clothoid(a, 0, r));
        es.push_back(testing::Arc(r, 120));
        es.push_back(testing::Clothoid(a, r, 0));
        // A clothoid is a * a / |r| long, 40000 / 400 = 100 m in the first group, which makes that
        // group 300 + 120 + 200 = 620 m.
        total += 300 + 120 + 2 * a * a / std::fabs(r);
    }
    // The groups add up to about 8194 m, so the first straight grows from 300 to about 2106 m.
    // This works while the total stays below 10,300; beyond that its length would turn negative.
    es[0].len += 10000 - total; // the first straight makes up the 10 km
    return es;
}

struct TRouteSet {
    TPlotCtl* plot = nullptr;
    testing::TestAlignment a;
    std::vector<THeader*> routes, flags;
    int64_t points = 0; // points the expansion computes
};

TRouteSet* MakeSet(bool indexed) {
    {
        auto* t = new TRouteSet;
        t->a.Build({0, 0, 0}, 0, Elements());
        t->plot = NewPlotCtl();
        // Comes before the slots below are filled, so that the values set here have the last word.
        InitDrawingDefaults(t->plot);
        auto* v = Rec<TSetViewAngle>();
        v->nScale = 1000;
        v->PaperSize.nWidth = 297;
        v->PaperSize.nHeight = 210;
        t->plot->lpViewAngle[0] = t->plot->lpViewAngle[1] = v;
        TSetRoute* route = NewRouteEntry();
        TTeskSYU* syu = TeskSYU_New();
        // Copies the struct with its data pointer, which still points into the rows of t->a. The
        // next two statements replace it by a separate copy of the rows, so the plot doesn't
        // depend on that vector.
        std::memcpy(static_cast<void*>(syu), &t->a.syu, sizeof(TTeskSYU));
        syu->data = static_cast<TTeskSYU_DATA*>(std::calloc(t->a.rows.size(), sizeof(TTeskSYU_DATA)));
        std::memcpy(static_cast<void*>(syu->data), t->a.rows.data(),
                    t->a.rows.size() * sizeof(TTeskSYU_DATA));
        route->Syu = syu;
        auto* hei = static_cast<TTeskHEI*>(std::calloc(1, sizeof(TTeskHEI)));
        hei->hnn = 3;
        hei->Block = static_cast<TTeskHEI_BLOCK*>(std::calloc(3, sizeof(TTeskHEI_BLOCK)));
        const double offs[3] = {-3.5, 3.5, 0};
        for (int i = 0; i < 3; ++i) {
            hei->Block[i].NN = 1;
            hei->Block[i].DATA = static_cast<TTeskHEI_DATA*>(std::calloc(1, sizeof(TTeskHEI_DATA)));
            // The zeroed memory supplies start station 0 and mode 0, so each line is a single
            // constant piece over the whole alignment.
            hei->Block[i].DATA[0].lsta2 = syu->esta;
            hei->Block[i].DATA[0].d1 = hei->Block[i].DATA[0].d2 = offs[i];
        }
        route->Hei = hei;
        t->plot->lpRoute[0] = route;
        auto* st = Rec<TSetHata>();
        st->dLen1 = 10;
        st->dLen2 = 5;
        t->plot->lpHataInfo[1] = st;
        auto* dn = Rec<TSetDan>();
        dn->dBlank = 2;
        dn->dLen1 = 5;
        dn->dLen2 = 5;
        dn->nKeta = 2;
        t->plot->lpDanInfo[1] = dn;
        auto add = [&](int32_t kind, int32_t line) {
            THeader* h = brelAddHeader_mem(t->plot, 0);
            h->nType = BREL_ROUTE;
            h->bPlot = true;
            auto* r = Rec<TBrelRoute>();
            std::memset(static_cast<void*>(r), 0, sizeof(TBrelRoute));
            r->nKind = kind;
            r->nLNo = line;
            r->nColor[1] = 1;
            r->dSize[0] = kind == 11 ? 20 : (kind == 12 ? 100 : 1);
            r->dSize[1] = 2;
            r->dSize[2] = 1;
            r->dSize[3] = 2;
            r->nColor[0] = kind == 10 ? 0x030101 : 0;
            h->lpData = r;
            t->routes.push_back(h);
        };
        // These calls and the loop below make 18 figures. Kind 1 comes twice, as each offset line
        // is a figure of its own.
        add(0, 0);
        add(1, 0);
        add(1, 1);
        add(10, 0);
        add(11, 0);
        add(12, 0);
        for (int k : {20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35})
            add(k, 0);
        for (int i = 0; i < 2000; ++i) {
            THeader* h = brelAddHeader_mem(t->plot, 0);
            h->nType = BREL_PARADIM;
            h->bPlot = true;
            h->nAttr = 1;
            auto* r = Rec<TBrelParaDim>();
            TParaDimFixed f{};
            f.nKind = 2;
            f.nOfkNo = -1;
            f.nHeiFLg = 1;
            f.nHataMode = i % 2;
            f.nLevel = 1 + i % 3;
            f.nOutFlg = 3;
            f.dHeight1 = f.dHeight2 = f.dHeightSta = 2;
            // Flags of 20 m start every 4.9 m, so about four overlap at a station. The last runs
            // from 9795.1 to 9815.1, still on the alignment.
            f.dSta1 = f.stSta = i * 4.9;
            f.dSta2 = f.edSta = i * 4.9 + 20;
            SetParaDimFixed(*r, f);
            const char* texts[4] = {"L=20.000", "", "No.1", "No.2"};
            for (int k = 0; k < 4; ++k)
                r->lpStr[k] = BrelStrAlloc(AnsiString(std::string(texts[k])));
            static const int32_t kExt[8] = {5000, -10, 5000, 10, 0, 0, 0, 0};
            // Copied as 32 raw bytes, so nBlock8 must have room for eight 32-bit integers.
            std::memcpy(r->nBlock8, kExt, sizeof kExt);
            r->Arrow[0].SetData(awBoth, 1.5, 30, apNormal, 0);
            r->Arrow[1] = r->Arrow[0];
            h->lpData = r;
            t->flags.push_back(h);
        }
        for (int i = 0; i < 500; ++i) {
            THeader* h = brelAddHeader_mem(t->plot, 0);
            h->nType = BREL_DANMEN;
            h->bPlot = true;
            h->nAttr = 1;
            auto* d = Rec<TBrelDanmen>();
            std::memset(static_cast<void*>(d), 0, sizeof(TBrelDanmen));
            d->nOne = 1;
            // The sections run from 10 to 10 + 499 * 19.9 = 9940.1, inside the 10 km.
            d->dSta = 10 + i * 19.9;
            d->dDSize = 5;
            d->dHeightDan = d->dHeight = 2.5;
            // Two bytes: the letter and its terminating zero.
            std::memcpy(d->szName, "A", 2);
            d->Arrow[0].SetData(awBoth, 1.5, 30, apNormal, 0);
            d->Arrow[1] = d->Arrow[0];
            h->lpData = d;
        }
        // Points of one expansion: polyline points, ticks, circles and labels.
        for (THeader* h : t->routes) {
            brelExpandPlotRoute(t->plot, h);
            // A polyline counts by its points and any other figure as one: a line of 500 points
            // with 30 labels gives 530. Flags and sections aren't counted.
            for (THeader* s = h->lpSubHeader; s; s = s->lpNext)
                t->points += s->nType == BREL_POLYLINE ? static_cast<TPolyLine*>(s->lpData)->nN : 1;
        }
        // Done last, when all figures are in the plot and the routes are expanded, as the
        // rectangles are taken from what exists at this moment.
        if (indexed)
            brelUpdateDRect(t->plot, 1000);
        return t;
    }
}

// The drawing as plotted (rectangles and area index built).
TRouteSet& Set() {
    static TRouteSet* s = MakeSet(true);
    return *s;
}

// The drawing as read or built, before its rectangles and index exist.
TRouteSet& Unindexed() {
    // A second drawing of its own, so that expanding it over and over doesn't touch the figures
    // the render and flag benchmarks use.
    static TRouteSet* s = MakeSet(false);
    return *s;
}

void BM_ExpandRouteSet(benchmark::State& st) {
    TRouteSet& s = Unindexed();
    for (auto _ : st)
        for (THeader* h : s.routes)
            brelExpandPlotRoute(s.plot, h);
    // A plain count taken once in MakeSet, not a rate and not a sum over the passes.
    st.counters["points"] = double(s.points);
}

// The same number of stations evaluated directly.
void BM_ReferenceSyuXYD1(benchmark::State& st) {
    TRouteSet& s = Set();
    TTeskSYU* syu = s.plot->lpRoute[0]->Syu;
    // Spreads the stations evenly from 0 to one step short of the end: 20,000 points on 10 km
    // would give 0.5 m. The count comes from the indexed set, which the same code builds.
    const double step = syu->esta / double(s.points);
    for (auto _ : st) {
        double acc = 0;
        TTeskXYD x{};
        for (int64_t i = 0; i < s.points; ++i) {
            orvSyuXYD1(syu, nullptr, i * step, &x);
            acc += x.xc;
        }
        benchmark::DoNotOptimize(acc);
    }
}

void BM_RenderSet4000x3000(benchmark::State& st) {
    // Drawing text with Qt needs the application object, so it is created before the first device.
    App();
    TRouteSet& s = Set();
    for (auto _ : st) {
        // A new image for each pass, so nothing drawn earlier remains; its allocation is part of
        // the time.
        gdi::TQtImageDevice dev(kW, kH);
        TMgrCtrl ctl{};
        mgrInit(&ctl, &dev);
        mgrSetVVPort(&ctl, kW, kH);
        mgrSetVVSize(&ctl, kW * 25.4 / 96, kH * 25.4 / 96);
        mgrSetVPort(&ctl, 0, 0, kW, kH);
        mgrSetAxis(&ctl, 1);
        const double paperMm = kH * 25.4 / 96;
        // The scale that fits 10 km into the image height: 3000 pixels are 793.75 mm, and
        // 10,000,000 / 793.75 = 12,598.4 rounds up to 12,599. Rounding down would leave the height
        // slightly short of 10 km.
        mgrSetScale(&ctl, int32_t(std::ceil(10000 * 1000 / paperMm)));
        mgrSetV0Point(&ctl, 0, 0, -2000, -1000, 0);
        const gdi::TGdiRect frame{0, 0, kW, kH};
        brelPlot(&ctl, s.plot, &frame);
        // Painting is ended before the pixels are read. constBits gives them without the copy that
        // bits may make of a shared image.
        dev.End();
        benchmark::DoNotOptimize(dev.Image().constBits());
    }
}

void BM_ParaDimShapes2000(benchmark::State& st) {
    TRouteSet& s = Set();
    for (auto _ : st) {
        int64_t n = 0;
        for (THeader* h : s.flags) {
            TBrelPtrList lines{}, texts{};
            // Declared after the two lists, so its destructor runs while both still exist. The
            // counts are read before that, at the end of each flag.
            TShapeListsGuard guard{lines, texts};
            brelGetShape_ParaDim(s.plot, h, 1000, &lines, &texts);
            n += lines.Count + texts.Count;
        }
        benchmark::DoNotOptimize(n);
    }
}

// Both sides of the ratio run the same five passes, so the library doesn't pick different counts
// for them.
BENCHMARK(BM_ExpandRouteSet)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReferenceSyuXYD1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RenderSet4000x3000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParaDimShapes2000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace kel

// Ratio lines printed after the run (ours / reference).
KEL_BENCH_RATIO("expanding the route set, beside the station evaluation (SyuXYD1)", "BM_ExpandRouteSet",
                "BM_ReferenceSyuXYD1");
