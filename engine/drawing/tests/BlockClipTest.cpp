// Device regions of blocks: the frame, each block's clip and drawing
// regions, and the cutting of lower blocks by higher ones.
#include "engine/drawing/BlockClip.h"
#include "engine/drawing/BrelBuild.h"
#include "platform/gdi/RecordingDevice.h"
#include "plot/Plotan.h"

#include "DrawingFixture.h"

#include <set>
#include <utility>

namespace kel::test {
namespace {

class BlockClipTest : public DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        ASSERT_NE(Val(mgrInit(&ctl_, &dc_)), Val(0));
    }
    TBlock* ClipBlock(int32_t no, uint32_t clipState, int32_t mode, double x1, double y1, double x2,
                      double y2) {
        TBlock* b = AddBlock(no);
        // The clip state sits in the top byte of nStateFlg; the lower 24 bits stay zero here.
        b->nStateFlg = clipState << 24;
        b->nClpMode = mode;
        b->dClpRect[0] = TPointD(x1, y1);
        b->dClpRect[1] = TPointD(x2, y2);
        b->nSpMode = 1; // paper rectangles from the device origin
        return b;
    }
    gdi::TRecordingDevice dc_{1000, 1000};
    TMgrCtrl ctl_{};
};

TEST_F(BlockClipTest, BlocksWithoutClipModeShareTheFrameWhichIsFreedOnce) {
    // Clip mode is left unset on these blocks, so each should hold the frame region itself, not a
    // copy of it.
    for (int32_t i = 0; i < 20; ++i)
        AddBlock(11 + i);
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr));
    ASSERT_NE(Val(p_->hWakuRgn), Val(nullptr));
    EXPECT_EQ(Val(p_->hWakuRgn->Rect()), Val((gdi::TGdiRect{0, 0, kRegionLimit, kRegionLimit})));
    for (TBlock* b = p_->lpTopBlock; b; b = b->lpNext) {
        EXPECT_EQ(Val(b->hClpRgn), Val(p_->hWakuRgn));
        EXPECT_EQ(Val(b->hRectRgn), Val(nullptr));
    }
    // This extra share keeps the region alive past FreePlotCtlRegions, so its count can still be
    // read. The count is 20 blocks + the drawing + this share = 22.
    auto frame = gdi::TGdiRef<gdi::TGdiRegion>::Share(p_->hWakuRgn);
    EXPECT_EQ(Val(frame->RefCount()), Val(22));
    FreePlotCtlRegions(p_);
    EXPECT_EQ(Val(frame->RefCount()), Val(1)); // every holder released it once
    EXPECT_EQ(Val(p_->hWakuRgn), Val(nullptr));
    EXPECT_EQ(Val(p_->lpTopBlock->hClpRgn), Val(nullptr));
    // Rebuilding twice and freeing the drawing leaves nothing behind (ASan).
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr));
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr));
}

TEST_F(BlockClipTest, HigherLevelsCutEveryLowerLevelButNotTheirOwn) {
    TBlock* moving = ClipBlock(120, 2, 2, 0, 0, 10, 10); // level 2
    TBlock* cutting = ClipBlock(11, 2, 2, 0, 0, 10, 10); // level 1
    TBlock* plain1 = ClipBlock(12, 0, 2, 0, 0, 10, 10);  // level 0
    TBlock* plain2 = ClipBlock(13, 0, 0, 0, 0, 10, 10);  // level 0
    TBlock* empty = ClipBlock(14, 1, 2, 5, 0, 5, 10);    // empty rectangle: level 0
    std::set<std::pair<int32_t, int32_t>> cuts;
    // A set ignores the order and repetition of the callbacks; only which pairs occur is checked.
    ClipOutBlocks(p_, [&](TBlock& lower, TBlock& higher) { cuts.insert({lower.nBlock, higher.nBlock}); });
    // Block 120 at level 2 cuts the other four, and block 11 at level 1 cuts the three at level 0,
    // giving seven pairs. Blocks 12, 13 and 14 share a level and never cut each other.
    const std::set<std::pair<int32_t, int32_t>> expected{{11, 120}, {12, 120}, {12, 11}, {13, 120},
                                                         {13, 11},  {14, 120}, {14, 11}};
    EXPECT_EQ(Val(cuts), Val(expected));
    (void)moving, (void)cutting, (void)plain1, (void)plain2, (void)empty;
}

TEST_F(BlockClipTest, CutRegionsExcludeTheHigherRectangle) {
    TBlock* low = AddBlock(11); // drawn in the whole frame
    TBlock* high = ClipBlock(12, 2, 2, 0, 0, 10, 10);
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr));
    ASSERT_NE(Val(high->hRectRgn), Val(nullptr));
    ASSERT_NE(Val(low->hClpRgn), Val(nullptr));
    EXPECT_NE(Val(low->hClpRgn), Val(p_->hWakuRgn)); // a copy was cut, not the frame
    gdi::TGdiRect box = high->hRectRgn->Bounds();
    ASSERT_LT(Val(box.left), Val(box.right));
    // The centre of the higher rectangle must belong to the higher block alone, while the shared
    // frame still contains it. A point 5 units past the lower right corner stays with the lower
    // block.
    const int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    EXPECT_TRUE(high->hClpRgn->Contains(cx, cy));
    EXPECT_FALSE(low->hClpRgn->Contains(cx, cy));
    EXPECT_TRUE(p_->hWakuRgn->Contains(cx, cy));
    EXPECT_TRUE(low->hClpRgn->Contains(box.right + 5, box.bottom + 5));
}

TEST_F(BlockClipTest, FramesAndRectanglesAreKeptInsideTheLimit) {
    TBlock* outside = ClipBlock(11, 0, 2, -1e6, -1e6, -9e5, -9e5);
    // The origin is subtracted from the given rectangle: 10 - 5 = 5 and 20 - 5 = 15. It is set
    // without reference to ctl_, so it is put back before the first ASSERT, which could leave the
    // test early and carry the offset into later tests.
    mgrSetMgrOrg(5, 5);
    const gdi::TGdiRect given{10, 10, 20, 20};
    const bool ok = brelCalcClipRect(&ctl_, p_, &given);
    mgrSetMgrOrg(0, 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Val(p_->hWakuRgn->Rect()), Val((gdi::TGdiRect{5, 5, 15, 15})));
    ASSERT_NE(Val(outside->hRectRgn), Val(nullptr));
    // A rectangle wholly outside the limit shrinks to one unit at the corner; it becomes neither
    // empty nor null.
    EXPECT_EQ(Val(outside->hRectRgn->Rect()), Val((gdi::TGdiRect{0, 0, 1, 1})));
    EXPECT_FALSE(brelCalcClipRect(nullptr, p_, nullptr));
}

} // namespace
} // namespace kel::test

namespace kel::test {
namespace {

TEST_F(BlockClipTest, RestoringABackupFreesRebuiltRegionsAndBringsTheSavedOnesBack) {
    TBlock* clipped = ClipBlock(11, 0, 2, 0, 0, 10, 10);
    AddBlock(12);
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr));
    gdi::TGdiRegion* frame = p_->hWakuRgn;
    gdi::TGdiRegion* rect = clipped->hRectRgn;
    // The backup takes the regions over and leaves null handles in the drawing, so a rebuild
    // cannot release the saved ones.
    TBackupRgnClass* backup = BackupPlotCtlRegions(p_);
    EXPECT_EQ(Val(p_->hWakuRgn), nullptr);
    EXPECT_EQ(Val(clipped->hRectRgn), nullptr);
    ASSERT_TRUE(brelCalcClipRect(&ctl_, p_, nullptr)); // rebuilt while backed up
    // The addresses are sure to differ because the backup still holds the old frame, so its memory
    // cannot be reused.
    EXPECT_NE(Val(p_->hWakuRgn), Val(frame));
    RestorePlotCtlRegions(p_, backup);
    EXPECT_EQ(Val(p_->hWakuRgn), Val(frame));
    EXPECT_EQ(Val(clipped->hRectRgn), Val(rect));
    // Block 12 has no clip rectangle, so its shared handle to the frame has to come back as well.
    EXPECT_EQ(Val(p_->lpTopBlock->lpNext->hClpRgn), Val(frame));
}

} // namespace
} // namespace kel::test
