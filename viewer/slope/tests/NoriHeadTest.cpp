/*
 * Tests a slope head's binary record, its tier geometry and the operations that rewrite a whole
 * side. HeadBytes writes records by hand, so reading is checked without relying on SaveToStream;
 * the version string passed to LoadFromStream decides how the same bytes are understood. Loading
 * also normalises the tiers, which the copy test must respect because a copy goes through the
 * stream form. In the geometry, X values are heights and Y values are offsets, negative on the
 * left.
 */
#include "viewer/slope/NoriHead.h"

#include "core/base/Stream.h"
#include "engine/drawing/MakePolyline.h"
#include "viewer/slope/NoriMst.h"
#include "viewer/slope/tests/SlopeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace kel {
namespace {

using test::PutF64;
using test::PutI32;

// A head record written field by field: tier counts per side (two pairs),
// tiers of TierBytes each (248 or the oldest 88).
std::vector<uint8_t> HeadBytes(const int32_t (&n1)[2], const int32_t (&n2)[2],
                               const std::vector<TNoriData> (&t)[2], std::size_t TierBytes,
                               double Yoyuu = 0.5, double Sta = 40.0) {
    // The order of these writes is the record layout. The part before the tiers takes 140 bytes:
    // 80 up to the OH pair, 24 of integers, 24 for margins and station, 4 for the station type and
    // 8 of short integers.
    TMemoryStream s;
    PutI32(s, 0);
    PutI32(s, 1);
    PutI32(s, n1[0]);
    PutI32(s, n1[1]);
    PutI32(s, n2[0]);
    PutI32(s, n2[1]);
    PutI32(s, 1);
    PutI32(s, 1);
    PutI32(s, 0);
    PutI32(s, 0);
    PutF64(s, 0.25); // shift
    PutF64(s, -3.0);
    PutF64(s, 3.0); // OD
    PutF64(s, 10.0);
    PutF64(s, 10.0); // OH
    // Distinct values 0 to 3 expose a swapped side or kind: slot (1, 1) must read back as 3, and
    // in the short integers below slot (1, 0) as 2.
    for (int i = 0; i < 4; ++i)
        PutI32(s, i);
    PutI32(s, 0);
    PutI32(s, 0);
    PutF64(s, Yoyuu);
    PutF64(s, Yoyuu);
    PutF64(s, Sta);
    PutI32(s, 2);
    for (int16_t i = 0; i < 4; ++i)
        WriteValue(s, i);
    // The number of tiers written comes from the vectors, not from the counts above, so a test can
    // make the two disagree. A TierBytes of 88 writes just the leading part of each struct.
    for (const auto& side : t)
        for (const TNoriData& d : side)
            s.WriteBuffer(&d, static_cast<int64_t>(TierBytes));
    return s.Bytes();
}

TNoriData Tier(double g, double h, double kw = 0) {
    TNoriData d;
    d.noriG = g;
    d.noriH = h;
    d.kodanW = kw;
    return d;
}

TEST(NoriHeadTest, OneTierEndsWhereCutAndFillTakeIt) {
    struct Case {
        int pata, lr;
        double x, y;
    };
    // Gradient 1.5, height 2 from (10, -5): a left cut rises to (12, -8),
    // a right fill falls to (8, -2).
    for (const Case c : {Case{0, 0, 12, -8}, Case{1, 1, 8, -2}}) {
        TNoriHead h;
        h.SetPata(c.lr, c.pata);
        h.Setdansuu(c.lr, 1);
        TNoriData& d = *h.Getdata(c.lr, 0);
        d = Tier(1.5, 2);
        d.noriX = 10;
        d.noriY = -5;
        // The offset moves outward by gradient times height, 1.5 * 2 = 3, so -5 becomes -8 on the
        // left and -2 on the right. The length is sqrt(3 * 3 + 2 * 2).
        h.NoriKeisan(c.lr, 0);
        EXPECT_DOUBLE_EQ(d.kodanX, c.x);
        EXPECT_DOUBLE_EQ(d.kodanY, c.y);
        EXPECT_DOUBLE_EQ(d.noriW, 3.0);
        EXPECT_DOUBLE_EQ(d.noriL, std::sqrt(13.0));
    }
}

TEST(NoriHeadTest, ReadingTakesTheLargerTierCountAndMergesTiersWithoutBerm) {
    std::vector<TNoriData> t[2];
    t[0] = {Tier(1.5, 5), Tier(1.5, 7, 2.0), Tier(1.8, 3), Tier(1.8, 1), Tier(2.0, 1)};
    // The shape width is set along with the berm width, to show that merging brings over the shape
    // and not just the total.
    t[0][1].KW[1] = 2.0;
    const int32_t n1[2] = {3, 0}, n2[2] = {5, 0};
    TMemoryStream s(HeadBytes(n1, n2, t, sizeof(TNoriData)));
    TNoriHead h;
    h.LoadFromStream(s, kNoriVer1000);
    // The second pair's count of 5 must govern how much is read; stopping at the first pair's 3
    // would leave two tiers, 496 bytes, unread.
    EXPECT_EQ(s.Position(), s.Size());
    // 5 + 7 become one tier of 12 with the second one's berm; 1.8's 3 + 1 too.
    ASSERT_EQ(h.Getdansuu(0), 3);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 0)->noriH, 12.0);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 0)->kodanW, 2.0);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 0)->KW[1], 2.0);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 1)->noriH, 4.0);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 2)->noriG, 2.0);
    EXPECT_DOUBLE_EQ(h.GetYoyuu(0), 0.5);
    EXPECT_EQ(h.GetMstIdx(1, 1), 3);
    EXPECT_EQ(h.GetmstPata(1, 0), 2);
    EXPECT_EQ(h.staType(), 2);
}

TEST(NoriHeadTest, TheOldestFormHas88ByteTiersWithTheDefaultBerm) {
    std::vector<TNoriData> t[2];
    TNoriData d = Tier(1.0, 2.0);
    d.kodanX = 4;
    d.kodanY = 6;
    t[1] = {d};
    const int32_t n[2] = {0, 1};
    TMemoryStream s(HeadBytes(n, n, t, 88));
    TNoriHead h;
    // The empty version string selects the oldest form, whose tiers carry no berm data. The margin
    // of 0.5 in the bytes is dropped as well.
    h.LoadFromStream(s, "");
    EXPECT_EQ(s.Position(), s.Size());
    const TNoriData& r = *h.Getdata(1, 0);
    EXPECT_DOUBLE_EQ(r.kodanW, 1.5);
    EXPECT_DOUBLE_EQ(r.kodanH, 0.0);
    // The default berm puts its whole 1.5 width into the third shape element, so the offset steps
    // once, from 6 to 7.5, and the height stays level at 4.
    const double dy[5] = {0, 0, 1.5, 1.5, 1.5};
    for (int k = 0; k < 5; ++k) {
        EXPECT_DOUBLE_EQ(r.KY[k], 6 + dy[k]) << k;
        EXPECT_DOUBLE_EQ(r.KX[k], 4) << k;
    }
    EXPECT_EQ(h.GetYoyuu(1), 0.0);
}

TEST(NoriHeadTest, MarginsSurviveOnlyVersionsSixAndTen) {
    struct Case {
        const char* ver;
        double margin;
    };
    // The bytes are the same for each case; the version string alone decides whether the stored
    // 0.5 is kept.
    for (const Case c : {Case{kNoriVer207, 0}, Case{kNoriVer600, 0.5}, Case{kNoriVer1000, 0.5}}) {
        std::vector<TNoriData> t[2];
        const int32_t n[2] = {0, 0};
        TMemoryStream s(HeadBytes(n, n, t, 248));
        TNoriHead h;
        h.LoadFromStream(s, c.ver);
        EXPECT_DOUBLE_EQ(h.GetYoyuu(0), c.margin) << c.ver;
    }
}

TEST(NoriHeadTest, BadCountsAndShortRecordsFailAndClearTheHead) {
    std::vector<TNoriData> t[2];
    t[0] = {Tier(1.5, 5)};
    const int32_t n[2] = {1, 0};
    const auto bytes = HeadBytes(n, n, t, 248);
    // The record is tried at each shorter length, from empty to one byte short of its 388, so a
    // cut inside the fixed part and one inside the tier must both fail.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        TMemoryStream s(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
        TNoriHead h;
        // A station other than 0 is set first, so that the 0.0 expected below proves the failed
        // read cleared the head.
        h.Setsta(5);
        EXPECT_THROW(h.LoadFromStream(s, kNoriVer1000), EReadError) << cut;
        EXPECT_EQ(h.Getdansuu(0), 0);
        EXPECT_EQ(h.GetPata(0), 1);
        EXPECT_EQ(h.sta(), 0.0);
    }
    // The second pair still holds a valid 1, so -1 must be refused before the larger count is
    // taken, or the 1 would hide it.
    for (int32_t bad : {-1, 1 << 30}) {
        const int32_t b1[2] = {bad, 0};
        TMemoryStream s(HeadBytes(b1, n, t, 248));
        TNoriHead h;
        EXPECT_THROW(h.LoadFromStream(s, kNoriVer1000), EReadError) << bad;
    }
    // The counts and length are right here; the NaN station alone makes the read fail.
    TMemoryStream s(HeadBytes(n, n, t, 248, 0, std::nan("")));
    TNoriHead h;
    EXPECT_THROW(h.LoadFromStream(s, kNoriVer1000), EReadError);
}

TEST(NoriHeadTest, SetNoriMstTakesTheBlockAndFallsBackToBlockZero) {
    TNoriMst m{TNoriMst::TBuiltIn{}};
    m.GetBlock(0, 0)->keijo[0] = TKeiD{{0.5, 0.5, 1.0, 0.5, 0.5}, {0.2, 0.3, 0, 0.3, 0.2}, 0};
    m.GetBlock(0, 0)->yoyuu = 0.7;
    TNoriHead h;
    h.SetMstIdx(0, 0, 4); // the block count: block 0
    h.SetNoriMst(&m, 0, 0);
    EXPECT_EQ(h.GetMstIdx(0, 0), 0);
    EXPECT_EQ(h.GetPata(0), 0);
    ASSERT_EQ(h.Getdansuu(0), 1);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 0)->noriG, 1.2);
    EXPECT_DOUBLE_EQ(h.Getdata(0, 0)->kodanW, 3.0);
    // The berm widths add up to 3.0, but the heights cancel out instead of adding up to 1.0.
    EXPECT_NEAR(h.Getdata(0, 0)->kodanH, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(h.GetYoyuu(0), 0.7);
    // Unlike an index past the end, -1 does not fall back to block 0: the side becomes kind 2 and
    // has no tiers.
    h.SetMstIdx(1, 1, -1);
    h.SetNoriMst(&m, 1, 1);
    EXPECT_EQ(h.GetPata(1), 2);
    EXPECT_EQ(h.Getdansuu(1), 0);
    EXPECT_EQ(h.GetPataStr(), "[切:－]");
}

TEST(NoriHeadTest, TheSlopeLineAddsBermPointsOnlyWhenTheGroundWasReached) {
    for (int kouten : {-1, 0, 1}) {
        TNoriHead h;
        h.SetPata(1, 1);
        h.SetOD(1, 2);
        h.SetOH(1, 10);
        h.Setkouten(1, kouten);
        h.Setdansuu(1, 1);
        TNoriData& d = *h.Getdata(1, 0);
        d = Tier(1.5, 2);
        d.noriX = 10;
        d.noriY = 3;
        d.KW[2] = 1.5;
        // This must come before the line is made, as it computes the slope's end: height 10 - 2 =
        // 8, offset 3 + 1.5 * 2 = 6. The berm's 1.5 then puts the last point at 7.5.
        h.NoriKeisan(1, 0);
        auto line = h.MakeNoriLine_mode(1);
        const int want = kouten > 0 ? 4 + 6 : 4;
        ASSERT_EQ(line->Count(), want) << kouten;
        EXPECT_EQ(line->GetMode(3), 1);
        if (kouten > 0) {
            EXPECT_DOUBLE_EQ(line->GetPoint(9).dX, 8.0);
            EXPECT_DOUBLE_EQ(line->GetPoint(9).dY, 6.0 + 1.5);
        }
        EXPECT_EQ(h.MakeNoriLine(1)->Count(), want);
    }
    TNoriHead none;
    EXPECT_EQ(none.MakeNoriLine(0)->Count(), 0);
}

TEST(NoriHeadTest, ReverseStaMirrorsTheStationAndTheOffsets) {
    TNoriHead h;
    h.Setsta(30);
    h.SetOD(0, -4);
    h.SetOD(1, 6);
    h.SetPata(0, 0);
    h.SetPata(1, 2);
    h.Setdansuu(0, 1);
    h.Getdata(0, 0)->noriY = -4;
    h.Getdata(0, 0)->KY[4] = -9;
    // With the range 0 to 100, station 30 becomes 70. The sides trade places and the offsets
    // change sign, so the left edge -4 becomes the right edge 4, and the kind and tiers move with
    // their side.
    h.ReverseSta(0, 100);
    EXPECT_DOUBLE_EQ(h.sta(), 70);
    EXPECT_DOUBLE_EQ(h.GetOD(0), -6);
    EXPECT_DOUBLE_EQ(h.GetOD(1), 4);
    EXPECT_EQ(h.GetPata(1), 0);
    ASSERT_EQ(h.Getdansuu(1), 1);
    EXPECT_DOUBLE_EQ(h.Getdata(1, 0)->noriY, 4);
    EXPECT_DOUBLE_EQ(h.Getdata(1, 0)->KY[4], 9);
    EXPECT_EQ(h.GetkouteStr(0), "－");
}

TEST(NoriHeadTest, ACopyIsTheStreamFormReadBackWithItsEarthVolumes) {
    TNoriHead h;
    h.Setsta(12.5);
    // The two tiers need a berm between them or different gradients; otherwise reading the copy
    // back would merge them and the count of 2 would not hold.
    h.Setdansuu(0, 2);
    *h.Getdata(0, 0) = Tier(1.5, 2, 1.0);
    *h.Getdata(0, 1) = Tier(1.8, 3);
    // The record written by HeadBytes has no place for earth volumes, so this value shows that a
    // copy carries them too.
    h.DryouData().KMLen[0][3][1] = 4.5;
    h.tag = 9;
    TNoriHead c(h);
    // The tag is not part of what a copy takes over; it starts again at 0.
    EXPECT_EQ(c.tag, 0);
    EXPECT_EQ(c.Getdansuu(0), 2);
    EXPECT_DOUBLE_EQ(c.DryouData().KMLen[0][3][1], 4.5);
    TMemoryStream a, b;
    h.SaveToStream(a);
    c.SaveToStream(b);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

} // namespace
} // namespace kel
