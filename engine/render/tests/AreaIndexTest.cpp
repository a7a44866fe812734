#include "engine/render/AreaIndex.h"

#include "core/base/Precision.h"
#include "engine/dov/BrelInsertFile.h"
#include "engine/dov/tests/DovSampleDrawing.h"
#include "engine/drawing/BrelArrow.h"
#include "engine/drawing/BrelFigure.h"
#include "engine/drawing/FigureOutline.h"
#include "engine/render/ParallelFor.h"
#include "engine/render/PlotSwitches.h"
#include "engine/render/TextZoom.h"
#include "engine/render/tests/RenderFixture.h"
#include "engine/render/tests/SheetContext.h"
#include "engine/sxf/SFigShapes.h"
#include "plot/PlotanDraw.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

namespace kel::rtest {
namespace {

class AreaIndex : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        SetLineWeight(0);
    }
    // Cells holding h.
    std::set<std::pair<int, int>> CellsOf(const THeader* h) {
        std::set<std::pair<int, int>> out;
        auto& cells = *p_->AreaHed;
        for (int i = 0; i < int(cells.size()); ++i)
            for (int j = 0; j < int(cells[i].size()); ++j)
                if (AreaContains(cells[i][j], h))
                    out.insert({i, j});
        return out;
    }
    int TotalNodes() {
        int n = AreaCount(p_->outHed) + AreaCount(p_->mmHed);
        for (auto& col : *p_->AreaHed)
            for (auto& c : col)
                n += AreaCount(c);
        return n;
    }
    static std::vector<const THeader*> Subs(const THeader* h) {
        std::vector<const THeader*> v;
        for (const THeader* s = h->lpSubHeader; s; s = s->lpNext)
            v.push_back(s);
        return v;
    }
    // The rectangles of the figures and their sub-figures, and every list of
    // the index as (figure, sub-figure) positions (0 the figure itself).
    using TEntry = std::pair<size_t, size_t>;
    using TSnapshot = std::pair<std::vector<std::vector<double>>, std::vector<std::vector<TEntry>>>;
    TSnapshot Snapshot(const std::vector<THeader*>& figs) {
        std::map<const THeader*, TEntry> id;
        std::vector<std::vector<double>> rects;
        for (size_t k = 0; k < figs.size(); ++k) {
            id[figs[k]] = {k, 0};
            rects.push_back(
                {figs[k]->dRect[0].dX, figs[k]->dRect[0].dY, figs[k]->dRect[1].dX, figs[k]->dRect[1].dY});
            size_t n = 0;
            for (const THeader* s : Subs(figs[k])) {
                id[s] = {k, ++n};
                rects.push_back({s->dRect[0].dX, s->dRect[0].dY, s->dRect[1].dX, s->dRect[1].dY});
            }
        }
        std::vector<std::vector<TEntry>> lists;
        const auto list = [&](const THeaderArea& a) {
            std::vector<TEntry> v;
            for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
                v.push_back(id.at(c->lpHead));
            lists.push_back(v);
        };
        for (auto& col : *p_->AreaHed)
            for (auto& c : col)
                list(c);
        list(p_->outHed);
        list(p_->mmHed);
        return {rects, lists};
    }
    // Empties every list (no node left taken), enters the figures one by one
    // in order and takes the snapshot.
    TSnapshot IndexedFigureByFigure(const std::vector<THeader*>& figs) {
        for (auto& col : *p_->AreaHed)
            for (auto& c : col)
                AreaClear(p_, c);
        AreaClear(p_, p_->outHed);
        AreaClear(p_, p_->mmHed);
        EXPECT_EQ(p_->AreaHed->Nodes.LiveCount(), 0u);
        for (THeader* h : figs) {
            brelUpdateOneDRect(p_, 500, h);
            RegisterHeaderArea(p_, h);
        }
        return Snapshot(figs);
    }
};

TEST(AreaGrid, SizeRule) {
    const struct {
        double w, h;
        int32_t n;
    } cases[] = {{20000, 5000, 32},       {100000, 10, 100},
                 {500000, 500000, 128},   {0, 0, 32},
                 {std::nan(""), 1e6, 32}, {1e300, 1, 128},
                 {-64000, 0, 64},         {std::numeric_limits<double>::infinity(), 0, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(AreaGridSize(c.w, c.h), c.n) << c.w << " x " << c.h;
}

TEST_F(AreaIndex, CellsLaidOverTheExtent) {
    AddLine(1000, 2000, 33000, 10000); // 32 000 x 8 000: N 32, cells 1000 x 250
    brelUpdateDRect(p_, 500);
    ASSERT_EQ(AreaGridCount(p_), 32);
    EXPECT_EQ(int32_t(p_->nRangeFlg), 1);
    const THeaderArea& c00 = (*p_->AreaHed)[0][0];
    EXPECT_DOUBLE_EQ(c00.dRect[0].dX, 1000);
    EXPECT_DOUBLE_EQ(c00.dRect[1].dY, 2250);
    const THeaderArea& c = (*p_->AreaHed)[31][31];
    EXPECT_NEAR(c.dRect[1].dX, 33000, 1e-6);
    EXPECT_NEAR(c.dRect[1].dY, 10000, 1e-6);
}

// The extent the cells are laid over is the tolerant fold of the figures'
// rectangles in drawing order (a bound moves only by more than the default
// tolerance), here with ties, values within the tolerance, signed zeros and
// tolerances of nothing and of half a unit (each round adds figures).
TEST_F(AreaIndex, ExtentIsTheTolerantFoldOfTheRectangles) {
    const double saved = DefaultTolerance();
    std::mt19937 rng(11);
    const std::vector<double> nearZero = {0.0, -0.0, 1e-7, 5e-8, 0.25};
    const std::vector<double> spread = {0.0, -0.0, 3.0, 3.0 + 4e-7, 3.25, -2.0, -2.0 - 2e-7, 5.0, 7.5};
    // Figures stay from round to round: the near-zero rounds come first.
    const std::pair<double, const std::vector<double>*> rounds[] = {{0.0, &nearZero}, {1e-6, &nearZero},
                                                                    {0.5, &nearZero}, {1e-6, &spread},
                                                                    {0.0, &spread},   {0.5, &spread}};
    for (const auto& round : rounds) {
        SCOPED_TRACE(round.first);
        SetDefaultTolerance(round.first);
        const std::vector<double>& values = *round.second;
        for (int i = 0; i < 200; ++i) {
            const auto v = [&] { return values[rng() % values.size()]; };
            AddLine(v(), v(), v(), v());
        }
        brelUpdateDRect(p_, 500);
        TDRect ext{};
        bool first = true;
        for (const THeader* h = Block(0)->lpTop; h; h = h->lpNext) {
            const TDRect& r = h->dRect;
            if (first) {
                ext[0] = r[0];
                ext[1] = r[1];
                first = false;
                continue;
            }
            ext[0] = TPointD(MinValueTol(ext[0].dX, r[0].dX), MinValueTol(ext[0].dY, r[0].dY));
            ext[1] = TPointD(MaxValueTol(ext[1].dX, r[1].dX), MaxValueTol(ext[1].dY, r[1].dY));
        }
        const int32_t n = AreaGridCount(p_);
        ASSERT_GT(n, 0);
        const THeaderArea& c = (*p_->AreaHed)[0][0];
        // Bit for bit: a bound of -0 stays -0.
        const double x0 = c.dRect[0].dX, y0 = c.dRect[0].dY, ex = ext[0].dX, ey = ext[0].dY;
        EXPECT_EQ(std::memcmp(&x0, &ex, 8), 0) << x0 << " " << ex;
        EXPECT_EQ(std::memcmp(&y0, &ey, 8), 0) << y0 << " " << ey;
        EXPECT_EQ(double(c.dRect[1].dX), ext[0].dX + (ext[1].dX - ext[0].dX) / n);
        EXPECT_EQ(double(c.dRect[1].dY), ext[0].dY + (ext[1].dY - ext[0].dY) / n);
    }
    SetDefaultTolerance(saved);
}

TEST_F(AreaIndex, FiguresStandInTheCellsOfTheirRectangles) {
    AddLine(0, 0, 32000, 32000); // the extent: cells of 1000
    THeader* small = AddLine(2500, 4100, 3200, 4900);
    THeader* text = AddText("A", 100, 100, 3);
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(CellsOf(small), (std::set<std::pair<int, int>>{{2, 4}, {3, 4}}));
    EXPECT_TRUE(AreaContains(p_->mmHed, text));
    EXPECT_TRUE(CellsOf(text).empty());
    // Removal takes it out of every cell while its rectangle is unchanged.
    RemoveHeaderArea(p_, small);
    EXPECT_TRUE(CellsOf(small).empty());
    RegisterHeaderArea(p_, small);
    EXPECT_EQ(CellsOf(small).size(), 2u);
    // After a change of its rectangle the old cells are no longer found.
    small->dRect[0].dX = 9500;
    small->dRect[1].dX = 9600;
    RemoveHeaderArea(p_, small);
    EXPECT_EQ(CellsOf(small).size(), 2u);
}

TEST_F(AreaIndex, OddRectanglesGoToTheSideList) {
    AddLine(0, 0, 32000, 32000);
    THeader* nanLine = AddLine(std::nan(""), 5, 10, 5);
    THeader* huge = AddLine(-1e300, -1e300, 1e300, 1e300);
    THeader* outside = AddLine(-90000, -90000, -80000, -80000);
    brelUpdateDRect(p_, 500);
    EXPECT_TRUE(AreaContains(p_->outHed, nanLine));
    // The huge line widens the extent; all three are somewhere.
    EXPECT_FALSE(CellsOf(huge).empty());
    EXPECT_FALSE(CellsOf(outside).empty());
    // Device rectangles of such figures stay defined.
    TMgrCtrl ctl{};
    mgrInit(&ctl, nullptr);
    mgrSetVVPort(&ctl, 1000, 1000);
    mgrSetScale(&ctl, 500);
    brelCalcRect(&ctl, p_);
}

TEST_F(AreaIndex, EmptyDrawingPutsLaterFiguresInTheFirstCell) {
    brelUpdateDRect(p_, 500);
    ASSERT_EQ(AreaGridCount(p_), 32);
    THeader* l = AddLine(5000, 5000, 6000, 7000);
    brelUpdateOneDRect(p_, 500, l);
    RegisterHeaderArea(p_, l);
    EXPECT_EQ(CellsOf(l), (std::set<std::pair<int, int>>{{0, 0}}));
}

TEST_F(AreaIndex, PolylineCutWherePointsLeaveTheNeighbourCells) {
    AddLine(0, 0, 32000, 32000);
    // Points 0..5 within one cell step of point 0, point 6 three cells on.
    std::vector<TPointX> pts = {{100, 100},   {900, 200},  {1500, 300},  {1800, 800},
                                {1200, 1500}, {600, 1900}, {3500, 1000}, {3600, 1100}};
    THeader* pl = AddPolyline(pts);
    std::vector<TPointX> near = {{100, 100}, {1900, 1900}, {500, 1500}};
    THeader* whole = AddPolyline(near);
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(Val(whole->lpSubHeader), nullptr);
    EXPECT_FALSE(CellsOf(whole).empty());
    auto subs = Subs(pl);
    ASSERT_EQ(subs.size(), 2u);
    const auto* a = static_cast<const TPolyLine*>(subs[0]->lpData);
    const auto* b = static_cast<const TPolyLine*>(subs[1]->lpData);
    const auto* own = static_cast<const TPolyLine*>(pl->lpData);
    EXPECT_EQ(Val(a->lpPoint), Val(own->lpPoint));
    EXPECT_EQ(a->nN, 7);                               // points 0..6
    EXPECT_EQ(Val(b->lpPoint), Val(own->lpPoint) + 5); // points 5..7
    EXPECT_EQ(b->nN, 3);
    for (const THeader* s : subs) {
        EXPECT_EQ(Val(s->nType), BREL_POLYLINE_DIV);
        EXPECT_TRUE(s->bNotFree);
        EXPECT_EQ(Val(s->lpParentHeader), pl);
        EXPECT_FALSE(CellsOf(s).empty());
    }
    EXPECT_TRUE(CellsOf(pl).empty());
    // The piece of points 5..7 spans x 600..3600: cells 0..3.
    ExpectRect(subs[1], 600, 1000, 3600, 1900);
    // Registering again replaces the pieces (no growth, no leak under ASan).
    RemoveHeaderArea(p_, pl);
    RegisterHeaderArea(p_, pl);
    EXPECT_EQ(Subs(pl).size(), 2u);
}

// A drawing large enough for the parallel passes gives the index that
// entering its figures one by one gives: the same pieces, rectangles and
// cell lists in the same order.
TEST_F(AreaIndex, LargeDrawingIndexedAsFigureByFigure) {
    std::vector<THeader*> figs;
    for (int i = 0; i < 6000; ++i) {
        const double x = (i * 7919 % 32000), y = (i * 104729 % 32000);
        switch (i % 4) {
        case 0:
            figs.push_back(AddLine(x, y, x + 1500, y + 2500));
            break;
        case 1:
            figs.push_back(
                AddPolyline({{x, y}, {x + 300, y + 200}, {x + 4000, y + 100}, {x + 4100, y + 3300}}));
            break;
        case 2:
            figs.push_back(AddCircle(x, y, 400 + i % 7, 0, 0, 2));
            break;
        default:
            figs.push_back(AddText("No.1", x, y, 2.5));
            break;
        }
    }
    const auto snapshot = [&] { return Snapshot(figs); };
    brelUpdateDRect(p_, 500);
    const auto parallel = snapshot();
    EXPECT_GT(Subs(figs[1]).size(), 0u);
    // A refill (which takes the emptied lists' nodes again) gives them anew.
    p_->nRangeFlg = 0;
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(snapshot(), parallel);
    const auto serial = IndexedFigureByFigure(figs);
    EXPECT_EQ(parallel.first, serial.first);
    EXPECT_EQ(parallel.second, serial.second);
}

// Figures wide enough to reach over several groups of columns, in one
// stretch of prepared steps with enough nodes for the linking by column
// groups, beside pieces and one-cell figures: the lists equal those of
// entering the figures one by one.
TEST_F(AreaIndex, WideFiguresLinkedByColumnGroupsAsFigureByFigure) {
    std::vector<THeader*> figs;
    for (int i = 0; i < 4000; ++i) {
        const double x = double(i * 7919 % 56000), y = double(i * 104729 % 56000);
        switch (i % 3) {
        case 0:
            figs.push_back(AddLine(x, y, x + 8000 + i % 5 * 700, y + 6000));
            break;
        case 1:
            figs.push_back(AddPolyline({{x, y}, {x + 9000, y + 300}, {x + 200, y + 7000}}));
            break;
        default:
            figs.push_back(AddLine(x, y, x + 10, y + 20));
            break;
        }
    }
    brelUpdateDRect(p_, 500);
    ASSERT_GE(AreaGridCount(p_), 56);
    EXPECT_GT(TotalNodes(), 100000);
    const auto linked = Snapshot(figs);
    const auto serial = IndexedFigureByFigure(figs);
    EXPECT_EQ(linked.first, serial.first);
    EXPECT_EQ(linked.second, serial.second);
}

// A drawing whose index needs the parallel linking of cells by column
// groups, with figures the registration takes whole between the prepared
// ones (point clouds, figures on a missing layer, polylines already cut),
// arcs with due divisions, texts and pieces: the lists, pieces and
// rectangles equal those of entering the figures one by one.
TEST_F(AreaIndex, MixedDrawingIndexedAsFigureByFigure) {
    std::vector<THeader*> figs;
    for (int i = 0; i < 30000; ++i) {
        const double x = double(int64_t(i) * 7919 % 64000), y = double(int64_t(i) * 104729 % 64000);
        THeader* h = nullptr;
        switch (i % 7) {
        case 0:
            h = AddLine(x, y, x + 5500, y + 4500);
            break;
        case 1:
            h = AddPolyline({{x, y}, {x + 300, y + 9200}, {x + 9000, y + 100}, {x + 4100, y + 3300}});
            break;
        case 2:
            h = AddCircle(x, y, 2000 + i % 7, 0, 0.2, 2.9);
            break;
        case 3:
            h = AddText("No.1", x, y, 2.5);
            break;
        case 4:
            h = AddCircle(x, y, 1500, 0);
            break;
        case 5:
            if (i % 3 == 0) {
                auto* pc = NewRecord<TBrelPointCloud>();
                pc->nN = 3;
                pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(3, sizeof(TPointXColor)));
                const TPointX at[3] = {{x, y, 0}, {x + 3000, y, 0}, {x, y + 7000, 0}};
                for (int k = 0; k < 3; ++k) {
                    pc->lpPoint[k].Pnt = at[k];
                    pc->lpPoint[k].bPlot = true;
                }
                h = Add(BREL_POINTCLOUD, pc);
            } else {
                h = AddLine(x, y, x + 100, y + 100);
                h->nLayer = 77; // no such layer: not entered
            }
            break;
        default:
            h = AddPolyline({{x, y}, {x + 20, y + 30}});
            break;
        }
        figs.push_back(h);
    }
    const auto snapshot = [&] { return Snapshot(figs); };
    brelUpdateDRect(p_, 500);
    const auto parallel = snapshot();
    EXPECT_GT(Subs(figs[1]).size(), 0u);
    EXPECT_GT(Subs(figs[12]).size(), 0u); // a point cloud
    EXPECT_GT(TotalNodes(), 70000);
    // A refill re-cuts the polylines and takes the nodes again.
    p_->nRangeFlg = 0;
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(snapshot(), parallel);
    const auto serial = IndexedFigureByFigure(figs);
    EXPECT_EQ(parallel.first, serial.first);
    EXPECT_EQ(parallel.second, serial.second);
    EXPECT_EQ(size_t(p_->AreaHed->Nodes.LiveCount()), size_t(TotalNodes()));
    // With line weights (pieces widened as their figure): each piece's
    // rectangle is the one its own rectangle rule gives.
    SetLineWeight(35, 0x100);
    p_->nRangeFlg = 0;
    brelUpdateDRect(p_, 500);
    size_t pieces = 0;
    for (THeader* h : figs)
        for (const THeader* s : Subs(h)) {
            if (s->nType != BREL_POLYLINE_DIV)
                continue;
            ++pieces;
            TDRect own;
            CalcHeaderDRect(p_, 500, const_cast<THeader*>(s), own);
            ASSERT_EQ(std::memcmp(&own, &s->dRect, sizeof own), 0) << "piece " << pieces;
        }
    EXPECT_GT(pieces, 4000u);
    EXPECT_GT(figs[1]->dRect[1].dX - figs[1]->dRect[0].dX, 9000.0); // widened by 3.5 mm at 1:500
}

TEST_F(AreaIndex, PointCloudBucketedPerCell) {
    AddLine(0, 0, 32000, 32000);
    auto* pc = NewRecord<TBrelPointCloud>();
    pc->nN = 4;
    pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(4, sizeof(TPointXColor)));
    const TPointX at[4] = {{100, 100, 0}, {200, 300, 0}, {5100, 100, 0}, {100, 9100, 0}};
    for (int i = 0; i < 4; ++i) {
        pc->lpPoint[i].Pnt = at[i];
        pc->lpPoint[i].bPlot = true;
    }
    THeader* cloud = Add(BREL_POINTCLOUD, pc);
    brelUpdateDRect(p_, 500);
    auto subs = Subs(cloud);
    ASSERT_EQ(subs.size(), 3u);
    // Bucket order: cell (0,0), (0,9), (5,0).
    const auto* first = static_cast<const TBrelPointCloudDiv*>(subs[0]->lpData);
    EXPECT_EQ(first->nN, 2);
    EXPECT_EQ(Val(first->lpItems[1]), Val(pc->lpPoint) + 1);
    ExpectRect(subs[0], 100, 100, 200, 300);
    EXPECT_EQ(CellsOf(subs[1]), (std::set<std::pair<int, int>>{{0, 9}}));
    EXPECT_EQ(CellsOf(subs[2]), (std::set<std::pair<int, int>>{{5, 0}}));
}

TEST_F(AreaIndex, RangeFlagDecidesTheRefill) {
    AddLine(0, 0, 32000, 32000);
    THeader* l = AddLine(100, 100, 200, 200);
    brelUpdateDRect(p_, 500);
    const int filled = TotalNodes();
    EXPECT_GT(filled, 0);
    // Flag kept at 1 and N unchanged: the lists stay empty.
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(TotalNodes(), 0);
    RebuildHeaderAreas(p_);
    EXPECT_EQ(TotalNodes(), filled);
    p_->nRangeFlg = 0;
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(TotalNodes(), filled);
    // Layer missing: registering changes nothing.
    RemoveHeaderArea(p_, l);
    l->nLayer = 77;
    const int before = TotalNodes();
    RegisterHeaderArea(p_, l);
    EXPECT_EQ(TotalNodes(), before);
}

// Every node of the index's lists is one the drawing's store handed out and
// still counts as live: edits give back what they take out, a refill
// starts the store afresh.
TEST_F(AreaIndex, StoreHoldsExactlyTheListedNodes) {
    AddLine(0, 0, 32000, 32000);
    std::vector<THeader*> figs;
    for (int i = 0; i < 60; ++i) {
        const double x = 500.0 * i;
        figs.push_back(AddLine(x, 100, x + 2500, 3000));
        figs.push_back(AddText("T", x, 200, 3));
        figs.push_back(
            AddPolyline({{x, 0, 0}, {x + 4000, 3000, 0}, {x + 100, 9000, 0}, {x + 7000, 9500, 0}}));
    }
    brelUpdateDRect(p_, 500);
    const auto live = [&] { return int(p_->AreaHed->Nodes.LiveCount()); };
    const int filled = TotalNodes();
    EXPECT_EQ(live(), filled);
    for (size_t k = 0; k < figs.size(); k += 7) {
        RemoveHeaderArea(p_, figs[k]);
        EXPECT_EQ(live(), TotalNodes()) << k;
    }
    EXPECT_LT(TotalNodes(), filled);
    for (size_t k = 0; k < figs.size(); k += 7)
        RegisterHeaderArea(p_, figs[k]);
    EXPECT_EQ(live(), TotalNodes());
    EXPECT_EQ(TotalNodes(), filled);
    p_->nRangeFlg = 0;
    brelUpdateDRect(p_, 500);
    EXPECT_EQ(live(), filled);
    EXPECT_EQ(TotalNodes(), filled);
    AreaClear(p_, p_->mmHed);
    EXPECT_EQ(live(), TotalNodes());
    FreeAreaIndex(*p_);
    EXPECT_EQ(+p_->outHed.lpHedCtl, nullptr);
    EXPECT_EQ(+p_->mmHed.lpHedCtl, nullptr);
}

TEST_F(AreaIndex, RasterListInDrawingOrder) {
    AddLine(0, 0, 100, 100);
    THeader* r1 = Add(BREL_DIBDATA, nullptr, 0);
    THeader* r2 = Add(BREL_DIBDATA, nullptr, 2);
    brelUpdateDRect(p_, 500);
    ASSERT_NE(Val(p_->DibDataList), nullptr);
    EXPECT_EQ(*Val(p_->DibDataList), (TDibDataList{r1, r2}));
}

TEST_F(AreaIndex, DeviceRectanglesThroughTheContext) {
    THeader* l = AddLine(0, 0, 100, 50);
    THeader* t = AddText("AB", 0, 0, 2);
    brelUpdateDRect(p_, 1000);
    TMgrCtrl ctl{};
    mgrInit(&ctl, nullptr);
    mgrSetVVPort(&ctl, 1000, 1000);
    mgrSetVVSize(&ctl, 100, 100);
    mgrSetScale(&ctl, 1000);
    mgrSetAxis(&ctl, 0);
    mgrSetV0Point(&ctl, 0, 0, 0, 0, 0);
    brelCalcRect(&ctl, p_);
    // Expected corners through the context's own conversion.
    int32_t x1, y1, x2, y2;
    mgrConvAxis1(&ctl, 0, 0, &x1, &y1);
    mgrConvAxis1(&ctl, 100, 50, &x2, &y2);
    const gdi::TGdiRect r = FigureDeviceRect(p_, l);
    EXPECT_EQ(r.left, std::min(x1, x2));
    EXPECT_EQ(r.right, std::max(x1, x2));
    EXPECT_EQ(r.top, std::min(y1, y2));
    EXPECT_EQ(r.bottom, std::max(y1, y2));
    EXPECT_NE(r.left, r.right);
    // Extent mode: scale-dependent figures keep their device rectangle.
    TDeviceRectKeeper::Keep(*t, gdi::TGdiRect{1, 2, 3, 4});
    ctl.nModeFlag = 1;
    brelCalcRect(&ctl, p_);
    EXPECT_EQ(FigureDeviceRect(p_, t), (gdi::TGdiRect{1, 2, 3, 4}));
    // Cells got theirs.
    const gdi::TGdiRect c = (*p_->AreaHed)[0][0].iRect;
    EXPECT_LE(c.left, c.right);
}

// The rectangles of a plot over many runs of the parallel pass (plain
// figures at once, texts of the plain block beside them, cut polylines and
// a cap-height pass after the scale-dependent renewal) are the ones the
// steps give one figure after another: the scale-dependent world
// rectangles, the block contexts, every device rectangle (asked for after
// the pass, which keeps none itself). Rectangles spoiled before each plot
// show a figure left out.
TEST_F(AreaIndex, PlotRectanglesEqualTheStepsFigureByFigure) {
    std::vector<THeader*> figs;
    for (int i = 0; i < 12000; ++i) {
        const double x = double(int64_t(i) * 7919 % 64000), y = double(int64_t(i) * 104729 % 64000);
        switch (i % 5) {
        case 0:
            figs.push_back(AddLine(x, y, x + 550, y + 450));
            break;
        case 1:
            figs.push_back(AddPolyline({{x, y}, {x + 300, y + 9200}, {x + 9000, y + 100}}));
            break;
        case 2:
            figs.push_back(AddCircle(x, y, 200 + i % 7, 0, 0.2, 2.9));
            break;
        case 3:
            figs.push_back(AddText(i % 2 ? "No.1" : "%%S", x, y, 2.5 + i % 3));
            break;
        default:
            figs.push_back(AddPolyline({{x, y}, {x + 20, y + 30}, {x + 25, y - 10}}));
            break;
        }
    }
    brelUpdateDRect(p_, 500);
    TMgrCtrl ctl{};
    SheetContext(ctl, 700, 1000, 2000);
    std::vector<THeader*> all;
    for (THeader* h : figs) {
        all.push_back(h);
        for (const THeader* s : Subs(h))
            all.push_back(const_cast<THeader*>(s));
    }
    EXPECT_GT(all.size(), figs.size() + 1000);
    const gdi::TGdiRect kSpoilt{-7, -7, -7, -7};
    const auto spoil = [&] {
        for (THeader* h : all) {
            TDeviceRectKeeper::Keep(*h, kSpoilt);
            if (IsScaleDependent(p_, h))
                h->dRect[0] = h->dRect[1] = TPointD(-1, -1);
        }
    };
    // The device rectangles as asked for, or as kept in the figures.
    const auto rects = [&](bool kept) {
        std::vector<std::array<double, 8>> out;
        for (const THeader* h : all) {
            const gdi::TGdiRect r = kept ? TDeviceRectKeeper::Kept(*h) : FigureDeviceRect(p_, h);
            out.push_back({h->dRect[0].dX, h->dRect[0].dY, h->dRect[1].dX, h->dRect[1].dY, double(r.left),
                           double(r.top), double(r.right), double(r.bottom)});
        }
        return out;
    };
    for (const bool capHeight : {false, true}) {
        SCOPED_TRACE(capHeight);
        brelSetCapHeightMode(capHeight);
        spoil();
        brelUpdateMMDRect(p_, ctl.lScale);
        InitBlockMgrCtrls(&ctl, p_);
        for (THeader* h : figs)
            UpdateIRectByCtrl(&ctl, p_, h);
        const auto want = rects(true);
        spoil();
        brelCalcRect(&ctl, p_);
        EXPECT_EQ(rects(false), want);
        // The pass wrote no figure's rectangle.
        int written = 0;
        for (const THeader* h : all)
            written += !(TDeviceRectKeeper::Kept(*h) == kSpoilt);
        EXPECT_EQ(written, 0);
        // Through another view and back.
        TMgrCtrl other{};
        SheetContext(other, 1300, 1000, 2000);
        brelCalcRect(&other, p_);
        EXPECT_NE(rects(false), want);
        for (int pass = 0; pass < 2; ++pass) {
            brelCalcRect(&ctl, p_);
            EXPECT_EQ(rects(false), want) << pass;
        }
    }
    brelSetCapHeightMode(false);
}

// A pass over a drawing left as the last pass found it leaves its world
// steps out (the text's world rectangle, spoilt behind the pass's back,
// stays so); a change to anything the steps read runs them again and the
// rectangle is renewed.
TEST_F(AreaIndex, WorldStepsRunAgainWhenWhatTheyReadChanges) {
    THeader* text = AddText("AB", 100, 100, 2.5);
    THeader* line = AddLine(0, 0, 1000, 1000);
    brelUpdateDRect(p_, 1000);
    TMgrCtrl ctl{};
    SheetContext(ctl, 1000, 0, 0);
    brelCalcRect(&ctl, p_);
    TSetText* style = nullptr;
    for (int32_t i = 0; i < kStyleCount && !style; ++i)
        std::memcpy(&style, reinterpret_cast<const char*>(&p_->lpText) + i * sizeof style, sizeof style);
    ASSERT_NE(style, nullptr);
    struct TCase {
        const char* what;
        std::function<void()> change, undo;
        bool runs;
    };
    const TCase cases[] = {
        {"nothing", [] {}, [] {}, false},
        {"the context's scale", [&] { mgrSetScale(&ctl, 500); }, [&] { mgrSetScale(&ctl, 1000); }, true},
        {"the view's scale", [&] { SetScale(2000); }, [&] { SetScale(1000); }, true},
        {"the cap-height switch", [] { brelSetCapHeightMode(true); }, [] { brelSetCapHeightMode(false); },
         true},
        {"a figure renewed from outside", [&] { brelUpdateOneDRect(p_, 1000, line); }, [] {}, true},
        {"a record freed", [] { BrelFreeMem(BrelAllocMem(16)); }, [] {}, true},
        {"extent mode", [&] { ctl.nModeFlag = 1; }, [&] { ctl.nModeFlag = 0; }, true},
        {"a text style edited", [&] { style->fHeight *= 2; }, [&] { style->fHeight /= 2; }, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        brelCalcRect(&ctl, p_); // the steps as the change wants them
        const TPointD want0 = text->dRect[0], want1 = text->dRect[1];
        c.undo();
        brelCalcRect(&ctl, p_);
        text->dRect[0] = text->dRect[1] = TPointD(-1, -1);
        c.change();
        const TRectPassStats before = GetRectPassStats();
        brelCalcRect(&ctl, p_);
        EXPECT_EQ(GetRectPassStats().StepsSkipped - before.StepsSkipped, c.runs ? 0u : 1u);
        const TPointD got0 = text->dRect[0], got1 = text->dRect[1];
        if (c.runs) {
            EXPECT_EQ(got0.dX, want0.dX);
            EXPECT_EQ(got1.dY, want1.dY);
        } else {
            EXPECT_EQ(got0.dX, -1);
        }
        c.undo();
        brelCalcRect(&ctl, p_);
    }
}

// The rectangle pass remembers the chains it walked and checks them in
// place of a new walk. After every kind of change to the chains (each told
// by NoteChainEdit, as the drawing's link helpers tell theirs), each figure
// in them gets its device rectangle and no figure outside them is touched;
// a change (or any record freed) walks the chains again, a pass over chains
// as they were does not.
TEST_F(AreaIndex, RectanglePassFollowsTheChainsAsTheyStand) {
    // Several runs of the parallel pass in the plain blocks 0 and 2, a few
    // figures in the placed block 1.
    for (int i = 0; i < 6000; ++i) {
        const double x = i % 100 * 10.0, y = i / 100 * 10.0;
        AddLine(x, y, x + 5 + i % 7, y + 3, i % 3 == 0 ? 2 : 0);
    }
    for (int i = 0; i < 5; ++i)
        AddLine(i, i, i + 1, i + 2, 1);
    brelUpdateDRect(p_, 500);
    TMgrCtrl ctl{};
    SheetContext(ctl, 500, 100, 200);
    const gdi::TGdiRect kUntouched{-7, -7, -7, -7};
    std::vector<THeader*> outside; // taken out of every chain, not freed
    const auto chains = [&] {
        std::vector<THeader*> v;
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                v.push_back(h);
        return v;
    };
    const auto pass = [&](const char* what, bool walks) {
        SCOPED_TRACE(what);
        for (THeader* h : chains())
            TDeviceRectKeeper::Keep(*h, kUntouched);
        for (THeader* h : outside)
            TDeviceRectKeeper::Keep(*h, kUntouched);
        const TRectPassStats before = GetRectPassStats();
        brelCalcRect(&ctl, p_);
        const TRectPassStats after = GetRectPassStats();
        EXPECT_EQ(after.Walked - before.Walked, walks ? 1u : 0u);
        EXPECT_EQ(after.Remembered - before.Remembered, walks ? 0u : 1u);
        int wrong = 0;
        for (THeader* h : chains()) {
            THeader want;
            std::memcpy(static_cast<void*>(&want), h, sizeof want);
            TBlock* b = h->lpParent;
            UpdateIRectByCtrl(b->nPlotMode != 0 ? b->BlkCtl : &ctl, p_, &want);
            // Asked for: the figure's at this view; kept: as it was.
            const gdi::TGdiRect got = FigureDeviceRect(p_, h), expected = TDeviceRectKeeper::Kept(want);
            wrong += got == kUntouched || !(got == expected);
            wrong += !(TDeviceRectKeeper::Kept(*h) == kUntouched);
        }
        EXPECT_EQ(wrong, 0);
        for (const THeader* h : outside)
            EXPECT_EQ(TDeviceRectKeeper::Kept(*h), kUntouched);
    };
    TBlock* b0 = Block(0);
    TBlock* b2 = Block(2);
    const auto nth = [](TBlock* b, int n) {
        THeader* h = b->lpTop;
        while (n-- > 0)
            h = h->lpNext;
        return h;
    };
    // Takes the figure after prev (or the first) out of block b.
    const auto unlink = [](TBlock* b, THeader* prev) {
        THeader* h = prev ? prev->lpNext : b->lpTop;
        if (prev)
            prev->lpNext = h->lpNext;
        else
            b->lpTop = h->lpNext;
        if (b->lpLast == h)
            b->lpLast = prev;
        h->lpNext = nullptr;
        NoteChainEdit();
        return h;
    };
    pass("first pass", true);
    pass("unchanged", false);
    {
        THeader* h = NewHeader();
        auto* l = NewRecord<TLine>();
        l->dX2 = l->dY2 = 40;
        h->nType = BREL_LINE;
        h->lpData = l;
        h->lpParent = b0;
        h->bPlot = true;
        brelUpdateOneDRect(p_, 500, h);
        THeader* at = nth(b0, 2500);
        h->lpNext = at->lpNext;
        at->lpNext = h;
        NoteChainEdit();
    }
    pass("a figure put in", true);
    pass("unchanged after it", false);
    outside.push_back(unlink(b2, nth(b2, 700)));
    pass("a figure taken out", true);
    outside.push_back(unlink(b0, nullptr));
    pass("the first figure of a block taken out", true);
    {
        // The last figure of block 0 becomes the first of block 2.
        THeader* prev = b0->lpTop;
        while (prev->lpNext != b0->lpLast)
            prev = prev->lpNext;
        THeader* h = unlink(b0, prev);
        h->lpNext = b2->lpTop;
        h->lpParent = b2;
        b2->lpTop = h;
        NoteChainEdit();
    }
    pass("a figure moved between blocks", true);
    {
        // Block 2's chain handed to the end of block 0.
        for (THeader* h = b2->lpTop; h; h = h->lpNext)
            h->lpParent = b0;
        b0->lpLast->lpNext = b2->lpTop;
        b0->lpLast = b2->lpLast;
        b2->lpTop = b2->lpLast = nullptr;
        NoteChainEdit();
    }
    pass("a block emptied", true);
    pass("unchanged with an empty block", false);
    {
        // Block 2 (empty) moved to the head of the block chain.
        TBlock* prev = p_->lpTopBlock;
        while (prev->lpNext != b2)
            prev = prev->lpNext;
        prev->lpNext = b2->lpNext;
        b2->lpNext = p_->lpTopBlock;
        p_->lpTopBlock = b2;
        NoteChainEdit();
    }
    pass("blocks reordered", true);
    {
        THeader* h = unlink(b0, nth(b0, 100));
        FreeHeader(h);
    }
    pass("a figure freed", true);
    BrelFreeMem(BrelAllocMem(16));
    pass("a record of no drawing freed", true);
    pass("unchanged at last", false);
    for (THeader* h : outside)
        FreeHeader(h);
}

TEST(ParallelLoop, EveryIndexOnceAndErrorsPassOn) {
    std::vector<std::atomic<int>> hits(1003);
    ParallelFor(1003, 4, [&](int64_t i) { hits[size_t(i)]++; });
    for (auto& h : hits)
        EXPECT_EQ(h.load(), 1);
    EXPECT_GE(DefaultPoolWorkerCount(), 20);
    EXPECT_THROW(ParallelFor(100, 4,
                             [](int64_t i) {
                                 if (i == 57)
                                     throw std::runtime_error("x");
                             }),
                 std::runtime_error);
}

} // namespace
} // namespace kel::rtest

namespace kel::rtest {
namespace {

TEST_F(AreaIndex, CutAtTheSecondPointStillMakesTheRestAPiece) {
    AddLine(0, 0, 32000, 32000); // cells of 1000
    // Point 1 lies three cells from point 0, point 2 next to point 1.
    THeader* pl = AddPolyline({{100, 100}, {3500, 100}, {3900, 900}});
    brelUpdateDRect(p_, 500);
    std::vector<const TPolyLine*> pieces;
    for (const THeader* s = pl->lpSubHeader; s; s = s->lpNext)
        pieces.push_back(static_cast<const TPolyLine*>(s->lpData));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0]->nN, 2);
    EXPECT_EQ(pieces[1]->nN, 3); // points 0..2: the segment that caused the cut and the rest
    EXPECT_TRUE(CellsOf(pl).empty());
}

} // namespace
} // namespace kel::rtest

#include "engine/drawing/BrelColor.h"
#include "engine/render/DrawPlot.h"
#include "platform/gdi/RecordingDevice.h"

#include <set>

namespace kel::rtest {
namespace {

class AreaPlot : public AreaIndex {
protected:
    // A context that shows the drawing's 32 000 units on a 1000-pixel device
    // (mathematical axes).
    static TMgrCtrl Ctrl(gdi::TGdiDevice& dev) {
        TMgrCtrl ctl{};
        mgrInit(&ctl, &dev);
        mgrSetVVPort(&ctl, 1000, 1000);
        mgrSetVVSize(&ctl, 100, 100);
        mgrSetVPort(&ctl, 0, 0, 1000, 1000);
        mgrSetAxis(&ctl, 0);
        mgrSetScale(&ctl, 320000);
        mgrSetV0Point(&ctl, 0, 0, 0, 0, 0);
        return ctl;
    }
    void Plot(gdi::TRecordingDevice& dev, uint8_t order) {
        TMgrCtrl ctl = Ctrl(dev);
        brelSetDrawOrderType(order);
        brelPlot(&ctl, p_, nullptr);
        brelSetDrawOrderType(0);
    }
};

TEST_F(AreaPlot, FigureInManyCellsIsDrawnOnce) {
    AddLine(0, 0, 32000, 32000);
    THeader* wide = AddLine(1500, 1500, 4500, 1600); // four cells
    brelUpdateDRect(p_, 500);
    ASSERT_GE(CellsOf(wide).size(), 4u);
    gdi::TRecordingDevice dev(1000, 1000, gdi::EGdiDeviceKind::Memory);
    Plot(dev, 0);
    int hits = 0;
    for (const auto& s : dev.Segments())
        hits +=
            std::abs(s.from.x - 47) <= 1 && std::abs(s.to.x - 141) <= 1; // 1500 and 4500 units at 32 a pixel
    EXPECT_EQ(hits, 1);
}

// A figure's colour changed after the drawing was read and indexed (as an
// overlay recoloured in place) is drawn in its new colour, also where the
// index cut it into pieces; its line style likewise.
TEST_F(AreaPlot, RecolouredFiguresDrawInTheirNewColourAlsoWhenCut) {
    THeader* frame = AddLine(0, 0, 32000, 32000);
    frame->nColor = 5;
    // Cut into pieces (points three cells apart), and a short one kept whole.
    THeader* cut = AddPolyline({{100, 20000}, {9000, 20000}, {9000, 21000}});
    THeader* whole = AddPolyline({{100, 10000}, {600, 10000}});
    brelUpdateDRect(p_, 500);
    ASSERT_NE(Val(cut->lpSubHeader), nullptr);
    ASSERT_EQ(Val(whole->lpSubHeader), nullptr);
    // The pen colours of every line drawn.
    auto pens = [&] {
        gdi::TRecordingDevice dev(1000, 1000, gdi::EGdiDeviceKind::Memory);
        Plot(dev, 0);
        std::set<TColorRef> out;
        for (const gdi::TGdiRecord& r : dev.Records())
            if (r.op == gdi::EGdiOp::Polyline || r.op == gdi::EGdiOp::LineTo)
                out.insert(r.penColor);
        return out;
    };
    for (THeader* h : {cut, whole})
        h->nColor = 3;
    ASSERT_EQ(pens(), (std::set<TColorRef>{ColorNoToRGB(5), ColorNoToRGB(3)}));
    for (THeader* h : {cut, whole})
        h->nColor = 1;
    EXPECT_EQ(pens(), (std::set<TColorRef>{ColorNoToRGB(5), ColorNoToRGB(1)}))
        << "the cut figure's pieces keep the colour they were cut with";
}

// A plot of a window keeps the device rectangles of the figures it meets,
// as the view gives them, and leaves those of figures in cells away from
// the window as they were; the rectangle pass itself writes none, and a
// figure met at another view gets that view's rectangle.
TEST_F(AreaPlot, WindowPlotKeepsTheRectanglesOfTheFiguresItMeets) {
    AddLine(0, 0, 32000, 32000);
    THeader* near = AddLine(1000, 1000, 1100, 1200);
    THeader* far = AddLine(30000, 30000, 30100, 30200);
    brelUpdateDRect(p_, 500);
    const gdi::TGdiRect kSpoilt{-7, -7, -7, -7};
    gdi::TRecordingDevice dev(1000, 1000, gdi::EGdiDeviceKind::Memory);
    TMgrCtrl ctl = Ctrl(dev);
    const gdi::TGdiRect window{0, 900, 100, 1000}; // about (0, 0)..(3200, 3200)
    for (const int32_t scale : {320000, 160000}) {
        SCOPED_TRACE(scale);
        mgrSetScale(&ctl, scale);
        TDeviceRectKeeper::Keep(*near, kSpoilt);
        TDeviceRectKeeper::Keep(*far, kSpoilt);
        brelCalcRect(&ctl, p_);
        EXPECT_EQ(TDeviceRectKeeper::Kept(*near), kSpoilt);
        const gdi::TGdiRect nearAtView = FigureDeviceRect(p_, near);
        EXPECT_FALSE(nearAtView == kSpoilt);
        brelPlot(&ctl, p_, &window);
        EXPECT_EQ(TDeviceRectKeeper::Kept(*near), nearAtView);
        EXPECT_EQ(TDeviceRectKeeper::Kept(*far), kSpoilt);
        EXPECT_FALSE(FigureDeviceRect(p_, far) == kSpoilt);
    }
}

TEST_F(AreaPlot, LayerOrderDrawsLayersAscending) {
    AddLayer(4094, true);
    AddLayer(4095, true);
    p_->SetShowBit(kShowSurface, true);
    THeader* high = AddLine(100, 100, 200, 100);
    high->nLayer = 4095;
    THeader* low = AddLine(100, 20000, 200, 20000);
    low->nLayer = 4094;
    brelUpdateDRect(p_, 500);
    gdi::TRecordingDevice dev(1000, 1000, gdi::EGdiDeviceKind::Memory);
    Plot(dev, 2);
    const auto segs = dev.Segments();
    int lowAt = -1, highAt = -1;
    for (int i = 0; i < int(segs.size()); ++i) {
        if (segs[size_t(i)].from.y < 500 && lowAt < 0)
            lowAt = i; // y 20000 is high on the device (Y up)
        if (segs[size_t(i)].from.y > 900 && highAt < 0)
            highAt = i;
    }
    ASSERT_GE(lowAt, 0);
    ASSERT_GE(highAt, 0);
    EXPECT_LT(lowAt, highAt);
}

} // namespace
} // namespace kel::rtest

#include <chrono>
#include <thread>

namespace kel::rtest {
namespace {

// A device whose every line takes a millisecond.
class TSlowDevice : public gdi::TRecordingDevice {
public:
    TSlowDevice() : gdi::TRecordingDevice(1000, 1000, gdi::EGdiDeviceKind::Memory) {}

protected:
    void DoLine(gdi::TGdiPoint a, gdi::TGdiPoint b) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gdi::TRecordingDevice::DoLine(a, b);
    }
};

TEST_F(AreaPlot, AbortCallbackAskedAfter120MsStopsThePlot) {
    for (int i = 0; i < 1000; ++i)
        AddLine(i * 30.0, 0, i * 30.0 + 10, 100);
    brelUpdateDRect(p_, 500);
    TSlowDevice dev;
    TMgrCtrl ctl = Ctrl(dev);
    struct TCount {
        int calls = 0;
    } count;
    TPlotBreakProc stop;
    stop.Context = &count;
    stop.Proc = [](void* c) {
        ++static_cast<TCount*>(c)->calls;
        return true;
    };
    const auto t0 = std::chrono::steady_clock::now();
    __DovPlot(&ctl, p_, nullptr, &stop);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_EQ(count.calls, 1);
    // Each line takes at least 1 ms, so the stop comes part way (a loaded
    // machine draws fewer lines in the 120 ms).
    const size_t drawn = dev.Segments().size();
    EXPECT_GE(drawn, 1u);
    EXPECT_LT(drawn, 1000u);
    EXPECT_GE(ms.count(), 120);
}

TEST_F(AreaPlot, OneFigureAndOneBlock) {
    THeader* l = AddLine(100, 100, 5000, 100);
    AddLine(100, 9000, 5000, 9000);
    brelUpdateDRect(p_, 500);
    gdi::TRecordingDevice dev(1000, 1000, gdi::EGdiDeviceKind::Memory);
    TMgrCtrl ctl = Ctrl(dev);
    brelOnePlotStd(&ctl, p_, l, nullptr);
    EXPECT_EQ(dev.Segments().size(), 1u);
    // A block that does not exist draws nothing and reports true.
    EXPECT_TRUE(brelPlotBlock(&ctl, p_, 4711, nullptr));
}

} // namespace
} // namespace kel::rtest

namespace kel::rtest {
namespace {

// Every figure kind a drawing can hold.
constexpr uint32_t kEveryKind[] = {
    BREL_POINT,      BREL_POINTZ,    BREL_POINTCLOUD, BREL_LINE,       BREL_TYUPOINT,  BREL_LINE2,
    BREL_LINEOFFSET, BREL_LINEDIM,   BREL_CIRCLE,     BREL_ELLIPSE,    BREL_RECT,      BREL_TEXT,
    BREL_SXFTEXT,    BREL_ORVLINE2R, BREL_POLYLINE,   BREL_POLYLINELW, BREL_POLYLINE2, BREL_NURBS,
    BREL_POLYGON,    BREL_ROUTE,     BREL_PARADIM,    BREL_ROUTEDIM,   BREL_AXISLINE,  BREL_DANMEN,
    BREL_DIBDATA,    BREL_DIBFILE,   BREL_HATCHSOLID, BREL_SFIGSHAPES, BREL_INSERTFILE};

// The renewal after a change of text sizes against the full refill.
class TextSizeRects : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        SetLineWeight(35, 0x100);
        SheetContext(ctl_, 500, 0, 0);
    }
    static TPolyLine* Points(std::initializer_list<TPointX> pts) { return NewPolyLine(pts); }
    // A figure of the kind at (x, y), with a text where the kind carries one.
    THeader* Make(uint32_t type, double x, double y, int32_t block = 0) {
        switch (type) {
        case BREL_POINT:
        case BREL_POINTZ: {
            auto* p = NewRecord<TPointX>();
            *p = TPointX(x, y, 1);
            return Add(type, p, block);
        }
        case BREL_POINTCLOUD: {
            auto* pc = NewRecord<TBrelPointCloud>();
            pc->nN = 3;
            pc->lpPoint = static_cast<TPointXColor*>(BrelAllocArray(3, sizeof(TPointXColor)));
            for (int k = 0; k < 3; ++k) {
                pc->lpPoint[k].Pnt = TPointX(x + 2500 * k, y + 1700 * k, 0);
                pc->lpPoint[k].bPlot = true;
            }
            return Add(type, pc, block);
        }
        case BREL_LINE:
            return AddLine(x, y, x + 300, y + 200, block);
        case BREL_TYUPOINT: {
            auto* t = static_cast<double*>(BrelAllocArray(4, sizeof(double)));
            t[0] = x, t[1] = y, t[2] = 0.3, t[3] = 5;
            return Add(type, t, block);
        }
        case BREL_LINE2: {
            auto* l = NewRecord<TBrelLine2>();
            l->dX = x;
            l->dY = y;
            return Add(type, l, block);
        }
        case BREL_LINEOFFSET: {
            auto* o = NewRecord<TBrelLineOffset>();
            o->nFlg[0] = 1;
            o->Line.dX1 = x;
            o->Line.dY1 = y;
            o->Line.dX2 = x + 40;
            o->Line.dY2 = y + 10;
            o->dLen1 = 2;
            o->dLen2 = 3;
            return Add(type, o, block);
        }
        case BREL_LINEDIM: {
            auto* d = NewRecord<TBrelLineDim>();
            d->Line.dX1 = x;
            d->Line.dY1 = y;
            d->Line.dX2 = x + 60;
            d->Line.dY2 = y;
            d->dHeight = 3;
            d->lpStr = BrelStrAlloc(AnsiString("60.0"));
            return Add(type, d, block);
        }
        case BREL_CIRCLE: {
            auto* c = NewRecord<TCircle>();
            c->dX = x;
            c->dY = y;
            c->dR = 80;
            c->dS2 = 2 * 3.141592653589793;
            return Add(type, c, block);
        }
        case BREL_ELLIPSE: {
            auto* e = NewRecord<TEllipse>();
            e->dX = x;
            e->dY = y;
            e->dR1 = 50;
            e->dR2 = 30;
            e->dS2 = 2 * 3.141592653589793;
            return Add(type, e, block);
        }
        case BREL_RECT: {
            auto* r = NewRecord<TRectX>();
            r->dX1 = x;
            r->dY1 = y;
            r->dX2 = x + 70;
            r->dY2 = y + 20;
            return Add(type, r, block);
        }
        case BREL_TEXT:
            return AddText("No.7", x, y, 2.5, 21, 0.4, block);
        case BREL_SXFTEXT: {
            auto* t = NewRecord<TText_Struct>();
            std::strcpy(t->str, "AB");
            t->text_x = x;
            t->text_y = y;
            t->height = 3;
            t->width = 4;
            t->spc = 0.5;
            t->angle = 30;
            t->b_pnt = 5;
            t->direct = 1;
            return Add(type, t, block);
        }
        case BREL_ORVLINE2R: {
            auto* o = NewRecord<TOrvLine2R>();
            o->dX = x;
            o->dY = y;
            return Add(type, o, block);
        }
        case BREL_POLYLINE:
        case BREL_POLYGON:
            // Long enough to be cut into pieces.
            return Add(type, Points({{x, y}, {x + 4000, y + 300}, {x + 4100, y + 3500}, {x, y}}), block);
        case BREL_HATCHSOLID: {
            TPolyLine* outer = Points({{x, y}, {x + 40, y + 3}, {x + 41, y + 35}, {x, y}});
            auto* hs = NewRecord<THatchSolid>();
            hs->Outer = *outer;
            BrelFreeMem(outer);
            return Add(type, hs, block);
        }
        case BREL_POLYLINE2: {
            auto* p = NewRecord<TPolyline2>();
            p->nn = 2;
            p->lpPnt = static_cast<TPolyPnt*>(BrelAllocArray(2, sizeof(TPolyPnt)));
            p->lpPnt[0].Pnt.dX = x;
            p->lpPnt[0].Pnt.dY = y;
            p->lpPnt[1].Pnt.dX = x + 30;
            p->lpPnt[1].Pnt.dY = y + 5;
            p->snn = 1;
            p->lpText = static_cast<TMText*>(BrelAllocArray(1, sizeof(TMText)));
            p->lpText[0].dHeight = 250;
            p->lpText[0].nn = 2;
            p->lpText[0].lpStr = BrelStrAlloc(AnsiString("AB"));
            return Add(type, p, block);
        }
        case BREL_NURBS: {
            auto* n = NewRecord<TBrelNurbs>();
            n->nDegree = 2;
            n->nCtrl = 3;
            n->lpCtrl = static_cast<TPointX*>(BrelAllocArray(3, sizeof(TPointX)));
            for (int k = 0; k < 3; ++k)
                n->lpCtrl[k] = TPointX(x + 10 * k, y + 5 * (k % 2), 0);
            return Add(type, n, block);
        }
        case BREL_PARADIM: {
            auto* p = NewRecord<TBrelParaDim>();
            for (size_t off : {size_t(68), size_t(84), size_t(100)}) {
                const double h = 2.5;
                std::memcpy(p->Param + off, &h, sizeof h);
            }
            return Add(type, p, block);
        }
        case BREL_ROUTEDIM: {
            auto* r = NewRecord<TRouteDim>();
            r->dX = x;
            r->dY = y;
            r->dLen = 10;
            r->szStr1 = BrelStrAlloc(AnsiString("12"));
            return Add(type, r, block);
        }
        case BREL_AXISLINE: {
            auto* a = NewRecord<TBrelAxisLine>();
            a->dHeight = 2;
            return Add(type, a, block);
        }
        case BREL_DANMEN: {
            auto* d = NewRecord<TBrelDanmen>();
            d->nOne = 1;
            d->dHeight = 2.5;
            d->dHeightDan = 3;
            return Add(type, d, block);
        }
        case BREL_ROUTE:
            return Add(type, NewRecord<TBrelRoute>(), block);
        case BREL_DIBDATA: // a raster figure keeps no record of its own
            return Add(type, nullptr, block);
        case BREL_SFIGSHAPES: {
            auto* f = new TSFigShapes(AnsiString("S"), kSFigFlagSheet);
            TLine_Struct line{0, 7, 1, 1, x, y, x + 3, y + 4};
            f->AddShape("LINE", &line, nullptr);
            TText_Struct text{};
            std::strcpy(text.str, "T");
            text.text_x = x;
            text.text_y = y;
            text.height = text.width = 3;
            text.b_pnt = 1;
            text.direct = 1;
            f->AddShape("TEXT", &text, nullptr);
            return Add(type, f, block);
        }
        case BREL_INSERTFILE: {
            TPlotCtl* inner = NewPlotCtl();
            dovtest::BuildSampleDrawing(*inner, false);
            inner_.push_back(inner);
            auto* ins = new TBrelInsertFile();
            ins->SetlpPlot(inner);
            return Add(type, ins, block);
        }
        default: // kinds without a record of their own here
            return Add(type, NewRecord<TBrelAxisLine>(), block);
        }
    }
    // A text sub-figure of owner: entered with its owner (kept) or by
    // itself.
    THeader* SubText(THeader* owner, double x, double y, bool kept) {
        auto* t = NewRecord<TText>();
        t->lpStr = BrelStrAlloc(AnsiString("S"));
        t->nLen[0] = 1;
        t->dX = x;
        t->dY = y;
        t->dHeight = 2;
        THeader* s = NewSubHeader(owner);
        s->nType = BREL_TEXT;
        s->lpData = t;
        s->bPlot = true;
        s->bNotFree = kept;
        return s;
    }
    // Every kind in a row of blocks 0 and 1, a few times over the sheet,
    // with sub-figures of either sort.
    void MakeDrawing() {
        for (int row = 0; row < 4; ++row)
            for (size_t k = 0; k < std::size(kEveryKind); ++k) {
                const double x = 1000.0 * double(k) + 137.0 * row, y = 9000.0 * row + 55.0 * double(k);
                figs_.push_back(Make(kEveryKind[k], x, y, row == 3 ? 1 : 0));
            }
        THeader* kept = AddLine(500, 500, 900, 700);
        SubText(kept, 510, 510, true);
        figs_.push_back(kept);
        THeader* own = AddLine(1500, 500, 1900, 700);
        SubText(own, 1510, 510, false);
        figs_.push_back(own);
    }
    // Rectangles, device rectangles, circle divisions and the index lists.
    struct TState {
        std::vector<std::vector<double>> rects;
        std::vector<std::vector<int32_t>> device;
        std::vector<std::vector<std::pair<size_t, size_t>>> lists;
        bool operator==(const TState&) const = default;
    };
    TState State() {
        TState s;
        std::map<const THeader*, std::pair<size_t, size_t>> id;
        const auto node = [&](const THeader* h, size_t k, size_t n) {
            id[h] = {k, n};
            s.rects.push_back({h->dRect[0].dX, h->dRect[0].dY, h->dRect[1].dX, h->dRect[1].dY});
            const gdi::TGdiRect r = FigureDeviceRect(p_, h);
            std::vector<int32_t> d(sizeof r / sizeof(int32_t));
            std::memcpy(d.data(), &r, sizeof r);
            if (h->nType == BREL_CIRCLE && h->lpData)
                d.push_back(static_cast<const TCircle*>(h->lpData)->PlotPoly.nN);
            s.device.push_back(d);
        };
        size_t k = 0;
        for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext)
            for (THeader* h = b->lpTop; h; h = h->lpNext, ++k) {
                node(h, k, 0);
                size_t n = 0;
                for (const THeader* sub = h->lpSubHeader; sub; sub = sub->lpNext)
                    node(sub, k, ++n);
            }
        const auto list = [&](const THeaderArea& a) {
            std::vector<std::pair<size_t, size_t>> v;
            for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
                v.push_back(id.at(c->lpHead));
            s.lists.push_back(v);
        };
        for (auto& col : *p_->AreaHed)
            for (auto& c : col)
                list(c);
        list(p_->outHed);
        list(p_->mmHed);
        return s;
    }
    // The layer's figures of block 0 in its chain's order.
    std::vector<THeader*> LayerFigures(uint16_t layer) {
        std::vector<THeader*> v;
        for (THeader* h = Block(0)->lpTop; h; h = h->lpNext)
            if (h->nLayer == layer)
                v.push_back(h);
        return v;
    }
    // The layer's figures of block 0 unlinked from its chain and freed.
    void FreeLayerFigures(uint16_t layer) {
        THeader* prev = nullptr;
        TBlock* b = Block(0);
        for (THeader* h = b->lpTop; h;) {
            THeader* next = h->lpNext;
            if (h->nLayer == layer) {
                (prev ? prev->lpNext : b->lpTop) = next;
                if (b->lpLast == h)
                    b->lpLast = prev;
                FreeHeader(h);
            } else {
                prev = h;
            }
            h = next;
        }
    }
    void Refill() {
        p_->nRangeFlg = 0;
        brelUpdateDRect(p_, 500);
        brelCalcRect(&ctl_, p_);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        for (TPlotCtl* p : inner_)
            DeletePlotCtl(p); // held as shared by their figures
    }
    TMgrCtrl ctl_{};
    std::vector<THeader*> figs_;
    std::vector<TPlotCtl*> inner_;
};

// The soundness of the classification, kind by kind: a kind taken to read
// no text size keeps its rectangle whatever the text sizes become.
TEST_F(TextSizeRects, KindsFreeOfTextSizesKeepTheirRectangles) {
    std::vector<std::pair<uint32_t, THeader*>> made;
    for (uint32_t type : kEveryKind)
        made.emplace_back(type, Make(type, 1000, 2000));
    std::vector<std::vector<double>> before;
    for (auto& [type, h] : made) {
        brelUpdateOneDRect(p_, 500, h);
        before.push_back({h->dRect[0].dX, h->dRect[0].dY, h->dRect[1].dX, h->dRect[1].dY});
    }
    brelZoomFontSize(p_, 3);
    size_t changed = 0;
    for (size_t k = 0; k < made.size(); ++k) {
        THeader* h = made[k].second;
        brelUpdateOneDRect(p_, 500, h);
        const std::vector<double> after{h->dRect[0].dX, h->dRect[0].dY, h->dRect[1].dX, h->dRect[1].dY};
        if (after == before[k])
            continue;
        ++changed;
        EXPECT_FALSE(RectFreeOfTextSizes(made[k].first)) << std::hex << made[k].first;
    }
    EXPECT_GE(changed, 3u) << "texts, formatted texts and text polylines grow";
}

// The renewal leaves what the full refill leaves, figure by figure, for a
// drawing with every kind, in a plain and a paper block, with pieces and
// sub-figures, zoomed up and down.
TEST_F(TextSizeRects, RenewalEqualsTheRefill) {
    MakeDrawing();
    Refill();
    for (double factor : {1.5, 1 / 1.5, 1.25}) {
        brelZoomFontSize(p_, factor);
        ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << factor;
        const auto renewedWorld = State().rects;
        brelCalcRect(&ctl_, p_);
        const TState renewed = State();
        p_->nRangeFlg = 0;
        brelUpdateDRect(p_, 500);
        EXPECT_EQ(renewedWorld, State().rects) << factor;
        brelCalcRect(&ctl_, p_);
        const TState refilled = State();
        ASSERT_EQ(renewed.rects.size(), refilled.rects.size());
        for (size_t k = 0; k < renewed.rects.size(); ++k) {
            EXPECT_EQ(renewed.rects[k], refilled.rects[k]) << "figure " << k << " at " << factor;
            EXPECT_EQ(renewed.device[k], refilled.device[k]) << "figure " << k << " at " << factor;
        }
        EXPECT_EQ(renewed.lists, refilled.lists) << factor;
    }
}

// Figures taken out by layer and figures appended at the end of the drawing
// leave, with the renewal after them, what the full refill leaves
// (rectangles, device rectangles, lists): the taken-out figures the grid
// does not depend on, new ones appended after them, then texts and pieces
// appended where the renewal had found nothing to renew, and text sizes
// changed. Where the grid would move, the figures do not end the drawing,
// or the index is not the last refill's, the index declines.
TEST_F(TextSizeRects, AppendedAndTakenOutFiguresLeaveTheRefill) {
    AddLayer(9, true);
    // A small triangle on the layer taken out.
    const auto triangle = [&](double x, double y) {
        return Add(BREL_POLYGON, NewPolyLine({{x, y, 0}, {x + 30, y + 5, 0}, {x + 10, y + 25, 0}, {x, y, 0}}),
                   0, 9);
    };
    for (int k = 0; k < 40; ++k) {
        Make(k % 2 ? BREL_LINE : BREL_POINTZ, 300.0 * k, 7000.0 - 150.0 * k);
        triangle(250.0 * k + 40, 3000.0 + 60.0 * k);
    }
    const auto same = [&](const char* what) {
        brelCalcRect(&ctl_, p_);
        const TState fast = State();
        Refill();
        EXPECT_EQ(fast, State()) << what;
    };
    const auto chain = [&] {
        std::vector<THeader*> v;
        for (THeader* h = Block(0)->lpTop; h; h = h->lpNext)
            v.push_back(h);
        return v;
    };
    // The layer's figures out of the index, then freed.
    const auto takeOut = [&] {
        if (!TakeLayerFiguresOutOfRefill(p_, 500, {9}))
            return false;
        FreeLayerFigures(9);
        return true;
    };
    Refill();
    ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << "nothing to renew";
    ASSERT_TRUE(takeOut());
    ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << "the grid stays";
    same("taken out");
    triangle(80000, 60000);
    Refill();
    ASSERT_TRUE(takeOut());
    EXPECT_FALSE(RenewTextSizeRects(p_, 500)) << "a taken-out figure made the extent";
    // Taken out again, and new figures appended after the others.
    for (int k = 0; k < 10; ++k)
        triangle(300.0 * k + 90, 3100.0 + 50.0 * k);
    Refill();
    ASSERT_TRUE(takeOut());
    const size_t left = chain().size();
    for (int k = 0; k < 10; ++k)
        triangle(200.0 * k + 70, 3300.0 + 40.0 * k);
    const std::vector<THeader*> again = chain();
    ASSERT_TRUE(AppendFiguresToIndex(p_, 500, {again.begin() + std::ptrdiff_t(left), again.end()}));
    same("taken out and appended");
    // Texts of either sort, a text polyline and a long polyline cut into
    // pieces, appended where the renewal has nothing to renew.
    ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << "nothing to renew";
    const size_t before = chain().size();
    AddText("APPENDED", 2000, 4000, 2.5);
    Make(BREL_SXFTEXT, 3000, 4500);
    Make(BREL_POLYLINE2, 5000, 2000);
    Add(BREL_POLYLINE, NewPolyLine({{400, 1500, 0}, {9000, 6500, 0}, {600, 6000, 0}}));
    const std::vector<THeader*> now = chain();
    ASSERT_TRUE(AppendFiguresToIndex(p_, 500, {now.begin() + std::ptrdiff_t(before), now.end()}));
    brelZoomFontSize(p_, 1.5);
    ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << "the appended texts renewed";
    same("appended, then text sizes");

    // Declined: an appended figure that moves the grid; a figure not at the
    // end; figures already entered; another scale; an edited index.
    const struct {
        const char* what;
        std::function<bool()> run;
    } declined[] = {
        {"the grid moves", [&] { return AppendFiguresToIndex(p_, 500, {Make(BREL_LINE, 90000, 90000)}); }},
        {"not at the end",
         [&] {
             THeader* h = Make(BREL_LINE, 10, 10);
             Make(BREL_LINE, 20, 20);
             return AppendFiguresToIndex(p_, 500, {h});
         }},
        {"entered already", [&] { return AppendFiguresToIndex(p_, 500, {Block(0)->lpLast}); }},
        {"another scale", [&] { return AppendFiguresToIndex(p_, 1000, {Make(BREL_LINE, 30, 30)}); }},
        {"an edited index",
         [&] {
             THeader* h = Make(BREL_LINE, 40, 40);
             RemoveHeaderArea(p_, Block(0)->lpTop);
             return AppendFiguresToIndex(p_, 500, {h});
         }},
    };
    for (const auto& c : declined) {
        Refill();
        EXPECT_FALSE(c.run()) << c.what;
    }
}

// The layer's figures ending the drawing take new records in place (as many,
// fewer, more, the drawing's extent kept), and their entries are renewed
// in place: the rectangles and lists are those of a refill, and the figures
// left over are no longer listed. Declined, with the index emptied for the
// refill: a figure of the layer before the others, old figures that are not
// the last refill's, another scale, a new figure of a kind entered otherwise,
// new figures that move the grid.
TEST_F(TextSizeRects, LayerTailRenewedInPlaceLeavesTheRefill) {
    AddLayer(9, true);
    const auto triangle = [&](double x, double y) {
        return Add(BREL_POLYGON, NewPolyLine({{x, y, 0}, {x + 30, y + 5, 0}, {x + 10, y + 25, 0}, {x, y, 0}}),
                   0, 9);
    };
    // Figures over the whole sheet first, so that the triangles keep the grid.
    for (int k = 0; k < 40; ++k)
        Make(k % 2 ? BREL_LINE : BREL_POINTZ, 300.0 * k, 7000.0 - 150.0 * k);
    const auto tail = [&] { return LayerFigures(9); };
    for (int k = 0; k < 30; ++k)
        triangle(200.0 * k + 40, 3000.0 + 60.0 * k);
    const auto listed = [&](const THeader* h) {
        const auto in = [&](const THeaderArea& a) {
            for (const THeaderCtl* c = a.lpHedCtl; c; c = c->lpNext)
                if (c->lpHead == h)
                    return true;
            return false;
        };
        for (auto& col : *p_->AreaHed)
            for (auto& c : col)
                if (in(c))
                    return true;
        return in(p_->outHed) || in(p_->mmHed);
    };
    // The old figures take new corners in place (shifted by dx, dy), the
    // last `drop` of them leave the chain, `add` new ones follow.
    struct TRenewal {
        std::vector<THeader*> old, now, left;
    };
    const auto renew = [&](double dx, double dy, size_t drop, int add) {
        TRenewal r;
        r.old = tail();
        TBlock* b = Block(0);
        for (size_t k = 0; k + drop < r.old.size(); ++k) {
            TPointX* q = static_cast<TPolyLine*>(r.old[k]->lpData)->lpPoint;
            for (int i = 0; i < 4; ++i)
                q[i].dX += dx, q[i].dY += dy;
            r.now.push_back(r.old[k]);
        }
        r.left.assign(r.old.end() - std::ptrdiff_t(drop), r.old.end());
        THeader* last = r.now.empty() ? nullptr : r.now.back();
        if (!r.left.empty()) {
            for (THeader* h = b->lpTop; h; h = h->lpNext)
                if (h->lpNext == r.left.front())
                    last = h;
            last->lpNext = nullptr;
            b->lpLast = last;
        }
        for (int k = 0; k < add; ++k)
            r.now.push_back(triangle(300.0 * k + 90, 3100.0 + 50.0 * k));
        NoteChainEdit();
        return r;
    };
    const auto done = [&](TRenewal& r) {
        for (THeader* h : r.left) {
            EXPECT_FALSE(listed(h)) << "a figure left over is still listed";
            FreeHeader(h);
        }
    };
    const auto same = [&](const char* what) {
        brelCalcRect(&ctl_, p_);
        const TState fast = State();
        Refill();
        EXPECT_EQ(fast, State()) << what;
    };
    const struct {
        const char* what;
        double dx, dy;
        size_t drop;
        int add;
    } cases[] = {
        {"as many, moved", 3.5, -2.25, 0, 0},
        {"fewer", -1.5, 4, 7, 0},
        {"more", 0.75, 0.5, 0, 9},
        {"fewer and new ones", 2, 1, 12, 3},
    };
    for (const auto& c : cases) {
        Refill();
        ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << c.what;
        TRenewal r = renew(c.dx, c.dy, c.drop, c.add);
        ASSERT_TRUE(RenewLayerTailInRefill(p_, 500, {9}, r.old, r.now)) << c.what;
        done(r);
        ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << c.what << ": the pass after it";
        same(c.what);
    }
    // Declined before the lists are touched, or (the grid) after: then the
    // lists hold no figure left over already.
    const struct {
        const char* what;
        std::function<bool(TRenewal&)> run;
        bool renewedLists;
    } declined[] = {
        {"a figure of the layer before the others",
         [&](TRenewal& r) {
             Block(0)->lpTop->nLayer = 9;
             const bool renewed = RenewLayerTailInRefill(p_, 500, {9}, r.old, r.now);
             Block(0)->lpTop->nLayer = 0;
             return renewed;
         },
         false},
        {"not the last refill's figures",
         [&](TRenewal& r) {
             std::vector<THeader*> some(r.old.begin() + 1, r.old.end());
             return RenewLayerTailInRefill(p_, 500, {9}, some, r.now);
         },
         false},
        {"another scale", [&](TRenewal& r) { return RenewLayerTailInRefill(p_, 1000, {9}, r.old, r.now); },
         false},
        {"a new figure entered otherwise",
         [&](TRenewal& r) {
             THeader* h = Add(BREL_POLYLINE, NewPolyLine({{400, 1500, 0}, {9000, 6500, 0}}), 0, 9);
             r.now.push_back(h);
             return RenewLayerTailInRefill(p_, 500, {9}, r.old, r.now);
         },
         false},
        {"the grid moves",
         [&](TRenewal& r) {
             r.now.push_back(triangle(90000, 90000));
             return RenewLayerTailInRefill(p_, 500, {9}, r.old, r.now);
         },
         true},
    };
    for (const auto& c : declined) {
        Refill();
        TRenewal r = renew(1, 1, 2, 1);
        EXPECT_FALSE(c.run(r)) << c.what;
        if (!c.renewedLists)
            EmptyIndexForRefill(p_, {9});
        done(r);
        Refill();
    }
}

// Renewals of the layer's tail in a row, each after another way the tail
// came to be listed (appended after the others, renewed before, taken out
// and appended anew, a full refill, fewer and more figures), leave the
// rectangles and lists of a refill after every step: where each list's
// entries of the tail begin holds only as long as the index it was found
// in.
TEST_F(TextSizeRects, LayerTailRenewalsInARowLeaveTheRefillAfterEachStep) {
    AddLayer(9, true);
    const auto triangle = [&](double x, double y) {
        return Add(BREL_POLYGON, NewPolyLine({{x, y, 0}, {x + 30, y + 5, 0}, {x + 10, y + 25, 0}, {x, y, 0}}),
                   0, 9);
    };
    const auto tail = [&] { return LayerFigures(9); };
    // The tail's figures move by (dx, dy); the last `drop` leave the chain
    // and are freed after the renewal, `add` new ones follow.
    const auto renew = [&](double dx, double dy, size_t drop, int add) {
        const std::vector<THeader*> old = tail();
        std::vector<THeader*> now(old.begin(), old.end() - std::ptrdiff_t(drop));
        for (THeader* h : now) {
            TPointX* q = static_cast<TPolyLine*>(h->lpData)->lpPoint;
            for (int i = 0; i < 4; ++i)
                q[i].dX += dx, q[i].dY += dy;
        }
        const std::vector<THeader*> left(old.end() - std::ptrdiff_t(drop), old.end());
        if (!left.empty()) {
            TBlock* b = Block(0);
            THeader* last = nullptr;
            for (THeader* h = b->lpTop; h != left.front(); h = h->lpNext)
                last = h;
            last->lpNext = nullptr;
            b->lpLast = last;
        }
        for (int k = 0; k < add; ++k)
            now.push_back(triangle(250.0 * k + 70, 3200.0 + 45.0 * k));
        NoteChainEdit();
        const bool renewed = RenewLayerTailInRefill(p_, 500, {9}, old, now);
        for (THeader* h : left)
            FreeHeader(h);
        return renewed;
    };
    const auto takeOutAndAppend = [&] {
        if (!TakeLayerFiguresOutOfRefill(p_, 500, {9}))
            return false;
        FreeLayerFigures(9);
        NoteChainEdit();
        std::vector<THeader*> fresh;
        for (int k = 0; k < 25; ++k)
            fresh.push_back(triangle(180.0 * k + 60, 2900.0 + 70.0 * k));
        return AppendFiguresToIndex(p_, 500, fresh);
    };
    struct TStep {
        const char* what;
        std::function<bool()> before;
        double dx, dy;
        size_t drop;
        int add;
    };
    const auto nothing = [] { return true; };
    const TStep steps[] = {
        {"after the append", nothing, 3.5, -2.25, 0, 0},
        {"after a renewal", nothing, -1.5, 4, 0, 0},
        {"fewer after a renewal", nothing, 0.75, 0.5, 6, 0},
        {"more after a renewal", nothing, 2, 1, 0, 8},
        {"after the tail was taken out and appended anew", takeOutAndAppend, 1.25, -0.5, 3, 2},
        {"after a renewal again", nothing, -2, 2, 0, 0},
        {"after a full refill", [&] { return Refill(), true; }, 0.5, 1.5, 0, 0},
        {"after a renewal that followed the refill", nothing, 1, -1, 2, 4},
    };
    const auto drawing = [&] {
        for (int k = 0; k < 40; ++k)
            Make(k % 2 ? BREL_LINE : BREL_POINTZ, 300.0 * k, 7000.0 - 150.0 * k);
        Refill();
        std::vector<THeader*> first;
        for (int k = 0; k < 30; ++k)
            first.push_back(triangle(200.0 * k + 40, 3000.0 + 60.0 * k));
        return AppendFiguresToIndex(p_, 500, first);
    };
    // The steps one after the other, the index as each leaves it.
    ASSERT_TRUE(drawing());
    std::vector<TState> left;
    for (const TStep& st : steps) {
        ASSERT_TRUE(st.before()) << st.what;
        ASSERT_TRUE(renew(st.dx, st.dy, st.drop, st.add)) << st.what;
        ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << st.what;
        brelCalcRect(&ctl_, p_);
        left.push_back(State());
    }
    // The same drawing afresh, a full refill after every step.
    TearDown();
    SetUp();
    AddLayer(9, true);
    ASSERT_TRUE(drawing());
    for (size_t k = 0; k < std::size(steps); ++k) {
        const TStep& st = steps[k];
        ASSERT_TRUE(st.before()) << st.what;
        ASSERT_TRUE(renew(st.dx, st.dy, st.drop, st.add)) << st.what;
        Refill();
        EXPECT_EQ(left[k], State()) << st.what;
    }
}

// The refill's record of the chains, once found to stand for them, is
// taken for them without a look at their links only while no chain edit
// and no freed figure came since (or the freed ones were told to be none
// of its own): a swap of two figures or a figure taken out and freed
// (each edit noted) makes the renewal decline, as does a figure appended
// but not linked; a figure freed that never was in a chain, once told,
// leaves the record standing and the pass that of a refill.
TEST_F(TextSizeRects, RecordOfTheChainsStandsOnlyWhileTheirCountsDo) {
    for (int k = 0; k < 30; ++k)
        Make(k % 3 ? BREL_LINE : BREL_POINTZ, 250.0 * k, 6000.0 - 120.0 * k);
    const auto swapFirstTwo = [&] {
        TBlock* b = Block(0);
        THeader *a = b->lpTop, *c = a->lpNext;
        a->lpNext = c->lpNext;
        c->lpNext = a;
        b->lpTop = c;
        NoteChainEdit();
    };
    const auto freeLast = [&] {
        TBlock* b = Block(0);
        THeader* prev = nullptr;
        for (THeader* h = b->lpTop; h->lpNext; h = h->lpNext)
            prev = h;
        THeader* last = prev->lpNext;
        prev->lpNext = nullptr;
        b->lpLast = prev;
        NoteChainEdit();
        RemoveHeaderArea(p_, last);
        FreeHeader(last);
    };
    const struct {
        const char* what;
        std::function<bool()> run;
        bool vouched;
    } cases[] = {
        {"nothing changed", [&] { return RenewTextSizeRects(p_, 500); }, true},
        {"two figures swapped", [&] { return swapFirstTwo(), RenewTextSizeRects(p_, 500); }, false},
        {"a figure taken out and freed", [&] { return freeLast(), RenewTextSizeRects(p_, 500); }, false},
        {"a figure appended but not linked",
         [&] {
             THeader* h = NewHeader();
             h->nType = BREL_POINTZ;
             auto* q = NewRecord<TPointX>();
             *q = TPointX(700, 800, 1);
             h->lpData = q;
             h->lpParent = Block(0);
             const bool vouched = AppendFiguresToIndex(p_, 500, {h});
             FreeHeader(h);
             return vouched;
         },
         false},
        {"a figure freed that was in no chain, told",
         [&] {
             FreeHeader(NewHeader());
             RefillOutlivesFreedFigures(p_);
             return RenewTextSizeRects(p_, 500);
         },
         true},
        {"two figures swapped, then a figure freed that was in no chain, told",
         [&] {
             swapFirstTwo();
             FreeHeader(NewHeader());
             RefillOutlivesFreedFigures(p_);
             return RenewTextSizeRects(p_, 500);
         },
         false},
    };
    for (const auto& c : cases) {
        Refill();
        ASSERT_TRUE(RenewTextSizeRects(p_, 500)) << c.what << ": the record found to stand";
        EXPECT_EQ(c.run(), c.vouched) << c.what;
        if (c.vouched) {
            brelCalcRect(&ctl_, p_);
            const TState fast = State();
            Refill();
            EXPECT_EQ(fast, State()) << c.what;
        }
    }
}

// A text on the edge of the extent moves the grid as it grows or shrinks:
// the refill lays another grid, and the renewal declines.
TEST_F(TextSizeRects, TextOnTheEdgeOfTheExtentMovesTheGrid) {
    MakeDrawing();
    AddText("EDGE", 70000, 45000, 2.5);
    for (double factor : {1.5, 1 / 1.5}) {
        Refill();
        brelZoomFontSize(p_, factor);
        EXPECT_FALSE(RenewTextSizeRects(p_, 500)) << factor;
    }
}

// Where the renewal cannot vouch for the rest it declines (the caller
// refills): another scale, an edited table or index, a figure leaving its
// cells, another drawing's refill since.
TEST_F(TextSizeRects, DeclinesWhereItCannotVouch) {
    MakeDrawing();
    THeader* big = Make(BREL_SXFTEXT, 20000, 20000);
    const struct {
        const char* what;
        int32_t scale;
        std::function<void()> change;
        bool vouched;
    } cases[] = {
        {"nothing", 500, [] {}, true},
        {"another scale", 1000, [] {}, false},
        {"a line style", 500, [&] { p_->lpLine[1]->LineWeight = 70; }, false},
        {"an index edit", 500, [&] { RemoveHeaderArea(p_, figs_[3]); }, false},
        {"a figure renewed", 500, [&] { brelUpdateOneDRect(p_, 500, figs_[3]); }, false},
        {"a figure leaving its cells", 500, [&] { static_cast<TText_Struct*>(big->lpData)->width = 900; },
         false},
        {"the range flag", 500, [&] { p_->nRangeFlg = 0; }, false},
    };
    for (const auto& c : cases) {
        Refill();
        brelZoomFontSize(p_, 1.5);
        c.change();
        EXPECT_EQ(RenewTextSizeRects(p_, c.scale), c.vouched) << c.what;
    }
}

} // namespace
} // namespace kel::rtest
