// A track along a clothoid-arc-clothoid curve: transitions, cant, widening,
// range building and the evaluation at a station.
#include "engine/rail/RailData.h"
#include "engine/rail/ZimSection.h"

#include "RailTestSupport.h"
#include "core/base/Precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace kel {
namespace {

using railtest::TrackFixture;

// R 400, entry clothoid 100-160, arc 160-260, exit clothoid 260-320; the
// track of the dimension master's default entry (RCM_Zim, gauge 1067,
// speed 70 from the track-centre term, CantA 8.4).
class TrackTest : public ::testing::Test {
protected:
    TrackFixture F{railtest::ClothoidArcClothoid()};
    TRailData& T() { return F.Track(); }
};

TEST_F(TrackTest, NewCurveGetsTransitionsAndCant) {
    const TRailCant_Rec& c = T().RailCant().GetItem(0);
    EXPECT_EQ(int32_t(c.Speed), 70);
    // 8.4 x 70^2 / 400 = 102.9 -> 103.
    EXPECT_EQ(int32_t(c.Cant), 103);
    EXPECT_DOUBLE_EQ(double(c.CLen1), 60);
    EXPECT_DOUBLE_EQ(double(c.CLen2), 60);
    const TRailKaku_Rec& w = T().RailKaku().GetItem(0);
    // Widening run-off: 60 + WideLenStd 17.
    EXPECT_DOUBLE_EQ(double(w.WLen1), 77);
    // 23100 / 400 = 57.75 -> 58; cant term ceil(103 x 3156 / 1067) = 305 and
    // ceil(103 x 5191 / 1067) = 502; outer without cant (WIDE_NONE_W).
    EXPECT_EQ(int32_t(w.Wib), 58 + 305);
    EXPECT_EQ(int32_t(w.Wit), 29 + 502);
    EXPECT_EQ(int32_t(w.Wob), 58);
    EXPECT_EQ(int32_t(w.Wot), 29);
    // Platform: 58 + ceil(103 x 1100 / 1067) = 58 + 107; outer 58 - 107 -> 0.
    EXPECT_EQ(int32_t(w.Wip), 165);
    EXPECT_EQ(int32_t(w.Wop), 0);
    const TRailFormKaku_Rec& k = T().RailFormKaku().GetItem(0);
    EXPECT_EQ(int32_t(k.K1), 165);
    EXPECT_EQ(int32_t(k.K2), 0);
    EXPECT_EQ(int32_t(k.Kd1), 58);
    // The clearance range covers the alignment; the formation default too.
    ASSERT_EQ(T().RailKenRange().Count(), 1);
    EXPECT_DOUBLE_EQ(double(T().RailKenRange().GetItem(0).Sta2), 500);
    ASSERT_EQ(T().RailKimen().Count(), 1);
}

TEST_F(TrackTest, RangeListsOfOneCurve) {
    TRailRangeSta& c = T().RangeStaC();
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c.GetItem(0).TMode, cmIn);
    EXPECT_DOUBLE_EQ(c.GetItem(0).Sta1, 100);
    EXPECT_DOUBLE_EQ(c.GetItem(0).Sta2, 160);
    EXPECT_EQ(c.GetItem(1).TMode, cmNone);
    EXPECT_EQ(c.GetItem(2).TMode, cmOut);
    EXPECT_DOUBLE_EQ(c.GetItem(2).Sta2, 320);
    // No slack: the slack list is cleaned away.
    EXPECT_EQ(T().RangeStaS().Count(), 0);
    TRailRangeSta& w = T().RangeStaW();
    ASSERT_EQ(w.Count(), 3);
    EXPECT_DOUBLE_EQ(w.GetItem(0).Sta1, 160 - 77);
    EXPECT_DOUBLE_EQ(w.GetItem(2).Sta2, 260 + 77);
    // A right-hand curve alone: side 0.
    EXPECT_EQ(w.GetItem(1).LR, 0);
    // The extended cant list is shorter by PF_ExtendCHGLenStd at each end.
    TRailRangeSta& x = T().RangeStaCex();
    ASSERT_EQ(x.Count(), 3);
    EXPECT_DOUBLE_EQ(x.GetItem(1).Sta1, 177);
    EXPECT_DOUBLE_EQ(x.GetItem(1).Sta2, 243);
}

TEST_F(TrackTest, CantAndRailsAtStations) {
    TRailD_Rec r;
    // Half way up the entry run-off: 51.5 rounded up to 52.
    T().GetRailD(130, r, true, true);
    EXPECT_EQ(r.Cant, 52);
    EXPECT_EQ(r.RSgn, 1);
    // In the arc: the left rail is raised by 103, the right stays.
    T().GetRailD(200, r, true, true);
    EXPECT_EQ(r.Cant, 103);
    EXPECT_DOUBLE_EQ(r.CantL, 103);
    EXPECT_DOUBLE_EQ(r.CantR, 0);
    EXPECT_DOUBLE_EQ(r.Gauge, 1067);
    const double a = std::asin(-103.0 / 1067);
    EXPECT_DOUBLE_EQ(r.Rail_Sit, a);
    EXPECT_NEAR(r.Rail_RX, 0.5335, 1e-9);
    EXPECT_NEAR(r.Rail_RY, 0, 1e-9);
    EXPECT_NEAR(r.Rail_LY, 0.103, 1e-9);
    EXPECT_NEAR(r.Rail_CY, 0.0515, 1e-9);
    EXPECT_NEAR(r.Rail_CX, 0.5335 * (1 - std::cos(a)), 1e-9);
    // The reference rail is the lower one: the right rail.
    EXPECT_DOUBLE_EQ(r.Rail_X, r.Rail_RX);
    // Widening in the arc: inner (right) 363, 531, 165; outer 58, 29, 0.
    EXPECT_EQ(r.WR1, 363);
    EXPECT_EQ(r.WR2, 531);
    EXPECT_EQ(r.WR3, 165);
    EXPECT_EQ(r.WL1, 58);
    EXPECT_EQ(r.WL2, 29);
    EXPECT_EQ(r.WL3, 0);
    EXPECT_EQ(r.DIB, 58);
    EXPECT_EQ(r.DR2, 29);
    EXPECT_EQ(r.DR3, 58);
    EXPECT_EQ(r.KR, 165);
    EXPECT_EQ(r.KL, 0);
    // Half way along the widening run-off (83-160): 181.5 up to 182.
    T().GetRailD(121.5, r, true, true);
    EXPECT_EQ(r.WR1, 182);
    // Without AExtend the widening stays 0 but the platform widening is set.
    T().GetRailD(200, r, false, true);
    EXPECT_EQ(r.WR1, 0);
    EXPECT_EQ(r.KR, 165);
}

TEST_F(TrackTest, NoRangeGivesFlatRails) {
    TRailD_Rec r;
    T().GetRailD(50, r, true, true);
    EXPECT_EQ(r.Cant, 0);
    EXPECT_EQ(r.Rail_Sit, 0);
    EXPECT_DOUBLE_EQ(r.Rail_LX, -0.5335);
    EXPECT_DOUBLE_EQ(r.Rail_RX, 0.5335);
    EXPECT_EQ(r.WL1, 0);
    EXPECT_EQ(r.KL, 0);
    EXPECT_EQ(r.KR, 0);
    // Equal rail heights: the left rail is the reference.
    EXPECT_DOUBLE_EQ(r.Rail_X, r.Rail_LX);
}

TEST_F(TrackTest, CantAtTheGaugeGivesAQuarterTurn) {
    T().RailCant().GetItem(0).Cant = 1100;
    F.Rebuild();
    TRailD_Rec r;
    T().GetRailD(200, r, false, true);
    EXPECT_EQ(r.Cant, 1100);
    EXPECT_DOUBLE_EQ(r.Rail_Sit, std::numbers::pi / 2);
}

TEST_F(TrackTest, CantAboutTheCentre) {
    T().RailInfo().SetCantType(1);
    TRailD_Rec r;
    T().GetRailD(200, r, false, true);
    EXPECT_EQ(r.Rail_CX, 0);
    EXPECT_EQ(r.Rail_CY, 0);
    EXPECT_EQ(r.Rail_X, 0);
    EXPECT_EQ(r.Rail_Y, 0);
}

TEST_F(TrackTest, PlatformSidesFollowTheCurve) {
    const int i = T().RailFormRange().Add("駅");
    T().RailFormRange().GetItem(i).Sta1 = 180;
    T().RailFormRange().GetItem(i).Sta2 = 240;
    T().RailFormRange().GetItem(i).Umu1 = 0;
    TRailD_Rec r;
    T().GetRailD(200, r, false, true);
    EXPECT_FALSE(r.IsFormL);
    EXPECT_TRUE(r.IsFormR);
    // RSgn +1: the inner side is the right.
    EXPECT_TRUE(r.IsFormC);
    EXPECT_FALSE(r.IsFormE);
}

TEST_F(TrackTest, CalcRailDAndMaxima) {
    TRailDList l;
    EXPECT_EQ(l.MaxCant(), 0);
    T().CalcRailD({50, 130, 200}, l, true);
    ASSERT_EQ(l.Count(), 3);
    EXPECT_EQ(l.MaxCant(), 103);
    EXPECT_EQ(l.MaxK(), 165);
    EXPECT_EQ(l.MaxSlack(), 0);
}

// Sections of station results: unturned on the straight, turned about the
// lower (right) rail in the arc, where the left rail stands 103 mm higher.
TEST_F(TrackTest, SectionsOfStationResults) {
    TRailDList l;
    TZimSectList sects;
    sects.SetCount(2);
    T().CalcSect(l, sects);
    EXPECT_EQ(sects.Count(), 0);
    T().CalcRailD({50, 200}, l, true);
    T().CalcSect(l, sects);
    ASSERT_EQ(sects.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        TZimSection& s = sects.GetItem(i);
        EXPECT_GT(s.BasePoly().Count(), 20);
        EXPECT_EQ(s.BaseNubIdxCnt(), s.BaseNub().NubCount() + 1);
    }
    EXPECT_EQ(sects.GetItem(0).C(), 0);
    EXPECT_EQ(sects.GetItem(0).BaseNub().Y(0), 25);
    TZimSection& arc = sects.GetItem(1);
    EXPECT_EQ(arc.C(), -103);
    const double a = std::asin(103.0 / 1067);
    EXPECT_NEAR(arc.BaseNub().Y(0), 533.5 * std::sin(a) + 25 * std::cos(a) + l.GetItem(1).CantH, 1e-9);
    double x = 0, y = 0;
    arc.CalcCantXY(-533.5, 0, x, y);
    EXPECT_NEAR(y - l.GetItem(1).CantH, 103, 1e-9);
}

TEST_F(TrackTest, CantRecalculationRules) {
    TRailInfo& i = T().RailInfo();
    T().RailCant().SetSpeed(0, 90);
    // A curve of 600 m for the hand-worked values: 8.4 x 8100 / 600 = 113.4.
    F.List.RailCurve().GetItem(0).rr = 600;
    EXPECT_EQ(T().RailCant().Calc_CantM(0), 114);
    i.SetCantTani(1);
    i.SetCantRound(1);
    T().RailCant().Calc_Cant(0);
    EXPECT_EQ(int32_t(T().RailCant().GetItem(0).Cant), 110);
    EXPECT_EQ(T().RailCant().Calc_CantD(0), 4);
    i.SetCantTani(0);
    i.SetCantRound(0);
    i.SetCantPer(80);
    T().RailCant().Calc_Cant(0);
    EXPECT_EQ(int32_t(T().RailCant().GetItem(0).Cant), 92); // 0.8 x 114 = 91.2
    T().RailCant().SetC(0, -105);
    EXPECT_EQ(T().RailCant().GetC(0), 105);
    T().RailCant().GetItem(0).Speed = 0;
    EXPECT_EQ(T().RailCant().GetSpeed(0), 70);
    EXPECT_EQ(int32_t(T().RailCant().GetItem(0).Speed), 70);
    i.SetCalcMode(9);
    EXPECT_THROW(T().RailCant().Calc_Cant(0), EKelError);
    EXPECT_THROW(T().RailKaku().Calc_Kaku(0), EKelError);
}

TEST_F(TrackTest, SubwayCant) {
    TRailInfo& i = T().RailInfo();
    i.SetCalcMode(RCM_SubH);
    T().RailCant().SetSpeed(0, 60);
    F.List.RailCurve().GetItem(0).rr = 300;
    T().RailCant().Calc_Cant(0);
    // 1067 x 3600 / (127 x 300) = 100.8 -> 101.
    EXPECT_EQ(int32_t(T().RailCant().GetItem(0).Cant), 101);
    // Calc_Cant leaves qc, qe and h 0 until UpdateHenni.
    EXPECT_EQ(int32_t(T().RailCant().GetItem(0).qc), 0);
    T().RailCant().UpdateHenni();
    EXPECT_GT(int32_t(T().RailCant().GetItem(0).qc), 0);
}

// A slack at the end of 32 bits, as a damaged file gives it, makes a
// platform widening beyond them: it is held at the end of the range.
TEST_F(TrackTest, PlatformWideningOfAnEnormousSlackStaysInRange) {
    T().RailSlack().GetItem(0).Slack = INT32_MAX;
    T().RailCant().GetItem(0).Cant = INT32_MAX;
    T().RailKaku().Calc_Kaku(0);
    const TRailKaku_Rec& w = T().RailKaku().GetItem(0);
    EXPECT_EQ(int32_t(w.Wip), INT32_MAX);
}

TEST_F(TrackTest, SubwayWideningUpdate) {
    TRailInfo& i = T().RailInfo();
    i.SetCalcMode(RCM_SubZN);
    TRailKaku_Rec& w = T().RailKaku().GetItem(0);
    w.Dib = 80;
    w.Dob = 80;
    T().RailCant().GetItem(0).qc = 35;
    T().RailCant().GetItem(0).qe = 95;
    T().RailSlack().GetItem(0).Slack = -10;
    w.Wit = 7;
    T().RailKaku().UpdateHenni();
    EXPECT_EQ(int32_t(w.Wib), 125);
    EXPECT_EQ(int32_t(w.Wob), -15);
    EXPECT_EQ(int32_t(w.Dip), 0);
    EXPECT_EQ(int32_t(w.Dop), 0);
    T().RailKaku().Calc_Kaku(-1);
    EXPECT_EQ(int32_t(w.Wit), 7);
}

TEST_F(TrackTest, LengthChecks) {
    EXPECT_TRUE(T().RailCant().ChkLen());
    bool z = false, v = false;
    EXPECT_TRUE(T().RailKaku().ChkLen(z, v));
    T().RailKaku().GetItem(0).WLen1 = 76;
    T().RailKaku().GetItem(0).WShift1 = 1;
    // 76 + 1 gives the default 77, but the shift 1 differs from the default 0.
    EXPECT_FALSE(T().RailKaku().ChkLen(z, v));
    EXPECT_TRUE(z);
    EXPECT_FALSE(v);
    T().RailCant().GetItem(0).CLen1 = 0;
    EXPECT_FALSE(T().RailCant().ChkLen());
    T().RailSlack().GetItem(0).SLen1 = 0;
    T().RailSlack().GetItem(0).SLen2 = 55;
    EXPECT_FALSE(T().RailSlack().ChkLen(z, v));
    EXPECT_FALSE(z);
    EXPECT_FALSE(v);
    EXPECT_EQ(T().RailKaku().IndexOf_WLen(160 - 10), 0);
}

TEST_F(TrackTest, FormationWidening) {
    double y = 0;
    // 3.35 x 105 = 351.75 -> 351.8 -> 352 up to 1 mm; 350 down to 5 mm.
    T().RailKimen().CalcKaku(0, 105, y);
    EXPECT_EQ(y, 352);
    T().RailInfo().SetKimenTani(1);
    T().RailInfo().SetKimenRound(1);
    T().RailKimen().CalcKaku(0, 105, y);
    EXPECT_EQ(y, 350);
    T().RailKimen().GetItem(0).WideFlg = 0;
    T().RailKimen().CalcKaku(0, 105, y);
    EXPECT_EQ(y, 0);
}

TEST_F(TrackTest, CeFollowsTheRunOff) {
    T().RailCant().GetItem(0).ce = 30;
    F.Rebuild();
    TRailD_Rec r;
    T().GetRailD(200, r, false, true);
    EXPECT_EQ(r.ce, 30);
    // Half way up the entry: 15 along the run-off...
    T().GetRailD(130, r, false, true);
    EXPECT_EQ(r.ce, 15);
    // ...or, with CeMode, on the line through (0, 0) and (103, 30) at the
    // rounded cant 52: 15.15 rounded up.
    T().RailInfo().SetCeMode(1);
    T().GetRailD(130, r, false, true);
    EXPECT_EQ(r.ce, 16);
    // Subway modes carry no ce.
    T().RailInfo().SetCalcMode(RCM_SubG);
    T().GetRailD(200, r, false, true);
    EXPECT_EQ(r.ce, 0);
}

// The station lookup gives the very values of the scan of every item, at
// every quarter metre and on both sides of every item's ends, also after the
// engine's tolerance changed (the lookup is rebuilt for it).
TEST(RailLookup, IndexedLookupAnswersAsTheScan) {
    using railtest::Row;
    // A simple curve, a reverse pair and a compound curve, R 400/-300/600.
    TrackFixture f({{0, 1, 0, 0, 0},
                    {100, 3, 0, 154.92, 400},
                    {160, 2, 400, 0, 400},
                    {260, 3, 400, 154.92, 0},
                    {320, 1, 0, 0, 0},
                    {400, 3, 0, 120, -300},
                    {448, 2, -300, 0, -300},
                    {520, 3, -300, 150, 300},
                    {595, 2, 300, 0, 300},
                    {650, 3, 300, 120, 0},
                    {698, 1, 0, 0, 0},
                    {800, 3, 0, 180, 600},
                    {854, 2, 600, 0, 600},
                    {900, 2, 450, 0, 450},
                    {950, 3, 450, 150, 0},
                    {1000, 1, 0, 0, 0},
                    {1100, 65535, 0, 0, 0}});
    TRailData& t = f.Track();
    std::vector<double> stations;
    for (double s = -20; s < 1120; s += 0.25)
        stations.push_back(s);
    for (TRailRangeSta* l :
         {&t.RangeStaC(), &t.RangeStaCex(), &t.RangeStaS(), &t.RangeStaW(), &t.RangeStaK()})
        for (int i = 0; i < l->Count(); ++i)
            for (double e : {l->GetItem(i).Sta1, l->GetItem(i).Sta2})
                for (double d : {-4e-4, -1e-6, -0.5e-6, -0.49e-6, 0.0, 0.49e-6, 0.5e-6, 1e-6, 4e-4})
                    stations.push_back(e + d);
    ASSERT_GT(t.RangeStaW().Count(), 4);
    auto same = [](const TRailD_Rec& a, const TRailD_Rec& b) {
        const double x[] = {a.Cant,      a.CantL,     a.CantR,     a.CantH,    a.ce,      a.SlackL,
                            a.SlackR,    a.WL1,       a.WL2,       a.WL3,      a.WR1,     a.WR2,
                            a.WR3,       a.KL,        a.KR,        a.DIB,      a.DOB,     a.DL1,
                            a.DL2,       a.DL3,       a.DR1,       a.DR2,      a.DR3,     a.Rail_Sit,
                            a.Rail_CX,   a.Rail_CY,   a.Rail_LX,   a.Rail_LY,  a.Rail_RX, a.Rail_RY,
                            a.Plat_X[0], a.Plat_X[1], a.Plat_Y[0], a.Plat_Y[1]};
        const double y[] = {b.Cant,      b.CantL,     b.CantR,     b.CantH,    b.ce,      b.SlackL,
                            b.SlackR,    b.WL1,       b.WL2,       b.WL3,      b.WR1,     b.WR2,
                            b.WR3,       b.KL,        b.KR,        b.DIB,      b.DOB,     b.DL1,
                            b.DL2,       b.DL3,       b.DR1,       b.DR2,      b.DR3,     b.Rail_Sit,
                            b.Rail_CX,   b.Rail_CY,   b.Rail_LX,   b.Rail_LY,  b.Rail_RX, b.Rail_RY,
                            b.Plat_X[0], b.Plat_X[1], b.Plat_Y[0], b.Plat_Y[1]};
        return std::memcmp(x, y, sizeof x) == 0 && a.RSgn == b.RSgn && a.IsFormL == b.IsFormL &&
               a.IsFormR == b.IsFormR;
    };
    const double tol = DefaultTolerance();
    for (double eps : {tol, 1e-3}) {
        SetDefaultTolerance(eps);
        int differ = 0;
        for (double s : stations) {
            TRailD_Rec a, b;
            TRailRangeSta::SetIndexedLookup(true);
            t.GetRailD(s, a, true, true);
            TRailRangeSta::SetIndexedLookup(false);
            t.GetRailD(s, b, true, true);
            if (!same(a, b) && ++differ < 5)
                ADD_FAILURE() << "station " << s << " tolerance " << eps;
        }
        EXPECT_EQ(differ, 0);
    }
    TRailRangeSta::SetIndexedLookup(true);
    SetDefaultTolerance(tol);
}

// The curve offsets of a track answer a change of the rail information at
// once, without a rebuild of the range lists: each change gives on a track
// evaluated before it the values of a fresh track that has it from the start.
TEST(RailLookup, CurveOffsetsFollowTheRailInformation) {
    struct Case {
        const char* what;
        void (*change)(TRailInfo&);
    } cases[] = {
        {"upper inner term", [](TRailInfo& i) { i.SetHen_Kit(i.Hen_Kit() * 2); }},
        {"upper outer term", [](TRailInfo& i) { i.SetHen_Kot(i.Hen_Kot() + 7000); }},
        {"platform radius", [](TRailInfo& i) { i.SetPF_R(500); }},
        {"platform terms above", [](TRailInfo& i) { i.SetPF_AboveWi(40000), i.SetPF_AboveWo(30000); }},
        {"platform terms below",
         [](TRailInfo& i) { i.SetPF_R(800), i.SetPF_UnderWi(50000), i.SetPF_UnderWo(45000); }},
        {"platform shifts below",
         [](TRailInfo& i) { i.SetPF_R(800), i.SetPF_UnderZi(9), i.SetPF_UnderZo(4); }},
        {"from the train", [](TRailInfo& i) { i.SetHenCalcMode(1); }},
        {"train length", [](TRailInfo& i) { i.SetHenCalcMode(1), i.SetTrainL2(24); }},
        {"raw record default", [](TRailInfo& i) { i.Rec().Hen_Kit = 0, i.Rec().PF_R = 0; }},
    };
    const std::vector<railtest::Row> rows = {
        {0, 1, 0, 0, 0},         {100, 3, 0, 154.92, 400}, {160, 2, 400, 0, 400}, {260, 3, 400, 154.92, -500},
        {320, 2, -500, 0, -500}, {420, 3, -500, 120, 0},   {470, 1, 0, 0, 0},     {600, 65535, 0, 0, 0}};
    auto offsets = [](TRailData& t) {
        std::vector<double> v;
        for (double s = 80; s < 500; s += 0.5) {
            TRailD_Rec r;
            t.GetRailD(s, r, true, true);
            v.insert(v.end(), {r.DL2, r.DL3, r.DR2, r.DR3, r.WL3, r.WR3});
        }
        return v;
    };
    for (const Case& c : cases) {
        TrackFixture used(rows), fresh(rows);
        const std::vector<double> before = offsets(used.Track());
        c.change(used.Track().RailInfo());
        c.change(fresh.Track().RailInfo());
        const std::vector<double> want = offsets(fresh.Track());
        EXPECT_EQ(offsets(used.Track()), want) << c.what;
        if (std::string(c.what) != "raw record default") {
            EXPECT_NE(before, want) << c.what << ": the change moves no offset";
        }
    }
}

TEST(FitStaRange, Table) {
    struct Case {
        double s1, s2, w1, w2;
    } cases[] = {{50, 50, 0, 500},     {100, 600, 100, 500},  {-10, 200, 0, 200},
                 {300, 100, 100, 300}, {600, 1e-300, 0, 500}, {-5, -1, 0, 500}};
    for (const Case& c : cases) {
        double a = c.s1, b = c.s2;
        TRailData::FitStaRange(0, 500, a, b);
        EXPECT_DOUBLE_EQ(a, c.w1) << c.s1;
        EXPECT_DOUBLE_EQ(b, c.w2) << c.s1;
        // A fitted range fits to itself (a file reads back as it was saved).
        double a2 = a, b2 = b;
        TRailData::FitStaRange(0, 500, a2, b2);
        EXPECT_EQ(a2, a) << c.s1;
        EXPECT_EQ(b2, b) << c.s1;
    }
}

TEST(RailRangeSta, RefusesAMissingOwner) {
    try {
        TRailRangeSta r(nullptr);
        FAIL();
    } catch (const EKelError& e) {
        EXPECT_STREQ(e.what(), "ARailDataがTRailDataではありません");
    }
}

} // namespace
} // namespace kel
