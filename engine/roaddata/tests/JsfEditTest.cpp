/*
 * Checks the operations that change a JSF block: adding, removing and sorting points, working out
 * values marked as derived, converting between curve lengths and radii, and reversing or moving
 * the stations. The tests compare the station and height pairs left behind, then look at what else
 * is tied to a point, such as its flags, grade, curve length and shifts. Some of these travel with
 * the point and others stay at their index, and the expectations fix which.
 */
#include "JsfTestSupport.h"
#include "RoadDataTestSupport.h"
#include "engine/roaddata/JsfData.h"

#include <cfloat>
#include <cmath>

namespace kel {
namespace {

using test::V;

using Pt = test::JsfPt;

// The point fields run station, height, curve length, radius, grade; trailing ones may be left
// out.
void Set(TJsfBlock& b, std::initializer_list<Pt> pts, int vflg = 1) {
    test::SetPoints(b, pts, vflg);
}

std::vector<std::array<double, 2>> Points(TJsfBlock& b) {
    std::vector<std::array<double, 2>> v;
    for (int i = 0; i < b.DataCount(); ++i)
        v.push_back({V(b.GetData2(i)->sta), V(b.GetData2(i)->hyoko)});
    return v;
}

TEST(JsfEdit, AppendInsertDelete) {
    TJsfBlock b;
    b.Memory()->nn = 0;
    // Appending to a block without points also creates a starting point at 0, 0. The grade is then
    // 5 / 50 * 100 = 10.
    b.AddSta(50, 5, 0, 0);
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {50, 5}}), Points(b));
    EXPECT_DOUBLE_EQ(10.0, V(b.GetData2(1)->slope));

    Set(b, {{0, 10}, {100, 12}});
    // DBL_MAX as the station asks for the midpoint of the segment: station 50 and height 11, not
    // the 0 passed in.
    EXPECT_TRUE(b.InsertSta(1, DBL_MAX, 0, 0, 0));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 10}, {50, 11}, {100, 12}}), Points(b));
    // A point can go in only between two others, and the first and last points cannot be deleted,
    // so the block keeps its ends.
    EXPECT_FALSE(b.InsertSta(0, 5, 5, 0, 0));
    EXPECT_FALSE(b.InsertSta(3, 5, 5, 0, 0));
    EXPECT_FALSE(b.DeleteSta(0));
    EXPECT_FALSE(b.DeleteSta(2));
    b.Setinpflg2(2, true);
    EXPECT_TRUE(b.DeleteSta(1));
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 10}, {100, 12}}), Points(b));
    EXPECT_TRUE(b.Getinpflg2(1)); // flags move with the point
    // The grade is worked out again across the closed gap: 2 / 100 * 100.
    EXPECT_DOUBLE_EQ(2.0, V(b.GetData2(1)->slope));
}

TEST(JsfEdit, OptimizationDropsPointsOnTheLine) {
    TJsfBlock b;
    Set(b, {{0, 10}, {50, 11, 20}, {100, 12, 30}, {200, 10}});
    EXPECT_TRUE(b.Optimization());
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 10}, {100, 12}, {200, 10}}), Points(b));
    // Curve lengths stay with their index, they do not travel with the points.
    EXPECT_EQ(20.0, V(b.GetData2(1)->vcl));
    EXPECT_EQ(30.0, V(b.GetData2(2)->vcl));
    EXPECT_FALSE(b.Optimization());
    EXPECT_EQ(3, b.DataCount());

    // A repeated point goes; a straight line keeps its two ends.
    Set(b, {{0, 10}, {0, 10}, {100, 12}, {200, 14}});
    EXPECT_TRUE(b.Optimization());
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 10}, {200, 14}}), Points(b));
}

TEST(JsfEdit, PurgeFlagsLastPointAndSort) {
    TJsfBlock b;
    Set(b, {{0, 0}, {10, 1}, {20, 2}, {30, 3}, {40, 4}});
    // Both bounds are included, so the points at 10 and 30 go along with everything outside them.
    b.PurgeSta(10, 30);
    EXPECT_EQ((std::vector<std::array<double, 2>>{{20, 2}}), Points(b)); // no minimum of two

    Set(b, {{0, 0}, {10, 1}, {20, 2}, {30, 3}});
    b.SetInpflgFixSt(1, true);
    b.SetInpflgFixEd(2, true);
    b.SetInpflgFixSt(3, true); // the last point never holds it
    EXPECT_FALSE(b.GetinpflgFixSt(3));
    b.DeleteARSt();
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {20, 2}, {30, 3}}), Points(b));
    // The end mark was set on index 2; it moved to index 1 with its point when the start-marked
    // point was removed, so station 20 is the one deleted here.
    b.DeleteAREd();
    EXPECT_EQ((std::vector<std::array<double, 2>>{{0, 0}, {30, 3}}), Points(b));

    Set(b, {{0, 0}, {100, 10, 40}, {200, 0}});
    // Refused because the last point is already at 200.
    EXPECT_FALSE(b.SetLastSta(200));
    EXPECT_FALSE(b.SetLastSta(110)); // inside the last curve
    // The last point moves along its grade of -10 percent, so 100 further on the height drops by
    // 10.
    EXPECT_TRUE(b.SetLastSta(300));
    EXPECT_EQ((std::array<double, 2>{300, -10}), Points(b).back());

    Set(b, {{30, 3}, {10, 1}, {20, 2}});
    b.SortData();
    EXPECT_EQ((std::vector<std::array<double, 2>>{{10, 1}, {20, 2}, {30, 3}}), Points(b));
    b.SetShiftCount(2);
    b.Shift()[0].sta = 9;
    b.Shift()[1].sta = 3;
    b.SortShift();
    EXPECT_EQ(3.0, V(b.Shift()[0].sta));
}

TEST(JsfEdit, ResolvingDerivedValues) {
    TJsfBlock b;
    Set(b, {{0, 10}, {100, 12}});
    // With no value marked as derived the check reports bits 8 and 1. Marking the grade of point 0
    // clears both, and the calculation then fills that grade in from the two points.
    EXPECT_EQ(9, b.ChkCalcInpFlg());
    b.setinpflg3(0, true);
    EXPECT_EQ(0, b.ChkCalcInpFlg());
    b.CalcJsfData(-1, -1);
    EXPECT_DOUBLE_EQ(2.0, V(b.GetData2(0)->slope));

    // Station and height of P1 from the two grade lines.
    Set(b, {{0, 10, 0, 0, 2}, {150, 0, 0, 0, -2}, {200, 10}});
    b.Setinpflg1(1, true);
    b.Setinpflg2(1, true);
    EXPECT_TRUE(b.IsPLANHData());
    EXPECT_EQ(0, b.ChkCalcInpFlg());
    b.CalcJsfData(-1, -1);
    EXPECT_EQ((std::array<double, 2>{100, 12}), Points(b)[1]);

    // Parallel grades never cross: the values stay and the check tells so.
    Set(b, {{0, 10, 0, 0, 2}, {150, 7, 0, 0, 2}, {200, 10}});
    b.Setinpflg1(1, true);
    b.Setinpflg2(1, true);
    EXPECT_NE(0, b.ChkCalcInpFlg() & 2);
    b.CalcJsfData(-1, -1);
    EXPECT_EQ((std::array<double, 2>{150, 7}), Points(b)[1]);

    // Height of P1 forward from P0 along its grade, station of P2 backward.
    Set(b, {{0, 10, 0, 0, 1.5}, {100, 0, 0, 0, 0}, {200, 11.5}});
    // Only the height is marked, so the station stays at 100 and the height becomes 10 + 1.5 * 100
    // / 100.
    b.Setinpflg2(1, true);
    b.CalcJsfData(-1, -1);
    EXPECT_DOUBLE_EQ(11.5, V(b.GetData2(1)->hyoko));
}

TEST(JsfEdit, CurveLengthsAndRadii) {
    TJsfBlock b;
    // Grades 2 and -2: length = radius x 4 / 100.
    Set(b, {{0, 0}, {100, 2, 0, 932.5}, {200, 0}});
    b.Setvflg(2);
    // 932.5 * 4 / 100 = 37.3 goes up to 38, while 950 gives exactly 38 and stays there.
    b.CalcVclVcR(-1, false, false);
    EXPECT_EQ(38.0, V(b.GetData2(1)->vcl)); // 37.3 up to an even metre
    Set(b, {{0, 0}, {100, 2, 0, 950}, {200, 0}});
    b.Setvflg(2);
    b.CalcVclVcR(-1, false, false);
    EXPECT_EQ(38.0, V(b.GetData2(1)->vcl));
    // A given length is kept unless its flag matches the argument.
    Set(b, {{0, 0}, {100, 2, 30, 950}, {200, 0}});
    b.Setvflg(2);
    b.CalcVclVcR(-1, false, true);
    EXPECT_EQ(30.0, V(b.GetData2(1)->vcl));
    b.CalcVclVcR(-1, false, false);
    EXPECT_EQ(38.0, V(b.GetData2(1)->vcl));

    Set(b, {{0, 0}, {100, 2, 0, 1000}, {200, 0}});
    b.Setvflg(0);
    b.CalcVclVcR(-1, false, false);
    EXPECT_DOUBLE_EQ(40.0, V(b.GetData2(1)->vcl));
    b.GetData2(1)->vcl = 60;
    // With the second argument true the conversion runs the other way: radius = 60 * 100 / 4 =
    // 1500.
    b.CalcVclVcR(0, true, false);
    EXPECT_DOUBLE_EQ(1500.0, V(b.GetData2(1)->vcr));
    // Fills the missing grade of point 1 from the heights and arrives at the same radius.
    b.CalcVCRLandXML();
    EXPECT_DOUBLE_EQ(-2.0, V(b.GetData2(1)->slope));
    EXPECT_DOUBLE_EQ(1500.0, V(b.GetData2(1)->vcr));
}

TEST(JsfEdit, ReverseKeepsHeightsAndShiftMoves) {
    TJsfData j;
    j.SetBlockCount(1);
    TJsfBlock& b = *j.GetData(0);
    Set(b, {{0, 10, 0, 0, 2}, {100, 12, 40, 0, -2}, {200, 10}});
    b.setinpflg3(0, true);
    b.SetShiftCount(1);
    b.Shift()[0].sta = 150;
    b.Shift()[0].hs = 0.3;
    TJsfBlock before;
    // A copy taken before the reversal, since the block is changed in place and the old heights
    // are needed for comparison.
    before.AssignBlock(*b.Memory());
    j.ReverseSta(0, 200);
    TJsfBlock& r = *j.GetData(0);
    // The shift of 0.3 held from 150 to the end. Reversed, that stretch is 0 to 50, so it needs
    // one shift to start it and an opposite one at 50 to end it.
    ASSERT_EQ(2, r.ShiftCount());
    EXPECT_EQ(0.0, V(r.Shift()[0].sta));
    EXPECT_DOUBLE_EQ(0.3, V(r.Shift()[0].hs));
    EXPECT_EQ(50.0, V(r.Shift()[1].sta));
    EXPECT_DOUBLE_EQ(-0.3, V(r.Shift()[1].hs));
    EXPECT_DOUBLE_EQ(2.0, V(r.GetData2(0)->slope)); // the grade of the segment 200..100, reversed
    EXPECT_TRUE(r.Getinpflg3(1));                   // the derived mark follows its segment
    // The samples cover plain grade, the curve and the shifted stretch; station s of the old
    // profile is 200 - s in the new one.
    for (double s : {10.0, 70.0, 95.0, 120.0, 180.0})
        EXPECT_NEAR(before.GetKeikaku(s, true), r.GetKeikaku(200 - s, true), 1e-9) << s;

    j.ShiftSta(0, 1000);
    EXPECT_EQ(1000.0, V(j.GetData(0)->GetData2(0)->sta));
    // Shift stations move together with the points; otherwise the steps would fall at the wrong
    // place on the profile.
    EXPECT_EQ(1050.0, V(j.GetData(0)->Shift()[1].sta));
}

} // namespace
} // namespace kel
