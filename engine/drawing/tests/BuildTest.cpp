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
    p_->CreateBlockList();
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "first", 0));
    ASSERT_TRUE(brelAddBlockClp_mem(p_, 12, "second", 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(brelAddBlockClp_mem(p_, 11, "renamed", 1, 2, 1, 2, 3, 4));
    EXPECT_EQ(BlockCount(p_), 2);
    TBlock* b = FindBlockByNo(p_, 11);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->szName, "renamed");
    EXPECT_EQ(b->nPlotMode, 1);
    EXPECT_EQ(b->nClpMode, 2);
    EXPECT_EQ(b->dClpRect[1].dX, 3.0);
    EXPECT_EQ(b->SFigParam.ratio_x, 1.0);
    EXPECT_EQ(p_->lpCurBlock, b);
    // Both blocks are in the block index.
    bool noList = true;
    TBlock* found = nullptr;
    EXPECT_TRUE(p_->FindBlockList(12, noList, found));
    EXPECT_EQ(found, FindBlockByNo(p_, 12));
    EXPECT_FALSE(brelAddBlock_mem(nullptr, 1, "x", 0));
}

TEST_F(BuildTest, LongNamesAreCutAtACharacterBoundary) {
    std::string longName(300, 'n');
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, longName.c_str(), 0));
    EXPECT_EQ(std::string(FindBlockByNo(p_, 11)->szName), longName.substr(0, 255));

    std::string dbcs(254, 'n');
    dbcs += "\x93\xB9"; // the 255th byte is a lead byte
    ASSERT_TRUE(brelAddBlock_mem(p_, 12, dbcs.c_str(), 0));
    EXPECT_EQ(std::strlen(FindBlockByNo(p_, 12)->szName), 254u);

    std::string style(40, 's');
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 20, style.c_str(), 0, 1, 0, 0, 0));
    ASSERT_TRUE(brelAddTextStyle_mem(p_, 20, style.c_str(), 1, 1, 0));
    ASSERT_TRUE(brelAddSXFLineStyle_mem(p_, 21, style.c_str(), 0, 1, 0, nullptr));
    EXPECT_EQ(std::strlen(p_->lpLine[20]->szName), 31u);
    EXPECT_EQ(std::strlen(p_->lpText[20]->szName), 31u);
    EXPECT_EQ(std::strlen(p_->lpLine[21]->szName), 31u);
}

TEST_F(BuildTest, LayersTakeAbsoluteValuesAndANegativeColourHidesThem) {
    ASSERT_TRUE(brelAddLayer_mem(p_, 7, "Hidden", -3, -2));
    TSetLayer* l = p_->lpLayer[7];
    EXPECT_EQ(l->nNo, 7);
    EXPECT_EQ(l->nColor, 3);
    EXPECT_EQ(l->nLineNo, 2);
    EXPECT_EQ(l->bVisible, 0);
    EXPECT_EQ(l->bNoAutoScale, 0);
    ASSERT_TRUE(brelAddLayerEx_mem(p_, 7, "Shown", 4, 1, true, false));
    EXPECT_EQ(p_->lpLayer[7], l); // the record is overwritten in place
    EXPECT_EQ(l->bVisible, -1);
    EXPECT_EQ(l->bNoAutoScale, 1);
    EXPECT_STREQ(l->szName, "Shown");
}

TEST_F(BuildTest, LineStylesSpreadTheirLengthsByTheTypeCode) {
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 12, "dash", 3, 2.7f, 4, -2, 1));
    TSetLine* l = p_->lpLine[12];
    EXPECT_EQ(l->PtnCnt, 6);
    EXPECT_EQ(l->LineWeight, 2);
    const double expected[6] = {4, 2, 1, 2, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(l->PtnLen[i], expected[i]) << i;
    ASSERT_TRUE(brelAddLineStyle_mem(p_, 13, "solid", 3, 1, 0, 2, 1));
    EXPECT_EQ(p_->lpLine[13]->PtnCnt, 0);

    const double sxf[3] = {5, 1, 2};
    ASSERT_TRUE(brelAddSXFLineStyle_mem(p_, 14, "sxf", 0x100, 3, 3, sxf));
    EXPECT_EQ(p_->lpLine[14]->PtnCnt, 3);
    EXPECT_EQ(p_->lpLine[14]->PtnLen[2], 2.0);
}

TEST_F(BuildTest, NumbersAndCountsOutsideTheTablesWriteNothing) {
    const double many[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(brelAddLayer_mem(p_, 4096, "x", 1, 0));
    EXPECT_FALSE(brelAddLayer_mem(p_, -1, "x", 1, 0));
    EXPECT_FALSE(brelAddLineStyle_mem(p_, 256, "x", 1, 1, 1, 1, 1));
    EXPECT_FALSE(brelAddTextStyle_mem(p_, -2, "x", 1, 1, 1));
    EXPECT_FALSE(brelAddSXFLineStyle_mem(p_, 12, "x", 0, 1, 11, many));
    EXPECT_FALSE(brelAddSXFLineStyle_mem(p_, 12, "x", 0, 1, -1, many));
    EXPECT_EQ(p_->lpLine[12], nullptr);
    TSetLine rec{};
    EXPECT_EQ(brelAddSetLine(p_, 256, &rec), -1);
    TSetRoute route{};
    EXPECT_EQ(brelAddSetRoute(p_, 1024, &route), -1);
    EXPECT_EQ(brelAddSetRoute(p_, 1023, &route), 1023);
    EXPECT_EQ(brelAllocMem(-1), nullptr);
}

TEST_F(BuildTest, TableRecordExportsStoreAnEngineOwnedCopy) {
    TSetLine rec{};
    rec.nNo = 99;
    rec.LineWeight = 4;
    EXPECT_EQ(brelAddSetLine(p_, -1, &rec), 10);
    ASSERT_NE(p_->lpLine[10], &rec);
    EXPECT_EQ(p_->lpLine[10]->nNo, 10);
    EXPECT_EQ(p_->lpLine[10]->LineWeight, 4);
    EXPECT_EQ(rec.nNo, 99); // the caller's record is untouched

    // Passing the stored record again keeps it alive (no use after free).
    TSetLine* stored = p_->lpLine[10];
    EXPECT_EQ(brelAddSetLine(p_, 10, stored), 10);
    EXPECT_EQ(p_->lpLine[10], stored);
    EXPECT_EQ(stored->LineWeight, 4);
    // Another record replaces it; the old one is freed (checked by ASan).
    rec.LineWeight = 6;
    EXPECT_EQ(brelAddSetLine(p_, 10, &rec), 10);
    EXPECT_EQ(p_->lpLine[10]->LineWeight, 6);

    TSetPoint point{};
    EXPECT_EQ(brelAddSetPoint(p_, -1, &point), -1);
    EXPECT_EQ(brelAddSetPoint(p_, 3, &point), 3);
    TSetViewAngle view{};
    EXPECT_EQ(brelAddViewAngle(p_, -1, &view), 0);
    TSetDan dan{};
    EXPECT_EQ(brelAddDanInfo(p_, -1, &dan), 0);
    EXPECT_EQ(brelAddDanInfo(p_, -1, &dan), 1);
    TSetLayer layer{};
    EXPECT_EQ(brelAddSetLayer(p_, 4095, &layer), 4095);
    EXPECT_EQ(brelAddSetText(nullptr, 1, nullptr), -1);
}

TEST_F(BuildTest, SetBlockRefusesAnExistingNumberAndKeepsTheIndexCurrent) {
    p_->CreateBlockList();
    TBlock source{};
    std::strcpy(source.szName, "Copied");
    source.nPlotMode = 1;
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "Plan", 0));
    EXPECT_EQ(brelAddSetBlock(p_, 11, &source), -1);
    EXPECT_EQ(brelAddSetBlock(p_, -1, &source), 12);
    bool noList = true;
    TBlock* found = nullptr;
    ASSERT_TRUE(p_->FindBlockList(12, noList, found));
    EXPECT_STREQ(found->szName, "Copied");
    EXPECT_EQ(found->nPlotMode, 1);
    EXPECT_EQ(p_->lpLastBlock, found);
    // The block is found by its number through the index afterwards.
    EXPECT_NE(brelAddHeader_mem(p_, 12), nullptr);
}

TEST_F(BuildTest, FiguresAreAppendedWithNumbersAndFoundBySearch) {
    EXPECT_EQ(brelAddHeader_mem(p_, 11), nullptr); // no blocks
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "A", 0));
    ASSERT_TRUE(brelAddBlock_mem(p_, 12, "B", 0));
    EXPECT_EQ(brelAddHeader_mem(p_, 13), nullptr);
    EXPECT_EQ(FindBlockByNo(p_, 11)->lpTop, nullptr);
    p_->ID_Current = 100;
    THeader* a = brelAddHeader_mem(p_, 11);
    THeader* b = brelAddHeader_mem(p_, 11);
    THeader* c = brelAddHeader_mem(p_, 12);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->HeaderID, 100u);
    EXPECT_EQ(c->HeaderID, 102u);
    EXPECT_EQ(a->lpNext, b);
    EXPECT_EQ(FindBlockByNo(p_, 11)->lpLast, b);
    THeader* sub = AddSubHeader(p_, a);
    sub->nGroupNo = 5;
    c->nGroupNo = 5;
    EXPECT_EQ(sub->lpParentHeader, a);

    EXPECT_EQ(brelSearchID(p_, 103), sub);
    EXPECT_EQ(brelSearchID(p_, 999), nullptr);
    THeader* out[4] = {};
    TSearchHeaderRec none{0, 0, 0, 0, 0};
    EXPECT_EQ(brelSearchHeader(p_, &none, out, 4), 0);
    TSearchHeaderRec group{4, 0, 0, 0, 5};
    ASSERT_EQ(brelSearchHeader(p_, &group, out, 4), 2);
    EXPECT_EQ(out[0], sub);
    EXPECT_EQ(out[1], c);
    TSearchHeaderRec first{4, 1, 0, 0, 5};
    EXPECT_EQ(brelSearchHeader(p_, &first, out, 4), 1);
    TSearchHeaderRec inBlock{6, 0, 0, 12, 5};
    ASSERT_EQ(brelSearchHeader(p_, &inBlock, out, 4), 1);
    EXPECT_EQ(out[0], c);
    TSearchHeaderRec all{4, 0, 0, 0, 0};
    EXPECT_EQ(brelSearchHeader(p_, &all, nullptr, 0), 2); // a, b
}

TEST_F(BuildTest, HeaderAdderAppendsToAChain) {
    THeader* head = nullptr;
    THeaderAdder adder;
    EXPECT_EQ(adder.AddNewHead(), nullptr);
    adder.SetHeadAddr(&head);
    THeader* first = adder.AddNewHead();
    EXPECT_EQ(head, first);
    first->nLayer = 9;
    first->nGroupNo = 3;
    THeader* copy = adder.AddCopyParamHeader(first);
    EXPECT_EQ(first->lpNext, copy);
    EXPECT_EQ(copy->nLayer, 9);
    EXPECT_EQ(copy->nGroupNo, 3);
    EXPECT_EQ(copy->lpParentHeader, first);
    THeaderAdder again;
    again.SetHeadAddr(&head);
    THeader* third = again.AddNewHead();
    EXPECT_EQ(copy->lpNext, third);
    FreeHeader(third);
    FreeHeader(copy);
    FreeHeader(first);
}

TEST_F(BuildTest, MemoryExportsAllocateResizeAndFree) {
    void* m = brelAllocMem(16);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(m)[15], 0);
    EXPECT_TRUE(brelReallocMem(&m, 64));
    static_cast<unsigned char*>(m)[63] = 1;
    EXPECT_FALSE(brelReallocMem(&m, -1));
    EXPECT_NE(m, nullptr);
    EXPECT_TRUE(brelReallocMem(&m, 0));
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(brelReallocMem(&m, 8));
    brelFreeMem(&m);
    brelFreeMem(nullptr);
    TPlotCtl* p = brelAllocPlotCtl();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lpTopBlock, nullptr);
    EXPECT_EQ(p->dwVer, 0u);
    FreePlotCtl(p);
    BrelFreeMem(p);
}

} // namespace
} // namespace kel::test

namespace kel::test {
namespace {

TEST_F(BuildTest, UnusedStylesAndLayersAreRemoved) {
    ASSERT_TRUE(brelAddBlock_mem(p_, 11, "A", 0));
    for (int32_t i : {10, 11, 12, 13})
        ASSERT_TRUE(brelAddLineStyle_mem(p_, i, "s", 0, 1, 0, 0, 0));
    for (int32_t i : {10, 11})
        ASSERT_TRUE(brelAddTextStyle_mem(p_, i, "t", 1, 1, 0));
    for (int32_t i : {1, 2, 3, 4090})
        ASSERT_TRUE(brelAddLayer_mem(p_, i, "l", 1, 0));
    p_->lpLayer[2]->nLineNo = 13; // kept through its layer
    THeader* line = brelAddHeader_mem(p_, 11);
    line->nType = BREL_LINE;
    line->nAttr = 10;
    line->nLayer = 2;
    THeader* text = AddSubHeader(p_, line);
    text->nType = BREL_TEXT;
    text->nAttr = 11;
    text->nLayer = 3;
    ASSERT_TRUE(brelClearUnusedTable(p_));
    EXPECT_NE(p_->lpLine[10], nullptr);
    EXPECT_EQ(p_->lpLine[11], nullptr);
    EXPECT_EQ(p_->lpLine[12], nullptr);
    EXPECT_NE(p_->lpLine[13], nullptr);
    EXPECT_EQ(p_->lpText[10], nullptr);
    EXPECT_NE(p_->lpText[11], nullptr);
    EXPECT_EQ(p_->lpLayer[1], nullptr);
    EXPECT_NE(p_->lpLayer[2], nullptr);
    EXPECT_NE(p_->lpLayer[3], nullptr);
    EXPECT_NE(p_->lpLayer[4090], nullptr);
    EXPECT_FALSE(brelClearUnusedTable(nullptr));
}

} // namespace
} // namespace kel::test
