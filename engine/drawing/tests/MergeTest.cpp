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

// Walks the lpNext chain from lpTopBlock, so a drawing without blocks counts 0. Tests use the
// count to show that a merge added no block.
int32_t BlockCountOf(const TPlotCtl* p) {
    int32_t n = 0;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        ++n;
    return n;
}

// In each test the fixture's p_ is the destination and src_ the source, both starting without
// figures. The helpers put figure data on the BrelAllocMem heap and hang it on the header, so the
// drawing owns it from then on.
class MergeTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        src_ = NewPlotCtl();
    }
    // src_ goes before the base fixture takes down p_. A test may call FreePlotCtl(src_) earlier,
    // because that empties the drawing but leaves the object itself to be deleted here.
    void TearDown() override {
        DeletePlotCtl(src_);
        DrawingFixture::TearDown();
    }
    // The style goes into nAttr and the layer into nLayer. Both are slot numbers in the tables of
    // p, which is why a merge has to rewrite them. dX2 = 5 is a mark by which the copied data can
    // be recognised.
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
        // One slot more than the point count is allocated, then nN is set back to n. The slot at
        // index n stays behind the last point as the closing slot, and a copy that took only nN
        // points would lose it.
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
    // The sub header carries the same source style as its owner. It shows that the renumbering
    // also goes down into sub headers and not just along the block's chain.
    THeader* sub = AddSubHeader(src_, withSub);
    sub->nType = BREL_LINE;
    sub->nAttr = 12;
    sub->lpData = BrelAllocMem(sizeof(TLine));

    // With both flags false, paper lines and views stay behind. Tables, blocks and figures are
    // merged all the same.
    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    TBlock* plan = DestBlock("Plan");
    TBlock* symbol = DestBlock("Symbol");
    ASSERT_TRUE(plan && symbol);
    EXPECT_EQ(Val(plan->nBlock), Val(11));        // ordinary blocks take free numbers
    EXPECT_EQ(Val(symbol->nBlock), Val(120));     // movable blocks keep theirs
    ASSERT_NE(Val(p_->lpLayer[0]), Val(nullptr)); // the first free layer
    EXPECT_STREQ(p_->lpLayer[0]->szName, "Road");
    // In the source, the layer named style 12. That style lands in slot 10 here, so the layer's
    // own reference has to change from 12 to 10 as well, or it would point at an empty slot.
    EXPECT_EQ(Val(p_->lpLayer[0]->nLineNo), Val(10)); // converted with the line styles
    ASSERT_NE(Val(p_->lpLine[10]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpLine[10]->nNo), Val(10));
    ASSERT_NE(Val(plan->lpTop), Val(nullptr));
    EXPECT_EQ(Val(plan->lpTop->nAttr), Val(10));
    EXPECT_EQ(Val(plan->lpTop->nLayer), Val(0));
    THeader* copied = plan->lpTop->lpNext;
    ASSERT_NE(Val(copied), Val(nullptr));
    ASSERT_NE(Val(copied->lpSubHeader), Val(nullptr));
    EXPECT_EQ(Val(copied->lpSubHeader->nAttr), Val(10));
    // The parent link must lead to the destination's block. A link copied as it was would still
    // point into the source and dangle once that is freed.
    EXPECT_EQ(Val(copied->lpSubHeader->lpParent), Val(plan));
    EXPECT_NE(Val(copied->lpData), Val(withSub->lpData));

    // The copies own their data: they outlive the source.
    FreePlotCtl(src_);
    auto* ring = static_cast<TPolyLine*>(symbol->lpTop->lpData);
    EXPECT_EQ(Val(ring->nN), Val(3));
    EXPECT_EQ(Val(ring->lpPoint[2].dX), Val(2.0));
    EXPECT_EQ(Val(ring->lpPoint[3].dX), Val(0.0)); // the closing slot holds the first point
    EXPECT_EQ(Val(static_cast<TLine*>(plan->lpTop->lpData)->dX2), Val(5.0));
}

// Block names are compared without regard to case, so "plan" collides with "Plan" and becomes
// "plan_2". Styles are compared by their values, not by name or number: source style 15 equals
// destination style 10, so the figure's 15 becomes 10 and slot 11 stays empty.
TEST_F(MergeTest, ConflictingNamesGetNewBlocksAndEqualStylesAreShared) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Plan", 0));
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 10, "mine", 1, 1, 2, 1, 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "plan", 0));
    ASSERT_TRUE(brelAddLineStyle_mem(src_, 15, "theirs", 1, 1, 2, 1, 0));
    Line(src_, 11, 15, 0);

    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    // The new name is written into the source drawing too, so a caller can't count on the source
    // being unchanged after a merge.
    EXPECT_STREQ(FindBlockByNo(src_, 11)->szName, "plan_2");
    TBlock* added = DestBlock("plan_2");
    ASSERT_NE(Val(added), Val(nullptr));
    EXPECT_EQ(Val(added->nBlock), Val(12));
    EXPECT_EQ(Val(FindBlockByNo(p_, 11)->lpTop), Val(nullptr));
    ASSERT_NE(Val(added->lpTop), Val(nullptr));
    EXPECT_EQ(Val(added->lpTop->nAttr), Val(10));
    EXPECT_STREQ(p_->lpLine[10]->szName, "mine");
    EXPECT_EQ(Val(p_->lpLine[11]), Val(nullptr));
}

TEST_F(MergeTest, PaperLinesAndViewsFollowTheirFlags) {
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "Sheet", 0));
    // The paper line is the only figure in "Sheet". With the flags off the block still comes over,
    // but with an empty figure chain.
    THeader* paper = brelAddHeader_mem(src_, 11);
    paper->nType = BREL_PAPERLINE;
    paper->lpData = BrelAllocMem(sizeof(TPaperLine));
    src_->PaperLine.OutPaperLine.nPenNo = 77;
    p_->PaperLine.OutPaperLine.nPenNo = 5;
    TSetViewAngle v{};
    std::strcpy(v.AngleName, "source view");
    // Views 0 and 3 are filled in both drawings. Slot 3 shows whether a view was taken over or
    // kept, and slot 0 shows that it is left alone even when views are merged.
    brelAddViewAngle(src_, 0, &v);
    brelAddViewAngle(src_, 3, &v);
    TSetViewAngle mine{};
    std::strcpy(mine.AngleName, "mine");
    brelAddViewAngle(p_, 0, &mine);
    brelAddViewAngle(p_, 3, &mine);

    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    EXPECT_EQ(Val(p_->PaperLine.OutPaperLine.nPenNo), Val(5));
    EXPECT_EQ(Val(DestBlock("Sheet")->lpTop), Val(nullptr));
    EXPECT_STREQ(p_->lpViewAngle[3]->AngleName, "mine");

    TPlotCtl* second = NewPlotCtl();
    // The same source is merged a second time, now into a fresh drawing with both flags on. This
    // works because leaving out the paper line and the views did not remove them from the source.
    ASSERT_TRUE(brelMergeDov(second, src_, true, true));
    EXPECT_EQ(Val(second->PaperLine.OutPaperLine.nPenNo), Val(77));
    ASSERT_NE(Val(DestBlock("Sheet")), Val(nullptr));
    ASSERT_NE(Val(FindBlockByName(second, "Sheet")->lpTop), Val(nullptr));
    EXPECT_EQ(Val(second->lpViewAngle[0]), Val(nullptr)); // view 0 is never taken
    ASSERT_NE(Val(second->lpViewAngle[3]), Val(nullptr));
    EXPECT_STREQ(second->lpViewAngle[3]->AngleName, "source view");
    DeletePlotCtl(second);
}

// Number 11 is taken by "Mine", so "Parent" moves to 12 while "Child" keeps 130. The child's
// ParentBlock has to follow from 11 to 12, otherwise the child would belong to "Mine".
TEST_F(MergeTest, MovableChildBlocksKeepTheirParentUnderItsNewNumber) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Mine", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "Parent", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 130, "Child", 0));
    FindBlockByNo(src_, 130)->ParentBlock = 11;
    ASSERT_TRUE(brelMergeDov(p_, src_, false, false));
    TBlock* parent = DestBlock("Parent");
    TBlock* child = DestBlock("Child");
    ASSERT_TRUE(parent && child);
    EXPECT_EQ(Val(parent->nBlock), Val(12));
    EXPECT_EQ(Val(child->ParentBlock), Val(12));
}

TEST_F(MergeTest, MergingIntoOneBlockNeedsThatBlock) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Target", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "A", 0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 12, "B", 0));
    ASSERT_TRUE(brelAddLayer_mem(src_, 0, "L", 1, 0));
    Line(src_, 11, 0, 0);
    Line(src_, 12, 0, 0);

    // No block 99 exists in the destination. The refusal has to come before the tables are
    // touched, which the still empty layer slot 0 shows.
    EXPECT_FALSE(brelMergeDov_BlockNo(p_, src_, 99, false));
    EXPECT_EQ(Val(p_->lpLayer[0]), Val(nullptr)); // nothing merged
    EXPECT_EQ(Val(BlockCountOf(p_)), Val(1));

    // The lines from "A" and "B" both end up in block 11, so its chain holds at least two figures
    // and neither source block is added. The layer table is merged as usual.
    ASSERT_TRUE(brelMergeDov_BlockNo(p_, src_, 11, false));
    TBlock* target = FindBlockByNo(p_, 11);
    ASSERT_NE(Val(target->lpTop), Val(nullptr));
    EXPECT_NE(Val(target->lpTop->lpNext), Val(nullptr));
    EXPECT_EQ(Val(BlockCountOf(p_)), Val(1));
    EXPECT_NE(Val(p_->lpLayer[0]), Val(nullptr));
}

TEST_F(MergeTest, RefusedMergesChangeNothing) {
    TSetRoute r{};
    // A block alone merges, as the tests above show. The route in slot 0 is what makes this source
    // be refused, even with both flags on.
    ASSERT_EQ(Val(brelAddSetRoute(src_, 0, &r)), Val(0));
    ASSERT_TRUE(brelAddBlock_mem(src_, 11, "A", 0));
    EXPECT_FALSE(brelMergeDov(p_, src_, true, true));
    EXPECT_EQ(Val(p_->lpTopBlock), Val(nullptr));
    // A drawing merged into itself would be read while it grows, so the same pointer on both sides
    // is refused, as is a null destination.
    EXPECT_FALSE(brelMergeDov(p_, p_, true, true));
    EXPECT_FALSE(brelMergeDov(nullptr, src_, true, true));
}

TEST(FigureCopyTest, TextsAndPolylineTextsAreCopiedDeeply) {
    TText t{};
    char str[] = "abc";
    t.lpStr = str;
    // The source lives on the stack and only the copy is released. FreeFigureData needs the kind
    // the copy was made with, since the kind tells it which inner buffers to free.
    auto* c = static_cast<TText*>(CopyFigureData(BREL_TEXT, &t));
    ASSERT_NE(Val(c->lpStr), Val(str));
    EXPECT_STREQ(c->lpStr, "abc");
    FreeFigureData(BREL_TEXT, c);

    TPolyline2 p{};
    TPolyPnt pts[2] = {};
    pts[1].nAttr = 4;
    TMText texts[1] = {};
    char s2[] = "xy";
    // nn is the length of "xy" without its terminator, yet the copy has to compare equal as a C
    // string, so the terminator must be there too.
    texts[0].nn = 2;
    texts[0].lpStr = s2;
    p.nn = 2;
    p.lpPnt = pts;
    p.snn = 1;
    p.lpText = texts;
    auto* q = static_cast<TPolyline2*>(CopyFigureData(BREL_POLYLINE2, &p));
    EXPECT_EQ(Val(q->nn), Val(2));
    EXPECT_EQ(Val(q->lpPnt[1].nAttr), Val(4));
    ASSERT_EQ(Val(q->snn), Val(1));
    EXPECT_STREQ(q->lpText[0].lpStr, "xy");
    EXPECT_NE(Val(q->lpText[0].lpStr), Val(s2));
    EXPECT_EQ(Val(q->PntBuf), Val(nullptr));
    FreeFigureData(BREL_POLYLINE2, q);

    // A table kind has no figure data to copy and throws. Null data of a figure kind is no error
    // and gives null back.
    EXPECT_THROW(CopyFigureData(BREL_SET_ROUTE, &p), EKelError);
    EXPECT_EQ(Val(CopyFigureData(BREL_LINE, nullptr)), Val(nullptr));
}

} // namespace
} // namespace kel::test

namespace kel::test {
namespace {

TEST(FigureCopyTest, HatchesAreCopiedWithTheirHoles) {
    THatchSolid h{};
    AllocPolyLine(h.Outer, 3);
    h.nHole = 2;
    h.lpHole = static_cast<TPolyLine*>(BrelAllocArray(2, sizeof(TPolyLine)));
    for (int32_t i = 0; i < 2; ++i) {
        TPolyLine hole;
        AllocPolyLine(hole, 4);
        hole.lpPoint[3].dX = 7 + i;
        // The element takes over the pointer to the points. The local hole is therefore not freed
        // here, and h.Free() at the end answers for them.
        h.lpHole[i] = hole;
    }
    auto* c = static_cast<THatchSolid*>(CopyFigureData(BREL_HATCHSOLID, &h));
    ASSERT_EQ(Val(c->nHole), 2);
    const TPolyLine second = c->lpHole[1];
    const TPolyLine original = h.lpHole[1];
    // Separate point arrays matter because the copy and the original are freed one after the other
    // below. With a shared array the second release would hit freed memory. The 8.0 is 7 + i for
    // hole 1.
    EXPECT_NE(Val(second.lpPoint), Val(original.lpPoint));
    EXPECT_EQ(Val(second.nN), 4);
    EXPECT_EQ(second.lpPoint[3].dX, 8.0);
    FreeFigureData(BREL_HATCHSOLID, c);
    h.Free();
}

} // namespace
} // namespace kel::test
