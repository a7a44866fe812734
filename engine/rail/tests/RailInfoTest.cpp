// The rail information record and its properties: defaults, repairs stored
// back, clearance values from the owner's clearance-limit set and the
// conversion of field groups that older data lacks.
#include "engine/rail/RailInfo.h"

#include "MasterTestSupport.h"
#include "engine/rail/ZimDMst.h"

#include <gtest/gtest.h>

namespace kel {
namespace {

using railtest::Bytes;

// Rail information owned by a dimension-master entry with a DC clearance set.
class RailInfoFixture : public ::testing::Test {
protected:
    // The rail type is set to 0 before InitData runs. ConvertOfOldSubwayData later changes the
    // type alone, without a second InitData.
    void SetUp() override {
        Entry.RailLim().SetRailType(0);
        Entry.RailLim().InitData();
    }
    TRailInfo& Info() { return Entry.RailInfo(); }
    TZimDMSTData Entry;
};

// Loads the saved bytes into a second entry, converts them and saves again. Equal bytes show that
// Convert leaves a freshly saved record untouched, so a new default must not look like a value
// that older data lacks.
TEST_F(RailInfoFixture, NewRecordSavesAllFlagsAndZeroTail) {
    const auto b = Bytes([&](TStream& s) { Info().SaveToStream(s); });
    ASSERT_EQ(b.size(), 1132u);
    uint32_t flg = 0;
    // The size is asserted before this, so reading four bytes at offset 124 stays inside the
    // buffer.
    std::memcpy(&flg, b.data() + 124, 4);
    EXPECT_EQ(flg, 0xFFFFu);
    // The tail runs from byte 649 to 1131, 483 bytes that a new record must write as zeros.
    for (size_t i = 649; i < 1132; ++i)
        ASSERT_EQ(b[i], 0) << i;
    TZimDMSTData e2;
    TMemoryStream in(b);
    e2.RailInfo().LoadFromStream(in);
    e2.RailInfo().Convert(Entry.RailLim());
    EXPECT_EQ(Bytes([&](TStream& s) { e2.RailInfo().SaveToStream(s); }), b);
}

// A cleared record with nothing but its gauge plays the part of the older data. The values
// expected below therefore come from Convert.
TEST_F(RailInfoFixture, ConvertOfOldData) {
    TRailInfo_Rec& r = Info().Rec();
    r.Clear();
    r.Gauge = 1067;
    Info().Convert(Entry.RailLim());
    EXPECT_DOUBLE_EQ(double(r.TouchDist), 3.6);
    EXPECT_DOUBLE_EQ(double(r.TouchCant), 2.95);
    EXPECT_DOUBLE_EQ(double(r.CantPer), 100);
    EXPECT_DOUBLE_EQ(double(r.WideLenStd), 17.0);
    EXPECT_DOUBLE_EQ(double(r.KimenA), 3.35);
    EXPECT_EQ(int(r.CantPrcMode), 1);
    EXPECT_TRUE(Info().K3DPlotFlg());
    EXPECT_EQ(int(r.WideInCant_), 1);
    EXPECT_EQ(Info().WideCantModeI(), WIDE_MODE1);
    EXPECT_EQ(Info().WideCantModeO(), WIDE_NONE_W);
    EXPECT_DOUBLE_EQ(Info().WideCantCoef(), 2.95);
    EXPECT_DOUBLE_EQ(double(r.KimenStdL), 2.75);
    EXPECT_FALSE(Info().Tro3DPlotFlg());
    EXPECT_TRUE(Info().AutoCalcL());
    EXPECT_DOUBLE_EQ(Info().PF_ExtendCHGLenStd(), 17.0);

    // Cleared again so that nothing from the first conversion remains. KimenA depends on the
    // gauge: 3.35 for 1067 and 3.06 for 1435.
    r.Clear();
    r.Gauge = 1435;
    Info().Convert(Entry.RailLim());
    EXPECT_DOUBLE_EQ(double(r.KimenA), 3.06);
}

// The same conversion under rail type 4 takes other defaults, such as a WideLenStd of 15 instead
// of 17 and WIDE_MODE2 for the inner side.
TEST_F(RailInfoFixture, ConvertOfOldSubwayData) {
    Entry.RailLim().SetRailType(4);
    TRailInfo_Rec& r = Info().Rec();
    r.Clear();
    r.Gauge = 1435;
    Info().Convert(Entry.RailLim());
    EXPECT_EQ(Info().CalcMode(), RCM_SubM);
    EXPECT_DOUBLE_EQ(Info().WideLenStd(), 15.0);
    EXPECT_EQ(int32_t(r.WideCantMode_), WIDE_MODE2);
    EXPECT_EQ(Info().WideCantModeI(), WIDE_MODE2);
    EXPECT_EQ(Info().WideCantModeO(), WIDE_NONE_C);
}

TEST_F(RailInfoFixture, GaugeAndCantA) {
    Info().SetGaugeType(1);
    Info().Rec().Gauge = 1067;
    // The getter has to run before the record is checked, because reading is what replaces the
    // stored 1067 by 1435 under gauge type 1.
    EXPECT_EQ(Info().Gauge(), 1435);
    EXPECT_EQ(int32_t(Info().Rec().Gauge), 1435);
    Info().SetGaugeType(2);
    Info().Rec().Gauge = 0;
    EXPECT_EQ(Info().Gauge(), 1067);
    Info().Rec().Gauge = 1372;
    Info().Rec().CantA = 0;
    EXPECT_EQ(Info().Gauge(), 1372);
    // A CantA of 0 is worked out from the gauge: 1372 / 127 is about 10.8.
    EXPECT_DOUBLE_EQ(Info().CantA(), 1372 / 127.0);
}

TEST_F(RailInfoFixture, RepairedValues) {
    Info().SetCalcMode(RCM_SubZN);
    Info().Rec().Hen_Kib = 0;
    Info().Rec().Hen_Kit = 0;
    // In this mode a stored 0 reads as 24000 for Hen_Kib, while 0 stays a valid value for Hen_Kit.
    EXPECT_EQ(Info().Hen_Kib(), 24000);
    EXPECT_EQ(Info().Hen_Kit(), 0);

    Info().SetCalcMode(RCM_Zim);
    Entry.RailLim().SetBase_Dim(4, 4400); // GetKenHB becomes 3256
    Info().Rec().Ken_HB = 0;
    // Reading and writing a zero use different defaults: the getter answers 3156, 100 below
    // GetKenHB, and the setter stores the full 3256.
    EXPECT_EQ(Info().Ken_HB(), 3156);
    Info().SetKen_HB(0);
    EXPECT_EQ(int32_t(Info().Rec().Ken_HB), 3256);

    // An out-of-range formula falls back to 0 on both paths, 3 when read from the record and 5
    // when passed to the setter, while 2 is kept.
    Info().Rec().WideCantFormula = 3;
    EXPECT_EQ(Info().WideCantFormula(), 0);
    Info().SetWideCantFormula(5);
    EXPECT_EQ(int(Info().Rec().WideCantFormula), 0);
    Info().SetWideCantFormula(2);
    EXPECT_EQ(Info().WideCantFormula(), 2);

    Info().SetPF_UnderZi(-34.5);
    EXPECT_DOUBLE_EQ(Info().PF_UnderZi(), 34.5);
    Info().SetPF_Pit(2);
    EXPECT_DOUBLE_EQ(Info().PF_Pit(), 5.0);
    EXPECT_DOUBLE_EQ(double(Info().Rec().PF_Pit), 5.0);

    Info().Rec().RailKg = 0;
    // With RailKg 0 the height stays 122.24 whatever SetRailH is given; with RailKg 9 the set
    // height is returned.
    EXPECT_DOUBLE_EQ(Info().RailH(), 122.24);
    Info().SetRailH(99);
    EXPECT_DOUBLE_EQ(Info().RailH(), 122.24);
    Info().Rec().RailKg = 9;
    Info().SetRailH(99);
    EXPECT_DOUBLE_EQ(Info().RailH(), 99);
}

TEST_F(RailInfoFixture, TextsAndNames) {
    EXPECT_EQ(Info().CantStr(), "内軌側");
    EXPECT_EQ(Info().RoadClassStr(), "3級線");
    EXPECT_EQ(Info().RailStr(), "50N");
    // The name is cut to 259 bytes so that byte 259 can hold the terminator. The shorter name set
    // afterwards must read back without leftovers of the long one.
    std::string longName(300, 'a');
    Info().SetKimenRefAra(longName);
    EXPECT_EQ(Info().KimenRefAra(), std::string(259, 'a'));
    EXPECT_EQ(Info().Rec().KimenRefAra[259], 0);
    Info().SetKimenRefAra("路線.ARA");
    EXPECT_EQ(Info().KimenRefAra(), "路線.ARA");

    TRailInfo_Rec& r = Info().Rec();
    r.DesignPassingWeightMode = 1;
    int32_t w[2] = {0, 30};
    std::memcpy(r.DesignPassingWeight, w, sizeof(w));
    EXPECT_EQ(Info().DesignPassingWeightText(), "0百万トン/年以上 30百万トン/年未満");
    // Mode 2 takes the second number alone, as an upper limit, so setting that number to 0 leaves
    // no text.
    r.DesignPassingWeightMode = 2;
    EXPECT_EQ(Info().DesignPassingWeightText(), "30百万トン/年未満");
    w[1] = 0;
    std::memcpy(r.DesignPassingWeight, w, sizeof(w));
    EXPECT_EQ(Info().DesignPassingWeightText(), "");
    r.DesignPassingWeightMode = 0;
    EXPECT_EQ(Info().DesignPassingWeightText(), "");
    r.DesignTractionWeightMode = 0;
    int32_t t[2] = {25, 0};
    std::memcpy(r.DesignTractionWeight, t, sizeof(t));
    EXPECT_EQ(Info().DesignTractionWeightText(), "25トン");
}

TEST(RailInfo, WithoutOwnerTheMasterValuesAreRefused) {
    TRailInfo i;
    // The height is zeroed so that the getter has to turn to the owner for a value, and there is
    // none here.
    i.Rec().Ken_HF = 0;
    EXPECT_THROW(i.Ken_HF(), EKelError);
    EXPECT_THROW(i.TclVm(), EKelError);
}

} // namespace
} // namespace kel
