// Renumbering of drawing tables: mappings for merging one drawing into
// another, and moving one entry with all its references.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelRenum.h"

#include "DrawingFixture.h"

#include <memory>

namespace kel::test {
namespace {

// p_, from the base fixture, is the drawing that receives the merge and add_ the one merged into
// it. Each test gets a fresh renum_, so no mapping carries over from one test to the next.
class RenumTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        add_ = NewPlotCtl();
        renum_ = std::make_unique<TEnumRenum>();
    }
    void TearDown() override {
        // GoogleTest runs TearDown after a failed ASSERT too, so add_ is freed however the test
        // body ends.
        DeletePlotCtl(add_);
        DrawingFixture::TearDown();
    }
    int32_t Conv(TRefKind k, int32_t v) const { return renum_->Conv(k, v); }
    TPlotCtl* add_ = nullptr;
    std::unique_ptr<TEnumRenum> renum_;
};

TEST_F(RenumTest, LayersMatchByNameAndSystemLayersKeepTheirNumbers) {
    ASSERT_TRUE(brelAddLayer_mem(p_, 7, "Road", 1, 0));
    // Differs from "Road" only in case, so layer 2 must map to the base's 7.
    ASSERT_TRUE(brelAddLayer_mem(add_, 2, "road", 1, 0));
    ASSERT_TRUE(brelAddLayer_mem(add_, 3, "Rail", 1, 0));
    ASSERT_TRUE(brelAddLayer_mem(add_, 5, "RAIL", 1, 0));
    ASSERT_TRUE(brelAddLayer_mem(add_, 4090, "Contours", 1, 0));
    // The marker is non-null without being a record: it makes slot 0 count as taken, which pushes
    // "Rail" to slot 1.
    p_->lpLayer[0] = static_cast<TSetLayer*>(kReservedSlot);
    renum_->MakeRenumber(p_, add_, BREL_SET_LAYER);
    // One mapping for each of the four layers of add_, counting the repeated name and the layer
    // that keeps its number.
    EXPECT_EQ(Val(renum_->Count(TRefKind::Layer)), Val(4));
    EXPECT_EQ(Val(Conv(TRefKind::Layer, 2)), Val(7));
    EXPECT_EQ(Val(Conv(TRefKind::Layer, 3)), Val(1)); // first free slot (0 is reserved)
    EXPECT_EQ(Val(Conv(TRefKind::Layer, 5)), Val(1)); // repeats layer 3
    EXPECT_EQ(Val(Conv(TRefKind::Layer, 4090)), Val(4090));
    // A number with no mapping comes back unchanged.
    EXPECT_EQ(Val(Conv(TRefKind::Layer, 99)), Val(99));
}

TEST_F(RenumTest, StylesShareEqualEntriesAndFillFreeSlotsFromTen) {
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 10, "base", 1, 1, 2, 1, 0));
    ASSERT_TRUE(brelAddLineStyle_mem(add_, 10, "other name", 1, 1, 2, 1, 0)); // equal pattern
    // Slot 10 is taken in the base, so the two new patterns go to the next free slots, 11 and 12.
    ASSERT_TRUE(brelAddLineStyle_mem(add_, 11, "new", 2, 1, 5, 1, 0));
    ASSERT_TRUE(brelAddLineStyle_mem(add_, 12, "new2", 2, 1, 6, 1, 0));
    renum_->MakeRenumber(p_, add_, BREL_SET_LINE);
    EXPECT_EQ(Val(Conv(TRefKind::Line, 10)), Val(10));
    EXPECT_EQ(Val(Conv(TRefKind::Line, 11)), Val(11));
    EXPECT_EQ(Val(Conv(TRefKind::Line, 12)), Val(12));

    // A full base table sends new line styles to 0.
    renum_->Init();
    auto full = std::make_unique<TEnumRenum>();
    // Only empty slots get the marker, so style 10 keeps its real record and can still be matched.
    for (int32_t i = 10; i < kStyleCount; ++i)
        if (!p_->lpLine[i])
            p_->lpLine[i] = static_cast<TSetLine*>(kReservedSlot);
    full->MakeRenumber(p_, add_, BREL_SET_LINE);
    EXPECT_EQ(Val(full->Conv(TRefKind::Line, 11)), Val(0));
    // An equal entry needs no free slot, so it maps as before even when the table is full.
    EXPECT_EQ(Val(full->Conv(TRefKind::Line, 10)), Val(10));
    // Starts at 11 because slot 10 holds a real record whose pointer must not be lost.
    for (int32_t i = 11; i < kStyleCount; ++i)
        p_->lpLine[i] = nullptr;
}

TEST_F(RenumTest, RoutesNeverMatchAndAFullTableRaises) {
    // The same record goes into both drawings. Matching by content would map route 0 to 0; instead
    // routes 0 and 4 take the next free slots, 1 and 2.
    TSetRoute r{};
    ASSERT_EQ(Val(brelAddSetRoute(p_, 0, &r)), Val(0));
    ASSERT_EQ(Val(brelAddSetRoute(add_, 0, &r)), Val(0));
    ASSERT_EQ(Val(brelAddSetRoute(add_, 4, &r)), Val(4));
    renum_->MakeRenumber(p_, add_, BREL_SET_ROUTE);
    EXPECT_EQ(Val(Conv(TRefKind::Route, 0)), Val(1));
    EXPECT_EQ(Val(Conv(TRefKind::Route, 4)), Val(2));

    for (int32_t i = 1; i < kRouteCount; ++i)
        p_->lpRoute[i] = static_cast<TSetRoute*>(kReservedSlot);
    auto again = std::make_unique<TEnumRenum>();
    try {
        again->MakeRenumber(p_, add_, BREL_SET_ROUTE);
        // Records the failure without leaving the test, so the loop below still removes the
        // markers.
        ADD_FAILURE() << "no exception";
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "TEnumRenum.MakeRenumber(BREL_SET_ROUTE)");
    }
    for (int32_t i = 1; i < kRouteCount; ++i)
        p_->lpRoute[i] = nullptr;
}

TEST_F(RenumTest, RenumberHeaderRewritesEveryKindOfReference) {
    // The mappings are entered by hand as (kind, old, new), so this tests the rewriting apart from
    // MakeRenumber. Each kind has its own numbers, which exposes a lookup under the wrong kind.
    renum_->Add(TRefKind::Line, 12, 40);
    renum_->Add(TRefKind::Layer, 3, 8);
    renum_->Add(TRefKind::Route, 1, 6);
    renum_->Add(TRefKind::Arrow, 2, 20);
    TBlock* b = AddBlock(11);
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine), 3);
    line->nAttr = 12;
    THeader* text = AddFigure(b, BREL_TEXT, sizeof(TText), 4);
    text->nAttr = 12; // a text's nAttr is a text style: untouched
    THeader* route = AddFigure(b, BREL_ROUTE, sizeof(TBrelRoute), 3);
    auto* rd = static_cast<TBrelRoute*>(route->lpData);
    rd->nKNo = 1;
    rd->nKind = 0;
    rd->nColor[1] = 12;    // line style of a centre line
    // The field holds the layer plus one, with 0 for no layer. Here 4 means layer 3, which maps to
    // 8 and is stored as 9; the 0 in noLayer must stay 0.
    rd->nColor[2] = 3 + 1; // layer + 1
    THeader* noLayer = AddFigure(b, BREL_ROUTE, sizeof(TBrelRoute), 0);
    static_cast<TBrelRoute*>(noLayer->lpData)->nColor[2] = 0;
    THeader* poly = AddFigure(b, BREL_POLYLINE2, sizeof(TPolyline2), 0);
    auto* pl = static_cast<TPolyline2*>(poly->lpData);
    // Unlike the route's field, this layer is stored without an offset: 3 becomes 8.
    pl->nLineLayer = 3;
    pl->nn = 2;
    // Point 0 is never filled in, so the 0 expected of its arrow below relies on this memory
    // arriving zeroed.
    pl->lpPnt = static_cast<TPolyPnt*>(BrelAllocMem(2 * sizeof(TPolyPnt)));
    pl->lpPnt[1].nAttr = 12;
    pl->lpPnt[1].edArrowNo = 2;

    for (THeader* h : {line, text, route, noLayer, poly})
        renum_->RenumberHeader(*h);
    EXPECT_EQ(Val(line->nAttr), Val(40));
    EXPECT_EQ(Val(line->nLayer), Val(8));
    EXPECT_EQ(Val(text->nAttr), Val(12));
    EXPECT_EQ(Val(text->nLayer), Val(4));
    EXPECT_EQ(Val(rd->nKNo), Val(6));
    EXPECT_EQ(Val(rd->nColor[1]), Val(40));
    EXPECT_EQ(Val(rd->nColor[2]), Val(9));
    EXPECT_EQ(Val(route->nLayer), Val(8));
    EXPECT_EQ(Val(static_cast<TBrelRoute*>(noLayer->lpData)->nColor[2]), Val(0));
    EXPECT_EQ(Val(pl->nLineLayer), Val(8));
    EXPECT_EQ(Val(pl->lpPnt[1].nAttr), Val(40));
    EXPECT_EQ(Val(pl->lpPnt[1].edArrowNo), Val(20));
    EXPECT_EQ(Val(pl->lpPnt[0].edArrowNo), Val(0));
}

TEST_F(RenumTest, RenumberMovesALineStyleAndItsReferences) {
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 12, "dash", 1, 1, 2, 1, 0));
    // The last argument is the layer's own line style, one more reference to 12 that has to follow
    // the move.
    ASSERT_TRUE(brelAddLayer_mem(p_, 1, "L", 1, 12));
    p_->PaperLine.InPaperLine.nPenNo = 12;
    TBlock* b = AddBlock(11);
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine));
    line->nAttr = 12;
    THeader* sub = AddSubHeader(p_, line);
    sub->nType = BREL_CIRCLE;
    sub->nAttr = 12;
    THeader* other = AddFigure(b, BREL_LINE, sizeof(TLine));
    // A control: style 13 is not the one moved, so this figure must not change.
    other->nAttr = 13;

    EXPECT_EQ(Val(brelRenumber(p_, BREL_SET_LINE, 12, 40)), Val(0));
    EXPECT_EQ(Val(p_->lpLine[12]), Val(nullptr));
    ASSERT_NE(Val(p_->lpLine[40]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpLine[40]->nNo), Val(40));
    EXPECT_EQ(Val(p_->lpLayer[1]->nLineNo), Val(40));
    EXPECT_EQ(Val(p_->PaperLine.InPaperLine.nPenNo), Val(40));
    EXPECT_EQ(Val(line->nAttr), Val(40));
    EXPECT_EQ(Val(sub->nAttr), Val(40));
    EXPECT_EQ(Val(other->nAttr), Val(13));

    // An occupied target slot is never overwritten.
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 41, "solid", 0, 1, 0, 0, 0));
    brelRenumber(p_, BREL_SET_LINE, 40, 41);
    EXPECT_EQ(Val(p_->lpLine[40]->nNo), Val(40));
    EXPECT_EQ(Val(line->nAttr), Val(40));
    // 256 is refused as a target too. In a figure's nAttr that value stands for the line style of
    // its layer, so it cannot name a style.
    brelRenumber(p_, BREL_SET_LINE, 40, 256);
    EXPECT_EQ(Val(line->nAttr), Val(40));
}

TEST_F(RenumTest, RenumberingABlockRewritesEveryChildAndTheIndex) {
    // Built before any block exists, so the lookups below depend on both adding and renumbering
    // keeping it current.
    p_->CreateBlockList();
    // One child is added before the parent and one after it, so an update that starts at the
    // parent or stops at the first child is caught.
    ASSERT_TRUE(brelAddBlock_mem(p_, 5001, "child before", 0));
    ASSERT_TRUE(brelAddBlock_mem(p_, 5000, "parent", 0));
    ASSERT_TRUE(brelAddBlock_mem(p_, 5002, "child after", 0));
    FindBlockByNo(p_, 5001)->ParentBlock = 5000;
    FindBlockByNo(p_, 5002)->ParentBlock = 5000;
    brelRenumber(p_, BREL_SET_BLOCK, 5000, 6000);
    EXPECT_EQ(Val(FindBlockByNo(p_, 5000)), Val(nullptr));
    ASSERT_NE(Val(FindBlockByNo(p_, 6000)), Val(nullptr));
    EXPECT_EQ(Val(FindBlockByNo(p_, 5001)->ParentBlock), Val(6000));
    EXPECT_EQ(Val(FindBlockByNo(p_, 5002)->ParentBlock), Val(6000));
    bool noList = true;
    TBlock* found = nullptr;
    // Asks the index directly: the new number must be in it and the old one gone.
    EXPECT_TRUE(p_->FindBlockList(6000, noList, found));
    EXPECT_FALSE(p_->FindBlockList(5000, noList, found));
    // A header added by number reaches the renumbered block.
    EXPECT_NE(Val(brelAddHeader_mem(p_, 6000)), Val(nullptr));
    // Renumbering onto an existing block changes nothing.
    brelRenumber(p_, BREL_SET_BLOCK, 6000, 5001);
    EXPECT_NE(Val(FindBlockByNo(p_, 6000)), Val(nullptr));
}

} // namespace
} // namespace kel::test
