/*
 * Exercises the dialogs' logic on lists, grid models and documents built in memory, with no window
 * shown. Each test makes its own data, so the tests do not depend on their order, but within a
 * test the steps often build on the state left by earlier ones. The grid tests share a fixture
 * whose callback records the cells it is asked to check, which makes the order of checks visible.
 * The drive settings, colour and slope tests feed in values at and beyond the limits, and the last
 * test reads and changes the routes of a sample scene.
 */
#include "viewer/dialogs/CommonColors.h"
#include "viewer/dialogs/DriveSettings.h"
#include "viewer/dialogs/ViewDialogs.h"

#include "platform/sys/KelError.h"
#include "viewer/dialogs/DriveSettingsScene.h"
#include "viewer/scene/RDRoute.h"
#include "viewer/scene/RDRouteList.h"
#include "viewer/scene/SampleScene.h"
#include "viewer/scene/TeskAPE.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;

// ---- viewpoint names and list

namespace {
// The first coordinate, 1, 2 or 3, identifies each entry after moves and renames. The names mix
// upper case, lower case and Japanese text, so that comparing without case has something to work
// on.
TViewPointList ThreeViewpoints() {
    TViewPointList l;
    l.Add("Alpha", TViewPoint{1, 0, 0, 0, 0, 0});
    l.Add("視点2", TViewPoint{2, 0, 0, 0, 0, 0});
    l.Add("gamma", TViewPoint{3, 0, 0, 0, 0, 0});
    return l;
}
} // namespace

TEST(ViewPointName, ChecksByModeIgnoringCase) {
    const TViewPointList l = ThreeViewpoints();
    EXPECT_EQ(CheckViewPointName(TVPDialogMode::dmNew, l, ""), TVPNameCheck::Empty);
    EXPECT_EQ(CheckViewPointName(TVPDialogMode::dmNew, l, "ALPHA"), TVPNameCheck::AskOverwrite);
    EXPECT_EQ(CheckViewPointName(TVPDialogMode::dmNew, l, "delta"), TVPNameCheck::Free);
    // Renaming to its own unchanged name counts as a duplicate too.
    EXPECT_EQ(CheckViewPointName(TVPDialogMode::dmEdit, l, "gamma"), TVPNameCheck::Duplicate);
    EXPECT_EQ(CheckViewPointName(TVPDialogMode::dmEdit, l, "Gamma2"), TVPNameCheck::Free);
    EXPECT_EQ(TrimBlanks("  視点 A \t"), "視点 A");
}

TEST(ViewPointName, ApplyAppendsRenamesOrOverwrites) {
    TViewPointList l = ThreeViewpoints();
    const TViewPoint vp{9, 8, 7, 6, 5, 4};
    // The index -1 is harmless here, since a new viewpoint is appended and no entry is looked up
    // by index.
    ApplyViewPointName(TVPDialogMode::dmNew, l, vp, "delta", -1, false);
    ASSERT_EQ(l.Count(), 4);
    EXPECT_EQ(l.GetName(3), "delta");
    EXPECT_EQ(l.GetViewPoint(3).eyeX, 9);
    ApplyViewPointName(TVPDialogMode::dmNew, l, vp, "ALPHA", -1, true);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(l.GetName(0), "Alpha"); // the entry keeps its name
    EXPECT_EQ(l.GetViewPoint(0).eyeZ, 7);
    // The rename is handed vp, whose eyeX is 9, yet entry 1 must keep its own eyeX of 2: only the
    // name changes.
    ApplyViewPointName(TVPDialogMode::dmEdit, l, vp, "beta", 1, false);
    EXPECT_EQ(l.GetName(1), "beta");
    EXPECT_EQ(l.GetViewPoint(1).eyeX, 2);
}

TEST(ViewPointListOps, MoveAndDeleteFollowSelection) {
    TViewPointList l = ThreeViewpoints();
    EXPECT_EQ(VPListMoveUp(l, 0), 0); // first: nothing
    EXPECT_EQ(l.GetName(0), "Alpha");
    EXPECT_EQ(VPListMoveDown(l, 2), 2); // last: nothing
    // The order is now 視点2, Alpha, gamma, and the returned 1 follows Alpha to its new place.
    EXPECT_EQ(VPListMoveDown(l, 0), 1);
    EXPECT_EQ(l.GetName(1), "Alpha");
    EXPECT_EQ(l.GetName(0), "視点2");
    // gamma rises from index 2 to 1, which leaves 視点2, gamma, Alpha for the deletions below.
    EXPECT_EQ(VPListMoveUp(l, 2), 1);
    EXPECT_EQ(l.GetName(1), "gamma");
    EXPECT_EQ(VPListDelete(l, 2), 1); // the last goes: new last selected
    // gamma slides into index 0, so the selection keeps its number but names another entry.
    EXPECT_EQ(VPListDelete(l, 0), 0);
    EXPECT_EQ(VPListDelete(l, 0), -1); // the only one: no selection
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(VPListFillSelection(-1, 3), 0);
    EXPECT_EQ(VPListFillSelection(7, 3), 2);
    EXPECT_EQ(VPListFillSelection(1, 0), -1);
    EXPECT_EQ(VPDeleteQuestion("A"), "「A」を削除してよろしいですか？");
}

// ---- pause

TEST(PauseDialog, ProposedNameAndRecord) {
    EXPECT_EQ(ProposedPauseName(0), "(新規)1");
    EXPECT_EQ(ProposedPauseName(4), "(新規)5");
    TPauseDialogValues v;
    v.RouteIdx = 3;
    v.Sta = 120.5;
    v.Name = "P";
    v.Mode = 2;
    v.EnableFlg = false;
    v.Time = 4.5;
    v.Offset = -1.25;
    v.SwingAngleL = 10;
    v.SwingAngleR = 20;
    // IsRvin is still false, so the route and station are taken over and RvinName stays empty.
    TDrivePauseInfo p = MakePauseInfo(v);
    EXPECT_EQ(p.RouteIdx, 3);
    EXPECT_EQ(p.Sta, 120.5);
    EXPECT_EQ(p.Mode, 2);
    EXPECT_FALSE(p.EnableFlg);
    EXPECT_EQ(p.Time, 4.5);
    EXPECT_EQ(p.Offset, -1.25);
    EXPECT_EQ(p.SwingAngleR, 20);
    EXPECT_TRUE(p.RvinName.empty());
    // An intersection pause keeps the stop position kind in RouteIdx and no station.
    v.IsRvin = true;
    v.RvinName = "交差点1";
    v.StopPosition = 2;
    // v still holds route 3 and station 120.5 from above, so the expected 2 and 0 show that
    // neither leaks into an intersection pause.
    p = MakePauseInfo(v);
    EXPECT_EQ(p.RouteIdx, 2);
    EXPECT_EQ(p.Sta, 0);
    EXPECT_EQ(p.RvinName, "交差点1");
}

// ---- view settings and grid routines

namespace {
// A grid of 4 by 4 with one fixed column and row, so the cells that can be edited start at (1, 1).
// Google Test builds a new fixture for each test, so checked starts empty every time.
struct GridFixture : ::testing::Test {
    TKelGridModel g;
    std::vector<std::pair<int, int>> checked;
    // Records column before row, the argument order of TCellCheck, and leaves the grid alone. It
    // captures this, so it must not outlive the fixture.
    TCellCheck rec = [this](TKelGridModel&, std::int32_t c, std::int32_t r) { checked.emplace_back(c, r); };
    void SetUp() override {
        g.SetColCount(4);
        g.SetRowCount(4);
        g.SetFixedCols(1);
        g.SetFixedRows(1);
    }
};
} // namespace

TEST_F(GridFixture, ViewSettingsClamps) {
    // Shrinks the grid to the shape the view settings use: a title column and a value column, with
    // the angle in row 1 and the distance in row 2.
    g.SetColCount(2);
    g.SetRowCount(3);
    // Each row gets a value below its range, one above and one inside; "abc" stands for text that
    // is no number. An angle comes back with two decimals, a distance as a whole number.
    struct {
        int row;
        const char* in;
        const char* out;
    } cases[] = {{1, "0.5", "1.00"}, {1, "200", "180.00"},   {1, "45.5", "45.50"}, {1, "abc", "1.00"},
                 {2, "0", "1"},      {2, "100000", "99999"}, {2, "2000", "2000"},  {2, "-5", "1"}};
    for (const auto& c : cases) {
        g.SetCells(1, c.row, c.in);
        CheckViewSettingsCell(g, 1, c.row);
        EXPECT_EQ(g.GetCells(1, c.row), c.out) << c.in;
    }
    // Column 0 is not checked.
    g.SetCells(0, 1, "0.5");
    CheckViewSettingsCell(g, 0, 1);
    EXPECT_EQ(g.GetCells(0, 1), "0.5");

    // 45 degrees is exact in two decimals, which is why the angle returns within 1e-12. An angle
    // with more decimals would come back rounded and fail this tolerance.
    FillViewSettingsGrid(g, kPi / 4, 1500);
    EXPECT_EQ(g.GetCells(1, 1), "45.00");
    double a = 0;
    std::int32_t d = 0;
    ReadViewSettingsGrid(g, a, d);
    EXPECT_NEAR(a, kPi / 4, 1e-12);
    EXPECT_EQ(d, 1500);
}

TEST_F(GridFixture, LeftCellCheckSkipsFixedAndInitialCells) {
    TGridCoord mem = kNoCell;
    // The focus moves before the call, because the routine takes the grid's current cell as the
    // one just entered.
    g.FocusCell(2, 2, true);
    CheckLeftCellOnClick(g, rec, mem); // from (-1, -1): nothing to check
    EXPECT_TRUE(checked.empty());
    EXPECT_EQ(mem, (TGridCoord{2, 2}));
    CheckLeftCellOnClick(g, rec, mem); // same cell: nothing
    EXPECT_TRUE(checked.empty());
    g.FocusCell(3, 1, true);
    // Moving from (2, 2) to (3, 1) checks the cell left behind, not the one entered.
    CheckLeftCellOnClick(g, rec, mem);
    EXPECT_EQ(checked, (std::vector<std::pair<int, int>>{{2, 2}}));
    mem = {0, 2}; // a fixed column remembered: not checked
    CheckLeftCellOnClick(g, rec, mem);
    EXPECT_EQ(checked.size(), 1u);
    // Only mem was altered by hand, so the grid still stands on (3, 1), and that current cell is
    // the one checked on exit.
    CheckCellOnExit(g, rec, mem);
    EXPECT_EQ(checked.back(), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(mem, kNoCell);
}

TEST_F(GridFixture, ClipboardChecksRowByRowExceptCopy) {
    const TGridRect r{1, 1, 2, 2};
    CheckClipboardCells(g, maCopy, r, rec);
    EXPECT_TRUE(checked.empty());
    CheckClipboardCells(g, maPaste, r, rec);
    // The column runs fastest: both cells of row 1 come before those of row 2.
    EXPECT_EQ(checked, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
    checked.clear();
    // The rectangle includes its far edges, so equal corners still mean one cell.
    CheckClipboardCells(g, maCut, {2, 3, 2, 3}, rec);
    EXPECT_EQ(checked.size(), 1u);
}

TEST(GridRoutines, BackslashesAndColourCells) {
    // The raw strings show the backslashes as they are: the single one becomes two and the pair
    // becomes four.
    EXPECT_EQ(EscapeBackslash(R"(a\b\\c)"), R"(a\\b\\\\c)");
    EXPECT_EQ(UnescapeBackslash(R"(a\\b\\\\c)"), R"(a\b\\c)");
    // The literal is three backslashes. Escaped they are six, which pair up evenly, so an odd run
    // survives the round trip.
    EXPECT_EQ(UnescapeBackslash(EscapeBackslash("\\\\\\")), "\\\\\\");
    EXPECT_EQ(ColorCellColor("$0000FF"), 0x0000FFu);
    EXPECT_EQ(ColorCellColor("255"), 255u);
    EXPECT_EQ(ColorCellColor("x"), 0xFFFFFFu);
    EXPECT_EQ(ColorCellColor(""), 0xFFFFFFu);
    // Nine characters, but still a valid 32-bit number: the bit above the 24 colour bits is
    // dropped rather than the text being refused as white.
    EXPECT_EQ(ColorCellColor("$1FF0000"), 0xFF0000u);
    EXPECT_TRUE(ColorCellWhitePen(true, false));
    EXPECT_FALSE(ColorCellWhitePen(true, true));
    EXPECT_FALSE(ColorCellWhitePen(false, false));
}

TEST(KeyHelp, HeadingsGroupsAndIndents) {
    const std::string t = KeyHelpText();
    // rfind with position 0 can match only at the start, so this tests how the text begins without
    // searching the rest.
    EXPECT_EQ(t.rfind("[キーボード操作による視点移動]\n●通常\n  ↑ : 前進\n", 0), 0u);
    // A line starting with "+" is indented by four spaces and the mouse action above it by two.
    EXPECT_NE(t.find("\n  右ボタンドラッグ\n    + なし    : 視点回転(上下左右回転)\n"), std::string::npos);
    EXPECT_NE(t.find("\n\n[ホイールマウスによる視点移動]\n●通常\n"), std::string::npos);
    // This group has no heading of its own, so its name is followed directly by its items.
    EXPECT_NE(t.find("●走行一時停止中\n  上回転 : 測点進む\n  下回転 : 測点戻る\n"), std::string::npos);
    EXPECT_NE(t.find("  [Shift] + [END] : 後ろを向く\n"), std::string::npos);
}

// ---- drive settings values

TEST(DriveSettingsValues, SightDistanceBySpeedAndDesignCode) {
    // A speed between two steps takes the distance of the higher one: 45 gives 55, the value the
    // design codes below give for 50. Just passing a step is enough, as 20 gives 20 but 20.5 gives
    // 25. Above 120 the distance stays at 210.
    struct {
        double kmh, m;
    } bySpeed[] = {{121, 210}, {60, 75}, {45, 55}, {0, 20}, {20, 20}, {20.5, 25}, {100, 160}, {120, 210}};
    for (auto c : bySpeed)
        EXPECT_EQ(SightDistanceFromSpeed(c.kmh), c.m) << c.kmh;
    // Codes 0..9 are 20, 30, 40, 50, 60, 80, 100, 120, 25, 35 km/h; 25 and 35
    // go to the next standard speed (30, 40).
    const double byCode[] = {20, 30, 40, 55, 75, 110, 160, 210, 30, 40};
    for (int code = 0; code < 10; ++code)
        EXPECT_EQ(SightDistanceFromDesignCode(code), byCode[code]) << code;
}

TEST(DriveSettingsValues, ClampsOfEntries) {
    EXPECT_EQ(ClampKmh(0), 1);
    EXPECT_EQ(ClampKmh(10000), 9999);
    // A speed is rounded to a whole number as well as limited.
    EXPECT_EQ(ClampKmh(59.6), 60);
    EXPECT_EQ(ClampTransferLen(1200), 999);
    EXPECT_EQ(ClampTransferLen(-3), 0);
    EXPECT_EQ(ClampPauseTime(-1), 0);
    EXPECT_EQ(ClampSwingAngle(181), 180);
    EXPECT_EQ(ClampSwingAngle(-1), 0);
    EXPECT_EQ(ClampSightSize(0), 0.01);
    EXPECT_EQ(ClampSightSize(150), 100);
    EXPECT_DOUBLE_EQ(ClampShiftAngle(-4.0), -3.14159265358979323846); // radians
    EXPECT_EQ(ClampShiftAngle(0.5), 0.5);
    // NaN compares false with both limits and would pass through a plain std::clamp, so it needs
    // an outcome of its own: the lower limit.
    EXPECT_EQ(ClampKmh(std::nan("")), 1);

    TDriveInfo d;
    d.Kmh = 0;
    d.SightWidth = 0;
    d.TwoScreenType = 7;
    d.LengthType = 5;
    TDrivePauseInfo p;
    p.Time = -2;
    p.SwingAngleL = 500;
    d.PauseInfoList.push_back(p);
    // Values out of range are not all treated alike: TwoScreenType 7 drops to the highest choice,
    // 3, while LengthType 5 falls back to 0. The pauses in the list are clamped too; p itself was
    // copied in and is not looked at again.
    ClampDriveInfo(d);
    EXPECT_EQ(d.Kmh, 1);
    EXPECT_EQ(d.SightWidth, 0.01);
    EXPECT_EQ(d.TwoScreenType, 3);
    EXPECT_EQ(d.LengthType, 0);
    EXPECT_EQ(d.PauseInfoList[0].Time, 0);
    EXPECT_EQ(d.PauseInfoList[0].SwingAngleL, 180);
}

TEST(DriveSettingsValues, StartPullsRangeBackWithSpFlg) {
    TDriveInfo d;
    d.RSSta = 100;
    d.RESta = 500;
    EXPECT_EQ(DriveInfoForStart(d).RESta, 500);
    d.SpFlg = true;
    // With SpFlg the end of the run is pulled back by 5, from 500 to 495. With RevFlg the run ends
    // at the low station, so that one moves instead, from 100 to 105. The function returns a
    // changed copy and d keeps its range, or the last RESta below would not be 500 again.
    EXPECT_EQ(DriveInfoForStart(d).RESta, 495);
    EXPECT_EQ(DriveInfoForStart(d).RSSta, 100);
    d.RevFlg = true;
    EXPECT_EQ(DriveInfoForStart(d).RSSta, 105);
    EXPECT_EQ(DriveInfoForStart(d).RESta, 500);
    EXPECT_EQ(DivisionName(1), "上下(縦横比を維持)");
    EXPECT_EQ(DivisionName(4), "");
}

// ---- colours and the slope-data format

TEST(CommonColors, TitlesByMode) {
    const auto road = CommonColorRowTitles(true);
    const auto rail = CommonColorRowTitles(false);
    EXPECT_EQ(road[0], "背景色");
    EXPECT_EQ(road[1], "横断線(主要点位置)");
    EXPECT_EQ(rail[1], "キロ程(主要点位置)");
    EXPECT_EQ(rail[2], "キロ程(ピッチ位置)");
    EXPECT_EQ(rail[3], "キロ程 文字");
    EXPECT_EQ(rail[4], "キロ程 文字(縁取り)");
    EXPECT_EQ(rail[5], "確認用マーカー");
    EXPECT_EQ(rail[6], "現況図");
}

TEST(CommonColors, WritesAllSevenOnlyWhenOneChanged) {
    TTeskAPE doc;
    const TCommonColors before = ReadCommonColors(doc);
    // Writing back what was just read counts as no change, so the result is false.
    EXPECT_FALSE(ApplyCommonColors(doc, before));
    TCommonColors c = before;
    c.Colors[6] = 0x123456;
    EXPECT_TRUE(ApplyCommonColors(doc, c));
    EXPECT_EQ(ReadCommonColors(doc), c);
    // EXPECT_EQ takes its arguments by reference, and a reference cannot be bound to a packed
    // field.
    const std::int32_t dov = doc.Option().DovColor; // a copy: the record is packed
    EXPECT_EQ(dov, 0x123456);
    // The document already holds these colours after the call above, so a second apply has nothing
    // to write.
    EXPECT_FALSE(ApplyCommonColors(doc, c));
}

TEST(SlopeSpec, PresetStoredAndDefault) {
    std::int32_t stored = -1;
    bool hasStored = false;
    // The store is a pair of callbacks, one reading with a default and one writing. Here they work
    // on two locals captured by reference, and hasStored stands for a setting that has never been
    // saved.
    TSlopeSpecStore store{[&](std::int32_t def) { return hasStored ? stored : def; },
                          [&](std::int32_t k) {
                              stored = k;
                              hasStored = true;
                          }};
    EXPECT_EQ(InitialSlopeSpecKind(0, store), 2); // nothing stored: 新仕様
    EXPECT_EQ(InitialSlopeSpecKind(SlopeSpecPreset(2), store), 2);
    EXPECT_EQ(InitialSlopeSpecKind(SlopeSpecPreset(1), store), 1);
    store.Write(3);
    // 7 is no known kind, so the preset is passed over and the stored 3 decides. A valid preset,
    // as in the two calls before, is used directly.
    EXPECT_EQ(InitialSlopeSpecKind(SlopeSpecPreset(7), store), 3);
    store.Write(9); // an unknown stored kind reads as the old format
    EXPECT_EQ(InitialSlopeSpecKind(0, store), 1);
    // Kinds count from 1 and list items from 0, so kind 3 is item 2, and kind 0 has no item.
    EXPECT_EQ(SlopeSpecItemOfKind(3), 2);
    EXPECT_EQ(SlopeSpecItemOfKind(0), -1);
    EXPECT_STREQ(kSlopeSpecTexts[2], "3D仕様(V13.5以上)");
}

TEST(SceneDriveRoutes, ListsRoutesWithTheirSettings) {
    TTeskAPE doc;
    BuildSampleScene(doc);
    TRDRouteList& list = *doc.RouteList();
    TSceneDriveRoutes r(list);
    ASSERT_EQ(r.Count(), list.Count());
    ASSERT_GE(r.Count(), 1);
    EXPECT_EQ(r.SceneIndex(0), 0);
    // One past the last route, SceneIndex answers -1 while DriveInfo throws, so callers must check
    // an index before asking for the settings.
    EXPECT_EQ(r.SceneIndex(r.Count()), -1);
    EXPECT_EQ(r.Name(0), list.Items(0)->Name());
    // Comparing addresses shows that DriveInfo hands out the route's own record, so a change made
    // through it lands in the scene.
    EXPECT_EQ(&r.DriveInfo(0), list.Items(0)->DriveInfo());
    EXPECT_THROW(r.DriveInfo(r.Count()), EListError);
    const auto areas = r.AreaNames(0);
    EXPECT_EQ(static_cast<int>(areas.size()), list.Items(0)->AreaCount());
    double s = 0, e = 0;
    r.OutputRange(0, s, e);
    EXPECT_EQ(s, list.Items(0)->FPlotSSta);
    EXPECT_EQ(e, list.Items(0)->FPlotESta);
    if (!areas.empty()) {
        const auto lanes = r.LaneNames(0, 0);
        // Index 1 exists only with two lanes or more, so the test looks first instead of relying
        // on what the sample scene holds.
        if (lanes.size() > 1) {
            r.SetRunIdx(0, 0, true, 1);
            EXPECT_EQ(r.RunIdx(0, 0, true), 1);
            r.SetRunIdx(0, 0, true, static_cast<std::int32_t>(lanes.size())); // out of range: kept
            EXPECT_EQ(r.RunIdx(0, 0, true), 1);
        }
    }
    EXPECT_TRUE(r.RvinNames().empty());
}
