// Widening layouts where arcs meet lines or arcs, cross-fall rules on
// curves, reversal of width data with its item, and the builder's curve
// adjustments.
#include "core/base/Stream.h"
#include "engine/section/AryLookup.h"
#include "engine/section/MACurve.h"
#include "engine/section/MAInputInfo.h"
#include "engine/section/OfkData.h"
#include "engine/section/OfkMst.h"
#include "engine/section/WR60Data.h"
#include "engine/section/tests/WRTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>

namespace kel {
namespace {

using test::CompWidth;
using test::LaneWidth;
using test::MakeAlignment;
using test::Shift;
using test::Slope;

struct Route : ::testing::Test {
    void Make(const std::vector<test::El>& els) {
        MakeAlignment(ara, els);
        item.InitData(0, 0, 4); // 1種1級, 60 km/h: lanes 3.0 m
        item.FEnbled = true;
        item.FAraData = &ara;
    }
    TARAData ara;
    TTeskWR60DATA item;
    TOfkData ofk;
};

// The arc length from BC at which the straight taper from the edge point
// b before BC touches the widened edge circle, found by bisection.
double TaperTouch(double R, double c, double d, double b) {
    const double r = R - c, q = r - d;
    // T(θ) on the circle of radius q; (T - P)·T = 0 where the line from P is tangent.
    auto f = [&](double t) {
        return (q * std::sin(t) + b) * q * std::sin(t) + (q * std::cos(t) - r) * q * std::cos(t);
    };
    double lo = 0, hi = 1.5;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (f(mid) < 0 ? lo : hi) = mid;
    }
    return R * lo;
}

TEST_F(Route, WheelPathRunInEndsWhereTheTaperTouchesTheWidenedEdge) {
    Make({{200, 1, 0, 0}, {100, 2, 60, 60}, {200, 1, 0, 0}});
    item.FFUKUData.FSFlg1 = 1;
    item.FFUKUData.FRinOpt4 = true;
    item.execute(ofk, 0);
    const double w = item.FFUKUData.WidthData.GetExtentWidth(60);
    ASSERT_EQ(w, 1.0);
    const double L = TaperTouch(60, 3.0, w, item.FFUKUData.FRinL1);
    ASSERT_GT(L, 1);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(LaneWidth(ofk, side, 200 - 8), 3.0, 1e-9);
        EXPECT_NEAR(LaneWidth(ofk, side, 200 + L), 3.0 + w, 1e-7);
        EXPECT_LT(LaneWidth(ofk, side, 200 + L - 0.5), 3.0 + w - 1e-3);
    }
    // The run-out at the arc's end mirrors it.
    EXPECT_NEAR(LaneWidth(ofk, 1, 300 - L), 3.0 + w, 1e-7);
    EXPECT_NEAR(LaneWidth(ofk, 1, 300 + 8), 3.0, 1e-9);
}

TEST_F(Route, WheelPathInputLengthIsCentredOnTheCurvePoint) {
    Make({{200, 1, 0, 0}, {100, 2, 60, 60}, {200, 1, 0, 0}});
    item.FFUKUData.FSFlg1 = 1;
    item.FFUKUData.FRinOpt3 = true; // no middle station with an input length
    item.execute(ofk, 0);
    // Input values stay with the record when the analysis is rebuilt.
    TAnalysisFukuData2& arc = item.FFUKUData.AnalysisFukuList2.Data[1];
    for (int s = 0; s < 2; ++s) {
        arc.SSLLF[s][0] = true;
        arc.SSLLIn[s][0] = 20;
    }
    item.execute(ofk, 0);
    ASSERT_TRUE(item.FFUKUData.AnalysisFukuList2.Data[1].SSLLF[1][0]);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(LaneWidth(ofk, side, 190), 3.0, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 200), 3.5, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 210), 4.0, 1e-12);
    }
}

TEST_F(Route, ReverseCurvesReturnToNoWideningAtTheJunction) {
    Make({{100, 1, 0, 0}, {100, 2, 60, 60}, {100, 2, -60, -60}, {100, 1, 0, 0}});
    item.execute(ofk, 0);
    const auto& first = item.FFUKUData.AnalysisFukuList2.Data[1];
    ASSERT_EQ(first.KKFlg[2], TARAData::cxRR);
    const double L = first.SSLL(0, 1);
    ASSERT_EQ(L, item.FFUKUData.FSLen);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(LaneWidth(ofk, side, 200 - L / 2), 4.0, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 200), 3.0, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 200 + L / 2), 4.0, 1e-12);
    }
    EXPECT_NEAR(Shift(ofk, 200 - L / 2), 1.0, 1e-12);
    EXPECT_NEAR(Shift(ofk, 200), 0.0, 1e-12);
    EXPECT_NEAR(Shift(ofk, 200 + L / 2), -1.0, 1e-12);
}

TEST_F(Route, RunoutBetweenArcsTakesSumOrDifferenceOfTheirWidenings) {
    struct Case {
        double r2;
        double len; // 60 km/h rows by 0.25 m: 10, 20, 30, 40, 50 ...
    };
    for (const Case& c : {Case{150, 30}, Case{-150, 50}}) {
        TARAData a;
        MakeAlignment(a, {{100, 1, 0, 0}, {100, 2, 60, 60}, {100, 2, c.r2, c.r2}, {100, 1, 0, 0}});
        TTeskWR60DATA x;
        x.InitData(0, 0, 4);
        x.FFUKUData.FSFlg2 = 1;
        x.FFUKUData.CreateAnalysisFuku(x.FHead, a);
        const auto& d = x.FFUKUData.AnalysisFukuList2.Data;
        ASSERT_EQ(d.size(), 4u);
        EXPECT_EQ(d[1].FDDSum[0], 1.0);
        EXPECT_EQ(d[2].FDDSum[0], 0.25);
        EXPECT_EQ(d[1].FSSLL[0][1], c.len) << c.r2;
        // The arc reached from the straight runs in by its whole widening (1.0 m).
        EXPECT_EQ(d[1].FSSLL[0][0], 40);
    }
}

TEST_F(Route, InnerTwoLanesAloneWidenOnASideOfFour) {
    Make({{100, 1, 0, 0}, {100, 2, 60, 60}, {100, 1, 0, 0}});
    TOfkMstBlock2& m = item.FHead.MstData;
    m.SetCount(0);
    m.SetCount(8);
    m.SetLCount(4);
    for (int i = 0; i < 8; ++i) {
        m.GetData(i).SetAWRTP(AWRTP_SY);
        m.GetData(i).dd = 3.0;
    }
    item.FFUKUData.CreateAnalysisFuku(item.FHead, ara);
    const auto& arc = item.FFUKUData.AnalysisFukuList2.Data[1];
    ASSERT_EQ(item.FFUKUData.AnalysisFukuList2.FkCount[0], 4);
    EXPECT_EQ(arc.FDD[0], (std::vector<double>{1.0, 1.0, 0, 0}));
    EXPECT_EQ(arc.FDDSum[1], 2.0);
    // Radii at the lane centres (left outside of a positive curve).
    EXPECT_EQ(arc.RRx[0][1], 60 + 4.5);
    EXPECT_EQ(arc.RRx[1][1], 60 - 4.5);
}

TEST_F(Route, PlainLayoutLaysALongRunInOnTheLine) {
    // The arc (30 m) is shorter than the run-in (50 m): it ends at BC.
    Make({{200, 1, 0, 0}, {30, 2, 60, 60}, {200, 1, 0, 0}});
    item.execute(ofk, 0);
    const double L = item.FFUKUData.AnalysisFukuList2.Data[1].SSLL(0, 0);
    ASSERT_GT(L, 30);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(LaneWidth(ofk, side, 200 - L), 3.0, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 200), 4.0, 1e-12);
    }
    // The outer side's pass writes twice the shift, the inner side's none.
    EXPECT_NEAR(Shift(ofk, 200), item.FFUKUData.AnalysisFukuList2.Data[1].FShift, 1e-12);
}

TEST_F(Route, ShortLineBetweenArcsUnderTheWheelPathRule) {
    // Arc, 5 m line (shorter than FRinL1), arc: the widening changes between
    // the middles of the two arcs.
    Make({{100, 1, 0, 0}, {40, 2, 60, 60}, {5, 1, 0, 0}, {40, 2, 60, 60}, {100, 1, 0, 0}});
    item.FFUKUData.FSFlg1 = 1;
    item.FFUKUData.FRinOpt1 = true;
    item.FFUKUData.CreateAnalysisFuku(item.FHead, ara);
    ASSERT_EQ(item.FFUKUData.AnalysisFukuList2.Data[1].KKFlgB, TARAData::cxRLR);
    // Only the second arc widened: exactly the straight-to-arc layout.
    item.FFUKUData.WidthData.SetDataCount(0);
    for (int v : {280, 150, 100, 70, 50})
        item.FFUKUData.WidthData.SetData(item.FFUKUData.WidthData.DataCount(), v);
    item.execute(ofk, 0);
    for (int side = 0; side < 2; ++side) {
        EXPECT_NEAR(LaneWidth(ofk, side, 120), 4.0, 1e-12);
        EXPECT_NEAR(LaneWidth(ofk, side, 165), 4.0, 1e-12);
    }
    // Same widening on both arcs: no change between them at all.
    EXPECT_NEAR(LaneWidth(ofk, 0, 142.5), 4.0, 1e-12);
}

TEST_F(Route, LinesOnlyKeepTheSectionAtTheRouteEnds) {
    Make({{150, 1, 0, 0}, {250, 1, 0, 0}});
    item.execute(ofk, 0);
    ASSERT_EQ(ofk.GetFkCounts(0, 0), 2);
    EXPECT_EQ(ofk.GetFK_Sta(0, 0, 0), 0);
    EXPECT_EQ(ofk.GetFK_Sta(0, 0, 1), 400);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(ofk.GetFK_DD(0, 0, r, 0, 0), 3.0);
    ASSERT_EQ(ofk.GetSlpCounts(0, 0), 2);
    EXPECT_EQ(ofk.GetSLP_Sta(0, 0, 1), 400);
    EXPECT_EQ(ofk.GetSlp_DATA(0, 0, 1, 0, 0), 2.0);
    EXPECT_EQ(ofk.GetSlp_DATA(0, 0, 1, 1, 0), -2.0);
}

TEST_F(Route, GeometricLayoutTapersThroughTheCurvePoint) {
    Make({{200, 1, 0, 0}, {100, 2, 60, 60}, {200, 1, 0, 0}});
    item.FFUKUData.FSFlg3 = 0;
    item.FFUKUData.ExOpt3 = false;
    item.execute(ofk, 0);
    // The inner (right) side: the taper of CalcTaperArc through BC.
    const auto& arc = item.FFUKUData.AnalysisFukuList2.Data[1];
    double L1 = 0, W = 0, L2 = 0;
    ASSERT_TRUE(CalcTaperArc(60, 60 - 3.0, arc.FDDSum[1], arc.SSLL(1, 0), L1, W, L2));
    EXPECT_NEAR(LaneWidth(ofk, 1, 200 - L1), 3.0, 1e-9);
    EXPECT_NEAR(LaneWidth(ofk, 1, 200), 3.0 + W, 1e-9);
    EXPECT_NEAR(LaneWidth(ofk, 1, 200 + L2), 4.0, 1e-9);
    EXPECT_EQ(Shift(ofk, 250), 0);
}

TEST_F(Route, NoseSectionsOfTheWidening) {
    Make({{100, 1, 0, 0}, {50, 3, 0, 60}, {100, 2, 60, 60}, {50, 3, 60, 0}, {100, 1, 0, 0}});
    ara.Setinputflg(5);
    item.SetNoseData(0, true, 120, 0);
    item.execute(ofk, 0);
    TTeskWR62Data& f = item.FFUKUData;
    f.RestrainNoseSectionFuku(item);
    const auto& d = f.AnalysisFukuList2.Data;
    EXPECT_EQ(d[0].isNose, (std::array<std::int32_t, 3>{1, 1, 1}));
    EXPECT_EQ(d[1].isNose[0], 2);
    EXPECT_EQ(d[1].SSLLIn[0][0], 20);
    EXPECT_EQ(d[1].SSLLIn[1][0], 20);
    EXPECT_FALSE(d[1].SSLLF[0][0]);
    // The widths up to the nose point go back to the master's.
    f.ClearNoseSectionFuku(item, ofk, 0);
    for (double x : {0.0, 60.0, 120.0})
        EXPECT_NEAR(LaneWidth(ofk, 0, x), 3.0, 1e-12) << x;
    EXPECT_NEAR(LaneWidth(ofk, 0, 200), 4.0, 1e-12);
}

// --- cross-fall ---

TEST_F(Route, CrossFallTurnsOverTheEntryClothoid) {
    Make({{100, 1, 0, 0}, {50, 3, 0, 150}, {100, 2, 150, 150}, {50, 3, 150, 0}, {100, 1, 0, 0}});
    item.execute(ofk, 0);
    const double s = item.FSlpData.AnalysisSlpList2[1].Slp();
    ASSERT_GT(s, 2);
    // From the element stations alone: the outer side turns linearly from
    // +2 at TS to -s at SC; the inner side keeps -2 until the section is a
    // plane at the flat point.
    const double flat = 100 + 50 * 4 / (2 + s);
    for (int x = 100; x <= 150; ++x) {
        ASSERT_NEAR(Slope(ofk, 0, x), 2 - (2 + s) * (x - 100) / 50.0, 1e-9) << x;
        const double right = x <= flat ? -2.0 : -2 - (s - 2) * (x - flat) / (150 - flat);
        ASSERT_NEAR(Slope(ofk, 1, x), right, 1e-9) << x;
    }
    for (int x = 150; x <= 250; x += 10)
        ASSERT_NEAR(Slope(ofk, 1, x), -s, 1e-12);
}

TEST_F(Route, CrossFallRunInLongerThanHalfTheArcEndsAtItsStart) {
    Make({{200, 1, 0, 0}, {20, 2, 150, 150}, {200, 1, 0, 0}});
    item.execute(ofk, 0);
    const auto& arc = item.FSlpData.AnalysisSlpList2[1];
    const double L = arc.SlpLen(0);
    ASSERT_GT(L / 2, 10);
    EXPECT_NEAR(Slope(ofk, 0, 200 - L), 2.0, 1e-12);
    EXPECT_NEAR(Slope(ofk, 0, 200), -arc.Slp(), 1e-12);
    EXPECT_NEAR(arc.FSlpLs2[0], L, 1e-12);
}

TEST_F(Route, HighSideShoulderOfAOneWaySectionFallsOutwardsAtMostTwoPercent) {
    Make({{200, 1, 0, 0}, {300, 2, 150, 150}, {200, 1, 0, 0}});
    item.FHead.FOPT3 = 1;
    item.FHead.FOPT4 = 1;
    item.execute(ofk, 0);
    const auto& arc = item.FSlpData.AnalysisSlpList2[1];
    ASSERT_EQ(arc.SlpFlgB(), TTeskWR63Data::SlpRDown);
    const double s = arc.Slp();
    ASSERT_GT(s, 2);
    EXPECT_NEAR(Slope(ofk, 0, 350, 0), -s, 1e-12);
    EXPECT_NEAR(Slope(ofk, 1, 350, 0), -s, 1e-12);
    EXPECT_NEAR(Slope(ofk, 0, 350, 1), 2.0, 1e-12);
    EXPECT_NEAR(Slope(ofk, 1, 350, 1), -s, 1e-12);
}

TEST(CrossFallAnalysis, LimitRadiusAndCaps) {
    TARAData a;
    MakeAlignment(a,
                  {{100, 1, 0, 0}, {100, 2, 3000, 3000}, {100, 1, 0, 0}, {100, 2, 150, 150}, {100, 1, 0, 0}});
    TTeskWR60DATA x;
    x.InitData(0, 0, 4);
    x.FSlpData.CreateAnalysisList(x, a);
    const auto& L = x.FSlpData.AnalysisSlpList2;
    ASSERT_EQ(L.size(), 5u);
    // 3000 m reaches the 60 km/h table's limit radius (2000 m): a straight.
    EXPECT_EQ(L[1].SlpFlgB(), TTeskWR63Data::SlpYama);
    EXPECT_EQ(L[1].Slp(), 2.0);
    // 150 m asks for 8 % (the table), lowered to the lanes' greatest 6 %.
    EXPECT_EQ(L[3].SlpFlgB(), TTeskWR63Data::SlpRDown);
    EXPECT_EQ(L[3].Slp(), 6.0);
    // Without a limit every arc is superelevated.
    x.FSlpData.SlpOpt2 = 0;
    x.FSlpData.CreateAnalysisList(x, a);
    EXPECT_EQ(x.FSlpData.AnalysisSlpList2[1].SlpFlgB(), TTeskWR63Data::SlpRDown);
}

TEST(CrossFallAnalysis, OneWayStraightTakesTheSharperNeighbour) {
    struct Case {
        double r1, r2;
        int flag;
    };
    for (const Case& c : {Case{200, -100, TTeskWR63Data::SlpRUp}, Case{150, -150, TTeskWR63Data::SlpRDown},
                          Case{-150, 150, TTeskWR63Data::SlpRUp}}) {
        TARAData a;
        MakeAlignment(a, {{100, 2, c.r1, c.r1}, {100, 1, 0, 0}, {100, 2, c.r2, c.r2}});
        TTeskWR60DATA x;
        x.InitData(0, 0, 4);
        x.FHead.FOPT3 = 1;
        x.FSlpData.CreateAnalysisList(x, a);
        ASSERT_EQ(x.FSlpData.AnalysisSlpList2.size(), 3u);
        EXPECT_EQ(x.FSlpData.AnalysisSlpList2[1].SlpFlgB(), c.flag) << c.r1 << " " << c.r2;
    }
}

TEST_F(Route, RampNoseAtTheStartTakesTheNoseSlope) {
    Make({{200, 1, 0, 0}, {300, 2, 150, 150}, {200, 1, 0, 0}});
    ara.Setinputflg(5);
    item.SetNoseData(0, true, 50, -3.0);
    item.execute(ofk, 0);
    // The first row moves to the nose point.
    EXPECT_EQ(ofk.GetSLP_Sta(0, 0, 0), 50);
    for (double x : {0.0, 25.0, 50.0})
        for (int side = 0; side < 2; ++side)
            EXPECT_NEAR(Slope(ofk, side, x), -3.0, 1e-12) << x;
    // From the next row on the run-in to the curve holds.
    const double f = ofk.GetSLP_Sta(0, 0, 1);
    EXPECT_GT(f, 50);
    EXPECT_NEAR(Slope(ofk, 0, f), 2.0, 1e-12);
}

TEST_F(Route, ClothoidsMeetingAtTheirApexMakeOneCurve) {
    Make({{100, 1, 0, 0}, {50, 3, 0, 60}, {50, 3, 60, 0}, {100, 1, 0, 0}});
    item.execute(ofk, 0);
    const auto& L = item.FSlpData.AnalysisSlpList2;
    ASSERT_EQ(L.size(), 3u);
    EXPECT_EQ(L[1].SyuNo, (std::array<std::int32_t, 3>{1, -1, 2}));
    EXPECT_EQ(L[1].RR, 60);
    ASSERT_EQ(item.FFUKUData.AnalysisFukuList2.Data.size(), 3u);
    for (int x = 100; x <= 200; x += 5) {
        const double expect = 3.0 + (x <= 150 ? (x - 100) / 50.0 : (200 - x) / 50.0);
        ASSERT_NEAR(LaneWidth(ofk, 0, x), expect, 1e-9) << x;
    }
}

TEST(CrossFallAnalysis, ReversalMirrorsTheElementIndexes) {
    TARAData a;
    MakeAlignment(a, {{100, 2, 200, 200}, {100, 1, 0, 0}, {100, 2, -300, -300}});
    TTeskWR60DATA x;
    x.InitData(0, 0, 4);
    x.FSlpData.CreateAnalysisList(x, a);
    auto& L = x.FSlpData.AnalysisSlpList2;
    ASSERT_EQ(L.size(), 3u);
    L[0].SlpLenF[1] = true;
    L[0].SlpLenIN[1] = 33;
    const auto before = L;
    x.FSlpData.ReverseSta(0, 300);
    ASSERT_EQ(L.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& o = before[2 - i];
        EXPECT_EQ(L[i].SyuNo[1], 2 - o.SyuNo[1]);
        EXPECT_EQ(L[i].RR, -o.RR);
        EXPECT_EQ(L[i].KKFlg[0], o.KKFlg[2]);
    }
    EXPECT_EQ(L[0].FSlpFlgB, TTeskWR63Data::SlpRDown); // was the right-rising -300 m curve
    EXPECT_TRUE(L[2].SlpLenF[0]);
    EXPECT_EQ(L[2].SlpLenIN[0], 33);
}

TEST(CrossFallAnalysis, OlderRecordsLackTheListAndTheSwitches) {
    TARAData a;
    MakeAlignment(a, {{100, 1, 0, 0}, {100, 2, 200, 200}, {100, 1, 0, 0}});
    TTeskWR60DATA x;
    x.InitData(0, 0, 4);
    x.FSlpData.CreateAnalysisList(x, a);
    const size_t n = x.FSlpData.AnalysisSlpList2.size();
    ASSERT_EQ(n, 3u);
    TMemoryStream ms;
    x.FSlpData.SaveToStream(ms);
    std::vector<std::uint8_t> b = ms.Bytes();
    // Items 17 to 21: the list (name, count, 77 bytes an entry), 8 + 4 + 1 + 1.
    const size_t tail = 4 + 17 + 4 + 77 * n + 14;
    b.resize(b.size() - tail);
    const std::uint32_t len = static_cast<std::uint32_t>(b.size() - 4);
    std::memcpy(b.data(), &len, 4);
    TTeskWR63Data back;
    TMemoryStream in(b.data(), b.size());
    back.LoadFromStream(in);
    EXPECT_TRUE(back.AnalysisSlpList2.empty());
    EXPECT_FALSE(back.SlpOPTAxA);
    EXPECT_FALSE(back.SlpOPTRxR);
    EXPECT_EQ(back.bRate1, x.FSlpData.bRate1);
}

// --- reversal of width data with its item ---

TEST_F(Route, ReversedWidthDataMirrorsTheEvaluatedSections) {
    Make({{100, 1, 0, 0}, {50, 3, 0, 60}, {100, 2, 60, 60}, {50, 3, 60, 0}, {100, 1, 0, 0}});
    item.execute(ofk, 0);
    TOfkData rev;
    rev.Assign(ofk);
    rev.ExtList().SetCount(1);
    rev.ExtList().AddExtData(0, item);
    rev.ReverseSta(0, 400);
    for (int x = 0; x <= 400; x += 5) {
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(CompWidth(rev, 0, k, 400 - x), CompWidth(ofk, 1, k, x), 1e-9) << x;
            ASSERT_NEAR(CompWidth(rev, 1, k, 400 - x), CompWidth(ofk, 0, k, x), 1e-9) << x;
        }
        ASSERT_NEAR(Shift(rev, 400 - x), -Shift(ofk, x), 1e-9) << x;
        // Cross-falls are gradients from left to right: a side's slope turns
        // its sign when the side changes.
        for (int k = 0; k < 3; ++k) {
            ASSERT_NEAR(Slope(rev, 0, 400 - x, k), -Slope(ofk, 1, x, k), 1e-9) << x;
            ASSERT_NEAR(Slope(rev, 1, 400 - x, k), -Slope(ofk, 0, x, k), 1e-9) << x;
        }
    }
    TTeskWR60DATA back;
    ASSERT_TRUE(rev.ExtList().WriteExtData(0, back));
    EXPECT_EQ(back.FHead.MstData.LCount(), item.FHead.MstData.RCount());
    EXPECT_EQ(back.FFUKUData.AnalysisFukuList2.Data.size(), item.FFUKUData.AnalysisFukuList2.Data.size());
}

// --- the head's section ---

TEST(TransitionHead, SectionFromTheSetupAndTheBuilder) {
    TTeskWR61Head h;
    h.InitData(2, 0, 4); // 1種3級
    h.InitMstData();
    TMASect sect;
    CreateSect(h.CustomInfo, &sect, 0, 0);
    ASSERT_EQ(h.MstData.Count(), sect.Count());
    EXPECT_EQ(h.MstData.LCount(), sect.LCount());
    for (int i = 0; i < sect.Count(); ++i) {
        EXPECT_EQ(h.MstData.GetData(i).FAWRTP, SectKindToAwrtp(sect.GetnAttr(i)));
        EXPECT_EQ(h.MstData.GetData(i).dd, sect.GetdWidth(i));
    }
    EXPECT_EQ(SectKindToAwrtp(0x101), AWRTP_CS);
    EXPECT_EQ(SectKindToAwrtp(0x302), AWRTP_RO);
    EXPECT_EQ(SectKindToAwrtp(0x405), AWRTP_EV);
    EXPECT_EQ(SectKindToAwrtp(0x999), AWRTP_OH);

    // 4種1級 takes the standard section; a ramp the first template of its standard.
    h.InitData(11, 0, 4);
    h.SetRsFlgToMstData();
    EXPECT_EQ(h.MstData.Count(), 6);
    h.InitData(16, 0, 4);
    h.FOPT1 = 0;
    h.SetRsFlgToMstData();
    EXPECT_EQ(h.MstData.DanName(), "ランプB規格(1方向1車線)");
    EXPECT_EQ(h.FOPT1, 2);
}

TEST(TransitionHead, ItemFromTheBuilderInput) {
    TMAInputInfo in;
    in.InitData(0x20, 0);
    in.Kmh = 4;
    in.bSpread3 = true;
    TTeskWR60DATA x;
    x.Assign(in);
    EXPECT_TRUE(x.FEnbled);
    EXPECT_EQ(x.FHead.FrsFlg, 6);
    EXPECT_EQ(x.FHead.FOPT1, 2);
    EXPECT_EQ(x.FHead.FOPT4, 0);
    const TMASect& s = in.OrgSect();
    ASSERT_EQ(x.FHead.MstData.Count(), s.Count());
    EXPECT_EQ(x.FHead.MstData.LCount(), s.LCount());
    for (int i = 0; i < s.Count(); ++i) {
        const TOfkMstBlock2::TData& c = x.FHead.MstData.GetData(i);
        EXPECT_EQ(c.FAWRTP, MasterKindOf(s.GetnAttr(i)));
        EXPECT_EQ(c.dd, s.GetdWidth(i));
        EXPECT_EQ(c.KK, s.GetdSlpLine(i));
        EXPECT_EQ(c.KKMax, s.GetdSlpCurve(i));
    }
    EXPECT_EQ(x.FFUKUData.LastSelectID, in.WidthData().ID());
    EXPECT_EQ(x.FFUKUData.FSLen, 50);
    EXPECT_EQ(x.FSlpData.bRate1, 125);
    EXPECT_EQ(x.FSlpData.SlpOPt3, 10);
}

// --- builder curve adjustments ---

int GroupOf(const TMASlp& slp, TLRFlg side, int attr) {
    for (int g = 0; g < slp.Count(); ++g) {
        const TMASlpRec& r = slp.GetItems(g);
        if (r.nLRFlg == side && !r.IdxList.empty() && slp.WList()->GetnAttr(r.IdxList.front()) == attr)
            return g;
    }
    return -1;
}

TEST(BuilderCurves, SignedGroupSlopes) {
    TMAInputInfo in;
    in.InitData(0x20, 0); // lanes, shoulders and a path for walkers and cyclists
    TMASlp& slp = in.OrgSlp();
    const int laneL = slp.ShaIdx[0], laneR = slp.ShaIdx[1];
    const int walkL = GroupOf(slp, lfL, 1029);
    ASSERT_GE(walkL, 0);
    slp.UseLineSlope();
    slp.AdjustSigned(4, 0);
    EXPECT_EQ(slp.GetSlpLine(laneL), 2.0);
    EXPECT_EQ(slp.GetSlpLine(laneR), -2.0);
    EXPECT_EQ(slp.GetSlpLine(walkL), -2.0);

    struct Case {
        double dR, curve, expect;
    };
    for (const Case& c :
         {Case{400, 6.0, -5.0}, Case{-400, 6.0, 5.0}, Case{400, 3.0, -3.0}, Case{300, 6.0, -6.0}}) {
        slp.SetSlp_Curve(laneL, c.curve);
        slp.SetSlp_Curve(laneR, c.curve);
        slp.UseCurveSlope();
        slp.AdjustSigned(4, c.dR);
        EXPECT_EQ(slp.GetSlpCurve(laneL), c.expect) << c.dR;
        EXPECT_EQ(slp.GetSlpCurve(laneR), c.expect) << c.dR;
    }
}

TEST(BuilderCurves, LaneWideningAndShift) {
    TMAInputInfo in;
    in.InitData(0x02, 0); // two lanes a side
    TMASect& s = in.OrgSect();
    std::vector<double> before;
    for (int i = 0; i < s.Count(); ++i)
        before.push_back(s.GetdWidth(i));
    s.shaExpand(0.0, 0.5);
    for (int i = 0; i < s.Count(); ++i)
        EXPECT_EQ(s.GetdWidth(i), before[static_cast<size_t>(i)]);
    in.bSpread2 = true;
    s.shaExpand(200, 0.5);
    EXPECT_EQ(s.Shift, 1.0);
    for (int i = 0; i < s.Count(); ++i)
        EXPECT_EQ(s.GetdWidth(i), before[static_cast<size_t>(i)] + (s.GetnAttr(i) == kMaLane ? 0.5 : 0.0));
    // One side only: the curve's side.
    in.bSpread3 = true;
    s.shaExpand(-200, 0.5);
    for (int i = 0; i < s.Count(); ++i)
        if (s.GetnAttr(i) == kMaLane)
            EXPECT_EQ(s.GetdWidth(i), before[static_cast<size_t>(i)] + (s.IsLeft(i) ? 1.0 : 0.5));
}

// Design-standard tables by speed: 60 km/h as the standard has it, every
// radius 1 m larger, so that a table read for another speed shows.
bool Tables(int speed, TSuperElevRadiiLists& out, std::vector<int>* asked) {
    if (asked)
        asked->push_back(speed);
    if (speed == 60) {
        out.ENKA1 = {121, 151, 191, 231, 271, 331, 421, 561, 801, 2001};
        out.ENKA2 = {0, 1371};
        return true;
    }
    if (speed == 50) {
        out.ENKA1 = {80, 100, 130, 160, 200, 240, 310, 410, 590, 1300};
        out.ENKA2 = {0, 1000};
        return true;
    }
    return false;
}

TEST(BuilderCurves, DesignStandardTablesAreTakenBySpeed) {
    std::vector<int> asked;
    const TDesignStandardLookup lookup = [&](int v, TSuperElevRadiiLists& o) { return Tables(v, o, &asked); };
    const std::array<double, 11> row = GetSuperElevRadii(&lookup, 4);
    EXPECT_EQ(asked, std::vector<int>{60});
    EXPECT_EQ(row, (std::array<double, 11>{2001, 1371, 801, 561, 421, 331, 271, 231, 191, 151, 121}));
    // 2000 m is below the table's first radius: one step up from the normal cross-fall.
    EXPECT_EQ(GetSuperElevation(&lookup, 4, 2000, false), 2.0);
    EXPECT_EQ(GetSuperElevation(&lookup, 4, 600, false), 3.0);
    EXPECT_EQ(GetSuperElevation(&lookup, 4, 560, false), 4.0);
    // A speed without a table takes the built-in row.
    EXPECT_EQ(GetSuperElevation(&lookup, 7, 2300, false), 2.0);
    TMAInputInfo in;
    in.Kmh = 4;
    EXPECT_EQ(in.GetSlpMaxRR(), 0);
    in.RefAryData = [](int v, TSuperElevRadiiLists& o) { return Tables(v, o, nullptr); };
    EXPECT_EQ(in.GetSlpMaxRR(), 2000);
}

TEST(BuilderCurves, StraightBetweenCurvesBecomesAFlatCircle) {
    TARAData a;
    MakeAlignment(a, {{100, 2, 400, 400}, {50, 1, 0, 0}, {100, 2, 300, 300}, {100, 2, -200, -200}});
    TMAInputInfo in;
    in.Kmh = 4;
    in.RefAryData = [](int v, TSuperElevRadiiLists& o) { return Tables(v, o, nullptr); };
    in.GetwkARA(&a.Memory(), true);
    ASSERT_NE(in.wkARA(), nullptr);
    const TTeskSYU& w = *in.wkARA();
    ASSERT_GE(w.nn, 3);
    EXPECT_EQ(w.data[1].curve, 2);
    EXPECT_EQ(w.data[1].sr, in.GetSlpMaxRR());
    EXPECT_EQ(w.data[1].er, in.GetSlpMaxRR());
    EXPECT_EQ(w.data[0].sr, 400);
}

TEST(BuilderCurves, WorkAlignmentDropsShortStraights) {
    TARAData a;
    MakeAlignment(a, {{100, 2, 200, 200}, {0.6, 1, 0, 0}, {100, 2, 300, 300}, {100, 1, 0, 0}});
    TMAInputInfo in;
    in.GetwkARA(&a.Memory(), false);
    ASSERT_NE(in.wkARA(), nullptr);
    const TTeskSYU& w = *in.wkARA();
    double total = 0;
    for (int i = 0; i < w.nn; ++i) {
        total += w.data[i].len;
        EXPECT_FALSE(w.data[i].curve == 1 && w.data[i].len > 0 && w.data[i].len < 1.0);
    }
    EXPECT_NEAR(total, 300.6, 1e-9);
    EXPECT_LT(w.nn, a.nn());
    // Without an alignment nothing is made.
    in.GetwkARA(nullptr, false);
    EXPECT_EQ(in.wkARA(), nullptr);
}

// The route's design-check data serve the builder: the table is found by its
// design speed (the next higher speed when none matches), never by position.
TEST(BuilderCurves, DesignCheckDataGiveTheTableOfTheSpeed) {
    TARYDATA ary;
    TKikaMstData& d = ary.CURDATA().PDATA();
    d.MSTTBL.assign(2, TKikaMstTBL{});
    d.TBL_nn = 2;
    const int speeds[2] = {80, 60};
    for (int i = 0; i < 2; ++i) {
        TKikaMstTBL& t = d.MSTTBL[size_t(i)];
        t.SPEED.DATA = speeds[i];
        for (int k = 0; k < 10; ++k) {
            DATACHECK c;
            c.DATA = speeds[i] * 100 - k;
            t.ENKA1.push_back(c);
            c.DATA = -c.DATA;
            t.ENKA2.push_back(c);
        }
    }
    const TDesignStandardLookup lookup = DesignStandardLookup(ary);
    TSuperElevRadiiLists out;
    ASSERT_TRUE(lookup(60, out));
    ASSERT_EQ(out.ENKA1.size(), 10u);
    EXPECT_EQ(out.ENKA1[0], 6000);
    EXPECT_EQ(out.ENKA2[9], -5991);
    ASSERT_TRUE(lookup(70, out));
    EXPECT_EQ(out.ENKA1[0], 8000);

    TMAInputInfo in;
    in.Kmh = 4; // 60 km/h in the standard list
    in.RefAryData = lookup;
    EXPECT_EQ(in.GetSlpMaxRR(), 5991 - 1.0);
}

} // namespace
} // namespace kel
