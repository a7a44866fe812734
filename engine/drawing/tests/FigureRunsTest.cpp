#include "engine/drawing/FigureRuns.h"

#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFigure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace kel;

namespace {

TPolyLine& Poly(THeader* h) {
    return *static_cast<TPolyLine*>(h->lpData);
}

// A polygon of four points as figures were made one at a time.
THeader* SingleFigure() {
    THeader* h = NewHeader();
    h->nType = BREL_POLYGON;
    auto* pl = new (BrelAllocMem(sizeof(TPolyLine))) TPolyLine();
    AllocPolyLine(*pl, 4);
    h->lpData = pl;
    return h;
}

void Mark(THeader* h, double v) {
    for (int i = 0; i < 4; ++i)
        Poly(h).lpPoint[i] = TPointX(v, v + i, -v);
}

bool Marked(THeader* h, double v) {
    for (int i = 0; i < 4; ++i)
        if (!(Poly(h).lpPoint[i].dX == v && Poly(h).lpPoint[i].dY == v + i && Poly(h).lpPoint[i].dZ == -v))
            return false;
    return true;
}

// Ways a holder gives a figure back, with the edits it may make first;
// Moved: blocks the C interface moves out of a run on the way (their old
// addresses count as freed, which a block moved in place need not).
struct TWay {
    const char* Name;
    std::function<void(THeader*)> Free;
    uint64_t Moved = 0;
};

const std::vector<TWay>& Ways() {
    static const std::vector<TWay> ways = {
        {"whole", [](THeader* h) { FreeHeader(h); }},
        {"points replaced",
         [](THeader* h) {
             FreePolyLine(Poly(h));
             AllocPolyLine(Poly(h), 7);
             FreeHeader(h);
         }},
        {"record replaced",
         [](THeader* h) {
             FreeFigureData(h->nType, h->lpData);
             auto* pl = new (BrelAllocMem(sizeof(TPolyLine))) TPolyLine();
             AllocPolyLine(*pl, 2);
             h->lpData = pl;
             FreeHeader(h);
         }},
        {"points grown through the C interface",
         [](THeader* h) {
             void* p = Poly(h).lpPoint;
             ASSERT_TRUE(brelReallocMem(&p, 8 * sizeof(TPointX)));
             const double v = static_cast<TPointX*>(p)[0].dX;
             Poly(h).lpPoint = static_cast<TPointX*>(p);
             Poly(h).nN = 8;
             EXPECT_TRUE(Marked(h, v));
             FreeHeader(h);
         },
         1},
        {"points shrunk through the C interface",
         [](THeader* h) {
             void* p = Poly(h).lpPoint;
             ASSERT_TRUE(brelReallocMem(&p, sizeof(TPointX)));
             Poly(h).lpPoint = static_cast<TPointX*>(p);
             Poly(h).nN = 1;
             FreeHeader(h);
         },
         1},
        {"header first, then its record",
         [](THeader* h) {
             void* data = h->lpData;
             h->lpData = nullptr;
             FreeHeader(h);
             FreeFigureData(BREL_POLYGON, data);
         }},
        {"piece by piece through the C interface",
         [](THeader* h) {
             void* points = Poly(h).lpPoint;
             void* record = h->lpData;
             void* header = h;
             brelFreeMem(&points);
             brelFreeMem(&record);
             brelFreeMem(&header);
         }},
        {"with a sub-figure",
         [](THeader* h) {
             h->lpSubHeader = SingleFigure();
             FreeHeader(h);
         }},
    };
    return ways;
}

} // namespace

// Figures of runs are zeroed headers with a polyline record of zeroed
// points, as the figures made one at a time.
TEST(FigureRuns, FiguresAreTheOnesMadeOneAtATime) {
    std::vector<THeader*> figs;
    figs.push_back(nullptr);
    NewPolyFigures(BREL_POLYGON, 4, 5000, figs);
    ASSERT_EQ(figs.size(), 5001u);
    EXPECT_EQ(figs[0], nullptr);
    THeader* ref = SingleFigure();
    std::vector<THeader*> sorted(figs.begin() + 1, figs.end());
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (size_t i = 1; i < figs.size(); ++i) {
        THeader a = *figs[i], b = *ref;
        a.lpData = b.lpData = nullptr;
        ASSERT_EQ(std::memcmp(&a, &b, sizeof(THeader)), 0) << i;
        ASSERT_EQ(Poly(figs[i]).nN, 4);
        ASSERT_EQ(std::memcmp(Poly(figs[i]).lpPoint, Poly(ref).lpPoint, 4 * sizeof(TPointX)), 0) << i;
    }
    FreeHeader(ref);
    const uint64_t freed = BrelFreedCount();
    for (size_t i = 1; i < figs.size(); ++i)
        FreeHeader(figs[i]);
    EXPECT_EQ(BrelFreedCount() - freed, 3 * 5000u);
    EXPECT_EQ(figure_runs::LiveRuns(), 0u);
    NewPolyFigures(BREL_POLYLINE, 2, 0, figs);
    EXPECT_EQ(figure_runs::LiveRuns(), 0u);
}

// Every way of freeing or editing single figures works on figures of runs
// as on figures made one at a time, in any order: the others keep their
// points, the count of freed blocks is the same, and the runs go with
// their last piece.
TEST(FigureRuns, FiguresGoBackOneByOneInEveryWay) {
    const size_t n = 9000;
    std::vector<THeader*> figs;
    NewPolyFigures(BREL_POLYGON, 4, n, figs);
    ASSERT_EQ(figure_runs::LiveRuns(), 3u);
    for (size_t i = 0; i < n; ++i)
        Mark(figs[i], double(i));
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(11));
    for (size_t k = 0; k < n; ++k) {
        const size_t i = order[k];
        const TWay& way = Ways()[k % Ways().size()];
        SCOPED_TRACE(way.Name);
        ASSERT_TRUE(Marked(figs[i], double(i))) << i;
        THeader* single = SingleFigure();
        Mark(single, double(i));
        uint64_t before = BrelFreedCount();
        way.Free(single);
        const uint64_t singleFreed = BrelFreedCount() - before;
        before = BrelFreedCount();
        way.Free(figs[i]);
        ASSERT_EQ(BrelFreedCount() - before, singleFreed + way.Moved);
        if (k + 1 < n)
            ASSERT_GT(figure_runs::LiveRuns(), 0u);
    }
    EXPECT_EQ(figure_runs::LiveRuns(), 0u);
}

// Freeing a piece twice or an address inside one stops the program; under
// the address sanitizer a freed piece and the gaps between pieces cannot
// be read or written.
TEST(FigureRunsDeathTest, MisuseIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<THeader*> figs;
    NewPolyFigures(BREL_POLYGON, 4, 2, figs);
    EXPECT_DEATH(
        {
            BrelFreeMem(Poly(figs[0]).lpPoint);
            BrelFreeMem(Poly(figs[0]).lpPoint);
        },
        "freed twice");
    EXPECT_DEATH(BrelFreeMem(reinterpret_cast<char*>(figs[1]) + 8), "inside a block");
    EXPECT_DEATH(
        {
            void* p = reinterpret_cast<char*>(Poly(figs[1]).lpPoint) + 24;
            brelReallocMem(&p, 100);
        },
        "inside a block");
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_DEATH(
        {
            THeader* h = figs[0];
            TPolyLine* pl = &Poly(h);
            FreeHeader(h);
            std::printf("%d\n", reinterpret_cast<volatile TPolyLine*>(pl)->nN);
        },
        "use-after-poison");
    EXPECT_DEATH(reinterpret_cast<volatile char*>(figs[1])[sizeof(THeader)] = 1, "use-after-poison");
    EXPECT_DEATH(reinterpret_cast<volatile char*>(Poly(figs[1]).lpPoint)[4 * sizeof(TPointX)] = 1,
                 "use-after-poison");
#endif
    for (THeader* h : figs)
        FreeHeader(h);
    EXPECT_EQ(figure_runs::LiveRuns(), 0u);
}

// Threads freeing figures of the same runs at once, interleaved with
// figures made one at a time, leave no run behind and count every block.
TEST(FigureRuns, FiguresFreeFromManyThreadsAtOnce) {
    constexpr size_t n = 20000, threads = 4;
    std::vector<THeader*> figs;
    NewPolyFigures(BREL_POLYLINE, 3, n, figs);
    const uint64_t before = BrelFreedCount();
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t)
        pool.emplace_back([&figs, t] {
            for (size_t i = t; i < n; i += threads) {
                FreeHeader(figs[i]);
                FreeHeader(SingleFigure());
            }
        });
    for (std::thread& t : pool)
        t.join();
    EXPECT_EQ(BrelFreedCount() - before, 6 * n);
    EXPECT_EQ(figure_runs::LiveRuns(), 0u);
}
