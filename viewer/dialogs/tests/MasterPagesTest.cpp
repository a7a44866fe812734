// The road master pages without windows: entry operations and where entries
// came from, the page grids and their cell checks, the previews and saving.
#include "viewer/dialogs/MasterPages.h"

#include "core/base/Stream.h"
#include "viewer/scene/TeskAPE.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace kel {
namespace {

template <class T> T V(T v) {
    return v;
}

TEST(MasterPageList, NewEntriesGetNumberedNamesAndCopiesTheirPrefix) {
    TRDMST m;
    TMstPageList l(m, kMstColor);
    EXPECT_EQ(l.Names()[static_cast<std::size_t>(l.Add(kMstNewName))], "新規");
    EXPECT_EQ(l.Names()[static_cast<std::size_t>(l.Add(kMstNewName))], "新規_1");
    EXPECT_EQ(l.Names()[static_cast<std::size_t>(l.Add(kMstNewName))], "新規_2");
    // A new colour set carries the built-in slots.
    EXPECT_EQ(V(m.ColorList().Last()->Count), 30);
    EXPECT_EQ(m.ColorList().Last()->Name[1], "車線");

    TMstPageList g(m, kMstGuard);
    g.Names()[0] = "A";
    const std::int32_t n = g.Add(std::string(kMstCopyPrefix) + "A");
    g.Copy(n, 0);
    EXPECT_EQ(g.Names()[static_cast<std::size_t>(n)], "コピー ～ A");
    EXPECT_EQ(V(m.GuardList().GetItem(n)->GPitch), 4.0);
    EXPECT_EQ(g.Names()[static_cast<std::size_t>(g.Add(std::string(kMstCopyPrefix) + "A"))], "コピー ～ A_1");

    TMstPageList layers(m, kMstLayers);
    const std::int32_t k = layers.Add(kMstNewName);
    EXPECT_EQ(m.LayerList().GetItems(k).Count(), 13);
}

TEST(MasterPageList, EditsReachTheSceneEntriesTheyWereMatchedWith) {
    TRDMST user, scene;
    // The scene holds the three built-in guardrails in reverse order.
    scene.GuardList().Exchange(0, 2);
    const auto matches = NoteMasterMatches(user, scene);
    TMstEditOrigins origins;
    origins.Init(user);
    TMstPageList g(user, kMstGuard, &origins);
    // User entry 0 (ガードレール) moves to the end and is edited; entry 1 goes.
    g.Exchange(0, 2);
    g.Exchange(0, 1);
    user.GuardList().GetItem(2)->GPitch = 9.5;
    g.Names()[2] = "改";
    g.Delete(0); // ガードパイプ (origin 1)
    ASSERT_EQ(origins.Of(kMstGuard), (std::vector<std::int32_t>{2, 0}));
    EXPECT_TRUE(CarryMasterEdits(user, origins, matches, scene));
    // Scene entry 2 was the user's entry 0.
    EXPECT_EQ(scene.GuardList().Names()[2], "改");
    EXPECT_EQ(V(scene.GuardList().GetItem(2)->GPitch), 9.5);
    // The deleted entry reaches nothing.
    EXPECT_EQ(scene.GuardList().Names()[1], "ガードパイプ");
    EXPECT_EQ(V(scene.GuardList().GetItem(1)->GPitch), 3.0);
}

TEST(MasterPageGrids, ColourSetTiersKeepSevenBitsAndRailwayLeavesRoadRows) {
    TRDMST m;
    TRDCrolor& s = *m.ColorList().GetItem(0);
    TKelGridModel g;
    SetupColorGrid(g);
    DispColorSet(g, s, true);
    ASSERT_EQ(g.RowCount(), 23);
    // Row 11 is class 13 (cut slope 2).
    EXPECT_EQ(g.GetCells(0, 11), "法面２(切土)");
    EXPECT_TRUE(g.CanInput(2, 11));
    EXPECT_TRUE(g.IsSpecial(2, 1));
    g.SetCells(2, 11, "200");
    GetColorSet(g, s, true);
    EXPECT_EQ(V(s.Nori2_Kiri), 72);

    const std::int32_t before = s.Color[0];
    DispColorSet(g, s, false);
    EXPECT_EQ(g.RowCount(), 17);
    for (std::int32_t r = 1; r < g.RowCount(); ++r)
        g.SetCells(1, r, "$123456");
    GetColorSet(g, s, false);
    EXPECT_EQ(s.Color[0], before); // class 0 is not a railway row
    EXPECT_EQ(s.Color[21], 0x123456);
}

TEST(MasterPageGrids, LaneLineWidthsAreStoredPositiveAndDrawnInTheirBands) {
    TWLineInfo w{};
    TKelGridModel g;
    SetupWLineGrid(g);
    DispWLine(g, w);
    EXPECT_EQ(g.GetCells(0, 1), "外");
    g.SetItemIndex(1, 1, 1); // outer solid
    g.SetCells(3, 1, "-0.15");
    g.SetCells(2, 1, "$FFFFFF");
    GetWLine(g, w);
    EXPECT_EQ(V(w.LData[1].LStyle), wsSolid);
    EXPECT_DOUBLE_EQ(V(w.LData[1].Weight), 0.15);

    const double m2dot = 96 * kInchPerCm;
    const auto rects = WLinePreview(w, m2dot, 200, 100);
    ASSERT_EQ(rects.size(), 2u);
    const int h = static_cast<int>(std::trunc(0.15 * m2dot + 0.5));
    EXPECT_EQ(rects[1].Bottom - rects[1].Top, h);
    EXPECT_EQ(rects[1].Top, (100 - h) / 2);

    // A dashed band without lengths paints nothing.
    w.LData[1].LStyle = wsDash;
    EXPECT_EQ(WLinePreview(w, m2dot, 200, 100).size(), 1u);
    w.LData[1].Len1 = 1;
    w.LData[1].Len2 = 1;
    const auto dashes = WLinePreview(w, m2dot, 200, 100);
    ASSERT_GT(dashes.size(), 2u);
    EXPECT_EQ(dashes[2].Left, static_cast<int>(std::trunc(2 * m2dot + 0.5)));
}

TEST(MasterPageGrids, ZebraCellsBelowTheLimitTakeTheirDefaults) {
    TRDRamp r{};
    TMstRampList::InitDataSet(&r);
    TKelGridModel g;
    SetupRampGrid(g);
    DispRamp(g, r);
    EXPECT_EQ(g.GetCells(5, 2), "α");
    struct Case {
        std::int32_t c, r;
        const char* text;
        double expect;
    } cases[] = {
        {2, 3, "0", 0.15}, {2, 1, "-1", 2.0}, {4, 3, "0", 1.0}, {5, 3, "0", 3.14159265358979323846 / 4}};
    for (const Case& k : cases) {
        g.SetCells(k.c, k.r, k.text);
        CheckRampCell(g, k.c, k.r);
        EXPECT_NEAR(g.GetValue(k.c, k.r), k.expect, 1e-6) << k.c << "," << k.r;
    }
    g.SetCells(3, 1, "-4");
    GetRamp(g, r);
    EXPECT_DOUBLE_EQ(V(r.ld3), 4.0);
    EXPECT_NEAR(V(r.sit), 3.14159265358979323846 / 4, 1e-6);
}

TEST(MasterPageGrids, AColourCellThatIsNoNumberIsRefusedNotStored) {
    std::int32_t c = 0;
    EXPECT_TRUE(ReadColorText("$FFFFFF", false, c));
    EXPECT_EQ(c, 0xFFFFFF);
    EXPECT_TRUE(ReadColorText("16777216", true, c));
    EXPECT_EQ(c, 0);
    EXPECT_FALSE(ReadColorText("abc", false, c));
    EXPECT_FALSE(ReadColorText("$", false, c));
    EXPECT_FALSE(ReadColorText("1.5", false, c));

    TMstGuard gd{};
    gd.GColor = 0x0000FF;
    gd.DColor = 0x00FF00;
    TKelGridModel g;
    SetupGuardGrid(g);
    DispGuard(g, gd);
    g.SetCells(2, 2, "rot");
    EXPECT_FALSE(CheckColorCell(g, 2, 2, gd.GColor));
    EXPECT_EQ(g.GetCells(2, 2), ColorToHexText(0x0000FF));
    // A text that slipped past the check keeps the entry's colour when stored.
    g.SetCells(5, 2, "grün");
    g.SetCells(6, 2, "2.6");
    EXPECT_NO_THROW(GetGuard(g, gd));
    EXPECT_EQ(V(gd.DColor), 0x00FF00);
    EXPECT_EQ(V(gd.DPitch), 3);
}

TEST(MasterPageSigns, PostCellsFollowTheTypeAndKeepHiddenValues) {
    TRDMST m;
    TRDSign s = *m.SignList().GetItem(0); // single post
    s.ds = 0.25;
    TKelGridModel post, board;
    SetupSignPostGrid(post);
    SetupSignBoardGrid(board, 0);
    DispSignPost(post, s);
    DispSignBoards(board, s);
    EXPECT_TRUE(post.IsSpecial(kSpSr1, 1));
    EXPECT_FALSE(post.IsSpecial(kSpShift, 1));
    // Gate chosen: stored, then shown with the gate's rules.
    post.SetItemIndex(kSpType, 1, 3);
    GetSign(post, board, 0, 1, s);
    EXPECT_EQ(V(s.stype), 3);
    DispSignPost(post, s);
    EXPECT_TRUE(post.IsSpecial(kSpShift, 1));
    TKelGridModel gate;
    SetupSignBoardGrid(gate, 2);
    DispSignBoards(gate, s);
    GetSign(post, gate, 2, 1, s);
    EXPECT_NEAR(V(s.ds), 0.25, 1e-6);
    post.SetItemIndex(kSpType, 1, 0);
    GetSign(post, gate, 2, 1, s);
    DispSignPost(post, s);
    EXPECT_NEAR(post.GetValue(kSpShift, 1), 0.25, 1e-6);
}

TEST(MasterPageSigns, GateStoresTheFirstHeightOnlyAndWidthsArePositive) {
    TRDMST m;
    TRDSign s = *m.SignList().GetItem(8); // 門型, three boards
    s.skh[1] = 7;
    s.skh[2] = 8;
    TKelGridModel post, board;
    SetupSignPostGrid(post);
    SetupSignBoardGrid(board, 2);
    DispSignPost(post, s);
    DispSignBoards(board, s);
    ASSERT_EQ(board.RowCount(), 5);
    EXPECT_TRUE(board.IsSpecial(1, 3));
    board.SetCells(1, 2, "6");
    board.SetCells(6, 3, "-2");
    CheckSignBoardCell(board, 2, 6, 3);
    EXPECT_NEAR(board.GetValue(6, 3), 2, 1e-9);
    GetSign(post, board, 2, 3, s);
    EXPECT_DOUBLE_EQ(V(s.skh[0]), 6);
    EXPECT_DOUBLE_EQ(V(s.skh[1]), 7);
    EXPECT_DOUBLE_EQ(V(s.skh[2]), 8);
    EXPECT_DOUBLE_EQ(V(s.sww[1][0]), 2);
    // F-type lengths keep their sign through the check.
    TKelGridModel f;
    SetupSignBoardGrid(f, 1);
    s.stype = 1;
    DispSignBoards(f, s);
    f.SetCells(2, 2, "-1.5");
    CheckSignBoardCell(f, 1, 2, 2);
    EXPECT_NEAR(f.GetValue(2, 2), -1.5, 1e-9);
}

TEST(MasterPageSigns, PreviewShowsEdgeOnBacksAndNothingWithoutBoards) {
    TRDMST m;
    TRDSign s = *m.SignList().GetItem(0); // one board 0.6 × 0.6 at 1.8 m
    auto plate = [](const TSignPreview& p, std::int32_t color) -> const TSignQuad* {
        for (const auto& q : p.Quads)
            if (q.Color == color)
                return &q;
        return nullptr;
    };
    TSignPreview p = SignPreview(s);
    const TSignQuad* main = plate(p, 0xFF0000);
    ASSERT_NE(main, nullptr);
    EXPECT_NEAR(main->W, 0.6, 1e-12);
    EXPECT_NEAR(main->Y, 1.8, 1e-12);
    ASSERT_EQ(p.Labels.size(), 1u);
    EXPECT_EQ(p.Labels[0].Text, "1");
    // At 90° the board is seen edge-on.
    s.sds[0] = 3.14159265358979323846 / 2;
    main = plate(p = SignPreview(s), 0xFF0000);
    ASSERT_NE(main, nullptr);
    EXPECT_NEAR(main->W, 0.01, 1e-12);
    // At 180° its back shows in lime.
    s.sds[0] = 3.14159265358979323846;
    p = SignPreview(s);
    EXPECT_EQ(plate(p, 0xFF0000), nullptr);
    EXPECT_NE(plate(p, 0x00FF00), nullptr);
    EXPECT_EQ(p.Labels[0].Color, 0x008000);
    s.sflg[0][0] = s.sflg[0][1] = 0;
    EXPECT_TRUE(SignPreview(s).Empty());

    // An F-type board with a negative length lies on the other side.
    TRDSign t = *m.SignList().GetItem(4); // Ｔ型: lengths 1.0 and -1.0
    p = SignPreview(t);
    int left = 0, right = 0;
    for (const auto& q : p.Quads)
        if (q.Color == 0xFF0000)
            (q.X < 0 ? left : right)++;
    EXPECT_EQ(left, 1);
    EXPECT_EQ(right, 1);
}

TEST(MasterFile, AFailedSaveReportsAndKeepsThePreviousFile) {
    const auto dir = std::filesystem::path(KEL_TEST_OUTPUT_DIR) / "master-save";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "TeskROAD.MST").string();
    {
        std::ofstream o(file, std::ios::binary | std::ios::trunc);
        o << "old";
    }
    TRDMST m;
    std::string error;
    // Files may grow to 16 bytes only while the save runs.
    struct sigaction ign {
    }, old{};
    ign.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ign, &old);
    rlimit lim{}, saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    lim = saved;
    lim.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &lim);
    const bool ok = SaveRoadMasterFile(m, file, error);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    std::ifstream i(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(i)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
    // Without the limit the master is written and reads back the same.
    ASSERT_TRUE(SaveRoadMasterFile(m, file, error)) << error;
    TRDMST back;
    back.LoadFromFile(file);
    EXPECT_EQ(MasterBytes(back), MasterBytes(m));
}

} // namespace
} // namespace kel
