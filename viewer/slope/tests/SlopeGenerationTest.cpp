/*
 * Checks how slopes are laid from the road edge to the ground, how cut or fill is chosen, and how
 * boundary stations enter the slope definition. Helpers build a ground line, a level road and a
 * one-tier head; laying then rewrites the head's tiers in place, and the tests read the results
 * from it. Kinds are 0 for cut and 1 for fill, sides 0 for left and 1 for right, with left offsets
 * negative. The last tests run the whole generation over stations, where slope heads, ground
 * sections and soil items have to stay in step.
 */
#include "viewer/slope/SlopeGeneration.h"

#include "engine/drawing/MakePolyline.h"
#include "engine/section/Genkyou.h"
#include "viewer/routecache/tests/RoadFixture.h"
#include "viewer/slope/NoriBoundary.h"
#include "viewer/slope/NoriHead.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/Norimen.h"
#include "viewer/slope/TeskOW3H.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kel {
namespace {

// Ground line through the points (offset, height).
void SetGround(TGenKyou_Data& g, std::initializer_list<std::pair<double, double>> pts) {
    TGenkyou_Ore& l = g.Data(0);
    // The count comes first so that the points exist before they are written. Callers give the
    // offsets in rising order.
    l.SetCount(static_cast<int32_t>(pts.size()));
    int i = 0;
    for (auto [d, h] : pts) {
        l.Data(i).Hanare = d;
        l.Data(i).Hyoukou = h;
        ++i;
    }
}

// A level road at 0 with its edges at -5 and +5.
TM4_OP3_Kekka_Data Road() {
    TM4_OP3_Kekka_Data k;
    k.InitOudan();
    for (int lr = 0; lr < 2; ++lr) {
        k.num[lr] = 2;
        // Only the outer point is moved; point 0 stays at the centre as InitOudan left it.
        k.data[lr][1].d = lr == 0 ? -5 : 5;
    }
    return k;
}

// One tier of height 5 at 1:1 (cut) or 1:1.5 (fill), margin 0.
void OneTier(TNoriHead& h, int lr, int kind) {
    h.SetPata(lr, kind);
    // The tier count is set before Getdata so that tier 0 is there to fill.
    h.Setdansuu(lr, 1);
    TNoriData& d = *h.Getdata(lr, 0);
    d = TNoriData{};
    d.noriG = kind == 0 ? 1.0 : 1.5;
    d.noriH = 5;
    // The state starts at -1, so a 1 afterwards can only come from the laying.
    h.Setkouten(lr, -1);
    h.Setyoyuu(lr, 0);
}

TEST(SlopeLaying, LevelGroundAboveAndBelowTheRoad) {
    // From the edge at 5, a cut of 1:1 up to 2 m ends at 5 + 2 = 7, and a fill of 1:1.5 down to 3
    // m ends at 5 + 4.5 = 9.5. The tier of height 5 is cut short at the crossing.
    struct Case {
        double ground;
        int kind;
        double edge, h, w;
    } cases[] = {{2, 0, 7, 2, 2}, {-3, 1, 9.5, 3, 4.5}};
    for (const Case& c : cases)
        for (int lr = 0; lr < 2; ++lr) {
            TGenKyou_Data g;
            SetGround(g, {{-50, c.ground}, {50, c.ground}});
            TNoriHead h;
            OneTier(h, lr, c.kind);
            aowNoriKouKei(g, Road(), true, h, lr);
            ASSERT_EQ(h.Getdansuu(lr), 1);
            EXPECT_EQ(h.Getkouten(lr), 1);
            const TNoriData& d = *h.Getdata(lr, 0);
            const double s = lr == 0 ? -1 : 1;
            EXPECT_NEAR(d.kodanY, s * c.edge, 1e-9) << c.ground << " " << lr;
            EXPECT_NEAR(d.kodanX, c.ground, 1e-9);
            EXPECT_NEAR(d.noriH, c.h, 1e-9);
            EXPECT_NEAR(d.noriW, c.w, 1e-9);
            for (int k = 0; k < 5; ++k) { // the berm collapses onto the crossing
                EXPECT_NEAR(d.KY[k], s * c.edge, 1e-9);
                EXPECT_EQ(d.KW[k], 0);
            }
        }
}

TEST(SlopeLaying, SidelongGround) {
    // 10 % across: cut on the right, fill on the left.
    TGenKyou_Data g;
    SetGround(g, {{-50, -5}, {50, 5}});
    TNoriHead h;
    OneTier(h, 1, 0);
    OneTier(h, 0, 1);
    // Each call lays one side of the same head and must leave the other side's result alone.
    aowNoriKouKei(g, Road(), true, h, 1);
    aowNoriKouKei(g, Road(), true, h, 0);
    // The cut rises d - 5 while the ground rises 0.1 d, so they meet at 5 / 0.9 = 5.556. The fill
    // falls (d - 5) / 1.5 against 0.1 d, which gives 5 / 0.85 = 5.882 on the left.
    EXPECT_NEAR(h.Getdata(1, 0)->kodanY, 5 / (1 - 0.1), 1e-9);
    EXPECT_NEAR(h.Getdata(0, 0)->kodanY, -5 / (1 - 0.15), 1e-9);
}

TEST(SlopeLaying, TiersAreAddedUntilTheGroundIsMet) {
    // Ground 12 m above the road: a 5 m cut tier, a 3 m berm, then copies.
    TGenKyou_Data g;
    SetGround(g, {{-100, 12}, {100, 12}});
    TNoriHead h;
    OneTier(h, 1, 0);
    h.Getdata(1, 0)->KW[0] = 3;
    aowNoriKouKei(g, Road(), true, h, 1);
    ASSERT_EQ(h.Getdansuu(1), 3);
    // The state is the number of the tier that met the ground, counted from 1.
    EXPECT_EQ(h.Getkouten(1), 3);
    // Tier 1: 5 to 10 out, berm to 13; tier 2: to 18, berm to 21; tier 3
    // meets 12 m at 21 + 2.
    EXPECT_NEAR(h.Getdata(1, 2)->kodanY, 23, 1e-9);
    EXPECT_NEAR(h.Getdata(1, 0)->kodanW, 3, 1e-9);
    // The last tier's berm shrinks to nothing at the crossing, while the first keeps its 3 m.
    EXPECT_NEAR(h.Getdata(1, 2)->kodanW, 0, 1e-9);
}

TEST(SlopeLaying, NoGroundKeepsTheTiersWithStateMinusOne) {
    TGenKyou_Data g;
    SetGround(g, {{-1, 1000}, {1, 1000}}); // far above: never met within 100 tiers
    TNoriHead h;
    OneTier(h, 1, 0);
    // At 1 m a tier, 100 tiers climb only 100 m of the 1000.
    h.Getdata(1, 0)->noriH = 1;
    aowNoriKouKei(g, Road(), true, h, 1);
    EXPECT_EQ(h.Getkouten(1), -1);
    // The tiers added while trying are dropped again, leaving the one that was defined.
    EXPECT_EQ(h.Getdansuu(1), 1);
}

TEST(SlopeKind, DecidedFromTheGroundBesideTheMargins) {
    TNoriMst mst(TNoriMst::TBuiltIn{});
    ASSERT_GT(mst.GetBlockNN(0), 0);
    ASSERT_GT(mst.GetBlockNN(1), 0);
    // With the road edge at 5, these margins put the two test points at 6 and 7, where the ground
    // line below has its heights gC and gF.
    mst.GetBlock(0, 0)->yoyuu = 1; // cut margin
    mst.GetBlock(1, 0)->yoyuu = 2; // fill margin
    // Ground above the road at both points gives cut and below at both gives fill, even against
    // the default kind y. With 1 at the cut margin and -1 at the fill margin either kind would
    // fit, so a default of 0 or 1 decides. A default of 2 gives fill there, and level ground then
    // gives -1, for no decision.
    struct Case {
        double gC, gF; // ground at the cut and the fill margin, road edge at 0
        int y, kind, flag;
    } cases[] = {
        {0, 0, 1, 1, 1},
        {0, 0, 0, 0, 1},
        {-1, 0, 0, 1, 1},
        {0, 1, 1, 0, 1},
        {1, 0, 1, 1, 1},
        {0, -1, 0, 0, 1},
        {1, 1, 1, 0, 0},
        {-1, -1, 0, 1, 0},
        {-1, 1, 1, 0, 1},
        {1, -1, 0, 0, 0},
        {1, -1, 1, 1, 0},
        // Another default kind: only the last four rules.
        {1, -1, 2, 1, 0},
        {0, 0, 2, -1, 0},
    };
    for (const Case& c : cases) {
        TGenKyou_Data g;
        SetGround(g, {{0, 0}, {5, 0}, {6, c.gC}, {7, c.gF}, {20, c.gF}});
        TNoriHead h;
        // The flag is cleared first, so a 1 afterwards was set by the call.
        h.SetYoyuFlg(1, 0);
        EXPECT_EQ(DecideKiriMori(g, h, Road(), 1, mst, c.y), c.kind) << c.gC << " " << c.gF << " " << c.y;
        EXPECT_EQ(h.GetYoyuFlg(1), c.flag) << c.gC << " " << c.gF << " " << c.y;
    }
    TGenKyou_Data empty;
    TNoriHead h;
    EXPECT_EQ(DecideKiriMori(empty, h, Road(), 1, mst, 0), -1);
}

TEST(SlopeKind, FlatGroundAtTheRoadEdgeGivesTheDefaultKindAndAFlatTier) {
    TNorimen n;
    n.YoyPataType = 1;
    TNoriMst mst(TNoriMst::TBuiltIn{});
    mst.GetBlock(0, 0)->yoyuu = 1;
    mst.GetBlock(1, 0)->yoyuu = 1;
    TGenKyou_Data g;
    SetGround(g, {{-50, 0}, {50, 0}});
    TNoriHead h;
    h.Recalculation();
    // The head starts as cut, so the fill found below shows that the kind is decided anew from
    // YoyPataType.
    h.SetPata(1, 0);
    n.SetNoriAtSta(g, h, Road(), 1, mst);
    EXPECT_EQ(h.GetPata(1), 1);
    EXPECT_EQ(h.GetYoyuFlg(1), 1);
    EXPECT_GE(h.Getkouten(1), 1);
}

TEST(GroundCrossing, FirstCrossingOfASegment) {
    TMakePolyline g;
    // The ground is the upright line x = 0 from y = 0 to 10. The first segment crosses it halfway,
    // at y = 5; the one from x = 1 to 2 stays beside it.
    g.AddPoint(0, 0, 0);
    g.AddPoint(0, 10, 0);
    double x = 0, y = 0;
    ASSERT_TRUE(CrossGround(g, -1, 4, 1, 6, x, y));
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 5, 1e-12);
    ASSERT_TRUE(CrossGround(g, 0, 3, 5, 3, x, y)); // an end point on the ground
    EXPECT_DOUBLE_EQ(y, 3);
    EXPECT_FALSE(CrossGround(g, 1, 0, 2, 10, x, y));
    TMakePolyline one;
    // A single point makes no segment, so even a line straight through it gives no crossing.
    one.AddPoint(0, 0, 0);
    EXPECT_FALSE(CrossGround(one, -1, 0, 1, 0, x, y));
}

TEST(SlopeGeneration, NothingWithoutDefinitionOrGround) {
    TNorimen n;
    TGenkyou g;
    TNoriBoundaryStaList* lists[2] = {nullptr, nullptr};
    EXPECT_FALSE(aowAddNoriStaListKM(nullptr, nullptr, &g, nullptr, nullptr, nullptr, lists, 0, 0));
    EXPECT_FALSE(aowAddNoriStaListKM(nullptr, &n, nullptr, nullptr, nullptr, nullptr, lists, 0, 0));
    // Drawing, alignment and both lists may be null: with nothing to add, the call succeeds and
    // leaves the definition empty.
    EXPECT_TRUE(aowAddNoriStaListKM(nullptr, &n, &g, nullptr, nullptr, nullptr, lists, 0, 0));
    EXPECT_EQ(n.Count(), 0);
}

// A boundary station without a ground section gets one inserted, and the
// soil-layer item kept beside it stands at that station; the sections
// already there keep theirs.
TEST(SlopeGeneration, AnInsertedSectionCarriesItsSoilItemsStation) {
    test::RoadFixture road(100, 0, 0);
    TNorimen n;
    n.clear();
    for (double s : {0.0, 100.0}) {
        TNoriHead& h = n.AddNoriHead();
        h.Setsta(s);
        h.SetstaType(1);
        h.SetPata(0, 2);
        h.SetPata(1, 2);
    }
    TGenkyou g;
    g.SetCount(2);
    for (int i = 0; i < 2; ++i) {
        g.Getdata(i).Setsta(100.0 * i);
        g.Getdata(i).Setstatype(1);
        // The soil list has no count of its own set here; it follows the sections' count, and item
        // i belongs to section i.
        g.DosouList().Items(i).dSta = 100.0 * i;
    }
    TNoriBoundaryStaList left;
    const int k = left.Add(50, 0, TStaKinds(1u));
    ASSERT_EQ(k, 0);
    left.GetBoundaryItems(k).SetTypeOfEarth(0);
    // A side without boundaries is passed as null.
    TNoriBoundaryStaList* lists[2] = {&left, nullptr};
    ASSERT_TRUE(aowAddNoriStaListKM(nullptr, &n, &g, road.Syu(), nullptr, nullptr, lists, 0, 0));
    ASSERT_EQ(g.Count(), 3);
    ASSERT_EQ(g.DosouList().Count(), 3);
    // The new section and its soil item both land at index 1. If the item kept another station,
    // the two lists would no longer match by index.
    const double want[3] = {0, 50, 100};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(g.Getdata(i).sta(), want[i]) << i;
        EXPECT_DOUBLE_EQ(g.DosouList().Items(i).dSta, want[i]) << i;
    }
    // The slope definition gains a head at the same station.
    ASSERT_EQ(n.Count(), 3);
    EXPECT_DOUBLE_EQ(n[1].sta(), 50);
}

} // namespace
} // namespace kel
