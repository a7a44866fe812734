// Merging one drawing into another: tables renumbered or shared, blocks
// added or matched, figures deep-copied with their references rewritten.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelMerge.h"
#include "engine/drawing/FigureCopy.h"

#include "DrawingFixture.h"

#include <cstring>
#include <string>

namespace kel::test {
namespace {

int32_t BlockCountOf(const TPlotCtl* p) {
    int32_t n = 0;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        ++n;
    return n;
}

class MergeTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        src_ = NewPlotCtl();
    }
    void TearDown() override {
        DeletePlotCtl(src_);
        DrawingFixture::TearDown();
    }
    static THeader* Line(TPlotCtl* p, int32_t blockNo, int16_t style, uint16_t layer) {
        THeader* h = brelAddHeader_mem(p, blockNo);
        h->nType = BREL_LINE;
        h->bPlot = true;
        h->nAttr = style;
        h->nLayer = layer;
        h->lpData = BrelAllocMem(sizeof(TLine));
        static_cast<TLine*>(h->lpData)->dX2 = 5;
        return h;
    }
    static THeader* Poly(TPlotCtl* p, int32_t blockNo, int32_t n) {
        THeader* h = brelAddHeader_mem(p, blockNo);
        h->nType = BREL_POLYGON;
        auto* pl = static_cast<TPolyLine*>(BrelAllocMem(sizeof(TPolyLine)));
        AllocPolyLine(*pl, n + 1);
        pl->nN = n;
        for (int32_t i = 0; i < n; ++i)
            pl->lpPoint[i].dX = i;
        h->lpData = pl;
        return h;
    }
    TBlock* DestBlock(const char* name) { return FindBlockByName(p_, name); }
    TPlotCtl* src_ = nullptr;
};

TEST_F(MergeTest, MergingIntoAnEmptyDrawingCopiesBlocksTablesAndFigures) {
    ASSERT_TRUE(brelAddLayer_mem(src_, 3, "Road", 2, 12));
    ASSERT_TRUE(brelAddLineStyle_mem(src_, 12, "dash", 1, 1, 2, 1, 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 0, "Plan", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 120, "Symbol", 0));
    Line(src_, 0, 12, 3);
    Poly(src_, 120, 3);
    THeader* withSub = Line(src_, 0, 12, 3);
    THeader* sub = AddSubHeader(src_, withSub);
    sub->nType = BREL_LINE;
    sub->nAttr = 12;
    sub->lpData = BrelAllocMem(sizeof(TLine));

    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    TBlock* plan = DestBlock("Plan");
    TBlock* symbol = DestBlock("Symbol");
    ASSERT_TRUE(plan && symbol);
    EXPECT_EQ(plan->nBlock, 11);   // ordinary blocks take free numbers
    EXPECT_EQ(symbol->nBlock, 120); // movable blocks keep theirs
    ASSERT_NE(p_->lpLayer[0], nullptr); // the first free layer
    EXPECT_STREQ(p_->lpLayer[0]->szName, "Road");
    EXPECT_EQ(p_->lpLayer[0]->nLineNo, 10); // converted with the line styles
    ASSERT_NE(p_->lpLine[10], nullptr);
    EXPECT_EQ(p_->lpLine[10]->nNo, 10);
    ASSERT_NE(plan->lpTop, nullptr);
    EXPECT_EQ(plan->lpTop->nAttr, 10);
    EXPECT_EQ(plan->lpTop->nLayer, 0);
    THeader* copied = plan->lpTop->lpNext;
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->lpSubHeader, nullptr);
    EXPECT_EQ(copied->lpSubHeader->nAttr, 10);
    EXPECT_EQ(copied->lpSubHeader->lpParent, plan);
    EXPECT_NE(copied->lpData, withSub->lpData);

    // The copies own their data: they outlive the source.
    FreePlotCtl(src_);
    auto* ring = static_cast<TPolyLine*>(symbol->lpTop->lpData);
    EXPECT_EQ(ring->nN, 3);
    EXPECT_EQ(ring->lpPoint[2].dX, 2.0);
    EXPECT_EQ(ring->lpPoint[3].dX, 0.0); // the closing slot holds the first point
    EXPECT_EQ(static_cast<TLine*>(plan->lpTop->lpData)->dX2, 5.0);
}

TEST_F(MergeTest, ConflictingNamesGetNewBlocksAndEqualStylesAreShared) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Plan", 0));
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 10, "mine", 1, 1, 2, 1, 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "plan", 0));
    ASSERT_TRUE(brelAddLineStyle_mem(src_, 15, "theirs", 1, 1, 2, 1, 0));
    Line(src_, 11, 15, 0);

    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    EXPECT_STREQ(FindBlockByNo(src_, 11)->szName, "plan_2");
    TBlock* added = DestBlock("plan_2");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->nBlock, 12);
    EXPECT_EQ(FindBlockByNo(p_, 11)->lpTop, nullptr);
    ASSERT_NE(added->lpTop, nullptr);
    EXPECT_EQ(added->lpTop->nAttr, 10);
    EXPECT_STREQ(p_->lpLine[10]->szName, "mine");
    EXPECT_EQ(p_->lpLine[11], nullptr);
}

TEST_F(MergeTest, PaperLinesAndViewsFollowTheirFlags) {
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "Sheet", 0));
    THeader* paper = brelAddHeader_mem(src_, 11);
    paper->nType = BREL_PAPERLINE;
    paper->lpData = BrelAllocMem(sizeof(TPaperLine));
    src_->PaperLine.OutPaperLine.nPenNo = 77;
    p_->PaperLine.OutPaperLine.nPenNo = 5;
    TSetViewAngle v{};
    std::strcpy(v.AngleName, "source view");
    brelAddViewAngle(src_, 0, &v);
    brelAddViewAngle(src_, 3, &v);
    TSetViewAngle mine{};
    std::strcpy(mine.AngleName, "mine");
    brelAddViewAngle(p_, 0, &mine);
    brelAddViewAngle(p_, 3, &mine);

    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    EXPECT_EQ(p_->PaperLine.OutPaperLine.nPenNo, 5);
    EXPECT_EQ(DestBlock("Sheet")->lpTop, nullptr);
    EXPECT_STREQ(p_->lpViewAngle[3]->AngleName, "mine");

    TPlotCtl* second = NewPlotCtl();
    ASSERT_TRUE(brelMergeDov(second, src_, true, true));
    EXPECT_EQ(second->PaperLine.OutPaperLine.nPenNo, 77);
    ASSERT_NE(DestBlock("Sheet"), nullptr);
    ASSERT_NE(FindBlockByName(second, "Sheet")->lpTop, nullptr);
    EXPECT_EQ(second->lpViewAngle[0], nullptr); // view 0 is never taken
    ASSERT_NE(second->lpViewAngle[3], nullptr);
    EXPECT_STREQ(second->lpViewAngle[3]->AngleName, "source view");
    DeletePlotCtl(second);
}

TEST_F(MergeTest, MovableChildBlocksKeepTheirParentUnderItsNewNumber) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Mine", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "Parent", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 130, "Child", 0));
    FindBlockByNo(src_, 130)->ParentBlock = 11;
    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    TBlock* parent = DestBlock("Parent");
    TBlock* child = DestBlock("Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(parent->nBlock, 12);
    EXPECT_EQ(child->ParentBlock, 12);
}

TEST_F(MergeTest, MergingIntoOneBlockNeedsThatBlock) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Target", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "A", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 12, "B", 0));
    ASSERT_TRUE(brelAddLayer_mem(src_, 0, "L", 1, 0));
    Line(src_, 11, 0, 0);
    Line(src_, 12, 0, 0);

    EXPECT_FALSE(brelMergeDov_BlockNo(p_, src_, 99, false));
    EXPECT_EQ(p_->lpLayer[0], nullptr); // nothing merged
    EXPECT_EQ(BlockCountOf(p_), 1);

    ASSERT_TRUE(brelMergeDov_BlockNo(p_, src_, 11, false));
    TBlock* target = FindBlockByNo(p_, 11);
    ASSERT_NE(target->lpTop, nullptr);
    EXPECT_NE(target->lpTop->lpNext, nullptr);
    EXPECT_EQ(BlockCountOf(p_), 1);
    EXPECT_NE(p_->lpLayer[0], nullptr);
}

TEST_F(MergeTest, RefusedMergesChangeNothing) {
    TSetRoute r{};
    ASSERT_EQ(brelAddSetRoute(src_, 0, &r), 0);
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "A", 0));
    EXPECT_FALSE(brelMergeDov(p_, src_, true, true));
    EXPECT_EQ(p_->lpTopBlock, nullptr);
    EXPECT_FALSE(brelMergeDov(p_, p_, true, true));
    EXPECT_FALSE(brelMergeDov(nullptr, src_, true, true));
}

TEST(FigureCopyTest, TextsAndPolylineTextsAreCopiedDeeply) {
    TText t{};
    char str[] = "abc";
    t.lpStr = str;
    auto* c = static_cast<TText*>(CopyFigureData(BREL_TEXT, &t));
    ASSERT_NE(c->lpStr, str);
    EXPECT_STREQ(c->lpStr, "abc");
    FreeFigureData(BREL_TEXT, c);

    TPolyline2 p{};
    TPolyPnt pts[2] = {};
    pts[1].nAttr = 4;
    TMText texts[1] = {};
    char s2[] = "xy";
    texts[0].nn = 2;
    texts[0].lpStr = s2;
    p.nn = 2;
    p.lpPnt = pts;
    p.snn = 1;
    p.lpText = texts;
    auto* q = static_cast<TPolyline2*>(CopyFigureData(BREL_POLYLINE2, &p));
    EXPECT_EQ(q->nn, 2);
    EXPECT_EQ(q->lpPnt[1].nAttr, 4);
    ASSERT_EQ(q->snn, 1);
    EXPECT_STREQ(q->lpText[0].lpStr, "xy");
    EXPECT_NE(q->lpText[0].lpStr, s2);
    EXPECT_EQ(q->PntBuf, nullptr);
    FreeFigureData(BREL_POLYLINE2, q);

    EXPECT_THROW(CopyFigureData(BREL_SET_ROUTE, &p), EKelError);
    EXPECT_EQ(CopyFigureData(BREL_LINE, nullptr), nullptr);
}

} // namespace
} // namespace kel::test
