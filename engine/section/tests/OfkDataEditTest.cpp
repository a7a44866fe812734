/*
 * Exercises the editing operations of TOfkData: searching, inserting, deleting, sorting and
 * reducing rows, splitting and reordering areas, changing masters and component lines, and
 * building the derived tables. Each test fills area 0 of a fresh fixture through Rows or FillArea,
 * edits it and reads it back, with indices generally running block, area, row, side (0 left, 1
 * right), component. Edits build on one another within a test, so later expectations depend on the
 * steps before them. A flag of 1 marks a value as calculated from its neighbours and 0 marks it as
 * entered. Most operations keep the first and last rows at 0, since a calculated value needs an
 * entered one on both sides.
 */
#include "engine/section/OfkData.h"

#include "OfkTestSupport.h"
#include "engine/section/OfkRecords.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kel;
using namespace kel::test;

namespace {

// One block, one area with one lane and one shoulder per side.
class OfkEdit : public ::testing::Test {
protected:
    void SetUp() override {
        d.SetBlockCount(1);
        d.SetAreaCounts(0, 1);
        m = MakeMaster({{AWRTP_SY, 3}, {AWRTP_RO, 1}}, {{AWRTP_SY, 3}, {AWRTP_RO, 1}});
    }
    // A row reads station, shift, left widths, right widths, and the widths must match the
    // components of m: lane first, then shoulder.
    void Rows(const std::vector<FkRow>& rows) { FillArea(d, 0, 0, m, rows); }
    std::vector<double> Stations() const {
        std::vector<double> s;
        for (int i = 0; i < d.GetFkCounts(0, 0); ++i)
            s.push_back(d.GetFK_Sta(0, 0, i));
        return s;
    }
    TOfkData d;
    TOfkMstData m;
};

TEST_F(OfkEdit, SearchAndInsertRows) {
    Rows({{0, 0, {3, 1}, {3, 1}}, {20, 0, {3, 1}, {3, 1}}, {40, 2, {5, 1}, {3, 3}}});
    // A hit tolerates a small difference in station. A miss returns -(insert position) - 1: 30
    // belongs before row 2 and gives -3, and 50 belongs after the last row and gives -4. An area
    // that does not exist gives -1.
    EXPECT_EQ(d.FKSearch(0, 0, 20.0000005), 1);
    EXPECT_EQ(d.FKSearch(0, 0, 30), -3);
    EXPECT_EQ(d.FKSearch(0, 0, 50), -4);
    EXPECT_EQ(d.FKSearch(0, 5, 50), -1);
    // At an existing station: nothing added.
    EXPECT_TRUE(d.FkInsert2(0, 0, -1, 20, true));
    EXPECT_EQ(d.GetFkCounts(0, 0), 3);
    // Between rows: interpolated, flagged.
    EXPECT_TRUE(d.FkInsert2(0, 0, -1, 30, true));
    EXPECT_EQ(Stations(), (std::vector<double>{0, 20, 30, 40}));
    // 30 lies halfway between 20 and 40, so the shift is (0 + 2) / 2 = 1 and the left lane (3 + 5)
    // / 2 = 4.
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 2), 1.0);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 2, 0, 0), 4.0);
    EXPECT_EQ(d.GetFK_FLG(0, 0, 2, 1, 1), 1);
    // At row 0: copies row 1, all flags 0.
    EXPECT_TRUE(d.FkInsert2(0, 0, 0, -10, true));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 0, 0), 3.0);
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 0), 0);
    // Appending copies the last row.
    EXPECT_TRUE(d.FkInsert2(0, 0, 99, 60, false));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 5, 1, 1), 3.0);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 0, 5), 60);
}

TEST_F(OfkEdit, CrossFallAndSurfaceInsert) {
    Rows({{0, 0, {3, 1}, {3, 1}}});
    d.SetSlpCounts(0, 0, 3);
    const double st[] = {0, 10, 30};
    for (int i = 0; i < 3; ++i) {
        d.SetSLP_sta(0, 0, i, st[i]);
        d.SetSlp_DATA(0, 0, i, 0, 0, 2.0 * i);
    }
    // No station is passed: the new row goes midway between its neighbours, (10 + 30) / 2 = 20,
    // and its value is the mean of 2 and 4.
    EXPECT_TRUE(d.slpInsert(0, 0, 2, true));
    EXPECT_DOUBLE_EQ(d.GetSLP_Sta(0, 0, 2), 20);
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 0, 2, 0, 0), 3.0);
    EXPECT_EQ(d.GetSlp_Flg(0, 0, 2, 0, 0), 1);
    d.SetSfdCounts(0, 0, 2);
    d.SetSFD_sta(0, 0, 1, 10);
    d.SetSFD_WIDTH(0, 0, 1, 1, 2.0);
    EXPECT_TRUE(d.sfdInsert(0, 0, 1));
    // The new row lies midway between 0 and 10, and its right width is the mean of 0 and 2.
    EXPECT_DOUBLE_EQ(d.GetSFD_Sta(0, 0, 1), 5);
    EXPECT_DOUBLE_EQ(d.GetSFD_WIDTH(0, 0, 1, 1), 1.0);
    EXPECT_EQ(d.GetSFD_FlgW(0, 0, 1, 0), 1);
    // There are three rows now, so index 3 is one past the end. Unlike FkInsert2, this insert does
    // not append.
    EXPECT_FALSE(d.sfdInsert(0, 0, 3));
}

TEST_F(OfkEdit, DeleteAndExchangeKeepEndRowsKeyed) {
    Rows({{0, 0, {3, 1}, {3, 1}}, {10, 0, {3, 1}, {3, 1}}, {20, 0, {4, 1}, {3, 1}}});
    d.SetFK_SFLG(0, 0, 1, 1);
    d.SetFK_FLG(0, 0, 1, 0, 0, 1);
    // Whole rows trade places, stations included, so the order is no longer rising; nothing is
    // sorted here.
    EXPECT_TRUE(d.FkExchange(0, 0, 0, 2));
    EXPECT_EQ(Stations(), (std::vector<double>{20, 10, 0}));
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 1), 1); // row 1 untouched
    EXPECT_TRUE(d.FkDelete(0, 0, 0));
    EXPECT_EQ(d.GetFkCounts(0, 0), 2);
    // Deleting row 0 moves the calculated row 1 to the front, where it has no row before it to be
    // calculated from. Its flags therefore turn to 0.
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 0), 0);
    EXPECT_EQ(d.GetFK_FLG(0, 0, 0, 0, 0), 0);
    // Two rows are left, so index 2 is out of range.
    EXPECT_FALSE(d.FkDelete(0, 0, 2));
}

TEST_F(OfkEdit, FlagSettersKeepEndRowsKeyed) {
    Rows({{0, 0, {3, 1}, {3, 1}}, {10, 0, {3, 1}, {3, 1}}, {20, 0, {3, 1}, {3, 1}}});
    d.SetSlpCounts(0, 0, 3);
    d.SetSfdCounts(0, 0, 3);
    for (int row : {0, 1, 2}) {
        // The same set call is made on every row, but it takes effect on the middle one alone; the
        // end rows still read 0.
        const int want = row == 1 ? 1 : 0;
        d.SetFK_SFLG(0, 0, row, 1);
        d.SetFK_FLG(0, 0, row, 1, 1, 1);
        d.SetSlp_Flg(0, 0, row, 0, 0, 1);
        d.SetSFD_FlgW(0, 0, row, 0, 1);
        d.SetSFD_FlgH(0, 0, row, 1, 1);
        EXPECT_EQ(d.GetFK_SFlg(0, 0, row), want);
        EXPECT_EQ(d.GetFK_FLG(0, 0, row, 1, 1), want);
        EXPECT_EQ(d.GetSlp_Flg(0, 0, row, 0, 0), want);
        EXPECT_EQ(d.GetSFD_FlgW(0, 0, row, 0), want);
        EXPECT_EQ(d.GetSFD_FlgH(0, 0, row, 1), want);
    }
    // Out of range: 0 and no change.
    EXPECT_EQ(d.GetFK_DD(0, 0, 0, 0, 2), 0.0);
    d.SetFK_DD(0, 0, 0, 0, 2, 9.0);
    EXPECT_EQ(d.GetSFD_WIDTH(0, 0, 0, 2), 0.0);
    // Width against the standard width.
    EXPECT_DOUBLE_EQ(d.GetFK_DX(0, 0, 0, 0, 0), 0.0);
    // Setting the difference changes the stored width: the standard 3 plus 0.25 gives 3.25.
    d.SetFK_DX(0, 0, 0, 0, 0, 0.25);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 0, 0), 3.25);
    // Row counts: cross-fall end rows become key rows, width rows keep theirs.
    d.SetFkCounts(0, 0, 2);
    // Row 1 was a flagged middle row and is now the last. Shrinking the count leaves its width
    // flags alone, whereas FkDelete resets them.
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 1), 1);
    d.SetSlpCounts(0, 0, 2);
    EXPECT_EQ(d.GetSlp_Flg(0, 0, 1, 0, 0), 0);
}

TEST_F(OfkEdit, RowTextAndKindLists) {
    TOfkMstData two = MakeMaster({{AWRTP_SY, 3.5}, {AWRTP_RS, 0.75}}, {{AWRTP_SY, 3.5}});
    FillArea(d, 0, 0, two, {{100, 0, {3.5, 0.75}, {3.5}}, {200, 0, {3, 0.5}, {3}}});
    // The fields are station, shift, left widths and right widths, with six decimals and no
    // blanks.
    EXPECT_EQ(d.GetFK_Txt(0, 0, 0), "100.000000,0.000000,3.500000,0.750000,3.500000");
    d.SetFK_Txt(0, 0, 1, d.GetFK_Txt(0, 0, 0));
    EXPECT_EQ(d.GetFK_Txt(0, 0, 1), d.GetFK_Txt(0, 0, 0));
    // A short or bad text changes nothing.
    const std::string before = d.GetFK_Txt(0, 0, 1);
    // This area needs five fields: station, shift, two left widths and one right.
    EXPECT_THROW(d.SetFK_Txt(0, 0, 1, "5,6,7"), EConvertError);
    // The first two fields are readable and the third is not. As the row must stay unchanged, the
    // whole text has to be converted before anything is stored.
    EXPECT_THROW(d.SetFK_Txt(0, 0, 1, "5,6,x,1,1"), EConvertError);
    EXPECT_EQ(d.GetFK_Txt(0, 0, 1), before);
    EXPECT_EQ(d.GetFK_Txt(0, 0, 7), "");
    std::vector<int> list;
    TOfkMstData kinds = MakeMaster({{AWRTP_SY, 3}, {AWRTP_RS, 1}}, {{AWRTP_SY, 3}});
    d.ChangeOfkMst(0, 0, kinds.GetData(0), true);
    d.GetAWRTPList(0, 0, list);
    // The two lists hold the same four values but place the 0 differently: first here, and third
    // in the extended list, after two entries.
    EXPECT_EQ(list, (std::vector<int>{0, 17, 16, 16}));
    d.GetAWRTPListEx(0, 0, list);
    EXPECT_EQ(list, (std::vector<int>{17, 16, 0, 16}));
}

TEST_F(OfkEdit, ShiftAtAStationAndRowGuarantee) {
    Rows({{0, 1, {3, 1}, {3, 1}}, {100, 3, {3, 1}, {3, 1}}});
    // Outside the rows the nearest end row's shift holds, with no extrapolation; halfway between 1
    // and 3 it is 2.
    EXPECT_DOUBLE_EQ(d.GetShift(0, -10), 1);
    EXPECT_DOUBLE_EQ(d.GetShift(0, 50), 2);
    EXPECT_DOUBLE_EQ(d.GetShift(0, 500), 3);
    d.SetSlpCounts(0, 0, 0);
    // Adds a row where a table is empty and leaves filled tables alone: the width table keeps its
    // two rows and the cross-fall table gets one.
    d.EnsureAreaRows();
    EXPECT_EQ(d.GetFkCounts(0, 0), 2);
    EXPECT_EQ(d.GetSlpCounts(0, 0), 1);
}

TEST_F(OfkEdit, PurgeAndAutoCalcRemoval) {
    Rows({{0, 0, {3, 1}, {3, 1}},
          {10, 0, {3, 1}, {3, 1}},
          {20, 0, {3, 1}, {3, 1}},
          {30, 0, {3, 1}, {3, 1}},
          {40, 0, {3, 1}, {3, 1}}});
    // Rows 1 to 3 become fully calculated, with the shift and all four widths flagged, which is
    // what makes a row removable.
    for (int r = 1; r <= 3; ++r) {
        d.SetFK_SFLG(0, 0, r, 1);
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < 2; ++k)
                d.SetFK_FLG(0, 0, r, lr, k, 1);
    }
    d.SetFK_FLG(0, 0, 2, 1, 1, 0); // one entered width keeps row 2
    d.FkPurge(0, 0);
    // Rows 1 and 3 go. Row 2 stays for its single entered width, and the end rows stay because
    // they are key rows.
    EXPECT_EQ(Stations(), (std::vector<double>{0, 20, 40}));
    d.SetSlpCounts(0, 0, 4);
    // Both middle rows of the four are flagged throughout, so the two end rows remain.
    for (int r = 1; r < 3; ++r)
        for (int lr = 0; lr < 2; ++lr)
            for (int k = 0; k < 2; ++k)
                d.SetSlp_Flg(0, 0, r, lr, k, 1);
    d.SlpDelAllAutoCalc(0, 0);
    EXPECT_EQ(d.GetSlpCounts(0, 0), 2);
}

TEST_F(OfkEdit, BlocksAndAreas) {
    Rows({{0, 0, {3, 1}, {3, 1}}});
    d.GetAreaPtr(0, 0)->sta = 100;
    // With no area before it, the new one takes the station of the area it pushes back, and it
    // arrives with one width row and one surface row.
    ASSERT_TRUE(d.AreaInsert(0, 0));
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 0)->sta), 100.0);
    EXPECT_EQ(d.GetFkCounts(0, 0), 1);
    EXPECT_EQ(d.GetSfdCounts(0, 0), 1);
    d.SetAreaCounts(0, 3);
    d.GetAreaPtr(0, 2)->sta = 300;
    ASSERT_TRUE(d.AreaInsert(0, 2));
    // The stations are now 100, 100, 200, 300.
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 2)->sta), (100.0 + 300.0) / 2); // between its neighbours
    // Index 4 equals the number of areas, so there is no appending here.
    EXPECT_FALSE(d.AreaInsert(0, 4));
    // Swapping the ends gives 300, 100, 200, 100. Deleting the first leaves 100, 200, 100, which
    // AreaSort turns into 100, 100, 200.
    ASSERT_TRUE(d.AreaExchange(0, 0, 3));
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 0)->sta), 300.0);
    ASSERT_TRUE(d.AreaDelete(0, 0));
    EXPECT_EQ(d.GetAreaCounts(0), 3);
    d.AreaSort(0);
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 0)->sta), 100.0);
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 2)->sta), 200.0);
    // -1 marks a missing area or side, and so stays distinct from a side with no components.
    EXPECT_EQ(d.MstFkNN(0, 9, 0), -1);
    EXPECT_EQ(d.MstFkNN(0, 0, 3), -1);
}

TEST_F(OfkEdit, RecomputeCalculatedValues) {
    Rows({{0, 0, {3, 1}, {3, 1}}, {50, 9, {3, 1}, {3, 1}}, {100, 2, {3, 1}, {3, 1}}});
    d.SetFK_SFLG(0, 0, 1, 1);
    EXPECT_TRUE(d.FKCalcShift(0, 0));
    // The stored 9 is discarded: station 50 lies halfway between shifts 0 and 2. The second call
    // finds the value in place and returns false, so the result reports a change rather than
    // success.
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 1), 1.0);
    EXPECT_FALSE(d.FKCalcShift(0, 0));
    // Two adjacent calculated rows take their anchors from key rows only.
    Rows({{0, 0, {0, 1}, {3, 1}}, {10, 0, {7, 1}, {3, 1}}, {20, 0, {8, 1}, {3, 1}}, {30, 0, {3, 1}, {3, 1}}});
    d.SetFK_FLG(0, 0, 1, 0, 0, 1);
    d.SetFK_FLG(0, 0, 2, 0, 0, 1);
    EXPECT_TRUE(d.FKCalc(0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 0, 0), 1.0);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 2, 0, 0), 2.0);
    // Side 2 does not exist, so nothing is calculated.
    EXPECT_FALSE(d.FKCalc(0, 0, 2, 0));
    // A change of shifts alone does not count for FKCalc.
    d.SetFK_SHIFT(0, 0, 1, 5);
    d.SetFK_SFLG(0, 0, 1, 1);
    // Here -1 stands in for side and component. The shift is still brought back to 0, as the next
    // check shows, yet the result is false because no width changed.
    EXPECT_FALSE(d.FKCalc(0, 0, -1, -1));
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 1), 0.0);
    // Surface heights recomputed where only their flag is set.
    d.SetSfdCounts(0, 0, 3);
    for (int i = 0; i < 3; ++i)
        d.SetSFD_sta(0, 0, i, 10.0 * i);
    d.SetSFD_HEIGHT(0, 0, 2, 0, 1.0);
    d.SetSFD_HEIGHT(0, 0, 1, 0, 7.0);
    d.SetSFD_WIDTH(0, 0, 1, 0, 7.0);
    d.SetSFD_FlgH(0, 0, 1, 0, 1);
    // The height becomes (0 + 1) / 2 = 0.5. The width keeps its 7 because width and height have
    // separate flags.
    EXPECT_TRUE(d.sfdCalc(0, 0));
    EXPECT_DOUBLE_EQ(d.GetSFD_HEIGHT(0, 0, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(d.GetSFD_WIDTH(0, 0, 1, 0), 7.0);
}

TEST_F(OfkEdit, SplitAnArea) {
    Rows({{0, 0, {3, 1}, {3, 1}}, {100, 1, {5, 1}, {3, 1}}});
    d.SetSlpCounts(0, 0, 2);
    d.SetSLP_sta(0, 0, 1, 100);
    d.SetSlp_DATA(0, 0, 1, 1, 0, -4.0);
    // The first half is closed by a row 1e-6 before the split and the second opens with one
    // exactly on it, so the two never hold the same station. The width grows from 3 to 5 over 100,
    // hence about 4 at the end of the first half.
    d.AreaSplitt(0, 0, 50);
    ASSERT_EQ(d.GetAreaCounts(0), 2);
    EXPECT_DOUBLE_EQ(V(d.GetAreaPtr(0, 1)->sta), 50);
    ASSERT_EQ(d.GetFkCounts(0, 0), 2);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 0, 1), 50 - 1e-6);
    EXPECT_NEAR(d.GetFK_DD(0, 0, 1, 0, 0), 4.0, 1e-6);
    ASSERT_EQ(d.GetFkCounts(0, 1), 2);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 1, 0), 50);
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 1, 0), 0.5);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 1, 1), 100);
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 1, 0, 1, 0), -2.0);
    // An area without surface rows gains none from the split.
    EXPECT_EQ(d.GetSfdCounts(0, 0), 0);
    EXPECT_EQ(d.GetSfdCounts(0, 1), 0);
    // At an existing row's station the second half keeps that row.
    d.AreaSplitt(0, 1, 100);
    EXPECT_EQ(d.GetFkCounts(0, 2), 1);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 2, 0, 0, 0), 5.0);
    // Evaluation before the first row takes the first row.
    TTeskOFK_AREA* e = TOfkData::EvaluateAreaAt(*d.GetAreaPtr(0, 0), -20);
    EXPECT_DOUBLE_EQ(e->FK.FK_L[0], 3.0);
    TOfkData::FreeEvaluatedArea(e);
    EXPECT_EQ(e, nullptr);
}

TEST_F(OfkEdit, ChangeTheMasterOfAnArea) {
    TOfkMstData three = MakeMaster({{AWRTP_SY, 3}, {AWRTP_RS, 0.5}, {AWRTP_RO, 1}}, {{AWRTP_SY, 3}});
    FillArea(d, 0, 0, three,
             {{0, 0.5, {3.1, 0.6, 1.1}, {3.2}},
              {20, 0.7, {3.3, 0.7, 1.2}, {3.4}},
              {40, 0.9, {3.5, 0.8, 1.3}, {3.6}}});
    d.SetFK_SFLG(0, 0, 1, 1);
    d.SetFK_FLG(0, 0, 1, 0, 1, 1);
    // Against the old master the left side loses its third component and the right side gains a
    // second.
    TOfkMstData next = MakeMaster({{AWRTP_SY, 3}, {AWRTP_RS, 0.5}}, {{AWRTP_SY, 3}, {AWRTP_RO, 2}}, "next");
    // With true the rows and the widths of matching components survive. A component that is new
    // gets width 0, not its standard width, and the shift flag is cleared while the width flag
    // stays.
    d.ChangeOfkMst(0, 0, next.GetData(0), true);
    EXPECT_EQ(d.GetAreaNames(0, 0), "next");
    EXPECT_EQ(d.GetFkCounts(0, 0), 3);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 2, 0, 1), 0.8);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 1, 1), 0.0); // new component
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 2), 0.9);
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 1), 0);
    EXPECT_EQ(d.GetFK_FLG(0, 0, 1, 0, 1), 1);
    // Reset: one row at the old first station with standard widths and cl.
    next.SetFK_CL(0, 0.25);
    // With false the entered rows are dropped, and the new component now gets its standard width
    // of 2.
    d.ChangeOfkMst(0, 0, next.GetData(0), false);
    EXPECT_EQ(d.GetFkCounts(0, 0), 1);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 1, 1), 2.0);
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 0), 0.25);
    EXPECT_EQ(d.GetSlpCounts(0, 0), 1);
    // A master of the areas' blocks.
    d.SetAreaCounts(0, 2);
    d.ChangeOfkMst(0, 1, three.GetData(0), false);
    auto mst = d.MakeOfkMstData(0);
    // Each area becomes one block of the master, so block 1 carries the three left components of
    // the second area.
    ASSERT_EQ(mst->BlockCount(), 2);
    EXPECT_EQ(mst->GetFK_Counts(1, 0), 3);
    // A block that does not exist yields an empty master, not a null pointer.
    EXPECT_EQ(d.MakeOfkMstData(7)->BlockCount(), 0);
}

TEST_F(OfkEdit, CrossFallGroups) {
    TOfkMstData g = MakeMaster({{AWRTP_SY, 3}, {AWRTP_SY, 3}, {AWRTP_RO, 1}}, {{AWRTP_CT, 1},
                                                                               {AWRTP_CS, 0.5},
                                                                               {AWRTP_SY, 3},
                                                                               {AWRTP_SY, 3},
                                                                               {AWRTP_RS, 0.5},
                                                                               {AWRTP_RO, 1},
                                                                               {AWRTP_HG, 1}});
    FillArea(d, 0, 0, g, {{0, 0, {3, 3, 1}, {1, 0.5, 3, 3, 0.5, 1, 1}}});
    d.slpNN(0, 0);
    ASSERT_EQ(d.SlpCntL(), 2);
    ASSERT_EQ(d.SlpCnt(), 5);
    // The left groups come first and run from the outside inwards, so the shoulder precedes the
    // lanes.
    EXPECT_EQ(d.SlpList()[0], "路肩部(左)");
    EXPECT_EQ(d.SlpList()[1], "車線(左)");
    // A pair holds the first and last component of a group, with 0x10000 added on the right side.
    // 0x10002 to 0x10004 are thus the two right lanes and the strip after them; right components 0
    // and 1 are in no group.
    EXPECT_EQ(d.SlpDat()[1], (std::pair<std::int32_t, std::int32_t>{0, 1}));
    EXPECT_EQ(d.SlpDat()[2], (std::pair<std::int32_t, std::int32_t>{0x10002, 0x10004}));
    EXPECT_EQ(d.SlpDat()[3], (std::pair<std::int32_t, std::int32_t>{0x10005, 0x10005}));
    EXPECT_EQ(d.SlpDat()[4], (std::pair<std::int32_t, std::int32_t>{0x10006, 0x10006}));
    // Right lanes at -2.0 and -2.5: lanes, strips and median follow -2.0.
    const double right[] = {1, 1, -2.0, -2.5, 7, -6, -9};
    for (int k = 0; k < 7; ++k)
        d.SetSlp_DATA(0, 0, 0, 1, k, right[k]);
    // The first lane's value wins over the second lane's -2.5 and the strip's 7, and also reaches
    // components 0 and 1, which slpNN left ungrouped. The last two components form groups of their
    // own and keep their values.
    d.slpChk(0, 0);
    const double want[] = {-2.0, -2.0, -2.0, -2.0, -2.0, -6, -9};
    for (int k = 0; k < 7; ++k)
        EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 0, 0, 1, k), want[k]) << k;

    // Shoulder and strip before lanes: the strip joins the lanes.
    TOfkMstData h = MakeMaster({{AWRTP_EV, 1}, {AWRTP_EV, 1}},
                               {{AWRTP_RO, 1}, {AWRTP_RS, 0.5}, {AWRTP_SY, 3}, {AWRTP_SY, 3}});
    FillArea(d, 0, 0, h, {{0, 0, {1, 1}, {1, 0.5, 3, 3}}});
    d.slpNN(0, 0);
    ASSERT_EQ(d.SlpCnt(), 4);
    EXPECT_EQ(d.SlpList()[0], "L2(左)"); // each facility zone its own group, named after itself
    EXPECT_EQ(d.SlpDat()[2], (std::pair<std::int32_t, std::int32_t>{0x10000, 0x10000}));
    EXPECT_EQ(d.SlpDat()[3], (std::pair<std::int32_t, std::int32_t>{0x10001, 0x10003}));
    d.SetAreaCounts(0, 2);
    d.slpNN(0, 1);
    // The added area has had no components filled in, and the count reports that as -1.
    EXPECT_EQ(d.SlpCnt(), -1);
}

TEST_F(OfkEdit, HeightTable) {
    TOfkMstData q = MakeMaster({{AWRTP_CT, 1}, {AWRTP_SY, 3}, {AWRTP_RS, 0.5}, {AWRTP_RO, 1}},
                               {{AWRTP_SY, 3}, {AWRTP_SF, 0.2}, {AWRTP_RO, 1}});
    FillArea(d, 0, 0, q,
             {{0, 0.5, {1, 3, 0.5, 1}, {3, 0.2, 1}},
              {10, 0.5, {1, 3.5, 0.5, 1}, {3, 0.2, 1}},
              {20, 0.5, {1, 3, 0.5, 1}, {3, 0.2, 1}},
              {30, 0.5, {1, 3.5, 0.5, 1}, {3, 0.2, 1}},
              {40, 0.5, {1, 3, 0.5, 1}, {3, 0.2, 1}}});
    d.SetQmbData(0, 0);
    const TQmb_OUDAN& t = d.QmbDATA();
    ASSERT_EQ(t.oudannn, 5);
    EXPECT_EQ(t.FName[0][0][0], "L1");
    EXPECT_EQ(t.FName[0][0][3], "L4");
    EXPECT_EQ(t.FCode[0][0][0], 2);
    EXPECT_EQ(t.FCode[0][0][2], 5);
    EXPECT_EQ(t.Fkoubai[0][0][0], "X");
    EXPECT_EQ(t.Fkoubai[0][0][3], "GL2");
    EXPECT_EQ(t.Fnn[0][1], 2); // the surface is removed
    // Components behind a removed one move up, so the right shoulder, third in the master, is R2
    // here.
    EXPECT_EQ(t.FName[0][1][1], "R2");
    EXPECT_EQ(t.FCode[0][1][1], 6);
    // The left widths 1 + 3 + 0.5 + 1 make 5.5, less the shift of 0.5.
    EXPECT_DOUBLE_EQ(t.FCL[0], 5.5 - 0.5);
    // Rows with equal dimensions share a name, numbered in order of first appearance: widths 3 and
    // 3.5 alternate, so two names do. Rows 0 and 1 are where they first appear, and the other
    // entries of Fno are -1.
    const char* names[] = {"W001", "W002", "W001", "W002", "W001"};
    const int fno[] = {0, 1, -1, -1, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(t.Foudan[static_cast<size_t>(i)], names[i]) << i;
        EXPECT_EQ(t.Fno[static_cast<size_t>(i)], fno[i]) << i;
    }
    EXPECT_EQ(t.KName[1][1], "右路肩勾配");
}

TEST_F(OfkEdit, ComponentLines) {
    Rows({{0, 0, {3, 1}, {3.5, 1.5}}, {10, 0, {3.1, 1.1}, {3.6, 1.6}}});
    // Components are counted from the centre outwards, while "after" follows the section from left
    // to right. The line after left 0 is therefore nearer the centre and pushes the old lane to
    // index 1, in every row.
    ASSERT_TRUE(d.Add_FK_SLP_Counts(0, 0, 0, 0, 0)); // after left 0: new left 0
    EXPECT_EQ(d.MstFkNN(0, 0, 0), 3);
    EXPECT_EQ(d.GetFK_MST(0, 0, 0).AWRTP[0], AWRTP_OH);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 0, 1), 3.1);
    ASSERT_TRUE(d.Del_FK_SLP_Counts(0, 0, 0, 0));
    ASSERT_TRUE(d.Add_FK_SLP_Counts(1, 0, 0, 1, 0)); // before right 0: new right 0
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 1, 1), 3.5);
    ASSERT_TRUE(d.Del_FK_SLP_Counts(0, 0, 1, 0));
    // Left 0 with the next line: right 0.
    ASSERT_TRUE(d.Move_FK_SLP_Counts1(1, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 0, 0), 3.6);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 1, 0), 3.1);
    ASSERT_TRUE(d.Move_FK_SLP_Counts1(1, 0, 0, 0, 0)); // and back
    // The centre moves: 2|2 to 3|1.
    ASSERT_TRUE(d.ChangeLCount(0, 0, 3, 1));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 0, 0), 3.5); // former right 0
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 0, 2), 1.0); // former left 1
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 0, 1, 0), 1.5); // former right 1
    EXPECT_FALSE(d.ChangeLCount(0, 0, 3, 1));
    EXPECT_FALSE(d.ChangeLCount(0, 0, 1, 1)); // counts must add up
    // Copy a line and paste it, then mirror a side.
    ASSERT_TRUE(d.SetCopyLineData(0, 0, 0, 2));
    EXPECT_EQ(d.WkData().FK_Data.size(), 2u);
    ASSERT_TRUE(d.GetCopyLineData(0, 0, 1, 0));
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 1, 0), 1.1);
    ASSERT_TRUE(d.Move_FK_SLP_Counts2(0, 0, 0));
    EXPECT_EQ(d.MstFkNN(0, 0, 1), 3);
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 1, 2), d.GetFK_DD(0, 0, 1, 0, 2));
    // The right side has three lines after the mirroring, so index 3 is out of range.
    EXPECT_FALSE(d.Del_FK_SLP_Counts(0, 0, 1, 3));
}

TEST_F(OfkEdit, SortAndReduce) {
    Rows({{30, 3, {3, 1}, {3, 1}}, {10, 1, {3, 1}, {3, 1}}, {20, 2, {3, 1}, {3, 1}}});
    d.FkSort(0, 0);
    EXPECT_EQ(Stations(), (std::vector<double>{10, 20, 30}));
    // The shift travels with its station.
    EXPECT_DOUBLE_EQ(d.GetFK_SHIFT(0, 0, 0), 1);

    // Equal rows at 0, 50, 100: only the last stays.
    Rows({{0, 0, {3, 1}, {3, 1}}, {50, 0, {3, 1}, {3, 1}}, {100, 0, {3, 1}, {3, 1}}});
    d.FkUNIQ(0, 0);
    EXPECT_EQ(Stations(), (std::vector<double>{100}));
    // Repeated station within 1e-6.
    Rows({{0, 0, {3, 1}, {3, 1}},
          {5e-7, 0, {3, 1}, {3, 1}},
          {50, 0, {4, 1}, {3, 1}},
          {100, 0, {6, 1}, {3, 1}}});
    d.FkUNIQ(0, 0);
    // Stations 0 and 5e-7 count as the same, and the first of them is kept with its own station.
    EXPECT_EQ(d.FKSearch(0, 0, 5e-7), 0);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 0, 0), 0);
    // Linear growth: the middle rows become calculated and go.
    Rows({{0, 0, {3, 1}, {3, 1}},
          {10, 0, {4, 1}, {3, 1}},
          {20, 0, {5, 1}, {3, 1}},
          {30, 0, {6, 1}, {3, 1}},
          {40, 0, {7, 1}, {3, 1}}});
    d.FkUNIQ(0, 0);
    EXPECT_EQ(Stations(), (std::vector<double>{0, 40}));
    // Tolerances: a shift off the line by 0.0015 stays a key, a width does not.
    Rows({{0, 0, {3, 1}, {3, 1}}, {10, 0.0015, {3.0015, 1}, {3, 1}}, {20, 0, {3, 2}, {3, 1}}});
    d.FkUNIQ(0, 0);
    ASSERT_EQ(d.GetFkCounts(0, 0), 3);
    EXPECT_EQ(d.GetFK_SFlg(0, 0, 1), 0);
    // Both middle values are off the straight line by 0.0015, but the width passes as calculated
    // while the shift does not, so the width tolerance is the wider one. One entered value is
    // enough to keep the row.
    EXPECT_EQ(d.GetFK_FLG(0, 0, 1, 0, 0), 1);

    d.SetSlpCounts(0, 0, 3);
    for (int i = 0; i < 3; ++i) {
        d.SetSLP_sta(0, 0, i, i * 10.0);
        d.SetSlp_DATA(0, 0, i, 0, 0, 2.125);
    }
    d.SlpUniq(0, 0);
    // Three equal rows reduce to the two end rows, whereas FkUNIQ above kept a single width row.
    EXPECT_EQ(d.GetSlpCounts(0, 0), 2);
    d.SetSlp_DATA(0, 0, 1, 1, 0, -2.125);
    d.SetSlp_DATA(0, 0, 1, 1, 1, 5e-9);
    d.SlpRound(0, 0, 2);
    // Halves round away from zero on both signs: 2.125 to 2.13 and -2.125 to -2.13. The 5e-9 is
    // left as it is instead of becoming 0.
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 0, 0, 0, 0), 2.13);
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 0, 1, 1, 0), -2.13);
    EXPECT_DOUBLE_EQ(d.GetSlp_DATA(0, 0, 1, 1, 1), 5e-9);

    d.SetBlockCount(3);
    d.SetNames(1, "横断面(1)");
    d.SetNames(2, "横断面(3)");
    // Numbers 1 and 3 are taken, so the gap is filled before a higher number is used.
    EXPECT_EQ(d.UniqBlkName(true), "横断面(2)");
}

TEST_F(OfkEdit, ReverseAndShiftTheWholeData) {
    Rows({{0, 0.5, {3, 1}, {3.5, 1.5}}, {100, 0, {3, 1}, {3, 1}}});
    TTeskOFK_BLOCK before{};
    Assign(before, *d.GetBlocks(0));
    d.ReverseSta(0, 100);
    // Mirroring over 0 to 100 moves the row at 0 to the end and swaps the sides, so its left lane
    // is the former right 3.5. A second reversal has to restore the block exactly.
    EXPECT_DOUBLE_EQ(d.GetFK_DD(0, 0, 1, 0, 0), 3.5);
    d.ReverseSta(0, 100);
    EXPECT_TRUE(Compare(before, *d.GetBlocks(0)));
    d.ShiftSta(0, 1000);
    EXPECT_DOUBLE_EQ(d.GetFK_Sta(0, 0, 1), 1100);
    Clear(before);
    // Debug listings go to the notice handler.
    std::string seen;
    // The handler captures a local by reference, so the previous one must be put back before the
    // test ends.
    TOfkNotice old = SetOfkNoticeHandler([&](const std::string& t) { seen = t; });
    d.FK_DEBUG(0, 0);
    SetOfkNoticeHandler(old);
    // The first row stands at 1000 because of the shift above; the compared prefix is exactly 14
    // characters long.
    EXPECT_EQ(seen.substr(0, 14), "StaNo=0(1000):");
}

} // namespace
