/*
 * Compares lookups in the superelevation tables and the run-off length record with fixed expected
 * values, then sends both through memory streams. A table is reached either by its ID or by road
 * class, speed index and a flag, and both ways return a pointer that is null when nothing fits.
 * The stream tests rewind the stream between saving and loading, because both share one position.
 */
#include "engine/section/SlpData.h"

#include "core/base/Stream.h"
#include "platform/sys/KelError.h"

#include <gtest/gtest.h>

using namespace kel;

namespace {

TEST(SlpData, SuperelevationByRadius) {
    TSlpList list;
    ASSERT_EQ(list.Count(), 25);
    const TSlpData* t = list.SercID(1001);
    ASSERT_NE(t, nullptr);
    const struct {
        double r;
        bool is15;
        // Lookup uses the absolute radius, and a radius equal to a bound already takes the flatter
        // row: 609.9 gives 10, while 610 and -610 give 9.
        double slope;
    } cases[] = {{570, false, 10}, {609.9, false, 10}, {610, false, 9}, {-610, false, 9}, {2299, false, 3},
                 {2300, false, 2}, {2860, true, 1.5},  {2859, true, 2}, {9000, false, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(t->GetExtentSlp(c.r, c.is15), c.slope) << c.r;
    EXPECT_EQ(list.SercID(1007)->GetExtentSlp(25, false), 9); // a 0 bound never holds
    EXPECT_EQ(list.SercID(1005)->GetLimitR(true), 1000);
    EXPECT_EQ(list.SercID(3001)->GetLimitR(true), 500);
    EXPECT_EQ(list.SercID(1001)->GetLimitR(false), 7500);
    EXPECT_EQ(list.SercID(1000)->GetData(0), 0);
    // An index past the end throws, whereas an unknown ID is an ordinary miss that returns null.
    EXPECT_THROW(t->GetData(13), ERangeError);
    EXPECT_EQ(list.SercID(4242), nullptr);
}

TEST(SlpData, TableOfARoad) {
    TSlpList list;
    const struct {
        int rsFlg, kmh;
        bool rin;
        int id;
    } cases[] = {{15, 0, false, 2004}, {15, 3, false, 2003}, {18, 5, false, 2001}, {0, 9, false, 1006},
                 {0, 7, false, 1001},  {0, 8, false, 1007},  {4, 0, true, 3004},   {4, 1, true, 3003}};
    for (const auto& c : cases) {
        const TSlpData* t = list.SercID(c.rsFlg, c.kmh, c.rin);
        ASSERT_NE(t, nullptr) << c.rsFlg << "/" << c.kmh;
        EXPECT_EQ(t->ID(), c.id) << c.rsFlg << "/" << c.kmh;
    }
    // A stored class byte outside the list finds no table.
    EXPECT_EQ(list.SercID(19, 0, false), nullptr);
    EXPECT_EQ(list.SercID(-1, 0, false), nullptr);
    EXPECT_EQ(list.SercID(200, 0, false), nullptr);
}

TEST(SlpData, StreamsAndCopies) {
    TSlpList list;
    TSlpData copy;
    copy.Assign(*list.SercID(1004));
    EXPECT_TRUE(copy.SameData(*list.SercID(1004)));
    // Changing the copy must leave the list's table alone; with shared data the next comparison
    // would still find them equal.
    copy.SetData(3, 231);
    EXPECT_FALSE(copy.SameData(*list.SercID(1004)));
    TMemoryStream ms;
    copy.SaveToStream(ms);
    ms.SetPosition(0);
    TSlpData back;
    back.LoadFromStream(ms);
    EXPECT_TRUE(back.SameData(copy));
    EXPECT_EQ(back.Text(), "60km/h");
    EXPECT_EQ(ms.Position(), ms.Size());
}

TEST(SlpData, SpeedTables) {
    const struct {
        int idx;
        double len;
        int wr, cr;
    } cases[] = {{0, 20, 15, 50},   {8, 25, 20, 75},  {9, 35, 25, 100},  {4, 50, 40, 125},
                 {7, 100, 70, 200}, {-3, 20, 15, 50}, {12, 100, 70, 200}};
    // Out-of-range indexes fall back: -3 gives the values of index 0, and 12 gives those of index
    // 7, not of index 9.
    for (const auto& c : cases) {
        EXPECT_EQ(StdTransitionLength(c.idx), c.len) << c.idx;
        EXPECT_EQ(WideningRunoffRate(c.idx), c.wr) << c.idx;
        EXPECT_EQ(CrossfallRunoffRate(c.idx), c.cr) << c.idx;
    }
}

TEST(RunoffLengths, Rows) {
    TTeskWR36DATA t;
    t.InitData(4);
    ASSERT_EQ(t.Fnn, 48);
    EXPECT_EQ(t.Rate, 125);
    const size_t row = 7; // 2.0 %
    EXPECT_DOUBLE_EQ(t.dSlp[row], 2.0);
    EXPECT_DOUBLE_EQ(t.LenCalc[row], 8.125);
    EXPECT_DOUBLE_EQ(t.LenInput[row], 9.0);
    // The rate is scaled by the rounded-up length: 125 * 9 / 8.125 = 138.4615.
    EXPECT_NEAR(t.LenRate[row], 138.4615, 1e-4);
    EXPECT_EQ(t.GetLen(0.25), t.LenInput[0]);
    EXPECT_EQ(t.GetLen(0.49), t.LenInput[0]);
    EXPECT_EQ(t.GetLen(0), t.LenInput[0]);
    EXPECT_EQ(t.GetLen(100), t.LenInput[47]);
    // GetLen takes the row at or below the slope, so 2.1 stays on the 2.0 row; slopes outside the
    // table use its first or last row.
    EXPECT_EQ(t.GetLen(2.1), t.LenInput[7]);
}

TEST(RunoffLengths, ShortTablesGrowAndDamagedOnesAreRefused) {
    TTeskWR36DATA t;
    t.InitData(5);
    // Saves 40 rows; loading must grow them to 48, keep the 77, and give added rows a length of 0
    // but a real slope.
    t.SetTableCount(40);
    t.LenInput[3] = 77;
    TMemoryStream ms;
    t.SaveToStream(ms);
    ms.SetPosition(0);
    TTeskWR36DATA back;
    back.LoadFromStream(ms);
    EXPECT_EQ(back.Fnn, 48);
    EXPECT_EQ(back.LenInput.size(), 48u);
    EXPECT_EQ(back.LenInput[3], 77);
    EXPECT_EQ(back.LenInput[45], 0);
    EXPECT_DOUBLE_EQ(back.dSlp[47], 12.0);
    TTeskWR36DATA same;
    same.Assign(back);
    EXPECT_TRUE(same.isSameData(back));
    // Every prefix fails cleanly and leaves the record as it was.
    const std::vector<uint8_t> bytes = ms.Bytes();
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s(bytes.data(), cut);
        TTeskWR36DATA r;
        r.InitData(0);
        EXPECT_THROW(r.LoadFromStream(s), EKelError) << cut;
        EXPECT_EQ(r.Rate, 50);
    }
    // A row count above the arrays is refused.
    TTeskWR36DATA big;
    big.InitData(4);
    // Raises just the count, leaving the arrays at the size InitData gave them.
    big.Fnn = 1000;
    TMemoryStream b;
    big.SaveToStream(b);
    b.SetPosition(0);
    EXPECT_THROW(back.LoadFromStream(b), EReadError);
}

} // namespace
