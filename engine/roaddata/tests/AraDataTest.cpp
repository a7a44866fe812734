/*
 * Tests the alignment held by TARAData and the coordinate tables TZAHData and TKATData. Most tests
 * build a few rows in memory, call one operation and compare with values worked out by hand: curve
 * kinds, speed and road class codes, station searches, station breaks and coordinate conversion.
 * The last tests go through files and streams and check what remains after a failed read.
 */
#include "engine/roaddata/AraData.h"
#include "RoadDataTestSupport.h"
#include "engine/roaddata/AraFile.h"
#include "engine/roaddata/internal/RoadDataCommon.h"

#include <cstring>

namespace kel {
namespace {

using test::V;

// Sizes the table first, then fills the station, the length and x1, which is set equal to the
// station. MakeZAH later hands that x1 on as xx.
void SetRows(TARAData& a, std::initializer_list<std::array<double, 2>> staLen) {
    a.Setnn(int(staLen.size()));
    int i = 0;
    for (auto& p : staLen) {
        a.GetData(i)->sta = p[0];
        a.GetData(i)->len = p[1];
        a.GetData(i)->x1 = p[0];
        ++i;
    }
}

TEST(AraData, CurveKinds) {
    struct Case {
        double sr, para, er;
        TARAData::TCurveX want;
    } cases[] = {
        {0, 0, 0, TARAData::cxLine},   {300, 0, 300, TARAData::cxR},       {0, 100, 300, TARAData::cxAR},
        {300, 100, 0, TARAData::cxRA}, {-300, 100, 200, TARAData::cxRAr1}, {200, 100, -300, TARAData::cxrAR2},
    };
    TARAData a;
    a.Setnn(1);
    for (const Case& c : cases) {
        a.GetData(0)->sr = c.sr;
        a.GetData(0)->para = c.para;
        a.GetData(0)->er = c.er;
        EXPECT_EQ(c.want, a.GetCurveX(0)) << c.sr << " " << c.para << " " << c.er;
    }
}

TEST(AraData, SpeedAndRoadClass) {
    TARAData a;
    struct {
        int set, kmh;
    } writes[] = {{10, 0}, {130, 7}, {60, 4}, {25, 8}, {45, 3}};
    for (auto w : writes) {
        a.Setkmh_Value(w.set);
        EXPECT_EQ(w.kmh, V(a.Memory().kmh)) << w.set;
    }
    // Index 12 does not exist. Asking for the speed answers 100 and also writes the matching index
    // 6 back into the record.
    a.Memory().kmh = 12;
    EXPECT_EQ(100, a.kmh_Value());
    EXPECT_EQ(6, V(a.Memory().kmh));

    // Kikaku stores the class code as well as returning the label. A pair that does not exist
    // falls back: class 3 of kind 2 gives its class 1, and 9 and 9 give the very first class.
    EXPECT_EQ("第2種第1級", a.Kikaku(2, 3));
    EXPECT_EQ(4, V(a.Memory().syubetu));
    EXPECT_EQ("第1種第1級", a.Kikaku(9, 9));
    EXPECT_EQ(0, V(a.Memory().syubetu));
    EXPECT_EQ("第3種第5級", a.Kikaku(3, 5));
    EXPECT_EQ(10, V(a.Memory().syubetu));
    EXPECT_EQ(227, RoadClassCode(99));
    EXPECT_EQ("ランプA規格", RoadClassLabel(15));
    EXPECT_EQ(20, SpeedOfIndex(-1));
    EXPECT_EQ(120, SpeedOfIndex(10));
    EXPECT_EQ(1, StdKmhIndex(8)); // 25 km/h: first standard speed not below is 30
}

TEST(AraData, MinimumRadiusAndDefaults) {
    TARAData a;
    SetRows(a, {{0, 100}, {100, 100}, {200, 0}});
    a.GetData(0)->sr = 300;
    a.GetData(1)->sr = -200;
    a.GetData(1)->er = 500;
    // The smallest radius is found by size, not by sign: of 300, -200 and 500 it is the 200.
    EXPECT_DOUBLE_EQ(200.0, std::fabs(a.GetMinimumRadius()));
    TNewAlignmentDefaults d;
    // Set to 0 beforehand, so the 8 below shows that the call filled it in.
    d.RClass = 0;
    ReadNewAlignmentDefaults(d);
    EXPECT_EQ(8, d.RClass);
    EXPECT_EQ(4, d.Kmh);
    EXPECT_EQ(8, d.AxisNo);
}

TEST(AraData, StationSearches) {
    TARAData a;
    SetRows(a, {{0, 100}, {100, 100}, {200, 0}});
    EXPECT_EQ(0, a.FindStaToIndex(-50));
    EXPECT_EQ(1, a.FindStaToIndex(50));
    EXPECT_EQ(2, a.FindStaToIndex(500));
    // For a range, the start takes the first row at or after it and the end the last row at or
    // before it. Only row 1 at station 100 lies within 50 to 150, so both are 1.
    EXPECT_EQ(std::make_pair(1, 1), a.FindStaToIndex({50, 150}));
    // A station matches a row within a small tolerance: 0.0000004 off is accepted, 0.000001 off is
    // not.
    EXPECT_EQ(1, a.IsMainSta(100.0000004));
    EXPECT_EQ(-1, a.IsMainSta(100.000001));
}

TEST(AraData, StationJumpsBecomeBreaks) {
    TARAData a;
    a.Memory().ssta = 0;
    // Row 1 starts at 100 and is 120 long, so it ends at 220, but row 2 starts at 250. That gap
    // becomes a break from 220 to 250 tied to row 2, and the rows keep their stations.
    SetRows(a, {{0, 100}, {100, 120}, {250, 50}, {300, 0}});
    a.MakeQmbBreakSta();
    ASSERT_EQ(1, a.bnn());
    EXPECT_EQ("1", roaddata::FieldText(a.Getbreak(0)->name, 20));
    EXPECT_EQ(220.0, V(a.Getbreak(0)->bsta1));
    EXPECT_EQ(250.0, V(a.Getbreak(0)->bsta2));
    EXPECT_EQ(2, a.QmbBreakIndex()[0]);
    EXPECT_EQ(250.0, V(a.GetData(2)->sta));
    EXPECT_EQ(300.0, V(a.GetData(3)->sta));

    TARAData b;
    // Here the jump leads into the last row, and no break is made for it.
    SetRows(b, {{0, 100}, {100, 120}, {250, 0}});
    b.MakeQmbBreakSta();
    EXPECT_EQ(0, b.bnn());

    // After an edit the break follows its main point; later breaks move along.
    a.Setbnn(2);
    a.Getbreak(1)->bsta2 = 400;
    // The first break moves from 220 to 260, which is 40 further on, and the second moves by the
    // same 40 from 400 to 440.
    a.GetData(2)->sta = 260;
    a.CHeckQmbBreakSta();
    EXPECT_EQ(260.0, V(a.Getbreak(0)->bsta1));
    EXPECT_EQ(440.0, V(a.Getbreak(1)->bsta2));
}

TEST(AraData, CoordinateReadingInput) {
    TZAHData z;
    z.SetCount(3);
    // Row 1 has a radius in d2, so it is folded into row 0: both radii of row 0 become 150, the
    // row itself disappears, and the old row 2 moves up to index 1.
    const double d2[3] = {0, 150, 0};
    for (int i = 0; i < 3; ++i) {
        z.GetData(i)->xx = i;
        z.GetData(i)->d2 = d2[i];
    }
    z.SetEnMode();
    ASSERT_EQ(2, z.count());
    EXPECT_EQ(150.0, V(z.GetData(0)->sr));
    EXPECT_EQ(150.0, V(z.GetData(0)->er));
    EXPECT_EQ(2.0, V(z.GetData(1)->xx));
    EXPECT_EQ(2, V(z.Memory().mode));

    // A first row on an arc has no row before it: it stays a plain row.
    TZAHData f;
    f.SetCount(2);
    f.GetData(0)->d2 = 80;
    f.GetData(1)->xx = 1;
    f.SetEnMode();
    EXPECT_EQ(2, f.count());

    TZAHData r;
    r.SetCount(2);
    r.GetData(0)->xx = 1;
    r.GetData(1)->xx = 2;
    r.GetData(0)->sr = 100;
    r.GetData(0)->er = 200;
    // The points change places, but the radii describe the stretch between them and stay at index
    // 0. Seen from the other end they swap and change sign, so 100 and 200 become -200 and -100.
    r.reverse();
    EXPECT_EQ(2.0, V(r.GetData(0)->xx));
    EXPECT_EQ(1.0, V(r.GetData(1)->xx));
    EXPECT_EQ(-200.0, V(r.GetData(0)->sr));
    EXPECT_EQ(-100.0, V(r.GetData(0)->er));

    // Three points on a circle of radius 100 around (0, 0), turning right
    // (clockwise in X north, Y east) or left.
    TZAHData c;
    c.SetCount(3);
    const double a[3] = {-0.3, 0, 0.3};
    for (int i = 0; i < 3; ++i) {
        c.GetData(i)->xx = 100 * std::sin(a[i]);
        c.GetData(i)->yy = 100 * std::cos(a[i]);
    }
    EXPECT_NEAR(100.0, std::fabs(c.en3keisan(1)), 1e-6);
    const double s1 = c.en3keisan(1);
    // Mirroring the points turns the curve the other way, so only the sign may change.
    for (int i = 0; i < 3; ++i)
        c.GetData(i)->yy = -V(c.GetData(i)->yy);
    EXPECT_NEAR(-s1, c.en3keisan(1), 1e-6);
}

TEST(AraData, MakeZahAndEmpty) {
    TARAData a;
    EXPECT_TRUE(a.IsEmpty());
    TZAHData z;
    // The rows put in beforehand show that a failed MakeZAH empties the table.
    z.SetCount(4);
    EXPECT_FALSE(a.MakeZAH(z));
    EXPECT_EQ(0, z.count());
    SetRows(a, {{0, 100}, {100, 0}});
    a.GetData(0)->sr = 50;
    ASSERT_TRUE(a.MakeZAH(z));
    EXPECT_EQ(2, z.count());
    EXPECT_EQ(50.0, V(z.GetData(0)->sr));
    EXPECT_EQ(100.0, V(z.GetData(0)->ll));
    EXPECT_EQ(100.0, V(z.GetData(1)->xx));
}

TEST(AraData, FilesStreamsAndFailedReads) {
    test::TempFolder dir;
    TARAData a;
    SetRows(a, {{0, 100}, {100, 100}, {200, 0}});
    a.SetText("道路１");
    a.Setinputflg(1);
    ASSERT_TRUE(a.SaveToFile(dir.File("r.ARA")));
    TARAData b;
    ASSERT_TRUE(b.LoadFromFile(dir.File("r.ARA")));
    EXPECT_EQ("道路１", b.Text());
    EXPECT_EQ(0, b.inputflg()); // no .KAT beside it
    EXPECT_EQ(3, b.Count());
    // Changing the flag alone is enough to make a save necessary.
    b.Setinputflg(1);
    EXPECT_TRUE(b.NeedSave(dir.File("r.ARA")));
    b.Setinputflg(0);
    a.Setinputflg(0);
    ASSERT_TRUE(a.SaveToFile(dir.File("r.ARA")));
    EXPECT_FALSE(b.NeedSave(dir.File("r.ARA")));

    TARAData c;
    c.Assign(b);
    EXPECT_EQ(3, c.Count());
    EXPECT_EQ(200.0, V(c.GetData(2)->sta));

    auto bytes = test::ReadBytes(dir.File("r.ARA"));
    // The head and the record take 660 bytes, so 700 ends inside the first row.
    bytes.resize(700);
    test::WriteBytes(dir.File("bad.ARA"), bytes);
    EXPECT_FALSE(c.LoadFromFile(dir.File("bad.ARA")));
    // The three rows copied earlier must be gone. The failed read leaves an empty alignment that
    // still carries its version mark.
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_EQ(0, c.bnn());
    EXPECT_TRUE(IsAraV50(c.Memory()));
}

TEST(KatFile, LayoutRoundTripAndDamage) {
    test::TempFolder dir;
    TKATData k;
    // The name given ends in .ARA, but the table writes its own extension beside it. Without rows
    // the file is only the 60-byte head, and each row adds 68.
    EXPECT_TRUE(k.SaveToFile(dir.File("r.ARA")));
    EXPECT_EQ(60u, test::ReadBytes(dir.File("r.KAT")).size());
    k.Memory().mode = 1;
    k.Memory().xx = 3.5;
    k.SetCount(2);
    k.GetData(1)->ll = 42;
    ASSERT_TRUE(k.SaveToFile(dir.File("r.ARA")));
    const auto bytes = test::ReadBytes(dir.File("r.KAT"));
    EXPECT_EQ(60u + 2 * 68, bytes.size());
    TKATData back;
    ASSERT_TRUE(back.LoadFromFile(dir.File("r.xx")));
    EXPECT_EQ(2, back.count());
    EXPECT_EQ(42.0, V(back.GetData(1)->ll));
    EXPECT_EQ(3.5, V(back.Memory().xx));
    TZAHData z;
    EXPECT_FALSE(z.LoadFromFile(dir.File("r.ARA"))); // no .ZAH

    test::TruncateAndMutate(bytes, [](const std::vector<uint8_t>& b, std::vector<uint8_t>& out) {
        TKATData d;
        TMemoryStream ms(b);
        try {
            d.LoadFromStream(ms);
        } catch (const EReadError&) {
            EXPECT_EQ(0, d.count());
            return false;
        }
        TMemoryStream w;
        d.SaveToStream(w);
        out = w.Bytes();
        return true;
    });
}

} // namespace
} // namespace kel
