/*
 * Checks the drawing-wide settings and the small queries that depend on them: figure block
 * numbers, visibility of blocks and figures, line styles taken from the layer, height flags and
 * the zoom limit. Visibility builds up in steps, from a block's own flag through its parent figure
 * block to the figure's plot flag and layer. The setters that take no drawing change state shared
 * by the whole process, so tests have to put back what they change.
 */
#include "engine/drawing/BrelSettings.h"

#include "DrawingFixture.h"
#include "engine/drawing/BrelColor.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kel;
using namespace kel::test;

namespace {

class Settings : public DrawingFixture {
protected:
    // These values outlive a test, so they are reset here even after a failed ASSERT. The file
    // version is not among them; the test that changes it sets it back itself.
    void TearDown() override {
        brelSetMFigMask(10);
        SetWmfNumberMode(false);
        brelSetZoomLimit(true);
        brelSetColorMode(64, 0);
        DrawingFixture::TearDown();
    }
};

} // namespace

TEST_F(Settings, FileVersionAndFigureBlockNumbers) {
    brelSetDOVFileVer(2);
    EXPECT_EQ(brelGetDOVFileVer(), 2);
    brelSetDOVFileVer(0x1FF); // stored as one byte
    EXPECT_EQ(brelGetDOVFileVer(), 0xFF);
    brelSetDOVFileVer(0);
    EXPECT_EQ(DovVersionNumber(0), 0x10030u);
    EXPECT_EQ(DovVersionNumber(2), 0x30001u);
    // A version with no number of its own gives 0.
    EXPECT_EQ(DovVersionNumber(3), 0u);

    EXPECT_EQ(MFIG_MASK(), 10);
    // With a mask of 10, 123 splits into parent 120 and child 3. Negative numbers are not split:
    // -7 has parent 0 and stays whole as the child.
    EXPECT_EQ(MFigParentBlock(123), 120);
    EXPECT_EQ(MFigChildBlock(123), 3);
    EXPECT_EQ(MFigParentBlock(-7), 0);
    EXPECT_EQ(MFigChildBlock(-7), -7);
    brelSetMFigMask(100);
    EXPECT_EQ(MFigParentBlock(4321), 4300);
    // A mask of 0 or less counts as 1 instead of dividing by zero.
    for (int32_t mask : {0, -5}) {
        brelSetMFigMask(mask);
        // The getter returns the mask as it was set; only the split treats it as 1, which leaves
        // 123 as its own parent with child 0.
        EXPECT_EQ(MFIG_MASK(), mask);
        EXPECT_EQ(MFigParentBlock(123), 123);
        EXPECT_EQ(MFigChildBlock(123), 0);
    }
}

TEST_F(Settings, BlockVisibilityFollowsTheParentFigureBlock) {
    TBlock* parent = AddBlock(120);
    // Tied to block 120 by its number alone, through the mask of 10.
    TBlock* child = AddBlock(123);
    EXPECT_TRUE(brelBlockVisible(p_, child));
    brelSetBlockVisible(p_, parent, false);
    EXPECT_FALSE(brelBlockVisible(p_, child));
    // Without a drawing the parent can't be looked up, so only the child's own flag counts.
    EXPECT_TRUE(brelBlockVisible(nullptr, child));
    // Number mode leaves the parent out of the answer.
    SetWmfNumberMode(true);
    EXPECT_TRUE(brelBlockVisible(p_, child));
    SetWmfNumberMode(false);
    parent->nBlock = 50; // block 120 no longer exists
    EXPECT_TRUE(brelBlockVisible(p_, child));
    EXPECT_FALSE(brelBlockVisible(p_, nullptr));

    // Bit 0 means hidden, the top four bits hold the SXF state (0xA) and the next four the clip
    // state (2). Hiding and showing may touch bit 0 only.
    child->nStateFlg = 0xA2000000u;
    brelSetBlockVisible(nullptr, child, false);
    EXPECT_EQ(+child->nStateFlg, 0xA2000001u);
    EXPECT_FALSE(brelBlockVisible(p_, child));
    EXPECT_EQ(brelBlockSxfState(child), 0xA);
    EXPECT_EQ(brelBlockClipState(child), 2);
    brelSetBlockVisible(nullptr, child, true);
    EXPECT_EQ(+child->nStateFlg, 0xA2000000u);
    EXPECT_EQ(brelBlockSxfState(nullptr), 0);
    brelSetBlockVisible(nullptr, nullptr, true);

    // Block 123 counts as a move block without bMoveBlock being set; the parent does so only once
    // the flag is set.
    EXPECT_TRUE(brelIsMoveBlock(child));
    EXPECT_FALSE(brelIsMoveBlock(parent));
    parent->bMoveBlock = true;
    EXPECT_TRUE(brelIsMoveBlock(parent));
    EXPECT_FALSE(brelIsMoveBlock(nullptr));
}

TEST_F(Settings, FigureVisibilityAndExistence) {
    TBlock* b = AddBlock(11);
    AddLayer(1, 3, 5, false);
    THeader* dim = AddFigure(b, BREL_LINEDIM, sizeof(TBrelLineDim), 1);
    THeader* line = AddFigure(b, BREL_LINE, sizeof(TLine), 1);
    EXPECT_TRUE(brelHeaderVisible(p_, dim)); // its parts carry their own layers
    EXPECT_FALSE(brelHeaderVisible(p_, line));
    EXPECT_TRUE(brelExistHeader(p_, line));
    p_->lpLayer[1]->bVisible = 1;
    EXPECT_TRUE(brelHeaderVisible(p_, line));
    brelSetBlockVisible(p_, b, false);
    EXPECT_FALSE(brelHeaderVisible(p_, dim));
    brelSetBlockVisible(p_, b, true);
    // An unplotted figure does not even exist, whereas one on a hidden layer exists but is not
    // visible.
    line->bPlot = false;
    EXPECT_FALSE(brelHeaderVisible(p_, line));
    EXPECT_FALSE(brelExistHeader(p_, line));
    EXPECT_FALSE(brelHeaderVisible(p_, nullptr));

    // A sub-figure borrowing its parent's attributes answers from the parent.
    THeader sub{};
    // sub is zeroed, so its own bPlot is false; the visible answer below can only come from dim.
    sub.bNotFree = true;
    sub.lpParentHeader = dim;
    EXPECT_EQ(GetOwnerHeader(&sub), dim);
    EXPECT_TRUE(brelHeaderVisible(p_, &sub));
    sub.lpParentHeader = nullptr;
    EXPECT_EQ(GetOwnerHeader(&sub), &sub);
    EXPECT_EQ(brelGetSubHeader(nullptr), nullptr);

    // Hidden records and reserved slots.
    p_->lpLayer[1]->nNo = -1;
    EXPECT_EQ(brelGetLayer(p_, 1), nullptr);
    EXPECT_EQ(GetLayerRec(p_, 1, true), +p_->lpLayer[1]);
    EXPECT_EQ(brelGetLayer(p_, 4096), nullptr);
    EXPECT_EQ(brelGetLayer(p_, -1), nullptr);
    // A reserved slot has no record to be visible, so the figure exists without being shown.
    p_->lpLayer[2] = static_cast<TSetLayer*>(kReservedSlot);
    line->nLayer = 2;
    line->bPlot = true;
    EXPECT_TRUE(brelExistHeader(p_, line));
    EXPECT_FALSE(brelHeaderVisible(p_, line));
}

// The kept lookups answer as brelHeaderVisible for every figure, met in an
// order that leaves and comes back to blocks: shown, hidden and missing
// layers, the kinds whose parts carry their own layers, hidden blocks and
// a figure block under a hidden parent, unplotted figures, sub-figures that
// answer from their parent or for themselves.
TEST_F(Settings, KeptVisibilityAnswersAsEachFigureAlone) {
    TBlock* shown = AddBlock(11);
    TBlock* hidden = AddBlock(12);
    TBlock* parent = AddBlock(120);
    TBlock* child = AddBlock(123);
    brelSetBlockVisible(p_, hidden, false);
    brelSetBlockVisible(p_, parent, false);
    AddLayer(1, 3, 5, true);
    AddLayer(2, 3, 5, false);
    p_->lpLayer[4] = static_cast<TSetLayer*>(kReservedSlot);
    struct TCase {
        TBlock* block;
        uint32_t kind;
        uint16_t layer;
        bool plot;
    };
    // Layer 1 is shown, 2 hidden, 3 an empty slot, 4 reserved and 5000 a number with no layer set
    // up.
    const TCase cases[] = {
        {shown, BREL_LINE, 1, true},      {shown, BREL_LINE, 2, true},    {hidden, BREL_LINE, 1, true},
        {shown, BREL_LINE, 3, true},      {shown, BREL_LINEDIM, 2, true}, {child, BREL_LINE, 1, true},
        {shown, BREL_POLYLINE2, 3, true}, {shown, BREL_LINE, 1, false},   {hidden, BREL_LINEDIM, 2, true},
        {shown, BREL_LINE, 4, true},      {shown, BREL_LINE, 5000, true}, {child, BREL_LINEDIM, 2, true},
        {shown, BREL_LINE, 2, true},      {shown, BREL_LINE, 1, true},    {hidden, BREL_LINE, 2, false},
    };
    std::vector<THeader*> figures;
    for (const TCase& c : cases) {
        const size_t size = c.kind == BREL_LINEDIM     ? sizeof(TBrelLineDim)
                            : c.kind == BREL_POLYLINE2 ? sizeof(TPolyline2)
                                                       : sizeof(TLine);
        THeader* h = AddFigure(c.block, c.kind, size, c.layer);
        h->bPlot = c.plot;
        figures.push_back(h);
    }
    // Sub-figures of a hidden-layer figure and of a shown one, answering
    // from their parent or by their own layer.
    THeader subs[4]{};
    for (int k = 0; k < 4; ++k) {
        subs[k].nType = BREL_LINE;
        subs[k].bPlot = true;
        subs[k].nLayer = 1;
        subs[k].lpParent = shown;
        // Subs 0 and 2 answer from their parent, 1 and 3 for themselves. Sub 0 thus takes the
        // hidden layer 2 of figure 1, while sub 1, under the same parent, uses its own shown
        // layer.
        subs[k].bNotFree = k % 2 == 0;
        subs[k].lpParentHeader = figures[k < 2 ? 1 : 0];
        figures.push_back(&subs[k]);
    }
    for (bool wmf : {false, true}) {
        SetWmfNumberMode(wmf);
        // Made anew after each change of mode, because the answers it keeps depend on the mode.
        TFigureVisibility visible(p_);
        // The second round asks again once every figure has been met, so kept answers are compared
        // as well.
        for (int round = 0; round < 2; ++round)
            for (size_t k = 0; k < figures.size(); ++k)
                EXPECT_EQ(visible(figures[k]), brelHeaderVisible(p_, figures[k]))
                    << "figure " << k << (wmf ? " in number mode" : "");
    }
}

TEST_F(Settings, ByLayerLineStyle) {
    TBlock* b = AddBlock(11);
    AddLayer(1, 3, 5, true);
    THeader* h = AddFigure(b, BREL_LINE, sizeof(TLine), 1);
    // 256 means "as the layer", giving the layer's style 5; other values pass through, and so does
    // 256 when there is no layer or figure to ask.
    EXPECT_EQ(brelGetAttr(p_, 256, h), 5);
    EXPECT_EQ(brelGetAttr(p_, 7, h), 7);
    h->nLayer = 9; // empty slot
    EXPECT_EQ(brelGetAttr(p_, 256, h), 256);
    EXPECT_EQ(brelGetAttr(p_, 256, nullptr), 256);
}

TEST_F(Settings, HeightStates) {
    THeader h{};
    h.nAllowZ = 0x8001;
    TSFigShape shape;
    h.OrgSxfShape = &shape;
    // Mode 2 replaces the low byte and keeps the 0x8000 flag, giving 0x8002, and sets bit 2 (value
    // 4) of the shape's HState. Mode 0x100 is added beside the low byte instead, giving 0x8101,
    // and clears that bit.
    SetHeightMode(&h, 2, -1);
    EXPECT_EQ(+h.nAllowZ, 0x8002);
    EXPECT_EQ(shape.HState & 4, 4u);
    h.nAllowZ = 0x8001;
    SetHeightMode(&h, 0x100, -1);
    EXPECT_EQ(+h.nAllowZ, 0x8101);
    EXPECT_EQ(shape.HState & 4, 0u);
    h.nAllowZ = 0x8002;
    EXPECT_EQ(GetHeightMode(&h, -1), 0);
    h.nAllowZ = 0x0102;
    EXPECT_EQ(GetHeaderAllowZ(&h), 2);
    EXPECT_TRUE(IsHeightValid(&h, 0));
    h.nAllowZ = 1;
    // In mode 1 a height this close to zero counts as none, while a magnitude of 1e-6 is already
    // enough. Mode 2 accepts 0 itself.
    EXPECT_FALSE(IsHeightValid(&h, 5e-7));
    EXPECT_TRUE(IsHeightValid(&h, -1e-6));

    SetAllowZFlag(&h, true, 0x8000, -1);
    EXPECT_EQ(+h.nAllowZ, 0x8001);
    EXPECT_EQ(shape.HState & 2, 2u);
    SetAllowZFlag(&h, false, 0x4000, -1); // other masks do nothing
    EXPECT_EQ(+h.nAllowZ, 0x8001);
    SetAllowZFlag(&h, false, 0x8000, -1);
    EXPECT_EQ(+h.nAllowZ, 0x0001);
    EXPECT_EQ(shape.HState & 2, 0u);
    SetHeightMode(nullptr, 2, -1);
    EXPECT_EQ(GetHeightMode(nullptr, -1), 0);

    EXPECT_FALSE(IsHeaderUsable(&h, true)); // shape bit 0 clear
    shape.HState = 1;
    EXPECT_TRUE(IsHeaderUsable(&h, true));
    h.nType = BREL_TEXT;
    EXPECT_FALSE(IsHeaderUsable(&h, false));
    EXPECT_TRUE(HasSxfShape(&h));
    h.nLayer = LU_TIN;
    EXPECT_FALSE(IsNotTinLayerFigure(&h));
    h.nLayer = LU_TIN_TRANS;
    EXPECT_TRUE(IsNotTinLayerFigure(&h));
}

TEST(SettingsMaths, MultiplesAndZoomLimit) {
    EXPECT_TRUE(IsMultipleOf(0.5, 2.5));
    EXPECT_FALSE(IsMultipleOf(0.5, 2.6));
    // A step of 0 has no multiples, and the sign of the value is ignored.
    EXPECT_FALSE(IsPositiveMultiple(0, 2.5));
    EXPECT_TRUE(IsPositiveMultiple(0.5, -2.5));
    // The divisor comes first: 5 / 2 = 2.5, whose fraction is 0.5.
    EXPECT_NEAR(FracOfRatio(2, 5), 0.5, 1e-15);
    EXPECT_EQ(GetZoomLimitValue(), 800);
    brelSetZoomLimit(false);
    EXPECT_FALSE(brelGetZoomLimit());
    EXPECT_EQ(GetZoomLimitValue(), 99999);
    // This test runs without the fixture, so it has to switch the limit back on itself.
    brelSetZoomLimit(true);
}

TEST(SettingsMaths, DrawingOriginGoesToThePlottingLayer) {
    brelSetDrawOrg(12, -34);
    int32_t x = 0, y = 0;
    mgrGetMgrOrg(&x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, -34);
    brelGetDrawOrg(&x, &y);
    EXPECT_EQ(y, -34);
    // The origin is shared state as well, so it goes back to zero. The getter must also accept
    // null for both results.
    brelSetDrawOrg(0, 0);
    brelGetDrawOrg(nullptr, nullptr);
}
