#include "engine/render/AreaIndex.h"

#include "engine/drawing/FigureOutline.h"
#include "engine/render/ParallelFor.h"
#include "engine/render/tests/RenderFixture.h"

#include <atomic>
#include <cmath>
#include <limits>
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
};

TEST(AreaGrid, SizeRule) {
    const struct {
        double w, h;
        int32_t n;
    } cases[] = {{20000, 5000, 32}, {100000, 10, 100}, {500000, 500000, 128}, {0, 0, 32},
                 {std::nan(""), 1e6, 32}, {1e300, 1, 128}, {-64000, 0, 64},
                 {std::numeric_limits<double>::infinity(), 0, 128}};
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
    std::vector<TPointX> pts = {{100, 100},  {900, 200},  {1500, 300}, {1800, 800},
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
    EXPECT_EQ(a->nN, 7);                  // points 0..6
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
    const gdi::TGdiRect r = l->iRect;
    EXPECT_EQ(r.left, std::min(x1, x2));
    EXPECT_EQ(r.right, std::max(x1, x2));
    EXPECT_EQ(r.top, std::min(y1, y2));
    EXPECT_EQ(r.bottom, std::max(y1, y2));
    EXPECT_NE(r.left, r.right);
    // Extent mode: scale-dependent figures keep their device rectangle.
    t->iRect = gdi::TGdiRect{1, 2, 3, 4};
    ctl.nModeFlag = 1;
    brelCalcRect(&ctl, p_);
    EXPECT_EQ(gdi::TGdiRect(t->iRect), (gdi::TGdiRect{1, 2, 3, 4}));
    // Cells got theirs.
    const gdi::TGdiRect c = (*p_->AreaHed)[0][0].iRect;
    EXPECT_LE(c.left, c.right);
}

TEST(ParallelLoop, EveryIndexOnceAndErrorsPassOn) {
    std::vector<std::atomic<int>> hits(1003);
    ParallelFor(1003, 4, [&](int64_t i) { hits[size_t(i)]++; });
    for (auto& h : hits)
        EXPECT_EQ(h.load(), 1);
    EXPECT_GE(DefaultPoolWorkerCount(), 20);
    EXPECT_THROW(ParallelFor(100, 4, [](int64_t i) {
                     if (i == 57)
                         throw std::runtime_error("x");
                 }),
                 std::runtime_error);
}

} // namespace
} // namespace kel::rtest
