/*
 * Exercises what the range kinds share: placing a station against a row, and finding, cutting,
 * merging, reversing, shifting and sorting rows. Most results are compared through Ranges, which
 * reads each row's stations in ascending order, whichever way round they are stored. The last test
 * covers the sorted station list and how a range list adds its ends to it. Stations are compared
 * with small tolerances, so many inputs sit just inside or just outside one.
 */
#include "viewer/earthwork/AOPtn.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"
#include "viewer/earthwork/AOPtnKinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace kel {
namespace {

// Rows of the no-slope kind serve as plain ranges here: the base row has no
// stream form of its own.
using TList = TAOPtnNrNoneList;

std::vector<std::pair<double, double>> Ranges(const TAOPtnListBase& L) {
    std::vector<std::pair<double, double>> r;
    for (int i = 0; i < L.Count(); ++i)
        r.emplace_back(L.GetItems(i).Sta1(), L.GetItems(i).Sta2());
    return r;
}

// The result is -1 before the row, 0 in it and 1 after it. A difference of 5e-9 counts as being on
// the end and 2e-8 does not. At an excluded end the same margin works inwards: 19.999999995 is
// already outside, 19.99999998 still inside.
TEST(AOPtnRow, PositionOfAStationAgainstTheRange) {
    TList l;
    l.Add(10, 20);
    auto& r = l.GetItems(0);
    struct Case {
        TStaEdgeMode e1, e2;
        double sta;
        int want;
    };
    const Case cases[] = {
        {semInclude, semInclude, 20.000000005, 0}, {semInclude, semInclude, 20.00000002, 1},
        {semInclude, semInclude, 9.999999995, 0},  {semInclude, semInclude, 9.99999998, -1},
        {semInclude, semInclude, 15, 0},           {semInclude, semExclude, 20, 1},
        {semInclude, semExclude, 19.999999995, 1}, {semInclude, semExclude, 19.99999998, 0},
        {semExclude, semInclude, 10, -1},          {semExclude, semInclude, 10.000000005, -1},
        {semExclude, semInclude, 10.00000002, 0},
    };
    for (const Case& c : cases) {
        r.SetStaEdge1(c.e1);
        r.SetStaEdge2(c.e2);
        EXPECT_EQ(r.IsRange(c.sta), c.want) << c.sta << " " << int(c.e1) << int(c.e2);
    }
    r.SetStaEdge1(semInclude);
    r.SetStaEdge2(semInclude);
    // A span that covers the whole row gives -1, not 0. A nonzero result therefore does not mean
    // that the two are apart.
    EXPECT_EQ(r.IsCross(5, 25), -1);
    EXPECT_EQ(r.IsCross(21, 25), 1);
    EXPECT_EQ(r.IsCross(5, 15), 0);
}

TEST(AOPtnRow, StationsAreKeptAsGivenAndReadOrdered) {
    TList l;
    l.Add(20, 10);
    auto& r = l.GetItems(0);
    EXPECT_EQ(r.Sta1(), 10);
    EXPECT_EQ(r.Sta2(), 20);
    EXPECT_EQ(r.GetSta(0), 10);
    // An index other than 0 selects the greater station; here even 7 does.
    EXPECT_EQ(r.GetSta(7), 20);
    TMemoryStream m;
    // The row is written directly, without list or block lengths, so the first two values in the
    // stream are the raw stations in the order given.
    r.SaveToStream(m);
    m.SetPosition(0);
    double a = 0, b = 0;
    ReadValue(m, a);
    ReadValue(m, b);
    EXPECT_EQ(a, 20);
    EXPECT_EQ(b, 10);
    // A merged range keeps an end that moves by no more than 5e-7.
    r.SetMgData(20.0000004, 9);
    EXPECT_EQ(r.Sta1(), 9);
    EXPECT_EQ(r.Sta2(), 20);
    // Now the lower end moves by only 1e-7 and stays exactly 9, while 21 is a real change and is
    // taken.
    r.SetMgData(21, 9.0000001);
    EXPECT_EQ(r.Sta1(), 9);
    EXPECT_EQ(r.Sta2(), 21);
    // The index is not stored as given: 5 becomes semExclude and reads back as 1.
    r.SetStaEdgeIndex1(5);
    EXPECT_EQ(r.StaEdge1(), semExclude);
    EXPECT_EQ(r.StaEdgeIndex1(), 1);
}

TEST(AOPtnList, LookupAndIndexErrors) {
    TList l;
    l.Add(0, 10);
    l.Add(10, 20);
    l.Add(30, 40);
    EXPECT_EQ(l.FindSta(10), 0); // the earlier row where two meet
    EXPECT_EQ(l.FindSta(25), -1);
    // Row 30 to 40 lies wholly within 25 to 45, so its index 2 is returned.
    EXPECT_EQ(l.IncludeItems(25, 45), 2);
    EXPECT_EQ(l.IncludeItems(30, 45), -1); // starts on the row, not strictly around it
    EXPECT_THROW(l.GetItems(3), EListError);
    EXPECT_THROW(l.GetItems(-1), EListError);
    EXPECT_THROW(l.Insert(4), EListError);
    // Delete and Exchange ignore a bad index, unlike GetItems and Insert, which throw. The count
    // of 3 confirms that nothing changed.
    l.Delete(7);
    l.Exchange(0, 9);
    EXPECT_EQ(l.Count(), 3);
    // An index equal to the count is valid and appends. The new row starts with its stations at 0.
    l.Insert(3);
    EXPECT_EQ(l.Last().Sta2(), 0);
    l.Exchange(0, 2);
    EXPECT_EQ(l.GetItems(0).Sta1(), 30);
    TList e;
    EXPECT_THROW(e.Last(), EListError);
    // The base list can hold and count rows, but saving throws for the list and for a single row
    // alike.
    TAOPtnListBase base;
    base.Add(0, 1);
    TMemoryStream m;
    EXPECT_THROW(base.SaveToStream(m), EKelError);
    EXPECT_THROW(base.GetItems(0).SaveToStream(m), EKelError);
}

TEST(AOPtnList, DeleteOverlapCutsLaterRows) {
    TList l;
    l.Add(0, 10);
    l.Add(5, 15);
    l.Add(6, 8);
    // Earlier rows win. 5 to 15 loses the part up to 10, and 6 to 8 is covered completely and
    // removed.
    EXPECT_TRUE(l.DeleteOverlap());
    EXPECT_EQ(Ranges(l), (std::vector<std::pair<double, double>>{{0, 10}, {10, 15}}));
    // A later row stored with its stations the other way round is cut at
    // its smaller end too.
    TList r;
    r.Add(0, 10);
    r.Add(15, 5);
    // The result reports removed rows only; here a row was shortened but none went, so it is
    // false.
    EXPECT_FALSE(r.DeleteOverlap());
    EXPECT_EQ(Ranges(r), (std::vector<std::pair<double, double>>{{0, 10}, {10, 15}}));
    TList z;
    // A length of 1e-9 counts as zero.
    z.Add(3, 3.000000001);
    z.Add(4, 5);
    EXPECT_TRUE(z.DeleteZeroLen());
    EXPECT_EQ(z.Count(), 1);
    EXPECT_FALSE(z.DeleteZeroLen());
}

TEST(AOPtnList, MergeOverlap) {
    TList l;
    l.Add(0, 10);
    l.Add(5, 20);
    l.GetItems(1).SetStaEdge2(semExclude);
    // This merge joins stations only. The second row's excluded end is lost, whereas mergeOverLap
    // of the no-slope list carries it over.
    EXPECT_TRUE(l.MergeOverlap());
    ASSERT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetItems(0).Sta1(), 0);
    EXPECT_EQ(l.GetItems(0).Sta2(), 20);
    EXPECT_EQ(l.GetItems(0).StaEdge2(), semInclude); // kind data not kept
    TList m;
    m.Add(0, 10);
    m.Add(11, 20);
    EXPECT_FALSE(m.MergeOverlap());
    EXPECT_EQ(m.Count(), 2);
}

TEST(AOPtnList, ReverseAndShift) {
    TList l;
    l.SetOwner(nullptr, 0);
    l.Add(10, 20);
    l.GetItems(0).SetStaEdge2(semExclude);
    l.Add(30, 40);
    // A station s becomes 0 + 100 - s. The rows also change places to stay ascending, so the row
    // from 10 to 20 is found at index 1 as 80 to 90, with its excluded end now at the start. The
    // side number flips too.
    l.ReverseSta(0, 100);
    EXPECT_EQ(l.LR(), 1);
    EXPECT_EQ(Ranges(l), (std::vector<std::pair<double, double>>{{60, 70}, {80, 90}}));
    EXPECT_EQ(l.GetItems(1).StaEdge1(), semExclude);
    EXPECT_EQ(l.GetItems(1).StaEdge2(), semInclude);
    // A second reversal must restore everything, including the raw order of the stations and not
    // just the sorted reading.
    l.ReverseSta(0, 100);
    EXPECT_EQ(l.LR(), 0);
    EXPECT_EQ(Ranges(l), (std::vector<std::pair<double, double>>{{10, 20}, {30, 40}}));
    EXPECT_EQ(l.GetItems(0).StaEdge2(), semExclude);
    EXPECT_EQ(l.GetItems(0).RawSta1(), 10);
    // The difference of the two arguments, 150 - 100 = 50, is added to each station.
    l.ShiftSta(100, 150);
    EXPECT_EQ(Ranges(l), (std::vector<std::pair<double, double>>{{60, 70}, {80, 90}}));
}

TEST(AOPtnList, SortByStart) {
    TList l;
    for (double s : {30.0, 10.0, 20.0})
        l.Add(s, s + 5);
    l.Sort();
    EXPECT_EQ(Ranges(l), (std::vector<std::pair<double, double>>{{10, 15}, {20, 25}, {30, 35}}));
}

TEST(AOPtnPair, ReverseExchangesTheSides) {
    TAOPtnStdNoriListLR p;
    p.GetItems(0).Add(0, 10);
    p.GetItems(1).Add(50, 60);
    p.GetItems(1).Add(70, 80);
    EXPECT_EQ(p.FindSta(1, 75), 1);
    // The rows change sides, but the side numbers stay with the positions. Row 0 to 10 from side 0
    // ends up on side 1 as 90 to 100.
    p.ReverseSta(0, 100);
    EXPECT_EQ(p.GetItems(0).LR(), 0);
    EXPECT_EQ(p.GetItems(1).LR(), 1);
    EXPECT_EQ(Ranges(p.GetItems(0)), (std::vector<std::pair<double, double>>{{20, 30}, {40, 50}}));
    EXPECT_EQ(Ranges(p.GetItems(1)), (std::vector<std::pair<double, double>>{{90, 100}}));
}

TEST(AOStaList, InsertionIndexAndKinds) {
    TAOStaList s;
    for (double v : {1.0, 3.0, 7.0})
        s.Add(v);
    struct Case {
        double sta;
        int idx;
        bool found;
    };
    // An unmatched station returns the index where it would be inserted, as 5 does with 2. The
    // tolerance works between the first and last entries: 3.000000005 matches 3, but 7.000000001
    // lies past the last entry and is reported as new at index 3.
    for (Case c :
         {Case{5, 2, false}, Case{3.000000005, 1, true}, Case{0.999999999, 0, false},
          Case{7.000000001, 3, false}, Case{1, 0, true}, Case{7, 2, true}, Case{2.999999995, 1, true}}) {
        bool f = true;
        EXPECT_EQ(s.IndexOfSta(c.sta, f), c.idx) << c.sta;
        EXPECT_EQ(f, c.found) << c.sta;
    }
    // The station matches the existing 3, so the list does not grow and that entry receives the
    // kind bits.
    EXPECT_EQ(s.Add2(3.000000001, TStaKinds(4u)), 1);
    EXPECT_EQ(s.Count(), 3);
    EXPECT_EQ(s.Kinds(1).Bits, 4u);
    EXPECT_EQ(s.Add2(5, TStaKinds(1u)), 2);
    EXPECT_EQ(s.Add2(9, TStaKinds(1u)), 4);
    std::vector<double> v;
    s.GetStaList(v);
    EXPECT_EQ(v, (std::vector<double>{1, 3, 5, 7, 9}));
    EXPECT_EQ(s.GetLrIndex(0, 2), -1);
    s.SetLrIndex(1, 2, 7);
    EXPECT_EQ(s.GetLrIndex(1, 2), 7);
    // A list with a range ignores stations outside it.
    TAOStaList r;
    r.SetStSta(10);
    r.SetEdSta(20);
    // 25 is dropped, while 20.000000004 is within tolerance of the upper limit and is stored.
    r.InsertSta(0, 25, {});
    r.InsertSta(0, 20.000000004, {});
    EXPECT_EQ(r.Count(), 1);
    // The range ends of a pattern list, kind bit 0 on each.
    TList l;
    l.Add(3, 4);
    l.Add(7, 8);
    TAOStaList m;
    // Station 3 is present beforehand. It must not appear twice, yet it still has to receive kind
    // bit 0 from MakeSta.
    m.Add(3);
    l.MakeSta(m);
    m.GetStaList(v);
    EXPECT_EQ(v, (std::vector<double>{3, 4, 7, 8}));
    for (int i = 0; i < m.Count(); ++i)
        EXPECT_TRUE(m.Kinds(i).Has(0));
}

} // namespace
} // namespace kel
