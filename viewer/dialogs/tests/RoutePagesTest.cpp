#include "viewer/dialogs/RoutePages.h"
#include "viewer/earthwork/OrvODNNRData.h"

#include "viewer/scene3d/RDMST.h"

#include <gtest/gtest.h>

using namespace kel;

namespace {

// A user master and a scene master over the guardrail and lane-line lists:
// "A" is in both with the same content, "B" in both with other content,
// "C" only in the scene.
struct TwoMasters : ::testing::Test {
    TRDMST gbl, lcl;
    void SetUp() override {
        for (TRDMST* m : {&gbl, &lcl}) {
            m->GuardList().Clear();
            m->WLineList().Clear();
        }
        gbl.GuardList().Add("A", false);
        gbl.GuardList().Add("B", false);
        gbl.GuardList().GetItem(1)->GHeight = 1.0;
        lcl.GuardList().Add("B", false);
        lcl.GuardList().GetItem(0)->GHeight = 2.0;
        lcl.GuardList().Add("A", false);
        lcl.GuardList().Add("C", false);
        gbl.WLineList().Add("L0", false);
        gbl.WLineList().Add("L1", false);
        lcl.WLineList().Add("L1", false);
        lcl.WLineList().Add("X", false);
    }
};

} // namespace

TEST_F(TwoMasters, ReferencesAreGlobalIndexOrNegativeLocal) {
    EXPECT_EQ(GblIndexOf(gbl, lcl, kMstGuard, 1), 0);  // "A"
    EXPECT_EQ(GblIndexOf(gbl, lcl, kMstGuard, 0), -1); // "B" differs
    EXPECT_EQ(GblIndexOf(gbl, lcl, kMstGuard, 2), -3); // "C" missing
    EXPECT_EQ(LclIndexOf(gbl, lcl, kMstGuard, 0), 1);
    EXPECT_EQ(LocalEntryName(lcl, kMstGuard, -3), "C");
    EXPECT_EQ(LocalEntryName(lcl, kMstGuard, -9), "");
}

TEST_F(TwoMasters, MarksBlueForOtherContentRedForMissingName) {
    EXPECT_EQ(MstRefMark(gbl, lcl, kMstGuard, -1), 1);
    EXPECT_EQ(MstRefMark(gbl, lcl, kMstGuard, -3), 2);
    EXPECT_EQ(MstRefMark(gbl, lcl, kMstGuard, 0), 0);
    EXPECT_EQ(MstNoteMarks(gbl, lcl, kMstGuard, {0, -1}), 1);
    EXPECT_EQ(MstNoteMarks(gbl, lcl, kMstGuard, {-3, 1}), 2);
    EXPECT_EQ(MstNoteMarks(gbl, lcl, kMstGuard, {-1, -3}), 3);
    // A reference past the scene list names no entry: red, never read outside.
    EXPECT_EQ(MstRefMark(gbl, lcl, kMstGuard, -100), 2);
}

TEST(RoutePages, DuplicateNamesGetFullWidthSpaces) {
    std::vector<std::string> items{"Rail", "rail", "Pipe", "RAIL"};
    MakeComboItemsDistinct(items);
    EXPECT_EQ(items, (std::vector<std::string>{"Rail", "rail　", "Pipe", "RAIL　　"}));
}

TEST_F(TwoMasters, LaneLineDropDownLeadsWithFixedKinds) {
    gbl.WLineList().Add("実線(白)", false); // a master name equal to a fixed kind
    const auto items = MstComboItems(gbl, kMstWLine);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0], "実線(白)");
    EXPECT_EQ(items[4], "線なし");
    EXPECT_EQ(items[5], "L0");
    EXPECT_EQ(items[7], "実線(白)　");
}

TEST_F(TwoMasters, LaneLineKindsAndPositions) {
    struct Case {
        std::int32_t LStyle, Ref;
    } cases[] = {{-4, 0}, {-1, 3}, {0, 4}, {1, 6} /* scene L1 = global 1 */, {2, -2} /* scene X only */};
    for (const auto& c : cases) {
        EXPECT_EQ(LStyleToRef(gbl, lcl, c.LStyle), c.Ref) << c.LStyle;
        if (c.Ref >= 0)
            EXPECT_EQ(RefToLStyle(gbl, lcl, c.Ref, 99), c.LStyle) << c.LStyle;
    }
    // A scene-only entry still shown keeps its stored kind.
    EXPECT_EQ(RefToLStyle(gbl, lcl, -2, 2), 2);
}

TEST(RoutePages, Clamps) {
    EXPECT_EQ(ClampWidthItem(7, 3), 2);
    EXPECT_EQ(ClampWidthItem(-1, 3), 0);
    EXPECT_EQ(ClampWidthItem(2, 0), 0);
    EXPECT_EQ(ClampRepeatCount(0), 1);
    EXPECT_EQ(ClampRepeatCount(1500), 999);
    EXPECT_EQ(ClampRepeatCount(12), 12);
    EXPECT_EQ(ImgNoteMarks({0, -2}), 0);
    EXPECT_EQ(ImgNoteMarks({2, 0}), 1);
    EXPECT_EQ(ImgNoteMarks({-1}), 2);
    EXPECT_EQ(ImgNoteMarks({1, 2}), 3);
}

TEST(RoutePages, EmbankmentRangesJoinAndSkip) {
    TStaRanges r;
    AddStaRange(r, 203, 300);
    AddStaRange(r, 100, 200);
    AddStaRange(r, 400, 405);
    AddStaRange(r, 150, 180); // inside the first: merged
    ASSERT_EQ(r.size(), 3u);
    JoinRangeGaps(r, 5);
    DropShortRanges(r, 10);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].first, 100);
    EXPECT_DOUBLE_EQ(r[0].second, 300);
}

// The right side of a model with heads at 100 (embankment), 150 (cut) and
// 200, 260, 300 (embankment): only the embankment heads that follow one
// another give sections.
TEST(RoutePages, EmbankmentRangesOfAnEarthworkModel) {
    TOrvODNNRData m;
    TAONrHeadList& heads = m.Items(1).NrHead();
    const double sta[5] = {100, 150, 200, 260, 300};
    const int dir[5] = {0, 1, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        TAONrHeadData* h = heads.Items(heads.Add(sta[i]));
        h->Setlr(1);
        h->SetEarthDir(dir[i]);
    }
    TAONrFixHeadList& fix = m.Items(1).NrFixHead();
    fix.NrHeadToNrFixHead(heads, &m.Items(1).NrNone());
    ASSERT_GE(fix.Count(), 2);
    // Pairs both of embankment: 200-260 and 260-300, merged; clamped to 280.
    TStaRanges r = EmbankmentRangesOfModel(m, 1, 0, 280);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_DOUBLE_EQ(r[0].first, 200);
    EXPECT_DOUBLE_EQ(r[0].second, 280);
    EXPECT_TRUE(EmbankmentRangesOfModel(m, 0, 0, 1000).empty()); // nothing on the left
    EXPECT_TRUE(EmbankmentRangesOfModel(m, 2, 0, 1000).empty());
    // The earthwork model and slope files that give the same sections give
    // the same rows: 200-300 on the right.
    r = EmbankmentRangesOfModel(m, 1, 0, 1000);
    TGuardInfo rows;
    TAutoGuardInfo info{};
    info.ValidFlg[1] = 1;
    TStaRanges ranges[2] = {{}, r};
    const std::int32_t kind[2] = {0, 5};
    PlaceEmbankmentGuards(rows, info, ranges, kind);
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_DOUBLE_EQ(rows.GetItem(0)->SSta, 200);
    EXPECT_DOUBLE_EQ(rows.GetItem(0)->ESta, 300);
}

TEST(RoutePages, PlacingGuardsHonoursSidesAndOverwrite) {
    TGuardInfo rows;
    rows.Add();
    rows.GetItem(0)->SSta = 1;
    TAutoGuardInfo info{};
    info.ValidFlg[0] = 1; // left only
    info.GuardInfo[0].FkIndex = 2;
    info.GuardInfo[0].Dist = 0.5;
    info.GuardInfo[1].FkIndex = 4;
    TStaRanges ranges[2] = {{{10, 20}, {30, 30}}, {{50, 60}}};
    const std::int32_t kind[2] = {3, 4};
    PlaceEmbankmentGuards(rows, info, ranges, kind);
    ASSERT_EQ(rows.Count(), 2); // the kept row and one left row; the one-station range gives none
    EXPECT_EQ(rows.GetItem(1)->GStyle, 3);
    EXPECT_EQ(rows.GetItem(1)->FkIndex, 2);
    EXPECT_DOUBLE_EQ(rows.GetItem(1)->SSta, 10);
    info.Overwrite = 1;
    info.ValidFlg[1] = 1;
    TStaRanges again[2] = {{{10, 20}}, {{50, 60}}};
    PlaceEmbankmentGuards(rows, info, again, kind);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.GetItem(0)->GStyle, 3);
    EXPECT_EQ(rows.GetItem(1)->GStyle, 4);
    EXPECT_EQ(rows.GetItem(1)->FkIndex, 4);
}
