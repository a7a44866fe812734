/*
 * Tests the walk over a drawing's figures, the lookup of figure records by block number, and the
 * defaults and file entry of the export options. A walk starts with Init, which already stands on
 * the first matching figure; NextHeader moves on, and a null Header marks the end. The visibility
 * test is a replaceable callback that is asked only when the walk is restricted.
 */
#include "engine/drawing/DwaHeaderEnumerator.h"

#include "DrawingFixture.h"

#include "engine/drawing/DxfOption.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace kel;

namespace {

class Drawing : public kel::test::DrawingFixture {
protected:
    // Hides the fixture's version and asks for no data record, since the walk needs only headers.
    THeader* AddFigure(TBlock* b, uint32_t kind = BREL_LINE) { return DrawingFixture::AddFigure(b, kind, 0); }
    std::vector<THeader*> Walk(TDwaHeaderEnumerator& e, bool onlyVisible) {
        std::vector<THeader*> seen;
        for (e.Init(p_, onlyVisible, nullptr); e.Header(); e.NextHeader())
            seen.push_back(e.Header());
        return seen;
    }
};

} // namespace

TEST_F(Drawing, WalkSkipsEmptyBlocks) {
    // Empty blocks stand before and after the filled one, so both skipping ahead and ending are
    // covered.
    AddBlock(1);
    AddBlock(2);
    TBlock* third = AddBlock(3);
    THeader* a = AddFigure(third);
    THeader* b = AddFigure(third);
    AddBlock(4);
    TDwaHeaderEnumerator e;
    EXPECT_EQ(Walk(e, false), (std::vector<THeader*>{a, b}));
}

TEST_F(Drawing, WalkWithoutBlocksEndsAtOnce) {
    TDwaHeaderEnumerator e;
    e.Init(p_, false, nullptr);
    EXPECT_EQ(e.Header(), nullptr);
    e.Init(nullptr, true, nullptr);
    EXPECT_EQ(e.Header(), nullptr);
}

TEST_F(Drawing, VisibilityRestriction) {
    TBlock* b1 = AddBlock(1);
    THeader* hidden = AddFigure(b1);
    THeader* shown = AddFigure(b1);
    TBlock* b2 = AddBlock(2);
    THeader* dim = AddFigure(b2, BREL_LINEDIM);
    // Only layer 0 gets a record. A figure on a layer without one, like the one on layer 5, counts
    // as not visible.
    p_->lpLayer[0] = static_cast<TSetLayer*>(BrelAllocMem(sizeof(TSetLayer)));
    p_->lpLayer[0]->bVisible = -1;
    hidden->nLayer = 5; // no layer record
    TDwaHeaderEnumerator e;
    // The drawing's visibility test: the dimension ignores its layer.
    EXPECT_EQ(Walk(e, true), (std::vector<THeader*>{shown, dim}));

    int calls = 0;
    e.FVisibilityProc = [&](TPlotCtl* plot, TBlock* block, THeader* h, void* data) {
        EXPECT_EQ(plot, p_);
        EXPECT_EQ(+h->lpParent, block);
        EXPECT_EQ(data, nullptr);
        ++calls;
        return false;
    };
    // The callback refuses everything, so Init alone runs through all three figures and finds
    // none.
    e.Init(p_, true, nullptr);
    EXPECT_EQ(e.Header(), nullptr);
    EXPECT_EQ(calls, 3);
    // Without the restriction the test is not asked.
    EXPECT_EQ(Walk(e, false).size(), 3u);
    EXPECT_EQ(calls, 3);
}

TEST(MoveFigInfo, FindListByBlockNumber) {
    std::unique_ptr<TFigInfo[]> infos(new TFigInfo[3]{});
    infos[0].nNo = 100;
    infos[1].nNo = 230;
    infos[2].nNo = 11;
    TMoveFigInfo m{};
    m.nFigNum = 3;
    m.lpFigInfo = infos.get();
    m.MakeFindList();
    ASSERT_NE(+m.FindList, nullptr);
    EXPECT_EQ(m.FindList->Count(), 3u);
    // The list points into the array, so infos must live as long as the list is used.
    EXPECT_EQ(m.FindList->Find(230), &infos[1]);
    EXPECT_EQ(m.FindList->Find(12), nullptr);
    // Only the first nFigNum records are entered; a leftover from the first run would make the
    // count larger than 1.
    m.nFigNum = 1;
    TFigInfoBucketList* list = m.FindList;
    m.MakeFindList(); // reused and cleared
    EXPECT_EQ(+m.FindList, list);
    EXPECT_EQ(m.FindList->Count(), 1u);
    m.FreeFindList();
    EXPECT_EQ(+m.FindList, nullptr);
}

TEST(DxfOption, DefaultsAndFileListEntry) {
    std::shared_ptr<IDxfOpt> o = std::make_shared<TDxfOption>();
    EXPECT_EQ(o->NShapeMode(), -1);
    EXPECT_TRUE(o->WmfFine());
    EXPECT_TRUE(o->HatchSolid());
    EXPECT_TRUE(o->DisconnectARA());
    EXPECT_FALSE(o->DivArc());
    EXPECT_EQ(o->AdjustFontSizeTypes(), TDwaAdjustFontSizeTypes().set(atDwg));
    o->SetTinMode(3);
    EXPECT_EQ(o->TinMode(), 3);

    TDovFileList f;
    // The filler has no zero bytes, so the terminators checked below must come from SetData.
    std::memset(&f, 0x55, sizeof f);
    f.SetData(AnsiString(std::string(300, 'f')), AnsiString("note"));
    // 300 characters are cut to 259, leaving the last of the 260 bytes for the closing zero.
    EXPECT_EQ(strnlen(f.lpFileName, 260), 259u);
    EXPECT_EQ(+f.lpFileName[259], 0);
    EXPECT_STREQ(+f.lpComment, "note");
    EXPECT_EQ(+f.lpComment[79], 0);
}
