// The table of move blocks: family order, depth and root, copies, the
// reference placement, parents over their children and displacements
// between two builds.
#include "engine/render/BlockLayout.h"

#include "RenderFixture.h"
#include "engine/drawing/BrelBuild.h"
#include "engine/drawing/BrelSettings.h"
#include "engine/render/DrawingMove.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace kel {
namespace {

using rtest::Val;

// A table of (number, parent) entries made by hand, freed at the end.
struct THandTable {
    TMoveFigInfo info{};
    THandTable(std::initializer_list<std::pair<int32_t, int32_t>> rows) {
        info.nFigNum = int32_t(rows.size());
        info.lpFigInfo = new TFigInfo[rows.size()]();
        int32_t i = 0;
        for (const auto& [no, parent] : rows) {
            info.lpFigInfo[i].nNo = no;
            info.lpFigInfo[i].ParentBlock = parent;
            ++i;
        }
        info.MakeFindList();
    }
    ~THandTable() { FreeMoveFigInfo(info); }
    THandTable(const THandTable&) = delete;
    THandTable& operator=(const THandTable&) = delete;

    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < info.nFigNum; ++i)
            v.push_back(Val(info.lpFigInfo[i].nNo));
        return v;
    }
};

TEST(MoveFigSort, FamiliesStandTogetherUnderTheirRootParentsFirst) {
    const struct {
        std::initializer_list<std::pair<int32_t, int32_t>> rows;
        std::vector<int32_t> order;
    } cases[] = {
        {{{3, 0}, {7, 3}, {5, 0}}, {3, 7, 5}},
        {{{5, 0}, {7, 3}, {3, 0}}, {3, 7, 5}},
        // Depth before number inside a family: 9 (grandchild of 3) after 6
        // and 7; 4 is a child of 5 and follows it although it is smaller.
        {{{9, 7}, {4, 5}, {5, 0}, {7, 3}, {6, 3}, {3, 0}}, {3, 6, 7, 9, 5, 4}},
        // A parent missing from the table: the entry stands as a root.
        {{{8, 42}, {2, 0}}, {2, 8}},
    };
    for (const auto& c : cases) {
        THandTable t(c.rows);
        brelSortModifiedInfo(t.info);
        EXPECT_EQ(t.Numbers(), c.order);
        // The find list follows the entries to their new places.
        for (int32_t i = 0; i < t.info.nFigNum; ++i)
            EXPECT_EQ(FindFigInfo(t.info.FindList, t.info.lpFigInfo[i].nNo), &t.info.lpFigInfo[i]);
    }
    TMoveFigInfo cleared{};
    brelSortModifiedInfo(cleared);
    EXPECT_EQ(Val(cleared.FindList), nullptr);
}

TEST(MoveFigSort, DepthAndRootThroughTheFindList) {
    THandTable t{{3, 0}, {7, 3}, {9, 7}, {8, 42}, {10, 11}, {11, 10}, {12, 12}};
    const struct {
        int32_t no, depth, root; // root 0: none
    } cases[] = {
        {3, 0, 0},  {7, 1, 3},   {9, 2, 3},
        {8, 0, 0},  {10, 1, 11}, // a loop of parents ends where it comes back
        {12, 0, 0},              // its own parent
    };
    for (const auto& c : cases) {
        const TFigInfo* e = FindFigInfo(t.info.FindList, c.no);
        ASSERT_NE(e, nullptr) << c.no;
        TFigInfo* root = nullptr;
        EXPECT_EQ(GetFigInfoDepth(t.info.FindList, e, root), c.depth) << c.no;
        EXPECT_EQ(root ? root->nNo : 0, c.root) << c.no;
    }
    EXPECT_EQ(FindFigInfo(t.info.FindList, 99), nullptr);
    EXPECT_EQ(FindFigInfo(nullptr, 3), nullptr);
    TFigInfo* root = &t.info.lpFigInfo[0];
    EXPECT_EQ(GetFigInfoDepth(nullptr, &t.info.lpFigInfo[1], root), 0);
    EXPECT_EQ(root, nullptr);
}

TEST(MoveFigCopy, CopyOutlivesItsSource) {
    auto* src = new THandTable{{3, 0}, {7, 3}};
    std::strcpy(src->info.lpFigInfo[1].szName, "B7");
    src->info.lpFigInfo[1].dMoveX = 1.5;
    src->info.nScale = 250;
    src->info.nZoom = 4;
    TMoveFigInfo copy{};
    CopyMoveFigInfo(copy, src->info);
    FreeMoveFigInfo(src->info);
    EXPECT_EQ(Val(src->info.lpFigInfo), nullptr);
    EXPECT_EQ(Val(src->info.FindList), nullptr);
    EXPECT_EQ(Val(src->info.nFigNum), 0);
    FreeMoveFigInfo(src->info); // a cleared record
    delete src;

    ASSERT_EQ(Val(copy.nFigNum), 2);
    EXPECT_EQ(Val(copy.nScale), 250);
    EXPECT_EQ(Val(copy.nZoom), 4);
    const TFigInfo* e = FindFigInfo(copy.FindList, 7);
    ASSERT_EQ(e, &copy.lpFigInfo[1]);
    EXPECT_STREQ(e->szName, "B7");
    EXPECT_EQ(Val(e->dMoveX), 1.5);
    EXPECT_EQ(Val(e->ParentBlock), 3);

    // Copying over a built record replaces what it held.
    THandTable other{{5, 0}};
    CopyMoveFigInfo(copy, other.info);
    ASSERT_EQ(Val(copy.nFigNum), 1);
    EXPECT_NE(Val(copy.lpFigInfo), Val(other.info.lpFigInfo));
    EXPECT_EQ(FindFigInfo(copy.FindList, 5), &copy.lpFigInfo[0]);
    EXPECT_EQ(FindFigInfo(copy.FindList, 7), nullptr);
    FreeMoveFigInfo(copy);
}

class MoveFigTable : public rtest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        mask_ = MFIG_MASK();
        brelSetMFigMask(10);
        TSetViewAngle* v = p_->lpViewAngle[0];
        v->dX = 1000;
        v->dY = 2000;
        v->dAngle = 0.25;
        v->PaperSize.nLeft = 10;
        v->PaperSize.nTop = 5;
    }
    void TearDown() override {
        FreeMoveFigInfo(info_);
        brelSetMFigMask(mask_);
        RenderFixture::TearDown();
    }

    // A block with its clip rectangle on paper when x1..y2 are given.
    TBlock* AddBlock(int32_t no, bool move, int32_t parent, std::vector<double> clip = {}) {
        const std::string name = "B" + std::to_string(no);
        EXPECT_TRUE(brelAddBlock_mem(p_, no, name.c_str(), 0));
        TBlock* b = Block(no);
        b->bMoveBlock = move;
        b->ParentBlock = parent;
        if (clip.size() == 4) {
            b->nClpMode = 2;
            b->dClpRect[0] = TPointD(clip[0], clip[1]);
            b->dClpRect[1] = TPointD(clip[2], clip[3]);
        }
        return b;
    }
    // Chain order 123, 7, 120, 3, 5, 140. 123 is a figure sub-block of 120,
    // which has no extent of its own; 7 is a child of 3; 5 is placed.
    void AddFamilies() {
        AddBlock(123, false, 0, {30, 40, 50, 70});
        AddBlock(7, true, 3, {15, 5, 40, 30});
        AddBlock(120, false, 0)->nStateFlg |= 1;
        AddBlock(3, true, 0, {0, 0, 20, 10});
        TBlock* placed = AddBlock(5, true, 0, {100, 100, 120, 110});
        placed->nSpMode = 1;
        placed->SpInfo = TBlockSpInfo{250, 0, 0, 300, 400, 0.5};
        placed->nStateFlg |= 1;
        AddBlock(140, false, 0);
    }
    std::vector<int32_t> Numbers() const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < info_.nFigNum; ++i)
            v.push_back(Val(info_.lpFigInfo[i].nNo));
        return v;
    }
    const TFigInfo& Entry(int32_t no) const {
        static const TFigInfo none{};
        const TFigInfo* e = FindFigInfo(info_.FindList, no);
        EXPECT_NE(e, nullptr) << no;
        return e ? *e : none;
    }

    TMoveFigInfo info_{};
    int32_t mask_ = 10;
};

TEST_F(MoveFigTable, PlacedBlockOfAnOperateParameter) {
    AddFamilies();
    const auto param = [](int64_t no, int64_t low) { return int64_t(uint64_t(no) << 32) | low; };
    const struct {
        int64_t param;
        int32_t block; // 0: none
    } cases[] = {
        {param(5, 0), 5},
        {param(5, 0x100), 5}, // only the low byte must be 0
        {param(5, 1), 0},
        {param(5, 0x80), 0},
        {5, 0}, // below 2^32
        {0, 0},
        {param(0xFFFFFFFB, 0), 0}, // negative as a 64-bit value
        {param(99, 0), 0},         // no such block
        {param(3, 0), 0},          // no special placement
    };
    for (const auto& c : cases) {
        const TBlock* b = GetPlacedBlockOfParam(p_, c.param);
        EXPECT_EQ(b ? b->nBlock : 0, c.block) << std::hex << c.param;
    }
    EXPECT_EQ(GetPlacedBlockOfParam(nullptr, param(5, 0)), nullptr);
}

TEST_F(MoveFigTable, EntriesInFamilyOrderWithParentsOverTheirChildren) {
    AddFamilies();
    info_.nVersion = 3;
    info_.nZoom = 7;
    info_.nHorizPos = 2;
    info_.nVertiPos = 1;
    info_.bAutoScale = true;
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 7, 5, 120, 123, 140}));
    EXPECT_EQ(Val(info_.nScale), 500);
    EXPECT_EQ(Val(info_.dAngle), 0.25);
    EXPECT_EQ(Val(info_.dOrgX), 1000);
    EXPECT_EQ(Val(info_.dOrgY), 2000);
    EXPECT_EQ(Val(info_.nVersion) + Val(info_.nZoom) + Val(info_.nHorizPos) + Val(info_.nVertiPos), 0);
    EXPECT_FALSE(Val(info_.bAutoScale));

    const struct {
        int32_t no;
        bool visible;
        int32_t parent;
        double x, y, w, h;
        bool empty;
    } cases[] = {
        // 3 reaches over its child 7: right edge 15 + 25, bottom 5 + 25.
        {3, true, 0, 0, 0, 40, 30, false},
        {7, true, 3, 15, 5, 25, 25, false},
        // Placed: the clip rectangle less view 0's margins (10, 5).
        {5, false, 0, 90, 95, 20, 10, false},
        // Without an extent of its own it takes its sub-block's as it is.
        {120, false, 0, 30, 40, 20, 30, false},
        // A figure sub-block: parent by number, hidden with its parent.
        {123, false, 120, 30, 40, 20, 30, false},
        {140, true, 0, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        const TFigInfo& e = Entry(c.no);
        EXPECT_EQ(std::string(e.szName), "B" + std::to_string(c.no));
        EXPECT_EQ(Val(e.bVisible), c.visible) << c.no;
        EXPECT_EQ(Val(e.ParentBlock), c.parent) << c.no;
        EXPECT_NEAR(Val(e.dMoveX), c.x, 1e-12) << c.no;
        EXPECT_NEAR(Val(e.dMoveY), c.y, 1e-12) << c.no;
        EXPECT_NEAR(Val(e.dWidth), c.w, 1e-12) << c.no;
        EXPECT_NEAR(Val(e.dHeight), c.h, 1e-12) << c.no;
        EXPECT_EQ(Val(e.isEmpty), c.empty) << c.no;
        EXPECT_EQ(Val(e.dMoveW), 0) << c.no;
        EXPECT_EQ(Val(e.dMoveH), 0) << c.no;
    }

    // The placed block as the reference placement.
    MakeMoveFigInfo(nullptr, p_, int64_t(5) << 32, info_);
    EXPECT_EQ(Val(info_.nScale), 250);
    EXPECT_EQ(Val(info_.dAngle), 0.5);
    EXPECT_EQ(Val(info_.dOrgX), 300);
    EXPECT_EQ(Val(info_.dOrgY), 400);
    EXPECT_EQ(Val(info_.nFigNum), 6);
}

TEST_F(MoveFigTable, RebuildGivesEachEntryItsDisplacement) {
    AddFamilies();
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    info_.nZoom = 150;
    MoveBlockBy(p_, Block(5), 5, 0, 2);
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    EXPECT_EQ(Val(info_.nZoom), 0);
    for (int32_t no : {3, 7, 5, 120, 123, 140}) {
        const TFigInfo& e = Entry(no);
        EXPECT_EQ(Val(e.dMoveW), no == 5 ? 5 : 0) << no;
        EXPECT_EQ(Val(e.dMoveH), 0) << no;
    }
    EXPECT_EQ(Val(Entry(5).dMoveX), 95);

    // A longer table: new entries have no displacement, and it is taken
    // against the last build, not the first.
    AddBlock(130, false, 0, {0, 0, 1, 1});
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 7, 5, 120, 123, 130, 140}));
    for (int32_t i = 0; i < info_.nFigNum; ++i) {
        EXPECT_EQ(Val(info_.lpFigInfo[i].dMoveW), 0) << info_.lpFigInfo[i].nNo;
        EXPECT_EQ(Val(info_.lpFigInfo[i].dMoveH), 0) << info_.lpFigInfo[i].nNo;
    }

    // A shorter one: 7 is no move block any more and 3 keeps its own extent.
    Block(7)->bMoveBlock = false;
    Block(7)->nClpMode = 0;
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{3, 5, 120, 123, 130, 140}));
    EXPECT_EQ(Val(Entry(3).dWidth), 20);
    EXPECT_EQ(Val(Entry(3).dHeight), 10);

    // No move blocks and no drawing at all.
    MakeMoveFigInfo(nullptr, nullptr, 0, info_);
    EXPECT_EQ(Val(info_.nFigNum), 0);
    EXPECT_EQ(Val(info_.nScale), 0);
}

TEST_F(MoveFigTable, ParentLoopEndsAndBothTakeTheCommonExtent) {
    AddBlock(10, true, 11, {0, 0, 10, 10});
    AddBlock(11, true, 10, {20, 0, 30, 5});
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    ASSERT_EQ(Val(info_.nFigNum), 2);
    for (int32_t no : {10, 11}) {
        const TFigInfo& e = Entry(no);
        EXPECT_EQ(Val(e.dMoveX), 0) << no;
        EXPECT_EQ(Val(e.dMoveY), 0) << no;
        EXPECT_EQ(Val(e.dWidth), 30) << no;
        EXPECT_EQ(Val(e.dHeight), 10) << no;
    }
}

TEST_F(MoveFigTable, DrawingWithoutMoveBlocks) {
    MakeMoveFigInfo(nullptr, p_, 0, info_);
    EXPECT_EQ(Val(info_.nFigNum), 0);
    EXPECT_EQ(Val(info_.lpFigInfo), nullptr);
    EXPECT_EQ(Val(info_.nScale), 500);
    EXPECT_EQ(Val(info_.dOrgY), 2000);
}

} // namespace
} // namespace kel
