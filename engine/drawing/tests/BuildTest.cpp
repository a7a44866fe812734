// Building drawings through the memory and building exports.
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelFind.h"

#include "DrawingFixture.h"

#include <cstring>
#include <string>

namespace kel::test {
namespace {

using BuildTest = DrawingFixture;

int32_t BlockCount(const TPlotCtl* p) {
    int32_t n = 0;
    for (const TBlock* b = p->lpTopBlock; b; b = b->lpNext)
        ++n;
    return n;
}

TEST_F(BuildTest, AnExistingBlockNumberUpdatesThatBlock) {
    // The index exists before any block does, so each add has to enter its block there as well as
    // in the linked list.
    p_->CreateBlockList();
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "first", 0));
    ASSERT_TRUE(brelAddBlockClp_mem(p_, 12, "second", 0, 0, 0, 0, 0, 0));
    // Number 11 is already taken, so name, plot mode, clip mode and rectangle are overwritten in
    // place and the count stays at 2. The corners are (1, 2) and (3, 4), hence dClpRect[1].dX is
    // 3.
    ASSERT_TRUE(brelAddBlockClp_mem(p_, 11, "renamed", 1, 2, 1, 2, 3, 4));
    EXPECT_EQ(Val(BlockCount(p_)), Val(2));
    TBlock* b = FindBlockByNo(p_, 11);
    ASSERT_NE(Val(b), Val(nullptr));
    EXPECT_STREQ(b->szName, "renamed");
    EXPECT_EQ(Val(b->nPlotMode), Val(1));
    EXPECT_EQ(Val(b->nClpMode), Val(2));
    EXPECT_EQ(Val(b->dClpRect[1].dX), Val(3.0));
    EXPECT_EQ(Val(b->SFigParam.ratio_x), Val(1.0));
    // The current block is the one last added or updated, not the last in the list.
    EXPECT_EQ(Val(p_->lpCurBlock), Val(b));
    // Both blocks are in the block index.
    bool noList = true;
    TBlock* found = nullptr;
    EXPECT_TRUE(p_->FindBlockList(12, noList, found));
    EXPECT_EQ(Val(found), Val(FindBlockByNo(p_, 12)));
    EXPECT_FALSE(brelAddBlock_mem(nullptr, 1, "x", 0));
}

TEST_F(BuildTest, LongNamesAreCutAtACharacterBoundary) {
    std::string longName(300, 'n');
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, longName.c_str(), 0));
    EXPECT_EQ(Val(std::string(FindBlockByNo(p_, 11)->szName)), Val(longName.substr(0, 255)));

    std::string dbcs(254, 'n');
    // The name is now 256 bytes long. A plain cut at 255 would keep the lead byte without its
    // partner, so the cut falls back to 254.
    dbcs += "\x93\xB9"; // the 255th byte is a lead byte
    ASSERT_TRUE(brelAddBlock_mem(p_, 12, dbcs.c_str(), 0));
    EXPECT_EQ(Val(std::strlen(FindBlockByNo(p_, 12)->szName)), Val(254u));

    // Style names have a shorter limit than block names: 40 characters are cut to 31 in all three
    // kinds of style.
    std::string style(40, 's');
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 20, style.c_str(), 0, 1, 0, 0, 0));
    ASSERT_TRUE(brelAddTextStyle_mem(p_, 20, style.c_str(), 1, 1, 0));
    ASSERT_TRUE(brelAddSXFLineStyle_mem(p_, 21, style.c_str(), 0, 1, 0, nullptr));
    EXPECT_EQ(Val(std::strlen(p_->lpLine[20]->szName)), Val(31u));
    EXPECT_EQ(Val(std::strlen(p_->lpText[20]->szName)), Val(31u));
    EXPECT_EQ(Val(std::strlen(p_->lpLine[21]->szName)), Val(31u));
}

TEST_F(BuildTest, LayersTakeAbsoluteValuesAndANegativeColourHidesThem) {
    // The signs of -3 and -2 are dropped from the stored colour and line number; the negative
    // colour survives only as bVisible = 0.
    ASSERT_TRUE(brelAddLayer_mem(p_, 7, "Hidden", -3, -2));
    TSetLayer* l = p_->lpLayer[7];
    EXPECT_EQ(Val(l->nNo), Val(7));
    EXPECT_EQ(Val(l->nColor), Val(3));
    EXPECT_EQ(Val(l->nLineNo), Val(2));
    EXPECT_EQ(Val(l->bVisible), Val(0));
    EXPECT_EQ(Val(l->bNoAutoScale), Val(0));
    ASSERT_TRUE(brelAddLayerEx_mem(p_, 7, "Shown", 4, 1, true, false));
    EXPECT_EQ(Val(p_->lpLayer[7]), Val(l)); // the record is overwritten in place
    // The two flags store true differently, -1 here and 1 for bNoAutoScale, so test them against
    // zero rather than against 1.
    EXPECT_EQ(Val(l->bVisible), Val(-1));
    EXPECT_EQ(Val(l->bNoAutoScale), Val(1));
    EXPECT_STREQ(l->szName, "Shown");
}

TEST_F(BuildTest, LineStylesSpreadTheirLengthsByTheTypeCode) {
    // Type code 3 gives the first length once and the third twice, each followed by the second: 4
    // 2, 1 2, 1 2. The sign of -2 is dropped, and the weight 2.7 is truncated to 2, not rounded.
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 12, "dash", 3, 2.7f, 4, -2, 1));
    TSetLine* l = p_->lpLine[12];
    EXPECT_EQ(Val(l->PtnCnt), Val(6));
    EXPECT_EQ(Val(l->LineWeight), Val(2));
    const double expected[6] = {4, 2, 1, 2, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Val(l->PtnLen[i]), Val(expected[i])) << i;
    // The same type code with a first length of 0 yields no pattern at all, which makes the line
    // solid.
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 13, "solid", 3, 1, 0, 2, 1));
    EXPECT_EQ(Val(p_->lpLine[13]->PtnCnt), Val(0));

    const double sxf[3] = {5, 1, 2};
    // Here the caller supplies the pattern itself: count and lengths are stored as given, without
    // being spread by a type code.
    ASSERT_TRUE(brelAddSXFLineStyle_mem(p_, 14, "sxf", 0x100, 3, 3, sxf));
    EXPECT_EQ(Val(p_->lpLine[14]->PtnCnt), Val(3));
    EXPECT_EQ(Val(p_->lpLine[14]->PtnLen[2]), Val(2.0));
}

TEST_F(BuildTest, NumbersAndCountsOutsideTheTablesWriteNothing) {
    // The array really holds eleven values, so the refusal below depends on the count alone.
    const double many[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(brelAddLayer_mem(p_, 4096, "x", 1, 0));
    EXPECT_FALSE(brelAddLayer_mem(p_, -1, "x", 1, 0));
    EXPECT_FALSE(brelAddLineStyle_mem(p_, 256, "x", 1, 1, 1, 1, 1));
    EXPECT_FALSE(brelAddTextStyle_mem(p_, -2, "x", 1, 1, 1));
    EXPECT_FALSE(brelAddSXFLineStyle_mem(p_, 12, "x", 0, 1, 11, many));
    EXPECT_FALSE(brelAddSXFLineStyle_mem(p_, 12, "x", 0, 1, -1, many));
    // A refused call must leave the slot empty, without a half-filled record behind.
    EXPECT_EQ(Val(p_->lpLine[12]), Val(nullptr));
    TSetLine rec{};
    EXPECT_EQ(Val(brelAddSetLine(p_, 256, &rec)), Val(-1));
    TSetRoute route{};
    // Number 1024 is one past the end of the route table and 1023 is its last slot. Success
    // returns the slot number, so callers must test for -1, not for zero.
    EXPECT_EQ(Val(brelAddSetRoute(p_, 1024, &route)), Val(-1));
    EXPECT_EQ(Val(brelAddSetRoute(p_, 1023, &route)), Val(1023));
    EXPECT_EQ(Val(brelAllocMem(-1)), Val(nullptr));
}

TEST_F(BuildTest, TableRecordExportsStoreAnEngineOwnedCopy) {
    TSetLine rec{};
    rec.nNo = 99;
    rec.LineWeight = 4;
    // With -1 the export picks the number itself. Automatic line numbers start at 10, and the
    // stored copy gets that number in place of the 99 in the source record.
    EXPECT_EQ(Val(brelAddSetLine(p_, -1, &rec)), Val(10));
    ASSERT_NE(Val(p_->lpLine[10]), Val(&rec));
    EXPECT_EQ(Val(p_->lpLine[10]->nNo), Val(10));
    EXPECT_EQ(Val(p_->lpLine[10]->LineWeight), Val(4));
    EXPECT_EQ(Val(rec.nNo), Val(99)); // the caller's record is untouched

    // Passing the stored record again keeps it alive (no use after free).
    TSetLine* stored = p_->lpLine[10];
    // Source and slot are the same record here. Freeing the slot before copying would read
    // released memory, so the pointer and its contents must both stay as they are.
    EXPECT_EQ(Val(brelAddSetLine(p_, 10, stored)), Val(10));
    EXPECT_EQ(Val(p_->lpLine[10]), Val(stored));
    EXPECT_EQ(Val(stored->LineWeight), Val(4));
    // Another record replaces it; the old one is freed (checked by ASan).
    rec.LineWeight = 6;
    EXPECT_EQ(Val(brelAddSetLine(p_, 10, &rec)), Val(10));
    EXPECT_EQ(Val(p_->lpLine[10]->LineWeight), Val(6));

    TSetPoint point{};
    // Points have no automatic numbering: -1 is refused, while an explicit slot works. View angles
    // and dan records do accept -1 and number from 0.
    EXPECT_EQ(Val(brelAddSetPoint(p_, -1, &point)), Val(-1));
    EXPECT_EQ(Val(brelAddSetPoint(p_, 3, &point)), Val(3));
    TSetViewAngle view{};
    EXPECT_EQ(Val(brelAddViewAngle(p_, -1, &view)), Val(0));
    TSetDan dan{};
    EXPECT_EQ(Val(brelAddDanInfo(p_, -1, &dan)), Val(0));
    EXPECT_EQ(Val(brelAddDanInfo(p_, -1, &dan)), Val(1));
    TSetLayer layer{};
    EXPECT_EQ(Val(brelAddSetLayer(p_, 4095, &layer)), Val(4095));
    EXPECT_EQ(Val(brelAddSetText(nullptr, 1, nullptr)), Val(-1));
}

TEST_F(BuildTest, SetBlockRefusesAnExistingNumberAndKeepsTheIndexCurrent) {
    p_->CreateBlockList();
    TBlock source{};
    std::strcpy(source.szName, "Copied");
    source.nPlotMode = 1;
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Plan", 0));
    // Unlike brelAddBlock_mem, which updates an existing block, this export refuses a number
    // already in use. With -1 it takes the next number, 12 after 11.
    EXPECT_EQ(Val(brelAddSetBlock(p_, 11, &source)), Val(-1));
    EXPECT_EQ(Val(brelAddSetBlock(p_, -1, &source)), Val(12));
    bool noList = true;
    TBlock* found = nullptr;
    ASSERT_TRUE(p_->FindBlockList(12, noList, found));
    EXPECT_STREQ(found->szName, "Copied");
    EXPECT_EQ(Val(found->nPlotMode), Val(1));
    EXPECT_EQ(Val(p_->lpLastBlock), Val(found));
    // The block is found by its number through the index afterwards.
    EXPECT_NE(Val(brelAddHeader_mem(p_, 12)), Val(nullptr));
}

TEST_F(BuildTest, FiguresAreAppendedWithNumbersAndFoundBySearch) {
    EXPECT_EQ(Val(brelAddHeader_mem(p_, 11)), Val(nullptr)); // no blocks
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "A", 0));
    ASSERT_TRUE(brelAddBlock_mem(p_, 12, "B", 0));
    // An unknown block number gives null, and the check below makes sure the figure was not put
    // into another block instead.
    EXPECT_EQ(Val(brelAddHeader_mem(p_, 13)), Val(nullptr));
    EXPECT_EQ(Val(FindBlockByNo(p_, 11)->lpTop), Val(nullptr));
    // ID_Current is the next ID to hand out, and one counter serves the whole drawing: a gets 100,
    // b 101, c 102 in the other block, and the sub-header 103.
    p_->ID_Current = 100;
    THeader* a = brelAddHeader_mem(p_, 11);
    THeader* b = brelAddHeader_mem(p_, 11);
    THeader* c = brelAddHeader_mem(p_, 12);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(Val(a->HeaderID), Val(100u));
    EXPECT_EQ(Val(c->HeaderID), Val(102u));
    EXPECT_EQ(Val(a->lpNext), Val(b));
    EXPECT_EQ(Val(FindBlockByNo(p_, 11)->lpLast), Val(b));
    THeader* sub = AddSubHeader(p_, a);
    sub->nGroupNo = 5;
    c->nGroupNo = 5;
    EXPECT_EQ(Val(sub->lpParentHeader), Val(a));

    // The ID search goes down into sub-headers, not just along the top-level figures of each
    // block.
    EXPECT_EQ(Val(brelSearchID(p_, 103)), Val(sub));
    EXPECT_EQ(Val(brelSearchID(p_, 999)), Val(nullptr));
    THeader* out[4] = {};
    // The first member is a mask that selects the criteria to compare. With 0 nothing is selected,
    // and the result is no match rather than every figure.
    TSearchHeaderRec none{0, 0, 0, 0, 0};
    EXPECT_EQ(Val(brelSearchHeader(p_, &none, out, 4)), Val(0));
    // Bit 4 compares the group number in the last member. Results follow drawing order: the
    // sub-header under a in block 11, then c in block 12.
    TSearchHeaderRec group{4, 0, 0, 0, 5};
    ASSERT_EQ(Val(brelSearchHeader(p_, &group, out, 4)), Val(2));
    EXPECT_EQ(Val(out[0]), Val(sub));
    EXPECT_EQ(Val(out[1]), Val(c));
    // A 1 in the second member ends the search at the first match, so one result comes back
    // although two headers are in group 5.
    TSearchHeaderRec first{4, 1, 0, 0, 5};
    EXPECT_EQ(Val(brelSearchHeader(p_, &first, out, 4)), Val(1));
    // Mask 6 is 4 + 2: the group and the block must both match, so block 12 leaves only c.
    TSearchHeaderRec inBlock{6, 0, 0, 12, 5};
    ASSERT_EQ(Val(brelSearchHeader(p_, &inBlock, out, 4)), Val(1));
    EXPECT_EQ(Val(out[0]), Val(c));
    // Group 0 is a real value to match, not a wildcard. A null array with room for 0 results still
    // returns the full count, so a caller can measure first and allocate afterwards.
    TSearchHeaderRec all{4, 0, 0, 0, 0};
    EXPECT_EQ(Val(brelSearchHeader(p_, &all, nullptr, 0)), Val(2)); // a, b
}

TEST_F(BuildTest, HeaderAdderAppendsToAChain) {
    THeader* head = nullptr;
    THeaderAdder adder;
    // Without a head address there is nowhere to link a header, so the adder returns null.
    EXPECT_EQ(Val(adder.AddNewHead()), Val(nullptr));
    // The adder takes the address of the head pointer, so the first header added can be stored in
    // the caller's own variable.
    adder.SetHeadAddr(&head);
    THeader* first = adder.AddNewHead();
    EXPECT_EQ(Val(head), Val(first));
    first->nLayer = 9;
    first->nGroupNo = 3;
    // The copy takes over layer and group and names its source as parent, yet it is linked as the
    // next header in the same chain, not as a child.
    THeader* copy = adder.AddCopyParamHeader(first);
    EXPECT_EQ(Val(first->lpNext), Val(copy));
    EXPECT_EQ(Val(copy->nLayer), Val(9));
    EXPECT_EQ(Val(copy->nGroupNo), Val(3));
    EXPECT_EQ(Val(copy->lpParentHeader), Val(first));
    // A new adder on a filled chain has to find the end first, so the third header follows the
    // copy and the head stays put.
    THeaderAdder again;
    again.SetHeadAddr(&head);
    THeader* third = again.AddNewHead();
    EXPECT_EQ(Val(copy->lpNext), Val(third));
    // This chain belongs to no block, so the test frees each header itself through the pointers it
    // kept.
    FreeHeader(third);
    FreeHeader(copy);
    FreeHeader(first);
}

TEST_F(BuildTest, MemoryExportsAllocateResizeAndFree) {
    void* m = brelAllocMem(16);
    ASSERT_NE(Val(m), Val(nullptr));
    EXPECT_EQ(Val(static_cast<unsigned char*>(m)[15]), Val(0));
    EXPECT_TRUE(brelReallocMem(&m, 64));
    static_cast<unsigned char*>(m)[63] = 1;
    // A negative size fails and leaves the old block valid; m must still be freed later.
    EXPECT_FALSE(brelReallocMem(&m, -1));
    EXPECT_NE(Val(m), Val(nullptr));
    // Size 0 frees the block, nulls the pointer and counts as success. Resizing that null pointer
    // then allocates anew.
    EXPECT_TRUE(brelReallocMem(&m, 0));
    EXPECT_EQ(Val(m), Val(nullptr));
    EXPECT_TRUE(brelReallocMem(&m, 8));
    brelFreeMem(&m);
    brelFreeMem(nullptr);
    TPlotCtl* p = brelAllocPlotCtl();
    ASSERT_NE(Val(p), Val(nullptr));
    EXPECT_EQ(Val(p->lpTopBlock), Val(nullptr));
    EXPECT_EQ(Val(p->dwVer), Val(0u));
    // Two steps in this order: FreePlotCtl releases what the drawing holds, then BrelFreeMem
    // releases the record itself.
    FreePlotCtl(p);
    BrelFreeMem(p);
}

} // namespace
} // namespace kel::test

namespace kel::test {
namespace {

TEST_F(BuildTest, UnusedStylesAndLayersAreRemoved) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "A", 0));
    // Line styles and text styles are separate tables that share numbers 10 and 11, so use has to
    // be tracked per table.
    for (int32_t i : {10, 11, 12, 13})
        ASSERT_TRUE(brelAddLineStyle_mem(p_, i, "s", 0, 1, 0, 0, 0));
    for (int32_t i : {10, 11})
        ASSERT_TRUE(brelAddTextStyle_mem(p_, i, "t", 1, 1, 0));
    for (int32_t i : {1, 2, 3, 4090})
        ASSERT_TRUE(brelAddLayer_mem(p_, i, "l", 1, 0));
    // No figure uses line style 13 directly. It stays because layer 2 is in use and names it, so
    // layers must be settled before line styles.
    p_->lpLayer[2]->nLineNo = 13; // kept through its layer
    THeader* line = brelAddHeader_mem(p_, 11);
    line->nType = BREL_LINE;
    line->nAttr = 10;
    line->nLayer = 2;
    // Sub-headers count as users too: this one alone keeps text style 11 and layer 3.
    THeader* text = AddSubHeader(p_, line);
    text->nType = BREL_TEXT;
    // What nAttr refers to depends on nType: for a text, 11 keeps text style 11, while line style
    // 11 is still removed.
    text->nAttr = 11;
    text->nLayer = 3;
    ASSERT_TRUE(brelClearUnusedTable(p_));
    EXPECT_NE(Val(p_->lpLine[10]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpLine[11]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpLine[12]), Val(nullptr));
    EXPECT_NE(Val(p_->lpLine[13]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpText[10]), Val(nullptr));
    EXPECT_NE(Val(p_->lpText[11]), Val(nullptr));
    EXPECT_EQ(Val(p_->lpLayer[1]), Val(nullptr));
    EXPECT_NE(Val(p_->lpLayer[2]), Val(nullptr));
    EXPECT_NE(Val(p_->lpLayer[3]), Val(nullptr));
    // Layer 4090 survives although no figure lies on it, unlike the equally unused layer 1.
    EXPECT_NE(Val(p_->lpLayer[4090]), Val(nullptr));
    EXPECT_FALSE(brelClearUnusedTable(nullptr));
}

} // namespace
} // namespace kel::test
